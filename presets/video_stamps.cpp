// Poster frame files of the video library: one Vid<hex>.vid per video slot with a poster, in
// SYS\VIDEOSTAMP, holding the poster's raw pixels (the record carries their size). Only files
// of that folder with that name are ever deleted, whatever a library file names.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/document/doc_file_format.h"
#include "core/document/records.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "platform/kernel/file.h"
#include "platform/user/msgbox.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"
#include "presets/video_stamp_files.h"

namespace {

constexpr size_t kPosterPathBytes = 256;
constexpr int kSlots = 500;
// A fresh name is looked for this many times before giving up (another slot's file may
// already carry the number the temporary-name service offers).
constexpr int kNameAttempts = 64;

std::string StampFolder() {
    return std::string(GetSysFolder()) + "\\VIDEOSTAMP\\";
}

// The native full path of a program path, without a trailing separator; empty when it cannot
// be mapped.
std::string FullPath(const char *path) {
    char full[MAX_PATH + 1] = {};
    const DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full)
        return {};
    std::string s(full);
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\'))
        s.pop_back();
    return s;
}

bool SameTextIgnoringCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool ClimbsOut(const std::string &path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

void ShowPathBox(const char *path, int caption) {
    MessageBoxA(EditCanvasWindow, PathForDisplay(path).c_str(), MessageEntry(caption), MB_OK);
}

// Opens a video library for rewriting in place; null after the box that says why.
FILE *OpenVideoLibrary(const char *libraryPath) {
    FILE *library = FileOpen(libraryPath, "r+b");
    if (!library) {
        ShowPathBox(libraryPath, 246);
        return nullptr;
    }
    if (!IsShaderLibraryFile(kShaderVideo, libraryPath)) {
        std::fclose(library);
        ShowPathBox(libraryPath, 3);
        return nullptr;
    }
    return library;
}

long PosterPathOffset(int slot) {
    const ShaderKindInfo &k = ShaderKindOf(kShaderVideo);
    return static_cast<long>(ShaderHeaderBytes(kShaderVideo) + size_t(slot) * k.slotBytes + k.recordBytes);
}

bool ReadPosterPath(FILE *library, int slot, char (&path)[kPosterPathBytes]) {
    if (std::fseek(library, PosterPathOffset(slot), SEEK_SET) != 0 ||
        std::fread(path, 1, sizeof path, library) != sizeof path)
        return false;
    path[sizeof path - 1] = 0;
    return true;
}

} // namespace

int IsNumberedFileOfFolder(const char *path, const char *folder, const char *prefix, const char *extension) {
    if (!path || !path[0] || !folder || !prefix || !extension)
        return 0;
    const size_t length = strnlen(path, kPosterPathBytes);
    if (length >= kPosterPathBytes)
        return 0;
    const std::string text(path, length);
    if (ClimbsOut(text))
        return 0;
    const size_t cut = text.find_last_of("\\/");
    if (cut == std::string::npos)
        return 0;
    const std::string name = text.substr(cut + 1);
    const std::string ending = std::string(".") + extension;
    const size_t head = std::strlen(prefix);
    if (name.size() < head + ending.size() || !SameTextIgnoringCase(name.substr(0, head), prefix) ||
        !SameTextIgnoringCase(name.substr(name.size() - ending.size()), ending))
        return 0;
    const std::string parent = FullPath(text.substr(0, cut).c_str());
    const std::string expected = FullPath(folder);
    if (parent.empty() || expected.empty() || !SameTextIgnoringCase(parent, expected))
        return 0;
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

void MakeNumberedFilePath(const char *folder, const char *prefix, const char *extension, char *path) {
    if (!path)
        return;
    path[0] = 0;
    if (!folder || !prefix || !extension)
        return;
    CreateDirectoryA(folder, nullptr);
    for (int attempt = 0; attempt < kNameAttempts; attempt++) {
        char temporary[MAX_PATH + 8] = {};
        if (!GetTempFileNameA(folder, prefix, 0, temporary))
            return;
        DeleteFileA(temporary);
        if (!ReplaceFileExtension(temporary, extension, sizeof temporary))
            return;
        if (GetFileAttributesA(temporary) != INVALID_FILE_ATTRIBUTES)
            continue;
        const size_t length = std::strlen(temporary);
        if (length >= kPosterPathBytes)
            return;
        std::memcpy(path, temporary, length + 1);
        return;
    }
}

int IsVideoStampFile(const char *path) {
    return IsNumberedFileOfFolder(path, StampFolder().c_str(), "vid", "vid");
}

int DeleteVideoStampFile(const char *path) {
    return IsVideoStampFile(path) && DeleteFileA(path) ? 1 : 0;
}

void MakeVideoStampPath(char *path) {
    MakeNumberedFilePath(StampFolder().c_str(), "Vid", "vid", path);
}

int SaveVideoPosterFrame(const char *path, ObjectRecord *video) {
    if (!path || !path[0] || !video || !video->data.video.block.poster)
        return 0;
    FILE *file = FileOpen(path, "wb");
    if (!file)
        return 0;
    // The poster's own size (+776, +778) gives the pixel count; a picture of another size is
    // not written, so a file always matches the size its slot's record announces.
    bool written = WritePosterStream(file, video) == 1;
    if (std::fclose(file) != 0)
        written = false;
    if (!written) {
        DeleteFileA(path);
        return 0;
    }
    return 1;
}

int LoadVideoPosterFrame(const char *path, ObjectRecord *video) {
    if (!path || !path[0] || !video)
        return 0;
    FILE *file = FileOpen(path, "rb");
    if (!file)
        return 0;
    // The record's size is bounded by the file's length and the document's poster limit.
    HGLOBAL poster =
        ReadPosterStream(file, video->data.video.block.posterWidth, video->data.video.block.posterHeight);
    std::fclose(file);
    if (!poster)
        return 0;
    video->data.video.block.poster = poster;
    return 1;
}

void DeleteVideoStampFiles(const char *libraryPath) {
    if (!libraryPath)
        return;
    FILE *library = OpenVideoLibrary(libraryPath);
    if (!library)
        return;
    for (int slot = 0; slot < kSlots; slot++) {
        char poster[kPosterPathBytes];
        if (!ReadPosterPath(library, slot, poster))
            break;
        if (poster[0])
            DeleteVideoStampFile(poster);
    }
    std::fclose(library);
}

int DuplicateVideoStampFiles(const char *libraryPath) {
    if (!libraryPath)
        return 0;
    FILE *library = OpenVideoLibrary(libraryPath);
    if (!library)
        return 0;
    for (int slot = 0; slot < kSlots; slot++) {
        char poster[kPosterPathBytes];
        if (!ReadPosterPath(library, slot, poster))
            break;
        if (!poster[0])
            continue;
        // The copy names a file of its own even when nothing could be copied (it then reads as
        // no poster); a path outside the poster folder is never copied.
        char fresh[kPosterPathBytes] = {};
        MakeVideoStampPath(fresh);
        if (fresh[0] && IsVideoStampFile(poster))
            CopyFileA(poster, fresh, FALSE);
        if (std::fseek(library, PosterPathOffset(slot), SEEK_SET) != 0 ||
            std::fwrite(fresh, 1, sizeof fresh, library) != sizeof fresh)
            break;
    }
    std::fclose(library);
    return 1;
}
