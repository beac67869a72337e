// Packages: the resource index, the copies of the files pages name, fixed random effects, and
// the run and system files copied at the end.
//
// The index file is written as resources are registered; lookups use a copy of its names kept
// in memory, which only this file changes, so registering stays linear in the resource count.
#include "playout/packages.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unordered_map>

#include <sys/stat.h>

#include "core/document/doc_file.h"
#include "core/document/doc_file_format.h"
#include "core/settings/config.h"
#include "core/settings/data_files.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "platform/kernel/file.h"
#include "platform/kernel/system.h"
#include "platform/user/msgbox.h"

char PackageResourceIndexPath[256] = {};

namespace {

constexpr char kProductName[] = "Orvane Tavirex";
// Lines of the problem box before "... and n more".
constexpr size_t kProblemLinesShown = 12;

struct ResourceIndex {
    FILE *file = nullptr;
    std::unordered_map<std::string, int> numberOf; // lower-case name -> first entry
    int count = 0;
    uint64_t total = 0; // sizes of all entries
};
ResourceIndex Index;
std::vector<std::string> Problems;
// The background pictures copied into ResFiles: lower-case copy name -> lower-case source.
std::unordered_map<std::string, std::string> Backgrounds;

std::string Lower(const char *text) {
    std::string s(text ? text : "");
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Each problem is listed once however often it is met.
void Problem(const char *what, const char *path) {
    std::string line = std::string(what) + ": " + (path ? path : "");
    for (const std::string &p : Problems)
        if (p == line)
            return;
    Problems.push_back(std::move(line));
}

// target (256 bytes) = the formatted text; false when it does not fit.
template <class... Args> bool Format(char (&target)[256], const char *format, Args... args) {
    const int n = std::snprintf(target, sizeof target, format, args...);
    return n >= 0 && static_cast<size_t>(n) < sizeof target;
}

const char *FileNamePart(const char *path) {
    const char *name = path;
    for (const char *p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    return name;
}

// The extension of path's file name without its point; "" when it has none.
std::string ExtensionOf(const char *path) {
    const char *dot = std::strrchr(FileNamePart(path), '.');
    return dot ? std::string(dot + 1) : std::string();
}

bool Exists(const char *path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// The length of a regular file; false when it cannot be opened for reading or is a folder.
bool FileLength(const char *path, uint64_t *length) {
    FILE *f = FileOpen(path, "rb");
    if (!f)
        return false;
    struct stat st {};
    const bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    std::fclose(f);
    if (!regular)
        return false;
    *length = static_cast<uint64_t>(st.st_size);
    return true;
}

// A copy that fails is noted; copying a file onto itself (a package made in the program's own
// folder) leaves it as it is.
bool CopyNoting(const char *from, const char *to, bool replace) {
    if (CopyFileA(from, to, replace ? FALSE : TRUE))
        return true;
    if (GetLastError() == ERROR_SHARING_VIOLATION)
        return true;
    Problem("Not copied", from);
    return false;
}

// The first of the folders holding a readable file called name, and its length; false when
// none does.
bool FindInFolders(const char *name, std::initializer_list<const char *> folders, char (&found)[256],
                   uint64_t *length) {
    for (const char *folder : folders)
        if (folder && folder[0] && Format(found, "%s\\%s", folder, name) && FileLength(found, length))
            return true;
    found[0] = 0;
    return false;
}

// Where a resource is, and its length: its own path, else its file name in the data folder of
// its kind.
bool LocateResource(const char *path, char (&located)[256], uint64_t *length) {
    if (Format(located, "%s", path) && FileLength(located, length))
        return true;
    const char *name = FileNamePart(path);
    if (!name[0])
        return false;
    const std::string ext = Lower(ExtensionOf(path).c_str());
    const DocSettingsRecord &d = DocumentSettings;
    if (ext == "wav")
        return FindInFolders(name, {d.soundFolder}, located, length);
    if (ext == "avi" || ext == "mov" || ext == "mpg" || ext == "mpeg" || ext == "qt")
        return FindInFolders(name, {d.videoFolder}, located, length);
    return FindInFolders(name, {d.clipartFolder, d.backgroundFolder, d.textureFolder}, located, length);
}

// The copy's path in ResFiles for resource number, with the extension of the path a record
// gave; false when it does not fit in size.
bool PackagedName(int number, const char *givenPath, char *name, size_t size) {
    const std::string ext = ExtensionOf(givenPath);
    const int n = ext.empty()
                      ? std::snprintf(name, size, "%s\\%08d", PlaybackResFilesFolder, number)
                      : std::snprintf(name, size, "%s\\%08d.%s", PlaybackResFilesFolder, number, ext.c_str());
    return n >= 0 && static_cast<size_t>(n) < size;
}

// Appends the entry of the file at located of the given length; its number, or -1 when it is
// too large for the index or the entry cannot be written.
int AppendEntry(const char *located, uint64_t length) {
    if (!Index.file)
        return -1;
    const uint64_t offset = kResourceIndexLineBytes + Index.total;
    if (length > UINT32_MAX || offset > UINT32_MAX || offset + length > UINT32_MAX) {
        Problem("Too large for a package", located);
        return -1;
    }
    ResourceIndexEntry entry{};
    std::memcpy(entry.name, located, std::strlen(located));
    entry.offset = static_cast<uint32_t>(offset);
    entry.size = static_cast<uint32_t>(length);
    if (std::fwrite(&entry, sizeof entry, 1, Index.file) != 1 || std::fflush(Index.file) != 0) {
        Problem("Not written to the resource index", located);
        return -1;
    }
    const int number = Index.count++;
    Index.total += length;
    Index.numberOf.emplace(Lower(located), number);
    return number;
}

// Path for the copies under a fixed record field: the packaged name, or the path as it was.
void PackagePathField(char (&path)[256]) {
    if (!path[0])
        return;
    char name[256] = {};
    if (RegisterPackageResourceFile(path, name, sizeof name) >= 0)
        std::memcpy(path, name, sizeof path);
}

void FixAndRegister(int16_t *code) {
    *code = FixPackageEffectCode(*code);
    if (*code > 0)
        RegisterEffectPicture(*code);
}

void PackageFill(FillSlot *slot) {
    if (slot->fillKind != 1)
        return;
    PackagePathField(slot->fill.image.path);
    if (slot->fill.image.maskPicture != 0)
        RegisterEffectPicture(slot->fill.image.maskPicture);
}

// Appends the entry of the file found at located for the record's path and copies it into
// ResFiles; its number, or -1.
int AppendLocatedResource(const char *path, const char *located, uint64_t length, char *name, size_t size);

// The name a background picture is copied under: its own, or when another picture of that name
// is in the package already, its own with "~2", "~3" ... before the extension.
std::string BackgroundCopyName(const char *name, const char *source) {
    if (!source[0])
        return name;
    const std::string own(name);
    const size_t dot = own.rfind('.');
    const std::string stem = dot == std::string::npos ? own : own.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : own.substr(dot);
    const std::string from = Lower(source);
    std::string candidate = own;
    for (int n = 2;; n++) {
        const auto it = Backgrounds.find(Lower(candidate.c_str()));
        if (it == Backgrounds.end() || it->second == from)
            return candidate;
        candidate = stem + "~" + std::to_string(n) + ext;
    }
}

bool IsListSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool EqualsNoCase(const std::string &a, const char *b) {
    return Lower(a.c_str()) == Lower(b);
}

// Why name is not a plain file name; null when it is.
const char *RefusedName(const std::string &name) {
    if (name.size() > kRunFileNameMaxBytes)
        return "a name is too long";
    if (name.find_first_of("\\/:") != std::string::npos)
        return "a name holds a folder separator";
    if (name == "." || name.find("..") != std::string::npos)
        return "a name holds \"..\"";
    return nullptr;
}

} // namespace

// ==== Resource index =================================================================================
int OpenPackageResourceIndex(int multiFile) {
    ClosePackageResourceIndex();
    Problems.clear();
    Backgrounds.clear();
    RegisterPackageResource = RegisterPackageResourceFile;
    if (!Format(PackageResourceIndexPath, "%s\\%s", PlaybackBaseFolder, "DEFAULT.DRI")) {
        PackageResourceIndexPath[0] = 0;
        return 0;
    }
    DeleteFileA(PackageResourceIndexPath);
    Index.file = FileOpen(PackageResourceIndexPath, "a+b");
    if (!Index.file)
        return 0;
    char line[kResourceIndexLineBytes] = {};
    std::snprintf(line, sizeof line,
                  multiFile ? "%s MultiFile Playback Resource Information File (Ver.1.0)"
                            : "%s Playback Resource Information File (Ver.1.0)",
                  kProductName);
    if (std::fwrite(line, sizeof line, 1, Index.file) != 1 || std::fflush(Index.file) != 0) {
        ClosePackageResourceIndex();
        return 0;
    }
    return 1;
}

void ClosePackageResourceIndex() {
    if (!Index.file)
        return;
    std::fclose(Index.file);
    Index = ResourceIndex{};
    DeleteFileA(PackageResourceIndexPath);
}

int FindPackageResource(const char *path) {
    if (!Index.file || !path)
        return -1;
    const auto it = Index.numberOf.find(Lower(path));
    return it != Index.numberOf.end() ? it->second : -1;
}

int RegisterPackageResourceFile(const char *path, char *name, size_t size) {
    if (!path || !name || size == 0)
        return -1;
    const auto keepPath = [&] {
        std::snprintf(name, size, "%s", path);
        return -1;
    };
    if (!Index.file)
        return keepPath();
    int number = FindPackageResource(path);
    if (number >= 0)
        return PackagedName(number, path, name, size) ? number : keepPath();
    char located[256];
    uint64_t length = 0;
    if (!LocateResource(path, located, &length)) {
        Problem("Not found", path);
        return keepPath();
    }
    // A file searched for in the data folders is known by where it was found: one copy.
    number = FindPackageResource(located);
    if (number >= 0)
        return PackagedName(number, path, name, size) ? number : keepPath();
    const int appended = AppendLocatedResource(path, located, length, name, size);
    return appended >= 0 ? appended : keepPath();
}

int AppendPackageResource(const char *path, char *name, size_t size) {
    if (!path || !name || size == 0 || !Index.file)
        return -1;
    char located[256];
    uint64_t length = 0;
    if (!LocateResource(path, located, &length)) {
        Problem("Not found", path);
        return -1;
    }
    return AppendLocatedResource(path, located, length, name, size);
}

namespace {
int AppendLocatedResource(const char *path, const char *located, uint64_t length, char *name, size_t size) {
    // The name is made first, so a resource whose copy could not be named is not registered.
    char packaged[512];
    if (!PackagedName(Index.count, path, packaged, sizeof packaged) || std::strlen(packaged) >= size) {
        Problem("Path too long for the package", path);
        return -1;
    }
    const int number = AppendEntry(located, length);
    if (number < 0)
        return -1;
    std::snprintf(name, size, "%s", packaged);
    CopyNoting(located, packaged, true);
    return number;
}
} // namespace

int RegisterEffectPicture(int code) {
    if (code <= 0)
        return -1;
    char picture[256];
    const bool named =
        code >= 20000 ? Format(picture, "%s\\USER%04d.JPG", DocumentSettings.backgroundFolder, code - 20000)
                      : Format(picture, "%s%sSYS%05d.JPG", GetSysFolder(), "\\GRAPHEFT\\", code);
    // A picture already registered is not opened again.
    const int number = named ? FindPackageResource(picture) : -1;
    if (number >= 0)
        return number;
    if (!named || !FileReadable(picture)) {
        Problem("Effect picture not found", named ? picture : "");
        return -1;
    }
    return AppendEffectPicture(picture);
}

int AppendEffectPicture(const char *picturePath) {
    if (!picturePath)
        return -1;
    char target[256];
    if (!Format(target, "%s\\%s", PackageGraphEftFolder, FileNamePart(picturePath))) {
        Problem("Path too long for the package", picturePath);
        return -1;
    }
    uint64_t length = 0;
    if (std::strlen(picturePath) >= sizeof(ResourceIndexEntry::name) || !FileLength(picturePath, &length)) {
        Problem("Not found", picturePath);
        return -1;
    }
    const int number = AppendEntry(picturePath, length);
    if (number >= 0)
        CopyNoting(picturePath, target, true);
    return number;
}

// ==== Records ========================================================================================
int16_t FixPackageEffectCode(int16_t code) {
    if (!PackageMode || code <= 0 || code % 100 != 99)
        return code;
    return static_cast<int16_t>(code - 99 + std::rand() % 19);
}

void PackagePageResources(PageRecord *page) {
    if (!page || !PackageMode)
        return;
    char(&background)[256] = page->background.path;
    if (background[0]) {
        background[sizeof background - 1] = 0;
        char source[256];
        const char *name = FileNamePart(background);
        uint64_t length = 0;
        if (!(Format(source, "%s", background) && FileLength(source, &length)) &&
            !FindInFolders(name,
                           {DocumentSettings.backgroundFolder, DocumentSettings.clipartFolder,
                            DocumentSettings.textureFolder},
                           source, &length))
            Problem("Not found", background);
        const std::string copyName = BackgroundCopyName(name, source);
        char copy[256];
        if (!name[0]) {
            // A folder without a file name: nothing to copy, the record keeps it.
        } else if (Format(copy, "%s\\%s", PlaybackResFilesFolder, copyName.c_str())) {
            // The first page naming a picture copies it, replacing what an earlier package
            // left there; later pages share the copy.
            if (source[0] && Backgrounds.emplace(Lower(copyName.c_str()), Lower(source)).second)
                CopyNoting(source, copy, true);
            std::memcpy(background, copy, sizeof background);
        } else {
            Problem("Path too long for the package", background);
        }
    }
    FixAndRegister(&page->effects.in.code);
    FixAndRegister(&page->effects.out.code);
    page->backgroundSoundName[sizeof page->backgroundSoundName - 1] = 0;
    PackagePathField(page->backgroundSoundName);
}

void PackageObjectForFile(ObjectRecord *object) {
    if (!object || !PackageMode)
        return;
    const bool perCharacter = object->kind == ObjectText && !(object->drawMode & 1);
    if (!perCharacter) {
        FixAndRegister(&object->effects.in.code);
        FixAndRegister(&object->effects.out.code);
    }
    if (object->kind == ObjectImage) {
        ImageFillRecord &fill = object->data.image.fill;
        fill.path[sizeof fill.path - 1] = 0;
        PackagePathField(fill.path);
        if (fill.maskPicture != 0)
            RegisterEffectPicture(fill.maskPicture);
    } else if (object->kind == ObjectVideo) {
        char(&path)[256] = object->data.video.path;
        path[sizeof path - 1] = 0;
        PackagePathField(path);
    }
}

void PackageCharForFile(CharAttrRecord *character, int fixEffects) {
    if (!character || !PackageMode)
        return;
    if (fixEffects) {
        FixAndRegister(&character->effects.in.code);
        FixAndRegister(&character->effects.out.code);
    }
    for (FillSlot *slot : {&character->format.face, &character->format.edge, &character->format.shadow}) {
        slot->fill.image.path[sizeof slot->fill.image.path - 1] = 0;
        PackageFill(slot);
    }
}

// ==== Ending a package ===============================================================================
void LeavePackageMode() {
    EndPackageMode();
}

void FinishPackage() {
    ClosePackageResourceIndex();
    const int kind = PackageKind;
    char base[256];
    Format(base, "%s", PlaybackBaseFolder);
    LeavePackageMode();

    char runFolder[256];
    if (Format(runFolder, "%s\\RunFiles", GetSysFolder()))
        CopyRunFiles(kind == kPackageAutoRun ? "AutoRun.LST" : "ScrnSave.LST", runFolder, base);
    CopyPackageSystemFiles(base);
    if (kind == kPackageAutoRun) {
        char ins[256], inf[256];
        if (Format(ins, "%s\\AutoRun.INS", base) && Format(inf, "%s\\AutoRun.INF", base) && Exists(ins) &&
            !Exists(inf) && !MoveFileA(ins, inf))
            Problem("Not renamed", ins);
    }
    if (Problems.empty())
        return;
    std::string text = "The package in " + std::string(base) + " is not complete:\n";
    for (size_t i = 0; i < Problems.size() && i < kProblemLinesShown; i++)
        text += "\n" + Problems[i];
    if (Problems.size() > kProblemLinesShown)
        text += "\n... and " + std::to_string(Problems.size() - kProblemLinesShown) + " more";
    MessageBoxA(MainWindow, text.c_str(), MessageEntry(8), MB_OK | MB_ICONEXCLAMATION);
}

int ReadRunFileList(const char *text, size_t size, std::vector<std::string> *names, std::string *problem) {
    std::vector<std::string> found;
    const auto refuse = [&](const char *why) {
        if (problem)
            *problem = why;
        if (names)
            names->clear();
        return 0;
    };
    if (size > kRunFileListMaxBytes)
        return refuse("the list is too large");
    if (size && !text)
        return refuse("the list cannot be read");
    bool skipNext = false;
    for (size_t i = 0; i < size;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsListSpace(c)) {
            i++;
            continue;
        }
        size_t end = i;
        while (end < size && !IsListSpace(static_cast<unsigned char>(text[end]))) {
            const unsigned char b = static_cast<unsigned char>(text[end]);
            if (b < 0x20 || b == 0x7F)
                return refuse("the list holds characters that are not text");
            end++;
        }
        const std::string token(text + i, end - i);
        i = end;
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (token[0] == '>') {
            if (EqualsNoCase(token, ">END"))
                break;
            if (EqualsNoCase(token, ">PERCENT"))
                skipNext = true;
            continue;
        }
        if (const char *why = RefusedName(token))
            return refuse(why);
        found.push_back(token);
    }
    if (names)
        *names = std::move(found);
    return 1;
}

int CopyRunFiles(const char *listName, const char *listFolder, const char *target) {
    char listPath[256];
    if (!listName || !listFolder || !target || !Format(listPath, "%s\\%s", listFolder, listName)) {
        Problem("The run-file list cannot be read", listName);
        return 0;
    }
    FILE *f = FileOpen(listPath, "rb");
    if (!f) {
        Problem("The run-file list cannot be read", listPath);
        return 0;
    }
    // One byte more than a list may hold tells a list that is too large.
    std::string bytes(kRunFileListMaxBytes + 1, '\0');
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    std::vector<std::string> names;
    std::string why;
    if (readError) {
        Problem("The run-file list cannot be read", listPath);
        return 0;
    }
    if (!ReadRunFileList(bytes.data(), n, &names, &why)) {
        Problem(("The run-file list was refused (" + why + ")").c_str(), listPath);
        return 0;
    }
    for (const std::string &name : names) {
        char from[256], to[256];
        if (!Format(from, "%s\\%s", listFolder, name.c_str()) ||
            !Format(to, "%s\\%s", target, name.c_str())) {
            Problem("Path too long for the package", name.c_str());
            continue;
        }
        CopyNoting(from, to, true);
    }
    return 1;
}

int CopyPackageSystemFiles(const char *target) {
    if (!target)
        return 1;
    char sys[256];
    if (!Format(sys, "%s%s", target, "\\Sys")) {
        Problem("Path too long for the package", target);
        return 1;
    }
    CreateDirectoryA(sys, nullptr);
    for (const char *name : {"STEPDLAY.TXT", "SYSMSG.TXT"}) {
        char from[256], to[256];
        if (Format(from, "%s\\%s", GetSysFolder(), name) && Format(to, "%s\\%s", sys, name))
            CopyNoting(from, to, true);
    }
    for (int i = 0; i <= 9; i++) {
        char from[256], to[256];
        if (Format(from, "%s\\System%d.SET", GetSysFolder(), i) && FileReadable(from) &&
            Format(to, "%s%s\\System%d.SET", target, "\\Sys", i))
            CopyNoting(from, to, true);
    }
    return 1;
}

const std::vector<std::string> &PackageProblems() {
    return Problems;
}
