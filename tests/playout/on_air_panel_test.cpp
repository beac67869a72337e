// The on-air panel on the headless screen: values typed, spun, dragged and scrolled into the
// fields, the play settings and the range; the exclusive buttons; the dump chooser; the play
// list source with its editor; and the prepare and play buttons with a range that can't play.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/play_list_editor.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "platform/gdi/gdi.h"
#include "platform/user/menu.h"
#include "playout/on_air_panel.h"
#include "playout/playout.h"
#include "playout/prepare.h"
#include "tests/core/document_file_fixture.h"
#include "tests/core/program_run_fixture.h"

namespace {

// Button ids and the places of the panel's rows (x, y, width, height).
enum : int {
    // The ids start at 1 and index kRows directly, while kStems is indexed by id - 1. The order
    // here therefore has to match both tables.
    kCurrent = 1,
    kMulti,
    kManual,
    kAuto,
    kForever,
    kCount,
    kPrepareAndPlay,
    kPrepare,
    kOnAir,
    kResolution,
    kDumpFile,
};
// The last two numbers of a row are width and height, although RECT calls them right and bottom,
// so these rows can't be passed on as ordinary rectangles. Row 0 is empty because no button has id
// 0.
const RECT kRows[12] = {{},
                        {18, 76, 120, 30},
                        {146, 76, 120, 30},
                        {97, 499, 80, 30},
                        {183, 499, 80, 30},
                        {97, 392, 80, 30},
                        {183, 392, 80, 30},
                        {18, 568, 250, 30},
                        {18, 606, 120, 30},
                        {148, 606, 120, 30},
                        {18, 280, 250, 30},
                        {14, 122, 258, 26}};
// Ten stems for ids 1 to 10; the dump file row, id 11, has no picture here, so its look can't be
// checked with Picture.
const char *const kStems[10] = {"CURRENT", "MULTI", "MANUAL",  "AUTO",  "FOREVER",
                                "COUNT",   "PNO",   "PREPARE", "ONAIR", "SETSCR"};
const char *const kLooks[3] = {"N", "F", "S"};
// The colour of test picture stem s (0-based) in look l (0 N, 1 F, 2 S).
uint32_t PictureColour(int s, int l) {
    // Red tells the stem and green the look, so no two pictures share a colour. Stem 0 in look 2
    // gives red 20 and green 180; the highest red is 200 for stem 9, so the parts don't run into
    // each other.
    return (uint32_t(20 + s * 20) << 16) | (uint32_t(60 + l * 60) << 8) | 0x11;
}
// The panel's place on the screen, which the mouse helpers add to a row's place. It holds because
// the parent window stands at 0, 0.
constexpr int kPanelX = 730;
constexpr int kPanelY = 73;

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// A dump header that can be played, and an index of count whole pages from first.
std::string DumpBytes() {
    // Just the header is written, with no page data behind it. Its pageCount stays 3 whatever the
    // index says, so a test that writes 30 index pages shows that the range comes from the index.
    DocFileHeader h{};
    std::memcpy(h.product, kDocProductText, sizeof h.product);
    h.flags = 1;
    h.versionMajor = 1;
    h.pageCount = 3;
    h.width = 640;
    h.height = 480;
    return std::string(reinterpret_cast<const char *>(&h), sizeof h);
}

std::string IndexBytes(uint32_t count, uint32_t first) {
    // The length has to fit the count: 3 pages make 3420 + 3 * 33028 = 102504 bytes.
    std::string index(3420 + size_t(count) * 33028, '\0');
    // The text is held to the first 256 bytes, ending zero included, because the count and the
    // first page follow at 256 and 260.
    std::snprintf(&index[0], 256, "%s Playback Information File", "Orvane Tavirex");
    std::memcpy(&index[256], &count, 4);
    std::memcpy(&index[260], &first, 4);
    return index;
}

// Puts the panel on a parent window at the screen's corner, with a ten-page document, pictures of
// known colours and a small menu. Tests act through the helpers, by real clicks or by messages to
// a field or bar, and then compare the fields, bars, buttons and DocumentPlaySettings, which have
// to agree.
class OnAirPanel : public DocumentFileTest {
  protected:
    void SetUp() override {
        DocumentFileTest::SetUp();
        const std::pair<int, const char *> entries[] = {
            {4, "Cancelled"}, {5, "Preparation cancelled"}, {6, "Page unreadable"}, {7, "Play files"},
            {46, "Page %d"},  {75, "Multifile List"},       {76, "Dump File"},
        };
        for (const auto &[n, text] : entries)
            std::snprintf(MessageTable[n], sizeof MessageTable[n], "%s", text);
        // The panel works on these globals directly, so their values are kept for TearDown to put
        // back.
        savedPlay_ = DocumentPlaySettings;
        savedResolution_ = PlayResolutionSettings;
        savedRange_ = {PlayRangeFrom, PlayRangeTo};
        savedAdvance_ = ManualAdvance;
        savedPanel_ = PanelWindows[kPanelOnAirWnd];
        PlayResolutionSettings.width = 640;
        PlayResolutionSettings.height = 480;
        MultiFileMode = 0;
        ManualAdvance = 0;
        std::memset(&DocumentPlaySettings, 0, sizeof DocumentPlaySettings);
        DocumentPlaySettings.repeatCount = 1;
        // The delay field starts at 0, so a 7 here lets a test tell a stored delay that was left
        // alone from one the field has applied.
        DocumentPlaySettings.repeatParam = 7;
        std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Open.EDT").c_str());
        // The two play files are named but not written, so a test can tell from their existence
        // whether something was prepared.
        Set(PlayDumpPath, At("Open.DMP"));
        Set(PlayIndexPath, At("Open.DMI"));

        docfs::create_directories(root_ / "menures" / "ONAIR");
        // Ten stems in three looks make thirty pictures, each in its own colour, so one pixel read
        // from the screen tells which picture a button shows.
        for (int i = 0; i < 10; ++i)
            for (int l = 0; l < 3; ++l)
                WriteTestBmp(At(std::string("menures/ONAIR/") + kStems[i] + kLooks[l] + ".BMP"), 4, 4,
                             PictureColour(i, l));
        // The pictures are written and their folder set before the panel is created and painted.
        SetMenuResourceFolder((At("menures") + "/").c_str());

        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "OnAirTestParent";
        RegisterClassA(&wc);
        parent_ = CreateWindowExA(0, "OnAirTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0,
                                  nullptr);
        menu_ = CreateMenu();
        AppendMenuA(menu_, MF_STRING, 608, "Manual");
        AppendMenuA(menu_, MF_STRING, 609, "Auto");
        // The main window's menu, on a window of its own so the panel's place stays put.
        menuOwner_ = CreateWindowExA(0, "OnAirTestParent", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        SetMenu(menuOwner_, menu_);
        savedMain_ = MainWindow;
        MainWindow = menuOwner_;
        RegisterOnAirWnd(0);
        panel_ = CreateOnAirWnd(0, parent_);
        ASSERT_NE(panel_, 0u);
        EXPECT_FALSE(IsWindowVisible(panel_)) << "created hidden";
        PanelWindows[kPanelOnAirWnd] = panel_;
        // The document comes after the panel, so the range has to be set by hand in the next step;
        // it becomes 1..10, the start that the tests count on.
        MakeDocument(10);
        SetOnAirPageRange(10);
        ShowWindow(panel_, SW_SHOW);
        TestPumpUntilIdle();
    }
    void TearDown() override {
        // The globals get their old windows back before the test's windows are destroyed, so they
        // don't hold dead handles.
        PanelWindows[kPanelOnAirWnd] = savedPanel_;
        MainWindow = savedMain_;
        // The panel goes with its parent, and the menu goes with menuOwner_ because a window's
        // menu is destroyed along with it.
        DestroyWindow(parent_);
        DestroyWindow(menuOwner_);
        SetMenuResourceFolder("");
        DocumentPlaySettings = savedPlay_;
        PlayResolutionSettings = savedResolution_;
        PlayRangeFrom = savedRange_.first;
        PlayRangeTo = savedRange_.second;
        ManualAdvance = savedAdvance_;
        MultiFileMode = 0;
        // These path buffers are emptied, not put back to what they held before the test.
        for (char *p : {PlayDumpPath, PlayIndexPath, PlayListPath, PlayListDumpPath, PlayListIndexPath})
            p[0] = 0;
        ResetPageSize();
        DocumentFileTest::TearDown();
    }
    // The limit is fixed at 256, so the target has to be a buffer of at least that size; a longer
    // path is cut.
    static void Set(char *target, const std::string &path) { std::snprintf(target, 256, "%s", path.c_str()); }

    std::string Text(int field) {
        char text[32] = {};
        GetWindowTextA(OnAirWndField(field), text, sizeof text);
        return text;
    }
    // Bar 0 is From with id 17, and bar 1 is To with id 18.
    HWND Bar(int index) { return GetDlgItem(panel_, 17 + index); }
    int BarPos(int index) { return GetScrollPos(Bar(index), SB_CTL); }
    std::pair<int, int> BarRange(int index) {
        int low = 0, high = 0;
        GetScrollRange(Bar(index), SB_CTL, &low, &high);
        return {low, high};
    }
    // From, To, their fields and bars, and the play settings' pair, all of one range.
    void ExpectRange(int from, int to) {
        // The range is held in several places at once, and a change that updates one and forgets
        // another fails here.
        EXPECT_EQ(GetOnAirFromPage(), from);
        EXPECT_EQ(GetOnAirToPage(), to);
        EXPECT_EQ(Text(kOnAirFrom), std::to_string(from));
        EXPECT_EQ(Text(kOnAirTo), std::to_string(to));
        EXPECT_EQ(BarPos(0), from);
        EXPECT_EQ(BarPos(1), to);
        EXPECT_EQ(DocumentPlaySettings.firstPage, uint32_t(from));
        EXPECT_EQ(DocumentPlaySettings.lastPage, uint32_t(to));
    }
    void Type(int field, const char *keys) {
        HWND edit = OnAirWndField(field);
        SetFocus(edit);
        // Selecting the whole text first makes the typed characters replace it instead of being
        // added to it.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        for (const char *k = keys; *k; ++k)
            SendMessageA(edit, WM_CHAR, WPARAM(BYTE(*k)), 1);
        // Lets the typing timer run out, which applies the value but leaves the text as typed.
        // Enter or a loss of focus is what puts the kept value into the field.
        TestAdvanceClock(15);
    }
    void Enter(int field) { SendMessageA(OnAirWndField(field), WM_CHAR, VK_RETURN, 1); }
    // A drag inside the field: dx to the right, dy downwards.
    void Drag(int field, int dx, int dy) {
        HWND edit = OnAirWndField(field);
        // The press is at 10, 10 in the field, so a long drag gives a negative place: 10 - 20 =
        // -10. The WORD casts keep its low 16 bits, which are read back as a signed number.
        SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(10 + dx), WORD(10 + dy)));
        SendMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(WORD(10 + dx), WORD(10 + dy)));
    }
    void Scroll(int index, int code, int thumb = 0) {
        // Sends the panel what a bar would send, with the thumb in the high word and the bar's
        // handle in lParam. The bar itself is not touched, so its new position has to come from
        // the panel.
        SendMessageA(panel_, WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(thumb)), LPARAM(Bar(index)));
    }
    // Clicks the up (+1) or down (-1) half of the up-down control of field 2, 3 or 4.
    void Spin(int field, int dir) {
        HWND upDown = GetDlgItem(panel_, 200 + field);
        ASSERT_NE(upDown, 0u);
        RECT r;
        GetWindowRect(upDown, &r);
        const int x = (r.left + r.right) / 2;
        // Aims at the middle of a half. In a control 20 high the up click lands 5 below the top
        // and the down click 6 above the bottom, as the bottom edge itself lies outside the
        // window.
        const int y = dir > 0 ? r.top + (r.bottom - r.top) / 4 : r.bottom - (r.bottom - r.top) / 4 - 1;
        TestClick(x, y);
    }
    static POINT Centre(int id) {
        const RECT &r = kRows[id];
        // For CURRENT this gives 730 + 18 + 60 = 808 and 73 + 76 + 15 = 164.
        return {kPanelX + r.left + r.right / 2, kPanelY + r.top + r.bottom / 2};
    }
    void Click(int id) {
        const POINT p = Centre(id);
        TestClick(p.x, p.y);
    }
    std::vector<int> SelectedButtons() {
        // The ids come out in rising order, so the expected lists have to be written that way too.
        std::vector<int> ids;
        for (int id = kCurrent; id <= kDumpFile; ++id)
            if (OnAirButtonState(id))
                ids.push_back(id);
        return ids;
    }
    // The next Open dialog takes name; an empty name cancels it.
    static void AnswerFileDialog(const std::string &name) {
        if (name.empty()) {
            TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
            return;
        }
        // The name goes into the dialog's own name box and OK is pressed by message. It is
        // captured by value because the callback runs after this function has returned.
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [name](HWND dlg) {
            SetDlgItemTextA(dlg, edt1, name.c_str());
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    }
    void WritePair(const std::string &base, uint32_t count, uint32_t first) {
        WriteBytes(At(base + ".DMP"), DumpBytes());
        WriteBytes(At(base + ".DMI"), IndexBytes(count, first));
    }

    // The colour at the centre of button id on the screen.
    uint32_t Look(int id) {
        const POINT p = Centre(id);
        // Reads from the screen itself, so the test sees what is really drawn and not what the
        // panel believes it has drawn.
        HDC dc = GetDC(0);
        const COLORREF c = GetPixel(dc, p.x, p.y);
        ReleaseDC(0, dc);
        // COLORREF keeps red in its lowest byte, while PictureColour puts it highest, so the parts
        // are swapped round before comparing.
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
    static uint32_t Picture(int id, int look) { return PictureColour(id - 1, look); }
    bool Checked(UINT id) { return (GetMenuState(menu_, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

    HWND parent_ = 0;
    HWND panel_ = 0;
    HMENU menu_ = 0;
    HWND menuOwner_ = 0;

  private:
    DocPlaySettings savedPlay_{};
    DocFileHeader savedResolution_{};
    std::pair<int, int> savedRange_{1, 1};
    int savedAdvance_ = 0;
    HWND savedPanel_ = 0;
    HWND savedMain_ = 0;
};

TEST_F(OnAirPanel, StartsWithCurrentAutoAndACountOfOneAndTheAdjustFieldOff) {
    EXPECT_EQ(SelectedButtons(), (std::vector<int>{kCurrent, kAuto, kCount}));
    EXPECT_EQ(Text(kOnAirRepeatCount), "1");
    EXPECT_EQ(Text(kOnAirRepeatDelay), "0");
    EXPECT_EQ(Text(kOnAirAdjust), "0");
    EXPECT_EQ(OnAirRememberedCount(), 1);
    EXPECT_FALSE(IsWindowEnabled(OnAirWndField(kOnAirAdjust)));
    // Id 204 is the up-down of the adjust field, 200 plus the field's number.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel_, 204))) << "nor its up-down";
    EXPECT_TRUE(IsWindowEnabled(OnAirWndField(kOnAirRepeatCount)));
    EXPECT_EQ(BarRange(0), (std::pair<int, int>{1, 10}));
    EXPECT_EQ(BarRange(1), (std::pair<int, int>{1, 10}));
    ExpectRange(1, 10);
    EXPECT_EQ(DocumentPlaySettings.repeatParam, 7)
        << "the document's delay stays until the field applies one";
}

// One value set on one field and the state it has to leave. kept is both what SetOnAirFieldValue
// returns and what the field shows; the stored repeat can differ from it.
struct ValueCase {
    int field, value, kept;
    int from, to;      // the range afterwards (from 3..6 before)
    int repeat, delay; // the play settings' words afterwards (1 and 7 before)
    bool forever;
};

TEST_F(OnAirPanel, SetValuesAreClampedStoredAndShown) {
    // An end that passes the other pushes it along: From 8 over To 6 gives 8..8, and To 2 under
    // From 3 gives 2..2. A count of 1000 is still a count, but 1001 keeps 1000 in the field,
    // stores 1001 and selects FOREVER.
    const ValueCase cases[] = {
        {kOnAirFrom, 4, 4, 4, 6, 1, 7, false},
        {kOnAirFrom, 0, 1, 1, 6, 1, 7, false},
        {kOnAirFrom, 8, 8, 8, 8, 1, 7, false},
        {kOnAirFrom, 99, 10, 10, 10, 1, 7, false},
        {kOnAirTo, 9, 9, 3, 9, 1, 7, false},
        {kOnAirTo, 2, 2, 2, 2, 1, 7, false},
        {kOnAirTo, -4, 1, 1, 1, 1, 7, false},
        {kOnAirRepeatCount, 500, 500, 3, 6, 500, 7, false},
        {kOnAirRepeatCount, 0, 1, 3, 6, 1, 7, false},
        {kOnAirRepeatCount, 1000, 1000, 3, 6, 1000, 7, false},
        {kOnAirRepeatCount, 1001, 1000, 3, 6, 1001, 7, true},
        {kOnAirRepeatDelay, 150, 100, 3, 6, 1, 100, false},
        {kOnAirRepeatDelay, -3, 0, 3, 6, 1, 0, false},
        {kOnAirRepeatDelay, 42, 42, 3, 6, 1, 42, false},
        {kOnAirAdjust, 5000, 1000, 3, 6, 1, 7, false},
        {kOnAirAdjust, -5000, -1000, 3, 6, 1, 7, false},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE("field " + std::to_string(c.field) + " value " + std::to_string(c.value));
        // Needed between cases because a count over 1000 leaves FOREVER selected, which would
        // carry over into the next case.
        ResetOnAirOptions();
        DocumentPlaySettings.repeatCount = 1;
        DocumentPlaySettings.repeatParam = 7;
        // These two calls reach 3..6 from whatever range the case before left: 1..1 goes to 3..3
        // and then 3..6, and 10..10 goes to 3..10 and then 3..6.
        SetOnAirFieldValue(kOnAirFrom, 3);
        SetOnAirFieldValue(kOnAirTo, 6);
        EXPECT_EQ(SetOnAirFieldValue(c.field, c.value), c.kept);
        EXPECT_EQ(Text(c.field), std::to_string(c.kept));
        ExpectRange(c.from, c.to);
        EXPECT_EQ(DocumentPlaySettings.repeatCount, c.repeat);
        EXPECT_EQ(DocumentPlaySettings.repeatParam, c.delay);
        EXPECT_EQ(OnAirButtonState(kForever), c.forever ? 1 : 0);
        EXPECT_EQ(OnAirButtonState(kCount), c.forever ? 0 : 1);
    }
}

TEST_F(OnAirPanel, TypingFiveThousandAndEnterMakesTheRepeatForever) {
    Type(kOnAirRepeatCount, "5000");
    // The typing timer has already stored the forever value 1001; bringing the text down to 1000
    // waits for Enter.
    EXPECT_EQ(DocumentPlaySettings.repeatCount, 1001);
    EXPECT_EQ(OnAirButtonState(kForever), 1);
    Enter(kOnAirRepeatCount);
    EXPECT_EQ(Text(kOnAirRepeatCount), "1000");
    EXPECT_FALSE(IsWindowEnabled(OnAirWndField(kOnAirRepeatCount)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel_, 202)));
    EXPECT_EQ(DocumentPlaySettings.repeatCount, 1001);
    EXPECT_EQ(SelectedButtons(), (std::vector<int>{kCurrent, kAuto, kForever}));
    // What is remembered is the limited 1000, not the 5000 typed or the 1001 stored.
    EXPECT_EQ(OnAirRememberedCount(), 1000);
}

TEST_F(OnAirPanel, TypingZeroStoresOneAtOnceAndShowsItOnEnter) {
    Type(kOnAirRepeatCount, "0");
    EXPECT_EQ(DocumentPlaySettings.repeatCount, 1);
    EXPECT_EQ(Text(kOnAirRepeatCount), "0") << "the typing timer leaves the text as typed";
    Enter(kOnAirRepeatCount);
    EXPECT_EQ(Text(kOnAirRepeatCount), "1");
    // Leaving the field shows the kept value too.
    Type(kOnAirRepeatDelay, "777");
    EXPECT_EQ(DocumentPlaySettings.repeatParam, 100);
    EXPECT_EQ(Text(kOnAirRepeatDelay), "777");
    // Moves the focus off the field, which puts the kept 100 in place of the 777.
    SetFocus(panel_);
    EXPECT_EQ(Text(kOnAirRepeatDelay), "100");
}

TEST_F(OnAirPanel, TypedPagesMoveTheRangeAndOtherCharactersAreDropped) {
    Type(kOnAirFrom, "7");
    ExpectRange(7, 10);
    Type(kOnAirTo, "x");
    // Type had selected the whole text, so the 10 survives just because the letter is dropped
    // before it can replace the selection.
    EXPECT_EQ(Text(kOnAirTo), "10");
    Type(kOnAirTo, "4");
    EXPECT_EQ(GetOnAirFromPage(), 4) << "From follows To down";
    EXPECT_EQ(GetOnAirToPage(), 4);
}

TEST_F(OnAirPanel, TabMovesOverTheEnabledFieldsWithTheTextSelected) {
    HWND from = OnAirWndField(kOnAirFrom);
    SetFocus(from);
    // The adjust field is disabled at the start, so Tab passes over it and goes from the delay
    // back to From.
    const int expected[] = {kOnAirTo, kOnAirRepeatCount, kOnAirRepeatDelay, kOnAirFrom};
    for (int next : expected) {
        // Goes to the window that has the focus, so each step starts where the last one ended.
        SendMessageA(GetFocus(), WM_CHAR, VK_TAB, 1);
        EXPECT_EQ(GetFocus(), OnAirWndField(next));
        DWORD start = 0, end = 0;
        SendMessageA(OnAirWndField(next), EM_GETSEL, WPARAM(&start), LPARAM(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, DWORD(Text(next).size()));
    }
}

TEST_F(OnAirPanel, SpinsStepByOneWithinTheirRanges) {
    // The middle two run into a limit: 2 stepped down three times stops at 1, and 99 stepped up
    // three times stops at 100.
    const struct {
        int field, start, dir, clicks, end;
    } cases[] = {
        {kOnAirRepeatCount, 5, +1, 2, 7},
        {kOnAirRepeatCount, 2, -1, 3, 1},
        {kOnAirRepeatDelay, 99, +1, 3, 100},
        {kOnAirRepeatDelay, 3, -1, 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("field " + std::to_string(c.field));
        SetOnAirFieldValue(c.field, c.start);
        for (int i = 0; i < c.clicks; ++i)
            Spin(c.field, c.dir);
        EXPECT_EQ(Text(c.field), std::to_string(c.end));
        // The field's number decides which play setting has to follow the text.
        if (c.field == kOnAirRepeatCount)
            EXPECT_EQ(DocumentPlaySettings.repeatCount, c.end);
        else
            EXPECT_EQ(DocumentPlaySettings.repeatParam, c.end);
    }
}

TEST_F(OnAirPanel, DraggingAddsRightAndUpMovementAndPushesTheOtherEnd) {
    SetOnAirFieldValue(kOnAirFrom, 2);
    SetOnAirFieldValue(kOnAirTo, 5);
    Drag(kOnAirFrom, 1, -1); // +2
    ExpectRange(4, 5);
    Drag(kOnAirFrom, 3, 0); // past To: To follows
    ExpectRange(7, 7);
    Drag(kOnAirTo, -2, 3); // -5 below From: From follows
    ExpectRange(2, 2);
    // The result is 20 and not 27: the drag counts from the 0 in the field, while the stored delay
    // was still 7.
    Drag(kOnAirRepeatDelay, 0, -20);
    EXPECT_EQ(DocumentPlaySettings.repeatParam, 20);
}

TEST_F(OnAirPanel, ScrollBarsStepByLinesPagesAndTheThumb) {
    // With 25 pages a page step is 25 / 10 = 2, so the page scrolls below go from 10 to 8 and from
    // 25 to 23.
    MakeDocument(25);
    SetOnAirPageRange(25);
    const struct {
        int bar, code, thumb;
        int from, to;
    } steps[] = {
        {0, SB_THUMBTRACK, 10, 10, 25}, {0, SB_PAGELEFT, 0, 8, 25},      {0, SB_PAGERIGHT, 0, 10, 25},
        {0, SB_LINERIGHT, 0, 11, 25},   {0, SB_LINELEFT, 0, 10, 25},     {1, SB_PAGELEFT, 0, 10, 23},
        {1, SB_THUMBPOSITION, 5, 5, 5}, {0, SB_THUMBTRACK, 65000, 1, 5}, // above 30000: negative
        {1, SB_ENDSCROLL, 0, 1, 5},
    };
    // The steps build on one another, so their order matters. To at 5 pulls From down from 10, and
    // the thumb of 65000 counts as a negative page that is limited to 1. The end of a scroll
    // changes nothing.
    for (const auto &s : steps) {
        SCOPED_TRACE("bar " + std::to_string(s.bar) + " code " + std::to_string(s.code));
        Scroll(s.bar, s.code, s.thumb);
        ExpectRange(s.from, s.to);
    }
}

TEST_F(OnAirPanel, AChosenDumpSetsTheRangeToItsIndexPages) {
    // Three pages from page 5 on are pages 5, 6 and 7.
    WritePair("Show", 3, 5);
    AnswerFileDialog(At("Show.DMP"));
    Click(kDumpFile);
    EXPECT_EQ(std::string(PlayDumpPath), At("Show.DMP"));
    EXPECT_EQ(std::string(PlayIndexPath), At("Show.DMI"));
    EXPECT_EQ(BarRange(0), (std::pair<int, int>{5, 7}));
    EXPECT_EQ(BarRange(1), (std::pair<int, int>{5, 7}));
    ExpectRange(5, 7);
    EXPECT_EQ(OnAirRangeFirstPage(), 5);
    EXPECT_EQ(OnAirRangePageCount(), 3);
    // Values stay within the dump's pages.
    EXPECT_EQ(SetOnAirFieldValue(kOnAirFrom, 1), 5);
    // 9 lies within the document's ten pages but past the dump's last page, so this shows that the
    // limits come from the dump.
    EXPECT_EQ(SetOnAirFieldValue(kOnAirTo, 9), 7);
}

TEST_F(OnAirPanel, PageStepIsTheRangesFirstPageWhenThatIsLarger) {
    MakeDocument(25);
    // Thirty pages from 6 on reach to page 35, so the thumb position 20 used below lies inside the
    // range.
    WritePair("Late", 30, 6);
    AnswerFileDialog(At("Late.DMP"));
    Click(kDumpFile);
    ASSERT_EQ(OnAirRangeFirstPage(), 6);
    Scroll(0, SB_THUMBTRACK, 20);
    // One page step to the left goes from 20 to 20 - 6 = 14; a step of 25 / 10 = 2 would have
    // given 18.
    Scroll(0, SB_PAGELEFT);
    EXPECT_EQ(GetOnAirFromPage(), 14) << "by 6, not 25 / 10";
}

TEST_F(OnAirPanel, AChosenFileThatIsNoDumpKeepsItsNameAndTheRange) {
    SetOnAirFieldValue(kOnAirFrom, 2);
    SetOnAirFieldValue(kOnAirTo, 4);
    // Plain text in place of a dump header, and no index file beside it. The index path still
    // follows the chosen name, with its ending changed to .DMI.
    WriteBytes(At("Notes.DMP"), "just some text");
    AnswerFileDialog(At("Notes.DMP"));
    Click(kDumpFile);
    EXPECT_EQ(std::string(PlayDumpPath), At("Notes.DMP"));
    EXPECT_EQ(std::string(PlayIndexPath), At("Notes.DMI"));
    ExpectRange(2, 4);
    EXPECT_EQ(BarRange(0), (std::pair<int, int>{1, 10}));
    // A cancelled chooser changes nothing.
    AnswerFileDialog("");
    Click(kDumpFile);
    EXPECT_EQ(std::string(PlayDumpPath), At("Notes.DMP"));
    ExpectRange(2, 4);
}

TEST_F(OnAirPanel, MultiWithACancelledListEditorStaysOnCurrent) {
    // Moves the range off its start so that the 1..10 expected after the cancelled editor shows it
    // was set afresh.
    SetOnAirFieldValue(kOnAirFrom, 3);
    AnswerFileDialog(""); // the list chooser
    Click(kMulti);
    EXPECT_EQ(MultiFileMode, 0);
    EXPECT_EQ(SelectedButtons(), (std::vector<int>{kCurrent, kAuto, kCount}));
    ExpectRange(1, 10);
    // The MultiFile Prepare command goes the same way and prepares nothing.
    AnswerFileDialog("");
    EXPECT_EQ(PrepareMultiFilePlay(), 0);
    EXPECT_EQ(MultiFileMode, 0);
    EXPECT_EQ(OnAirButtonState(kCurrent), 1);
}

TEST_F(OnAirPanel, MultiWithAListTakesItsPagesAndARepaintKeepsItSelected) {
    // The two files have 3 and 4 pages, and the list's range 1..7 below is their sum.
    WriteDocument(At("A.EDT"), 3);
    WriteDocument(At("B.EDT"), 4);
    // Made after the two files so that a ten-page document is the open one when CURRENT is chosen
    // again at the end.
    MakeDocument(10);
    PageModified = DocumentModified = 0;
    // Click(kMulti) brings up two file dialogs, and the queued answers are taken in order: first
    // the name of the list, then the dialog opened while the list editor is up.
    AnswerFileDialog(At("show.EDL"));
    const std::string a = At("A.EDT"), b = At("B.EDT"), doc = At("A.EDT");
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [a, b, doc](HWND dlg) {
        ASSERT_NE(PlayListPanel, 0u);
        // The entries go straight into the editor's list box while its file dialog is open, before
        // OK is pressed there.
        HWND box = GetDlgItem(PlayListPanel, kPlayListBoxId);
        SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(a.c_str()));
        SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(b.c_str()));
        SetDlgItemTextA(dlg, edt1, doc.c_str());
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Click(kMulti);
    EXPECT_EQ(MultiFileMode, 1);
    EXPECT_EQ(SelectedButtons(), (std::vector<int>{kMulti, kAuto, kCount}));
    ExpectRange(1, 7);
    const std::string listDump = PlayListDumpPath;
    // Without 8 characters the subtraction below would wrap round and substr would throw.
    ASSERT_GE(listDump.size(), 8u);
    EXPECT_EQ(listDump.substr(listDump.size() - 8), "show.DMP");
    InvalidateRect(panel_, nullptr, FALSE);
    UpdateWindow(panel_);
    TestPumpUntilIdle();
    EXPECT_EQ(OnAirButtonState(kMulti), 1);
    EXPECT_EQ(OnAirButtonState(kCurrent), 0);
    // Look 2 is the chosen picture and look 0 the plain one.
    EXPECT_EQ(Look(kMulti), Picture(kMulti, 2));
    EXPECT_EQ(Look(kCurrent), Picture(kCurrent, 0));
    // A press on the chosen MULTI does nothing; CURRENT goes back to the document.
    Click(kMulti);
    EXPECT_EQ(MultiFileMode, 1);
    Click(kCurrent);
    EXPECT_EQ(MultiFileMode, 0);
    EXPECT_EQ(SelectedButtons(), (std::vector<int>{kCurrent, kAuto, kCount}));
    ExpectRange(1, 10);
}

TEST_F(OnAirPanel, AdvanceAndRepeatButtonsAreExclusiveChoices) {
    Click(kManual);
    EXPECT_EQ(ManualAdvance, 1);
    // 608 and 609 are the menu's manual and auto items, whose check marks have to follow the
    // panel's buttons.
    EXPECT_TRUE(Checked(608));
    EXPECT_FALSE(Checked(609));
    EXPECT_EQ(SelectedButtons(), (std::vector<int>{kCurrent, kManual, kCount}));
    Click(kAuto);
    EXPECT_EQ(ManualAdvance, 0);
    // A count other than 1 is needed here, to tell a remembered count from the starting one.
    SetOnAirFieldValue(kOnAirRepeatCount, 12);
    Click(kForever);
    EXPECT_EQ(DocumentPlaySettings.repeatCount, 1001);
    EXPECT_FALSE(IsWindowEnabled(OnAirWndField(kOnAirRepeatCount)));
    Click(kCount);
    EXPECT_EQ(DocumentPlaySettings.repeatCount, 12) << "the remembered count comes back";
    EXPECT_TRUE(IsWindowEnabled(OnAirWndField(kOnAirRepeatCount)));
    EXPECT_EQ(SelectedButtons(), (std::vector<int>{kCurrent, kAuto, kCount}));
    // The menu's advance mode shows on the panel.
    ManualAdvance = 1;
    // Setting ManualAdvance directly does not reach the buttons, so the panel has to be told to
    // read it again.
    SyncOnAirButtons(panel_);
    EXPECT_EQ(OnAirButtonState(kManual), 1);
    EXPECT_EQ(OnAirButtonState(kAuto), 0);
}

TEST_F(OnAirPanel, ButtonsShowHoverPressAndChosenLooks) {
    EXPECT_EQ(Look(kCurrent), Picture(kCurrent, 2));
    EXPECT_EQ(Look(kMulti), Picture(kMulti, 0));
    EXPECT_EQ(Look(kAuto), Picture(kAuto, 2));
    EXPECT_EQ(Look(kCount), Picture(kCount, 2));
    const POINT prepare = Centre(kPrepare);
    const POINT manual = Centre(kManual);
    // A free spot between the repeat buttons, which end at 422, and the advance buttons, which
    // start at 499.
    const POINT away = {kPanelX + 140, kPanelY + 460};
    TestMouseMove(prepare.x, prepare.y);
    // Look 1 is the picture for a button under the mouse, and it goes back to look 0 when the
    // mouse moves on.
    EXPECT_EQ(Look(kPrepare), Picture(kPrepare, 1));
    TestMouseMove(manual.x, manual.y);
    EXPECT_EQ(Look(kPrepare), Picture(kPrepare, 0));
    EXPECT_EQ(Look(kManual), Picture(kManual, 1));
    // Pressing MANUAL takes the chosen look from AUTO; leaving gives it back.
    TestMouseDown(manual.x, manual.y);
    EXPECT_EQ(Look(kManual), Picture(kManual, 2));
    EXPECT_EQ(Look(kAuto), Picture(kAuto, 0));
    // The mouse button is still held here, so the choice has not been made yet, and AUTO gets its
    // chosen look back until the mouse returns to MANUAL.
    TestMouseMove(away.x, away.y);
    EXPECT_EQ(Look(kManual), Picture(kManual, 0));
    EXPECT_EQ(Look(kAuto), Picture(kAuto, 2));
    TestMouseMove(manual.x, manual.y);
    EXPECT_EQ(Look(kManual), Picture(kManual, 2));
    EXPECT_EQ(Look(kAuto), Picture(kAuto, 0));
    TestMouseUp(manual.x, manual.y);
    // The release over the pressed button is what makes the choice; up to here just the pictures
    // had changed.
    EXPECT_EQ(ManualAdvance, 1);
    // A repaint keeps what is chosen; a press on the chosen button changes nothing.
    InvalidateRect(panel_, nullptr, FALSE);
    UpdateWindow(panel_);
    TestPumpUntilIdle();
    EXPECT_EQ(Look(kManual), Picture(kManual, 2));
    EXPECT_EQ(Look(kAuto), Picture(kAuto, 0));
    TestMouseDown(manual.x, manual.y);
    EXPECT_EQ(Look(kAuto), Picture(kAuto, 0));
    TestMouseUp(manual.x, manual.y);
    EXPECT_EQ(Look(kManual), Picture(kManual, 2));
}

TEST_F(OnAirPanel, AReleaseAwayFromThePressedButtonDoesNothing) {
    const POINT forever = Centre(kForever);
    const POINT manual = Centre(kManual);
    // The press is on FOREVER and the release on MANUAL, so the checks cover both: neither the
    // repeat count nor the advance mode may change.
    TestMouseDown(forever.x, forever.y);
    TestMouseMove(manual.x, manual.y);
    TestMouseUp(manual.x, manual.y);
    EXPECT_EQ(SelectedButtons(), (std::vector<int>{kCurrent, kAuto, kCount}));
    EXPECT_EQ(DocumentPlaySettings.repeatCount, 1);
    EXPECT_EQ(ManualAdvance, 0);
}

TEST_F(OnAirPanel, PrepareButtonsDoNothingWhileTheRangeCannotPlay) {
    // Two ways a range can't play: it starts below page 1, or it ends before it starts.
    const struct { int from, to; } ranges[] = {{0, 5}, {6, 5}};
    for (const auto &r : ranges) {
        for (int id : {kPrepareAndPlay, kPrepare, kOnAir}) {
            SCOPED_TRACE(std::to_string(r.from) + ".." + std::to_string(r.to) + " button " +
                         std::to_string(id));
            // These setters keep the value as given, without the limits and the pushing of
            // SetOnAirFieldValue, which would not let such a range stand.
            SetOnAirFromPage(r.from);
            SetOnAirToPage(r.to);
            Click(id);
            EXPECT_FALSE(docfs::exists(PlayDumpPath));
            EXPECT_FALSE(docfs::exists(PlayIndexPath));
            EXPECT_EQ(GetOnAirFromPage(), r.from) << "the range is not checked either";
            EXPECT_EQ(GetOnAirToPage(), r.to);
        }
    }
    // With a range that can play, Prepare writes the document's pages 2..4.
    SetOnAirFieldValue(kOnAirFrom, 2);
    // Starting from the broken 6..5, the two calls give a sound 2..4 again, as they go through the
    // limits.
    SetOnAirFieldValue(kOnAirTo, 4);
    Click(kPrepare);
    EXPECT_TRUE(docfs::exists(PlayDumpPath));
    int count = 0, first = 0;
    // The written index is read back instead of trusting the panel: pages 2, 3 and 4 are a count
    // of 3 starting at 2. The assertion stops the test if the file can't be read.
    ASSERT_EQ(ReadPlayIndexFile(PlayIndexPath, &count, &first), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(first, 2);
}

TEST_F(OnAirPanel, ResetPutsTheChoicesBackAndTheCountFieldOn) {
    Click(kManual);
    // FOREVER also disables the count field, so the reset has to enable it as well as change the
    // selected buttons.
    Click(kForever);
    ResetOnAirOptions();
    EXPECT_EQ(SelectedButtons(), (std::vector<int>{kCurrent, kAuto, kCount}));
    EXPECT_EQ(Text(kOnAirRepeatCount), "1");
    EXPECT_TRUE(IsWindowEnabled(OnAirWndField(kOnAirRepeatCount)));
    EXPECT_EQ(OnAirRememberedCount(), 1);
}

TEST_F(OnAirPanel, ThePageScrollBeforePlaySpansTheRangeOnTheLiveControlPanel) {
    RegisterOAControlWnd(0);
    // A child of parent_, so TearDown destroys it along with the on-air panel.
    HWND control = CreateOAControlWnd(0, parent_);
    ASSERT_NE(control, 0u);
    HWND scroll = GetDlgItem(control, 1);
    // Takes no window, so the live control panel has to exist before this call.
    SetOnAirPageScroll(4, 8);
    int low = 0, high = 0;
    GetScrollRange(scroll, SB_CTL, &low, &high);
    EXPECT_EQ(low, 4);
    EXPECT_EQ(high, 8);
    // The position starts at the first page of the range, before a page has been shown.
    EXPECT_EQ(GetScrollPos(scroll, SB_CTL), 4);
    ExpectRange(1, 10); // the panel's own range stays
}

} // namespace
