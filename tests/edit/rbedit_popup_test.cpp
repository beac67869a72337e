// The right-button edit popup: where it opens and which button it lights, press-drag-release,
// Esc, the right button and the other keys, the pointer freed however it goes, and Copy, Cut,
// Paste and Delete on the slots of the seven preset galleries with the popup's clipboards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "edit/edit_panels.h"
#include "platform/gdi/gdi.h"
#include "platform/lifecycle.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/core/program_run_fixture.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Drives the popup with window messages and judges it by what can be observed: pixels, visibility,
// the pointer's clip rectangle and the contents of the preset libraries. The fixture paints each
// button look in a colour of its own, so one pixel tells which look is shown. Its owner window
// doubles as the edit canvas and records the keys passed on. Gallery tests write tagged records
// into slots, click through the popup and read the tags back. Target, slot, library paths and
// canvas are program globals, which SetUp and the helpers set and TearDown resets.
const char *const kStems[4] = {"COPY", "CUTO", "PAST", "DELE"};
// The index is the look number that LookOf returns. The letter ends the picture's name, so button
// 1 in look 1 is COPYF.BMP.
constexpr char kLooks[3] = {'N', 'F', 'S'};
// Button b (1..4) in look l (0 N, 1 F, 2 S) is painted in its own colour.
uint32_t LookColour(int b, int l) {
    // The button moves the red byte and the look the blue one, and neither carries over: button 2
    // in look 1 is 0x502070, and the largest, button 4 in look 2, is 0x9020B0. The twelve colours
    // therefore all differ.
    return 0x102030u + static_cast<uint32_t>(b) * 0x200000u + static_cast<uint32_t>(l) * 0x40u;
}

// Filled by CanvasProc in order of arrival and emptied in SetUp, so a test sees just its own keys.
std::vector<UINT> g_canvasKeys;
LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN)
        g_canvasKeys.push_back(static_cast<UINT>(wParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

// The fill presets name pictures of the test's folder (a library read clears a path that names
// no file), tagged by the number after their first letter.
std::string g_pictures;
// Skips the slash and the letter, then atoi stops at the dot: "/T41.BMP" gives 41. A path without
// a slash, such as the cleared path of an empty slot, gives 0.
int PictureTag(const char *path) {
    const char *name = std::strrchr(path, '/');
    return name ? std::atoi(name + 2) : 0;
}

// The seven galleries' libraries: empty files of their own in the test's folder.
struct TestLibrary {
    // Points at the program's own path buffer, so writing through it redirects the gallery to the
    // test's file.
    char *path;
    const char *name;
    void (*writeEmpty)(HWND, FILE *);
};
const TestLibrary kTestLibraries[] = {
    {ClipArtLibraryPath, "T.SHI", WriteEmptyClipArtShaderFile},
    {ColorLibraryPath, "T.SHC", WriteEmptyColorShaderFile},
    {FontLibraryPath, "T.SHF", WriteEmptyFontShaderFile},
    {ShapeLibraryPath, "T.SHS", WriteEmptyShapeShaderFile},
    {TextureLibraryPath, "T.SHT", WriteEmptyTextureShaderFile},
    {BackgroundLibraryPath, "T.SHB", WriteEmptyBackgroundShaderFile},
    {VideoLibraryPath, "T.SHV", WriteEmptyVideoShaderFile},
};

class RBEditPopup : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tavirex_rbedit_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/RBED");
        for (int b = 1; b <= 4; b++)
            for (int l = 0; l < 3; l++)
                WriteTestBmp(folder_ + "/RBED/" + kStems[b - 1] + kLooks[l] + ".BMP", 4, 4, LookColour(b, l));
        // The pictures are written and the folder is set before the popup is created, so they are
        // in place whenever it loads them.
        SetMenuResourceFolder((folder_ + "/").c_str());
        WNDCLASSA wc{};
        wc.lpfnWndProc = CanvasProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "RBEditTestOwner";
        RegisterClassA(&wc);
        owner_ = CreateWindowExA(0, "RBEditTestOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                 PlatInstance(), nullptr);
        // The owner stands in for the canvas so that keys the popup passes on reach CanvasProc.
        // The old handle is kept for TearDown to put back.
        savedCanvas_ = EditCanvasWindow;
        EditCanvasWindow = owner_;
        RegisterRBEditWnd(PlatInstance());
        popup_ = CreateRBEditWnd(PlatInstance(), owner_);
        ASSERT_NE(popup_, static_cast<HWND>(0));
        PanelWindows[kPanelRBEditWnd] = popup_;
        g_canvasKeys.clear();
        g_pictures = folder_;
        // Tags 41 and 77 are the ones the gallery tests use. A picture must exist for each of them
        // under both letters, T for textures and B for backgrounds, or the read would clear the
        // path and the tag would come back as 0.
        for (const char *name : {"T41.BMP", "T77.BMP", "B41.BMP", "B77.BMP"})
            WriteTestBmp(folder_ + "/" + name, 4, 4, 0x808080u);
        for (const TestLibrary &l : kTestLibraries) {
            // The limit of 256 bounds what is written into the program's path buffer, terminator
            // included.
            std::snprintf(l.path, 256, "%s/%s", folder_.c_str(), l.name);
            FILE *f = std::fopen(l.path, "wb");
            ASSERT_NE(f, nullptr);
            // Each library starts as a valid file without presets, and it is closed before a test
            // reads or writes slots through its path.
            l.writeEmpty(0, f);
            std::fclose(f);
        }
    }
    void TearDown() override {
        PanelWindows[kPanelRBEditWnd] = 0;
        DestroyWindow(popup_);
        // Checked after every test, whatever state it left the popup in: destroying the popup
        // while it is still open must also release the pointer.
        EXPECT_TRUE(PointerFree()) << "the pointer is held after the popup went";
        EditCanvasWindow = savedCanvas_;
        DestroyWindow(owner_);
        // The paths point into the folder removed below, so they are emptied to keep later tests
        // from using them.
        for (const TestLibrary &l : kTestLibraries)
            l.path[0] = 0;
        RBEditTarget = 0;
        GalleryContextSlot = -1;
        SetMenuResourceFolder("");
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, so the base TearDown
        // still runs.
        std::filesystem::remove_all(folder_, ec);
        HeadlessTest::TearDown();
    }

    // The look (0 N, 1 F, 2 S) button b shows; -1 for none of its pictures.
    int LookOf(int b) {
        HDC dc = GetDC(popup_);
        // Samples the middle of the button's row, the same point At clicks.
        const COLORREF c = GetPixel(dc, 50, 30 * (b - 1) + 15);
        ReleaseDC(popup_, dc);
        // COLORREF keeps red in the low byte, while LookColour has it in the high one, so the
        // bytes are reordered before comparing: 0x702050 read from the screen becomes 0x502070.
        const uint32_t rgb = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        for (int l = 0; l < 3; l++)
            if (rgb == LookColour(b, l))
                return l;
        return -1;
    }
    std::vector<int> Looks() { return {LookOf(1), LookOf(2), LookOf(3), LookOf(4)}; }
    // Free means the clip rectangle covers the whole 1024 by 768 screen; while the popup is open
    // the clip equals its window rectangle.
    static bool PointerFree() {
        RECT clip{};
        GetClipCursor(&clip);
        return clip.left == 0 && clip.top == 0 && clip.right == 1024 && clip.bottom == 768;
    }
    void Open(int target, int slot, int x = 300, int y = 200) {
        ShowDropListAt(owner_, x, y);
        // Target and slot are set after the popup is shown but before a button message is sent, so
        // the command run on release finds them.
        RBEditTarget = target;
        GalleryContextSlot = slot;
    }
    static LPARAM At(int b) { return MAKELONG(50, 30 * (b - 1) + 15); }
    void Press(int b) { SendMessageA(popup_, WM_LBUTTONDOWN, MK_LBUTTON, At(b)); }
    // MK_LBUTTON marks a move with the button held down. Hover tests send the move themselves with
    // 0 instead.
    void DragTo(int b) { SendMessageA(popup_, WM_MOUSEMOVE, MK_LBUTTON, At(b)); }
    void Release(int b) { SendMessageA(popup_, WM_LBUTTONUP, 0, At(b)); }
    // Opens the popup on the slot and clicks the button (1 Copy, 2 Cut, 3 Paste, 4 Delete).
    void Run(int target, int slot, int button) {
        // Press and release fall on the same button, which makes a full click. The popup must hide
        // afterwards even when the target or slot is one it has no command for.
        Open(target, slot);
        Press(button);
        Release(button);
        EXPECT_FALSE(IsWindowVisible(popup_));
    }

    std::string folder_;
    HWND owner_ = 0, popup_ = 0, savedCanvas_ = 0;
};

TEST_F(RBEditPopup, OpensAtThePointWithCopyLitOrFlippedWithDeleteLit) {
    struct Case {
        int x, y;
        int left, top;
        std::vector<int> looks;
    };
    // The popup is 100 by 120. At x = 1000 it would end at 1100, past 1024, so it opens at 1000 -
    // 100 = 900. At y = 700 it would end at 820, past 768, so it opens at 700 - 120 = 580. Opening
    // upwards puts Delete, the bottom row, next to the pointer, and that is the button lit.
    const Case cases[] = {
        {300, 200, 300, 200, {1, 0, 0, 0}},
        {1000, 200, 900, 200, {1, 0, 0, 0}}, // only the right edge: left, not up
        {300, 700, 300, 580, {0, 0, 0, 1}},
        {1000, 700, 900, 580, {0, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        Open(7, 0, c.x, c.y);
        RECT r;
        GetWindowRect(popup_, &r);
        EXPECT_EQ(r.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(r.top, c.top) << c.x << "," << c.y;
        EXPECT_TRUE(IsWindowVisible(popup_));
        EXPECT_EQ(Looks(), c.looks) << c.x << "," << c.y;
        // While open, the pointer is confined to exactly the popup's window rectangle.
        RECT clip{};
        GetClipCursor(&clip);
        EXPECT_EQ(clip.left, r.left);
        EXPECT_EQ(clip.top, r.top);
        EXPECT_EQ(clip.right, r.right);
        EXPECT_EQ(clip.bottom, r.bottom);
        // Closes the popup so that the next case opens it afresh, and checks that this way of
        // closing also frees the pointer.
        SendMessageA(popup_, WM_RBUTTONDOWN, MK_RBUTTON, 0);
        EXPECT_FALSE(IsWindowVisible(popup_));
        EXPECT_TRUE(PointerFree());
    }
}

TEST_F(RBEditPopup, TheHoverFollowsThePointerAndOnlyOneButtonIsLit) {
    Open(7, 0);
    SendMessageA(popup_, WM_MOUSEMOVE, 0, At(3));
    EXPECT_EQ(Looks(), (std::vector<int>{0, 0, 1, 0}));
    // y = 200 lies below the 120-pixel popup, so no row is hit and the lit button must go plain.
    SendMessageA(popup_, WM_MOUSEMOVE, 0, MAKELONG(50, 200));
    EXPECT_EQ(Looks(), (std::vector<int>{0, 0, 0, 0}));
    // Lights a button again first; otherwise the check after losing focus would pass with nothing
    // to clear.
    SendMessageA(popup_, WM_MOUSEMOVE, 0, At(2));
    SendMessageA(popup_, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Looks(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(RBEditPopup, PressOnCopyAndReleaseOnPasteRunsNothing) {
    ColorFillRecord colour{};
    // A stop count of at least 1 makes the slot count as filled, so a Copy run by mistake would
    // have something to put on the clipboard.
    colour.stopCount = 2;
    colour.centerX = 41;
    WriteColorShader(1, &colour, nullptr);
    Open(7, 1);
    Press(1);
    EXPECT_EQ(LookOf(1), 2);
    DragTo(3);
    EXPECT_EQ(LookOf(1), 0) << "the pressed button goes plain when the pointer leaves it";
    DragTo(1);
    EXPECT_EQ(LookOf(1), 2) << "and pressed again when it comes back";
    DragTo(3);
    Release(3);
    // A release on another button than the pressed one neither runs a command nor closes the
    // popup. The button under the pointer takes the hover look, 1, not the pressed look, 2.
    EXPECT_TRUE(IsWindowVisible(popup_));
    EXPECT_EQ(Looks(), (std::vector<int>{0, 0, 1, 0}));
    // Nothing was copied: Paste on another slot leaves it empty (it reads as a zero record).
    Run(7, 2, 3);
    ColorFillRecord read{};
    // Starts from a value other than the expected one, so the 0 below shows that the read really
    // overwrote the record.
    read.stopCount = 5;
    EXPECT_EQ(ReadColorShader(2, &read), 1);
    EXPECT_EQ(read.stopCount, 0);
}

TEST_F(RBEditPopup, EscAndTheRightButtonCloseItAndOtherKeysGoToTheCanvas) {
    Open(7, 0);
    SendMessageA(popup_, WM_KEYDOWN, 'A', 0);
    SendMessageA(popup_, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(g_canvasKeys, (std::vector<UINT>{'A', VK_DELETE}));
    EXPECT_TRUE(IsWindowVisible(popup_));
    SendMessageA(popup_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindowVisible(popup_));
    EXPECT_TRUE(PointerFree());
    // Still the two keys from before: Esc is used up by the popup and does not reach the canvas.
    EXPECT_EQ(g_canvasKeys.size(), 2u);
}

TEST_F(RBEditPopup, AnotherWindowTakingTheScreenClosesItAndFreesThePointer) {
    Open(7, 0);
    // Showing a second top-level window is enough to close the popup; no message is sent to it by
    // hand here.
    HWND other = CreateWindowExA(0, "RBEditTestOwner", "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, 0, 0,
                                 PlatInstance(), nullptr);
    EXPECT_FALSE(IsWindowVisible(popup_));
    EXPECT_TRUE(PointerFree());
    DestroyWindow(other);
    Open(7, 0);
    // WM_ACTIVATEAPP with FALSE says that the whole application is losing activation, a separate
    // path from the new window above, so the popup is reopened to test it.
    SendMessageA(popup_, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(popup_));
    EXPECT_TRUE(PointerFree());
}

// One preset gallery as the test sees it: a non-empty record tagged with a number is written
// into a slot; the tag of a slot is read back (0 for an empty slot).
struct GalleryCase {
    const char *name;
    int target;
    // The tag must not be 0, since 0 is how an empty slot reads. The two image-fill galleries also
    // need a picture of that number on disk.
    std::function<void(int slot, int tag)> write;
    std::function<int(int slot)> tag;
};

template <class Record> int ThumbTag(int (*read)(int, Record *, uint32_t *), int slot, Record *record) {
    // Zeroed first, so an empty slot whose read leaves the buffer alone yields 0. The record is
    // filled as a side effect, and the caller frees whatever it holds.
    std::vector<uint32_t> thumb(59 * 56, 0);
    read(slot, record, thumb.data());
    return static_cast<int>(thumb[0]);
}

std::vector<GalleryCase> GalleryCases() {
    auto objectCase = [](const char *name, int target,
                         void (*write)(int, const ObjectRecord *, const uint32_t *),
                         int (*read)(int, ObjectRecord *, uint32_t *)) {
        // The lambdas capture the function pointers by value, so the cases stay usable after this
        // function and its local helpers are gone.
        return GalleryCase{name, target,
                           [write](int slot, int tag) {
                               ObjectRecord o{};
                               o.kind = ObjectShapeA;
                               // A width of at least 1 is what the reader below takes as a filled
                               // slot; the tag itself travels in x.
                               o.width = 5;
                               o.x = static_cast<int16_t>(tag);
                               std::vector<uint32_t> thumb(59 * 56, static_cast<uint32_t>(tag));
                               write(slot, &o, thumb.data());
                           },
                           [read](int slot) {
                               ObjectRecord o{};
                               const int thumb = ThumbTag(read, slot, &o);
                               const int tag = o.width >= 1 ? o.x : 0;
                               // The tag is taken out before the record's data is released, and
                               // the release happens on every read, filled slot or not.
                               FreeObjectRecordData(&o);
                               // Holds for an empty slot too, where both sides are 0.
                               EXPECT_EQ(thumb, tag) << "the thumbnail travels with the record";
                               return tag;
                           }};
    };
    auto fillCase = [](const char *name, int target,
                       void (*write)(int, const ImageFillRecord *, const uint32_t *),
                       int (*read)(int, ImageFillRecord *, uint32_t *)) {
        return GalleryCase{name, target,
                           [write](int slot, int tag) {
                               ImageFillRecord r{};
                               // The tag is carried by the file name, so 41 gives T41.BMP in the
                               // test's folder and PictureTag turns it back into 41.
                               std::snprintf(r.path, sizeof r.path, "%s/T%d.BMP", g_pictures.c_str(), tag);
                               std::vector<uint32_t> thumb(44 * 44, static_cast<uint32_t>(tag));
                               write(slot, &r, thumb.data());
                           },
                           [read](int slot) {
                               ImageFillRecord r{};
                               std::vector<uint32_t> thumb(44 * 44, 0);
                               read(slot, &r, thumb.data());
                               const int tag = PictureTag(r.path);
                               EXPECT_EQ(static_cast<int>(thumb[0]), tag);
                               return tag;
                           }};
    };
    // The order matters to one test, which takes the colour gallery as element 1.
    return {
        objectCase("clip art", kRBEditClipArt, WriteClipArtShader, ReadClipArtShaderWithThumbnail),
        GalleryCase{"colour", kRBEditColors,
                    [](int slot, int tag) {
                        ColorFillRecord c{};
                        c.stopCount = 3;
                        c.centerX = tag;
                        std::vector<uint32_t> thumb(44 * 44, static_cast<uint32_t>(tag));
                        WriteColorShader(slot, &c, thumb.data());
                    },
                    [](int slot) {
                        ColorFillRecord c{};
                        std::vector<uint32_t> thumb(44 * 44, 0);
                        ReadColorShaderWithThumbnail(slot, &c, thumb.data());
                        const int tag = c.stopCount >= 1 ? c.centerX : 0;
                        EXPECT_EQ(static_cast<int>(thumb[0]), tag);
                        return tag;
                    }},
        GalleryCase{"font", kRBEditFonts,
                    [](int slot, int tag) {
                        CharAttrRecord c{};
                        // Marks the font record as filled, since the reader below returns the tag
                        // just when this cell is at least 1.
                        c.cellMetrics[4] = 9;
                        c.charCode = static_cast<uint16_t>(tag);
                        std::vector<uint32_t> thumb(59 * 56, static_cast<uint32_t>(tag));
                        WriteFontShader(slot, &c, thumb.data());
                    },
                    [](int slot) {
                        CharAttrRecord c{};
                        const int thumb = ThumbTag(ReadFontShaderWithThumbnail, slot, &c);
                        const int tag = c.cellMetrics[4] >= 1 ? c.charCode : 0;
                        FreeCharAttrSounds(&c);
                        EXPECT_EQ(thumb, tag);
                        return tag;
                    }},
        objectCase("shape", kRBEditShapes, WriteShapeShader, ReadShapeShaderWithThumbnail),
        fillCase("texture", kRBEditTextures, WriteTextureShader, ReadTextureShaderWithThumbnail),
        GalleryCase{"background", kRBEditBackgrounds,
                    [](int slot, int tag) {
                        ImageFillRecord r{};
                        std::snprintf(r.path, sizeof r.path, "%s/B%d.BMP", g_pictures.c_str(), tag);
                        std::vector<uint32_t> thumb(59 * 45, static_cast<uint32_t>(tag));
                        // The tag sits in the first number, the one the reader compares, so a
                        // paste that lost the placement would read back 0.
                        const int16_t placement[4] = {static_cast<int16_t>(tag), 2, 3, 4};
                        WriteBackgroundShader(slot, &r, thumb.data(), placement);
                    },
                    [](int slot) {
                        ImageFillRecord r{};
                        std::vector<uint32_t> thumb(59 * 45, 0);
                        int16_t placement[4] = {0, 0, 0, 0};
                        ReadBackgroundShaderWithThumbnail(slot, &r, thumb.data(), placement);
                        const int tag = PictureTag(r.path);
                        EXPECT_EQ(static_cast<int>(thumb[0]), tag);
                        EXPECT_EQ(placement[0], tag) << "the placement travels with the record";
                        return tag;
                    }},
        objectCase("video", kRBEditVideos, WriteVideoShader, ReadVideoShaderWithThumbnail),
    };
}

TEST_F(RBEditPopup, EachGalleryCopiesCutsPastesAndDeletesWithItsOwnClipboard) {
    // The values are the button numbers that Run takes, counted from the top row.
    enum { Copy = 1, Cut = 2, Paste = 3, Delete = 4 };
    for (const GalleryCase &g : GalleryCases()) {
        SCOPED_TRACE(g.name);
        // Slots 1 and 7 are filled and the others used below start empty. The steps build on one
        // another, so changing their order changes what the clipboard holds at each check.
        g.write(1, 41);
        g.write(7, 77);
        // Paste before any Copy and Cut of an empty slot change nothing.
        Run(g.target, 3, Paste);
        EXPECT_EQ(g.tag(3), 0);
        Run(g.target, 4, Cut);
        Run(g.target, 3, Paste);
        EXPECT_EQ(g.tag(3), 0);
        // Copy of a filled slot, then Copy of an empty one: the clipboard keeps the first.
        Run(g.target, 1, Copy);
        Run(g.target, 2, Copy);
        Run(g.target, 3, Paste);
        EXPECT_EQ(g.tag(3), 41);
        // Copy and Paste must leave the source slot as it was.
        EXPECT_EQ(g.tag(1), 41);
        // Cut of an empty slot keeps the clipboard too.
        Run(g.target, 4, Cut);
        Run(g.target, 5, Paste);
        EXPECT_EQ(g.tag(5), 41);
        // Cut empties the slot and the clipboard takes it.
        Run(g.target, 7, Cut);
        EXPECT_EQ(g.tag(7), 0);
        Run(g.target, 6, Paste);
        EXPECT_EQ(g.tag(6), 77);
        // Delete empties the slot that Paste has just filled. The clipboard is left alone, which
        // the colour check after the loop relies on.
        Run(g.target, 6, Delete);
        EXPECT_EQ(g.tag(6), 0);
    }
    // The galleries' clipboards are apart: the colour clipboard still holds its own.
    Run(kRBEditColors, 9, Paste);
    ColorFillRecord c{};
    ReadColorShader(9, &c);
    EXPECT_EQ(c.centerX, 77);
}

TEST_F(RBEditPopup, TargetsAndButtonsOutsideTheTableDoNothing) {
    GalleryCases()[1].write(1, 41);
    for (int target : {0, 3, 13, -1, 99}) {
        // Button 2 is Cut, which would empty slot 1 if an unknown target fell through to the
        // colour gallery, so the surviving 41 shows that nothing ran.
        Run(target, 1, 2);
        EXPECT_EQ(GalleryCases()[1].tag(1), 41) << target;
    }
    // A slot no gallery has.
    for (int slot : {-1, 500, 100000}) {
        Run(kRBEditColors, slot, 1);
        Run(kRBEditColors, slot, 2);
        Run(kRBEditColors, slot, 3);
        Run(kRBEditColors, slot, 4);
    }
    EXPECT_EQ(GalleryCases()[1].tag(1), 41);
}

TEST_F(RBEditPopup, TheButtonTableHasFourButtonsFillingThePopup) {
    const PanelButtonTableInfo info = RBEditWndButtonTableInfo();
    EXPECT_STREQ(info.panelClass, "RBEditWnd");
    EXPECT_EQ(info.windowWidth, 100);
    EXPECT_EQ(info.windowHeight, 120);
    // An assertion that ends the test, because the loop below indexes four rows and four stems.
    ASSERT_EQ(info.count, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(info.rows[i].x, 0);
        // Rows start at 0, 30, 60 and 90, so four of height 30 fill the 120-pixel popup without
        // gaps. The click points in At and the pixels read by LookOf depend on this layout.
        EXPECT_EQ(info.rows[i].y, 30 * i);
        EXPECT_EQ(info.rows[i].width, 100);
        EXPECT_EQ(info.rows[i].height, 30);
        // The stem has the folder but neither the look letter nor the extension, which SetUp adds
        // when it writes the pictures.
        EXPECT_EQ(std::string(info.pictureStems[i]), std::string("RBED\\") + kStems[i]);
    }
}

} // namespace
