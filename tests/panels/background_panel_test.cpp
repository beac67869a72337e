// The background panel: INIT, the value clamps, typing, the backdrop modes and the fields
// they enable, Apply and Delete with their undo steps, choosing pictures (kept and reset
// placement, pictures that cannot be loaded), damaged records, the spin buttons and the
// Background task's panels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "panels/background_panel.h"
#include "panels/trim_panel.h"
#include "panels/panels.h"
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
#include "render/surfaces.h"
#include "tests/core/program_run_fixture.h"

namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Reads what the edit control shows, which can differ from the stored value while a number is
// being typed. That is why tests check this text and BkgrPanelPlacement or BkgrPanelFill
// separately. Text beyond 31 characters would be cut.
std::string FieldText(int field) {
    char text[32] = "";
    GetWindowTextA(BkgrPanelField(field), text, sizeof text);
    return text;
}

// The layer with the render engine, a stand-in main window holding the panel, an empty
// one-page document and a folder of the test's own for the pictures.
class BackgroundPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tavirex_bkgr_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The working directory belongs to the whole process. The old one is kept here so that
        // TearDown can return to it.
        ASSERT_NE(getcwd(oldFolder_, sizeof oldFolder_), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        TestStartHeadless(TestOptions());
        DisplayDepth = {32, 4};
        // The position limits that the tests expect follow from this size: X ends at 639 and Y at
        // 479.
        PageSize = SIZE{640, 480};
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        TestResetDialogHooks();
        // The page, the page list and the undo history are globals that outlive a test, so each
        // test drops the old contents before it builds its one-page document.
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        ResetDocumentToOnePage();
        CurrentPageNumber = 1;
        // Cleared after the document is reset, so Steps() counts from zero whatever the reset did.
        ClearUndoHistory();
        UndoEnabled = 1;
        KeepTypedText = 0;
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "BkgrTestMain";
        RegisterClassA(&wc);
        main_ =
            CreateWindowExA(0, "BkgrTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterBkgrWnd(0);
        panel_ = CreateBkgrWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        // The slot is pointed at this test's window, so code that looks the panel up in
        // PanelWindows finds it. The previous handle goes back in TearDown.
        saved_ = PanelWindows[kPanelBkgrWnd];
        PanelWindows[kPanelBkgrWnd] = panel_;
        ShowWindow(panel_, SW_SHOW);
        TestPumpUntilIdle();
        BkgrPanelForgetReportedFailure();
        // Cleared last, after creation and the first paint, so a nonzero value later comes from
        // what the test itself did.
        PageModified = 0;
    }
    // Undoes SetUp roughly in reverse. The panel slot is restored before the windows go, so
    // PanelWindows is not left with the handle of a destroyed window, and the document's contents
    // are freed while the layer is still running.
    void TearDown() override {
        PanelWindows[kPanelBkgrWnd] = saved_;
        DestroyWindow(main_);
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        TestResetDialogHooks();
        TestStop();
        // Leaving the folder comes before removing it, otherwise the process would stand in a
        // directory that no longer exists.
        EXPECT_EQ(chdir(oldFolder_), 0);
        std::string command = "rm -rf " + folder_;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Writes a one-colour bitmap and returns its full path. The full path matters because tests
    // compare it literally with the path stored in the record.
    std::string Picture(const char *name, int w, int h, uint32_t rgb = 0x3080C0) {
        const std::string path = folder_ + "/" + name;
        WriteTestBmp(path, w, h, rgb);
        return path;
    }
    // Writes the bytes exactly as given, so a test can make files that are not valid pictures. An
    // empty vector leaves a file of length zero.
    std::string RawFile(const char *name, const std::vector<uint8_t> &bytes) {
        const std::string path = folder_ + "/" + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a string. The check below therefore has to guard the
        // null file itself.
        EXPECT_NE(f, nullptr);
        if (f) {
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
    // The page's background: the picture in a mode with a placement, loaded into the panel.
    void PageWith(const std::string &path, int mode, int x, int y, int w, int h) {
        // Zeroing the whole record gives crop, trim, transparency and adjustments a known start,
        // so nothing carries over when a test calls this repeatedly.
        std::memset(&CurrentPage.background, 0, sizeof CurrentPage.background);
        std::snprintf(CurrentPage.background.path, sizeof CurrentPage.background.path, "%s", path.c_str());
        CurrentPage.background.placement = int16_t(mode);
        CurrentPage.backgroundX = int16_t(x);
        CurrentPage.backgroundY = int16_t(y);
        CurrentPage.backgroundWidth = int16_t(w);
        CurrentPage.backgroundHeight = int16_t(h);
        // The page was written directly, so no undo step exists and PageModified is untouched.
        // Loading then brings the panel's own copy in line, and the redraw follows it.
        BkgrPanelLoadFromPage();
        BkgrPanelRedraw(panel_);
    }
    // The file dialog answered with a typed path, or cancelled when path is null.
    static void AnswerFileDialog(const char *path) {
        // The path is copied into a string that the lambda captures by value, because the answer
        // runs later, when the dialog opens. A null path becomes an empty string, and the queued
        // IDCANCEL then stands as the result.
        const std::string typed = path ? path : "";
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [typed](HWND dlg) {
            if (typed.empty())
                return;
            // Fills in the file name and presses OK through the dialog's own command handling, so
            // the path travels the same way as a typed one.
            SetDlgItemTextA(dlg, edt1, typed.c_str());
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    }
    // Walks the chain from UndoHead and stops at the first handle without a record, so an empty
    // history gives 0. The position in UndoCurrent plays no part in the count.
    static int Steps() {
        int n = 0;
        for (HGLOBAL h = UndoHead; UndoRecord *r = UndoRecordOf(h); h = r->next)
            ++n;
        return n;
    }
    std::string folder_;
    char oldFolder_[4096] = {};
    HWND main_ = 0, panel_ = 0, saved_ = 0;
};

// Stretch is placement 0 and fills the page, so fields 0 to 3 (X, Y, W, H) are disabled. Field 4,
// the transparency, stays enabled even with no picture.
TEST_F(BackgroundPanelTest, CreationSelectsStretchWithNoPicture) {
    EXPECT_EQ(BkgrPanelSelectedButton(), kBkgrStretch);
    EXPECT_EQ(BkgrPanelFill.placement, 0);
    EXPECT_EQ(BkgrPanelFill.path[0], 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(BkgrPanelPlacement[i], 0);
        EXPECT_FALSE(IsWindowEnabled(BkgrPanelField(i))) << i;
    }
    EXPECT_TRUE(IsWindowEnabled(BkgrPanelField(4)));
}

// Every value is first moved away from its default, so a field that INIT forgot would show. The
// crop edges are inclusive while the placement holds sizes: a 200 x 100 picture gives a crop
// ending at 199 and 99 but a placement of 200 and 100.
TEST_F(BackgroundPanelTest, InitResetsToTheWholePicture) {
    PageWith(Picture("P200.BMP", 200, 100), 2, 30, 40, 50, 60);
    // A reference to the live panel record, so the checks after the click read the values INIT has
    // written.
    ImageFillRecord &f = BkgrPanelFill;
    f.cropLeft = 10;
    f.cropTop = 5;
    f.cropRight = 150;
    f.cropBottom = 80;
    f.trimMode = 1;
    f.trimCode = 7;
    f.maskPicture = 3;
    f.transparency = 90;
    f.intensity = 100;
    f.contrast = -20;
    f.hue = 40;
    f.saturation = 5;
    f.flags = 1;
    BkgrPanelClick(kBkgrInit);
    EXPECT_EQ(f.cropLeft, 0);
    EXPECT_EQ(f.cropTop, 0);
    EXPECT_EQ(f.cropRight, 199);
    EXPECT_EQ(f.cropBottom, 99);
    const int expected[4] = {0, 0, 200, 100};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(BkgrPanelPlacement[i], expected[i]) << i;
        EXPECT_EQ(FieldText(i), std::to_string(expected[i])) << i;
    }
    EXPECT_EQ(f.trimMode, 0);
    EXPECT_EQ(f.trimCode, 0u);
    EXPECT_EQ(f.maskPicture, 0);
    EXPECT_EQ(f.transparency, 0);
    EXPECT_EQ(FieldText(4), "0");
    // The OR is zero only when all four values are zero, so one check covers them, negative ones
    // included.
    EXPECT_EQ(f.intensity | f.contrast | f.hue | f.saturation, 0);
    EXPECT_EQ(f.flags, 0);
    // The page waits for Apply.
    EXPECT_EQ(CurrentPage.backgroundX, 30);
    EXPECT_EQ(PageModified, 0);
}

// With no picture there is no size to reset to, so INIT must leave the odd width 77 and the
// transparency 12 alone. Choosing a picture afterwards sets the width to 64 but still keeps the
// 12, which shows that the earlier INIT is not carried out late.
TEST_F(BackgroundPanelTest, InitWithoutPictureChangesNothingAlsoAfterAChoice) {
    BkgrPanelPlacement[2] = 77;
    BkgrPanelFill.transparency = 12;
    BkgrPanelClick(kBkgrInit);
    EXPECT_EQ(BkgrPanelPlacement[2], 77);
    EXPECT_EQ(BkgrPanelFill.transparency, 12);
    const std::string path = Picture("P64.BMP", 64, 32);
    AnswerFileDialog(path.c_str());
    ASSERT_EQ(BkgrPanelChoosePicture(panel_), 1);
    EXPECT_EQ(BkgrPanelFill.transparency, 12);
    EXPECT_EQ(BkgrPanelPlacement[2], 64);
}

// Fields 0 to 3 are X, Y, W and H, and field 4 is the transparency. The expected number in stored
// is checked against the return value, the field's text and the stored value alike.
struct ClampCase {
    const char *name;
    int mode;
    int w, h; // placement before
    int field;
    int value;
    int stored;
};

// X runs from -W to the page width less 1, and Y likewise with H, so with H 60 a Y of -61 becomes
// -60 and 480 becomes 479. Width ends at 2048 and height at 1536. The cases show a lowest size of
// 1 in place mode and 10 in tile mode, and a transparency held to 0 to 255.
TEST_F(BackgroundPanelTest, ValuesAreClamped) {
    const std::string path = Picture("P300.BMP", 300, 60);
    const std::vector<ClampCase> cases = {
        {"X below -W", 2, 300, 60, 0, -400, -300},
        {"X at -W", 2, 300, 60, 0, -300, -300},
        {"X at page width - 1", 2, 300, 60, 0, 639, 639},
        {"X past the page", 2, 300, 60, 0, 5000, 639},
        {"Y below -H", 2, 300, 60, 1, -61, -60},
        {"Y past the page", 2, 300, 60, 1, 480, 479},
        {"W 0", 2, 300, 60, 2, 0, 1},
        {"W 9999", 2, 300, 60, 2, 9999, 2048},
        {"H 9999", 2, 300, 60, 3, 9999, 1536},
        {"W 5 in tile", 1, 300, 60, 2, 5, 10},
        {"H -3 in tile", 1, 300, 60, 3, -3, 10},
        {"transparency -5", 0, 300, 60, 4, -5, 0},
        {"transparency 300", 0, 300, 60, 4, 300, 255},
        {"transparency 128", 0, 300, 60, 4, 128, 128},
    };
    for (const ClampCase &c : cases) {
        // Loaded afresh for each case, because the X and Y limits depend on the current size: a
        // width clamped to 1 by an earlier case would otherwise move the lower X limit from -300
        // to -1.
        PageWith(path, c.mode, 0, 0, c.w, c.h);
        EXPECT_EQ(BkgrPanelSetValue(c.field, c.value), c.stored) << c.name;
        EXPECT_EQ(FieldText(c.field), std::to_string(c.stored)) << c.name;
        if (c.field < 4)
            EXPECT_EQ(BkgrPanelPlacement[c.field], c.stored) << c.name;
        else
            EXPECT_EQ(BkgrPanelFill.transparency, c.stored) << c.name;
    }
}

TEST_F(BackgroundPanelTest, TypedNumberStaysUntilEnterRewritesItClamped) {
    PageWith(Picture("P200.BMP", 200, 100), 2, 0, 0, 200, 100);
    HWND w = BkgrPanelField(2);
    SetWindowTextA(w, "9999");
    KeepTypedText = 1; // as the typing timer sets it
    // The flag holds for one call: the value is stored clamped as 2048, the text stays 9999 and
    // the flag is cleared. Enter then rewrites the field from the stored value.
    EXPECT_EQ(BkgrPanelSetValue(2, 9999), 2048);
    EXPECT_EQ(FieldText(2), "9999");
    EXPECT_EQ(KeepTypedText, 0);
    SendMessageA(w, WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(FieldText(2), "2048");
    EXPECT_EQ(BkgrPanelPlacement[2], 2048);
}

// With X and Y disabled the focus moves from 2 to 3 to 4 and then wraps round to 2, skipping 0 and
// 1. A plain step to the next index would land on a disabled field.
TEST_F(BackgroundPanelTest, TabGoesToTheNextEnabledField) {
    PageWith(Picture("P200.BMP", 200, 100), 1, 0, 0, 200, 100); // tile: X and Y disabled
    SetFocus(BkgrPanelField(2));
    SendMessageA(BkgrPanelField(2), WM_CHAR, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), BkgrPanelField(3));
    SendMessageA(BkgrPanelField(3), WM_CHAR, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), BkgrPanelField(4));
    SendMessageA(BkgrPanelField(4), WM_CHAR, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), BkgrPanelField(2));
}

// The stored X is clamped to -200, the negative width, while the field keeps -9000. Rewriting the
// text between keystrokes would spoil the number still being typed.
TEST_F(BackgroundPanelTest, TypingAppliesAfterTheTimerWithoutRewriting) {
    PageWith(Picture("P200.BMP", 200, 100), 2, 0, 0, 200, 100);
    HWND x = BkgrPanelField(0);
    SetFocus(x);
    SetWindowTextA(x, "");
    for (char c : std::string("-9000")) {
        SendMessageA(x, WM_CHAR, WPARAM(uint8_t(c)), 0);
        // Moving the test clock and pumping messages gives the typing timer its chance to run
        // without a real wait.
        TestAdvanceClock(20);
        TestPumpUntilIdle();
    }
    EXPECT_EQ(BkgrPanelPlacement[0], -200);
    EXPECT_EQ(FieldText(0), "-9000");
    SendMessageA(x, WM_CHAR, 'a', 0); // swallowed
    EXPECT_EQ(FieldText(0), "-9000");
}

// xy is the expected enabled state of fields 0 and 1 with their spin buttons, wh that of fields 2
// and 3.
struct ModeCase {
    int button;
    bool xy, wh;
};

TEST_F(BackgroundPanelTest, BackdropModesEnableTheirFieldsAndTileRaisesSmallSizes) {
    // 5 x 7 is allowed in place mode but lies below the tile minimum of 10, so the first click, on
    // tile, has to raise both sizes.
    PageWith(Picture("P200.BMP", 200, 100), 2, 0, 0, 5, 7);
    EXPECT_EQ(BkgrPanelSelectedButton(), kBkgrPlace);
    const ModeCase cases[] = {
        {kBkgrTile, false, true}, {kBkgrStretch, false, false}, {kBkgrPlace, true, true}};
    for (const ModeCase &c : cases) {
        BkgrPanelClick(c.button);
        EXPECT_EQ(BkgrPanelSelectedButton(), c.button);
        // The buttons and the modes run in the same order, stretch 0, tile 1 and place 2, so the
        // difference between the button ids is the placement value. Inserting an id between them
        // would break this.
        EXPECT_EQ(BkgrPanelFill.placement, c.button - kBkgrStretch);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(bool(IsWindowEnabled(BkgrPanelField(i))), i < 2 ? c.xy : c.wh) << c.button << " " << i;
            EXPECT_EQ(bool(IsWindowEnabled(BkgrPanelSpin(i))), i < 2 ? c.xy : c.wh) << c.button << " " << i;
        }
        EXPECT_TRUE(IsWindowEnabled(BkgrPanelField(4)));
        if (c.button == kBkgrTile) {
            EXPECT_EQ(BkgrPanelPlacement[2], 10);
            EXPECT_EQ(BkgrPanelPlacement[3], 10);
            EXPECT_EQ(FieldText(2), "10");
        }
    }
    EXPECT_EQ(CurrentPage.background.placement, 2); // until Apply
    EXPECT_EQ(PageModified, 0);
}

TEST_F(BackgroundPanelTest, ApplyUnchangedRecordsNothingAndApplyChangedOneStepWithUndoAndRedo) {
    const std::string path = Picture("P200.BMP", 200, 100);
    PageWith(path, 2, 10, 20, 200, 100);
    // PageWith leaves the crop zeroed. Setting the whole-picture crop and copying the panel's
    // record to the page makes both equal, so the first Apply finds no difference.
    BkgrPanelFill.cropRight = 199; // what the panel itself shows
    BkgrPanelFill.cropBottom = 99;
    CurrentPage.background = BkgrPanelFill;
    // The position in the history is compared as well as the number of steps, so a step added and
    // dropped again would not pass unnoticed.
    const HGLOBAL before = UndoCurrent;
    BkgrPanelClick(kBkgrApply);
    EXPECT_EQ(UndoCurrent, before);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(PageModified, 0);
    // The flags word is not compared.
    BkgrPanelFill.flags = 1;
    BkgrPanelClick(kBkgrApply);
    EXPECT_EQ(Steps(), 0);

    // Position, transparency and trim are changed one after another, but only Apply records
    // anything, so one undo has to take back all three.
    BkgrPanelSetValue(0, 55);
    BkgrPanelSetValue(4, 99);
    // Target 2 is the background, so the trim mode and code go into the panel's record and reach
    // the page with Apply.
    AimTrimPanel(2, 1, TrimStyleCode(6));
    TrimWriteModeAndColor();
    BkgrPanelClick(kBkgrApply);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(PageModified, 1);
    EXPECT_EQ(CurrentPage.backgroundX, 55);
    EXPECT_EQ(CurrentPage.background.transparency, 99);
    // Shown in the Background task, the panel follows the undone and redone page.
    CurrentMainPanel = panel_;
    UndoStep();
    EXPECT_EQ(CurrentPage.backgroundX, 10);
    EXPECT_EQ(CurrentPage.background.transparency, 0);
    EXPECT_STREQ(CurrentPage.background.path, path.c_str());
    EXPECT_EQ(BkgrPanelPlacement[0], 10);
    EXPECT_EQ(BkgrPanelFill.transparency, 0);
    // The trim panel below it shows the page's trim again, not the undone one.
    EXPECT_EQ(TrimPanel.mode, 0);
    RedoStep();
    EXPECT_EQ(CurrentPage.backgroundX, 55);
    EXPECT_EQ(CurrentPage.background.transparency, 99);
    EXPECT_EQ(BkgrPanelPlacement[0], 55);
    EXPECT_EQ(TrimPanel.mode, 1);
    EXPECT_EQ(TrimPanel.code, TrimStyleCode(6));
    // This global would otherwise still name the panel's window after TearDown has destroyed it.
    CurrentMainPanel = 0;
}

// The panel's X of 33 must not reach the page, because Apply needs a picture in the panel's
// record.
TEST_F(BackgroundPanelTest, ApplyWithoutPictureDoesNothing) {
    BkgrPanelPlacement[0] = 33;
    BkgrPanelClick(kBkgrApply);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(CurrentPage.backgroundX, 0);
    EXPECT_EQ(PageModified, 0);
}

// Stray placement values are cleared from page and panel alike, but with no picture removed the
// page does not count as modified.
TEST_F(BackgroundPanelTest, DeleteWithoutPictureOnlyClearsThePlacement) {
    CurrentPage.backgroundX = 5;
    CurrentPage.backgroundWidth = 80;
    BkgrPanelLoadFromPage();
    BkgrPanelClick(kBkgrDelete);
    EXPECT_EQ(CurrentPage.backgroundX, 0);
    EXPECT_EQ(CurrentPage.backgroundWidth, 0);
    EXPECT_EQ(PageModified, 0);
    EXPECT_EQ(BkgrPanelPlacement[2], 0);
}

TEST_F(BackgroundPanelTest, DeleteWithPictureIsUndoneAndRedone) {
    const std::string path = Picture("P200.BMP", 200, 100);
    PageWith(path, 1, 0, 0, 40, 30);
    // Set on the page only, after the panel was loaded. Undo must bring back 20, so the step has
    // to keep the page's own record and not the panel's copy, which still has 0.
    CurrentPage.background.transparency = 20;
    BkgrPanelClick(kBkgrDelete);
    EXPECT_EQ(CurrentPage.background.path[0], 0);
    EXPECT_EQ(CurrentPage.backgroundWidth, 0);
    EXPECT_EQ(BkgrPanelFill.path[0], 0);
    EXPECT_EQ(PageModified, 1);
    EXPECT_EQ(FieldText(2), "0");
    // The emptied record is stretched; tile can be chosen again.
    EXPECT_EQ(BkgrPanelSelectedButton(), kBkgrStretch);
    EXPECT_FALSE(IsWindowEnabled(BkgrPanelField(2)));
    ASSERT_EQ(Steps(), 1);
    UndoStep();
    EXPECT_STREQ(CurrentPage.background.path, path.c_str());
    EXPECT_EQ(CurrentPage.backgroundWidth, 40);
    EXPECT_EQ(CurrentPage.background.transparency, 20);
    RedoStep();
    EXPECT_EQ(CurrentPage.background.path[0], 0);
}

// Choosing the path the panel already holds keeps X 12 and the crop's left edge 20. A different
// path starts over with the new picture's full size, 120 x 90, and a crop ending at 119 and 89.
TEST_F(BackgroundPanelTest, ChoosingAnotherPictureResetsPlacementTheCachedOneKeepsIt) {
    const std::string first = Picture("A.BMP", 200, 100), second = Picture("B.BMP", 120, 90);
    AnswerFileDialog(first.c_str());
    BkgrPanelClick(kBkgrFileName);
    EXPECT_STREQ(BkgrPanelFill.path, first.c_str());
    EXPECT_STREQ(BkgrPanelCachedPath(), first.c_str());
    // A choice is applied to the page at once.
    EXPECT_STREQ(CurrentPage.background.path, first.c_str());
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(CurrentPage.backgroundWidth, 200);
    EXPECT_EQ(FieldText(2), "200");

    BkgrPanelClick(kBkgrPlace);
    BkgrPanelSetValue(0, 12);
    BkgrPanelFill.cropLeft = 20;
    AnswerFileDialog(first.c_str());
    ASSERT_EQ(BkgrPanelChoosePicture(panel_), 1);
    EXPECT_EQ(BkgrPanelPlacement[0], 12);
    EXPECT_EQ(BkgrPanelFill.cropLeft, 20);

    AnswerFileDialog(second.c_str());
    ASSERT_EQ(BkgrPanelChoosePicture(panel_), 1);
    const int expected[4] = {0, 0, 120, 90};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(BkgrPanelPlacement[i], expected[i]) << i;
    EXPECT_EQ(BkgrPanelFill.cropLeft, 0);
    EXPECT_EQ(BkgrPanelFill.cropRight, 119);
    EXPECT_EQ(BkgrPanelFill.cropBottom, 89);

    // A cancelled dialog changes nothing.
    AnswerFileDialog(nullptr);
    EXPECT_EQ(BkgrPanelChoosePicture(panel_), 0);
    EXPECT_STREQ(BkgrPanelFill.path, second.c_str());
}

TEST_F(BackgroundPanelTest, PicturesThatCannotBeLoadedAreReportedOnceAndLeaveThePageAlone) {
    std::vector<uint8_t> truncated(60, 0);
    truncated[0] = 'B';
    truncated[1] = 'M';
    truncated[18] = 0x40; // 64 x 64 x 24 promised, 6 bytes given
    truncated[22] = 0x40;
    truncated[26] = 1;
    truncated[28] = 24;
    // Same header as the truncated file, but with the width raised to 0x7FFFFFFF, so a row size
    // computed in 32 bits would overflow.
    std::vector<uint8_t> huge = truncated;
    huge[18] = 0xFF;
    huge[19] = 0xFF;
    huge[20] = 0xFF;
    huge[21] = 0x7F;
    const std::string bad[] = {RawFile("TRUNC.BMP", truncated), RawFile("ZERO.BMP", {}),
                               RawFile("HUGE.BMP", huge), RawFile("TEXT.BMP", {'h', 'e', 'l', 'l', 'o'})};
    const std::string good = Picture("GOOD.BMP", 40, 30);
    PageWith(good, 0, 0, 0, 40, 30);
    // Taken after the good picture is in place. The background is compared byte for byte with it
    // after every failed choice.
    const PageRecord before = CurrentPage;
    for (const std::string &path : bad) {
        // Resetting inside the loop starts the message box count at zero for each file, so a count
        // of 1 means one report for that file.
        TestResetDialogHooks();
        TestQueueMessageBoxAnswer(IDOK);
        AnswerFileDialog(path.c_str());
        // The result says that a file was picked, not that it loaded: it is 1 even for these files
        // and 0 only for the cancelled dialog in the test above. The emptied path is what shows
        // the failure.
        EXPECT_EQ(BkgrPanelChoosePicture(panel_), 1) << path;
        EXPECT_EQ(TestMessageBoxCount(), 1) << path;
        EXPECT_EQ(TestLastMessageBox().caption, path);
        EXPECT_EQ(BkgrPanelFill.path[0], 0) << path;
        // Apply does nothing; a later preview does not load or report again.
        BkgrPanelClick(kBkgrApply);
        BkgrPanelUpdatePreview(panel_);
        EXPECT_EQ(TestMessageBoxCount(), 1) << path;
        EXPECT_EQ(std::memcmp(&CurrentPage.background, &before.background, sizeof before.background), 0);
        EXPECT_EQ(Steps(), 0) << path;
        EXPECT_EQ(PageModified, 0) << path;
    }
}

// The bad values are put straight into the page, past the clamps for typed input. The panel has to
// bring its own copy into range while loading and drawing. For the 50 x 40 picture that means a
// crop within 0 to 49 and 0 to 39 whose right and bottom edges lie beyond its left and top.
TEST_F(BackgroundPanelTest, DamagedRecordsAreShownInsideTheirRanges) {
    const std::string path = Picture("P50.BMP", 50, 40);
    struct Damaged {
        const char *name;
        int mode, x, y, w, h;
        int cropLeft, cropTop, cropRight, cropBottom;
        int transparency;
        uint32_t trimCode;
    };
    const Damaged cases[] = {
        {"crop outside", 2, 0, 0, 50, 40, 900, -5, 4000, 70000, 0, 0},
        {"negative sizes", 2, -30000, 30000, -5, -9, 10, 10, 20, 20, 0, 0},
        {"unknown mode and trim", 77, 0, 0, 32767, 32767, 0, 0, 49, 39, -40, 0xDEADBEEF},
        {"crop reversed", 1, 0, 0, 20, 20, 45, 35, 3, 2, 300, 3},
    };
    for (const Damaged &d : cases) {
        std::memset(&CurrentPage.background, 0, sizeof CurrentPage.background);
        std::snprintf(CurrentPage.background.path, sizeof CurrentPage.background.path, "%s", path.c_str());
        ImageFillRecord &b = CurrentPage.background;
        b.placement = int16_t(d.mode);
        b.cropLeft = d.cropLeft;
        b.cropTop = d.cropTop;
        b.cropRight = d.cropRight;
        b.cropBottom = d.cropBottom;
        b.transparency = int16_t(d.transparency);
        b.trimMode = 1;
        b.trimCode = d.trimCode;
        CurrentPage.backgroundX = int16_t(d.x);
        CurrentPage.backgroundY = int16_t(d.y);
        CurrentPage.backgroundWidth = int16_t(d.w);
        CurrentPage.backgroundHeight = int16_t(d.h);
        BkgrPanelLoadFromPage();
        BkgrPanelRedraw(panel_);
        const ImageFillRecord &f = BkgrPanelFill;
        EXPECT_GE(f.placement, 0) << d.name;
        EXPECT_LE(f.placement, 2) << d.name;
        EXPECT_GE(f.cropLeft, 0) << d.name;
        EXPECT_GE(f.cropTop, 0) << d.name;
        EXPECT_LT(f.cropLeft, f.cropRight) << d.name;
        EXPECT_LT(f.cropTop, f.cropBottom) << d.name;
        EXPECT_LE(f.cropRight, 49) << d.name;
        EXPECT_LE(f.cropBottom, 39) << d.name;
        EXPECT_GE(f.transparency, 0) << d.name;
        EXPECT_LE(f.transparency, 255) << d.name;
        EXPECT_EQ(f.trimCode, d.trimCode) << d.name; // kept for the trim panel
        const int *p = BkgrPanelPlacement;
        EXPECT_GE(p[2], 0) << d.name;
        EXPECT_LE(p[2], 2048) << d.name;
        EXPECT_LE(p[3], 1536) << d.name;
        // The lower limits use the size after it was corrected, not the one in the record. With a
        // width of -5 and an X of -30000, the width has to be settled first, or the position would
        // be held to a meaningless limit.
        EXPECT_GE(p[0], -p[2]) << d.name;
        EXPECT_LE(p[0], 639) << d.name;
        EXPECT_GE(p[1], -p[3]) << d.name;
        EXPECT_LE(p[1], 479) << d.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(FieldText(i), std::to_string(p[i])) << d.name;
    }
}

// Drawn into a memory bitmap of the preview's size, so the pixels can be read without depending on
// what the screen shows.
TEST_F(BackgroundPanelTest, PreviewShowsThePictureOverTheBackdrop) {
    PageWith(Picture("RED.BMP", 64, 48, 0xFF0000), 0, 0, 0, 64, 48);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kBkgrPreviewWidth, kBkgrPreviewHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BkgrPanelDrawPreview(dc);
    // The mask drops the top byte, so only red, green and blue are compared.
    EXPECT_EQ(GetPixel(dc, 60, 45) & 0xFFFFFF, RGB(255, 0, 0));
    // Placed at a quarter of the page: the rest shows the backdrop.
    BkgrPanelClick(kBkgrPlace);
    // 160 x 120 on a 640 x 480 page is a quarter of each side. At position 0, 0 the picture covers
    // only the preview's top left corner: (5, 5) stays red and (100, 80) lies outside it.
    BkgrPanelSetValue(2, 160);
    BkgrPanelSetValue(3, 120);
    BkgrPanelDrawPreview(dc);
    EXPECT_EQ(GetPixel(dc, 5, 5) & 0xFFFFFF, RGB(255, 0, 0));
    EXPECT_NE(GetPixel(dc, 100, 80) & 0xFFFFFF, RGB(255, 0, 0));
    // The bitmap has to be deselected before it is deleted, as GDI objects must not be deleted
    // while selected into a device context.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(0, screen);
}

TEST_F(BackgroundPanelTest, OneSpinClickIsOneStep) {
    PageWith(Picture("P200.BMP", 200, 100), 2, 10, 10, 200, 100);
    RECT r;
    ASSERT_TRUE(GetWindowRect(BkgrPanelSpin(0), &r));
    // Two pixels inside the top edge hits the up half, and the second click hits the down half in
    // the same way. X goes from 10 to 11 and back, so a press and release must not repeat.
    TestClick((r.left + r.right) / 2, r.top + 2);
    TestPumpUntilIdle();
    EXPECT_EQ(BkgrPanelPlacement[0], 11);
    EXPECT_EQ(FieldText(0), "11");
    TestClick((r.left + r.right) / 2, r.bottom - 2);
    TestPumpUntilIdle();
    EXPECT_EQ(BkgrPanelPlacement[0], 10);
}

// The steps build on one another: a line is 1 and a page is 10. From 250 a page right would give
// 260 and stops at 255, and from 3 a page left would give -7 and stops at 0. The end-of-scroll
// code changes nothing.
TEST_F(BackgroundPanelTest, ScrollBarSetsTheTransparency) {
    PageWith(Picture("P200.BMP", 200, 100), 0, 0, 0, 200, 100);
    HWND bar = BkgrPanelScrollBar();
    struct Step {
        UINT code;
        int thumb;
        int expected;
    };
    const Step steps[] = {{SB_LINERIGHT, 0, 1},      {SB_PAGERIGHT, 0, 11},  {SB_LINELEFT, 0, 10},
                          {SB_THUMBTRACK, 250, 250}, {SB_PAGERIGHT, 0, 255}, {SB_THUMBPOSITION, 3, 3},
                          {SB_PAGELEFT, 0, 0},       {SB_ENDSCROLL, 0, 0}};
    for (const Step &s : steps) {
        // Sent to the panel as the bar's parent, with the scroll code in the low word, the thumb
        // position in the high word and the bar's handle in lParam.
        SendMessageA(panel_, WM_HSCROLL, MAKEWPARAM(s.code, s.thumb), LPARAM(bar));
        EXPECT_EQ(BkgrPanelFill.transparency, s.expected) << s.code;
        EXPECT_EQ(FieldText(4), std::to_string(s.expected)) << s.code;
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), s.expected) << s.code;
    }
}

TEST_F(BackgroundPanelTest, BackgroundTaskLoadsThePageAndAimsTheTrimPanel) {
    const std::string path = Picture("P200.BMP", 200, 100);
    // Only the page is written here and the panel is not loaded, so the values found in the panel
    // afterwards must have come from showing the task.
    std::snprintf(CurrentPage.background.path, sizeof CurrentPage.background.path, "%s", path.c_str());
    CurrentPage.background.trimMode = 2;
    CurrentPage.background.trimCode = 0x123456;
    CurrentPage.backgroundX = 7;
    // Hidden first, so that the visibility check below proves the task shows the panel.
    ShowWindow(panel_, SW_HIDE);
    ShowBackgroundTaskPanels();
    EXPECT_EQ(CurrentMainPanel, panel_);
    EXPECT_TRUE(IsWindowVisible(panel_));
    EXPECT_EQ(TrimTarget, 2);
    EXPECT_EQ(BkgrPanelPlacement[0], 7);
    EXPECT_STREQ(BkgrPanelFill.path, path.c_str());
    // The panel's values are there at once, but the field's text is checked only after the pending
    // messages have run.
    TestPumpUntilIdle();
    EXPECT_EQ(FieldText(0), "7");
    ShowImageTaskPanels();
    EXPECT_EQ(TrimTarget, 1);
    CurrentMainPanel = 0;
}

TEST_F(BackgroundPanelTest, MaskButtonOpensThePickerForThePanelAndPreviewPressArmsThePresetDrag) {
    BkgrPanelClick(kBkgrMask);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    // Owner 2 marks the picker as working for this panel. Opening it must not alter the mask yet,
    // and the global is put back to 0 so that later tests do not inherit it.
    EXPECT_EQ(GraphicEffectPickerOwner, 2);
    EXPECT_EQ(BkgrPanelFill.maskPicture, 0);
    GraphicEffectPickerOwner = 0;
    // A press on the preview waits for a background preset cell; a release on the panel ends it.
    RECT r;
    ASSERT_TRUE(GetWindowRect(panel_, &r));
    // The offsets are measured from the panel's window corner and have to fall within the preview,
    // or the press would not arm the mode.
    TestMouseDown(r.left + 100, r.top + 70);
    TestPumpUntilIdle();
    EXPECT_EQ(PendingModes[kPendingBkgrPick], 1);
    TestMouseUp(r.left + 100, r.top + 70);
    TestPumpUntilIdle();
    EXPECT_EQ(IsPendingModeActive(), 0);
}

TEST_F(BackgroundPanelTest, PictureSizeIsTheHeldPicturesForTheAdjustmentPanel) {
    // Starting from -1 shows that the function really writes 0 when no picture is held, instead of
    // leaving the caller's variables alone.
    int w = -1, h = -1;
    BkgrPanelPictureSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    PageWith(Picture("P200.BMP", 200, 100), 0, 0, 0, 200, 100);
    BkgrPanelPictureSize(&w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
}

} // namespace
