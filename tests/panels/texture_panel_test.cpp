// The texture panel: Cancel and Apply on a face texture, colour to texture and back, the
// value clamps (crop inside the picture, none without one), the tiled preview's pixels, the
// placement buttons, pictures that cannot be loaded and damaged records.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/frame/panel_frame.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/timing_popup.h"
#include "panels/color_panel.h"
#include "panels/panels.h"
#include "panels/texture_panel.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "render/engine.h"
#include "tests/core/program_run_fixture.h"

namespace {

// Drives the texture panel in a headless window system, through its own calls, sent messages and
// simulated clicks. The fixture gives each test a render engine, a main window and a panel, and
// OpenOnFace puts a texture into the face slot of CurrentCharFormat. An edit goes into
// TxturePanelWorkFill first and is copied from there to the slot, so the tests compare the slot
// with a copy taken before the edit. Both records are globals that outlive a test, which is why
// SetUp clears state before the panel exists and TearDown puts the shared window entry back.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The pattern of the golden-pixel picture: each pixel tells where it is.
uint32_t PatternAt(int x, int y) {
    // Red is twice x and green twice y, so (50, 20) gives 0x64284D. The product wraps at 128,
    // which makes a position unique only below that; the points read by the tests end at 99.
    return (uint32_t((x * 2) & 0xFF) << 16) | (uint32_t((y * 2) & 0xFF) << 8) | 0x4D;
}

// Builds a 24-bit BMP in memory, a 54-byte header followed by the rows, and writes it in one go. A
// failed ASSERT leaves only this helper, so the calling test would go on without the file.
void WritePatternBmp(const std::string &path, int w, int h) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets (15 +
    // 3) & ~3 = 16. The padding stays 0 from the vector's fill.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> file(54 + size_t(stride) * h, 0);
    // BMP numbers are little-endian, so 400 (0x190) is stored as 90 01 00 00 whatever the byte
    // order of the host.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            file[at + i] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    // The pixels start right after the 14-byte file header and the 40-byte info header, 14 + 40 =
    // 54.
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(-h)); // top-down
    // One plane and 24 bits per pixel. Both are two-byte fields whose high byte is already 0, as
    // is the compression field, which means uncompressed.
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = &file[54 + size_t(y) * stride + x * 3];
            const uint32_t rgb = PatternAt(x, y);
            // BMP stores a pixel as blue, green, red, so the low byte of the 0xRRGGBB value goes
            // first.
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
        }
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
}

// Owns everything a panel test needs: a temporary folder for pictures, the headless system, the
// engine, a main window and the panel. googletest builds a new fixture for each test, but the
// globals the panel works on are shared, so they are cleared here and not left to the test before.
class TexturePanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tavirex_txtr_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The file dialog moves the current folder into the temporary one, which goes.
        ASSERT_NE(getcwd(startFolder_, sizeof startFolder_), nullptr);
        TestStartHeadless(TestOptions());
        DisplayDepth = {32, 4};
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        TestResetDialogHooks();
        // KeepTypedText, the character format and the colour panel's state are globals; a value
        // left by an earlier test would change how fields show their text or which slot the panel
        // writes to.
        KeepTypedText = 0;
        std::memset(&CurrentCharFormat, 0, sizeof CurrentCharFormat);
        std::memset(&ColorPanel, 0, sizeof ColorPanel);
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "TxtrTestMain";
        RegisterClassA(&wc);
        main_ =
            CreateWindowExA(0, "TxtrTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterTxtureWnd(0);
        panel_ = CreateTxtureWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        // The previous entry is kept so that TearDown can put it back; while the test runs, code
        // that looks the texture panel up in PanelWindows finds this one.
        saved_ = PanelWindows[kPanelTxtureWnd];
        PanelWindows[kPanelTxtureWnd] = panel_;
        ShowWindow(panel_, SW_SHOW);
        // Lets the messages caused by creating and showing the panel run out, so that a test
        // starts with the first paint behind it.
        TestPumpUntilIdle();
    }
    // Undoes SetUp roughly backwards: the window entry first, then the windows, the engine, the
    // brushes and finally the headless system.
    void TearDown() override {
        PanelWindows[kPanelTxtureWnd] = saved_;
        // The panel has no destroy call of its own. main_ was handed to CreateTxtureWnd, and
        // DestroyWindow also takes a window's child and owned windows.
        DestroyWindow(main_);
        std::memset(&ColorPanel, 0, sizeof ColorPanel);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        TestResetDialogHooks();
        TestStop();
        // The process has to leave the temporary folder before it is deleted, or the next test
        // would start in a folder that no longer exists and its getcwd would fail.
        EXPECT_EQ(chdir(startFolder_), 0);
        std::string command = "rm -rf " + folder_;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    char startFolder_[4096] = "";
    // Writes a one-colour BMP into the temporary folder and returns its full path, which is also
    // the text the panel stores in a record.
    std::string Picture(const char *name, int w, int h, uint32_t rgb = 0x3080C0) {
        const std::string path = folder_ + "/" + name;
        WriteTestBmp(path, w, h, rgb);
        return path;
    }
    // The face slot holds a texture of the picture; the panel is opened on it as the text
    // panel does.
    void OpenOnFace(const std::string &path, int placement = 0) {
        FillSlot &face = CurrentCharFormat.format.face;
        face.fillKind = 1;
        // The record gets its defaults first, so that the values set below replace them and the
        // fields not named here still hold something defined.
        InitTextureFillRecord(&face.fill.image);
        std::snprintf(face.fill.image.path, sizeof face.fill.image.path, "%s", path.c_str());
        face.fill.image.placement = int16_t(placement);
        // These edges lie well inside a 64 x 48 picture, whose limits are 63 and 47, so a test can
        // tell this crop from one that was reset to the whole picture.
        face.fill.image.cropRight = 31;
        face.fill.image.cropBottom = 23;
        face.fill.image.contrast = 12;
        ColorPanel.colorSnapshot.stopCount = 0;
        // The face slot goes with 18 throughout these tests: ColorPanelOpenForFont gets the same
        // number when the slot starts as a colour.
        TxturePanelOpenOnSlot(18, &face.fill.image);
        TxturePanelUpdatePreview(panel_);
    }
    std::string folder_;
    HWND main_ = 0;
    HWND panel_ = 0;
    HWND saved_ = 0;
};

// Runs the same edit twice, first ending in Cancel and then in Apply. Each round opens the panel
// anew, so the second does not depend on what the first left in the slot.
TEST_F(TexturePanelTest, CancelPutsTheFaceTextureBackAndApplyKeepsTheChange) {
    const std::string path = Picture("FACE.BMP", 64, 48);
    for (int apply = 0; apply < 2; ++apply) {
        OpenOnFace(path);
        // Copied after opening, so the comparison below covers only what the edit and the click
        // did, not what opening itself may have written.
        const FillSlot before = CurrentCharFormat.format.face;
        SetTxturePanelValue(1, 250);
        // Every change reaches the slot at once.
        EXPECT_EQ(CurrentCharFormat.format.face.fill.image.contrast, 250);
        TxturePanelClick(apply ? kTxtureApply : kTxtureCancel);
        const FillSlot &after = CurrentCharFormat.format.face;
        EXPECT_EQ(after.fillKind, 1u);
        // Both buttons must let go of the slot; fontCaller back at 0 is the sign that no font slot
        // is being edited.
        EXPECT_EQ(ColorPanel.fontCaller, 0);
        if (apply) {
            EXPECT_EQ(after.fill.image.contrast, 250);
            // Later previews no longer reach the slot.
            SetTxturePanelValue(1, 3);
            EXPECT_EQ(CurrentCharFormat.format.face.fill.image.contrast, 250);
            EXPECT_STREQ(after.fill.image.path, path.c_str());
        } else {
            // Compares the whole slot byte by byte, so a field that Cancel forgot would show even
            // though only contrast was edited.
            EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
        }
    }
}

TEST_F(TexturePanelTest, ColourToTextureAndCancelReturnsToTheColour) {
    FillSlot &face = CurrentCharFormat.format.face;
    face.fillKind = 0;
    std::memset(&face.fill, 0, sizeof face.fill);
    face.fill.color.stopCount = 1;
    face.fill.color.kind = 0;
    face.fill.color.stops[0].color = 0x000AC8;
    const ColorFillRecord colour = face.fill.color;
    ColorPanelOpenForFont(18);
    // From here the slot is a texture without a picture, yet the colour it held must still be kept
    // somewhere for Cancel.
    SwitchColorToTexturePanel();
    EXPECT_EQ(face.fillKind, 1u);
    std::snprintf(TxturePanelWorkFill.path, sizeof TxturePanelWorkFill.path, "%s",
                  Picture("T.BMP", 20, 20).c_str());
    // The path was written straight into the work record; the preview update is what loads the
    // picture and copies the record to the slot.
    TxturePanelUpdatePreview(panel_);
    EXPECT_EQ(std::memcmp(&face.fill.image, &TxturePanelWorkFill, sizeof TxturePanelWorkFill), 0);
    // Cancel has to go back past the switch to the colour, not just to the empty texture the
    // switch made.
    TxturePanelClick(kTxtureCancel);
    EXPECT_EQ(face.fillKind, 0u);
    EXPECT_EQ(std::memcmp(&face.fill.color, &colour, sizeof colour), 0);
}

TEST_F(TexturePanelTest, CropStaysInsideThePictureAndIsZeroWithoutOne) {
    // No picture given yet: the crop fields stay 0.
    for (int field = 4; field < 8; ++field) {
        // Fields 4 to 7 are left, top, right and bottom. Without a picture there is no width or
        // height to clamp against, so both a large and a negative value give 0.
        EXPECT_EQ(SetTxturePanelValue(field, 50), 0) << field;
        EXPECT_EQ(SetTxturePanelValue(field, -5), 0) << field;
    }
    OpenOnFace(Picture("CROP.BMP", 64, 48));
    // One call of SetTxturePanelValue and the value it must return. The rows run in order on one
    // panel, and each builds on the crop the rows before it left.
    struct Case {
        int field, value, expected;
    } const cases[] = {
        {6, 5000, 63}, {7, 5000, 47},   {4, 1000, 62},   {5, 1000, 46},   {4, -3, 0},
        {5, -3, 0},    {6, -8, 1},      {7, 0, 1},       {0, 4000, 1000}, {1, -4000, -1000},
        {2, 500, 360}, {2, -500, -360}, {3, 1001, 1000}, {8, 300, 255},   {8, -1, 0},
    };
    // For the 64 x 48 picture right stops at 63, and left at one less than right, 62. Once left is
    // back at 0, a right edge of -8 becomes left + 1 = 1. Moving rows about would change these
    // results.
    for (const Case &c : cases)
        EXPECT_EQ(SetTxturePanelValue(c.field, c.value), c.expected) << c.field << " " << c.value;
    char text[16] = "";
    // The last row set field 8 to 0, and both its text and the scroll bar must have followed.
    GetWindowTextA(TxturePanelField(8), text, sizeof text);
    EXPECT_STREQ(text, "0");
    EXPECT_EQ(GetScrollPos(TxturePanelScrollBar(), SB_CTL), 0);
}

TEST_F(TexturePanelTest, TiledPreviewShowsOneTileOfTheCrop) {
    const std::string path = folder_ + "/PATTERN.BMP";
    WritePatternBmp(path, 400, 400);
    OpenOnFace(path);
    TxturePanelClick(2); // placement 1: tiled
    EXPECT_EQ(TxturePanelWorkFill.placement, 1);
    // With a crop this large one tile covers all the points read below, so each preview pixel must
    // equal the picture pixel at the same place.
    SetTxturePanelValue(6, 299);
    SetTxturePanelValue(7, 299);
    SetTxturePanelValue(1, 0); // no adjustment: the pixels come through as they are
    // The preview is drawn into a memory bitmap, where GetPixel can read it back without other
    // windows lying over it.
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kTxturePreviewSize, kTxturePreviewSize);
    HGDIOBJ old = SelectObject(dc, bitmap);
    TxturePanelDrawPreview(dc);
    const POINT points[] = {{0, 0}, {50, 20}, {99, 99}, {10, 90}, {73, 4}};
    for (const POINT &p : points) {
        const uint32_t rgb = PatternAt(p.x, p.y);
        // RGB packs red into the low byte while PatternAt keeps it in the high one, so the
        // channels are taken apart and put together again before comparing.
        EXPECT_EQ(GetPixel(dc, p.x, p.y) & 0xFFFFFF, RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF))
            << p.x << "," << p.y;
    }
    // A 40 x 40 crop repeats over the box.
    SetTxturePanelValue(6, 40);
    SetTxturePanelValue(7, 40);
    TxturePanelDrawPreview(dc);
    const POINT repeats[] = {{45, 5}, {5, 85}, {99, 99}};
    for (const POINT &p : repeats) {
        // The tile is right minus left wide, 40 - 0 = 40, so x = 45 shows column 5 and x = 99
        // shows column 99 % 40 = 19.
        const uint32_t rgb = PatternAt(p.x % 40, p.y % 40);
        EXPECT_EQ(GetPixel(dc, p.x, p.y) & 0xFFFFFF, RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF))
            << p.x << "," << p.y;
    }
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back in first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(0, screen);
}

TEST_F(TexturePanelTest, ClickingTheSelectedPlacementChangesNothing) {
    OpenOnFace(Picture("P.BMP", 40, 40), 2);
    // Button numbers are the placement plus one: placement 2 is button 3, and button 1 below gives
    // placement 0.
    EXPECT_EQ(TxturePanelSelectedButton(), 3);
    SetTxturePanelValue(0, 7);
    // The slot now holds 99 while the work record holds 7, a difference that any copy from one to
    // the other would remove.
    CurrentCharFormat.format.face.fill.image.intensity = 99; // a rewrite would show
    const ImageFillRecord work = TxturePanelWorkFill;
    TxturePanelClick(3);
    EXPECT_EQ(std::memcmp(&work, &TxturePanelWorkFill, sizeof work), 0);
    EXPECT_EQ(CurrentCharFormat.format.face.fill.image.intensity, 99);
    TxturePanelClick(1);
    EXPECT_EQ(TxturePanelSelectedButton(), 1);
    EXPECT_EQ(TxturePanelWorkFill.placement, 0);
    // A real change of placement copies the whole work record, so the 7 replaces the 99 planted
    // above.
    EXPECT_EQ(CurrentCharFormat.format.face.fill.image.intensity, 7);
}

// Tries three paths in turn, each replacing the good picture's path in the work record. Each must
// give one message box naming the file, an empty path and an untouched slot.
TEST_F(TexturePanelTest, PictureThatCannotBeLoadedIsReportedAndNotWritten) {
    OpenOnFace(Picture("GOOD.BMP", 30, 30));
    const FillSlot before = CurrentCharFormat.format.face;
    // Damaged, huge (a 64 x 64 header made 0x7FFFFFFF wide, 6 bytes of pixels) and missing.
    std::vector<uint8_t> huge(60, 0);
    huge[0] = 'B';
    huge[1] = 'M';
    huge[18] = 0xFF;
    huge[19] = 0xFF;
    huge[20] = 0xFF;
    huge[21] = 0x7F;
    huge[22] = 0x40;
    huge[26] = 1;
    huge[28] = 24;
    // The first file has the right two signature bytes but ends long before a header would, so
    // checking the signature alone is not enough to accept it.
    const std::vector<uint8_t> files[2] = {{'B', 'M', 1, 2, 3}, huge};
    const std::string names[2] = {folder_ + "/BAD.BMP", folder_ + "/HUGE.BMP"};
    for (int i = 0; i < 2; ++i) {
        FILE *f = std::fopen(names[i].c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(files[i].data(), 1, files[i].size(), f);
        std::fclose(f);
    }
    const std::string paths[] = {names[0], names[1], folder_ + "/MISSING.BMP"};
    for (const std::string &path : paths) {
        // Clears the message box count, so that exactly one box is expected in each round and not
        // a running total.
        TestResetDialogHooks();
        // The answer has to be queued before the update, because the box opens and waits inside
        // that call.
        TestQueueMessageBoxAnswer(IDOK);
        std::snprintf(TxturePanelWorkFill.path, sizeof TxturePanelWorkFill.path, "%s", path.c_str());
        TxturePanelUpdatePreview(panel_);
        EXPECT_EQ(TestMessageBoxCount(), 1) << path;
        EXPECT_EQ(TestLastMessageBox().caption, path);
        EXPECT_EQ(TxturePanelWorkFill.path[0], 0) << path;
        EXPECT_EQ(std::memcmp(&CurrentCharFormat.format.face, &before, sizeof before), 0) << path;
    }
    // The panel still paints with the placeholder.
    InvalidateRect(panel_, nullptr, FALSE);
    TestPumpUntilIdle();
}

TEST_F(TexturePanelTest, ApplyWithoutAPictureReverts) {
    FillSlot &face = CurrentCharFormat.format.face;
    face.fillKind = 0;
    std::memset(&face.fill, 0, sizeof face.fill);
    face.fill.color.stopCount = 2;
    const FillSlot before = face;
    ColorPanelOpenForFont(18);
    SwitchColorToTexturePanel();
    // With an empty path Apply has nothing to keep, so it must behave like Cancel and bring back
    // the two-stop colour.
    TxturePanelWorkFill.path[0] = 0;
    TxturePanelClick(kTxtureApply);
    EXPECT_EQ(face.fillKind, 0u);
    EXPECT_EQ(std::memcmp(&face, &before, sizeof before), 0);
    EXPECT_EQ(ColorPanel.fontCaller, 0);
}

TEST_F(TexturePanelTest, DamagedRecordIsClampedInThePanel) {
    const std::string path = Picture("D.BMP", 50, 40);
    FillSlot &face = CurrentCharFormat.format.face;
    face.fillKind = 1;
    // Fills the record with 0x7F bytes, so a two-byte number reads 0x7F7F = 32639, far outside any
    // range checked below. The path is then written over, since it needs a real file and an end
    // mark.
    std::memset(&face.fill.image, 0x7F, sizeof face.fill.image);
    std::snprintf(face.fill.image.path, sizeof face.fill.image.path, "%s", path.c_str());
    face.fill.image.placement = 9;
    face.fill.image.cropLeft = -40;
    face.fill.image.cropRight = 9000;
    TxturePanelOpenOnSlot(18, &face.fill.image);
    TxturePanelUpdatePreview(panel_);
    const ImageFillRecord &w = TxturePanelWorkFill;
    EXPECT_EQ(w.placement, 0);
    EXPECT_GE(w.cropLeft, 0);
    EXPECT_LT(w.cropLeft, w.cropRight);
    // The picture is 50 x 40, so the edges may reach 49 and 39. The test asks for limits and
    // order, not for exact values.
    EXPECT_LE(w.cropRight, 49);
    EXPECT_LE(w.cropBottom, 39);
    EXPECT_LE(w.transparency, 255);
    InvalidateRect(panel_, nullptr, FALSE);
    TestPumpUntilIdle();
    TxturePanelClick(kTxtureCancel);
}

TEST_F(TexturePanelTest, ChosenPictureTakesItsWholeCropAndReachesTheSlot) {
    OpenOnFace(Picture("OLD.BMP", 30, 30));
    const std::string chosen = Picture("NEW.BMP", 80, 60);
    // The callback runs on the open file dialog: it types the path and presses OK itself. The
    // second queued answer further down has no callback and just cancels.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [chosen](HWND dlg) {
        SetDlgItemTextA(dlg, edt1, chosen.c_str());
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(TxturePanelChoosePicture(panel_), 1);
    const ImageFillRecord &f = CurrentCharFormat.format.face.fill.image;
    EXPECT_STREQ(f.path, chosen.c_str());
    EXPECT_EQ(f.cropLeft, 0);
    EXPECT_EQ(f.cropTop, 0);
    // The crop is 80 - 1 and 60 - 1, replacing the 31 and 23 that OpenOnFace had set for the old
    // picture.
    EXPECT_EQ(f.cropRight, 79);
    EXPECT_EQ(f.cropBottom, 59);
    // A cancelled dialog changes nothing.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, nullptr);
    EXPECT_EQ(TxturePanelChoosePicture(panel_), 0);
    EXPECT_STREQ(f.path, chosen.c_str());
}

TEST_F(TexturePanelTest, EscRevertsAndTheColourTabTurnsTheSlotIntoAColour) {
    const std::string path = Picture("E.BMP", 64, 48);
    OpenOnFace(path);
    const FillSlot before = CurrentCharFormat.format.face;
    SetTxturePanelValue(3, -200);
    SendMessageA(panel_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(std::memcmp(&CurrentCharFormat.format.face, &before, sizeof before), 0);
    // Any other key does nothing.
    OpenOnFace(path);
    SetTxturePanelValue(3, -200);
    SendMessageA(panel_, WM_KEYDOWN, 'A', 0);
    // The edit is still in the slot, which shows that the revert above came from Esc and not from
    // key messages as such.
    EXPECT_EQ(CurrentCharFormat.format.face.fill.image.saturation, -200);
    // A press on the colour tab switches at once, before the release.
    ColorPanel.work.stopCount = 1;
    ColorPanel.work.stops[0].color = 0x123456;
    // Only the button-down message is sent, so a switch that waited for the release would not
    // happen here.
    SendMessageA(panel_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    EXPECT_EQ(CurrentCharFormat.format.face.fillKind, 0u);
    EXPECT_EQ(CurrentCharFormat.format.face.fill.color.stops[0].color, 0x123456u);
}

TEST_F(TexturePanelTest, RepaintDoesNotMakeThePageModified) {
    // A text object open in the panels: every preview applies the format to it.
    HGLOBAL object = AllocRecordBlock<ObjectRecord>();
    ASSERT_NE(object, HGLOBAL(0));
    {
        // The inner block ends the lock before the handle is given to the panel.
        LockedBlock<ObjectRecord> o(object);
        o->kind = ObjectText;
    }
    OpenOnFace(Picture("R.BMP", 64, 48));
    // Set only after opening, so the preview made while opening does not touch the object, and the
    // flags cleared next start from a known state.
    PanelObject = object;
    PageModified = DocumentModified = 0;
    TxturePanelRedraw(panel_);
    InvalidateRect(panel_, nullptr, FALSE);
    // UpdateWindow paints at once instead of leaving the paint in the queue, so the check that
    // follows really comes after it.
    UpdateWindow(panel_);
    EXPECT_EQ(PageModified, 0) << "a paint alone";
    SetTxturePanelValue(0, 40);
    EXPECT_EQ(PageModified, 1) << "an edit does";
    // The panel must forget the object before its memory is freed, or a later preview would apply
    // the format to a freed block.
    PanelObject = 0;
    GlobalFree(object);
}

// ---- Fields --------------------------------------------------------------------------------
std::string TxtureFieldText(int field) {
    char text[32] = "";
    GetWindowTextA(TxturePanelField(field), text, sizeof text);
    return text;
}

// A global, because a window procedure has no access to the fixture; the test using it sets it
// back to 0 first.
int CanvasKeys = 0;
LRESULT CALLBACK KeyCountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP)
        ++CanvasKeys;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(TexturePanelTest, TabCyclesTheNineFields) {
    for (int i = 0; i < kTxtureFieldCount; ++i) {
        SetFocus(TxturePanelField(i));
        SendMessageA(TxturePanelField(i), WM_CHAR, VK_TAB, 0);
        // The remainder leads from the last field back to the first: with nine fields, 8 goes to
        // (8 + 1) % 9 = 0.
        EXPECT_EQ(GetFocus(), TxturePanelField((i + 1) % kTxtureFieldCount)) << i;
    }
}

TEST_F(TexturePanelTest, TypedNumberAppliesAfterThePauseAndStaysUntilEnter) {
    OpenOnFace(Picture("TYPE.BMP", 64, 48));
    TestPumpUntilIdle(); // the opening's repaint shows the stored values first
    HWND w = TxturePanelField(2);
    SetFocus(w);
    SetWindowTextA(w, "");
    for (char c : std::string("-700")) {
        SendMessageA(w, WM_CHAR, WPARAM(uint8_t(c)), 0);
        // The typed number is applied by a timer, so the test moves the clock by hand and lets the
        // timer message run after each key.
        TestAdvanceClock(20);
        TestPumpUntilIdle();
    }
    // The hue range ends at -360. The clamped number goes to the record while the field keeps the
    // author's -700, since rewriting it would disturb the typing.
    EXPECT_EQ(TxturePanelWorkFill.hue, -360);
    EXPECT_EQ(CurrentCharFormat.format.face.fill.image.hue, -360) << "the slot follows at once";
    EXPECT_EQ(TxtureFieldText(2), "-700");
    SendMessageA(w, WM_CHAR, 'x', 0); // swallowed
    EXPECT_EQ(TxtureFieldText(2), "-700");
    SendMessageA(w, WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(TxtureFieldText(2), "-360");
}

TEST_F(TexturePanelTest, DragAndOneSpinClickChangeTheValue) {
    OpenOnFace(Picture("DRAG.BMP", 64, 48));
    SetTxturePanelValue(0, 100);
    HWND w = TxturePanelField(0);
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 6));
    SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(30, 6));
    // Dragging right and dragging up both add: 10 to the right and 4 up turn 100 into 114.
    EXPECT_EQ(TxturePanelWorkFill.intensity, 114);
    EXPECT_EQ(TxtureFieldText(0), "114");
    // The spins are ids 100.. of the panel; transparency has the scroll bar instead.
    HWND spin = GetDlgItem(panel_, 100);
    ASSERT_NE(spin, HWND(0));
    RECT r;
    ASSERT_TRUE(GetWindowRect(spin, &r));
    // A click near the top edge of the spin adds one and a click near its bottom edge takes one
    // away.
    TestClick((r.left + r.right) / 2, r.top + 2);
    TestPumpUntilIdle();
    EXPECT_EQ(TxturePanelWorkFill.intensity, 115);
    TestClick((r.left + r.right) / 2, r.bottom - 2);
    TestPumpUntilIdle();
    EXPECT_EQ(TxturePanelWorkFill.intensity, 114);
    EXPECT_EQ(GetDlgItem(panel_, 108), HWND(0));
}

TEST_F(TexturePanelTest, FieldKeysStayInThePanelAndEscReverts) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = KeyCountingProc;
    wc.lpszClassName = "TxtrKeyCanvas";
    RegisterClassA(&wc);
    HWND canvas = CreateWindowExA(0, "TxtrKeyCanvas", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    const HWND savedCanvas = EditCanvasWindow;
    // The canvas is replaced by a window that only counts keys, so a key passed on from a field
    // would be seen.
    EditCanvasWindow = canvas;
    CanvasKeys = 0;
    OpenOnFace(Picture("KEYS.BMP", 64, 48));
    const FillSlot before = CurrentCharFormat.format.face;
    SetTxturePanelValue(1, 300);
    HWND w = TxturePanelField(1);
    SendMessageA(w, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageA(w, WM_KEYUP, VK_LEFT, 0);
    EXPECT_EQ(CanvasKeys, 0);
    EXPECT_EQ(CurrentCharFormat.format.face.fill.image.contrast, 300);
    SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(std::memcmp(&CurrentCharFormat.format.face, &before, sizeof before), 0);
    EXPECT_EQ(ColorPanel.fontCaller, 0);
    EXPECT_EQ(CanvasKeys, 0);
    // The global goes back before the window is destroyed, so it never names a window that is
    // gone.
    EditCanvasWindow = savedCanvas;
    DestroyWindow(canvas);
}

TEST_F(TexturePanelTest, HugeTypedNumbersReadAsTheRangeEndAndDragWithoutOverflow) {
    OpenOnFace(Picture("HUGE.BMP", 64, 48));
    TestPumpUntilIdle();
    // The first is the largest 32-bit int, where adding the drag distance would overflow; the
    // other two do not fit into 32 bits at all.
    const char *const typed[] = {"2147483647", "99999999999999", "-99999999999999"};
    for (const char *text : typed) {
        SCOPED_TRACE(text);
        HWND w = TxturePanelField(6);
        SetWindowTextA(w, text);
        SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
        SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 2));
        SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(40, 2));
        // The drag adds 20 + 8 = 28. A huge number still ends at the right limit 63, and a huge
        // negative one stays at left + 1 even with the 28 added.
        EXPECT_EQ(TxturePanelWorkFill.cropRight, text[0] == '-' ? TxturePanelWorkFill.cropLeft + 1 : 63);
        // The text is set again because the drag has changed the value, and Enter must read the
        // huge number itself.
        SetWindowTextA(w, text);
        SendMessageA(w, WM_CHAR, VK_RETURN, 0);
        EXPECT_EQ(TxturePanelWorkFill.cropRight, text[0] == '-' ? TxturePanelWorkFill.cropLeft + 1 : 63);
    }
}

} // namespace
