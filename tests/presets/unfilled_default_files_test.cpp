// Which default files are the zero-bodied files an earlier version wrote: every library
// kind and the catalogues, against real libraries, filled ones, cut ones and other files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/document/page_store.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "core/shell/tasks.h"
#include "platform/kernel/file.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"
#include "render/engine.h"
#include "tests/case_names.h"
#include "tests/platform/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

// Truncating matters because tests write the same name again with fewer bytes; a leftover tail
// would change the file size under test.
void WriteAll(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A library as an earlier version's empty writer left it: header text, count, zeros.
std::vector<uint8_t> UnfilledLibrary(ShaderKind kind) {
    // The text takes at most the first 256 bytes and the zero fill pads it. Kinds with a count
    // field hold it at 256, low byte first: 500 is 0x01F4, stored as F4 01. Kinds without one keep
    // zeros there.
    std::vector<uint8_t> bytes(ShaderFileBytes(kind), 0);
    std::snprintf(reinterpret_cast<char *>(bytes.data()), 256, "KELMORA Orvane Tavirex %s Shader File",
                  ShaderKindOf(kind).word);
    if (ShaderKindOf(kind).countField) {
        bytes[256] = 500 & 0xFF;
        bytes[257] = 500 >> 8;
    }
    return bytes;
}

// Each test runs inside a temporary folder with its own SYS, so default files can be written and
// judged without touching the program's. The working directory, the display depth and the program
// folders are process-wide, and TearDown puts them back.
class UnfilledDefaultFilesTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        savedDepth_ = DisplayDepth;
        DisplayDepth = {32, 4};
        std::string pattern = "/tmp/unfilled_XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // buffer.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::create_directories(folder_ + "/SYS");
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        savedCwd_ = here;
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        // The folders are dropped and worked out again after the chdir; otherwise GetSysFolder
        // could still name the folder of an earlier test, and Sys and SysPath would point to
        // different places.
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        SetMenuResourceFolder(TAVIREX_PROGRAM_FOLDER "/SYS/MENURES/");
    }
    void TearDown() override {
        SetMenuResourceFolder("");
        DisplayDepth = savedDepth_;
        // The way back comes before the removal, so the process does not stay in a deleted folder.
        // A failure is only recorded, which lets the rest of the cleanup run.
        if (chdir(savedCwd_.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << savedCwd_;
        ForgetProgramFoldersForTests();
        std::error_code ec;
        // The error_code form does not throw when something cannot be removed.
        fs::remove_all(folder_, ec);
        HeadlessTest::TearDown();
    }
    std::string Sys(const std::string &name) const { return folder_ + "/SYS/" + name; }
    // Sys gives the host path used to write files, SysPath the same file in the backslash form
    // passed to the code under test.
    static std::string SysPath(const std::string &name) { return std::string(GetSysFolder()) + "\\" + name; }
    static int Unfilled(const std::string &name) { return IsUnfilledDefaultDataFile(SysPath(name).c_str()); }

    std::string folder_;

  private:
    std::string savedCwd_;
    DisplayDepthWords savedDepth_{};
};

struct LibraryCase {
    const char *name;
    ShaderKind kind;
};

class EachLibrary : public UnfilledDefaultFilesTest, public ::testing::WithParamInterface<LibraryCase> {
  protected:
    std::string Name() const { return std::string("KELMORA.") + ShaderKindOf(GetParam().kind).extension; }
    // Slots follow the header without gaps, each slotBytes long, so slot 0 starts right at the end
    // of the header.
    size_t SlotAt(int slot) const {
        return ShaderHeaderBytes(GetParam().kind) + size_t(slot) * ShaderKindOf(GetParam().kind).slotBytes;
    }
};

TEST_P(EachLibrary, TheZeroBodiedFileIsUnfilledAndARealEmptyLibraryIsNot) {
    const ShaderKind kind = GetParam().kind;
    WriteAll(Sys(Name()), UnfilledLibrary(kind));
    EXPECT_EQ(Unfilled(Name()), 1);

    FILE *stream = FileOpen(Sys("REAL.LIB").c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    char *current = ShaderKindOf(kind).currentPath;
    // currentPath is a shared buffer that the next lines overwrite, so its text is copied and not
    // just pointed to. It must be restored, or later tests would work on REAL.LIB.
    const std::string saved = current;
    std::snprintf(current, 256, "%s", SysPath("REAL.LIB").c_str());
    WriteEmptyShaderLibrary(kind, 0, stream);
    std::fclose(stream);
    std::snprintf(current, 256, "%s", saved.c_str());
    // The real library takes the place of the zero-bodied one under the same name. Only the
    // content differs between the two checks, so the answer cannot come from the name.
    fs::rename(Sys("REAL.LIB"), Sys(Name()));
    EXPECT_EQ(Unfilled(Name()), 0) << "its empty slots hold the blank picture";
}

// One differing byte, at the start, in the middle or at the end, is enough to make the answer 0,
// because such a file may hold a user's work. The size has to match exactly, and the header has to
// be the one of the kind that the extension names.
TEST_P(EachLibrary, AnyStoredByteOrAWrongShapeKeepsTheFile) {
    const ShaderKind kind = GetParam().kind;
    const ShaderKindInfo &info = ShaderKindOf(kind);
    const std::vector<uint8_t> unfilled = UnfilledLibrary(kind);
    struct Change {
        const char *what;
        size_t at; // a byte set to 1
    };
    const Change changes[] = {
        {"slot 0 record", SlotAt(0) + 6},
        {"slot 0 thumbnail", SlotAt(0) + ShaderThumbnailOffset(kind) + 5},
        {"slot 499 record", SlotAt(499)},
        {"slot 499 thumbnail", SlotAt(499) + info.slotBytes - 1},
        {"a slot in between", SlotAt(250) + 17},
        {"header text", 30},
    };
    for (const Change &change : changes) {
        // Every change starts from a fresh copy, so exactly one byte differs. Flipping the low bit
        // turns a zero into 1 and a header letter into another character.
        std::vector<uint8_t> bytes = unfilled;
        bytes[change.at] ^= 1;
        WriteAll(Sys(Name()), bytes);
        EXPECT_EQ(Unfilled(Name()), 0) << change.what;
    }
    std::vector<uint8_t> cut = unfilled;
    cut.pop_back();
    WriteAll(Sys(Name()), cut);
    EXPECT_EQ(Unfilled(Name()), 0) << "cut short";
    std::vector<uint8_t> longer = unfilled;
    longer.push_back(0);
    WriteAll(Sys(Name()), longer);
    EXPECT_EQ(Unfilled(Name()), 0) << "one byte more";
    // Another kind's unfilled file under this kind's extension is not this kind's.
    const ShaderKind other = kind == kShaderColor ? kShaderTexture : kShaderColor;
    WriteAll(Sys(Name()), UnfilledLibrary(other));
    EXPECT_EQ(Unfilled(Name()), 0) << "another kind";
}

// GoogleTest allows no spaces in test names, so names such as "clip art" pass through CaseName.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EachLibrary,
    ::testing::Values(LibraryCase{"clip art", kShaderClipArt}, LibraryCase{"color", kShaderColor},
                      LibraryCase{"font", kShaderFont}, LibraryCase{"shape", kShaderShape},
                      LibraryCase{"texture", kShaderTexture}, LibraryCase{"background", kShaderBackground},
                      LibraryCase{"video", kShaderVideo}),
    [](const ::testing::TestParamInfo<LibraryCase> &info) { return CaseName(info.param.name); });

TEST_F(UnfilledDefaultFilesTest, ACatalogWithoutFoundFlagsOrPicturesIsUnfilled) {
    // A catalogue has no header text, so all zeros is its unfilled form. The lower-case name in
    // the list shows that letter case does not matter when the file is recognised.
    const std::vector<uint8_t> zeros(kEffectCatalogBytes, 0);
    for (const char *name : {"SYSTEM0.EFG", "SYSTEM0.EFP", "SYSTEM0.EFI", "SYSTEM0.EFO", "system0.eft"}) {
        WriteAll(Sys(name), zeros);
        EXPECT_EQ(Unfilled(name), 1) << name;
    }
    struct Change {
        const char *what;
        size_t at;
    };
    // Four bytes of base number come first, then 100 slots, each a four-byte found flag followed
    // by the thumbnail. Byte 4 + 4 + 100 is therefore byte 100 of slot 0's picture, and the last
    // byte of the file belongs to slot 99.
    const Change changes[] = {
        {"base number", 1},
        {"slot 0 found flag", 4},
        {"slot 0 thumbnail", 4 + 4 + 100},
        {"slot 57 found flag", 4 + 57 * kEffectCatalogSlotBytes},
        {"slot 99 thumbnail", kEffectCatalogBytes - 1},
    };
    for (const Change &change : changes) {
        std::vector<uint8_t> bytes = zeros;
        bytes[change.at] = 1;
        WriteAll(Sys("SYSTEM0.EFG"), bytes);
        EXPECT_EQ(Unfilled("SYSTEM0.EFG"), 0) << change.what;
    }
    WriteAll(Sys("SYSTEM0.EFG"), std::vector<uint8_t>(kEffectCatalogBytes - 1, 0));
    EXPECT_EQ(Unfilled("SYSTEM0.EFG"), 0) << "cut short";
}

// A page-template library as the earlier empty writer left it: header text, count 100, zeros.
std::vector<uint8_t> UnfilledPageLibrary() {
    std::vector<uint8_t> bytes(kPageShaderFileBytes, 0);
    std::snprintf(reinterpret_cast<char *>(bytes.data()), 256, "KELMORA Orvane Tavirex Page Shader File");
    // 100 fits in one byte, so the higher bytes of the count stay 0.
    bytes[256] = 100;
    return bytes;
}

TEST_F(UnfilledDefaultFilesTest, AZeroBodiedPageTemplateLibraryIsUnfilledAndARealOneIsNot) {
    WriteAll(Sys("KELMORA.SHP"), UnfilledPageLibrary());
    EXPECT_EQ(Unfilled("KELMORA.SHP"), 1);

    // The real empty writer puts the blank picture (a default page over PgObjBk.JPG) in every slot.
    PageSize = SIZE{640, 480};
    ASSERT_EQ(StartRenderEngine(), 0);
    fs::create_directories(Sys("MENURES"));
    fs::copy_file(TAVIREX_PROGRAM_FOLDER "/SYS/MENURES/PgObjBk.JPG", Sys("MENURES/PgObjBk.JPG"));
    FILE *stream = FileOpen(Sys("KELMORA.SHP").c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    WriteEmptyPageShaderFile(0, stream);
    // Closing flushes the stream; the check below opens the file by name and needs all of it on
    // disk.
    std::fclose(stream);
    FreeRenderEngine();
    EXPECT_EQ(Unfilled("KELMORA.SHP"), 0) << "its free slots hold the blank picture";

    const std::vector<uint8_t> unfilled = UnfilledPageLibrary();
    // The slots start at 260, after 256 bytes of text and a four-byte count. Each takes 29264
    // bytes, a 256-byte path and then the thumbnail. Slot 50's path thus begins at 260 + 50 *
    // 29264 = 1463460.
    const struct {
        const char *what;
        size_t at;
    } changes[] = {
        {"slot 0 path", 260},
        {"slot 0 thumbnail", 260 + 256 + 3},
        {"slot 50 path", 260 + 50 * 29264 + 10},
        {"slot 99 thumbnail", kPageShaderFileBytes - 1},
        {"header text", 12},
        {"count", 256},
    };
    for (const auto &change : changes) {
        std::vector<uint8_t> bytes = unfilled;
        // A zero becomes 1 and the count becomes 101, so a wrong count alone also keeps the file.
        bytes[change.at] ^= 1;
        WriteAll(Sys("KELMORA.SHP"), bytes);
        EXPECT_EQ(Unfilled("KELMORA.SHP"), 0) << change.what;
    }
    std::vector<uint8_t> cut = unfilled;
    cut.pop_back();
    WriteAll(Sys("KELMORA.SHP"), cut);
    EXPECT_EQ(Unfilled("KELMORA.SHP"), 0) << "cut short";
}

TEST_F(UnfilledDefaultFilesTest, OtherFilesAndMissingOnesAreNotUnfilled) {
    EXPECT_EQ(Unfilled("KELMORA.SHI"), 0) << "missing";
    // Null and the empty string are accepted as arguments and answered with 0.
    EXPECT_EQ(IsUnfilledDefaultDataFile(nullptr), 0);
    EXPECT_EQ(IsUnfilledDefaultDataFile(""), 0);
    // A page-template library without its header, and the shape set, are not taken over.
    WriteAll(Sys("KELMORA.SHP"), std::vector<uint8_t>(kPageShaderFileBytes, 0));
    EXPECT_EQ(Unfilled("KELMORA.SHP"), 0);
    WriteAll(Sys("SYSTEM0.SET"), std::vector<uint8_t>(kShapeSetBytes, 0));
    EXPECT_EQ(Unfilled("SYSTEM0.SET"), 0);
    // An unfilled library under a name without a library extension.
    WriteAll(Sys("KELMORA.BIN"), UnfilledLibrary(kShaderClipArt));
    EXPECT_EQ(Unfilled("KELMORA.BIN"), 0);
    // A folder with a library's name.
    fs::create_directory(Sys("FOLDER.SHI"));
    // A library extension is not enough; a directory of that name is answered with 0 too.
    EXPECT_EQ(Unfilled("FOLDER.SHI"), 0);
}

} // namespace
