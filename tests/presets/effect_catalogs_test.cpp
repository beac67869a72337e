// Effect-picture catalogues: the builders with their sources, flags and tints, the slot and file
// rules by effect number, the reads, the Open commands and damaged files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "platform/commdlg/commdlg.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "platform/lifecycle.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/effect_catalogs_internal.h"
#include "presets/presets.h"
#include "tests/presets/shape_set_fixture.h"
#include "tools/catalog_table.h"

namespace {

// Builds effect catalogues from small one-colour pictures, then checks the bytes, the thumbnails
// read back and the message boxes shown on failure. Expected pixels are the tint of a picture's
// colour, so the slot contents show which source picture was used. The fixture redirects the
// background folder and the canvas window, empties the current catalogue paths and forgets the
// catalogues already reported, as all of these are global. Reads depend on a catalogue having been
// built or on its being a default one that is built on demand. The last tests check the shipped
// pictures against their table.
constexpr size_t kThumbPixels = size_t{kEffectThumbWidth} * kEffectThumbHeight;
// Both sample colours have a blue byte above zero, the byte the tint is taken from: 0xFF for white
// and 0xF0 for the other.
constexpr uint32_t kWhite = 0x00FFFFFFu, kBlue240 = 0x000000F0u;

// A catalogue is a 4-byte base number followed by equal slots, each with a 4-byte flag and then
// its pixels. Slot 0 therefore starts at byte 4.
size_t SlotOffset(int slot) {
    return 4 + kEffectCatalogSlotBytes * size_t(slot);
}

// A window of the class the catalogue is chosen by.
HWND WindowOfClass(const char *name) {
    WNDCLASSA info{};
    // A class can be registered once per process, so later calls reuse it. If the program has
    // registered the name itself, its own class and window procedure are used.
    if (!GetClassInfoA(PlatInstance(), name, &info)) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }
    // The window is created without being shown, and the caller destroys it.
    return CreateWindowExA(0, name, "", WS_POPUP, 0, 0, 100, 100, 0, 0, PlatInstance(), nullptr);
}

// Every test gets an empty set of source folders and no current catalogue. Anything a test leaves
// in the global paths or the report memory would change the next one, so it is reset on the way in
// and again on the way out.
class CatalogFolderTest : public ShapeSetFolderTest {
  protected:
    void SetUp() override {
        ShapeSetFolderTest::SetUp();
        for (const char *sub : {"MENURES", "GRAPHEFT", "PROGEFT", "OBJIN", "OBJOUT", "PAGETYPE"})
            std::filesystem::create_directories(folder_ + "/SYS/" + sub);
        std::filesystem::create_directories(folder_ + "/Backgrnd");
        // Copied into a string, since the next line overwrites the buffer itself.
        savedBackground_ = DocumentSettings.backgroundFolder;
        std::snprintf(DocumentSettings.backgroundFolder, sizeof DocumentSettings.backgroundFolder,
                      "%s\\Backgrnd", GetProgramFolder());
        ClearPaths();
        // A catalogue's failure is reported once only; a report left from an earlier test would
        // silence the box this one waits for.
        effect_catalogs::ForgetReportedCatalogs();
        TestResetDialogHooks();
        // The canvas the failure boxes belong to.
        savedCanvas_ = EditCanvasWindow;
        // Must be a real window: with none set, a failed read shows no box and the tests that
        // count boxes would see zero.
        EditCanvasWindow = WindowOfClass("CatalogCanvasWnd");
        ASSERT_TRUE(EditCanvasWindow);
    }
    void TearDown() override {
        if (EditCanvasWindow)
            DestroyWindow(EditCanvasWindow);
        EditCanvasWindow = savedCanvas_;
        TestResetDialogHooks();
        ClearPaths();
        effect_catalogs::ForgetReportedCatalogs();
        std::snprintf(DocumentSettings.backgroundFolder, sizeof DocumentSettings.backgroundFolder, "%s",
                      savedBackground_.c_str());
        ShapeSetFolderTest::TearDown();
    }
    // An empty first character is enough to mark a path as unset; the rest of each buffer is left
    // as it was.
    static void ClearPaths() {
        GraphicEffectCatalogPath[0] = ProgEffectCatalogPath[0] = ObjectInCatalogPath[0] = 0;
        ObjectOutCatalogPath[0] = PageTypeCatalogPath[0] = 0;
    }

    // A picture of one colour (0x00RRGGBB), w x h, written as a BMP whatever its name says:
    // pictures are read by their content, and a plain colour survives the resampling exactly.
    void Picture(const std::string &relative, uint32_t colour, int w = 80, int h = 60) const {
        KitBitmap b{};
        b.structSize = sizeof b;
        b.width = w;
        b.height = h;
        b.bitsPerPixel = 24;
        // Rows are padded to a multiple of four bytes: 80 pixels need 240 and stay at 240, while
        // 81 would need 243 and take 244.
        b.bytesPerLine = (w * 3 + 3) & ~3;
        b.viewPerspective = KIT_TOP_LEFT;
        b.colorOrder = KIT_ORDER_BGR;
        b.flags = KIT_BITMAP_ALLOCATED;
        b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(b.bytesPerLine) * h);
        auto *p = static_cast<uint8_t *>(GlobalLock(b.pixels));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint8_t *d = p + size_t(y) * b.bytesPerLine + size_t(x) * 3;
                // The bitmap is declared as BGR, so the lowest byte goes first: 0x00102030 is
                // written as 30, 20, 10.
                d[0] = uint8_t(colour), d[1] = uint8_t(colour >> 8), d[2] = uint8_t(colour >> 16);
            }
        // The pixels are unlocked before the bitmap is handed to the saving call, which works from
        // the handle.
        GlobalUnlock(b.pixels);
        ASSERT_EQ(L_SaveBitmap((folder_ + "/" + relative).c_str(), &b, FILE_BMP, 24, 0), KIT_SUCCESS)
            << relative;
        L_FreeBitmap(&b);
    }
    // Three different colours, so a slot's pixels tell which picture filled it: NONE for slot 0
    // and the slots without a picture, DEF for slot 1, RND for slot 99. Their blue bytes 0x30,
    // 0x60 and 0x90 stay distinct after tinting.
    void MenuPictures() const {
        Picture("SYS/MENURES/NONE.JPG", 0x00102030u);
        Picture("SYS/MENURES/DEF.JPG", 0x00405060u);
        Picture("SYS/MENURES/RND.JPG", 0x00708090u);
    }
    // The path the test itself opens, with forward slashes below the temporary folder. SysPath
    // gives the program's spelling of the same file, needed for calls into the program and for
    // comparing the paths it shows.
    std::string Sys(const char *name) const { return folder_ + "/SYS/" + name; }
    static std::string SysPath(const char *name) { return std::string(GetSysFolder()) + "\\" + name; }

    // Copies the four bytes instead of casting, so an unaligned offset is fine. There is no length
    // check: callers assert the file size first.
    static uint32_t U32At(const std::vector<uint8_t> &bytes, size_t offset) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    }
    // The 4 skips the slot's flag, leaving only the pixels.
    static std::vector<uint32_t> Thumb(const std::vector<uint8_t> &bytes, int slot) {
        std::vector<uint32_t> pixels(kThumbPixels);
        std::memcpy(pixels.data(), bytes.data() + SlotOffset(slot) + 4, kThumbPixels * 4);
        return pixels;
    }
    static std::vector<uint32_t> Plain(uint32_t pixel) { return std::vector<uint32_t>(kThumbPixels, pixel); }
    static void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        // An empty vector still creates the file, with length zero, which one of the damaged cases
        // needs.
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

  private:
    std::string savedBackground_;
    HWND savedCanvas_ = 0;
};

// ---- Rules by effect number ------------------------------------------------------------------

TEST(EffectCatalogRules, TintsTakeTheBlueByte) {
    // Only the lowest byte counts; pure red gives 0 and the top byte is dropped. Type 0 makes
    // green of it with half in red and blue: 0xF0 gives 0x78, 0xF0, 0x78. Type 1 makes gold: 0x60
    // gives red 0x80 and green 0x60 with no blue. Exact white is a case of its own there,
    // 0xFFD400, while 0xFFFFFE follows the general rule and gives 0xFFFE00.
    const struct {
        uint32_t pixel;
        int pageType;
        uint32_t tinted;
    } cases[] = {
        {kWhite, 0, 0x007FFF7Fu},      {kBlue240, 0, 0x0078F078u},    {0x00FF0000u, 0, 0},
        {0x00000001u, 0, 0x00000100u}, {kWhite, 1, 0x00FFD400u},      {kBlue240, 1, 0x00FFF000u},
        {0x00FFFFFEu, 1, 0x00FFFE00u}, {0x00000060u, 1, 0x00806000u}, {0x00FF00FFu, 1, 0x00FFFF00u},
        {0xFF000000u, 1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(effect_catalogs::TintPixel(c.pixel, c.pageType), c.tinted)
            << std::hex << c.pixel << " page type " << c.pageType;
}

TEST(EffectCatalogRules, EffectNumbersPickTheirFileAndSlot) {
    const std::string sys = GetSysFolder();
    // Below 20000 the number goes to a SYSTEM file and up to 29999 to a USER file, named by its
    // hundred: 205 is SYSTEM200 slot 5, and 20150 loses 20000 to become USER0100 slot 50. An exact
    // hundred such as 100 or 20000 means slot 1, not 0; only effect 0 itself uses slot 0.
    const struct {
        int effect;
        const char *file; // empty: no catalogue
        int slot;
    } cases[] = {
        {0, "SYSTEM0.EFG", 0},
        {5, "SYSTEM0.EFG", 5},
        {99, "SYSTEM0.EFG", 99},
        {100, "SYSTEM100.EFG", 1},
        {205, "SYSTEM200.EFG", 5},
        {19999, "SYSTEM19900.EFG", 99},
        {20000, "USER0000.EFG", 1},
        {20005, "USER0000.EFG", 5},
        {20150, "USER0100.EFG", 50},
        {29999, "USER9900.EFG", 99},
        {-1, "", 0},
        {30000, "", 0},
    };
    for (const auto &c : cases) {
        const std::string expected = c.file[0] ? sys + "\\" + c.file : "";
        EXPECT_EQ(effect_catalogs::GraphicThumbnailFile(c.effect), expected) << c.effect;
        // A number outside both ranges has no catalogue, so its slot is not asked for.
        if (c.file[0]) {
            EXPECT_EQ(effect_catalogs::SlotOfEffect(c.effect), c.slot) << c.effect;
        }
    }
    // The strips' catalogues: e / 100 not multiplied back.
    EXPECT_EQ(effect_catalogs::StripCatalogFile("EFI", 50), sys + "\\SYSTEM0.EFI");
    // 150 / 100 is 1, so the name is SYSTEM1, where a graphic effect of the same number would be
    // in SYSTEM100.
    EXPECT_EQ(effect_catalogs::StripCatalogFile("EFI", 150), sys + "\\SYSTEM1.EFI");
    EXPECT_EQ(effect_catalogs::StripCatalogFile("EFT", 1234), sys + "\\SYSTEM12.EFT");
    EXPECT_EQ(effect_catalogs::StripCatalogFile("EFP", -3), "");
}

// ---- Builders ------------------------------------------------------------------------------

using EffectCatalogBuild = CatalogFolderTest;

TEST_F(EffectCatalogBuild, AnEmptyGraphicFolderShowsNoneWithFlagZero) {
    MenuPictures();
    // The number in the picture's name is its slot, here 7.
    Picture("SYS/GRAPHEFT/SYS00007.JPG", kBlue240);
    BuildGraphicEffectCatalog(0);
    const std::vector<uint8_t> bytes = ReadAll(Sys("SYSTEM0.EFG"));
    ASSERT_EQ(bytes.size(), kEffectCatalogBytes);
    EXPECT_EQ(U32At(bytes, 0), 0u);
    const std::vector<uint32_t> none = Thumb(bytes, 0);
    // The blue byte 0x30 gives 0x00183018 after the tint; the menu pictures go through the same
    // tint as the effects.
    EXPECT_EQ(none, Plain(effect_catalogs::TintPixel(0x00102030u, 0)));
    EXPECT_EQ(Thumb(bytes, 1), Plain(effect_catalogs::TintPixel(0x00405060u, 0)));
    EXPECT_EQ(Thumb(bytes, 99), Plain(effect_catalogs::TintPixel(0x00708090u, 0)));
    EXPECT_EQ(Thumb(bytes, 7), Plain(0x0078F078u));
    for (int slot = 0; slot < 100; slot++) {
        // The flag tells whether the slot has a picture of its own. Slots 0, 1 and 99 count
        // because the menu pictures fill them, and slot 7 has its file.
        const uint32_t expected = slot == 0 || slot == 1 || slot == 7 || slot == 99 ? 1 : 0;
        EXPECT_EQ(U32At(bytes, SlotOffset(slot)), expected) << slot;
        // A slot without a picture still holds NONE's pixels, so the flag is the only thing that
        // tells it from slot 0.
        if (!expected) {
            EXPECT_EQ(Thumb(bytes, slot), none) << slot;
        }
    }
    // The build writes under the .part name first; a finished build leaves no such file behind.
    EXPECT_FALSE(std::filesystem::exists(Sys("SYSTEM0.EFG.part")));
}

// None of the menu pictures exist here, so slots 0, 1 and 99 stay black with flag 0 too. A missing
// NONE does not stop the build, and the file keeps its full length.
TEST_F(EffectCatalogBuild, WithoutNoneTheBuildCompletesWithBlackSlots) {
    Picture("SYS/PROGEFT/004.JPG", kWhite);
    BuildProgEffectCatalog(0);
    const std::vector<uint8_t> bytes = ReadAll(Sys("SYSTEM0.EFP"));
    ASSERT_EQ(bytes.size(), kEffectCatalogBytes);
    for (int slot = 0; slot < 100; slot++) {
        EXPECT_EQ(U32At(bytes, SlotOffset(slot)), slot == 4 ? 1u : 0u) << slot;
        EXPECT_EQ(Thumb(bytes, slot), Plain(slot == 4 ? 0x007FFF7Fu : 0u)) << slot;
    }
}

TEST_F(EffectCatalogBuild, PageTypesTintWhiteGoldAndSlotOneOfObjectInComesFromItsFolder) {
    MenuPictures();
    Picture("SYS/PAGETYPE/005.JPG", kWhite);
    Picture("SYS/PAGETYPE/006.JPG", kBlue240);
    Picture("SYS/OBJIN/001.JPG", kBlue240);
    Picture("SYS/OBJIN/002.PSD", kWhite); // a PSD file is tried first
    // The last argument picks the source folder and tint: 4 is the page types and 1 is object in.
    // The unknown kind 3 writes no file at all.
    BuildEffectCatalogByKind(0, SysPath("SYSTEM0.EFT").c_str(), 4);
    BuildEffectCatalogByKind(0, SysPath("SYSTEM0.EFI").c_str(), 1);
    BuildEffectCatalogByKind(0, SysPath("SYSTEM0.EFX").c_str(), 3); // no such kind
    const std::vector<uint8_t> types = ReadAll(Sys("SYSTEM0.EFT"));
    const std::vector<uint8_t> in = ReadAll(Sys("SYSTEM0.EFI"));
    ASSERT_EQ(types.size(), kEffectCatalogBytes);
    ASSERT_EQ(in.size(), kEffectCatalogBytes);
    EXPECT_FALSE(std::filesystem::exists(Sys("SYSTEM0.EFX")));
    // The two page type slots show both gold rules: white becomes 0xFFD400 and 0xF0 becomes
    // 0xFFF000.
    EXPECT_EQ(Thumb(types, 5), Plain(0x00FFD400u));
    EXPECT_EQ(Thumb(types, 6), Plain(0x00FFF000u));
    EXPECT_EQ(U32At(types, SlotOffset(1)), 1u); // DEF
    // Object in takes slot 1 from its own 001 picture, while the page types above have DEF there.
    EXPECT_EQ(Thumb(in, 1), Plain(0x0078F078u));
    EXPECT_EQ(U32At(in, SlotOffset(1)), 1u);
    EXPECT_EQ(Thumb(in, 2), Plain(0x007FFF7Fu));
    // Pinned once looked at: slots 0, 1, 5, 6 and 99 of both catalogues.
    uint64_t hash = 1469598103934665603ull;
    for (const std::vector<uint8_t> *file : {&types, &in})
        for (int slot : {0, 1, 5, 6, 99})
            for (size_t i = 0; i < kEffectCatalogSlotBytes; i++)
                hash = (hash ^ (*file)[SlotOffset(slot) + i]) * 1099511628211ull;
    EXPECT_EQ(hash, 7004590407387589535ull);
}

TEST_F(EffectCatalogBuild, AStoppedBuildLeavesTheOldFileAndNoPart) {
    MenuPictures();
    // One repeated byte over the full length, so a partial overwrite of the old file would show in
    // the comparison.
    std::vector<uint8_t> old(kEffectCatalogBytes, 0x5A);
    WriteFile(Sys("SYSTEM0.EFG"), old);
    // The file system refuses anything past 64 KB: the build stops part-way.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails instead, and the build can be seen to handle it.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    BuildGraphicEffectCatalog(0);
    // The limit goes back before the signal handler does: in the other order, a write past the
    // limit in between would end the test program. Both come before the checks, which may write to
    // files.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(ReadAll(Sys("SYSTEM0.EFG")), old);
    EXPECT_FALSE(std::filesystem::exists(Sys("SYSTEM0.EFG.part")));
    // The next build completes and replaces it.
    BuildGraphicEffectCatalog(0);
    EXPECT_EQ(ReadAll(Sys("SYSTEM0.EFG")).size(), kEffectCatalogBytes);
}

// The second argument is the group within the user effects. The stored base adds 20000, so group
// 100 has base 20100 and User0105 is its slot 5.
TEST_F(EffectCatalogBuild, UserCataloguesCarryTheirBaseAndRefuseOtherGroups) {
    MenuPictures();
    Picture("Backgrnd/User0105.JPG", kBlue240);
    EXPECT_EQ(BuildUserEffectCatalog(0, 100), 1);
    const std::vector<uint8_t> bytes = ReadAll(Sys("USER0100.EFG"));
    ASSERT_EQ(bytes.size(), kEffectCatalogBytes);
    EXPECT_EQ(U32At(bytes, 0), 20100u);
    EXPECT_EQ(U32At(bytes, SlotOffset(5)), 1u);
    EXPECT_EQ(U32At(bytes, SlotOffset(6)), 0u);
    EXPECT_EQ(Thumb(bytes, 5), Plain(0x0078F078u));
    // A group must be a multiple of 100 from 0 to 9900: -100 is below the range, 150 falls between
    // two groups and 10000 is one past the end.
    for (int bad : {-100, 150, 10000})
        EXPECT_EQ(BuildUserEffectCatalog(0, bad), 0) << bad;
}

TEST_F(EffectCatalogBuild, RebuildAsksAndBuildsOnlyGroupsWithPictures) {
    MenuPictures();
    Picture("Backgrnd/User0105.JPG", kBlue240);
    // The answer is queued before the call, because the box is opened and answered inside it.
    TestQueueMessageBoxAnswer(IDCANCEL);
    RebuildUserEffectCatalogs(0);
    EXPECT_EQ(TestLastMessageBox().text, MessageEntry(212));
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(213));
    EXPECT_FALSE(std::filesystem::exists(Sys("USER0100.EFG")));
    // The first run was cancelled and built nothing, so any file found now comes from this one.
    // Only group 100 has a picture; the groups on both sides of it must stay without a file.
    TestQueueMessageBoxAnswer(IDOK);
    RebuildUserEffectCatalogs(0);
    EXPECT_TRUE(std::filesystem::exists(Sys("USER0100.EFG")));
    EXPECT_FALSE(std::filesystem::exists(Sys("USER0000.EFG")));
    EXPECT_FALSE(std::filesystem::exists(Sys("USER0200.EFG")));
    // One question for each call, not one for each group.
    EXPECT_EQ(TestMessageBoxCount(), 2);
}

// ---- Reads ---------------------------------------------------------------------------------

using EffectCatalogRead = CatalogFolderTest;

TEST_F(EffectCatalogRead, GraphicThumbnailsComeFromTheCatalogueOfTheirHundred) {
    MenuPictures();
    Picture("Backgrnd/User0150.JPG", kBlue240);
    ASSERT_EQ(BuildUserEffectCatalog(0, 100), 1);
    // Filled with 7, a value no tinted picture here produces, so a buffer left alone can be told
    // from one that was written.
    std::vector<uint32_t> pixels(kThumbPixels, 7);
    EXPECT_EQ(ReadGraphicEffectThumbnail(20150, pixels.data()), 1);
    EXPECT_EQ(pixels, Plain(0x0078F078u));
    // An exact hundred is slot 1, and slot 1 is filled from DEF although User0100 does not exist.
    EXPECT_EQ(ReadGraphicEffectThumbnail(20100, pixels.data()), 1); // slot 1: DEF
    EXPECT_EQ(pixels, Plain(effect_catalogs::TintPixel(0x00405060u, 0)));
    EXPECT_EQ(TestMessageBoxCount(), 0);
    // Out of range: nothing read, nothing shown.
    EXPECT_EQ(ReadGraphicEffectThumbnail(-1, pixels.data()), 0);
    EXPECT_EQ(ReadGraphicEffectThumbnail(30000, pixels.data()), 0);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    // A missing catalogue: its path in a box, the buffer untouched; shown once.
    std::fill(pixels.begin(), pixels.end(), 7u);
    TestQueueMessageBoxAnswer(IDOK);
    // Effect 205 belongs to SYSTEM200, which was never built. Only a failure of this kind opens a
    // box; the numbers out of range above did not.
    EXPECT_EQ(ReadGraphicEffectThumbnail(205, pixels.data()), 0);
    EXPECT_EQ(TestLastMessageBox().text, PathForDisplay(SysPath("SYSTEM200.EFG").c_str()));
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(3));
    EXPECT_EQ(pixels, Plain(7u));
    // No answer is queued for this second read, as the same catalogue is not reported again.
    EXPECT_EQ(ReadGraphicEffectThumbnail(205, pixels.data()), 0);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    // Without a canvas to show it over, a failure gives only its result.
    effect_catalogs::ForgetReportedCatalogs();
    const HWND canvas = EditCanvasWindow;
    EditCanvasWindow = 0;
    EXPECT_EQ(ReadGraphicEffectThumbnail(305, pixels.data()), 0);
    // Put back at once, since TearDown destroys whatever window is in EditCanvasWindow.
    EditCanvasWindow = canvas;
    EXPECT_EQ(TestMessageBoxCount(), 1);
}

TEST_F(EffectCatalogRead, AvailabilityIsTheFoundFlagOfTheCurrentCatalogue) {
    MenuPictures();
    Picture("SYS/GRAPHEFT/SYS00007.JPG", kWhite);
    // Sets the path only; the catalogue itself is built by the next call.
    SetDefaultGraphicEffectCatalogPath();
    EXPECT_EQ(std::string(GraphicEffectCatalogPath), SysPath("SYSTEM0.EFG"));
    BuildGraphicEffectCatalog(0);
    // Availability looks only in the current catalogue, whatever hundred the number has: 107 is
    // answered by slot 7 and 100 by slot 1 of SYSTEM0. Slots 8 and 50 have no picture and give 0,
    // and so does a negative number.
    const struct {
        int effect, available;
    } cases[] = {{0, 1}, {1, 1}, {7, 1}, {8, 0}, {99, 1}, {107, 1}, {100, 1}, {150, 0}, {-4, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(IsGraphicEffectAvailable(c.effect), c.available) << c.effect;
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(EffectCatalogRead, AStripReadsItsOwnCatalogueAndLeavesTheCallersPath) {
    MenuPictures();
    Picture("SYS/OBJIN/050.JPG", kBlue240);
    HWND strip = WindowOfClass("FontSubWnd");
    ASSERT_TRUE(strip);
    // A path that leads nowhere: the strip must neither read it nor write its own catalogue name
    // over it.
    char path[256] = "C:\\ELSEWHERE\\OTHER.EFI";
    const std::string before = path;
    std::vector<uint32_t> pixels(kThumbPixels, 7);
    // Number 150: slot 50 of SYSTEM1.EFI, which does not exist.
    TestQueueMessageBoxAnswer(IDOK);
    // The class FontSubWnd stands for the EFI catalogues, and number 150 for the file with 1 in
    // its name.
    EXPECT_EQ(ReadEffectCatalogThumbnail(strip, 150, pixels.data(), path), 0);
    EXPECT_EQ(TestLastMessageBox().text, PathForDisplay(SysPath("SYSTEM1.EFI").c_str()));
    EXPECT_EQ(std::string(path), before);
    EXPECT_EQ(pixels, Plain(7u));
    // Built from the same object in folder, so 050.JPG lands in slot 50, the slot of number 150.
    BuildEffectCatalogByKind(0, SysPath("SYSTEM1.EFI").c_str(), 1);
    EXPECT_EQ(ReadEffectCatalogThumbnail(strip, 150, pixels.data(), path), 1);
    EXPECT_EQ(pixels, Plain(0x0078F078u));
    EXPECT_EQ(std::string(path), before);
    // Below 100 the strip reads SYSTEM0; a negative number reads nothing.
    BuildEffectCatalogByKind(0, SysPath("SYSTEM0.EFI").c_str(), 1);
    EXPECT_EQ(ReadEffectCatalogThumbnail(strip, 50, pixels.data(), path), 1);
    EXPECT_EQ(ReadEffectCatalogThumbnail(strip, -2, pixels.data(), path), 0);
    // Any other window reads the given catalogue.
    HWND other = WindowOfClass("CatalogTestWnd");
    std::snprintf(path, sizeof path, "%s", SysPath("SYSTEM1.EFI").c_str());
    std::fill(pixels.begin(), pixels.end(), 7u);
    // For a class without a catalogue of its own the path argument decides. Number 50 therefore
    // reads SYSTEM1 here, where the strip read SYSTEM0.
    EXPECT_EQ(ReadEffectCatalogThumbnail(other, 50, pixels.data(), path), 1);
    EXPECT_EQ(pixels, Plain(0x0078F078u));
    DestroyWindow(other);
    DestroyWindow(strip);
}

TEST_F(EffectCatalogRead, ThePageEffectPanelsReadTheBuiltInEffects) {
    MenuPictures();
    Picture("SYS/PROGEFT/003.JPG", kWhite);
    BuildProgEffectCatalog(0);
    // Both classes lead to SYSTEM0.EFP, so the path argument is ignored and may be any text.
    for (const char *name : {"EfftWnd", "PgefWnd"}) {
        HWND panel = WindowOfClass(name);
        std::vector<uint32_t> pixels(kThumbPixels, 7);
        EXPECT_EQ(ReadEffectCatalogThumbnail(panel, 3, pixels.data(), "unused"), 1) << name;
        EXPECT_EQ(pixels, Plain(0x007FFF7Fu)) << name;
        DestroyWindow(panel);
    }
    // A default catalogue that has gone missing is built again when it is read.
    std::filesystem::remove(Sys("SYSTEM0.EFP"));
    HWND panel = WindowOfClass("PgefWnd");
    std::vector<uint32_t> pixels(kThumbPixels, 7);
    EXPECT_EQ(ReadEffectCatalogThumbnail(panel, 3, pixels.data(), "unused"), 1);
    EXPECT_EQ(pixels, Plain(0x007FFF7Fu));
    EXPECT_EQ(TestMessageBoxCount(), 0);
    DestroyWindow(panel);
}

// ---- Pages ---------------------------------------------------------------------------------

using EffectCatalogPage = CatalogFolderTest;

TEST_F(EffectCatalogPage, AMissingStripCatalogueIsBuiltFirst) {
    MenuPictures();
    HWND strip = WindowOfClass("OutAniWnd");
    // The same ten cells serve all three pages; a page call takes the first slot and the number of
    // cells to fill.
    std::vector<ButtonEntry> cells(10, ButtonEntry{0, 0, 0, 0, 59, 45, 0});
    DrawEffectCatalogPage(strip, 0, 10, cells.data());
    EXPECT_EQ(std::filesystem::file_size(Sys("SYSTEM0.EFO")), kEffectCatalogBytes);
    // Slots 90 to 99, exactly up to the end. None of the three catalogues exists before its page
    // is drawn, so the file sizes show that drawing built them.
    DrawGraphicEffectCatalogPage(strip, 90, 10, cells.data());
    EXPECT_EQ(std::filesystem::file_size(Sys("SYSTEM0.EFG")), kEffectCatalogBytes);
    DrawProgEffectCatalogPage(strip, 95, 10, cells.data()); // past slot 99: stops there
    EXPECT_EQ(std::filesystem::file_size(Sys("SYSTEM0.EFP")), kEffectCatalogBytes);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    DestroyWindow(strip);
}

// ---- Open commands -------------------------------------------------------------------------

using EffectCatalogOpen = CatalogFolderTest;

TEST_F(EffectCatalogOpen, CancelKeepsTheCurrentCatalogue) {
    // A known path is set first, so the check can tell a kept path from one that was emptied.
    std::snprintf(PageTypeCatalogPath, sizeof PageTypeCatalogPath, "%s", SysPath("SYSTEM0.EFT").c_str());
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
    EXPECT_EQ(OpenPageTypeCatalog(0), 0);
    EXPECT_EQ(std::string(PageTypeCatalogPath), SysPath("SYSTEM0.EFT"));
}

TEST_F(EffectCatalogOpen, AChosenCatalogueBecomesCurrentAndAForeignFileIsRefused) {
    MenuPictures();
    BuildEffectCatalogByKind(0, SysPath("OTHER.EFO").c_str(), 2);
    // 100 bytes, far from a catalogue's fixed length, with a matching extension: the refusal has
    // to come from the content.
    WriteFile(Sys("SHORT.EFO"), std::vector<uint8_t>(100, 1));
    const struct {
        const char *name;
        int result;
        bool current;
    } cases[] = {{"OTHER.EFO", 1, true}, {"SHORT.EFO", 0, false}};
    for (const auto &c : cases) {
        // Emptied for each case, so the path found afterwards was set by this call or not at all.
        ObjectOutCatalogPath[0] = 0;
        TestResetDialogHooks();
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&c](HWND dialog) {
            SetFocus(GetDlgItem(dialog, edt1));
            // Selects what is already in the name box, so the typed name replaces it instead of
            // being added to it. Return then accepts the dialog.
            SendDlgItemMessageA(dialog, edt1, EM_SETSEL, 0, -1);
            TestDialogTypeText(c.name);
            TestDialogKey(VK_RETURN);
        });
        // Only the refused file opens a message box, and it needs its answer ready before the
        // dialog runs.
        if (!c.result)
            TestQueueMessageBoxAnswer(IDOK);
        EXPECT_EQ(OpenObjectOutEffectCatalog(0), c.result) << c.name;
        // A refused file must not become current, so the path stays empty.
        EXPECT_EQ(std::string(ObjectOutCatalogPath).find(c.name) != std::string::npos, c.current) << c.name;
        if (!c.result) {
            EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(3));
            EXPECT_NE(TestLastMessageBox().text.find("SHORT.EFO"), std::string::npos);
        }
    }
}

// ---- Damaged files -------------------------------------------------------------------------

using EffectCatalogBadInput = CatalogFolderTest;

TEST_F(EffectCatalogBadInput, WrongLengthsAreRefusedWithoutReading) {
    MenuPictures();
    BuildGraphicEffectCatalog(0);
    const std::vector<uint8_t> good = ReadAll(Sys("SYSTEM0.EFG"));
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    // Lengths on both sides of the right one: empty, shorter than the base number, one byte short,
    // one byte long, and cut off 10 bytes into slot 5, the slot read below.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {1, 2, 3},
        std::vector<uint8_t>(good.begin(), good.end() - 1),
        longer,
        std::vector<uint8_t>(good.begin(), good.begin() + SlotOffset(5) + 10)};
    HWND window = WindowOfClass("CatalogTestWnd");
    for (size_t i = 0; i < bad.size(); i++) {
        WriteFile(Sys("SYSTEM0.EFG"), bad[i]);
        // All cases damage the same file name, so the report is forgotten each time; otherwise
        // only the first would open a box.
        effect_catalogs::ForgetReportedCatalogs();
        std::vector<uint32_t> pixels(kThumbPixels, 7);
        TestQueueMessageBoxAnswer(IDOK);
        EXPECT_EQ(ReadGraphicEffectThumbnail(5, pixels.data()), 0) << i;
        EXPECT_EQ(pixels, Plain(7u)) << i;
        effect_catalogs::ForgetReportedCatalogs();
        TestQueueMessageBoxAnswer(IDOK);
        EXPECT_EQ(IsGraphicEffectAvailable(1), 0) << i;
        // A page of a damaged catalogue draws nothing and leaves the file as it is.
        std::vector<ButtonEntry> cells(40, ButtonEntry{0, 0, 0, 0, 59, 45, 0});
        // Unlike a missing default catalogue, a damaged one is not built again: its bytes are the
        // same after drawing.
        DrawGraphicEffectCatalogPage(window, 0, 40, cells.data());
        EXPECT_EQ(ReadAll(Sys("SYSTEM0.EFG")), bad[i]) << i;
    }
    DestroyWindow(window);
}

// ---- The pictures the build ships ----------------------------------------------------------

TEST(CatalogPictures, TheTableCoversEveryNumberOnce) {
    const std::vector<catalog_table::Picture> rows = catalog_table::Pictures();
    const struct {
        const char *folder;
        int first;
    } folders[] = {{"OBJIN", 1}, {"OBJOUT", 1}, {"PROGEFT", 2}, {"PAGETYPE", 2}};
    // The first number differs because slot 1 of a page type catalogue is DEF, while object in has
    // a picture of its own there. The tables end at 98, one short of the last slot.
    for (const auto &f : folders) {
        std::vector<int> numbers;
        for (const catalog_table::Picture &p : rows)
            if (std::string(p.folder) == f.folder)
                numbers.push_back(p.number);
        // Whole lists are compared, so a gap, a number given twice or rows out of ascending order
        // within a folder all fail.
        std::vector<int> expected;
        for (int n = f.first; n <= 98; n++)
            expected.push_back(n);
        EXPECT_EQ(numbers, expected) << f.folder;
    }
    // A picture that says nothing must at least show its number.
    for (const catalog_table::Picture &p : rows)
        EXPECT_TRUE(p.look == catalog_table::Look::Plain || !p.caption.empty())
            << p.folder << " " << p.number;
}

TEST(CatalogPictures, TheProgramFolderHoldsEveryPictureOfTheTable) {
    for (const catalog_table::Picture &p : catalog_table::Pictures()) {
        const std::string path =
            std::string(TAVIREX_PROGRAM_FOLDER "/SYS/") + p.folder + "/" + catalog_table::FileName(p);
        KitFileInfo info{};
        info.structSize = sizeof info;
        ASSERT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_SUCCESS) << path;
        // The format is read from the content, so a picture of another kind under a .JPG name
        // fails here.
        EXPECT_EQ(info.format, FILE_JPEG) << path;
        // 236 x 180 is four times the 59 x 45 cell used in the page tests, so both have the same
        // proportions.
        EXPECT_EQ(info.width, 236) << path;
        EXPECT_EQ(info.height, 180) << path;
    }
    // The builders take slots 0, 1 and 99 from these; without NONE, slots that have no picture
    // come out black.
    for (const char *name : {"NONE.JPG", "DEF.JPG", "RND.JPG"})
        EXPECT_TRUE(std::filesystem::exists(std::string(TAVIREX_PROGRAM_FOLDER "/SYS/MENURES/") + name))
            << name;
}

} // namespace
