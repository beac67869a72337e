// The group picker and the group commands: each command on one group, on two and on the
// selection, undone and redone as one step; the picker's choosing by mouse in its three modes;
// the preselection; Esc; the pointer held while it is open; the canvas's number keys.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "edit/edit_panels.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "render/surfaces.h"

namespace {

// Screen position of the picker's top left corner. ScreenOf adds it to the button table's
// coordinates, and ButtonTableMatchesTheWindow checks it against the real window.
constexpr int kPickerLeft = 738;
constexpr int kPickerTop = 79;

// A copy of what the group commands can change in one object, compared by value before and after
// an undo. The object's x serves as its name, so a vector of these also records the chain order.
struct ObjectState {
    int id; // the object's x
    uint16_t flags;
    uint16_t mask;
    std::vector<uint16_t> chars;
    bool operator==(const ObjectState &o) const {
        return id == o.id && flags == o.flags && mask == o.mask && chars == o.chars;
    }
};
// Lets gtest print a failed comparison readably, with flags and masks in hex. std::hex stays in
// force on the stream, hence the std::dec before the character flags.
std::ostream &operator<<(std::ostream &out, const ObjectState &s) {
    out << "{" << s.id << " f" << std::hex << s.flags << " g" << s.mask << std::dec;
    for (uint16_t c : s.chars)
        out << " c" << c;
    return out << "}";
}

// Chain order, flags (without the selected bit unless asked), masks and character flags.
std::vector<ObjectState> Snapshot(bool withSelection) {
    std::vector<ObjectState> out;
    // The same bit mask filters object and character flags, so leaving out the selection drops it
    // from both, for a character-mode line as well.
    const uint16_t keep = withSelection ? 0xFFFF : static_cast<uint16_t>(~ObjectSelected);
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
        LockedBlock<ObjectRecord> o(h);
        ObjectState s{o->x, static_cast<uint16_t>(o->flags & keep), o->groupMask, {}};
        for (HGLOBAL c = o->firstChar; c;) {
            LockedBlock<CharAttrRecord> ch(c);
            s.chars.push_back(static_cast<uint16_t>(ch->charFlags & keep));
            // The next handle is read while the current character block is still locked.
            c = ch->next;
        }
        out.push_back(s);
    }
    return out;
}

std::vector<int> Order() {
    std::vector<int> out;
    for (const ObjectState &s : Snapshot(true))
        out.push_back(s.id);
    return out;
}

// Builds an unlinked object named by its x; the caller has to link it into the page. Neighbouring
// ids lie one unit apart with a size of 20, so the objects of a page overlap.
HGLOBAL MakeObject(int id, uint16_t mask, uint16_t flags) {
    HGLOBAL handle = AllocRecordBlock<ObjectRecord>();
    LockedBlock<ObjectRecord> o(handle);
    o->kind = ObjectShapeA;
    o->groupMask = mask;
    o->flags = flags;
    o->x = static_cast<int16_t>(id);
    o->y = static_cast<int16_t>(10 + id);
    o->width = 20;
    o->height = 20;
    return handle;
}

// A text line selected character by character, three characters.
HGLOBAL MakeCharLine(int id, uint16_t mask) {
    HGLOBAL line = MakeObject(id, mask, 0);
    LockedBlock<ObjectRecord> o(line);
    o->kind = ObjectText;
    o->drawMode = 0;
    HGLOBAL *link = &o->firstChar;
    for (int i = 0; i < 3; i++) {
        HGLOBAL c = AllocRecordBlock<CharAttrRecord>();
        LockedBlock<CharAttrRecord> ch(c);
        const int16_t metrics[6] = {0, 10, 8, 2, 10, 0};
        std::memcpy(ch->cellMetrics, metrics, sizeof metrics);
        ch->charCode = static_cast<uint16_t>('A' + i);
        *link = c;
        link = &ch->next;
    }
    // Runs after the three characters are linked, because the line's metrics are worked out from
    // them.
    RecalcTextLineMetrics(o.get());
    return line;
}

// The mask bit of a group: G(3) is 8 and G(10) is 1024. Bit 0, the value 1, marks an object in no
// group.
uint16_t G(int group) {
    return static_cast<uint16_t>(1u << group);
}

// Window procedure of the test canvas: timer messages go to the canvas timer code and the rest to
// the canvas input dispatcher, so number keys take the real input path.
LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        RunCanvasTimer(window, wParam);
        return 0;
    }
    return DispatchCanvasInput(window, message, wParam, lParam);
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Fixture for the picker and the group commands: a main window, a canvas and the real picker on a
// headless screen, over a page of fifteen objects. Tests call Apply to run a command directly, or
// OpenFor and Click to go through the picker; both ways work on the same page and undo globals.
class GroupPicker : public ::testing::Test {
  protected:
    void SetUp() override {
        TestStartHeadless();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "PickerTestMain";
        RegisterClassA(&wc);
        wc.lpfnWndProc = CanvasProc;
        wc.lpszClassName = "PickerTestCanvas";
        RegisterClassA(&wc);
        main_ = CreateWindowExA(0, "PickerTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                PlatInstance(), nullptr);
        canvas_ = CreateWindowExA(0, "PickerTestCanvas", "", WS_CHILD | WS_VISIBLE, 45, 157, 640, 480, main_,
                                  0, PlatInstance(), nullptr);
        RegisterGrupSubWnd(PlatInstance());
        picker_ = CreateGrupSubWnd(PlatInstance(), main_);
        ASSERT_NE(picker_, HWND(0));
        // The picker functions called in these tests take no window argument, so the module must
        // know the window created here as its picker.
        ASSERT_EQ(GroupPickerWindow(), picker_);
        savedCanvas_ = EditCanvasWindow;
        EditCanvasWindow = canvas_;
        savedObjList_ = PanelWindows[kPanelObjListWnd];
        savedNavigator_ = PanelWindows[kPanelGrupNavWnd];
        ClearUndoHistory();
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PageSize = SIZE{640, 480};
        CurrentPageNumber = 1;
        // 2047 has bits 0 to 10 set: the objects of no group and groups 1 to 10 are all in view.
        GroupViewMask = 2047;
        SelectionCount = 0;
        SelectionRect = RECT{0, 0, 0, 0};
        PanelObject = 0;
        HotObject = 0;
        PageModified = 0;
        EditReady = 0;
        GroupCommandNumber = 0;
        for (int &m : NumberKeyMode)
            m = 0;
        SetGroupPickerMoveMode(0);
        ResetDirtyRects();
        MakePage();
        // Recorded last, on the finished page, so that the history has a base entry. An undo that
        // ends on this entry has taken back everything a test did, which is what UndoBackAtMarker
        // asks.
        RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0); // the page marker
    }
    void TearDown() override {
        // Closed before the page and the saved window handles change, so a test that failed with
        // the picker open does not leave it working on them.
        CloseGroupPicker();
        SetGroupPickerMoveMode(0);
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        SelectionCount = 0;
        GroupCommandNumber = 0;
        CanvasModifierWord = 0;
        EditCanvasWindow = savedCanvas_;
        PanelWindows[kPanelObjListWnd] = savedObjList_;
        PanelWindows[kPanelGrupNavWnd] = savedNavigator_;
        TestStop();
    }

    // Objects named by their x: groups 1 to 10 and none; group 3 has three members (one a
    // character-mode line), group 4 two, no group two. Some are hidden, locked or followed
    // before any command.
    void MakePage() {
        // An object's place in this list equals its id, so Order() starts as 0 to 14, with 0 the
        // head of the chain and 14 the tail.
        objects_ = {
            MakeObject(0, G(3), ObjectHidden),
            MakeObject(1, 1, 0),
            MakeObject(2, G(1), 0),
            MakeCharLine(3, G(3)),
            MakeObject(4, G(2), ObjectHidden),
            MakeObject(5, G(4), ObjectFollowed),
            MakeObject(6, G(5), ObjectLocked),
            MakeObject(7, G(4), ObjectFollowed | ObjectLocked),
            MakeObject(8, G(6), 0),
            MakeObject(9, 1, ObjectHidden),
            MakeObject(10, G(7), 0),
            MakeObject(11, G(8), 0),
            MakeObject(12, G(9), 0),
            MakeObject(13, G(10), 0),
            MakeObject(14, G(3), 0),
        };
        for (size_t i = 0; i < objects_.size(); i++) {
            LockedBlock<ObjectRecord> o(objects_[i]);
            o->next = i + 1 < objects_.size() ? objects_[i + 1] : 0;
        }
        CurrentPage.objectHead = objects_[0];
    }
    // Searches the current chain instead of indexing objects_, so an id is found wherever a
    // command or an undo has put the object. Gives 0 for an id not on the page.
    HGLOBAL ById(int id) {
        for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
            LockedBlock<ObjectRecord> o(h);
            if (o->x == id)
                return h;
        }
        return 0;
    }
    // Clears before it sets, so a bit named in both arguments ends up set. It leaves the selection
    // bounds alone; tests that need them call UpdateSelectionBounds afterwards.
    void SetFlags(int id, uint16_t set, uint16_t clear = 0) {
        LockedBlock<ObjectRecord> o(ById(id));
        ClearObjectFlags(o.get(), clear);
        SetObjectFlags(o.get(), set);
    }
    uint16_t FlagsOf(int id) {
        LockedBlock<ObjectRecord> o(ById(id));
        return o->flags;
    }
    uint16_t MaskOf(int id) {
        LockedBlock<ObjectRecord> o(ById(id));
        return o->groupMask;
    }
    // The ids whose mask is one of the masks (0: the selected ones).
    std::vector<int> Members(const std::vector<uint16_t> &masks) {
        std::vector<int> out;
        for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
            LockedBlock<ObjectRecord> o(h);
            for (uint16_t m : masks)
                if (m == 0 ? (o->flags & ObjectSelected) != 0 : o->groupMask == m) {
                    out.push_back(o->x);
                    break;
                }
        }
        return out;
    }
    // What the picker's Apply and the number keys do: one call per mask, flags on the first
    // and the last.
    static void Apply(int command, const std::vector<uint16_t> &masks) {
        // For {8, 16} the first call has the first flag set and the last flag clear, and the
        // second call the reverse; a single mask has both set. The flags are what let several
        // calls form one undo step, so they must be set anew before each call.
        GroupCommandNumber = command;
        for (size_t i = 0; i < masks.size(); i++) {
            GroupCommandFirstGroup = i == 0;
            GroupCommandLastGroup = i + 1 == masks.size();
            ApplyGroupCommand(masks[i]);
        }
    }
    static const ButtonEntry &Button(int id) { return GrupSubWndButtonTableInfo().rows[id - 1]; }
    // Looks at all sixteen buttons, not just the cells, so a command button left switched on would
    // show up as an unexpected id.
    static std::vector<int> Chosen() {
        std::vector<int> out;
        for (int id = 1; id <= 16; id++)
            if (Button(id).state)
                out.push_back(id);
        return out;
    }
    // Centre of a button in screen coordinates. Cell 1 sits at (36, 120) in the table, so its
    // corner is at 738 + 36 = 774 and 79 + 120 = 199, and half its size is added to that.
    static POINT ScreenOf(int id) {
        const ButtonEntry &b = Button(id);
        return POINT{kPickerLeft + b.x + b.width / 2, kPickerTop + b.y + b.height / 2};
    }
    static void Click(int id) {
        const POINT p = ScreenOf(id);
        TestClick(p.x, p.y);
    }
    static void CtrlClick(int id) {
        // The key goes to the window that has the keyboard, so the picker must be open. Ctrl is
        // released again at the end, and a later Click is a plain one.
        TestKeyDown(VK_CONTROL);
        Click(id);
        TestKeyUp(VK_CONTROL);
    }
    void OpenFor(int command) {
        // The number and the mode must be set before the picker is shown, because it keeps the
        // command it was opened for; ApplyRunsTheCommandThePickerOpenedForOnEachChosenGroup
        // changes the number afterwards and still gets the first one.
        GroupCommandNumber = command;
        SetGroupPickerMoveMode(command == 11);
        ShowGroupPicker();
        TestPumpUntilIdle();
    }
    // True when the current undo entry is the one SetUp recorded, recognised by its undo kind 1. A
    // null record counts as not being at the marker.
    bool UndoBackAtMarker() { return UndoRecordOf(UndoCurrent) && UndoRecordOf(UndoCurrent)->undo.kind == 1; }
    RECT PickerScreenRect() {
        RECT r;
        GetWindowRect(picker_, &r);
        return r;
    }
    static bool SameRect(const RECT &a, const RECT &b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    // The pointer's clip rectangle is global to the screen, not tied to a window; with no clip set
    // it is the whole screen.
    static RECT Clip() {
        RECT r;
        GetClipCursor(&r);
        return r;
    }

  public:
    // Public because the closing lambdas in the pointer test reach picker_ through a plain
    // GroupPicker pointer, which protected access does not allow from a derived test class.
    HWND main_ = 0, canvas_ = 0, picker_ = 0;

  protected:
    HWND savedCanvas_ = 0, savedObjList_ = 0, savedNavigator_ = 0;
    std::vector<HGLOBAL> objects_;
};

// ---- The commands and their undo -------------------------------------------------------------
struct CommandCase {
    // Becomes the last part of the gtest name, so it must be unique in the table and hold letters,
    // digits or underscores.
    const char *name;
    int command;
    std::vector<uint16_t> masks; // {0}: the selection
    bool exactSelection;         // Undo and Redo give back the selected bits too
};

std::ostream &operator<<(std::ostream &out, const CommandCase &c) {
    return out << c.name;
}

const std::vector<uint16_t> kOne = {8};     // group 3
const std::vector<uint16_t> kTwo = {8, 16}; // groups 3 and 4
const std::vector<uint16_t> kSelection = {0};

// Commands 1 to 10 each run on one group, on two groups and on the selection. For command 11 the
// mask is the destination, and the objects moved are the selected ones. Where exactSelection is
// false, the comparison after Undo and Redo ignores the selected bits.
const CommandCase kCommandCases[] = {
    {"SelectOne", 1, kOne, true},
    {"SelectTwo", 1, kTwo, true},
    {"SelectSelection", 1, kSelection, false},
    {"DeselectOne", 2, kOne, true},
    {"DeselectTwo", 2, kTwo, true},
    {"DeselectSelection", 2, kSelection, true},
    {"HideOne", 3, kOne, false},
    {"HideTwo", 3, kTwo, false},
    {"HideSelection", 3, kSelection, false},
    {"ShowOne", 4, kOne, false},
    {"ShowTwo", 4, kTwo, false},
    {"ShowSelection", 4, kSelection, false},
    {"LockOne", 5, kOne, false},
    {"LockTwo", 5, kTwo, false},
    {"LockSelection", 5, kSelection, false},
    {"UnlockOne", 6, kOne, false},
    {"UnlockTwo", 6, kTwo, false},
    {"UnlockSelection", 6, kSelection, false},
    {"TopOne", 7, kOne, false},
    {"TopTwo", 7, kTwo, false},
    {"TopSelection", 7, kSelection, false},
    {"BottomOne", 8, kOne, false},
    {"BottomTwo", 8, kTwo, false},
    {"BottomSelection", 8, kSelection, false},
    {"UpOne", 9, kOne, false},
    {"UpTwo", 9, kTwo, false},
    {"UpSelection", 9, kSelection, false},
    {"DownOne", 10, kOne, false},
    {"DownTwo", 10, kTwo, false},
    {"DownSelection", 10, kSelection, false},
    {"MoveToGroup", 11, {G(5)}, true},
    {"MoveToNoGroup", 11, {1}, true},
};

class GroupCommand : public GroupPicker, public ::testing::WithParamInterface<CommandCase> {};

// One run per table row: prepare the objects so that the command has something to change, take
// snapshots, apply, check the flags or the order, then undo and redo once each and compare with
// the snapshots.
TEST_P(GroupCommand, OneUndoGivesEverythingBackAndOneRedoRepeatsIt) {
    const CommandCase &c = GetParam();
    // Command 11 counts as a selection case although its masks are not {0}, since its mask says
    // where the objects go and not which ones they are.
    const bool selection = c.masks == kSelection || c.command == 11;
    // The selection cases act on objects 1, 5 and 14 (no group, group 4, group 3).
    if (selection)
        for (int id : {1, 5, 14})
            SetFlags(id, ObjectSelected);
    else if (c.command == 2)
        for (int id : Members(c.masks))
            SetFlags(id, ObjectSelected);
    // Worked out before the command runs: deselecting or changing a group would alter what Members
    // finds afterwards.
    const std::vector<int> targets = Members(selection ? kSelection : c.masks);
    ASSERT_FALSE(targets.empty());
    // Show needs hidden targets and, further down, Unlock needs locked ones; otherwise the command
    // could leave the page as it was and the later check for a change would fail.
    if (c.command == 4)
        for (int id : targets)
            SetFlags(id, ObjectHidden);
    if (c.command == 6)
        for (int id : targets)
            SetFlags(id, ObjectLocked);
    UpdateSelectionBounds();
    // Taken after all the preparation, so that the undo is measured against the state the command
    // really started from.
    const std::vector<ObjectState> before = Snapshot(c.exactSelection);
    const std::vector<int> orderBefore = Order();

    Apply(c.command, c.masks);
    EXPECT_EQ(PageModified, 1);
    const std::vector<ObjectState> after = Snapshot(c.exactSelection);
    // A second snapshot with the selected bits, used after the redo in the cases where the
    // selection must come back as well.
    const std::vector<ObjectState> afterAll = Snapshot(true);
    for (int id : targets) {
        const uint16_t f = FlagsOf(id);
        switch (c.command) {
        case 1:
            EXPECT_TRUE(f & ObjectSelected) << id;
            break;
        case 2:
            EXPECT_FALSE(f & ObjectSelected) << id;
            break;
        case 3:
            // Hiding leaves its targets selected, while Show and Lock below leave theirs
            // deselected. The combined masks check both bits at once.
            EXPECT_EQ(f & (ObjectSelected | ObjectHidden), ObjectSelected | ObjectHidden) << id;
            break;
        case 4:
            EXPECT_EQ(f & (ObjectSelected | ObjectHidden), 0) << id;
            break;
        case 5:
            EXPECT_EQ(f & (ObjectSelected | ObjectLocked), ObjectLocked) << id;
            break;
        case 6:
            EXPECT_FALSE(f & ObjectLocked) << id;
            break;
        case 11:
            EXPECT_EQ(MaskOf(id), c.masks[0]) << id;
            break;
        default:
            break;
        }
    }
    // Commands 7 to 10 change the chain and not the flags checked above, so for them the evidence
    // is a different order.
    if (c.command >= 7 && c.command <= 10) {
        EXPECT_NE(Order(), orderBefore);
    } else if (!(c.command == 1 && selection)) { // selecting the selection only re-marks it
        EXPECT_NE(after, before);
    }

    UndoStep();
    EXPECT_EQ(Snapshot(c.exactSelection), before);
    EXPECT_EQ(Order(), orderBefore);
    EXPECT_TRUE(UndoBackAtMarker()) << "one Undo takes the whole command back";

    RedoStep();
    EXPECT_EQ(Snapshot(c.exactSelection), after);
    if (c.exactSelection || c.command == 5) {
        EXPECT_EQ(Snapshot(true), afterAll) << "the selection comes back too";
    }
    // Nothing may follow the current entry after one redo; a remaining entry would mean that part
    // of the command still waits for another Redo.
    EXPECT_FALSE(UndoRecordOf(UndoCurrent)->next) << "one Redo repeats the whole command";
}

INSTANTIATE_TEST_SUITE_P(Commands, GroupCommand, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase> &info) { return info.param.name; });

TEST_F(GroupPicker, TwoGroupsHiddenInOneApplyAreOneUndoGroupWithIndexAndRemaining) {
    Apply(3, kTwo);
    std::vector<std::pair<int, int>> halves; // (undo index, redo remaining), oldest first
    // Starts behind the marker. Objects 3, 14, 5 and 7 give four steps. The undo side counts 0 to
    // 3 and the redo side 3 to 0, so each half says how many more steps belong to the group in its
    // own direction: undoing from the newest leaves 3, redoing from the oldest leaves 3.
    for (HGLOBAL h = UndoRecordOf(UndoHead)->next; h; h = UndoRecordOf(h)->next)
        halves.push_back({UndoRecordOf(h)->undo.stepsLeft, UndoRecordOf(h)->redo.stepsLeft});
    // Object 0 was hidden already: no step for it.
    const std::vector<std::pair<int, int>> expected = {{0, 3}, {1, 2}, {2, 1}, {3, 0}};
    EXPECT_EQ(halves, expected);
}

TEST_F(GroupPicker, UpAndDownMoveEachMemberOneLevel) {
    // Up means towards the head of the chain. For command 9 on group 3, object 3 changes places
    // with 2 and object 14 with 13, while 0 has nothing before it. For command 10 on group 4, 5
    // passes 6 and 7 passes 8.
    struct Case {
        int command;
        uint16_t mask;
        std::vector<int> order;
    };
    // Group 3 is 0 (the head), 3 and 14; group 4 is 5 and 7.
    const Case cases[] = {
        {9, G(3), {0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 13}}, // the head stays
        {9, G(4), {0, 1, 2, 3, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14}},
        {10, G(3), {1, 0, 2, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}, // the tail stays
        {10, G(4), {0, 1, 2, 3, 4, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " on " + std::to_string(c.mask));
        const std::vector<int> before = Order();
        Apply(c.command, {c.mask});
        EXPECT_EQ(Order(), c.order);
        // Brings the starting order back, so that each case is independent of the ones before it.
        UndoStep();
        EXPECT_EQ(Order(), before);
    }
}

TEST_F(GroupPicker, MembersHeldAtTheEndsAreSteppedOverAndOneUndoGivesTheOrderBack) {
    // Group 9 becomes 12, 13 and 14, the last three; group 1 becomes 0, 1 and 2, the first.
    for (int id : {13, 14})
        LockedBlock<ObjectRecord>(ById(id))->groupMask = G(9);
    for (int id : {0, 1})
        LockedBlock<ObjectRecord>(ById(id))->groupMask = G(1);
    const std::vector<int> before = Order();
    // Object 14 is the tail and cannot go down. 13 then passes it, giving 12, 14, 13, and 12
    // passes it too, giving 14, 12, 13. The held member is stepped over instead of blocking the
    // others.
    Apply(10, {G(9)});
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 12, 13}));
    UndoStep();
    EXPECT_EQ(Order(), before);
    RedoStep();
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 12, 13}));
    UndoStep();
    // The mirror case at the head: 0 stays, 1 passes it to give 1, 0, 2, and 2 passes it to give
    // 1, 2, 0. The undo just before restores the order this result depends on.
    Apply(9, {G(1)});
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    UndoStep();
    EXPECT_EQ(Order(), before);
}

TEST_F(GroupPicker, MoveToWithoutSelectionChangesNothing) {
    const std::vector<ObjectState> before = Snapshot(true);
    // Comparing the handle of the current entry shows that no undo step was recorded, not even an
    // empty one.
    const HGLOBAL current = UndoCurrent;
    Apply(11, {G(5)});
    EXPECT_EQ(Snapshot(true), before);
    EXPECT_EQ(UndoCurrent, current);
}

TEST_F(GroupPicker, MoveToKeepsTheWholeFlagWordThroughUndo) {
    // Object 7 is followed and locked from the start. With the selected bit added, its flag word
    // holds three bits that the move and its undo must carry along unchanged.
    SetFlags(7, ObjectSelected);
    ASSERT_EQ(FlagsOf(7), ObjectSelected | ObjectFollowed | ObjectLocked);
    Apply(11, {G(9)});
    EXPECT_EQ(MaskOf(7), G(9));
    UndoStep();
    EXPECT_EQ(MaskOf(7), G(4));
    EXPECT_EQ(FlagsOf(7), ObjectSelected | ObjectFollowed | ObjectLocked);
    RedoStep();
    EXPECT_EQ(MaskOf(7), G(9));
    EXPECT_EQ(FlagsOf(7), ObjectSelected | ObjectFollowed | ObjectLocked);
}

TEST_F(GroupPicker, CommandTwelveAndUnknownCommandsLeaveTheObjectsAlone) {
    const std::vector<ObjectState> before = Snapshot(true);
    // Command 12 opens the navigator and the other numbers name no command. Both the group path
    // and the selection path are tried, and neither may add an undo entry.
    for (int command : {0, 12, 13, -1}) {
        Apply(command, kTwo);
        Apply(command, kSelection);
    }
    EXPECT_EQ(Snapshot(true), before);
    EXPECT_TRUE(UndoBackAtMarker());
}

TEST_F(GroupPicker, MasksOfSeveralBitsOrPastTheTenthGroupStayInBounds) {
    LockedBlock<ObjectRecord>(ById(8))->groupMask = 0x0C;    // two groups
    LockedBlock<ObjectRecord>(ById(10))->groupMask = 0xF800; // past the tenth
    for (uint16_t mask : {uint16_t(0x0C), uint16_t(0xF800), uint16_t(0xFFFF)})
        for (int command = 1; command <= 11; command++)
            Apply(command, {mask});
    SetFlags(8, ObjectSelected);
    // The common mask comes back as stored, with both of its bits, and is not reduced to one
    // group.
    EXPECT_EQ(GetSelectedObjectsCommonGroupMask(), 0x0C);
    UndoAllSteps();
    SetGroupPickerMoveMode(1);
    // The order of the masks matters. 0x0C goes first and its lowest bit chooses cell 2; 0xF800,
    // 0x800 and 0 match no cell and leave that choice standing, so the expected result is {2} each
    // time.
    for (uint16_t mask : {uint16_t(0x0C), uint16_t(0xF800), uint16_t(0x800), uint16_t(0)}) {
        PreselectGroupPickerCell(mask);
        const std::vector<int> chosen = Chosen();
        EXPECT_LE(chosen.size(), 1u);
        EXPECT_EQ(chosen, std::vector<int>{2}) << "no cell but group 2's: the choice stays";
    }
}

// ---- The common group and the preselection ------------------------------------------------
TEST_F(GroupPicker, CommonGroupMaskOfTheSelection) {
    struct Case {
        std::vector<int> selected;
        uint16_t mask;
    };
    // 0 means that the selected objects share no group, or that nothing is selected. It differs
    // from 1, the answer when they are all in no group, as objects 1 and 9 are.
    const Case cases[] = {
        {{}, 0}, {{5}, G(4)}, {{5, 7}, G(4)}, {{5, 0}, 0}, {{1, 9}, 1}, {{2}, G(1)},
    };
    for (const Case &c : cases) {
        for (int id = 0; id < 15; id++)
            SetFlags(id, 0, ObjectSelected);
        for (int id : c.selected)
            SetFlags(id, ObjectSelected);
        EXPECT_EQ(GetSelectedObjectsCommonGroupMask(), c.mask) << c.selected.size();
    }
    GroupViewMask = static_cast<uint16_t>(2047 & ~G(4));
    SetFlags(0, ObjectSelected);
    EXPECT_EQ(GetSelectedObjectsCommonGroupMask(), 0) << "objects out of view are not selected ones";
    GroupViewMask = 2047;
}

TEST_F(GroupPicker, PreselectionChoosesTheCommonGroupOrTheNoGroupCell) {
    // The picker stays closed here: the preselection works on the button states, which Chosen
    // reads without a visible window. In this mode each choice replaces the one before.
    SetGroupPickerMoveMode(1);
    PreselectGroupPickerCell(G(4));
    EXPECT_EQ(Chosen(), std::vector<int>{4});
    PreselectGroupPickerCell(1);
    EXPECT_EQ(Chosen(), std::vector<int>{16});
    PreselectGroupPickerCell(G(10));
    EXPECT_EQ(Chosen(), std::vector<int>{10});
}

// ---- The picker by mouse ------------------------------------------------------------------------
TEST_F(GroupPicker, NormalModeClicksCtrlClicksAndTheTwoChoiceButtons) {
    // Command 3 opens the picker in its normal mode, where several cells can be chosen. The clicks
    // below build on each other, so each expected set includes what the earlier clicks left.
    OpenFor(3);
    ASSERT_TRUE(GroupPickerOpen());
    Click(3);
    EXPECT_EQ(Chosen(), std::vector<int>{3});
    CtrlClick(4);
    CtrlClick(16);
    EXPECT_EQ(Chosen(), (std::vector<int>{3, 4, 16}));
    CtrlClick(4);
    EXPECT_EQ(Chosen(), (std::vector<int>{3, 16})) << "Ctrl-click on a chosen cell removes it";
    Click(16);
    EXPECT_EQ(Chosen(), std::vector<int>{16}) << "a plain click makes it the only one";
    // Button 11 chooses the ten groups and the no-group cell 16; button 12 clears the choice.
    Click(11);
    EXPECT_EQ(Chosen(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16}));
    Click(12);
    EXPECT_TRUE(Chosen().empty());
    // A press on one cell released on another chooses nothing.
    const POINT a = ScreenOf(5), b = ScreenOf(6);
    // The pointer is let go over cell 6 after a press on cell 5. A click counts when press and
    // release fall on the same button, so neither cell may change.
    TestMouseDown(a.x, a.y);
    TestMouseMove(b.x, b.y);
    TestMouseUp(b.x, b.y);
    EXPECT_TRUE(Chosen().empty());
}

TEST_F(GroupPicker, ApplyRunsTheCommandThePickerOpenedForOnEachChosenGroup) {
    const std::vector<ObjectState> before = Snapshot(false);
    OpenFor(3);
    Click(3);
    CtrlClick(4);
    GroupCommandNumber = 12; // the menu chose the navigator meanwhile
    Click(13);
    EXPECT_FALSE(GroupPickerOpen());
    EXPECT_FALSE(IsWindowVisible(picker_));
    EXPECT_TRUE(Chosen().empty()) << "the choice does not survive the closing";
    for (int id : {0, 3, 14, 5, 7}) {
        // Hidden targets show that command 3 ran although the global number was 12 by the time
        // Apply was clicked.
        EXPECT_TRUE(FlagsOf(id) & ObjectHidden) << id;
        EXPECT_NE(MaskOf(id), 1) << "the groups are kept";
    }
    EXPECT_TRUE(FlagsOf(7) & ObjectLocked) << "nothing was unlocked";
    // Two groups were chosen, yet one undo step must restore both, as with the direct calls in
    // Apply.
    UndoStep();
    EXPECT_EQ(Snapshot(false), before);
    EXPECT_TRUE(UndoBackAtMarker());
}

TEST_F(GroupPicker, ApplyWithNothingChosenOnlyCloses) {
    const std::vector<ObjectState> before = Snapshot(true);
    OpenFor(3);
    Click(13);
    EXPECT_FALSE(GroupPickerOpen());
    EXPECT_EQ(Snapshot(true), before);
    // Applying an empty choice must not leave an undo entry, or the next Undo would seem to do
    // nothing.
    EXPECT_TRUE(UndoBackAtMarker());
}

TEST_F(GroupPicker, SelectionButtonStartsSelectByDeselectingEverything) {
    SetFlags(0, ObjectSelected);
    SetFlags(8, ObjectSelected);
    GroupViewMask = static_cast<uint16_t>(2047 & ~G(6)); // 8 out of view
    UpdateSelectionBounds();
    OpenFor(1);
    // Button 15 runs the command on the current selection at once: no cell has to be chosen, and
    // the picker closes.
    Click(15);
    EXPECT_FALSE(GroupPickerOpen());
    EXPECT_TRUE(FlagsOf(0) & ObjectSelected);
    EXPECT_TRUE(FlagsOf(8) & ObjectSelected) << "out of view: neither deselected nor a target";
    GroupViewMask = 2047;
}

TEST_F(GroupPicker, CancelAndEscCloseWithoutApplying) {
    const std::vector<ObjectState> before = Snapshot(true);
    OpenFor(3);
    Click(3);
    Click(14);
    EXPECT_FALSE(GroupPickerOpen());
    OpenFor(3);
    // A cell is chosen before Esc, so the empty choice below shows that closing clears it.
    Click(4);
    TestKey(VK_ESCAPE);
    EXPECT_FALSE(GroupPickerOpen());
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(Snapshot(true), before);
}

TEST_F(GroupPicker, SingleChoiceModesHideTheChoiceButtonsAndKeepOneCell) {
    SetFlags(5, ObjectSelected);
    UpdateSelectionBounds();
    OpenFor(11);
    // The cell is chosen explicitly here; object 5 is the one selected object and belongs to group
    // 4.
    PreselectGroupPickerCell(GetSelectedObjectsCommonGroupMask());
    EXPECT_EQ(Chosen(), std::vector<int>{4});
    const RECT placeBefore = PickerScreenRect();
    // The two choice buttons and the selection button do nothing in this mode: the choice stays
    // and the picker stays open.
    for (int inert : {11, 12, 15}) {
        Click(inert);
        EXPECT_EQ(Chosen(), std::vector<int>{4}) << inert;
        EXPECT_TRUE(GroupPickerOpen()) << inert;
    }
    // A press there is no panel drag either.
    const POINT p = ScreenOf(11);
    TestMouseDown(p.x, p.y);
    TestMouseMove(p.x + 20, p.y + 10);
    TestMouseUp(p.x + 20, p.y + 10);
    EXPECT_TRUE(SameRect(PickerScreenRect(), placeBefore));
    // A click on the chosen cell does not switch it off, so one cell remains chosen.
    Click(4);
    EXPECT_EQ(Chosen(), std::vector<int>{4});
    CtrlClick(7);
    EXPECT_EQ(Chosen(), std::vector<int>{7}) << "Ctrl does not add in a single-choice mode";
    Click(13);
    EXPECT_EQ(MaskOf(5), G(7));
    EXPECT_EQ(GroupPickerMoveMode(), 1) << "move mode lasts until the next command";
}

TEST_F(GroupPicker, PanelModeOffersOnlyGroupsUsedOnThePage) {
    // Plain windows serve as the two panels. The picker is handed one of them and behaves
    // differently for each, so both must be entered in PanelWindows before it is opened.
    HWND navigator = CreateWindowExA(0, "PickerTestMain", "", WS_CHILD, 730, 0, 286, 72, main_, 0,
                                     PlatInstance(), nullptr);
    HWND objectList = CreateWindowExA(0, "PickerTestMain", "", WS_CHILD | WS_VISIBLE, 730, 162, 286, 560,
                                      main_, 0, PlatInstance(), nullptr);
    PanelWindows[kPanelGrupNavWnd] = navigator;
    PanelWindows[kPanelObjListWnd] = objectList;
    // Object 12 was the one member of group 9, so cell 9 must stop reacting although groups around
    // it are still in use.
    LockedBlock<ObjectRecord>(ById(12))->groupMask = G(8); // group 9 no longer used

    EXPECT_EQ(OpenGroupPickerForPanel(navigator), 1);
    TestPumpUntilIdle();
    EXPECT_TRUE(GroupPickerOpen());
    // The navigator may work on the objects of no group, so cell 16 is offered and chosen at the
    // start. The object list below refuses that cell.
    EXPECT_EQ(Chosen(), std::vector<int>{16}) << "the no-group objects are chosen at once";
    Click(9);
    EXPECT_EQ(Chosen(), std::vector<int>{16}) << "group 9 has no object";
    Click(12);
    EXPECT_EQ(Chosen(), std::vector<int>{16}) << "no clearing in panel mode";
    Click(3);
    EXPECT_EQ(Chosen(), std::vector<int>{3});
    TestKey(VK_ESCAPE);
    EXPECT_FALSE(GroupPickerOpen());

    OpenGroupPickerForPanel(objectList);
    TestPumpUntilIdle();
    EXPECT_TRUE(Chosen().empty()) << "a click action never targets the objects of no group";
    Click(16);
    EXPECT_TRUE(Chosen().empty());
    Click(4);
    EXPECT_EQ(Chosen(), std::vector<int>{4});
    const std::vector<ObjectState> before = Snapshot(true);
    // In panel mode Apply hands the chosen group to the panel and runs no group command, so the
    // objects and the undo history must be untouched.
    Click(13);
    EXPECT_FALSE(GroupPickerOpen());
    EXPECT_EQ(Snapshot(true), before) << "the group goes to the panel, the objects stay";
    EXPECT_TRUE(UndoBackAtMarker());
}

TEST_F(GroupPicker, CtrlReleasedInAnotherWindowCountsAsReleased) {
    OpenFor(3);
    Click(3);
    // The picker sees Ctrl go down but never up, because the keyboard moves to the canvas in
    // between. If it relied on its own key messages, the next click would add cell 4 to 3 instead
    // of replacing it.
    TestKeyDown(VK_CONTROL); // the picker has the keyboard
    SetFocus(canvas_);
    TestKeyUp(VK_CONTROL); // the canvas gets the key-up
    Click(4);
    EXPECT_EQ(Chosen(), std::vector<int>{4});
}

// ---- The pointer ----------------------------------------------------------------------------------
TEST_F(GroupPicker, PointerIsHeldWhileOpenAndFreedHoweverThePickerGoes) {
    RECT screen;
    // Releases any clip first, so that the rectangle read next is the whole screen and can serve
    // as the measure for "free again".
    ClipCursor(nullptr);
    GetClipCursor(&screen);
    struct Way {
        const char *name;
        // A plain function pointer is enough because the lambdas capture nothing; the test passes
        // itself as the argument.
        void (*close)(GroupPicker *);
    };
    const Way ways[] = {
        {"Apply", [](GroupPicker *) { Click(13); }},
        {"Cancel", [](GroupPicker *) { Click(14); }},
        {"Esc", [](GroupPicker *) { TestKey(VK_ESCAPE); }},
        {"hidden by a task switch",
         [](GroupPicker *t) {
             // Hides the window directly, without the picker's own closing function, so the
             // release of the pointer has to follow from the window being hidden.
             ShowWindow(t->picker_, SW_HIDE);
             TestPumpUntilIdle();
         }},
        {"another window takes the keyboard",
         [](GroupPicker *t) {
             HWND other = CreateWindowExA(0, "PickerTestMain", "", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50, 0,
                                          0, PlatInstance(), nullptr);
             SetFocus(other);
             TestPumpUntilIdle();
             (void)t;
         }},
    };
    for (const Way &w : ways) {
        SCOPED_TRACE(w.name);
        OpenFor(3);
        POINT at;
        GetCursorPos(&at);
        // Opening places the pointer at a fixed spot in the picker: 742 - 738 = 4 to the right and
        // 121 - 79 = 42 down from its corner.
        EXPECT_EQ(at.x, 742);
        EXPECT_EQ(at.y, 121);
        EXPECT_TRUE(SameRect(Clip(), PickerScreenRect())) << "held inside the picker";
        w.close(this);
        EXPECT_TRUE(SameRect(Clip(), screen)) << "free again";
        // Puts the picker in the closed state whichever way was tried, so the next round starts
        // from the same point.
        CloseGroupPicker();
    }
}

TEST_F(GroupPicker, ObjectListPanelGetsThePointerBackWhenThePickerCloses) {
    HWND objectList = CreateWindowExA(0, "PickerTestMain", "", WS_CHILD | WS_VISIBLE, 730, 162, 286, 560,
                                      main_, 0, PlatInstance(), nullptr);
    PanelWindows[kPanelObjListWnd] = objectList;
    OpenGroupPickerForPanel(objectList);
    TestPumpUntilIdle();
    EXPECT_TRUE(SameRect(Clip(), PickerScreenRect()));
    Click(14);
    RECT list;
    GetWindowRect(objectList, &list);
    // The clip goes to the object list's own rectangle and not to the whole screen, unlike the
    // closings in the test before.
    EXPECT_TRUE(SameRect(Clip(), list));
    // The clip is global, so it is released here instead of being left on a panel that this test
    // alone uses.
    ClipCursor(nullptr);
}

// ---- The canvas's number keys -----------------------------------------------------------------
TEST_F(GroupPicker, NumberKeysAfterShiftFnRunTheGroupCommands) {
    SetFocus(canvas_);
    // Plays the two-key sequence: a function key with modifier word 3 picks command n, then a
    // character picks the group. For n = 3 the key is VK_F1 + 2, which is F3. The modifier is
    // cleared in between, so the character arrives as a plain key.
    auto shiftThen = [this](int n, char character) {
        CanvasModifierWord = 3;
        OnCanvasKeyDown(canvas_, int(VK_F1) + n - 1);
        CanvasModifierWord = 0;
        SendMessageA(canvas_, WM_CHAR, static_cast<WPARAM>(character), 1);
    };
    shiftThen(3, '4');
    // F3 followed by 4 hides group 4, that is objects 5 and 7; object 14 in group 3 shows that the
    // other groups are left alone.
    for (int id : Members({G(4)}))
        EXPECT_EQ(FlagsOf(id) & (ObjectHidden | ObjectSelected), ObjectHidden | ObjectSelected) << id;
    EXPECT_FALSE(FlagsOf(14) & ObjectHidden);
    UndoStep();
    EXPECT_TRUE(UndoBackAtMarker());

    // Undoing a hide is not held to restore the selected bits (see HideOne in the table), so they
    // are cleared by hand before a snapshot that includes them.
    for (int id = 0; id < 15; id++)
        SetFlags(id, 0, ObjectSelected);
    const std::vector<ObjectState> before = Snapshot(true);
    // The minus sign stands for all groups together, including the objects of no group, so all
    // fifteen objects become selected.
    shiftThen(1, '-');
    for (int id = 0; id < 15; id++)
        EXPECT_TRUE(FlagsOf(id) & ObjectSelected) << id;
    UndoStep();
    EXPECT_EQ(Snapshot(true), before) << "every group at once is one undo group";
    EXPECT_TRUE(UndoBackAtMarker());

    // Moving everything to the top leaves the order as it was, so no undo entry may be recorded
    // for it.
    shiftThen(7, '-');
    EXPECT_EQ(Snapshot(true), before);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_TRUE(UndoBackAtMarker());
}

TEST_F(GroupPicker, ButtonTableMatchesTheWindow) {
    const PanelButtonTableInfo info = GrupSubWndButtonTableInfo();
    EXPECT_STREQ(info.panelClass, "GrupSubWnd");
    EXPECT_EQ(info.count, 16);
    RECT r;
    GetWindowRect(picker_, &r);
    EXPECT_EQ(r.right - r.left, info.windowWidth);
    EXPECT_EQ(r.bottom - r.top, info.windowHeight);
    EXPECT_EQ(r.left, kPickerLeft);
    EXPECT_EQ(r.top, kPickerTop);
    for (int k = 1; k <= 10; k++) {
        // The cells form two rows of five, 41 units apart. Cell 7 gives row 1 and column 1, so x
        // is 36 + 41 = 77 and y is 120 + 41 = 161.
        const int row = (k - 1) / 5, column = (k - 1) % 5;
        EXPECT_EQ(Button(k).x, 36 + 41 * column) << k;
        EXPECT_EQ(Button(k).y, 120 + 41 * row) << k;
        EXPECT_EQ(GroupMaskOfCell(k), G(k));
    }
    // Cell 16 stands for the objects of no group, whose mask is 1. Ids that are not cells give 0,
    // a value no group uses.
    EXPECT_EQ(GroupMaskOfCell(16), 1);
    EXPECT_EQ(GroupMaskOfCell(11), 0);
    EXPECT_EQ(GroupMaskOfCell(0), 0);
}

} // namespace
