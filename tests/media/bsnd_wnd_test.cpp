// The background sound popup: opening under the effect editor's cell on that page's record, the
// four mode buttons and their looks, START with the file dialog cancelled, Apply, Cancel and Esc
// (also from the embedded sound panel), and the sound panel's Delete.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/record_ops.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "media/bsnd_wnd.h"
#include "media/media.h"
#include "pages/pages.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/kernel/memory.h"
#include "platform/sound/capture.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/media/wave_builder.h"
#include "tests/platform/headless_fixture.h"
#include "tests/platform/sys_test_util.h"

namespace {

// Serves only as a name to store and compare; no test here creates the file.
constexpr const char *kRain = "C:\\SOUND\\RAIN.WAV";

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The name lives in a global memory block, so it is copied out while the block is locked. A record
// without a name gives an empty string, which lets tests compare both cases the same way.
std::string NameOf(const SoundRecord &sound) {
    if (!sound.fileName)
        return {};
    const auto *text = static_cast<const char *>(GlobalLock(sound.fileName));
    std::string name = text ? text : "";
    GlobalUnlock(sound.fileName);
    return name;
}

// Stands in for the effect editor: a main window, the hidden popup, five page records and a cell
// table, reached by the popup through globals. Tests open it on a column, click by button number
// and then look at the page's record.
class BsndWndTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // OK in the Open dialog makes the chosen file's folder current; it is put back.
        startFolder_ = std::filesystem::current_path();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "BsndTestMain";
        RegisterClassA(&wc);
        main_ =
            CreateWindowExA(0, "BsndTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        // The window class must exist before the popup can be created from it.
        RegisterBsndWnd(0);
        popup_ = CreateBsndWnd(0, main_);
        ASSERT_NE(popup_, 0u);
        EXPECT_FALSE(IsWindowVisible(popup_)) << "created hidden";
        // The slot is shared with the rest of the program, so its old handle is kept for TearDown.
        savedPanel_ = PanelWindows[kPanelBsndWnd];
        PanelWindows[kPanelBsndWnd] = popup_;
        // The background-sound cell (the sixth) of each of the editor's four columns.
        cells_.assign(kEfftCellsPerColumn * kEfftColumnCount, ButtonEntry{});
        // Cells lie column after column, and index 5 is the sixth. The left edges come out at 14,
        // 192, 370 and 548.
        for (int c = 0; c < kEfftColumnCount; ++c)
            cells_[c * kEfftCellsPerColumn + 5] = ButtonEntry{0, 0, 178 * c + 14, 130, 44, 34, 0};
        // One page more than the four columns show, so moving the first page can push a column
        // past the end. The globals point into these vectors, which must not be resized
        // afterwards.
        pages_.assign(5, PageRecord{});
        EffectModePages = pages_.data();
        EffectModePageCount = static_cast<int>(pages_.size());
        EfftFirstPage = 0;
        EfftClickedCell = 0;
        EfftCellTable = cells_.data();
        // Mono 8-bit PCM at 8000 samples a second, hence 8000 bytes a second and one byte a
        // sample.
        WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
        SoundTestSelectCapture(true, {f}, {1, 2, 3});
    }
    void TearDown() override {
        // Comes first because cancelling writes the saved record back into a page, so the pages
        // and the popup must still exist. Only then are the pages' sounds freed and the globals
        // cleared.
        BsndWndCancel();
        for (PageRecord &page : pages_)
            FreeSound(&page.backgroundSound);
        EffectModePages = nullptr;
        EffectModePageCount = 0;
        EfftFirstPage = 0;
        EfftClickedCell = 0;
        EfftCellTable = nullptr;
        PanelWindows[kPanelBsndWnd] = savedPanel_;
        SoundTestSelectCapture(false);
        TestResetDialogHooks();
        // The popup goes before the main window it was created on.
        DestroyWindow(popup_);
        DestroyWindow(main_);
        std::error_code ec;
        // The error code form does not throw, so the base TearDown still runs if the folder is
        // gone.
        std::filesystem::current_path(startFolder_, ec);
        HeadlessTest::TearDown();
    }
    // Opens the popup on the background-sound cell of column (0..3).
    void OpenOnColumn(int column) {
        // Clicked cells count from 1, the table from 0: the cell stored at index 5 of a column is
        // number 6.
        EfftClickedCell = column * kEfftCellsPerColumn + 6;
        ShowBsndWnd();
        TestPumpUntilIdle();
    }
    SoundRecord &Sound(int page) { return pages_[page].backgroundSound; }
    // Setting a name also sets the mode word to 1, START. A test that wants another mode must
    // write it afterwards.
    void GiveFile(int page) { SetSoundSlotFileName(&Sound(page), kRain); }
    POINT Origin() {
        RECT r{};
        GetWindowRect(popup_, &r);
        return POINT{r.left, r.top};
    }
    // Button rectangles are relative to the popup, clicks to the screen. With the popup at (14,
    // 174), button 1 at (106, 60), 44 by 34, gives (142, 251). The id must be 1 to 6, as other ids
    // have no row.
    POINT Centre(int id) {
        const ButtonEntry *row = BsndButtonRow(id);
        const POINT o = Origin();
        return POINT{o.x + row->x + row->width / 2, o.y + row->y + row->height / 2};
    }
    void Click(int id) {
        const POINT p = Centre(id);
        TestClick(p.x, p.y);
        TestPumpUntilIdle();
    }
    // The sound panel's Delete button (the popup holds the panel at (2, 120)).
    void ClickSoundPanelDelete() {
        // The button's corner is at (243, 58) in the panel; 12 more each way lands inside it.
        const POINT o = Origin();
        TestClick(o.x + 2 + 243 + 12, o.y + 120 + 58 + 12);
        TestPumpUntilIdle();
    }
    // Exactly the mode's button is drawn selected.
    void ExpectSelected(int selected) {
        for (int id = 1; id <= kBsndButtonCount; ++id)
            if (id == selected)
                EXPECT_EQ(BsndButtonLook(id), kBsndSelected) << "button " << id;
            else
                EXPECT_NE(BsndButtonLook(id), kBsndSelected) << "button " << id;
    }
    // What must hold however the popup was closed: no panel, no record under edit, no saved copy
    // and no hold on the pointer.
    void ExpectClosed() {
        EXPECT_FALSE(BsndWndIsOpen());
        EXPECT_FALSE(IsWindowVisible(popup_));
        EXPECT_EQ(BsndWndSoundPanel(), 0u);
        EXPECT_EQ(EditedSoundRecord, nullptr);
        EXPECT_EQ(BsndSavedSound.fileName, HGLOBAL(0)) << "the saved copy's name is released";
        EXPECT_EQ(ConfinedCursorWindow(), 0u) << "the pointer is free again";
    }

    HWND main_ = 0;
    HWND popup_ = 0;
    HWND savedPanel_ = 0;
    std::vector<ButtonEntry> cells_;
    std::vector<PageRecord> pages_;
    // TearDown leaves this folder, if a test made it current, before the member is destroyed.
    systest::TempDir dir;
    std::filesystem::path startFolder_;
};

TEST_F(BsndWndTest, OpensFortyFourPixelsUnderTheThirdRowsCellOnThatPage) {
    GiveFile(2);
    OpenOnColumn(2);
    ASSERT_TRUE(BsndWndIsOpen());
    EXPECT_TRUE(IsWindowVisible(popup_));
    RECT r{};
    GetWindowRect(popup_, &r);
    EXPECT_EQ(r.left, 178 * 2 + 14);
    EXPECT_EQ(r.top, 130 + 44);
    EXPECT_EQ(r.right - r.left, 286);
    EXPECT_EQ(r.bottom - r.top, 271);
    // The popup edits the page's record itself, not a copy, so changes show there at once and
    // Cancel needs the saved one.
    EXPECT_EQ(BsndWndRecord(), &Sound(2));
    EXPECT_EQ(EditedSoundRecord, &Sound(2));
    EXPECT_NE(BsndWndSoundPanel(), 0u);
    EXPECT_EQ(GetParent(BsndWndSoundPanel()), popup_);
    EXPECT_EQ(ConfinedCursorWindow(), popup_);
    EXPECT_EQ(NameOf(BsndSavedSound), kRain) << "an own copy of the name";
    // The handles must differ, or dropping the page's file would also lose the name that Cancel
    // restores.
    EXPECT_NE(BsndSavedSound.fileName, Sound(2).fileName);
    ExpectSelected(2); // mode 1: START
}

// The page is the first page plus the column: 2 + 1 is page 3. Column 3 would be page 5, and the
// last of the five is page 4.
TEST_F(BsndWndTest, ColumnsCountFromTheFirstPageShown) {
    EfftFirstPage = 2;
    OpenOnColumn(1);
    EXPECT_EQ(BsndWndRecord(), &Sound(3));
    BsndWndCancel();
    // A column past the last page, or a cell out of the table, opens nothing.
    OpenOnColumn(3);
    EXPECT_FALSE(BsndWndIsOpen());
    EfftFirstPage = 0;
    // The numbers just below and just above the valid cells.
    for (int cell : {0, kEfftCellsPerColumn * kEfftColumnCount + 1}) {
        EfftClickedCell = cell;
        ShowBsndWnd();
        EXPECT_FALSE(BsndWndIsOpen()) << cell;
    }
}

// NONE, PAUSE and CONTINUE drop the page's own file and set their mode; Cancel brings both back.
TEST_F(BsndWndTest, ModeButtonsSetTheModeAndDropTheFile) {
    // Button 2 is left out because it opens the file dialog.
    for (int id : {1, 3, 4}) {
        SCOPED_TRACE(id);
        GiveFile(0);
        OpenOnColumn(0);
        Click(id);
        EXPECT_TRUE(BsndWndIsOpen());
        // The mode word is the button's number less one: NONE 0, START 1, PAUSE 2, CONTINUE 3.
        EXPECT_EQ(Sound(0).loaded, id - 1);
        EXPECT_EQ(Sound(0).fileName, HGLOBAL(0));
        ExpectSelected(id);
        Click(6); // Cancel
        ExpectClosed();
        EXPECT_EQ(Sound(0).loaded, 1);
        EXPECT_EQ(NameOf(Sound(0)), kRain);
    }
}

TEST_F(BsndWndTest, StartWithTheDialogCancelledKeepsModeFileAndLook) {
    struct Case {
        bool file;
        int mode;
    };
    for (const Case &c : {Case{true, 1}, Case{false, 0}, Case{false, 2}, Case{false, 3}}) {
        SCOPED_TRACE(c.mode);
        if (c.file)
            GiveFile(1);
        // Written after GiveFile, which sets the mode to 1 itself.
        Sound(1).loaded = static_cast<uint16_t>(c.mode);
        OpenOnColumn(1);
        bool asked = false;
        // Queued before the click, because the dialog opens and ends while the click is being
        // handled. The callback runs with the dialog up, when START must look selected whatever
        // the mode is.
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND) {
            asked = true;
            EXPECT_EQ(BackgroundSoundDialogFlag, 1);
            ExpectSelected(2);
        });
        Click(2);
        EXPECT_TRUE(asked);
        EXPECT_EQ(BackgroundSoundDialogFlag, 0);
        EXPECT_EQ(Sound(1).loaded, c.mode);
        EXPECT_EQ(NameOf(Sound(1)), c.file ? kRain : "");
        // The look falls back to the unchanged mode's button.
        ExpectSelected(c.mode + 1);
        Click(5); // Apply
        ExpectClosed();
        // Gives the next case a record with no file or mode left from this one.
        FreeSound(&Sound(1));
        InitSoundRecord(&Sound(1));
    }
}

// START with a file chosen: the page's sound starts with it, faded out over a second.
TEST_F(BsndWndTest, StartWithAFileChosenSetsStartAndTheFile) {
    const std::string path = dir.path + "/storm.wav";
    // The dialog is given a real file: 800 samples at 8000 a second, a tenth of a second.
    ASSERT_TRUE(wavetest::Write(path, wavetest::PcmWave(1, 8000, 8, std::string(800, '\x90'))));
    // Starts from PAUSE so that the change to START can be seen.
    Sound(2).loaded = 2;
    OpenOnColumn(2);
    // The queued answer is IDCANCEL, but the callback types the path and presses OK itself, so the
    // dialog ends by accepting the file.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        SetDlgItemTextA(dlg, edt1, path.c_str());
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Click(2);
    EXPECT_EQ(Sound(2).loaded, 1);
    EXPECT_EQ(NameOf(Sound(2)), path);
    // Counted in tenths of a second.
    EXPECT_EQ(Sound(2).fadeOut, 10);
    ExpectSelected(2);
    Click(5);
    ExpectClosed();
    EXPECT_EQ(NameOf(Sound(2)), path);
}

// PAUSE drops the file, and Apply must leave it dropped instead of bringing back the saved name.
TEST_F(BsndWndTest, ApplyKeepsTheEdits) {
    GiveFile(0);
    OpenOnColumn(0);
    Click(3);
    Click(5);
    ExpectClosed();
    EXPECT_EQ(Sound(0).loaded, 2);
    EXPECT_EQ(Sound(0).fileName, HGLOBAL(0));
}

// Cancel, Esc in the popup and Esc in the embedded sound panel put the record back.
TEST_F(BsndWndTest, CancelAndEscRestoreTheRecordWithItsFileName) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        GiveFile(2);
        Sound(2).volume = -300;
        OpenOnColumn(2);
        Click(4); // CONTINUE: the file goes
        ASSERT_EQ(Sound(2).fileName, HGLOBAL(0));
        // Written straight into the live record, as an edit in the sound panel would be, so that
        // more than mode and name must be restored.
        Sound(2).volume = -900;
        if (way == 0) {
            Click(6);
        } else {
            // The panel exists only while the popup is open, so its handle is fetched here and not
            // earlier.
            HWND target = way == 1 ? popup_ : BsndWndSoundPanel();
            ASSERT_NE(target, 0u);
            SetFocus(target);
            SendMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0);
            TestPumpUntilIdle();
        }
        ExpectClosed();
        EXPECT_EQ(Sound(2).loaded, 1);
        EXPECT_EQ(Sound(2).volume, -300);
        EXPECT_EQ(NameOf(Sound(2)), kRain);
        FreeSound(&Sound(2));
        InitSoundRecord(&Sound(2));
    }
}

// A file set on the open record (as the sound file dialog sets it) goes on Cancel: the record
// is back as it was at opening, its own name or none.
TEST_F(BsndWndTest, CancelAfterAFileWasChosenPutsTheOldRecordBack) {
    for (bool hadFile : {true, false}) {
        SCOPED_TRACE(hadFile);
        if (hadFile)
            GiveFile(1);
        else
            Sound(1).loaded = 3;
        OpenOnColumn(1);
        // Goes through the open record, as the dialog does, and replaces a name or mode the saved
        // copy still holds.
        SetSoundSlotFileName(BsndWndRecord(), "C:\\SOUND\\WIND.WAV");
        EXPECT_EQ(Sound(1).loaded, 1);
        Click(6);
        ExpectClosed();
        EXPECT_EQ(Sound(1).loaded, hadFile ? 1 : 3);
        EXPECT_EQ(NameOf(Sound(1)), hadFile ? kRain : "");
        FreeSound(&Sound(1));
        InitSoundRecord(&Sound(1));
    }
}

// The sound panel's Delete clears the whole record, mode word included: the mode buttons
// follow it, and a mode chosen after works as ever.
TEST_F(BsndWndTest, DeleteInTheSoundPanelMovesTheSelectionToNone) {
    GiveFile(0);
    OpenOnColumn(0);
    ExpectSelected(2);
    // Delete empties only the live record. The saved copy is untouched, so the Cancel at the end
    // still brings back mode 1 and the name.
    ClickSoundPanelDelete();
    EXPECT_EQ(Sound(0).fileName, HGLOBAL(0));
    EXPECT_EQ(Sound(0).loaded, 0);
    ExpectSelected(1);
    Click(3);
    EXPECT_EQ(Sound(0).loaded, 2);
    ExpectSelected(3);
    Click(6);
    EXPECT_EQ(Sound(0).loaded, 1);
    EXPECT_EQ(NameOf(Sound(0)), kRain);
}

TEST_F(BsndWndTest, APressMovedOffAndReleasedElsewhereChangesNothing) {
    Sound(0).loaded = 2;
    OpenOnColumn(0);
    const POINT from = Centre(1);
    const POINT to = Centre(4);
    TestMouseDown(from.x, from.y);
    TestPumpUntilIdle();
    // A pressed button borrows the selected look, and the mode's own button gives it up meanwhile,
    // so two never look chosen at once.
    EXPECT_EQ(BsndButtonLook(1), kBsndSelected) << "the press look";
    EXPECT_EQ(BsndButtonLook(3), kBsndNormal);
    TestMouseMove(to.x, to.y);
    TestPumpUntilIdle();
    EXPECT_EQ(BsndButtonLook(3), kBsndSelected) << "the mode's look is back once off the button";
    TestMouseUp(to.x, to.y);
    TestPumpUntilIdle();
    EXPECT_TRUE(BsndWndIsOpen());
    // A click counts only when press and release fall on the same button, so neither NONE nor
    // CONTINUE takes effect.
    EXPECT_EQ(Sound(0).loaded, 2);
    EXPECT_EQ(BsndButtonLook(1), kBsndNormal);
    EXPECT_EQ(BsndButtonLook(3), kBsndSelected);
    // The pointer now rests on this button, so it has the hover look.
    EXPECT_EQ(BsndButtonLook(4), kBsndFocus);
}

TEST_F(BsndWndTest, HoverLightsOtherButtonsButNotTheModesButton) {
    OpenOnColumn(0); // mode 0: NONE
    const POINT none = Centre(1);
    const POINT pause = Centre(3);
    TestMouseMove(pause.x, pause.y);
    TestPumpUntilIdle();
    EXPECT_EQ(BsndButtonLook(3), kBsndFocus);
    TestMouseMove(none.x, none.y);
    TestPumpUntilIdle();
    EXPECT_EQ(BsndButtonLook(3), kBsndNormal);
    // The selected look wins over the hover look, even with the pointer on the button.
    EXPECT_EQ(BsndButtonLook(1), kBsndSelected);
}

TEST_F(BsndWndTest, ButtonsAndTheirPlaces) {
    // Each row is x, y, width, height in button order, which is not the order on screen: START,
    // button 2, lies left of NONE, button 1.
    const int expected[kBsndButtonCount][4] = {{106, 60, 44, 34}, {28, 60, 44, 34},   {160, 60, 44, 34},
                                               {214, 60, 44, 34}, {18, 225, 120, 30}, {147, 225, 120, 30}};
    for (int id = 1; id <= kBsndButtonCount; ++id) {
        const ButtonEntry *row = BsndButtonRow(id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->x, expected[id - 1][0]);
        EXPECT_EQ(row->y, expected[id - 1][1]);
        EXPECT_EQ(row->width, expected[id - 1][2]);
        EXPECT_EQ(row->height, expected[id - 1][3]);
        // The hit test takes popup coordinates, here one pixel inside the button's corner.
        EXPECT_EQ(BsndHitTest(row->x + 1, row->y + 1), id);
    }
    EXPECT_EQ(BsndHitTest(5, 5), 0);
    EXPECT_EQ(BsndButtonRow(0), nullptr);
    EXPECT_EQ(BsndButtonRow(7), nullptr);
}

// One tool a button over its rectangle, with the section's texts in button order.
TEST_F(BsndWndTest, EveryButtonHasItsTooltip) {
    HWND tooltip = BsndWndTooltip();
    ASSERT_NE(tooltip, 0u);
    EXPECT_EQ(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), kBsndButtonCount);
    for (int id = 1; id <= kBsndButtonCount; ++id) {
        TOOLINFOA info{};
        // The tooltip control needs the structure's size, and finds the tool by window and id
        // together.
        info.cbSize = sizeof info;
        info.hwnd = popup_;
        info.uId = UINT_PTR(id);
        ASSERT_TRUE(SendMessageA(tooltip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info))) << id;
        const ButtonEntry *row = BsndButtonRow(id);
        EXPECT_EQ(info.rect.left, row->x);
        EXPECT_EQ(info.rect.top, row->y);
        // Text slots count from 0 and buttons from 1, so Cancel, button 6, takes slot 5.
        EXPECT_EQ(info.lpszText, TooltipSlotText(kTooltipBsnd, id - 1)) << id;
    }
}

} // namespace
