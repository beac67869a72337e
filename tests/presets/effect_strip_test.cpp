// The object in and out effect strips: the codes a pick stores by catalogue kind and base, how
// the owner's entry is reset, the rows of both views, press tracking, the pointer held while a
// strip is open and freed on every way out, and the pick refused when a catalogue's base cannot
// be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "presets/effect_strip.h"
#include "presets/presets.h"
#include "tests/presets/effect_catalog_fixture.h"

namespace {

// Top edge of the canvas child inside the host window, in client pixels. The canvas is 480 high,
// so it ends at 637, within the 768 high host.
constexpr int kCanvasTop = 157;

// Builds a fresh host window for each test, with a canvas child, an owner panel and both strip
// windows, on top of catalogue files with known bases. The helpers then drive a strip either
// through its setter functions or through real clicks and scroll messages. The entries, paths,
// panel handles and cursor clip live outside the fixture, so what one test leaves in them would
// reach the next unless TearDown resets it.
class EffectStripTest : public EffectCatalogFolderTest {
  protected:
    void SetUp() override {
        EffectCatalogFolderTest::SetUp();
        ClearPendingModes();
        ObjectDragActive = 0;
        CanvasButtonDown = 0;
        // The second argument is the base written into the file, and the expected codes below
        // depend on it: slot 42 gives -42 with base 0 and -342 with base 300. The user graphic
        // catalogue has base 20300, so slot 33 gives 20333.
        WriteCatalog("SYSTEM0.EFI", 0);
        WriteCatalog("SYSTEM0.EFO", 0);
        WriteCatalog("SYSTEM0.EFG", 0);
        WriteCatalog("OBJ300.EFI", 300);
        WriteCatalog("OBJ300.EFO", 300);
        WriteCatalog("USER0300.EFG", 20300);
        // Host, canvas and owner share a class with the default procedure, so they add no
        // behaviour of their own. When the class is already registered from an earlier test the
        // call just fails, and the existing class serves; the assertion on host_ is what catches a
        // real failure.
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "EffectStripTestHost";
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "EffectStripTestHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                PlatInstance(), nullptr);
        ASSERT_TRUE(host_);
        SetActiveWindow(host_);
        EditCanvasWindow = CreateWindowExA(0, "EffectStripTestHost", "", WS_CHILD | WS_VISIBLE, 0, kCanvasTop,
                                           640, 480, host_, 0, PlatInstance(), nullptr);
        owner_ = CreateWindowExA(0, "EffectStripTestHost", "", WS_CHILD | WS_VISIBLE, 730, 73, 286, 600,
                                 host_, 0, PlatInstance(), nullptr);
        // The owner must be entered as the font panel as well as being passed to the gallery:
        // picks in these tests land while the gallery owner is this window and are ignored when it
        // is host_.
        PanelWindows[kPanelFontWnd] = owner_;
        FontSubStrip.graphicKind = OutAniStrip.graphicKind = 0;
        // Another suite may have registered the class names with a plain procedure.
        UnregisterClassA("FontSubWnd", PlatInstance());
        // Registering a class name that already exists fails and keeps the old procedure, so both
        // names are removed before the two register calls, and the windows are created only after
        // them.
        UnregisterClassA("OutAniWnd", PlatInstance());
        RegisterFontSubWnd(PlatInstance());
        RegisterOutAniWnd(PlatInstance());
        PanelWindows[kPanelFontSubWnd] = CreateFontSubWnd(PlatInstance(), host_);
        PanelWindows[kPanelOutAniWnd] = CreateOutAniWnd(PlatInstance(), host_);
        ASSERT_TRUE(PanelWindows[kPanelFontSubWnd]);
        ASSERT_TRUE(PanelWindows[kPanelOutAniWnd]);
        // The entries outlive a single test, so they are emptied here too, and pending window
        // messages are drained before the test body starts.
        ClearEntries();
        TestPumpUntilIdle();
    }
    // Shrinks an extended strip while its window still exists, then destroys the panels before
    // their host. The remaining lines put back shared state that destroying windows does not
    // cover.
    void TearDown() override {
        ShrinkExtendedPanel();
        for (PanelIndex i : {kPanelFontSubWnd, kPanelOutAniWnd, kPanelFontWnd}) {
            if (PanelWindows[i] && IsWindow(PanelWindows[i]))
                DestroyWindow(PanelWindows[i]);
            PanelWindows[i] = 0;
        }
        DestroyWindow(host_);
        // Lifts any clip left by a failed test, since the cursor clip belongs to the whole desktop
        // and would spoil the next check for a free pointer.
        ConfineCursorToWindow(0);
        FreeSound(&CurrentCharFormat.effects.in.sound);
        FreeSound(&CurrentCharFormat.effects.out.sound);
        EffectGalleryOwner = 0;
        EditCanvasWindow = 0;
        CanvasInputHold = 0;
        GraphicEffectCatalogPath[0] = ObjectInCatalogPath[0] = ObjectOutCatalogPath[0] = 0;
        FontSubStrip.graphicKind = OutAniStrip.graphicKind = 0;
        EffectStripToolFlags[kEffectToolUserMake] = 0;
        EffectCatalogFolderTest::TearDown();
    }


    // Frees each sound while its entry still holds the handle, then resets the entry. In the other
    // order the reset could drop the handle before it was freed.
    static void ClearEntries() {
        for (EffectDescriptor *e : {&CurrentCharFormat.effects.in, &CurrentCharFormat.effects.out}) {
            FreeSound(&e->sound);
            InitEffectEntry(e);
        }
    }
    // Returns a reference into the shared character format, so changes through it are what the
    // strip itself sees.
    static EffectDescriptor &Entry(const ObjectEffectStrip &e) {
        return e.in ? CurrentCharFormat.effects.in : CurrentCharFormat.effects.out;
    }
    // Opens the strip by the same call a panel would use, with owner_ as the gallery owner. Tests
    // that use Open need not set EffectGalleryOwner; those that call Pick without it must.
    void Open(ObjectEffectStrip &e) {
        (e.in ? ShowInEffectGallery : ShowOutEffectGallery)(owner_);
        TestPumpUntilIdle();
    }
    // Calls the setter with a slot number directly, without window, row or mouse. The slot is the
    // catalogue position from 0 to 99, not a cell id.
    static void Pick(const ObjectEffectStrip &e, int slot) {
        (e.in ? SetObjectInEffectFromStrip : SetObjectOutEffectFromStrip)(slot);
    }
    // Turns a control id into the screen position of its centre. Button ids start at 1 and index
    // their table from 0; cell ids start at firstCellId and index a table of their own. Positions
    // should be asked for again after a change of view, as the layout may differ.
    static POINT Centre(PresetStripState &s, int id) {
        const ButtonEntry *row = id < s.member->firstCellId
                                     ? &PresetStripButtons(s)[id - 1]
                                     : &PresetStripCells(s)[id - s.member->firstCellId];
        POINT p{row->x + row->width / 2, row->y + row->height / 2};
        ClientToScreen(s.window, &p);
        return p;
    }
    static void Click(PresetStripState &s, int id) {
        const POINT p = Centre(s, id);
        TestClick(p.x, p.y);
        TestPumpUntilIdle();
    }
    // Sends what a scroll bar control would send: the code in the low word, the thumb position in
    // the high word and the bar's handle in lParam. The handle has to be that of the bar in the
    // current view.
    static void Scroll(PresetStripState &s, int code, int thumb = 0) {
        HWND bar = s.extended ? s.extendedBar : s.normalBar;
        SendMessageA(s.window, WM_VSCROLL, MAKEWPARAM(code, thumb), LPARAM(bar));
    }
    static RECT WindowBox(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }
    // Reads the real clip rectangle in screen coordinates, so it can be compared directly with
    // WindowBox.
    static RECT Held() {
        RECT r{};
        GetClipCursor(&r);
        return r;
    }
    // Requires both signs of release: no window recorded as confining the cursor, and a clip
    // covering the whole 1024 by 768 screen. Either one alone could be right while the other was
    // stale.
    static bool Free() {
        const RECT r = Held();
        return ConfinedCursorWindow() == 0 && r.left == 0 && r.top == 0 && r.right == 1024 && r.bottom == 768;
    }
    // Moves the test clock forward before pumping, so that work waiting on a timer within that
    // span has run by the time the pointer is checked.
    static void Watch() {
        TestAdvanceClock(200);
        TestPumpUntilIdle();
    }

  public:
    // Public because the exit table further down reaches other_ through an EffectStripTest
    // reference. Each TEST_F body belongs to a derived class, and C++ does not let that class use
    // a protected member through a reference to its base.
    HWND host_ = 0, owner_ = 0, other_ = 0;
};

// ---- Codes ---------------------------------------------------------------------------------------
TEST_F(EffectStripTest, APickStoresTheCodeOfItsKindAndBase) {
    // Object effects are stored as negative codes and graphic ones as positive, with the base
    // added to the slot: slot 42 of base 300 is -342. Slot 0 is code 0 and slot 99 is 99 or -99
    // whatever the base. Slot 1 of the graphic kind also ignores the base, so it stays 1 even
    // where slot 33 becomes 20333.
    struct Case {
        int graphic;
        const char *catalog; // without the extension's last letter for the object kind
        int slot;
        int code;
    } cases[] = {
        {0, "SYSTEM0.EF", 0, 0},     {0, "SYSTEM0.EF", 1, -1},       {0, "SYSTEM0.EF", 42, -42},
        {0, "SYSTEM0.EF", 99, -99},  {0, "OBJ300.EF", 0, 0},         {0, "OBJ300.EF", 1, -301},
        {0, "OBJ300.EF", 42, -342},  {0, "OBJ300.EF", 99, -99},      {1, "SYSTEM0.EFG", 0, 0},
        {1, "SYSTEM0.EFG", 1, 1},    {1, "SYSTEM0.EFG", 33, 33},     {1, "SYSTEM0.EFG", 99, 99},
        {1, "USER0300.EFG", 0, 0},   {1, "USER0300.EFG", 1, 1},      {1, "USER0300.EFG", 33, 20333},
        {1, "USER0300.EFG", 99, 99}, {1, "USER0300.EFG", 98, 20398},
    };
    // Set by hand because these picks skip Open.
    EffectGalleryOwner = owner_;
    for (ObjectEffectStrip *e : {&FontSubStrip, &OutAniStrip}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(e->in ? "in " : "out ") + c.catalog + " slot " + std::to_string(c.slot));
            ClearEntries();
            e->graphicKind = c.graphic;
            if (c.graphic)
                std::snprintf(GraphicEffectCatalogPath, 256, "%s", SysPath(c.catalog).c_str());
            else
                std::snprintf(e->objectCatalog, 256, "%s%c", SysPath(c.catalog).c_str(), e->in ? 'I' : 'O');
            // Gives each case a sound after the entries are cleared, so the check below can tell a
            // pick that keeps it from one that frees it.
            SetSoundSlotFileName(&Entry(*e).sound, "chime.wav");
            Pick(*e, c.slot);
            EXPECT_EQ(Entry(*e).code, c.code);
            EXPECT_EQ(Entry(*e).sound.fileName != 0, c.code != 0) << "the sound goes only with no effect";
            const EffectDescriptor &other =
                e->in ? CurrentCharFormat.effects.out : CurrentCharFormat.effects.in;
            EXPECT_EQ(other.code, 0) << "the other entry is left alone";
        }
    }
    // Checked once after both strips have run all the cases: a catalogue that could not be read
    // would have raised a box.
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

// Ties cell ids to slots. A row holds ten slots and id 11 is the first cell shown, so id 14 with
// row 3 on top is 3 * 10 + 3 = 33.
TEST_F(EffectStripTest, AClickOnACellPicksTheSlotOfItsRow) {
    FontSubStrip.graphicKind = 1;
    for (const char *catalog : {"SYSTEM0.EFG", "USER0300.EFG"}) {
        SCOPED_TRACE(catalog);
        std::snprintf(GraphicEffectCatalogPath, 256, "%s", SysPath(catalog).c_str());
        ClearEntries();
        Open(FontSubStrip);
        PresetStripState &s = FontSubStrip.strip;
        SetPresetStripRow(s, 3);
        Click(s, 14);
        // The first letter of the file name tells the two catalogues apart: the user one adds its
        // base of 20300, the system one adds 0.
        EXPECT_EQ(CurrentCharFormat.effects.in.code, catalog[0] == 'U' ? 20333 : 33);
        EXPECT_FALSE(IsWindowVisible(s.window)) << "a pick closes the strip";
        EXPECT_TRUE(Free());
    }
    // In the extended view the last cell of the last row is slot 99 (random), and the normal
    // view shows the same row afterwards.
    ClearEntries();
    FontSubStrip.graphicKind = 0;
    Open(FontSubStrip);
    PresetStripState &s = FontSubStrip.strip;
    Click(s, 1);
    ASSERT_TRUE(s.extended);
    // Row 6 is the last position in the extended view, which shows four rows. Cell 50 is then 6 *
    // 10 + 39 = 99, the random slot.
    Scroll(s, SB_THUMBPOSITION, 6);
    Click(s, 50);
    EXPECT_EQ(CurrentCharFormat.effects.in.code, -99);
    EXPECT_FALSE(s.extended);
    EXPECT_EQ(s.scrollRow, 6);
}

// ---- Entry resets ----------------------------------------------------------------------------------
TEST_F(EffectStripTest, ChangingKindResetsTheEntryAndKeepsItsSound) {
    // Names the reset a pick should make. It follows from the sign of the old code: a graphic pick
    // over zero or a negative code resets for a transition, an object pick over zero or a positive
    // code resets for an object effect, and a pick of the same kind resets nothing.
    enum Reset { kNone, kForTransition, kForObject };
    struct Case {
        const char *name;
        int16_t before; // the entry's code before the pick
        int graphic, slot;
        Reset reset;
    } cases[] = {
        {"object effect to graphic picture", -5, 1, 33, kForTransition},
        {"no effect to graphic picture", 0, 1, 33, kForTransition},
        {"graphic to graphic", 12, 1, 33, kNone},
        {"graphic to object effect", 12, 0, 7, kForObject},
        {"no effect to object effect", 0, 0, 7, kForObject},
        {"object to object effect", -3, 0, 7, kNone},
    };
    EffectGalleryOwner = owner_;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearEntries();
        EffectDescriptor &entry = CurrentCharFormat.effects.in;
        entry.code = c.before;
        // Distinct values in the fields give a reset something to overwrite, and let the cases
        // without a reset prove that the fields survive.
        entry.speed = 9;
        entry.step = 3;
        entry.param = 4;
        entry.startValue = 60;
        entry.trigger.kind = 2;
        SetSoundSlotFileName(&entry.sound, "chime.wav");
        // Keeps the handle itself, so the later check proves that the same sound block stays in
        // the entry, not just that some sound is there.
        const HGLOBAL sound = entry.sound.fileName;
        // Runs the reset on a copy to get the expected fields. The copy shares the entry's sound
        // handle, so the sound must not be freed through it.
        EffectDescriptor expected = entry;
        if (c.reset == kForTransition)
            ResetEffectEntryForTransition(&expected);
        else if (c.reset == kForObject)
            ResetEffectEntryForObjectEffect(&expected);
        FontSubStrip.graphicKind = c.graphic;
        Pick(FontSubStrip, c.slot);
        // The plain slot number is enough here because the catalogue in use has base 0: slot 33
        // gives 33 and slot 7 gives -7.
        EXPECT_EQ(entry.code, c.graphic ? c.slot : -c.slot);
        EXPECT_EQ(entry.speed, expected.speed);
        EXPECT_EQ(entry.step, expected.step);
        EXPECT_EQ(entry.param, expected.param);
        EXPECT_EQ(entry.startValue, expected.startValue);
        EXPECT_EQ(entry.endValue, expected.endValue);
        EXPECT_EQ(entry.trigger.kind, expected.trigger.kind);
        EXPECT_EQ(entry.sound.fileName, sound) << "the sound stays";
        EXPECT_EQ(entry.sound.loaded, 1);
    }
}

// Slot 0 differs from a change of kind: it clears the whole entry and drops the sound too, where
// the other resets keep it.
TEST_F(EffectStripTest, TheFirstSlotClearsTheEntryWithItsSoundInEitherKind) {
    EffectGalleryOwner = owner_;
    for (ObjectEffectStrip *e : {&FontSubStrip, &OutAniStrip}) {
        for (int graphic : {0, 1}) {
            SCOPED_TRACE(std::string(e->in ? "in" : "out") + (graphic ? " graphic" : " object"));
            ClearEntries();
            EffectDescriptor &entry = Entry(*e);
            // The old code has the sign of the opposite kind, so the pick is also a change of
            // kind. Clearing must win over the reset that keeps the sound.
            entry.code = graphic ? -4 : 4;
            entry.speed = 9;
            entry.trigger.kind = 2;
            SetSoundSlotFileName(&entry.sound, "chime.wav");
            e->graphicKind = graphic;
            Pick(*e, 0);
            EffectDescriptor cleared{};
            InitEffectEntry(&cleared);
            EXPECT_EQ(entry.code, 0);
            EXPECT_EQ(entry.speed, cleared.speed);
            EXPECT_EQ(entry.startValue, cleared.startValue);
            EXPECT_EQ(entry.trigger.kind, 0);
            EXPECT_EQ(entry.sound.fileName, HGLOBAL(0));
            EXPECT_EQ(entry.sound.loaded, 0);
        }
    }
}

// The owner is replaced after Open, since opening the strip sets it to owner_. The pick then finds
// a window that is not the font panel, leaves -8 in place and still closes the strip and frees the
// pointer.
TEST_F(EffectStripTest, APickForAPanelThatIsNoOwnerChangesNothing) {
    CurrentCharFormat.effects.in.code = -8;
    Open(FontSubStrip);
    EffectGalleryOwner = host_;
    Click(FontSubStrip.strip, 15);
    EXPECT_EQ(CurrentCharFormat.effects.in.code, -8);
    EXPECT_FALSE(IsWindowVisible(FontSubStrip.strip.window)) << "the strip still closes";
    EXPECT_TRUE(Free());
}

// ---- Rows --------------------------------------------------------------------------------------------
TEST_F(EffectStripTest, RowsStayInsideEachViewsRange) {
    enum Action { kLineDown, kLineUp, kPageDown, kPageUp, kThumb, kExtend, kShrink, kToggle };
    // One action followed by the state expected after it; thumb matters only for kThumb. The steps
    // run on one open strip, so each starts from the row and view the previous one left, and
    // inserting a step can change the later expectations. The top row runs from 0 to 9 in the
    // normal view and from 0 to 6 in the extended one. Extending at row 9 therefore moves to 6,
    // shrinking keeps the row, and switching kind returns to 0. A page moves one row.
    struct Step {
        Action action;
        int thumb;
        int row, extended, userMake;
    } steps[] = {
        {kLineUp, 0, 0, 0, 0},   {kPageDown, 0, 1, 0, 0}, {kThumb, 9, 9, 0, 0},    {kLineDown, 0, 9, 0, 0},
        {kPageDown, 0, 9, 0, 0}, {kExtend, 0, 6, 1, 0},   {kLineDown, 0, 6, 1, 0}, {kPageUp, 0, 5, 1, 0},
        {kShrink, 0, 5, 0, 0},   {kThumb, 8, 8, 0, 0},    {kExtend, 0, 6, 1, 0},   {kThumb, 3, 3, 1, 0},
        {kToggle, 0, 0, 1, 1},   {kThumb, 4, 4, 1, 1},    {kShrink, 0, 4, 0, 1},   {kToggle, 0, 0, 0, 0},
        {kExtend, 0, 0, 1, 0},   {kToggle, 0, 0, 1, 1},   {kToggle, 0, 0, 1, 0},
    };
    Open(FontSubStrip);
    PresetStripState &s = FontSubStrip.strip;
    int n = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        switch (step.action) {
        case kLineDown:
            Scroll(s, SB_LINEDOWN);
            break;
        case kLineUp:
            Scroll(s, SB_LINEUP);
            break;
        case kPageDown:
            Scroll(s, SB_PAGEDOWN);
            break;
        case kPageUp:
            Scroll(s, SB_PAGEUP);
            break;
        case kThumb:
            Scroll(s, SB_THUMBTRACK, step.thumb);
            break;
        case kExtend:
            Click(s, 1);
            break;
        case kShrink:
            Click(s, 1);
            break;
        case kToggle:
            Click(s, 2);
            break;
        }
        // Click already pumps, but Scroll only sends its message, so this drains whatever a scroll
        // step has posted.
        TestPumpUntilIdle();
        EXPECT_EQ(s.scrollRow, step.row);
        EXPECT_EQ(s.extended, step.extended);
        EXPECT_EQ(FontSubWndExtended, step.extended);
        // The bar's own position must follow scrollRow, or the thumb would show a different row
        // from the one drawn.
        EXPECT_EQ(GetScrollPos(s.extended ? s.extendedBar : s.normalBar, SB_CTL), step.row);
        EXPECT_EQ(FontSubStrip.graphicKind, step.userMake);
        // The user-make button and its tool exist exactly in the graphic kind.
        EXPECT_EQ(s.extendedEnabled[4], step.userMake);
        // Three tools are always registered; the graphic kind adds one for the user-make button.
        EXPECT_EQ(SendMessageA(s.extendedTooltip, TTM_GETTOOLCOUNT, 0, 0), 3 + step.userMake);
        if (s.extended) {
            // The point lies on the user-make button. In the object kind the same spot must hit
            // nothing, so a hidden button cannot be clicked.
            EXPECT_EQ(PresetStripHitTest(s, 700, 20), step.userMake ? 4 : 0);
        }
        const RECT held = Held();
        EXPECT_EQ(held.bottom - held.top, s.extended ? 280 : 72) << "held in the strip";
    }
}

// ---- Press tracking ----------------------------------------------------------------------------------
TEST_F(EffectStripTest, AReleaseAwayFromThePressedCellPicksNothing) {
    EffectGalleryOwner = owner_;
    Open(FontSubStrip);
    PresetStripState &s = FontSubStrip.strip;
    // The gap lies 30 pixels above the pressed cell. Passing through it makes the pointer leave
    // the cell before it reaches another one.
    const POINT cell = Centre(s, 14), other = Centre(s, 17), gap{cell.x, cell.y - 30};
    TestMouseDown(cell.x, cell.y);
    TestMouseMove(gap.x, gap.y);
    TestMouseMove(other.x, other.y);
    TestMouseUp(other.x, other.y);
    TestPumpUntilIdle();
    EXPECT_EQ(CurrentCharFormat.effects.in.code, 0);
    EXPECT_TRUE(IsWindowVisible(s.window));
    EXPECT_EQ(s.pressedId, 0) << "the press ends with the release";
    // Moving off and back onto the pressed cell makes the release a click.
    TestMouseDown(cell.x, cell.y);
    TestMouseMove(gap.x, gap.y);
    // leftPressed is set while the pointer is off the pressed cell and cleared on its return. The
    // press itself survives the detour, which is why the release below still counts as a click.
    EXPECT_EQ(s.leftPressed, 1);
    TestMouseMove(cell.x, cell.y);
    EXPECT_EQ(s.leftPressed, 0);
    TestMouseUp(cell.x, cell.y);
    TestPumpUntilIdle();
    // Id 14 with row 0 on top is slot 3, stored as -3 in the object kind.
    EXPECT_EQ(CurrentCharFormat.effects.in.code, -3);
    EXPECT_FALSE(IsWindowVisible(s.window));
}

// ---- The held pointer --------------------------------------------------------------------------------
TEST_F(EffectStripTest, ThePointerIsHeldInTheStripInBothViews) {
    Open(OutAniStrip);
    PresetStripState &s = OutAniStrip.strip;
    // The clip must equal the window rectangle exactly, and must be set again on each change of
    // view because the height goes from 72 to 280 and back.
    RECT box = WindowBox(s.window), held = Held();
    EXPECT_TRUE(EqualRect(&held, &box));
    Click(s, 1);
    box = WindowBox(s.window);
    held = Held();
    EXPECT_EQ(box.bottom - box.top, 280);
    EXPECT_TRUE(EqualRect(&held, &box));
    Click(s, 1);
    box = WindowBox(s.window);
    held = Held();
    EXPECT_EQ(box.bottom - box.top, 72);
    EXPECT_TRUE(EqualRect(&held, &box));
    // The load dialog runs with the pointer free; afterwards the strip holds it again.
    Click(s, 1);
    RECT duringDialog{};
    // Queued before the click, as the dialog runs inside it and needs its answer ready. The
    // callback is the only point where the clip can be read while the dialog is up.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND) { duringDialog = Held(); });
    Click(s, 3);
    EXPECT_EQ(duringDialog.right - duringDialog.left, 1024) << "free while the dialog runs";
    box = WindowBox(s.window);
    held = Held();
    EXPECT_TRUE(EqualRect(&held, &box));
}

// Runs each way of leaving an open strip against the same check. The cases differ in whether the
// strip closes, is hidden from outside, loses activation or is destroyed; the pointer has to come
// free in all of them.
TEST_F(EffectStripTest, EveryWayOutFreesThePointer) {
    struct Case {
        const char *name;
        int extended;
        // A plain function pointer, so the lambdas capture nothing and receive the test and the
        // strip as arguments.
        void (*leave)(EffectStripTest &t, PresetStripState &s);
    } cases[] = {
        {"pick", 0, [](EffectStripTest &, PresetStripState &s) { Click(s, 12); }},
        {"pick extended", 1, [](EffectStripTest &, PresetStripState &s) { Click(s, 40); }},
        {"escape", 0,
         [](EffectStripTest &, PresetStripState &s) { SendMessageA(s.window, WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"escape extended", 1,
         [](EffectStripTest &, PresetStripState &s) { SendMessageA(s.window, WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"right button", 1,
         [](EffectStripTest &, PresetStripState &s) {
             const POINT p = Centre(s, 20);
             TestClick(p.x, p.y, 1);
         }},
        {"another panel extends", 1, [](EffectStripTest &, PresetStripState &) { ShrinkExtendedPanel(); }},
        {"hidden by a task switch", 0,
         [](EffectStripTest &, PresetStripState &s) { ShowWindow(s.window, SW_HIDE); }},
        {"another program active", 0,
         [](EffectStripTest &t, PresetStripState &) {
             // A separate top-level window with no owner stands in for another program, and
             // activating it takes activation away from the host. It is kept in other_ so the loop
             // can destroy it.
             t.other_ = CreateWindowExA(0, "EffectStripTestHost", "", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50,
                                        0, 0, PlatInstance(), nullptr);
             SetActiveWindow(t.other_);
         }},
        {"destroyed", 0, [](EffectStripTest &, PresetStripState &s) { DestroyWindow(s.window); }},
    };
    EffectGalleryOwner = owner_;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case that destroys the strip leaves a dead handle in PanelWindows. Making a new window
        // here lets such a case stand anywhere in the table.
        if (!IsWindow(PanelWindows[kPanelFontSubWnd])) {
            PanelWindows[kPanelFontSubWnd] = CreateFontSubWnd(PlatInstance(), host_);
            ASSERT_TRUE(PanelWindows[kPanelFontSubWnd]);
        }
        // An earlier case may have moved activation elsewhere, so each one starts with the host
        // active again.
        SetActiveWindow(host_);
        Open(FontSubStrip);
        PresetStripState &s = FontSubStrip.strip;
        if (c.extended)
            Click(s, 1);
        ASSERT_EQ(s.extended, c.extended);
        // Without this check a strip that never held the pointer would pass the test for freeing
        // it.
        ASSERT_EQ(ConfinedCursorWindow(), s.window);
        c.leave(*this, s);
        TestPumpUntilIdle();
        Watch();
        EXPECT_TRUE(Free());
        // Some ways out free the pointer but may leave the strip on screen; hiding it gives the
        // next case a closed strip to open.
        if (IsWindow(s.window) && IsWindowVisible(s.window))
            ShowWindow(s.window, SW_HIDE);
        if (other_)
            DestroyWindow(other_);
        other_ = 0;
    }
}

// A pick from a catalogue without a readable base must raise one message box with the path, store
// nothing and still close the strip. Both kinds are tried, since each reads its own path.
TEST_F(EffectStripTest, AnUnreadableCatalogueRefusesThePick) {
    EffectGalleryOwner = owner_;
    for (int graphic : {0, 1}) {
        SCOPED_TRACE(graphic ? "graphic" : "object");
        ClearEntries();
        // A good pick first: its base must not serve the next catalogue.
        FontSubStrip.graphicKind = graphic;
        std::snprintf(GraphicEffectCatalogPath, 256, "%s", SysPath("USER0300.EFG").c_str());
        std::snprintf(ObjectInCatalogPath, 256, "%s", SysPath("OBJ300.EFI").c_str());
        // Slot 40 gives 20340 with base 20300 and -340 with base 300. If that base were reused for
        // the broken file, the later click on slot 4 would store 20304 or -304 instead of being
        // refused.
        Pick(FontSubStrip, 40);
        ASSERT_EQ(CurrentCharFormat.effects.in.code, graphic ? 20340 : -340);
        CurrentCharFormat.effects.in.speed = 11;
        // Too short to hold a base: not rebuilt when drawn (it exists), and unreadable.
        WriteAll(Sys("BROKEN.EFX"), {1, 2});
        // Despite the variable's name the file exists; it is just two bytes long.
        const std::string missing = SysPath("BROKEN.EFX");
        std::snprintf(graphic ? GraphicEffectCatalogPath : ObjectInCatalogPath, 256, "%s", missing.c_str());
        Open(FontSubStrip);
        // Counted after Open, so that only boxes raised by the click are measured.
        const int boxes = TestMessageBoxCount();
        // Answers for more boxes than the one expected, so that a fault shows as a failure.
        for (int i = 0; i < 4; ++i)
            TestQueueMessageBoxAnswer(IDOK);
        Click(FontSubStrip.strip, 15);
        EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
        EXPECT_EQ(TestLastMessageBox().text, PathForDisplay(missing.c_str()));
        EXPECT_EQ(CurrentCharFormat.effects.in.code, graphic ? 20340 : -340) << "nothing stored";
        // The speed was changed after the good pick, so finding 11 shows that the refused pick did
        // not reset the entry either.
        EXPECT_EQ(CurrentCharFormat.effects.in.speed, 11);
        EXPECT_FALSE(IsWindowVisible(FontSubStrip.strip.window)) << "the strip still closes";
        EXPECT_TRUE(Free());
        FontSubStrip.graphicKind = 0;
    }
}

} // namespace
