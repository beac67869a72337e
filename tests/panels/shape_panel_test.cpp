// The shape panel: typing, dragging, scrolling, Tab and the clamps of its fields; a bound shape
// edited live (rebuild at a new size, Default, Apply with undo, Cancel, colour edits, the
// followed object); a new shape added and placed, saved and opened again; a press on Apply
// released elsewhere; damaged shape objects; the preview of both shape kinds as golden hashes.
//
// Golden hashes: run with TAVIREX_REBLESS=1 to print the current hashes instead of comparing,
// then paste them into kGolden after checking the preview is right.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "panels/color_panel.h"
#include "panels/panels.h"
#include "panels/shape_panel.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/sound/dsound.h"
#include "platform/testing/testing.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/engine.h"
#include "render/surfaces.h"
#include "tests/media/wave_builder.h"

namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Reads what the field displays, which can differ from the stored value: after typing 1000 into
// the width the text is "1000" while the record holds 999. The buffer starts empty, so a failed
// read gives "", and longer text is cut at 31 characters.
std::string FieldText(int field) {
    char text[32] = "";
    GetWindowTextA(ShapePanelField(field), text, sizeof text);
    return text;
}

// One-stop fill of kind 0. Value-initialising the record zeroes the other stops and fields, so two
// calls with the same colour give matching records.
ColorFillRecord Solid(uint32_t color) {
    ColorFillRecord f{};
    f.kind = 0;
    f.stopCount = 1;
    f.stops[0].color = color;
    return f;
}

// Edges are in the design space of the definition (orgW x orgH), not in page pixels; the instance
// builders scale them to the size of the object.
ShapePart Part(int type, int combine, int left, int top, int right, int bottom) {
    ShapePart p{};
    p.type = int16_t(type);
    p.combine = int16_t(combine);
    p.left = left, p.top = top, p.right = right, p.bottom = bottom;
    return p;
}

// Design space and default size 100 x 100: a rectangle with a triangle; handle A moves point
// 1's x (range 0..80) with part 1's right edge following, handle B point 3's y (0..50).
ShapeDefinition DefinitionA() {
    // Handle indices count from 1: adjIdx 1 is points[0] and adjIdx 3 is points[2]. In the link,
    // -1 names part 1 and -3 its right edge, negative numbers standing for parts and their edges.
    // The tests rely on these numbers: moving point 1 from 33 to 42 must carry the right edge from
    // 60 to 69.
    ShapeDefinition d{};
    d.orgW = 100, d.orgH = 100, d.defW = 100, d.defH = 100, d.totAdjust = 2;
    d.handles[0].adjIdx = 1, d.handles[0].adjXY = 1, d.handles[0].adjMin = 0, d.handles[0].adjMax = 80;
    d.handles[0].links[0] = {-1, -3, 1, 0};
    d.handles[1].adjIdx = 3, d.handles[1].adjXY = 2, d.handles[1].adjMin = 0, d.handles[1].adjMax = 50;
    d.body.ID = 7;
    // Each entry is a pair: a part type followed by the code of the fill that paints it. The rest
    // of opr stays zero from the value-initialised definition.
    const int16_t codes[] = {1, -1000, 9, -1000};
    std::memcpy(d.body.opr, codes, sizeof codes);
    d.body.parts[0] = Part(1, 2, 10, 10, 60, 60);
    d.body.type9 = 9, d.body.combine9 = 2, d.body.totShape = 1, d.body.fillMode = 1;
    d.body.pointCounts[0] = 3;
    d.body.tail.points[0] = {33, 20};
    d.body.tail.points[1] = {90, 66};
    d.body.tail.points[2] = {40, 40};
    return d;
}

// A kind-B shape: part 1 in fill 1, part 2 in fill 2; one handle on part 2's left edge.
ShapeDefinition DefinitionB() {
    ShapeDefinition d{};
    // The default size of 80 x 60 differs from the 100 x 100 design space on purpose of the data:
    // a pick that took the design size instead of defW would show up in the gallery test.
    d.orgW = 100, d.orgH = 100, d.defW = 80, d.defH = 60, d.totAdjust = 1;
    // A negative adjIdx selects a part instead of a point, so -2 with adjXY -1 is the left edge of
    // part 2. It starts at 40, inside the range 20..70.
    d.handles[0].adjIdx = -2, d.handles[0].adjXY = -1, d.handles[0].adjMin = 20, d.handles[0].adjMax = 70;
    d.body.ID = 8;
    // The first fill has the code -1000 and the second -2000. Dropping a preset of kind 3 on a
    // swatch later turns these into -1003 and -2003.
    const int16_t codes[] = {1, -1000, 2, -2000};
    std::memcpy(d.body.opr, codes, sizeof codes);
    d.body.parts[0] = Part(1, 2, 0, 0, 100, 100);
    d.body.parts[1] = Part(2, 2, 40, 20, 90, 80);
    d.body.type9 = 9, d.body.combine9 = 2, d.body.fillMode = 1;
    return d;
}

// Colours are written as COLORREF, with red in the lowest byte, so 0x0000FF is red and 0xFF0000 is
// blue.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kGrey = 0x808080;

// SYS\SYSTEM0.SET with the kind-A definition in slot 7 and the kind-B one in slot 8.
void WriteShapeSet(const std::string &path) {
    std::vector<uint8_t> file(kShapeSetBytes, 0);
    // Writes one slot at its fixed offset, after the 4 bytes at the start of the file. The order
    // inside a slot is type id, definition, a block of 56 x 56 x 4 bytes and then the fills. The
    // definition's byte count differs between the kinds, so everything behind it shifts with the
    // kind and the caller must pass the matching size.
    auto slot = [&](int index, uint32_t typeId, const ShapeDefinition &d, size_t bytes,
                    std::vector<ColorFillRecord> fills) {
        uint8_t *at = file.data() + 4 + size_t(index) * kShapeSetSlotBytes;
        std::memcpy(at, &typeId, 4);
        std::memcpy(at + 4, &d, bytes);
        // The 56 x 56 x 4 bytes are skipped and stay zero; the fills must start right behind them
        // or the loader would read colours from the wrong place.
        uint8_t *f = at + 4 + bytes + 56 * 56 * 4;
        for (const ColorFillRecord &fill : fills) {
            std::memcpy(f, &fill, sizeof fill);
            f += sizeof fill;
        }
    };
    // Marks all 90 slots as holding no shape first. This must run before slots 7 and 8 are
    // written, because it overwrites the type id at the start of each slot. A slot left at zero
    // would carry type id 0 instead of the marker for no shape.
    for (int i = 0; i < 90; ++i) {
        const uint32_t none = 20000;
        std::memcpy(file.data() + 4 + size_t(i) * kShapeSetSlotBytes, &none, 4);
    }
    // The stored type id of the kind-B slot is 10008 although its definition has the ID 8; for the
    // kind-A slot both are 7. Kind A brings one fill and kind B two.
    slot(7, 7, DefinitionA(), kShapeDefinitionBytesA, {Solid(kRed)});
    slot(8, 10008, DefinitionB(), kShapeDefinitionBytesB, {Solid(kGreen), Solid(kBlue)});
    FILE *f = std::fopen(path.c_str(), "wb");
    // A fatal assertion leaves just this helper: the test is marked as failed, but SetUp goes on
    // with its next statement.
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
}

bool Reblessing() {
    const char *v = std::getenv("TAVIREX_REBLESS");
    return v && std::strcmp(v, "1") == 0;
}

// Gives each test its own temporary program folder, headless display, empty one-page document and
// freshly created panel. The panel and the document live in globals, so SetUp puts them into a
// known state and TearDown clears or restores them; a new global touched by a test needs the same
// care.
class ShapePanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name into its argument, so this has to be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/tavirex_shap_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_NE(getcwd(oldFolder_, sizeof oldFolder_), nullptr);
        // The process moves into the new folder before the program folders are set up again, and
        // SYS must exist before the shape set is written, since fopen creates a file but no
        // directory.
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        ASSERT_EQ(std::system("mkdir -p SYS"), 0);
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        SetMenuResourceFolder(TAVIREX_PROGRAM_FOLDER "/SYS/MENURES/");
        WriteShapeSet(folder_ + "/SYS/SYSTEM0.SET");
        TestOptions options;
        options.mode = {1024, 768, 32};
        TestStartHeadless(options);
        // Saved after the headless start and put back in TearDown, because DisplayDepth is a
        // global that outlives the fixture.
        savedDepth_ = DisplayDepth;
        DisplayDepth = {32, 4};
        PageSize = SIZE{640, 480};
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        TestResetDialogHooks();
        // Contents are freed before the document is reset to one page, and the undo history is
        // cleared after it, so Steps() counts from zero in each test.
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        ResetDocumentToOnePage();
        CurrentPageNumber = 1;
        ClearUndoHistory();
        UndoEnabled = 1;
        KeepTypedText = 0;
        // 2047 has its eleven low bits set, which includes the group bit 1 that AddShape gives its
        // objects.
        GroupViewMask = 2047;
        PanelObject = 0;
        PanelObjectPanel = 0;
        ShapePlacementMode = 0;
        PanelFollowMode = 0;
        savedCanvas_ = EditCanvasWindow;
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "ShapTestMain";
        // The result is not checked: if the class is still registered from an earlier test, the
        // call fails and the window creation below uses the existing registration.
        RegisterClassA(&wc);
        main_ =
            CreateWindowExA(0, "ShapTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        canvas_ = CreateWindowExA(0, "ShapTestMain", "", WS_CHILD | WS_VISIBLE, 100, 100, 600, 400, main_, 0,
                                  0, nullptr);
        EditCanvasWindow = canvas_;
        RegisterShapeWnd(0);
        panel_ = CreateShapeWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        // The panel table entry is saved before it is replaced, so TearDown can put the former
        // window back.
        saved_ = PanelWindows[kPanelShapeWnd];
        PanelWindows[kPanelShapeWnd] = panel_;
        ShowWindow(panel_, SW_SHOW);
        // Lets the first paints and other queued messages finish before PageModified is cleared;
        // otherwise work left over from creation would run in the middle of a test.
        TestPumpUntilIdle();
        PageModified = 0;
    }
    void TearDown() override {
        // The links from the panel to the page objects are cut first, so nothing still refers to
        // an object when the page contents are freed further down.
        PanelObject = 0;
        PanelObjectPanel = 0;
        ShapePlacementMode = 0;
        PanelFollowMode = 0;
        HotObject = 0;
        PanelWindows[kPanelShapeWnd] = saved_;
        // Destroying the main window takes the canvas and the panel with it, so they need no calls
        // of their own.
        DestroyWindow(main_);
        ClearUndoHistory();
        FreeObjectSnapshotList();
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        DisplayDepth = savedDepth_;
        EditCanvasWindow = savedCanvas_;
        SetMenuResourceFolder("");
        TestResetDialogHooks();
        TestStop();
        ForgetProgramFoldersForTests();
        // Back to the old folder before the temporary one is removed: the getcwd call in the next
        // SetUp would fail from a deleted directory.
        EXPECT_EQ(chdir(oldFolder_), 0);
        std::string command = "rm -rf " + folder_;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Counts the undo records by following next from UndoHead until a handle yields no record; an
    // empty history gives 0.
    static int Steps() {
        int n = 0;
        for (HGLOBAL h = UndoHead; UndoRecord *r = UndoRecordOf(h); h = r->next)
            ++n;
        return n;
    }
    // The unbound panel's shape taken from the set, as a gallery pick does.
    static void Pick(int slot) {
        // Record 0 is the working shape that the panel edits; records 1 and 2 are the snapshots
        // used by Cancel and Default. Loading comes first and the copies after it, so all three
        // start out equal. Each snapshot is freed before it is overwritten, or the data it owned
        // would leak.
        ObjectRecord &w = ShapePanelRecords[0];
        const int read = slot == 8 ? LoadShapeSetSlotB(slot, &ShapePanelDefinition, 1)
                                   : LoadShapeSetSlotA(slot, &ShapePanelDefinition, 1);
        ASSERT_EQ(read, 1);
        // The form must agree with the loader chosen above: 0 for kind A and 1 for kind B.
        ShapePanelForm = slot == 8 ? 1 : 0;
        FreeObjectRecordData(&ShapePanelRecords[1]);
        CopyObjectRecord(&ShapePanelRecords[1], &w);
        FreeObjectRecordData(&ShapePanelRecords[2]);
        CopyObjectRecord(&ShapePanelRecords[2], &w);
        // The panel state is set before the display calls: the adjustment values come from the
        // loaded definition, then the fields show them, and the buttons are synchronised last.
        ShapePanel.definitionLoaded = 1;
        ShapePanelShowAdjustValues();
        ShapePanelShowValues(ShapePanelWindow());
        ShapePanelSyncButtons();
    }
    // A selected shape object at the chain head built from the set's definition at w x h.
    static HGLOBAL AddShape(int slot, int x, int y, int w, int h) {
        // Slot 8 gives kind B, and any other number gives kind A. The instance is built from the
        // C++ definitions above, not read from the set file, so a test can place a shape without
        // loading the set.
        const bool b = slot == 8;
        ShapeDefinition d = b ? DefinitionB() : DefinitionA();
        HGLOBAL object = CreateObjectRecord(b ? ObjectShapeB : ObjectShapeA);
        LockedBlock<ObjectRecord> o(object);
        o->x = int16_t(x);
        o->y = int16_t(y);
        o->width = int16_t(w);
        o->height = int16_t(h);
        o->groupMask = 1;
        o->flags |= ObjectSelected;
        if (b) {
            BuildShapeInstanceB(&d, &o->data.shape.instance, 0, 0);
            BuildShapeInstanceB(&d, &o->data.shape.instance, w, h);
            // Kind B keeps its first fill in the tail and its second in fill2, whereas kind A
            // keeps its single fill in fill2. That is why the kind-A tests look at fill2 even when
            // they press swatch 1.
            o->data.shape.instance.tail.kindB.fill1 = Solid(kGreen);
            o->data.shape.fill2 = Solid(kBlue);
        } else {
            BuildShapeInstanceA(&d, &o->data.shape.instance, 0, 0);
            BuildShapeInstanceA(&d, &o->data.shape.instance, w, h);
            o->data.shape.fill2 = Solid(kRed);
        }
        return object;
    }
    // What the canvas does when the author opens the object in the panel.
    void Bind(HGLOBAL object) {
        // The selection bounds and snapshots are rebuilt before the panel takes the object, so the
        // snapshot holds the state before any edit. It is stored with the object's position in the
        // chain, which is 0 for the shape added last.
        UpdateSelectionBounds();
        FreeObjectSnapshotList();
        const std::vector<HGLOBAL> chain = ChainHandles(CurrentPage.objectHead);
        for (size_t i = 0; i < chain.size(); ++i)
            if (chain[i] == object)
                AddObjectSnapshot(object, uint32_t(i));
        {
            LockedBlock<ObjectRecord> o(object);
            // All three panel records get their own copy of the object. The old data is freed
            // before the memset, which would otherwise wipe the handles and lose the memory. The
            // inner scope ends the lock before the panel draws.
            for (ObjectRecord &r : ShapePanelRecords) {
                FreeObjectRecordData(&r);
                std::memset(&r, 0, sizeof r);
                CopyObjectRecord(&r, o.get());
            }
        }
        // The object must be bound before the panel is drawn and its values are shown, since both
        // work on the bound object.
        PanelObject = object;
        PanelObjectPanel = panel_;
        DrawShapeWnd(panel_);
        ShapePanelShowValues(panel_);
    }
    // Returns a copy by plain assignment, so handles inside it still belong to the object and must
    // not be freed through the copy. It is a picture of one moment: read again after each edit. If
    // the object cannot be locked, the result is all zero.
    static ObjectRecord Read(HGLOBAL object) {
        LockedBlock<ObjectRecord> o(object);
        ObjectRecord copy{};
        if (o)
            copy = *o;
        return copy;
    }
    void Type(int field, const std::string &text) {
        HWND w = ShapePanelField(field);
        // The field gets the focus and is emptied first, so the characters replace the old number
        // instead of extending it.
        SetFocus(w);
        SetWindowTextA(w, "");
        for (char c : text) {
            SendMessageA(w, WM_CHAR, WPARAM(uint8_t(c)), 0);
            // The clock moves 20 ms after each key, past the 10 ms delay of the field, so every
            // prefix is applied on its own: typing "12" first applies 1 and then 12.
            TestAdvanceClock(20);
            TestPumpUntilIdle();
        }
    }
    // FNV-1a over the 0xRRGGBB pixels of the 100 x 100 preview.
    static uint64_t PreviewHash() {
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, kShapePreviewSize, kShapePreviewSize);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // Draws into a memory bitmap of the preview's size, so the hash does not depend on the
        // window's position or on what covers it.
        EXPECT_EQ(ShapePanelDrawPreview(dc), 1);
        uint64_t hash = 1469598103934665603ull;
        for (int y = 0; y < kShapePreviewSize; ++y)
            for (int x = 0; x < kShapePreviewSize; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                // Mixes in three bytes per pixel, red first since it is the low byte of a
                // COLORREF, row by row. Changing the byte or pixel order changes the hashes and
                // makes the golden values useless.
                for (int shift = 0; shift < 24; shift += 8) {
                    hash ^= (c >> shift) & 0xFF;
                    hash *= 1099511628211ull;
                }
            }
        // The old bitmap goes back into the DC first, because a bitmap cannot be deleted while it
        // is selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(0, screen);
        return hash;
    }
    std::string folder_;
    char oldFolder_[4096] = {};
    DisplayDepthWords savedDepth_{};
    HWND main_ = 0, canvas_ = 0, panel_ = 0, saved_ = 0, savedCanvas_ = 0;
};

TEST_F(ShapePanelTest, CreationLeavesTheAddButtonOnAndTheAdjustFieldsOff) {
    EXPECT_EQ(ShapePanelButtonEnabled(kShapeApply), 0);
    EXPECT_EQ(ShapePanelButtonEnabled(kShapeCancel), 0);
    EXPECT_EQ(ShapePanelButtonEnabled(kShapeAdd), 1);
    EXPECT_EQ(ShapePanelButtonEnabled(kShapeSwatch1), 0) << "no shape chosen yet";
    for (int i = 0; i < kShapeAdjustCount; ++i) {
        EXPECT_EQ(FieldText(i), "0") << i;
        EXPECT_FALSE(IsWindowEnabled(ShapePanelField(i))) << i;
        EXPECT_FALSE(IsWindowEnabled(ShapePanelScrollBar(i))) << i;
    }
    // Apply without a shape adds nothing.
    ShapePanelApply();
    EXPECT_EQ(CurrentPage.objectHead, HGLOBAL(0));
}

TEST_F(ShapePanelTest, SwatchesFollowTheShapeKind) {
    struct Case {
        int slot, swatch1, swatch2;
    };
    // Kind A has one fill and enables one swatch, kind B has two and enables two. Picking B after
    // A also checks that the second swatch is switched on by the change.
    for (const Case c : {Case{7, 1, 0}, Case{8, 1, 1}}) {
        Pick(c.slot);
        EXPECT_EQ(ShapePanelButtonEnabled(kShapeSwatch1), c.swatch1) << c.slot;
        EXPECT_EQ(ShapePanelButtonEnabled(kShapeSwatch2), c.swatch2) << c.slot;
        EXPECT_EQ(ShapePanelButtonEnabled(kShapeSwatch3), 0) << c.slot;
    }
}

TEST_F(ShapePanelTest, FieldsTypeDragScrollAndTab) {
    Pick(7);
    ASSERT_EQ(ShapePanelRecords[0].width, 100);
    ASSERT_EQ(FieldText(0), "33");
    // Typing: letters are swallowed, the number applies 10 ms after the last key; a number
    // beyond the limit is stored clamped while the typed text stays until Enter.
    struct TypedCase {
        const char *typed;
        int width;
        const char *shown;
        const char *afterEnter;
    };
    // The last case shows the lower limit: a typed 1 is stored as 2, and the text follows only on
    // Enter. The stored width is checked before Enter, so the clamp is seen to happen in the
    // delayed apply.
    const TypedCase typed[] = {{"12a", 12, "12", "12"}, {"1000", 999, "1000", "999"}, {"1", 2, "1", "2"}};
    for (const TypedCase &c : typed) {
        Type(4, c.typed);
        EXPECT_EQ(ShapePanelRecords[0].width, c.width) << c.typed;
        EXPECT_EQ(FieldText(4), c.shown) << c.typed;
        SendMessageA(ShapePanelField(4), WM_CHAR, VK_RETURN, 0);
        EXPECT_EQ(FieldText(4), c.afterEnter) << c.typed;
    }
    // Going back to the default width also puts the adjustments back to the definition's values,
    // so the drag below starts from 33 again.
    ShapePanelSetValue(4, 100);
    ASSERT_EQ(FieldText(0), "33");
    // Dragging 5 right and 3 down adds 2.
    HWND a = ShapePanelField(0);
    // The vertical axis runs the other way: 5 to the right adds 5 and 3 down takes 3 away, so 33
    // becomes 35.
    SendMessageA(a, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    SendMessageA(a, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(25, 13));
    SendMessageA(a, WM_LBUTTONUP, 0, MAKELPARAM(25, 13));
    EXPECT_EQ(ShapePanel.adjust[0][2], 35);
    EXPECT_EQ(FieldText(0), "35");
    // A page step on the range 0..80 is 8.
    ASSERT_EQ(ShapePanel.adjust[0][0], 0);
    ASSERT_EQ(ShapePanel.adjust[0][1], 80);
    // One page is a tenth of the range: 80 / 10 = 8, so 35 becomes 43. The line step to the left
    // then takes 1 away and leaves 42.
    SendMessageA(panel_, WM_HSCROLL, SB_PAGERIGHT, LPARAM(ShapePanelScrollBar(0)));
    EXPECT_EQ(ShapePanel.adjust[0][2], 43);
    EXPECT_EQ(GetScrollPos(ShapePanelScrollBar(0), SB_CTL), 43);
    SendMessageA(panel_, WM_HSCROLL, SB_LINELEFT, LPARAM(ShapePanelScrollBar(0)));
    EXPECT_EQ(ShapePanel.adjust[0][2], 42);
    // The range 0..50 refuses 70.
    EXPECT_EQ(ShapePanelSetValue(1, 70), 50);
    EXPECT_EQ(FieldText(1), "50");
    EXPECT_EQ(GetScrollPos(ShapePanelScrollBar(1), SB_CTL), 50);
    // The handle moved the outline: point 1's x and part 1's right edge follow handle A.
    EXPECT_EQ(ShapePanelRecords[0].data.shape.instance.tail.points[0].x, 42);
    // Handle A went from 33 to 42, a move of 9, and the linked right edge moves by the same 9 from
    // 60 to 69.
    EXPECT_EQ(ShapePanelRecords[0].data.shape.instance.parts[0].right, 60 + 9);
    // Tab from the height goes to adjust A; from adjust B it skips the disabled C and D.
    SetFocus(ShapePanelField(5));
    SendMessageA(ShapePanelField(5), WM_CHAR, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), ShapePanelField(0));
    SendMessageA(ShapePanelField(0), WM_CHAR, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), ShapePanelField(1));
    SendMessageA(ShapePanelField(1), WM_CHAR, VK_TAB, 0);
    // With C and D disabled, the Tab order wraps from adjust B to the width, field 4.
    EXPECT_EQ(GetFocus(), ShapePanelField(4));
}

TEST_F(ShapePanelTest, OneSpinClickIsOneStep) {
    Pick(7);
    ShapePanelSetValue(5, 100);
    RECT r;
    ASSERT_TRUE(GetWindowRect(ShapePanelSpin(5), &r));
    // Clicks 2 pixels inside the upper edge for a step up and 2 pixels inside the lower edge for a
    // step down. A click that repeated itself would give more than 101.
    TestClick((r.left + r.right) / 2, r.top + 2);
    TestPumpUntilIdle();
    EXPECT_EQ(ShapePanelRecords[0].height, 101);
    TestClick((r.left + r.right) / 2, r.bottom - 2);
    TestPumpUntilIdle();
    EXPECT_EQ(ShapePanelRecords[0].height, 100);
}

TEST_F(ShapePanelTest, BoundShapeRebuildsAtANewWidthWithoutMovingAndApplyRecordsOneStep) {
    HGLOBAL shape = AddShape(7, 40, 30, 100, 100);
    Bind(shape);
    EXPECT_EQ(ShapePanelButtonEnabled(kShapeApply), 1);
    EXPECT_EQ(ShapePanelButtonEnabled(kShapeAdd), 0);
    ASSERT_EQ(FieldText(4), "100");
    ShapePanelSetValue(0, 60);
    EXPECT_EQ(Read(shape).data.shape.instance.tail.points[0].x, 60) << "the page shows the edit at once";
    // A new width rebuilds the shape from the definition and drops the edit to 60. With the factor
    // 120 / 100, the value 33 gives 39.6, cut to 39, and the upper limit 80 gives 96.
    ShapePanelSetValue(4, 120);
    // Every adjustment back at the definition's value, with the range for the new width.
    EXPECT_EQ(ShapePanel.adjust[0][2], 39);
    EXPECT_EQ(ShapePanel.adjust[0][1], 96);
    EXPECT_EQ(FieldText(0), "39");
    const ObjectRecord o = Read(shape);
    EXPECT_EQ(o.width, 120);
    EXPECT_EQ(o.x, 40);
    EXPECT_EQ(o.y, 30);
    EXPECT_EQ(o.data.shape.instance.tail.points[0].x, 39);
    EXPECT_TRUE(o.flags & ObjectSelected);
    ShapePanelClick(kShapeApply);
    // Two value changes were made before Apply, yet one undo step is recorded: live edits change
    // the page without filling the history.
    EXPECT_EQ(Steps(), 1);
    UndoRecord *step = UndoRecordOf(UndoHead);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->undo.kind, 10);
    EXPECT_EQ(PanelObject, HGLOBAL(0)) << "Apply ends the selection";
    EXPECT_EQ(ShapePanelButtonEnabled(kShapeAdd), 1);
}

TEST_F(ShapePanelTest, ApplyWithoutAChangeRecordsNothing) {
    HGLOBAL shape = AddShape(7, 0, 0, 100, 100);
    Bind(shape);
    ShapePanelApply();
    EXPECT_EQ(Steps(), 0);
}

TEST_F(ShapePanelTest, DefaultKeepsTheSizeAndResetsCodesColoursAndAdjustments) {
    HGLOBAL shape = AddShape(7, 10, 10, 150, 150);
    {
        LockedBlock<ObjectRecord> o(shape);
        // The code and the colour are damaged before binding, so the panel's own copies carry them
        // too. Default can therefore restore them only from the shape set, not from what it copied
        // at the bind.
        o->data.shape.instance.opr[1] = -1103;
        o->data.shape.fill2 = Solid(kBlue);
    }
    Bind(shape);
    ShapePanelSetValue(0, 70);
    ShapePanelClick(kShapeDefault);
    const ObjectRecord &w = ShapePanelRecords[0];
    EXPECT_EQ(w.width, 150);
    EXPECT_EQ(w.height, 150);
    EXPECT_EQ(w.data.shape.instance.opr[1], -1000);
    EXPECT_EQ(w.data.shape.fill2.stops[0].color, kRed);
    // At 150 x 150 the definition's 33 becomes 49.5, cut to 49. The edit to 70 is lost, while the
    // size stays.
    EXPECT_EQ(ShapePanel.adjust[0][2], 49);
    const ObjectRecord o = Read(shape);
    EXPECT_EQ(o.width, 150);
    EXPECT_EQ(o.data.shape.fill2.stops[0].color, kRed);
    EXPECT_EQ(o.data.shape.instance.tail.points[0].x, 49);
}

TEST_F(ShapePanelTest, AFollowedObjectStaysThroughValueChanges) {
    HGLOBAL other = AddShape(7, 300, 300, 40, 40);
    HGLOBAL shape = AddShape(7, 0, 0, 100, 100);
    Bind(shape);
    {
        // The canvas's follow pick writes the object's followed object.
        LockedBlock<ObjectRecord> o(shape);
        // Written after the bind, so the panel's copies do not know this link. An edit that copied
        // the whole panel record over the object would erase it; the width change, the adjustment
        // and Apply must each leave the object's own link alone.
        o->link.down.block = other;
    }
    ShapePanelSetValue(4, 110);
    ShapePanelSetValue(0, 20);
    EXPECT_EQ(Read(shape).link.down.block, other);
    EXPECT_EQ(Read(shape).width, 110);
    ShapePanelApply();
    EXPECT_EQ(Read(shape).link.down.block, other);
}

TEST_F(ShapePanelTest, CancelPutsTheObjectBackAndAColourCancelShowsOnThePage) {
    HGLOBAL shape = AddShape(7, 5, 6, 100, 100);
    Bind(shape);
    ShapePanelClick(kShapeSwatch1);
    EXPECT_EQ(ShapePanel.colorEdit, kShapeSwatch1);
    const ColorFillRecord blue = Solid(kBlue);
    // Loading a fill into the colour panel counts as an edit of the swatch opened just before, so
    // it reaches the object without a further click.
    ColorPanelLoadFill(&blue);
    EXPECT_EQ(Read(shape).data.shape.fill2.stops[0].color, kBlue) << "a colour edit shows at once";
    ColorPanelRevert();
    EXPECT_EQ(ShapePanelRecords[0].data.shape.fill2.stops[0].color, kRed);
    EXPECT_EQ(Read(shape).data.shape.fill2.stops[0].color, kRed) << "the page shows the restored colour";
    // The colour revert must not end the panel's own edit: the width can still change afterwards,
    // and Cancel then takes the object back to its state at the bind, with no undo step.
    ShapePanelSetValue(4, 200);
    ASSERT_EQ(Read(shape).width, 200);
    ShapePanelClick(kShapeCancel);
    const ObjectRecord o = Read(shape);
    EXPECT_EQ(o.width, 100);
    EXPECT_EQ(o.x, 5);
    EXPECT_EQ(o.data.shape.instance.tail.points[0].x, 33);
    EXPECT_EQ(PanelObject, HGLOBAL(0));
    EXPECT_EQ(Steps(), 0);
}

TEST_F(ShapePanelTest, ACanvasResizeOfTheBoundShapeIsKeptByTheNextEdit) {
    HGLOBAL shape = AddShape(7, 0, 0, 100, 100);
    Bind(shape);
    {
        LockedBlock<ObjectRecord> o(shape);
        // Right and bottom are inclusive here: 0..199 is a width of 200 and 0..99 a height of 100.
        RECT r{0, 0, 199, 99};
        SetShapeBounds(o.get(), &r);
    }
    // The edit is to an adjustment, not to the size. The panel still held the width 100 from the
    // bind, so it has to take the object's current size first, or this call would shrink the shape
    // back.
    ShapePanelSetValue(1, 10);
    const ObjectRecord o = Read(shape);
    EXPECT_EQ(o.width, 200);
    EXPECT_EQ(o.height, 100);
    EXPECT_EQ(FieldText(4), "200");
}

TEST_F(ShapePanelTest, AddButtonPlacesANewShapeThatSurvivesSaveAndOpen) {
    Pick(8);
    ShapePanelSetValue(4, 60);
    ShapePanelSetValue(5, 40);
    // The effect code and the second fill are set straight in the working record, to prove that
    // the new object takes these from the panel and not from the set.
    ShapePanelRecords[0].effects.in.code = -3;
    ShapePanelRecords[0].data.shape.fill2 = Solid(kGrey);
    ShapePanelClick(kShapeAdd);
    EXPECT_EQ(ShapePlacementMode, 1);
    HGLOBAL added = CurrentPage.objectHead;
    ASSERT_NE(added, HGLOBAL(0));
    EXPECT_EQ(HotObject, added);
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT r{};
    GetClientRect(canvas_, &r);
    // The expected point is the middle of the canvas in client coordinates, turned into screen
    // coordinates because GetCursorPos reports those.
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(canvas_, &centre);
    EXPECT_EQ(cursor.x, centre.x);
    EXPECT_EQ(cursor.y, centre.y);
    ObjectRecord o = Read(added);
    EXPECT_EQ(o.kind, ObjectShapeB);
    EXPECT_EQ(o.width, 60);
    EXPECT_EQ(o.height, 40);
    EXPECT_EQ(o.effects.in.code, -3);
    EXPECT_EQ(o.data.shape.fill2.stops[0].color, kGrey);
    EXPECT_EQ(std::memcmp(&o.data.shape, &ShapePanelRecords[0].data.shape, sizeof o.data.shape), 0);
    // While it is being placed Apply adds nothing more.
    ShapePanelApply();
    EXPECT_EQ(CountObjectChain(CurrentPage.objectHead), 1);
    // The undo step appears once placement ends, so adding and placing the shape are undone
    // together.
    EndShapePlacement();
    EXPECT_EQ(Steps(), 1);
    // The edited page is committed before the document is written, so that the saved file contains
    // the new shape.
    CommitEditedPage(CurrentPageNumber);
    const std::string document = folder_ + "/SAVED.EDT";
    int fd = _open(document.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteDocumentFile(fd), 1);
    _close(fd);
    // The hot object is the shape about to be freed, so the reference is dropped first. The page
    // and the store are then emptied, so what is read back can come only from the file.
    HotObject = 0;
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    ResetDocumentToOnePage();
    fd = _open(document.c_str(), O_RDONLY | O_BINARY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ReadDocumentHeader(fd), 1);
    EXPECT_EQ(ReadDocumentFile(0, fd), 1);
    _close(fd);
    const ObjectRecord reopened = Read(CurrentPage.objectHead);
    EXPECT_EQ(reopened.kind, ObjectShapeB);
    EXPECT_EQ(reopened.width, 60);
    EXPECT_EQ(reopened.effects.in.code, -3);
    // Compares the whole shape data byte for byte with the copy taken before saving, which also
    // covers fields that no single check names.
    EXPECT_EQ(std::memcmp(&reopened.data.shape, &o.data.shape, sizeof o.data.shape), 0);
}

TEST_F(ShapePanelTest, PressOnApplyReleasedElsewhereAppliesNothing) {
    HGLOBAL shape = AddShape(7, 0, 0, 100, 100);
    Bind(shape);
    ShapePanelSetValue(4, 120);
    // The point (30, 615) lies on the Apply button in the panel's client coordinates; moving that
    // button means changing these numbers too.
    SendMessageA(panel_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 615));
    EXPECT_EQ(ShapePanel.pressed, kShapeApply);
    SendMessageA(panel_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 300));
    // Leaving the button gives back its normal look but keeps it as the pressed one, so the
    // release is still matched to it and then ignored.
    EXPECT_EQ(ShapePanel.leftPressed, 1) << "the pressed button shows its normal look";
    SendMessageA(panel_, WM_LBUTTONUP, 0, MAKELPARAM(200, 300));
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(PanelObject, shape) << "still bound";
    EXPECT_EQ(ShapePanel.pressed, 0);
    // A press and release on Apply applies.
    SendMessageA(panel_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 615));
    SendMessageA(panel_, WM_LBUTTONUP, 0, MAKELPARAM(30, 615));
    EXPECT_EQ(Steps(), 1);
}

TEST_F(ShapePanelTest, DamagedShapeObjectsBindPreviewDefaultAndApplySafely) {
    struct Damage {
        const char *name;
        void (*apply)(ObjectRecord &o);
    };
    // Each entry is a lambda without captures, which converts to the plain function pointer in the
    // struct. The damage covers sizes outside the limits, ids that match no set entry, counts
    // larger than their arrays, and codes at the lowest 16-bit value.
    const Damage damages[] = {
        {"zero size", [](ObjectRecord &o) { o.width = o.height = 0; }},
        {"huge size", [](ObjectRecord &o) { o.width = o.height = 32000; }},
        {"unknown type id", [](ObjectRecord &o) { o.data.shape.instance.ID = 55; }},
        {"id beyond every set", [](ObjectRecord &o) { o.data.shape.instance.ID = 9999; }},
        {"negative id", [](ObjectRecord &o) { o.data.shape.instance.ID = -4; }},
        {"counts beyond the record",
         [](ObjectRecord &o) {
             o.data.shape.instance.totShape = 400;
             for (int32_t &n : o.data.shape.instance.pointCounts)
                 n = 1000;
         }},
        {"codes naming nothing",
         [](ObjectRecord &o) {
             for (int16_t &c : o.data.shape.instance.opr)
                 c = -32768;
             o.data.shape.fill2.stopCount = 300;
         }},
    };
    // Message box answers are queued for each case in advance, so a report about a missing set
    // gets its answer instead of waiting for one.
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        // A set file that does not exist is reported (binding, Default).
        for (int i = 0; i < 8; ++i)
            TestQueueMessageBoxAnswer(IDOK);
        HGLOBAL shape = AddShape(7, 0, 0, 100, 100);
        {
            LockedBlock<ObjectRecord> o(shape);
            // The damage goes in after the shape was built correctly and before it is bound, as if
            // it had been read from a broken document.
            d.apply(*o);
        }
        Bind(shape);
        // The zero and the huge size must already be limited when the object is bound, before any
        // value is set through the panel.
        const int w = ShapePanelRecords[0].width;
        EXPECT_GE(w, kShapeSizeMin);
        EXPECT_LE(w, kShapeSizeMax);
        ShapePanelSetValue(4, 80);
        ShapePanelSetValue(0, 20);
        ShapePanelDefault();
        ShapePanelUpdatePreview();
        ShapePanelApply();
        EXPECT_EQ(PanelObject, HGLOBAL(0));
    }
}

TEST_F(ShapePanelTest, AColourPresetDroppedOnASwatchTakesTheFillAndItsKind) {
    HGLOBAL shape = AddShape(8, 0, 0, 100, 100);
    Bind(shape);
    // Kind 3 with a second stop differs from the solid fills of the shape in kind and in stops, so
    // a drop that copied just the first colour would be noticed.
    ColorFillRecord preset = Solid(kGrey);
    preset.kind = 3;
    preset.stopCount = 2;
    preset.stops[1] = {3600, 0, kRed};
    // The colour library of the test's SYS folder.
    SetDefaultColorShaderPath();
    // The empty library has to exist before a preset is written into its slot 4.
    FILE *library = FileOpen(ColorLibraryPath, "wb");
    ASSERT_NE(library, nullptr);
    WriteEmptyColorShaderFile(0, library);
    std::fclose(library);
    WriteColorShader(4, &preset, nullptr);
    struct Case {
        int swatch;
        int code;
    };
    for (const Case c : {Case{kShapeSwatch2, -2003}, Case{kShapeSwatch1, -1003}}) {
        // These two values imitate a preset being dragged from slot 4. They are set again for each
        // case because the drop ends the pending mode.
        CshdDraggedSlot = 4;
        PendingModes[kPendingColorPreset] = 1;
        // Swatch ids count from 1, the button table from 0. The release is sent 5 pixels inside
        // the button's corner.
        const ButtonEntry &r = ShapePanel.buttons[c.swatch - 1];
        SendMessageA(panel_, WM_LBUTTONUP, 0, MAKELPARAM(r.x + 5, r.y + 5));
        EXPECT_EQ(PendingModes[kPendingColorPreset], 0);
        const ObjectRecord o = Read(shape);
        const ColorFillRecord &fill =
            c.swatch == kShapeSwatch1 ? o.data.shape.instance.tail.kindB.fill1 : o.data.shape.fill2;
        EXPECT_EQ(fill.kind, 3) << c.swatch;
        EXPECT_EQ(fill.stops[1].color, kRed) << c.swatch;
        bool found = false;
        // The fill code joins the swatch and the preset's kind: swatch 2 with kind 3 gives -2003,
        // swatch 1 gives -1003. The code may stand anywhere in opr, so the whole array is
        // searched.
        for (int16_t code : o.data.shape.instance.opr)
            found = found || code == c.code;
        EXPECT_TRUE(found) << c.swatch;
    }
    ClearColorShader(4);
    // The path is a global that points into this test's temporary folder, so it is emptied before
    // that folder goes away.
    ColorLibraryPath[0] = 0;
}

TEST_F(ShapePanelTest, PlayTwiceStopsTheInSoundAndShowsPlay) {
    SoundTestSelectBackend(SoundTestBackend::Pull, 8000);
    SoundAvailable = 1;
    ASSERT_EQ(InitSoundEngine(main_), 0);
    TestTakeDeliveredSoundNotifies();
    Pick(7);
    const std::string path = folder_ + "/in.wav";
    // 30 x 800 = 24000 one-byte samples at 8000 per second last 3 seconds, so the sound is still
    // running when the second click comes.
    ASSERT_TRUE(wavetest::Write(path, wavetest::PcmWave(1, 8000, 8, std::string(30 * 800, '\xC0'))));
    SoundRecord &sound = ShapePanelRecords[0].effects.in.sound;
    SetSoundSlotFileName(&sound, path.c_str());
    sound.repeat = 1;
    // The file name was set behind the panel's back, so the buttons must be synchronised before
    // Play can be enabled.
    ShapePanelSyncButtons();
    ASSERT_EQ(ShapePanelButtonEnabled(kShapeInPlay), 1);
    ShapePanelClick(kShapeInPlay);
    // Runs the mixer by hand, so the playing state does not depend on a real sound device or its
    // timing.
    SoundMixerTick();
    EXPECT_TRUE(IsSoundPlaying(&sound));
    EXPECT_EQ(ShapePanel.stopLook[kShapeInPlay], 1);
    ShapePanelClick(kShapeInPlay);
    EXPECT_FALSE(IsSoundPlaying(&sound));
    EXPECT_EQ(ShapePanel.stopLook[kShapeInPlay], 0);
    // Deleting it empties the entry and turns its buttons off.
    ShapePanelClick(kShapeInDelete);
    EXPECT_EQ(sound.fileName, HGLOBAL(0));
    EXPECT_EQ(ShapePanelButtonEnabled(kShapeInPlay), 0);
    // The engine is reset while the test backend is still selected; the default backend and the
    // flag follow, so later tests start without sound.
    TestResetSoundEngine();
    SoundTestSelectBackend(SoundTestBackend::Sdl);
    SoundAvailable = 0;
}

// The gallery's pick: row x 3 + cell of the current set becomes the panel's shape at its
// default size with the slot's colours, and both snapshots follow; a slot naming no shape
// changes nothing.
TEST_F(ShapePanelTest, GalleryPickMakesTheSlotTheCurrentShape) {
    const int savedRow = ShapeTypeRow;
    SetDefaultShapeSetPath();
    ShapeTypeRow = 2;
    // Row 2 x 3 + cell 2 = 8. The later calls use row 0, where the cell number is the slot number
    // itself, so 7 and 3 reach their slots directly.
    SelectShapeType(2); // slot 8: kind B
    EXPECT_EQ(ShapeWork().kind, ObjectShapeB);
    EXPECT_EQ(ShapePanelKindMarker(), 2);
    EXPECT_EQ(ShapeWork().width, DefinitionB().defW);
    EXPECT_EQ(ShapeWork().data.shape.instance.tail.kindB.fill1.stops[0].color, Solid(kGreen).stops[0].color);
    EXPECT_EQ(std::memcmp(&ShapeCancelSnapshot().data, &ShapeWork().data, sizeof ShapeWork().data), 0);
    EXPECT_EQ(std::memcmp(&ShapeDefaultSnapshot().data, &ShapeWork().data, sizeof ShapeWork().data), 0);
    ShapeTypeRow = 0;
    SelectShapeType(7); // slot 7: kind A
    EXPECT_EQ(ShapeWork().kind, ObjectShapeA);
    EXPECT_EQ(ShapePanelKindMarker(), 1);
    EXPECT_EQ(ShapeWork().data.shape.fill2.stops[0].color, Solid(kRed).stops[0].color);
    const ObjectRecord before = ShapeWork();
    SelectShapeType(3); // type id 20000: no shape
    // The whole record is compared, so a pick that cleared or partly loaded the working shape
    // before noticing the empty slot would fail here.
    EXPECT_EQ(std::memcmp(&before, &ShapeWork(), sizeof before), 0);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    ShapeTypeRow = savedRow;
}

// A kind-A shape has no second swatch: its paint covers that place without asking for
// another paint, so one invalidation gives one paint (an endless repaint starved the fields).
TEST_F(ShapePanelTest, AKindAShapePaintsOnceAndItsFieldsGetPainted) {
    Pick(7);
    // Paints still waiting from the pick are finished before recording starts, or they would be
    // counted with the one caused below.
    TestPumpUntilIdle();
    TestRecordMessages(true);
    InvalidateRect(panel_, nullptr, TRUE);
    TestPumpUntilIdle(300); // bounded: a panel that keeps asking for paints never idles
    const std::vector<RecordedMsg> record = TestTakeRecordedMessages();
    TestRecordMessages(false);
    int panelPaints = 0, fieldPaints = 0;
    for (const RecordedMsg &m : record)
        if (m.msg == WM_PAINT)
            (m.hwnd == panel_ ? panelPaints : fieldPaints)++;
    EXPECT_EQ(panelPaints, 1);
    EXPECT_GT(fieldPaints, 0) << "the fields the paint wrote were painted too";
}

// A panel first painted without a shape picks the gallery's first cell.
TEST_F(ShapePanelTest, FirstPaintWithoutAShapePicksTheFirstCell) {
    SetDefaultShapeSetPath();
    {
        // The set's slot 7 (kind A) copied to slot 0.
        FILE *f = FileOpen(ShapeSetPath, "r+b");
        ASSERT_NE(f, nullptr);
        std::vector<uint8_t> slot(kShapeSetSlotBytes);
        std::fseek(f, long(4 + 7 * kShapeSetSlotBytes), SEEK_SET);
        ASSERT_EQ(std::fread(slot.data(), 1, slot.size(), f), slot.size());
        // Seeks to slot 0, just behind the 4 leading bytes. A seek is also required between
        // reading and writing on the same update stream.
        std::fseek(f, 4, SEEK_SET);
        ASSERT_EQ(std::fwrite(slot.data(), 1, slot.size(), f), slot.size());
        std::fclose(f);
    }
    // The record's data is freed before the memset clears its handles. A working record of all
    // zeros is what the next paint sees as having no shape.
    FreeObjectRecordData(&ShapeWork());
    std::memset(&ShapeWork(), 0, sizeof ShapeWork());
    InvalidateRect(panel_, nullptr, TRUE);
    TestPumpUntilIdle();
    EXPECT_EQ(ShapeWork().kind, ObjectShapeA);
    EXPECT_EQ(ShapeWork().width, DefinitionA().defW);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

// [kind A, kind B]
constexpr uint64_t kGolden[2] = {0x6f68853047a8974eull, 0x1ed14d4434edd6c7ull};

TEST_F(ShapePanelTest, PreviewOfEachKindKeepsItsPixels) {
    const int slots[2] = {7, 8};
    for (int i = 0; i < 2; ++i) {
        Pick(slots[i]);
        // The width comes first because setting it puts the adjustments back to their defaults,
        // which would undo the 30. That value lies inside the first handle's design range for both
        // kinds, 0..80 and 20..70.
        ShapePanelSetValue(4, 120);
        ShapePanelSetValue(0, 30);
        const uint64_t hash = PreviewHash();
        if (Reblessing())
            std::printf("kind %c: 0x%016llxull\n", 'A' + i, static_cast<unsigned long long>(hash));
        else
            EXPECT_EQ(hash, kGolden[i]) << "kind " << char('A' + i);
    }
}

} // namespace
