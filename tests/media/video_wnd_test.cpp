// The video panel: the preview frame's fit and the field setter as tables; typing, spinning
// and dragging the sizes; the button sets; Apply in edit mode (one undo step of kind 10 or
// none) and in insert mode (placement starts, not within 100 ms of a file choice); Cancel
// restoring the object exactly; the preview's start, stop and end; the sound buttons, the
// capture button and the clip notification.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/file_dialogs.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/capture_window.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/kernel/file.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "render/engine.h"
#include "tests/case_names.h"
#include "tests/core/program_run_fixture.h"
#include "tests/media/clip_fixture.h"
#include "tests/platform/headless_fixture.h"
#include "tools/sample_objects.h"

namespace fs = std::filesystem;

namespace {

// Entry numbers of the panel's button table.
constexpr int kApplyEntry = 1;
// Entries count from 1 while tooltip slots count from 0, so an entry's text is found at its number
// minus 1.
constexpr int kPreviewEntry = 4;
constexpr int kFileEntry = 12;
constexpr int kOutDelayEntry = 16;

// The panel in a borderless frame at the screen's origin: panel point (x, y) is screen point
// (730 + x, 73 + y). A 640 x 480 page of one page.
class VideoPanel : public HeadlessTest {
  protected:
    // Saves the program's globals, then builds the frame, the canvas window and the panel in that
    // order, since each later window depends on the earlier ones. The globals outlive a test, so
    // whatever is changed here must be put back in TearDown.
    void SetUp() override {
        HeadlessTest::SetUp();
        savedPageSize_ = PageSize;
        PageSize = {640, 480};
        savedDocument_ = DocumentSettings;
        savedVideoName_ = SharedVideoFileName;
        savedPanel_ = PanelWindows[kPanelVideoWnd];
        savedMainPanel_ = CurrentMainPanel;
        savedCanvas_ = EditCanvasWindow;
        EditCanvasWindow = 0;
        InitPageRecord(&CurrentPage);
        CurrentPageNumber = 1;
        ClearUndoHistory();
        // mkdtemp replaces the X letters in place, so it needs a writable string and not a
        // literal.
        std::string pattern = (fs::temp_directory_path() / "videownd-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        char full[MAX_PATH];
        // root_ keeps the full form of the path because later tests compare root_ plus a file name
        // with the path the panel stores after a file choice.
        ASSERT_GT(GetFullPathNameA(pattern.c_str(), MAX_PATH, full, nullptr), 0u);
        root_ = full;
        std::snprintf(DocumentSettings.videoFolder, kPathBufferSize, "%s", root_.c_str());
        SharedVideoFileName[0] = 0;
        frame_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        // A plain window where the canvas lies, so grabs and dirty areas have their window.
        EditCanvasWindow =
            CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 45, 157, 640, 480, frame_, 0, 0, nullptr);
        // The window class must exist before CreateVideoWnd can make a window of it.
        RegisterVideoWnd(0);
        panel_ = CreateVideoWnd(0, frame_);
        ASSERT_NE(panel_, HWND(0));
        // The panel is entered in the globals through which other code finds it, for example when
        // a panel is opened for an object.
        PanelWindows[kPanelVideoWnd] = panel_;
        CurrentMainPanel = panel_;
        // No effect catalogue lies beside these tests: the panel's effect thumbnails report it
        // once (per run) when a test gives an object a mask effect.
        TestQueueMessageBoxAnswer(IDOK);
        ShowWindow(panel_, SW_SHOW);
        UpdateWindow(panel_);
        TestPumpUntilIdle();
        // Cleared last, after the panel has been created and painted, so a value of 1 in a test
        // comes from the test's own actions.
        DocumentModified = 0;
    }
    // Globals that name page objects are cleared and the undo history is emptied before the page
    // is freed, so nothing is left holding a handle to a freed object. The saved values return
    // after the windows are gone.
    void TearDown() override {
        PanelObject = 0;
        PanelObjectPanel = 0;
        HotObject = 0;
        VideoPlacementMode = 0;
        PanelFollowMode = 0;
        ClearPendingModes();
        FreeObjectSnapshotList();
        ClearUndoHistory();
        DestroyWindow(EditCanvasWindow);
        DestroyWindow(frame_);
        FreePageContents(&CurrentPage);
        PanelWindows[kPanelVideoWnd] = savedPanel_;
        CurrentMainPanel = savedMainPanel_;
        EditCanvasWindow = savedCanvas_;
        DocumentSettings = savedDocument_;
        std::snprintf(SharedVideoFileName, sizeof SharedVideoFileName, "%s", savedVideoName_.c_str());
        PageSize = savedPageSize_;
        DocumentModified = 0;
        PageModified = 0;
        std::error_code ec;
        // The error_code form keeps a failed delete from throwing out of TearDown.
        fs::remove_all(root_, ec);
        TestResetDialogHooks();
        HeadlessTest::TearDown();
    }

    // Holds up to 63 characters, ample for the numbers in the fields; the zeroed buffer gives an
    // empty string if nothing is copied.
    static std::string Text(HWND w) {
        char text[64] = {};
        GetWindowTextA(w, text, sizeof text);
        return text;
    }
    // Takes panel coordinates and adds the panel's screen position. Callers write a button's
    // corner plus an offset into it: (18 + 60, 606 + 15) is panel point (78, 621) and screen point
    // (808, 694).
    static void ClickPanel(int x, int y) {
        TestClick(730 + x, 73 + y);
        TestPumpUntilIdle();
    }
    // Types the text into the field (its text selected first) and lets the typing timer run.
    static void Type(int field, const char *text) {
        HWND f = VideoWndField(field);
        SetFocus(f);
        SendMessageA(f, EM_SETSEL, 0, -1);
        for (const char *c = text; *c; ++c)
            SendMessageA(f, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 1);
        // The field's text is taken over by a timer and not by each key, so the clock must move
        // before the record can be checked.
        TestAdvanceClock(20);
        TestPumpUntilIdle();
    }
    static void Spin(int field, bool up) {
        RECT r;
        GetWindowRect(VideoWndUpDown(field), &r);
        // The upper half of the control steps up and the lower half steps down, so the click lands
        // just inside the top or the bottom edge.
        TestClick((r.left + r.right) / 2, up ? r.top + 2 : r.bottom - 3);
        TestPumpUntilIdle();
    }
    // A video object of the page, selected, with a file name and its poster.
    HGLOBAL PutVideoOnPage(int x, int y, int w, int h) {
        // The object goes to the head of the page's chain, so the one put last has position 0. The
        // page owns it from then on, and FreePageContents in TearDown frees it.
        HGLOBAL video = NewSampleVideoWithPoster(x, y, w, h);
        {
            LockedBlock<ObjectRecord> o(video);
            o->flags = ObjectSelected;
            std::snprintf(o->data.video.path, sizeof o->data.video.path, "%s/reel.avi", root_.c_str());
            o->data.video.block.posterTime = 50;
            InitEffectSetDefaults(&o->effects);
            InitObjectLinkRecord(&o->link);
            // The old head is linked in before CurrentPage.objectHead changes; the other way round
            // the rest of the chain would be lost.
            o->next = CurrentPage.objectHead;
        }
        CurrentPage.objectHead = video;
        return video;
    }
    // The canvas's right click on the object: its panel opens in edit mode.
    void OpenPanelOn(HGLOBAL video) {
        // OpenObjectPropertyPanel takes its object from HotObject, which is cleared again
        // afterwards so that later checks do not find it set.
        HotObject = video;
        OpenObjectPropertyPanel(0);
        HotObject = 0;
        TestPumpUntilIdle();
    }
    // Walks the undo chain from its head. If last is given it receives the final record of the
    // chain, and it stays unchanged when the history is empty.
    static int UndoStepCount(UndoRecord **last = nullptr) {
        int n = 0;
        for (HGLOBAL h = UndoHead; h; h = UndoRecordOf(h)->next) {
            ++n;
            if (last)
                *last = UndoRecordOf(h);
        }
        return n;
    }
    std::string WriteClipFile(const char *name) {
        const std::string path = root_ + "/" + name;
        // A failed write is reported but does not stop the test, so the path is returned in either
        // case.
        EXPECT_TRUE(cliptest::WriteClip(path, cliptest::SilentClip()));
        return path;
    }
    // The file cell clicked and the Open dialog answered with the name typed.
    void ChooseFileInDialog(const char *name) {
        // Copied into a string that the lambda captures by value, because the lambda runs later,
        // when the dialog appears.
        const std::string typed = name;
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [typed](HWND dlg) {
            SetDlgItemTextA(dlg, edt1, typed.c_str());
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        // The answer has to be queued before this click, since the dialog opens and is answered
        // while the click is being handled.
        ClickPanel(14 + 129, 125 + 13);
    }

    HWND frame_ = 0, panel_ = 0;
    std::string root_;

  private:
    SIZE savedPageSize_ = {};
    DocSettingsRecord savedDocument_{};
    std::string savedVideoName_;
    HWND savedPanel_ = 0, savedMainPanel_ = 0, savedCanvas_ = 0;
};

// ---- The preview frame's fit ------------------------------------------------------------------

struct FitCase {
    // width and height go in; x, y, w and h are the rectangle expected back.
    const char *name;
    int width, height;
    int x, y, w, h;
};

class FitIntoPreviewFrame : public ::testing::TestWithParam<FitCase> {};

// Needs no panel, since the function works on the record alone. The longer side becomes 100 and
// the other follows the aspect: 240 / 320 of 100 is 75, which the table expects as a height of 76
// in landscape but as a width of 72 in portrait.
TEST_P(FitIntoPreviewFrame, KeepsTheAspectInMultiplesOfFour) {
    const FitCase &c = GetParam();
    ObjectRecord r{};
    r.kind = ObjectVideo;
    // The starting position must not matter: the function replaces x and y with a place in the
    // preview frame.
    r.x = 300;
    r.y = 200;
    r.width = static_cast<int16_t>(c.width);
    r.height = static_cast<int16_t>(c.height);
    FitVideoIntoPreviewFrame(&r);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.width, c.w);
    EXPECT_EQ(r.height, c.h);
}

// The last two rows are the edge cases. A width of 4 against 768 shrinks to 0, and a 0 x 0
// rectangle must give the same result instead of failing on a division by zero.
INSTANTIATE_TEST_SUITE_P(Rectangles, FitIntoPreviewFrame,
                         ::testing::Values(FitCase{"landscape 320 x 240", 320, 240, 44, 24, 100, 76},
                                           FitCase{"portrait 240 x 320", 240, 320, 56, 12, 72, 100},
                                           FitCase{"square", 100, 100, 44, 12, 100, 100},
                                           FitCase{"page sized", 640, 480, 44, 24, 100, 76},
                                           FitCase{"a thin strip", 1024, 100, 44, 56, 100, 8},
                                           FitCase{"a thin column", 4, 768, 96, 12, 0, 100},
                                           FitCase{"no size yet", 0, 0, 96, 12, 0, 100}),
                         [](const ::testing::TestParamInfo<FitCase> &info) {
                             // Test names may not hold blanks, so the readable case name is
                             // converted before it is used.
                             return CaseName(info.param.name);
                         });

// ---- The field setter -------------------------------------------------------------------------

struct ValueCase {
    const char *name;
    // Field 0 is the poster time, 1 the width and 2 the height; the same numbers are used with
    // VideoWndField and SetVideoWndValue throughout these tests.
    int field, value, stored;
};

class SetValue : public VideoPanel, public ::testing::WithParamInterface<ValueCase> {};

// One call has to keep several places in step: the returned value, the work record, the field's
// text and, for the poster time, the scroll bar.
TEST_P(SetValue, ClampsRoundsStoresAndShows) {
    const ValueCase &c = GetParam();
    EXPECT_EQ(SetVideoWndValue(c.field, c.value), c.stored);
    const int stored = c.field == 0   ? VideoWndWorkRecord.data.video.block.posterTime
                       : c.field == 1 ? VideoWndWorkRecord.width
                                      : VideoWndWorkRecord.height;
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(Text(VideoWndField(c.field)), std::to_string(c.stored));
    if (c.field == 0) {
        EXPECT_EQ(GetScrollPos(VideoWndPosterBar(), SB_CTL), c.stored);
    }
}

// Sizes are rounded down to a multiple of 4 and kept between 4 and 1024 x 768, although the page
// here is 640 x 480: 1023 becomes 1020, and 2 becomes 4. The poster time is limited to 0 to 1000
// and not rounded, so 333 stays.
INSTANTIATE_TEST_SUITE_P(
    Fields, SetValue,
    ::testing::Values(ValueCase{"width above the page", 1, 1025, 1024},
                      ValueCase{"width rounded down", 1, 1023, 1020}, ValueCase{"width below four", 1, 2, 4},
                      ValueCase{"width negative", 1, -50, 4}, ValueCase{"height above", 2, 769, 768},
                      ValueCase{"height rounded", 2, 241, 240}, ValueCase{"poster time above", 0, 1001, 1000},
                      ValueCase{"poster time below", 0, -5, 0},
                      ValueCase{"poster time kept as is", 0, 333, 333}),
    [](const ::testing::TestParamInfo<ValueCase> &info) { return CaseName(info.param.name); });

TEST_F(VideoPanel, TypedSizesAreStoredClampedButShownAsTyped) {
    Type(1, "1025");
    // The record is clamped at once while the text is left alone. Showing the stored value during
    // typing would turn a first digit of 1 into 4 before the next digit arrives.
    EXPECT_EQ(VideoWndWorkRecord.width, 1024);
    EXPECT_EQ(Text(VideoWndField(1)), "1025");
    // Enter shows the stored value.
    SendMessageA(VideoWndField(1), WM_CHAR, VK_RETURN, 1);
    TestPumpUntilIdle();
    EXPECT_EQ(Text(VideoWndField(1)), "1024");
    // Letters cannot be typed; the minus sign can.
    SendMessageA(VideoWndField(2), EM_SETSEL, 0, -1);
    SendMessageA(VideoWndField(2), WM_CHAR, 'x', 1);
    TestPumpUntilIdle();
    EXPECT_EQ(Text(VideoWndField(2)).find('x'), std::string::npos);
}

TEST_F(VideoPanel, SpinsStepTheSizeByFourWithinRange) {
    SetVideoWndValue(1, 320);
    SetVideoWndValue(2, 8);
    Spin(1, true);
    EXPECT_EQ(VideoWndWorkRecord.width, 324);
    EXPECT_EQ(Text(VideoWndField(1)), "324");
    // Two steps down from 324 give 316, so a spin counts from the stored value and not from the
    // size set at the start.
    Spin(1, false);
    Spin(1, false);
    EXPECT_EQ(VideoWndWorkRecord.width, 316);
    Spin(2, false);
    EXPECT_EQ(VideoWndWorkRecord.height, 4);
    // The height already stands at the lower limit here, so a further step down must change
    // neither the record nor the text.
    Spin(2, false);
    EXPECT_EQ(VideoWndWorkRecord.height, 4) << "never below four";
    EXPECT_EQ(Text(VideoWndField(2)), "4");
}

TEST_F(VideoPanel, DraggingInAFieldAddsRightAndUpMovement) {
    SetVideoWndValue(1, 320);
    RECT r;
    GetWindowRect(VideoWndField(1), &r);
    // The press lands inside the field, five pixels from its left edge and at half its height, so
    // the field itself gets the mouse.
    const int x = r.left + 5, y = (r.top + r.bottom) / 2;
    TestMouseDown(x, y);
    TestPumpUntilIdle();
    // Screen y grows downwards, so y - 3 is a movement up and counts as +3, added to the 10 to the
    // right.
    TestMouseMove(x + 10, y - 3);
    TestPumpUntilIdle();
    EXPECT_EQ(VideoWndWorkRecord.width, 332) << "320 + 13 rounded down to a multiple of 4";
    TestMouseUp(x + 10, y - 3);
    TestPumpUntilIdle();
}

TEST_F(VideoPanel, ThePosterBarMovesThePosterTime) {
    SetVideoWndValue(0, 500);
    // A page step is 100 and a line step is 1, so the time goes from 500 to 600 and then to 599.
    SendMessageA(panel_, WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), LPARAM(VideoWndPosterBar()));
    EXPECT_EQ(VideoWndWorkRecord.data.video.block.posterTime, 600);
    SendMessageA(panel_, WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), LPARAM(VideoWndPosterBar()));
    EXPECT_EQ(VideoWndWorkRecord.data.video.block.posterTime, 599);
    // The position travels in 16 bits, where 65535 stands for -1; the lower bound then turns it
    // into 0.
    SendMessageA(panel_, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 65535), LPARAM(VideoWndPosterBar()));
    EXPECT_EQ(VideoWndWorkRecord.data.video.block.posterTime, 0) << "a word above 30000 is negative";
    EXPECT_EQ(Text(VideoWndField(0)), "0");
}

// ---- Button sets ----------------------------------------------------------------------------

TEST_F(VideoPanel, TheButtonSetFollowsThePanelObjectAndTheRecord) {
    // With no object open the panel is in insert mode: entries 1 and 2, Apply and Cancel, are off,
    // while 3, which adds a video, and 4, the preview, are on.
    EXPECT_FALSE(VideoWndEntryEnabled(1));
    EXPECT_FALSE(VideoWndEntryEnabled(2));
    EXPECT_TRUE(VideoWndEntryEnabled(3));
    EXPECT_TRUE(VideoWndEntryEnabled(4));
    EXPECT_FALSE(VideoWndEntryEnabled(5)) << "no in-animation sound";
    EXPECT_FALSE(VideoWndEntryEnabled(15)) << "no in-animation";
    HGLOBAL video = PutVideoOnPage(8, 8, 320, 240);
    {
        LockedBlock<ObjectRecord> o(video);
        // Just the in effect gets an animation and a sound, so entries 5, 6 and 15 come on while 7
        // and 16 stay off.
        o->effects.in.code = 3;
        SetSoundSlotFileName(&o->effects.in.sound, "in.wav");
    }
    OpenPanelOn(video);
    EXPECT_EQ(PanelObject, video);
    EXPECT_TRUE(VideoWndEntryEnabled(1));
    EXPECT_TRUE(VideoWndEntryEnabled(2));
    EXPECT_FALSE(VideoWndEntryEnabled(3));
    EXPECT_FALSE(VideoWndEntryEnabled(4));
    EXPECT_TRUE(VideoWndEntryEnabled(5));
    EXPECT_TRUE(VideoWndEntryEnabled(6));
    EXPECT_FALSE(VideoWndEntryEnabled(7));
    EXPECT_TRUE(VideoWndEntryEnabled(15));
    EXPECT_FALSE(VideoWndEntryEnabled(16));
    EXPECT_EQ(Text(VideoWndField(1)), "320");
    EXPECT_EQ(Text(VideoWndField(0)), "50");
    // Deleting the in sound takes its buttons away.
    ClickPanel(112 + 12, 560 + 12);
    EXPECT_FALSE(VideoWndEntryEnabled(5));
    // Deleting must empty the slot as well as hide the buttons: the loaded mark is cleared and no
    // file name handle stays behind.
    EXPECT_EQ(VideoWndWorkRecord.effects.in.sound.loaded, 0);
    EXPECT_EQ(VideoWndWorkRecord.effects.in.sound.fileName, HGLOBAL(0));
}

// ---- Apply and Cancel ---------------------------------------------------------------------------

TEST_F(VideoPanel, ApplyInEditModeWithoutAChangeRecordsNothing) {
    HGLOBAL video = PutVideoOnPage(8, 8, 320, 240);
    OpenPanelOn(video);
    ClickPanel(18 + 60, 606 + 15); // Apply
    EXPECT_EQ(UndoStepCount(), 0);
    // Apply ends edit mode even when there is nothing to record: the panel lets go of its object.
    EXPECT_EQ(PanelObject, HGLOBAL(0));
    EXPECT_TRUE(VideoWndEntryEnabled(3)) << "back to the insert set";
    // The document is marked as modified by Apply itself, without regard to whether the object
    // differs.
    EXPECT_EQ(DocumentModified, 1);
}

TEST_F(VideoPanel, ApplyInEditModeWithAChangeRecordsOneReplaceStep) {
    HGLOBAL other = PutVideoOnPage(400, 8, 40, 40);
    {
        LockedBlock<ObjectRecord> o(other);
        // Deselected so that the video put next is the first selected object. It is also put at
        // the head of the chain, which gives the position 0 checked below.
        o->flags = 0;
    }
    HGLOBAL video = PutVideoOnPage(8, 8, 320, 240);
    // Copied before the panel opens, because size edits change the object directly and its old
    // state could not be read from it later.
    HGLOBAL before = DuplicateObjectRecord(video);
    OpenPanelOn(video);
    SetVideoWndValue(1, 200);
    SetVideoWndValue(0, 700);
    {
        LockedBlock<ObjectRecord> o(video);
        EXPECT_EQ(o->width, 200) << "size edits reach the object at once";
    }
    ClickPanel(18 + 60, 606 + 15);
    UndoRecord *step = nullptr;
    // Three changes, if the live edit is counted, must still end as one step, recorded when Apply
    // runs.
    ASSERT_EQ(UndoStepCount(&step), 1);
    EXPECT_EQ(step->undo.kind, 10u);
    EXPECT_EQ(step->redo.kind, 10u);
    EXPECT_EQ(step->undo.a, 0u) << "the first selected object's chain position";
    EXPECT_EQ(step->undo.page, 1u);
    // The step holds two whole records: the object before the edits for undo and after them for
    // redo.
    EXPECT_EQ(ObjectRecordsDiffer(step->undo.heldHandle, before), 0);
    EXPECT_EQ(ObjectRecordsDiffer(step->redo.heldHandle, video), 0);
    LockedBlock<ObjectRecord> o(video);
    EXPECT_EQ(o->width, 200);
    EXPECT_EQ(o->data.video.block.posterTime, 700);
    // Apply also takes the object out of the selection.
    EXPECT_EQ(o->flags & ObjectSelected, 0);
    // The duplicate belongs to the test and not to the page, so the test deletes it.
    DeleteObjectRecord(&before);
}

TEST_F(VideoPanel, CancelAfterEditsRestoresTheObjectExactly) {
    HGLOBAL video = PutVideoOnPage(8, 12, 320, 240);
    {
        LockedBlock<ObjectRecord> o(video);
        // A sound name is stored behind a handle of its own, so the restore is tested on data that
        // cannot simply be copied with the record.
        SetSoundSlotFileName(&o->effects.out.sound, "out.wav");
        o->effects.out.code = 2;
    }
    HGLOBAL before = DuplicateObjectRecord(video);
    OpenPanelOn(video);
    SetVideoWndValue(1, 100);
    SetVideoWndValue(2, 96);
    SetVideoWndValue(0, 900);
    ClickPanel(148 + 60, 606 + 15); // Cancel
    EXPECT_EQ(PanelObject, HGLOBAL(0));
    // ObjectRecordsDiffer answers 0 for equal content even where the two records hold different
    // handles, which the check on the sound names below relies on.
    EXPECT_EQ(ObjectRecordsDiffer(video, before), 0);
    {
        LockedBlock<ObjectRecord> o(video), b(before);
        EXPECT_EQ(o->x, 8);
        EXPECT_EQ(o->y, 12);
        EXPECT_EQ(o->width, 320);
        EXPECT_EQ(o->height, 240);
        EXPECT_EQ(o->data.video.block.posterTime, 50);
        // If both records shared one handle, deleting the duplicate would free the name that the
        // page's object still uses.
        EXPECT_NE(o->effects.out.sound.fileName, b->effects.out.sound.fileName) << "its own copy";
    }
    EXPECT_EQ(UndoStepCount(), 0);
    EXPECT_EQ(VideoWndWorkRecord.width, 320) << "the panel shows the object as it was";
    DeleteObjectRecord(&before);
}

TEST_F(VideoPanel, ApplyInInsertModeStartsThePlacementOfANewVideo) {
    // The path is written straight into the work record, so no file choice is pending and the
    // waiting time after a choice does not block the click on Add.
    std::snprintf(VideoWndWorkRecord.data.video.path, sizeof VideoWndWorkRecord.data.video.path, "%s",
                  "reel.avi");
    SetVideoWndValue(1, 320);
    SetVideoWndValue(2, 240);
    ClickPanel(83 + 60, 606 + 15); // Add
    ASSERT_NE(CurrentPage.objectHead, HGLOBAL(0));
    // The new object is already in the page's chain while it waits to be placed, and HotObject
    // names it for the placement.
    EXPECT_EQ(HotObject, CurrentPage.objectHead);
    EXPECT_EQ(VideoPlacementMode, 1);
    EXPECT_EQ(DocumentModified, 1);
    {
        LockedBlock<ObjectRecord> o(CurrentPage.objectHead);
        EXPECT_EQ(o->kind, ObjectVideo);
        EXPECT_STREQ(o->data.video.path, "reel.avi");
        EXPECT_EQ(o->width, 320);
    }
    POINT p;
    GetCursorPos(&p);
    // The cursor is moved to the canvas corner (45, 157) plus the video's size, which is screen
    // point (365, 397).
    EXPECT_EQ(p.x, 45 + 320);
    EXPECT_EQ(p.y, 157 + 240);
    // A second Add while the first waits to be placed does nothing.
    VideoWndApply();
    // The chain must still hold one object; a second Add that went through would make it two.
    EXPECT_EQ(CountObjectChain(CurrentPage.objectHead), 1);
    EXPECT_EQ(UndoStepCount(), 0) << "the placement records its own step when it ends";
}

TEST_F(VideoPanel, ApplyWithoutAFileDoesNothing) {
    VideoWndApply();
    EXPECT_EQ(CurrentPage.objectHead, HGLOBAL(0));
    EXPECT_EQ(VideoPlacementMode, 0);
    EXPECT_EQ(DocumentModified, 0);
}

TEST_F(VideoPanel, ApplyWithinAHundredMillisecondsOfAFileChoiceDoesNothing) {
    WriteClipFile("clip.avi");
    ChooseFileInDialog("clip.avi");
    EXPECT_EQ(std::string(VideoWndWorkRecord.data.video.path), root_ + "/clip.avi");
    // The in-animation code was 0, and a file choice replaces that with -1.
    EXPECT_EQ(VideoWndWorkRecord.effects.in.code, -1) << "a new video is shown at once";
    // The exact size is left to the test that makes the render engine ready; here the width just
    // has to follow the rule for stored sizes.
    EXPECT_GE(VideoWndWorkRecord.width, 4);
    EXPECT_EQ(VideoWndWorkRecord.width % 4, 0);
    EXPECT_TRUE(VideoWndFileChoicePending());
    // Called directly and not by a click, so no clock time needs to pass and the call falls within
    // the waiting time.
    VideoWndApply();
    EXPECT_EQ(CurrentPage.objectHead, HGLOBAL(0));
    EXPECT_EQ(VideoPlacementMode, 0);
    // The waiting time is ended by a timer, so the clock is moved by the full 100 ms and the
    // messages are pumped before the second try.
    TestAdvanceClock(100);
    TestPumpUntilIdle();
    EXPECT_FALSE(VideoWndFileChoicePending());
    VideoWndApply();
    EXPECT_NE(CurrentPage.objectHead, HGLOBAL(0));
    EXPECT_EQ(VideoPlacementMode, 1);
}

TEST_F(VideoPanel, AFileChoiceOfAMissingFileLoadsNothing) {
    ChooseFileInDialog("missing.avi");
    // The record stays as it was: no path, no waiting time and no default in-animation.
    EXPECT_EQ(VideoWndWorkRecord.data.video.path[0], 0);
    EXPECT_FALSE(VideoWndFileChoicePending());
    EXPECT_EQ(VideoWndWorkRecord.effects.in.code, 0);
}

TEST_F(VideoPanel, AVideoThatHasAnInAnimationKeepsIt) {
    WriteClipFile("clip.avi");
    // A code other than 0 counts as the user's choice, so loading a file must not replace it with
    // -1.
    VideoWndWorkRecord.effects.in.code = 7;
    ChooseFileInDialog("clip.avi");
    EXPECT_EQ(VideoWndWorkRecord.effects.in.code, 7);
}

// ---- Preview ----------------------------------------------------------------------------------

// Clips open only while the render engine is ready.
struct EngineReady {
    // The destructor sets the state back when the test body is left, also through a failed ASSERT,
    // so the next test starts with the engine not ready.
    EngineReady() { RenderEngineState = 2; }
    ~EngineReady() { RenderEngineState = 0; }
};

TEST_F(VideoPanel, ThePreviewButtonStartsAndStopsThePreview) {
    EngineReady ready;
    const std::string path = WriteClipFile("clip.avi");
    std::snprintf(VideoWndWorkRecord.data.video.path, sizeof VideoWndWorkRecord.data.video.path, "%s",
                  path.c_str());
    ClickPanel(160 + 12, 92 + 12);
    EXPECT_EQ(VideoWndWorkRecord.data.video.previewMarker, 0u) << "nothing while the width is 0";
    SetVideoWndValue(1, 320);
    SetVideoWndValue(2, 240);
    ClickPanel(160 + 12, 92 + 12);
    // The marker is 101 while a preview runs and 0 otherwise; the end-of-clip test below waits on
    // it.
    EXPECT_EQ(VideoWndWorkRecord.data.video.previewMarker, 101u);
    EXPECT_EQ(VideoWndWorkRecord.data.video.block.state, 5u) << "running";
    // The clip is shown in the small preview frame, where 320 x 240 becomes 100 x 76 at (44, 24).
    // That rectangle must not stay in the record, or it would become the video's size.
    EXPECT_EQ(VideoWndWorkRecord.width, 320) << "the rectangle is put back after the clip opened";
    EXPECT_EQ(VideoWndWorkRecord.x, 0);
    // The same button now stops the preview, because the marker is set.
    ClickPanel(160 + 12, 92 + 12);
    EXPECT_EQ(VideoWndWorkRecord.data.video.previewMarker, 0u);
    EXPECT_EQ(VideoWndWorkRecord.data.video.block.state, 0u) << "the clip is closed";
}

TEST_F(VideoPanel, APreviewPlayedToItsEndClosesTheClip) {
    EngineReady ready;
    const std::string path = WriteClipFile("clip.avi");
    std::snprintf(VideoWndWorkRecord.data.video.path, sizeof VideoWndWorkRecord.data.video.path, "%s",
                  path.c_str());
    SetVideoWndValue(1, 320);
    SetVideoWndValue(2, 240);
    ClickPanel(160 + 12, 92 + 12);
    ASSERT_EQ(VideoWndWorkRecord.data.video.previewMarker, 101u);
    ASSERT_EQ(VideoWndWorkRecord.data.video.block.state, 5u) << "running";
    // At most 60 steps of 100 ms, so a clip whose end is never reported fails the checks after 6
    // seconds of test time instead of looping for ever.
    for (int i = 0; i < 60 && VideoWndWorkRecord.data.video.previewMarker; ++i) {
        TestAdvanceClock(100);
        TestPumpUntilIdle();
    }
    EXPECT_EQ(VideoWndWorkRecord.data.video.previewMarker, 0u);
    EXPECT_EQ(VideoWndWorkRecord.data.video.block.state, 0u) << "closed by the panel";
    // The event interface must be gone too, since the notification that ended the preview was read
    // through it.
    EXPECT_EQ(VideoWndWorkRecord.data.video.block.mediaEvent, 0u);
}

TEST_F(VideoPanel, AClipNotificationWithoutAnOpenClipChangesNothing) {
    // Set by hand, without a clip, to show that the message alone does not end a preview;
    // StopVideoWndPreview clears the marker even though there is no clip to close.
    VideoWndWorkRecord.data.video.previewMarker = 101;
    SendMessageA(panel_, kVideoGraphNotifyMessage, 0, 0);
    EXPECT_EQ(VideoWndWorkRecord.data.video.previewMarker, 101u);
    StopVideoWndPreview();
    EXPECT_EQ(VideoWndWorkRecord.data.video.previewMarker, 0u);
}

TEST_F(VideoPanel, AChosenClipBringsItsNativeSizeAndAPoster) {
    // The native size and the poster both need an open clip, so the engine must be ready before
    // the file is chosen.
    EngineReady ready;
    WriteClipFile("clip.avi");
    ChooseFileInDialog("clip.avi");
    EXPECT_EQ(VideoWndWorkRecord.width, 320);
    EXPECT_EQ(VideoWndWorkRecord.height, 240);
    EXPECT_EQ(VideoWndWorkRecord.groupMask, 1);
    EXPECT_NE(VideoWndWorkRecord.data.video.block.poster, HGLOBAL(0));
    EXPECT_EQ(VideoWndWorkRecord.data.video.block.state, 0u) << "the clip opened for the poster is closed";
    EXPECT_EQ(Text(VideoWndField(1)), "320");
}

TEST_F(VideoPanel, AFileChosenForAnOpenObjectKeepsTheObjectsRectangle) {
    EngineReady ready;
    WriteClipFile("clip.avi");
    HGLOBAL video = PutVideoOnPage(16, 20, 100, 80);
    OpenPanelOn(video);
    ChooseFileInDialog("clip.avi");
    EXPECT_EQ(std::string(VideoWndWorkRecord.data.video.path), root_ + "/clip.avi");
    // The clip's own size is 320 x 240. In insert mode a choice takes it over, but for an object
    // already on the page the rectangle set there wins.
    EXPECT_EQ(VideoWndWorkRecord.x, 16);
    EXPECT_EQ(VideoWndWorkRecord.y, 20);
    EXPECT_EQ(VideoWndWorkRecord.width, 100);
    EXPECT_EQ(VideoWndWorkRecord.height, 80);
    LockedBlock<ObjectRecord> o(video);
    EXPECT_EQ(std::string(o->data.video.path), root_ + "/clip.avi")
        << "the canvas shows the new file at once";
    EXPECT_EQ(o->width, 100);
}

// ---- Sound buttons, capture, link -------------------------------------------------------------

TEST_F(VideoPanel, TheSoundEndNotificationPutsThePlayLookBack) {
    // The object needs an in sound, since entry 5 is enabled just for a video that has one.
    HGLOBAL video = PutVideoOnPage(8, 8, 320, 240);
    {
        LockedBlock<ObjectRecord> o(video);
        SetSoundSlotFileName(&o->effects.in.sound, "in.wav");
    }
    const std::string menures = root_ + "/MENURES";
    fs::create_directories(menures + "/COMMON");
    // Two flat colours, so the play and stop looks give different hashes and a single pixel tells
    // which one is drawn.
    WriteTestBmp(menures + "/COMMON/PLAYN.BMP", 24, 24, 0x20C040);
    WriteTestBmp(menures + "/COMMON/STOPN.BMP", 24, 24, 0xE02020);
    // Set before the panel opens on the object, so that its buttons are drawn from these pictures.
    SetMenuResourceFolder((menures + "/").c_str());
    OpenPanelOn(video);
    // The stop look and back, drawn from different pictures.
    RECT r{730 + 78, 73 + 560, 730 + 102, 73 + 584};
    // The area is the 24 x 24 button at panel point (78, 560). Its look is hashed before the
    // change so that the later state can be compared with it.
    const uint64_t play = TestScreenHash(&r);
    VideoWndSetStopButton(5);
    TestPumpUntilIdle();
    const uint64_t stop = TestScreenHash(&r);
    // Sent as the sound player would do at the end of a sound: the first argument selects the
    // video panel and the second the button to put back.
    DispatchSoundEndNotify(SoundNotifyVideoPanel, 5);
    TestPumpUntilIdle();
    EXPECT_EQ(TestScreenHash(&r), play);
    EXPECT_NE(stop, play);
    // The button's centre must have the play picture's colour. Equal hashes alone would also pass
    // if neither picture had been drawn.
    EXPECT_EQ(TestScreenPixel(730 + 90, 73 + 572), 0x20C040u);
    // The folder setting outlives the test while TearDown deletes the files, so it must not go on
    // pointing there.
    SetMenuResourceFolder("");
}

TEST_F(VideoPanel, TheCaptureButtonOpensTheCaptureWindowOnThePanelsFileAsAvi) {
    std::snprintf(VideoWndWorkRecord.data.video.path, sizeof VideoWndWorkRecord.data.video.path, "%s",
                  "C:\\VIDEO\\REEL.MPG");
    ClickPanel(21 + 120, 370 + 15);
    // Just the extension is replaced, .MPG by .AVI; folder and name are kept.
    EXPECT_STREQ(CaptureFileName, "C:\\VIDEO\\REEL.AVI");
    ASSERT_NE(CaptureWindow.frame, HWND(0));
    EXPECT_TRUE(IsWindowVisible(CaptureWindow.frame));
    // Closed here because the fixture does not know this window; closing must also clear
    // CaptureWindow.frame.
    SendMessageA(CaptureWindow.frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(CaptureWindow.frame, HWND(0));
}

TEST_F(VideoPanel, TheFollowButtonTogglesFollowMode) {
    ClickPanel(216 + 22, 435 + 17);
    EXPECT_EQ(PanelFollowMode, 1);
    // The second click on the same place shows that the button switches the mode and does not
    // merely set it.
    ClickPanel(216 + 22, 435 + 17);
    EXPECT_EQ(PanelFollowMode, 0);
}

TEST_F(VideoPanel, AReleaseOffThePressedButtonDoesNothing) {
    HGLOBAL video = PutVideoOnPage(8, 8, 320, 240);
    OpenPanelOn(video);
    // Pressed at panel point (78, 621) on Apply and released at (208, 621) on Cancel. A button
    // acts when press and release hit the same one, so an object still open proves that neither
    // acted.
    TestMouseDown(730 + 18 + 60, 73 + 606 + 15);
    TestPumpUntilIdle();
    TestMouseMove(730 + 148 + 60, 73 + 606 + 15);
    TestPumpUntilIdle();
    TestMouseUp(730 + 148 + 60, 73 + 606 + 15);
    TestPumpUntilIdle();
    EXPECT_EQ(PanelObject, video) << "neither Apply nor Cancel ran";
}

TEST_F(VideoPanel, EachEntryShowsItsOwnTipText) {
    // A text keeps the blank after its label.
    LoadTooltipTextsFrom(0, (std::string(TAVIREX_PROGRAM_FOLDER) + "/SYS/TOOLTIP.TXT").c_str());
    // Slot 0 belongs to entry 1. Looking up entries from the start, middle and end of the table
    // shows that the texts are not shifted against the buttons.
    EXPECT_STREQ(TooltipSlotText(kTooltipVideo, kApplyEntry - 1), " Apply");
    EXPECT_STREQ(TooltipSlotText(kTooltipVideo, kPreviewEntry - 1), " Play or stop the preview");
    EXPECT_STREQ(TooltipSlotText(kTooltipVideo, kFileEntry - 1), " Choose the video file");
    EXPECT_STREQ(TooltipSlotText(kTooltipVideo, kOutDelayEntry - 1), " Out-effect animation settings");
    // The loaded texts are shared by the whole program and would otherwise stay for the tests that
    // follow.
    ClearTooltipTexts();
}

} // namespace
