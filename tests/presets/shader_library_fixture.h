// A program folder of its own for the preset library tests: SYS made current, the blank-button
// pictures COLR\BACK1/2/3.BMP drawn from known patterns in a menu-resource folder of its own,
// the current library paths back to their defaults and the document's data folders inside the
// program folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "core/shell/tasks.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"
#include "tests/bmp_writer.h"
#include "tests/platform/headless_fixture.h"

// The blank-button picture of a thumbnail size, as the fixture draws it; y counts from the top.
inline uint32_t BlankPixel(int w, int h, int x, int y) {
    y = h - 1 - y; // the picture file's rows go bottom first
    // The seed ties the pattern to the picture size: 176 for 44x44, 233 for 59x56 and 222 for
    // 59x45, so a thumbnail taken from the wrong blank picture does not match.
    const uint32_t seed = uint32_t(w * 3 + h);
    const uint32_t b = uint8_t(seed + uint32_t(x) * 3), g = uint8_t(seed * 7 + uint32_t(y) * 5);
    const uint32_t r = uint8_t(128 + x + y);
    // The top byte stays zero. At the top left of a 44x44 picture y has become 43, which gives
    // blue 176, green 1447 mod 256 = 167 and red 171, so 0x00ABA7B0.
    return r << 16 | g << 8 | b;
}

inline std::vector<uint32_t> BlankThumbnail(const ShaderKindInfo &k) {
    std::vector<uint32_t> pixels;
    // Rows run from the top and pixels from the left, as a slot holds them, so the result can be
    // compared with slot bytes directly.
    for (int y = 0; y < k.thumbHeight; y++)
        for (int x = 0; x < k.thumbWidth; x++)
            pixels.push_back(BlankPixel(k.thumbWidth, k.thumbHeight, x, y));
    return pixels;
}

class ShaderLibraryFolderTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Depth and settings are process-wide, so they are copied before the first change and
        // TearDown puts them back.
        savedDepth_ = DisplayDepth;
        DisplayDepth = {32, 4};
        savedSettings_ = DocumentSettings;
        std::string pattern = "/tmp/shaderlib_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/SYS");
        std::filesystem::create_directories(folder_ + "/MENU/COLR");
        for (const char *data : {"CLIP", "TEXTURE", "BACKGRND", "VIDEO"})
            std::filesystem::create_directories(folder_ + "/" + data);
        const struct {
            const char *name;
            int w, h;
        } blanks[] = {{"BACK1.BMP", 44, 44}, {"BACK2.BMP", 59, 56}, {"BACK3.BMP", 59, 45}};
        // The lambda turns y over and BlankPixel turns it back, so the pattern is worked out on y
        // just as WriteBmp24 passes it.
        for (const auto &b : blanks)
            ASSERT_TRUE(WriteBmp24(folder_ + "/MENU/COLR/" + b.name, b.w, b.h,
                                   [&](int x, int y) { return BlankPixel(b.w, b.h, x, b.h - 1 - y); }));
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        savedCwd_ = here;
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        // This must follow the chdir and come before the settings below, whose paths are built
        // from GetProgramFolder.
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        SetMenuResourceFolder((folder_ + "/MENU/").c_str());
        ClearPaths();
        std::snprintf(DocumentSettings.clipartFolder, 256, "%s\\CLIP", GetProgramFolder());
        std::snprintf(DocumentSettings.textureFolder, 256, "%s\\TEXTURE", GetProgramFolder());
        std::snprintf(DocumentSettings.backgroundFolder, 256, "%s\\BACKGRND", GetProgramFolder());
        std::snprintf(DocumentSettings.videoFolder, 256, "%s\\VIDEO", GetProgramFolder());
    }
    void TearDown() override {
        TestResetDialogHooks();
        ClearPaths();
        SetMenuResourceFolder("");
        DocumentSettings = savedSettings_;
        DisplayDepth = savedDepth_;
        // The process leaves the temporary folder before it is deleted; otherwise later tests
        // would start in a folder that no longer exists.
        if (chdir(savedCwd_.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << savedCwd_;
        ForgetProgramFoldersForTests();
        std::filesystem::remove_all(folder_);
        HeadlessTest::TearDown();
    }
    static void ClearPaths() {
        // Zeroing the first character makes each path an empty string, so a path set by one test
        // cannot lead the next one to a deleted folder.
        for (int k = 0; k < kShaderKindCount; k++)
            ShaderKindOf(ShaderKind(k)).currentPath[0] = 0;
    }

    std::string Sys(const std::string &name) const { return folder_ + "/SYS/" + name; }
    std::string LibraryFile(ShaderKind kind) const { return Sys(ShaderKindOf(kind).defaultName); }
    std::string SoundFile(ShaderKind kind) const {
        std::string path = LibraryFile(kind);
        // Cuts the three extension letters and keeps the dot, so KELMORA.SHI becomes "KELMORA."
        // plus the sound extension. Call it only for a kind whose soundExtension is not null.
        return path.substr(0, path.size() - 3) + ShaderKindOf(kind).soundExtension;
    }
    // The kind's default library (and sound file) written by the empty writer.
    void CreateLibrary(ShaderKind kind) const {
        FILE *f = std::fopen(LibraryFile(kind).c_str(), "wb");
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_NE(f, nullptr);
        WriteEmptyShaderLibrary(kind, 0, f);
        std::fclose(f);
    }
    void CreateAllLibraries() const {
        for (int k = 0; k < kShaderKindCount; k++)
            CreateLibrary(ShaderKind(k));
    }

    static std::vector<uint8_t> ReadAll(const std::string &path) {
        std::vector<uint8_t> bytes;
        std::error_code ec;
        // The error_code form reports a missing file without throwing. A missing file, a short
        // read and an empty file all come back as an empty vector.
        const auto size = std::filesystem::file_size(path, ec);
        FILE *f = ec ? nullptr : std::fopen(path.c_str(), "rb");
        if (!f)
            return bytes;
        bytes.resize(size_t(size));
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            bytes.clear();
        std::fclose(f);
        return bytes;
    }
    static void WriteAll(const std::string &path, const std::vector<uint8_t> &bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Bytes put at an offset of an existing file.
    static void Patch(const std::string &path, size_t offset, const void *bytes, size_t count) {
        // "r+b" needs an existing file and keeps the bytes around the patch.
        FILE *f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, long(offset), SEEK_SET);
        std::fwrite(bytes, 1, count, f);
        std::fclose(f);
    }
    static size_t SlotAt(ShaderKind kind, int slot) {
        // The slot number is not checked. With clip art's 260 bytes before the slots and 14216 per
        // slot, slot 7 starts at 260 + 99512 = 99772.
        return ShaderHeaderBytes(kind) + size_t(slot) * ShaderKindOf(kind).slotBytes;
    }

    // Absolute and without a closing slash, so callers add their own.
    std::string folder_;

  private:
    std::string savedCwd_;
    DisplayDepthWords savedDepth_{};
    DocSettingsRecord savedSettings_{};
};
