// The group action panel: the picker's group and RUNTIME, the step a record without one gets,
// the number limits by mode (typed, spun and dragged; the byte fields never above 255), Apply's
// stored fields by step, Tab order by step, the fields enabled by step, the visibility list,
// and Cancel putting the link panel's snapshot back over the whole record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "edit/edit_panels.h"
#include "pages/group_action_panel.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "platform/controls/control.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/platform/headless_fixture.h"
#include "tools/menures_table.h"
#include "tools/sample_objects.h"

namespace {

// Drives a real panel window with synthetic clicks, keys and edit messages, then compares the
// bound record, the field texts and the pointer's clip rectangle with expected values. The panel
// works on the fixture's record through the global LinkPanelRecord, while LinkPanelSnapshot holds
// the copy that Cancel restores. Show must come before any click, because the helpers work out
// screen points from the fixed origin below. The page, the panel window table and the record
// pointer are globals shared with the code under test, so setup replaces them and teardown puts
// them back or empties them.
constexpr int kPanelX = 730;
constexpr int kPanelY = 162;

// The numbers matter, not just the names. The first eight, kFirst = 1 to kPlaySeq = 8, are also
// the values the panel stores in up.Dir, and the tests compare c.step with Dir directly. Inserting
// an id before kEdit would shift both the buttons clicked and the steps expected.
enum : int {
    kFirst = 1,
    kPrev,
    kNext,
    kLast,
    kGoTo,
    kGroupAll,
    kPlayAll,
    kPlaySeq,
    kEdit,
    kRunTime,
    kVisibility,
    kApply,
    kCancel,
};

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Turns a group number into its one-bit mask: G(3) is 8, G(9) is 512. Records and objects hold the
// mask, while the panel's group field shows the plain number.
uint16_t G(int group) {
    return static_cast<uint16_t>(1u << group);
}

// Each test gets a hidden panel, a page whose group 3 has five objects, and an initialised record
// already bound to the panel. Tests change record_ directly to set up a case and then act through
// the window.
class GroupActionPanel : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "ObjListTestMain";
        RegisterClassA(&wc);
        main_ = CreateWindowExA(0, "ObjListTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                PlatInstance(), nullptr);
        RegisterObjListWnd(PlatInstance());
        panel_ = CreateObjListWnd(PlatInstance(), main_);
        ASSERT_NE(panel_, HWND(0));
        EXPECT_FALSE(IsWindowVisible(panel_)) << "created hidden";
        // The old table entry is kept because the table is global and outlives this test's window.
        savedPanel_ = PanelWindows[kPanelObjListWnd];
        PanelWindows[kPanelObjListWnd] = panel_;
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        // Indexes 0, 1, 3, 5 and 6 carry G(3), which makes the five. The masks 1 and G(2) belong
        // to other objects, so a count that ignored the mask would give seven.
        MakePage({G(3), G(3), 1, G(3), G(2), G(3), G(3)}); // group 3: five objects
        InitObjectLinkRecord(&record_);
        record_.up.uType = 6;
        savedRecord_ = LinkPanelRecord;
        // The global now points into the fixture object, so teardown has to replace it before the
        // fixture is destroyed, or it would dangle.
        LinkPanelRecord = &record_;
        // Taken after uType is set to 6, so this snapshot already holds the group action. The
        // Cancel test needs an earlier action and takes its own snapshot.
        CopyLinkSet(&LinkPanelSnapshot, &record_);
        KeepTypedText = 0;
    }
    // The global pointers go back first, then the blocks hanging from the record and page are
    // freed while the platform is still up. The base teardown comes last. Clearing CurrentPage
    // afterwards leaves no handle of a freed object for the next test.
    void TearDown() override {
        LinkPanelRecord = savedRecord_;
        PanelWindows[kPanelObjListWnd] = savedPanel_;
        FreeLinkRecordSounds(&record_);
        FreeLinkTailBlock(&record_.up);
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        // Show confines the pointer to the panel, and a test may end with that still in force.
        ClipCursor(nullptr);
        HeadlessTest::TearDown();
    }

    void MakePage(const std::vector<uint16_t> &masks) {
        std::vector<HGLOBAL> chain;
        for (size_t i = 0; i < masks.size(); i++) {
            HGLOBAL h = NewSampleObject(ObjectShapeA, 10 * static_cast<int>(i), 0, 8, 8);
            // The lock ends with each pass of the loop, so the objects are unlocked again before
            // LinkChainInOrder joins them.
            LockedBlock<ObjectRecord> o(h);
            o->groupMask = masks[i];
            chain.push_back(h);
        }
        CurrentPage.objectHead = LinkChainInOrder(chain);
    }
    // As the link panel's GRP button shows it.
    void Show() {
        // The position must match kPanelX and kPanelY, since Centre adds button offsets to those
        // constants and does not ask the window where it is.
        SetWindowPos(panel_, HWND_TOP, kPanelX, kPanelY, 286, 560, SWP_SHOWWINDOW);
        // The tests that compare Clip() with the panel's rectangle rely on this starting state.
        ConfineCursorToWindow(panel_);
        TestPumpUntilIdle();
    }
    static POINT Centre(int id) {
        const ButtonEntry *row = ObjListButtonRow(id);
        return POINT{kPanelX + row->x + row->width / 2, kPanelY + row->y + row->height / 2};
    }
    static void Click(int id) {
        const POINT p = Centre(id);
        TestClick(p.x, p.y);
        TestPumpUntilIdle();
    }
    static std::string Text(int field) {
        char text[32] = {};
        GetWindowTextA(ObjListFieldWindow(field), text, sizeof text);
        return text;
    }
    static void SetText(int field, const char *text) { SetWindowTextA(ObjListFieldWindow(field), text); }
    static void Type(int field, const char *keys) {
        HWND edit = ObjListFieldWindow(field);
        SetFocus(edit);
        // Selecting the whole text makes the first character replace the old number; without it
        // the keys would be inserted into it.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        for (const char *k = keys; *k; ++k)
            SendMessageA(edit, WM_CHAR, WPARAM(static_cast<unsigned char>(*k)), 1);
        // Moves the test clock before pumping, so that work waiting for a short delay after the
        // keys can run before the caller looks at the record.
        TestAdvanceClock(20);
        TestPumpUntilIdle();
    }
    // A drag inside the field: dx to the right, dy downwards.
    static void Drag(int field, int dx, int dy) {
        HWND edit = ObjListFieldWindow(field);
        SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        // WORD keeps the low 16 bits, so a negative coordinate survives packing and reads back as
        // signed. Drag(field, -4000, 0) moves to x = 10 - 4000 = -3990, well outside the field.
        SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(10 + dx), WORD(10 + dy)));
        SendMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(WORD(10 + dx), WORD(10 + dy)));
        TestPumpUntilIdle();
    }
    // The up (+1) or down (-1) half of a field's spin button.
    static void Spin(int field, int dir) {
        RECT r;
        GetWindowRect(ObjListSpin(field), &r);
        const int x = (r.left + r.right) / 2;
        // Aims at a quarter of the height from the top or the bottom. For a button 20 high that is
        // row 5 or row 14, clear of the middle line. The extra 1 is there because a window
        // rectangle's bottom lies just outside the window.
        const int y = dir > 0 ? r.top + (r.bottom - r.top) / 4 : r.bottom - (r.bottom - r.top) / 4 - 1;
        TestClick(x, y);
        TestPumpUntilIdle();
    }
    static RECT Clip() {
        RECT r;
        GetClipCursor(&r);
        return r;
    }
    static bool SameRect(const RECT &a, const RECT &b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    // The record's step and mode as the panel would leave them after the buttons.
    void Step(int id) { Click(id); }
    // Writes the mode, group and count straight into the record without counting objects. The
    // total can therefore differ from the page's five, which lets a test show that the limits
    // follow the stored count.
    void EditModeWithTotal(int total) {
        record_.up.cmd = 1;
        record_.up.grp = static_cast<int16_t>(G(3));
        record_.up.Total = total;
    }

    HWND main_ = 0, panel_ = 0, savedPanel_ = 0;
    // Owns the sounds and the tail block that teardown frees.
    ObjectLinkRecord record_{};
    ObjectLinkRecord *savedRecord_ = nullptr;
};

TEST_F(GroupActionPanel, PaintingARecordWithoutAKnownStepChoosesNext) {
    // 0, 9 and 200 lie outside the steps 1 to 8 and become 3, which is kNext. 5 is a known step
    // and has to survive painting.
    for (int dir : {0, 9, 200, 5}) {
        SCOPED_TRACE(dir);
        record_.up.Dir = static_cast<uint8_t>(dir);
        Show();
        // From the second pass on the panel is already visible, so showing it need not repaint.
        // Invalidating and updating sends the paint at once, before Dir is checked.
        InvalidateRect(panel_, nullptr, TRUE);
        UpdateWindow(panel_);
        EXPECT_EQ(record_.up.Dir, dir == 5 ? 5 : 3);
    }
}

TEST_F(GroupActionPanel, EditOpensThePickerWhoseGroupBecomesTheTarget) {
    RegisterGrupSubWnd(PlatInstance());
    HWND picker = CreateGrupSubWnd(PlatInstance(), main_);
    ASSERT_NE(picker, HWND(0));
    // Starts in RUNTIME mode, so the change to 1 below can only come from the picker.
    record_.up.cmd = 2;
    Show();
    Click(kEdit);
    ASSERT_TRUE(GroupPickerOpen());
    const PanelButtonTableInfo table = GrupSubWndButtonTableInfo();
    RECT at;
    GetWindowRect(picker, &at);
    auto pick = [&](int cell) {
        // Table rows start at the table's first id, hence the subtraction. The offsets are
        // relative to the picker, whose rectangle was read while it was open.
        const ButtonEntry &b = table.rows[cell - table.firstId];
        TestClick(at.left + b.x + b.width / 2, at.top + b.y + b.height / 2);
        TestPumpUntilIdle();
    };
    pick(3);
    pick(13); // the picker's Apply
    EXPECT_FALSE(GroupPickerOpen());
    EXPECT_EQ(record_.up.cmd, 1);
    EXPECT_EQ(record_.up.grp, 8);
    EXPECT_EQ(record_.up.Total, 5) << "the objects of group 3 on the page";
    EXPECT_EQ(Text(kObjListGroupNumber), "3");
    RECT panel;
    GetWindowRect(panel_, &panel);
    EXPECT_TRUE(SameRect(Clip(), panel)) << "the pointer is held by the panel again";
    CloseGroupPicker();
}

TEST_F(GroupActionPanel, AnEmptyGroupCountsNothingAndEndsAtOne) {
    // A value other than 1, so that the reset by choosing a group can be seen.
    record_.down.grpEnd = 7;
    Show();
    SetLinkTargetGroup(G(9));
    EXPECT_EQ(record_.up.cmd, 1);
    EXPECT_EQ(record_.up.Total, 0);
    EXPECT_EQ(record_.down.grpEnd, 1);
    EXPECT_EQ(Text(kObjListGroupNumber), "9");
    // Nothing to reach: the numbers are raised to 1 and then held to the count.
    EXPECT_EQ(SetObjListValue(kObjListGoTo, 4), 0);
    EXPECT_EQ(Text(kObjListGoTo), "0") << "the field shows what is stored";
    // -3 is first raised to 1 and then cut to the count 0. The end is therefore 1 just after the
    // group is chosen but 0 once a number is set.
    EXPECT_EQ(SetObjListValue(kObjListEnd, -3), 0);
    EXPECT_EQ(record_.down.grpEnd, 0);
}

TEST_F(GroupActionPanel, RunTimeClearsTheGroupAndItsCount) {
    EditModeWithTotal(5);
    record_.down.grpEnd = 4;
    Show();
    Click(kRunTime);
    EXPECT_EQ(record_.up.cmd, 2);
    EXPECT_EQ(record_.up.grp, 0);
    EXPECT_EQ(record_.up.Total, 0);
    EXPECT_EQ(record_.down.grpEnd, 1);
    EXPECT_EQ(Text(kObjListGroupNumber), "0");
}

TEST_F(GroupActionPanel, TypedNumbersAreLimitedByTheMode) {
    struct Case {
        int cmd, total, step, field;
        const char *typed;
        int stored;
    };
    // In mode 1 go-to, start and end run from 1 to the group's count, so 7 with a count of 3
    // stores 3. In mode 2 their top is 255, so 999 stores 255. Repeats and distance stay within 1
    // to 100 and moves within -1000 to 1000, whatever the mode. The last row has a count of -5,
    // which acts as 0, so a typed 3 stores 0.
    const Case cases[] = {
        {1, 5, kGoTo, kObjListGoTo, "9", 5},
        {2, 0, kGoTo, kObjListGoTo, "9", 9},
        {2, 0, kGoTo, kObjListGoTo, "999", 255},
        {2, 0, kGoTo, kObjListGoTo, "0", 1},
        {1, 3, kPlaySeq, kObjListStart, "7", 3},
        {2, 0, kPlaySeq, kObjListStart, "1000", 255},
        {1, 3, kPlaySeq, kObjListEnd, "0", 1},
        {2, 0, kPlaySeq, kObjListSeqRepeat, "150", 100},
        {2, 0, kPlaySeq, kObjListMoveX, "-5000", -1000},
        {1, 4, kPlaySeq, kObjListMoveY, "1200", 1000},
        {2, 0, kPlayAll, kObjListAllRepeat, "0", 1},
        {2, 0, kPlayAll, kObjListDistance, "101", 100},
        {1, -5, kGoTo, kObjListGoTo, "3", 0}, // a damaged count
    };
    Show();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("field ") + std::to_string(c.field) + " typed " + c.typed);
        // The step is clicked before the mode and count are written, so whatever the click does to
        // the record cannot disturb the case. The limit then has to come from the record at the
        // time of typing.
        Step(c.step);
        record_.up.cmd = static_cast<uint8_t>(c.cmd);
        record_.up.Total = c.total;
        Type(c.field, c.typed);
        int stored = 0;
        // Go-to and both repeats share DirVal, since only one step is in force at a time. Distance
        // falls to the default branch and is read from grpHop.
        switch (c.field) {
        case kObjListGoTo:
        case kObjListSeqRepeat:
        case kObjListAllRepeat:
            stored = record_.up.DirVal;
            break;
        case kObjListMoveX:
            stored = record_.down.moveX;
            break;
        case kObjListMoveY:
            stored = record_.down.moveY;
            break;
        case kObjListStart:
            stored = record_.down.grpStart;
            break;
        case kObjListEnd:
            stored = record_.down.grpEnd;
            break;
        default:
            stored = record_.down.grpHop;
            break;
        }
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(Text(c.field), c.typed) << "typing keeps its own text";
        // Typing has already stored the limited number while the field still shows the raw text.
        // Enter only brings the text into line: 999 becomes 255.
        SendMessageA(ObjListFieldWindow(c.field), WM_CHAR, VK_RETURN, 1);
        EXPECT_EQ(Text(c.field), std::to_string(c.stored)) << "Enter shows the number used";
    }
}

TEST_F(GroupActionPanel, SpinsAndDragsStayWithinTheLimits) {
    EditModeWithTotal(4);
    Show();
    Step(kPlaySeq);
    SetObjListValue(kObjListEnd, 4);
    Spin(kObjListEnd, +1);
    EXPECT_EQ(record_.down.grpEnd, 4) << "no further than the group's count";
    EXPECT_EQ(Text(kObjListEnd), "4");
    Spin(kObjListEnd, -1);
    EXPECT_EQ(record_.down.grpEnd, 3);
    Spin(kObjListEnd, -1);
    EXPECT_EQ(record_.down.grpEnd, 2);

    // One below the top of 100, so that a drag to the right and upwards has to stop at the limit.
    SetObjListValue(kObjListSeqRepeat, 99);
    Drag(kObjListSeqRepeat, 30, -10);
    EXPECT_EQ(record_.up.DirVal, 100);
    EXPECT_EQ(Text(kObjListSeqRepeat), "100");
    Drag(kObjListMoveX, -4000, 0);
    EXPECT_EQ(record_.down.moveX, -1000);

    // Back to RUNTIME mode by hand, where no count limits the go-to number. The drag from 250 has
    // to stop at 255, because 256 would wrap to 0 in a byte.
    record_.up.cmd = 2;
    record_.up.Total = 0;
    Step(kGoTo);
    SetObjListValue(kObjListGoTo, 250);
    Drag(kObjListGoTo, 100, 0);
    EXPECT_EQ(record_.up.DirVal, 255) << "the byte holds no more";
}

TEST_F(GroupActionPanel, ApplyStoresOnlyTheChosenStepsNumbers) {
    struct Case {
        int step;
        int dirVal, moveX, moveY, start, end, hop;
    };
    // Numbers a step does not use are reset: DirVal and the moves to 0, start, end and hop to 1.
    // For kPlaySeq the repeat 150 becomes 100, the move 1200 becomes 1000 and the end 9 becomes 5,
    // the count. The distance 7 is kept only by kPlayAll.
    const Case cases[] = {
        {kFirst, 0, 0, 0, 1, 1, 1},     {kPrev, 0, 0, 0, 1, 1, 1},
        {kNext, 0, 0, 0, 1, 1, 1},      {kLast, 0, 0, 0, 1, 1, 1},
        {kGoTo, 4, 0, 0, 1, 1, 1},      {kGroupAll, 0, 0, 0, 1, 1, 1},
        {kPlayAll, 100, 0, 0, 1, 1, 7}, {kPlaySeq, 100, -300, 1000, 2, 5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        EditModeWithTotal(5);
        // Needed on each pass, because Apply hid the panel at the end of the last one.
        Show();
        Step(c.step);
        // Values that no case expects, so a number Apply failed to write or reset would show up.
        record_.up.DirVal = 77;
        record_.down.moveX = record_.down.moveY = 55;
        record_.down.grpStart = record_.down.grpEnd = record_.down.grpHop = 66;
        record_.down.spare = 9;
        // Every field holds a number, whatever the step.
        const char *texts[8] = {"4", "150", "-300", "1200", "2", "9", "100", "7"};
        // The index is the field number: 0 is go-to, 1 to 5 belong to kPlaySeq in the order
        // repeat, move x, move y, start, end, and 6 and 7 are kPlayAll's repeat and distance.
        for (int f = 0; f < 8; ++f)
            SetText(f, texts[f]);
        Click(kApply);
        EXPECT_FALSE(IsWindowVisible(panel_));
        EXPECT_EQ(record_.up.Dir, c.step);
        EXPECT_EQ(record_.up.DirVal, c.dirVal);
        EXPECT_EQ(record_.down.moveX, c.moveX);
        EXPECT_EQ(record_.down.moveY, c.moveY);
        EXPECT_EQ(record_.down.grpStart, c.start);
        EXPECT_EQ(record_.down.grpEnd, c.end);
        EXPECT_EQ(record_.down.grpHop, c.hop);
        EXPECT_EQ(record_.down.spare, 0);
        EXPECT_EQ(record_.up.uType, 6) << "the action stays";
    }
}

TEST_F(GroupActionPanel, StepButtonsPreviewTheirNumbersAndEnableTheirFields) {
    struct Case {
        int step;
        std::vector<int> enabled;
    };
    const Case cases[] = {
        {kFirst, {}}, {kPrev, {}},     {kNext, {}},        {kLast, {}},
        {kGoTo, {0}}, {kGroupAll, {}}, {kPlayAll, {6, 7}}, {kPlaySeq, {1, 2, 3, 4, 5}},
    };
    EditModeWithTotal(5);
    // Set only once, so the first step's click is the one that proves pageNum is cleared.
    record_.up.pageNum = 12;
    Show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        Step(c.step);
        EXPECT_EQ(record_.up.Dir, c.step);
        EXPECT_EQ(record_.up.pageNum, 0);
        std::vector<int> enabled;
        for (int f = 0; f < kObjListFieldCount; ++f) {
            const bool on = IsWindowEnabled(ObjListFieldWindow(f)) != FALSE;
            if (on)
                enabled.push_back(f);
            // Only the first eight fields have a spin button, and each must be enabled or disabled
            // together with its field.
            if (f < 8) {
                EXPECT_EQ(IsWindowEnabled(ObjListSpin(f)) != FALSE, on) << "spin " << f;
            }
        }
        EXPECT_EQ(enabled, c.enabled);
        // The go-to field previews the object the step leads to even though it is disabled: 1 for
        // the first, and the count 5 for the last.
        const char *preview = c.step == kFirst ? "1" : c.step == kLast ? "5" : nullptr;
        if (preview) {
            EXPECT_EQ(Text(kObjListGoTo), preview);
        }
        if (c.step == kPlaySeq) {
            EXPECT_EQ(Text(kObjListEnd), "5");
        }
    }
}

TEST_F(GroupActionPanel, TabStaysWithinTheStepsFields) {
    struct Case {
        int step;
        std::vector<int> order; // from the first, Tab after Tab
    };
    // Each list ends where it began, which shows the wrap. With kGoTo the only field is 0, so Tab
    // returns to it.
    const Case cases[] = {
        {kGoTo, {0, 0}},
        {kPlayAll, {6, 7, 6}},
        {kPlaySeq, {1, 2, 3, 4, 5, 1}},
    };
    Show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        Step(c.step);
        SetFocus(ObjListFieldWindow(c.order[0]));
        for (size_t i = 1; i < c.order.size(); ++i) {
            // Sent to whichever window has the focus, so each Tab continues from where the
            // previous one landed.
            SendMessageA(GetFocus(), WM_CHAR, VK_TAB, 1);
            EXPECT_EQ(ObjListFocusedField(), c.order[i]) << "tab " << i;
            EXPECT_EQ(GetFocus(), ObjListFieldWindow(c.order[i]));
            DWORD from = 0, to = 0;
            SendMessageA(GetFocus(), EM_GETSEL, WPARAM(&from), LPARAM(&to));
            EXPECT_EQ(from, 0u);
            EXPECT_EQ(to, DWORD(Text(c.order[i]).size())) << "the whole number selected";
        }
    }
}

TEST_F(GroupActionPanel, VisibilityListStoresThePickedOperation) {
    Show();
    RECT panel;
    GetWindowRect(panel_, &panel);
    struct Way {
        const char *name;
        int item;    // the item clicked, -1 none
        bool useEsc; // else the right button when no item
        int visib;   // afterwards
    };
    // The order matters, because the ways share one record. Item 2 is stored first, so the two
    // ways of dismissing the list must leave 2 behind. The right click lands on item 0, so a
    // wrongly accepted pick would give 0.
    const Way ways[] = {
        {"item 2", 2, false, 2}, {"Esc", -1, true, 2},    {"right button", -1, false, 2},
        {"item 3", 3, false, 3}, {"item 0", 0, false, 0},
    };
    for (const Way &w : ways) {
        SCOPED_TRACE(w.name);
        Click(kVisibility);
        HWND list = ObjListDropList();
        ASSERT_NE(list, HWND(0));
        RECT at;
        GetWindowRect(list, &at);
        EXPECT_EQ(at.left, kPanelX + 153);
        EXPECT_EQ(at.top, kPanelY + 229 + 30);
        // 120 high holds four items of 30. The clicks below aim at the middle of an item, so item
        // 3 is hit at 3 * 30 + 15 = 105.
        EXPECT_EQ(at.right - at.left, 120);
        EXPECT_EQ(at.bottom - at.top, 120);
        EXPECT_TRUE(SameRect(Clip(), at)) << "the list holds the pointer";
        if (w.item >= 0)
            TestClick(at.left + 60, at.top + w.item * 30 + 15);
        else if (w.useEsc)
            TestKey(VK_ESCAPE);
        else
            TestClick(at.left + 60, at.top + 15, 1);
        TestPumpUntilIdle();
        EXPECT_EQ(ObjListDropList(), HWND(0));
        // The handle was saved before the list closed, so this shows that the window itself is
        // gone, not just the panel's note of it.
        EXPECT_FALSE(IsWindow(list));
        EXPECT_EQ(record_.up.visib, w.visib);
        EXPECT_TRUE(SameRect(Clip(), panel)) << "the panel holds the pointer again";
        EXPECT_TRUE(IsWindowVisible(panel_)) << "Esc in the list closes only the list";
    }
}

TEST_F(GroupActionPanel, CancelPutsTheWholeRecordBackFromTheSnapshot) {
    record_.up.uType = 0;
    record_.up.Dir = 3;
    // Replaces the snapshot from setup with one holding action 0. The step is 3, a known one, so
    // painting has no reason to change it.
    CopyLinkSet(&LinkPanelSnapshot, &record_);
    ObjectLinkRecord before;
    // Copies raw bytes, padding included, because the check below uses memcmp and a plain
    // assignment need not copy padding.
    std::memcpy(&before, &record_, sizeof before);
    record_.up.uType = 6; // GRP chosen in the link panel
    struct Way {
        const char *name;
        void (*close)();
    };
    RECT screen;
    // With no confinement in force, the clip rectangle is the whole screen, the value to expect
    // once the panel lets the pointer go.
    ClipCursor(nullptr);
    GetClipCursor(&screen);
    const Way ways[] = {
        {"Cancel", [] { Click(kCancel); }},
        {"Esc on the panel", [] { TestKey(VK_ESCAPE); }},
        {"Esc in a field",
         [] {
             SetFocus(ObjListFieldWindow(kObjListSeqRepeat));
             Type(kObjListSeqRepeat, "42");
             TestKey(VK_ESCAPE);
         }},
    };
    for (const Way &w : ways) {
        SCOPED_TRACE(w.name);
        // The previous way put the action back to 0, so it is chosen again before each pass.
        record_.up.uType = 6;
        Show();
        SetFocus(panel_);
        Step(kPlaySeq);
        SetLinkTargetGroup(G(3));
        Type(kObjListMoveX, "-12");
        Click(kVisibility);
        // This Esc closes only the list. The panel must still be open for the way under test.
        TestKey(VK_ESCAPE);
        // Gives the focus to the panel so that Esc goes there; the third way then moves it into a
        // field itself.
        SetFocus(panel_);
        w.close();
        TestPumpUntilIdle();
        EXPECT_FALSE(IsWindowVisible(panel_));
        EXPECT_EQ(std::memcmp(&record_, &before, sizeof before), 0) << "every byte, the action included";
        EXPECT_TRUE(SameRect(Clip(), screen)) << "the pointer is free";
    }
}

// The whole way: the link panel opened on a record, GRP choosing the group action and showing
// this panel over it, group values edited, then Cancel here.
TEST_F(GroupActionPanel, CancelAfterGrpInTheLinkPanelGivesBackTheRecordAsItWasOpened) {
    RegisterLinkWnd(PlatInstance());
    HWND link = CreateLinkWnd(PlatInstance(), main_);
    ASSERT_NE(link, HWND(0));
    const HWND savedLink = PanelWindows[kPanelLinkWnd];
    PanelWindows[kPanelLinkWnd] = link;
    PanelObject = 0;
    ObjectLinkRecord opened;
    InitObjectLinkRecord(&opened);
    opened.up.uType = 4; // End
    EffectSet effects{};
    ASSERT_EQ(OpenLinkPanel(&opened, &effects), 1);
    TestPumpUntilIdle();
    ObjectLinkRecord before;
    // Copied after opening, so the comparison starts from the record as the open link panel holds
    // it.
    std::memcpy(&before, &opened, sizeof before);

    TestClick(kPanelX + 94 + 22, 200 + 85 + 17); // GRP
    TestPumpUntilIdle();
    EXPECT_EQ(opened.up.uType, 6);
    ASSERT_TRUE(IsWindowVisible(panel_));
    RECT at;
    GetWindowRect(panel_, &at);
    EXPECT_EQ(at.left, kPanelX);
    EXPECT_EQ(at.top, kPanelY);
    // The panel now edits this test's own record, not the fixture's. Teardown resets the pointer.
    EXPECT_EQ(LinkPanelRecord, &opened);
    Step(kPlaySeq);
    SetLinkTargetGroup(G(3));
    Type(kObjListMoveY, "33");
    EXPECT_EQ(opened.down.moveY, 33);
    Click(kCancel);
    EXPECT_FALSE(IsWindowVisible(panel_));
    EXPECT_TRUE(IsWindowVisible(link)) << "the link panel stays open on the record";
    EXPECT_EQ(std::memcmp(&opened, &before, sizeof before), 0);

    TestClick(kPanelX + 147 + 60, 200 + 472 + 15); // the link panel's Cancel
    TestPumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(link));
    // The local record owns its blocks, and they are freed only after the link panel has closed
    // and stopped using it.
    FreeLinkRecordSounds(&opened);
    FreeLinkTailBlock(&opened.up);
    PanelWindows[kPanelLinkWnd] = savedLink;
}

TEST(GroupActionPanelPictures, EveryPictureThePanelDrawsIsShipped) {
    std::vector<std::string> shipped;
    for (const MenuResEntry &e : kMenuResTable)
        for (const std::string &name : MenuResFileNames(e))
            shipped.push_back(name);
    const std::vector<std::string> names = ObjListPictureNames();
    // 14 + 36 + 12 = 62 names. The fixed count keeps an empty or shortened list from passing the
    // loop below unnoticed.
    EXPECT_EQ(names.size(), 14u + 12u * 3u + 4u * 3u);
    for (const std::string &name : names)
        EXPECT_NE(std::find(shipped.begin(), shipped.end(), name), shipped.end()) << name;
}

} // namespace
