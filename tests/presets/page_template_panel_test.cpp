// The page-template panel driven by the pointer and the keys: its items and their places, the
// scroll rows and the slot numbers the cells show, presses and drags from cells (the template
// drag, copies between cells, the canvas's release applying a template), selections dragged
// from the canvas onto a cell, the background toggle, and picking the default template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/page_template_panel.h"
#include "presets/page_templates.h"
#include "presets/presets.h"
#include "render/pixel_helpers.h"
#include "tests/bmp_writer.h"
#include "tests/presets/shader_library_fixture.h"

namespace {

// The canvas child's place in the host. The host is a borderless popup at the screen's origin, so
// these are screen offsets too: canvas point (x, y) is screen point (45 + x, 157 + y), the form
// the mouse helpers take.
constexpr int kCanvasX = 45;
constexpr int kCanvasY = 157;
// TestScreenPixel gives red in the high byte, so the colour reads 0xFFFF80 there, while GetPixel
// on a device context gives a COLORREF with red in the low byte. InkOf compares each source in its
// own order.
constexpr uint32_t kNumberInk = 0xFFFF80; // RGB(255, 255, 128) as the screen holds it

// Stands in for the main window's canvas: timer messages go to the canvas timer code and
// everything else to the canvas input dispatcher, so these tests run the real hover, drag and
// release handling.
LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        RunCanvasTimer(window, wParam);
        return 0;
    }
    return DispatchCanvasInput(window, message, wParam, lParam);
}

// The button pictures of the fixture: one grey per stem and look (N, F, S).
const char *const kButtonStems[kPgObjButtonCount] = {"PROG/NEWO", "PROG/LOAD", "PROG/SAVE", "COMMON/BKGR"};
const char kLooks[3] = {'N', 'F', 'S'};
// Buttons count from 1 and looks from 0 (N, F, S), which gives twelve different greys: button 1
// look 0 is 0x101010, button 4 look 2 is 0x101010 * (1 + 9 + 2) = 0xC0C0C0. A grey has three equal
// bytes, so channel order does not matter when it is read back from the screen.
uint32_t ButtonColour(int button, int look) {
    return 0x101010u * uint32_t(1 + (button - 1) * 3 + look);
}

// Returns a shape that belongs to no page yet; the caller links it into a chain, and the page then
// frees it with its contents. Group mask 1 falls inside the view mask 2047 that SetUp sets, so the
// shape is in view.
HGLOBAL MakeShape(int x, int y, int w, int h, bool selected) {
    HGLOBAL handle = AllocRecordBlock<ObjectRecord>();
    LockedBlock<ObjectRecord> o(handle);
    o->kind = ObjectShapeA;
    o->groupMask = 1;
    o->x = static_cast<int16_t>(x);
    o->y = static_cast<int16_t>(y);
    o->width = static_cast<int16_t>(w);
    o->height = static_cast<int16_t>(h);
    o->flags = selected ? ObjectSelected : 0;
    return handle;
}

// Walks the working page from its head. The limit of 1000 ends the walk on a chain that loops, and
// a handle that cannot be locked ends it too, so a broken chain fails a comparison instead of
// hanging the test.
std::vector<HGLOBAL> Chain() {
    std::vector<HGLOBAL> chain;
    for (HGLOBAL h = CurrentPage.objectHead; h && chain.size() < 1000;) {
        chain.push_back(h);
        LockedBlock<ObjectRecord> o(h);
        h = o ? o->next : 0;
    }
    return chain;
}

// The canvas takes input, with nothing held, dragged, placed or open.
void ResetCanvas() {
    // These are process-wide globals, so a drag or mode left by one test would change how the next
    // one reads its input. SetUp and TearDown both call this.
    CanvasInputHold = 0;
    CanvasCoverWindow = 0;
    PlayingFlag = 0;
    EditReady = 0;
    PanelObject = 0;
    PanelFollowMode = 0;
    HotObject = 0;
    ResizeMode = ResizeHandle = 0;
    CanvasButtonDown = CanvasClickedSelected = 0;
    SelectionDragActive = ObjectDragActive = RubberBandActive = RubberBandDrawn = 0;
    ObjectDragObject = 0;
    GhostFramesShown = 0;
    MarkedAreaSet = 0;
    ShapePlacementMode = ImagePlacementMode = VideoPlacementMode = 0;
    PendingClipArtDrop = PendingVideoDrop = PendingShapeDrop = 0;
    PageTemplateDrag = 0;
    PageTemplateDragSlot = -1;
    CanvasCursorShape = 0;
    ClearPendingModes();
}

class PgObjPanelTest : public ShaderLibraryFolderTest {
  protected:
    void SetUp() override {
        ShaderLibraryFolderTest::SetUp();
        ResetCanvas();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "PgObjTestHost";
        // The result is not checked: from the second test of a process on, the class name is
        // already registered, the call fails and the first registration stays in use.
        RegisterClassA(&wc);
        wc.lpfnWndProc = CanvasProc;
        wc.lpszClassName = "PgObjTestCanvas";
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "PgObjTestHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                PlatInstance(), nullptr);
        ASSERT_TRUE(host_);
        SetActiveWindow(host_);
        // The canvas is 640 by 480, the same as PageSize below, so an object's page coordinates
        // are also canvas pixels and the tests can aim at shapes by their x and y.
        canvas_ = CreateWindowExA(0, "PgObjTestCanvas", "", WS_CHILD | WS_VISIBLE, kCanvasX, kCanvasY, 640,
                                  480, host_, 0, PlatInstance(), nullptr);
        EditCanvasWindow = canvas_;
        // The panel the default page properties would be: current before the picker opens.
        before_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 730, 73, 286, 649, host_, 0,
                                  PlatInstance(), nullptr);
        CurrentMainPanel = before_;
        std::filesystem::create_directories(folder_ + "/MENU/PROG");
        std::filesystem::create_directories(folder_ + "/MENU/COMMON");
        for (int button = 1; button <= kPgObjButtonCount; button++)
            for (int look = 0; look < 3; look++) {
                // The button number starts at 1 and the stem table at 0. Button 4, look 2 becomes
                // COMMON/BKGRS.BMP.
                const std::string name =
                    folder_ + "/MENU/" + kButtonStems[button - 1] + kLooks[look] + ".BMP";
                ASSERT_TRUE(WriteBmp24(name, 35, 35, [&](int, int) { return ButtonColour(button, look); }));
            }
        savedCopyCursor_ = CopyCursor;
        // The drag tests compare GetCursor with this handle, so it has to be a real cursor.
        // TearDown puts the earlier one back.
        CopyCursor = LoadCursorA(0, "CopyCursor");
        PageSize = SIZE{640, 480};
        // 2047 has bits 0 to 10 set, so objects in any of those eleven groups are in view.
        GroupViewMask = 2047;
        ResetDocumentToOnePage();
        PgObjBackgroundToggle = 0;
        PgObjPickingMode = 0;
        PageTemplateLibraryPath[0] = 0;
        RegisterPgObjWnd(PlatInstance());
        panel_ = CreatePgObjWnd(PlatInstance(), host_);
        ASSERT_TRUE(panel_);
        // The fixture creates the panel itself, so it also enters it in the table through which
        // other code finds panels by number. TearDown clears the entry once the window is gone.
        PanelWindows[kPanelPgObjWnd] = panel_;
        ShowWindow(panel_, SW_SHOW);
        BringWindowToTop(panel_);
        TestPumpUntilIdle();
    }
    void TearDown() override {
        // The picker confines the pointer to the panel. The hold is lifted before the window it
        // names is destroyed, so a test that ends while picking does not pass it on.
        ConfineCursorToWindow(0);
        DestroyWindow(panel_);
        PanelWindows[kPanelPgObjWnd] = 0;
        DestroyWindow(host_);
        EditCanvasWindow = 0;
        CurrentMainPanel = 0;
        CopyCursor = savedCopyCursor_;
        ResetCanvas();
        PgObjBackgroundToggle = 0;
        PgObjPickingMode = 0;
        GalleryContextSlot = -1;
        RBEditTarget = 0;
        ForgetPageShaderClipboard();
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        // The contents were freed just before. Zeroing the record drops the dead handles, so the
        // next test does not find them in CurrentPage.
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        FreeDocumentPageLists();
        PageTemplateLibraryPath[0] = 0;
        ShaderLibraryFolderTest::TearDown();
    }

    // Screen point of a client point of the panel.
    POINT OnPanel(int x, int y) const {
        POINT p{x, y};
        ClientToScreen(panel_, &p);
        return p;
    }
    // Takes an item number as the hit test returns it: 1 to 4 for the buttons, 11 to 24 for the
    // cells. Cell 16 is cells[5], which at row 0 is slot 5. Numbers 5 to 10 belong to no item and
    // must not be passed.
    POINT Centre(int id) const {
        const ButtonEntry &r =
            id < kPgObjFirstCell ? PgObjPanel.buttons[id - 1] : PgObjPanel.cells[id - kPgObjFirstCell];
        return OnPanel(r.x + r.width / 2, r.y + r.height / 2);
    }
    void Click(int id) {
        const POINT p = Centre(id);
        TestClick(p.x, p.y);
        TestPumpUntilIdle();
    }
    // Takes screen points. The halfway move lets the windows see movement with the button down
    // before the pointer reaches its target, as in a real drag. State can be checked after the
    // closing pump, not in the middle; tests that need that send the steps themselves.
    void Drag(POINT from, POINT to) {
        TestMouseDown(from.x, from.y);
        TestMouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
        TestMouseMove(to.x, to.y);
        TestMouseUp(to.x, to.y);
        TestPumpUntilIdle();
    }
    // Stores one selected shape of the page as the template of slot, then empties the page.
    void StoreTemplate(int slot, int x = 100) {
        CurrentPage.objectHead = MakeShape(x, 120, 60, 40, true);
        UpdateSelectionBounds();
        ASSERT_EQ(StoreSelectionAsPageShader(panel_, slot), 1);
        FreePageContents(&CurrentPage);
        CurrentPage.objectHead = 0;
        UpdateSelectionBounds();
    }
    // The buffer starts as an empty string and the read's result is ignored, so a slot that gives
    // no path comes back as "". The tests use that to tell a used slot from a free one.
    static std::string SlotPath(int slot) {
        char path[256] = "";
        ReadPageShaderPath(slot, path);
        return path;
    }
    std::string Library() const { return Sys("KELMORA.SHP"); }

    HWND host_ = 0, canvas_ = 0, before_ = 0, panel_ = 0;
    HCURSOR savedCopyCursor_ = 0;
};

// ---- Places ------------------------------------------------------------------------------------
TEST_F(PgObjPanelTest, ItemsAreHitWhereTheyAreLaidOut) {
    // The far edges count as inside: the first button is hit at x 158 and at 193, and missed at
    // 194. Cells start at x 20 and 138 and repeat every 84 pixels down from 55, so the seventh row
    // starts at 55 + 6 * 84 = 559, where items 23 and 24 lie. Points in the gaps give 0.
    const struct {
        int x, y, item;
    } cases[] = {
        {158, 13, 1},   {193, 48, 1},   {194, 30, 0},  {198, 13, 2},   {238, 48, 3},
        {273, 30, 3},   {13, 15, 4},    {133, 45, 4},  {70, 50, 0},    {20, 55, 11},
        {118, 129, 11}, {119, 90, 0},   {138, 55, 12}, {236, 129, 12}, {20, 139, 13},
        {20, 135, 0},   {236, 559, 24}, {20, 559, 23}, {237, 559, 0},  {263, 300, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PgObjWndHitTest(c.x, c.y), c.item) << "at " << c.x << ", " << c.y;
    // Disabled buttons are no items; the cells stay.
    EnablePgObjWnd(0);
    EXPECT_EQ(PgObjWndHitTest(160, 20), 0);
    EXPECT_EQ(PgObjWndHitTest(20, 20), 0);
    EXPECT_EQ(PgObjWndHitTest(30, 60), 11);
    EnablePgObjWnd(1);
    EXPECT_EQ(PgObjWndHitTest(20, 20), 4);
}

// A cell's slot is twice the row plus its place in the panel: at row 43, cell 11 is slot 86 and
// cell 24 is slot 86 + 13 = 99. A button number gives -1.
TEST_F(PgObjPanelTest, CellsShowTwoSlotsARow) {
    EXPECT_EQ(PgObjWndSlotOfCell(11), 0);
    EXPECT_EQ(PgObjWndSlotOfCell(24), 13);
    EXPECT_EQ(PgObjWndSlotOfCell(4), -1);
    PgObjPanel.row = kPgObjLastRow;
    EXPECT_EQ(PgObjWndSlotOfCell(11), 86);
    EXPECT_EQ(PgObjWndSlotOfCell(24), 99);
}

// ---- Scrolling ---------------------------------------------------------------------------------
TEST_F(PgObjPanelTest, ScrollRowsStayWithinTheFirstFortyFour) {
    // A hundred slots at two a row make 50 rows, and seven show at once, so the top row runs from
    // 0 to 50 - 7 = 43. A page step is three rows and is cut at both ends: 2 goes to 0, 41 to 43.
    // A code that asks for no movement gives -1.
    const struct {
        int row, code, thumb, want;
    } cases[] = {
        {0, SB_LINEUP, 0, 0},      {5, SB_LINEUP, 0, 4},        {0, SB_PAGEUP, 0, 0},
        {2, SB_PAGEUP, 0, 0},      {7, SB_PAGEUP, 0, 4},        {0, SB_LINEDOWN, 0, 1},
        {43, SB_LINEDOWN, 0, 43},  {0, SB_PAGEDOWN, 0, 3},      {41, SB_PAGEDOWN, 0, 43},
        {40, SB_PAGEDOWN, 0, 43},  {10, SB_THUMBTRACK, 20, 20}, {10, SB_THUMBPOSITION, 60, 43},
        {10, SB_ENDSCROLL, 0, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PgObjWndScrollTarget(c.row, c.code, c.thumb), c.want) << c.row << " code " << c.code;
}

// The pixels of a slot number's upper colour in the box at a cell's top-left corner, as the
// cell shows them and as the number alone draws them.
struct NumberInk {
    std::vector<bool> shown, expected;
};

// Compares a number on the screen with the same text drawn alone into a memory bitmap, pixel by
// pixel over a 90 by 20 box. Just the upper colour is looked at, so the picture behind the number
// does not matter. The screen must be painted before the call, because the panel is read as it
// stands.
NumberInk InkOf(HWND panel, const ButtonEntry &cell, const char *text) {
    constexpr int w = 90, h = 20;
    NumberInk ink;
    // The number starts four pixels in from the cell's left edge; beginning the box there lines it
    // up with the text drawn at 0, 0 in the bitmap.
    POINT origin{cell.x + 4, cell.y};
    ClientToScreen(panel, &origin);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            ink.shown.push_back((TestScreenPixel(origin.x + x, origin.y + y) & 0xFFFFFF) == kNumberInk);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, BLACKNESS);
    DrawTextInRect(dc, 0, 0, 100, 20, text, RGB(255, 255, 128), RGB(0, 0, 0), TRANSPARENT, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            ink.expected.push_back((GetPixel(dc, x, y) & 0xFFFFFF) == RGB(255, 255, 128));
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
}

TEST_F(PgObjPanelTest, TheBarScrollsToTheLastSlotsAndNoFurther) {
    NumberInk first = InkOf(panel_, PgObjPanel.cells[0], "1");
    EXPECT_EQ(first.shown, first.expected) << "the first cell shows 1";
    // Without this, a text that drew nothing would give two empty patterns, and the comparison
    // above would pass without showing a number.
    EXPECT_GT(std::count(first.expected.begin(), first.expected.end(), true), 0);
    // Fifteen pages of three rows already reach row 43; the other five check that the bar stays
    // there.
    for (int i = 0; i < 20; i++)
        SendMessageA(panel_, WM_VSCROLL, SB_PAGEDOWN, LPARAM(PgObjPanel.bar));
    TestPumpUntilIdle();
    EXPECT_EQ(PgObjPanel.row, kPgObjLastRow);
    EXPECT_EQ(GetScrollPos(PgObjPanel.bar, SB_CTL), kPgObjLastRow);
    SendMessageA(panel_, WM_VSCROLL, SB_LINEDOWN, LPARAM(PgObjPanel.bar));
    EXPECT_EQ(PgObjPanel.row, kPgObjLastRow);
    NumberInk last = InkOf(panel_, PgObjPanel.cells[kPgObjCellCount - 1], "100");
    EXPECT_EQ(last.shown, last.expected) << "the last cell shows 100";
    // Row 43 starts at slot 86, and the cells show the slot plus one, so the first cell reads 87
    // and the last one 100.
    NumberInk top = InkOf(panel_, PgObjPanel.cells[0], "87");
    EXPECT_EQ(top.shown, top.expected);
    SendMessageA(panel_, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), LPARAM(PgObjPanel.bar));
    EXPECT_EQ(PgObjPanel.row, 0);
    EXPECT_EQ(GetScrollPos(PgObjPanel.bar, SB_CTL), 0);
}

// ---- Presses and drags -------------------------------------------------------------------------
TEST_F(PgObjPanelTest, OnlyAPressOnAUsedCellStartsATemplateDrag) {
    // Slot 1 is shown by cell 12, so cell 11 stays empty and the two presses below differ only in
    // whether the cell is used.
    StoreTemplate(1);
    CurrentPage.objectHead = MakeShape(100, 100, 60, 60, true);
    PageListPutPage(&PageStore, &CurrentPage, 1);
    UpdateSelectionBounds();
    const POINT empty = Centre(11), used = Centre(12);
    TestMouseDown(empty.x, empty.y);
    TestPumpUntilIdle();
    // The press is remembered even on an empty cell, but it sets neither the pending mode nor the
    // drag.
    EXPECT_EQ(PgObjPanel.pressedId, 11);
    EXPECT_EQ(PendingModes[kPendingPageObject], 0);
    EXPECT_EQ(PageTemplateDrag, 0);
    TestMouseUp(empty.x, empty.y);
    TestPumpUntilIdle();

    TestMouseDown(used.x, used.y);
    TestPumpUntilIdle();
    EXPECT_EQ(PendingModes[kPendingPageObject], 1);
    EXPECT_EQ(PageTemplateDrag, 1);
    // This variable holds the item number of the cell, 12, and not the slot, which is 1.
    EXPECT_EQ(PageTemplateDragSlot, 12);
    // Over the canvas the pointer is the copy cursor.
    TestMouseMove(kCanvasX + 300, kCanvasY + 200);
    TestPumpUntilIdle();
    EXPECT_EQ(GetCursor(), CopyCursor);
    // Over a selected shape's grip as well.
    TestMouseMove(kCanvasX + 158, kCanvasY + 158);
    TestPumpUntilIdle();
    EXPECT_EQ(GetCursor(), CopyCursor);
    // Back on the panel the release there ends the drag.
    TestMouseMove(used.x, used.y);
    TestMouseUp(used.x, used.y);
    TestPumpUntilIdle();
    EXPECT_EQ(PendingModes[kPendingPageObject], 0);
    EXPECT_EQ(PageTemplateDrag, 0);
    EXPECT_EQ(PgObjPanel.pressedId, 0);
    // lastSlot counts from 1: the release on cell 12, slot 1, leaves 2.
    EXPECT_EQ(PgObjPanel.lastSlot, 2);
}

TEST_F(PgObjPanelTest, DraggingAUsedCellCopiesItsTemplateToAnotherCell) {
    StoreTemplate(0);
    const std::string source = SlotPath(0);
    ASSERT_FALSE(source.empty());
    // Cell 11 shows slot 0 and cell 16 slot 5. The copy must get a page file of its own, or
    // deleting one template would take the other's page away.
    Drag(Centre(11), Centre(16));
    const std::string copy = SlotPath(5);
    EXPECT_FALSE(copy.empty()) << "the target names a page file";
    EXPECT_NE(copy, source) << "of its own";
    EXPECT_EQ(SlotPath(0), source) << "the source keeps its template";
    EXPECT_EQ(PendingModes[kPendingPageObject] + PageTemplateDrag, 0);
    // An empty cell dragged onto another copies nothing.
    const std::vector<uint8_t> before = ReadAll(Library());
    Drag(Centre(13), Centre(17));
    EXPECT_EQ(ReadAll(Library()), before);
    EXPECT_EQ(CurrentPage.objectHead, HGLOBAL(0)) << "and applies nothing";
}

TEST_F(PgObjPanelTest, TheCanvasTakesTheReleaseOfATemplateDragAndAppliesIt) {
    // The template's shape sits at x 200 and the page's own at 10, so the chain shows which came
    // first.
    StoreTemplate(2, 200);
    HGLOBAL own = MakeShape(10, 10, 20, 20, false);
    CurrentPage.objectHead = own;
    PageListPutPage(&PageStore, &CurrentPage, 1);
    Drag(Centre(13), POINT{kCanvasX + 320, kCanvasY + 240});
    EXPECT_EQ(PageTemplateDrag, 0);
    EXPECT_EQ(PendingModes[kPendingPageObject], 0);
    EXPECT_EQ(PgObjPanel.hoverId, 0) << "the hover mark goes";
    const std::vector<HGLOBAL> chain = Chain();
    ASSERT_EQ(chain.size(), 2u) << "the template's shape comes before the page's own";
    LockedBlock<ObjectRecord> added(chain[0]);
    ASSERT_TRUE(added);
    // The shape keeps the x it was stored with, 200, and is not moved to the drop point at 320.
    EXPECT_EQ(added->x, 200);
    EXPECT_TRUE(added->flags & ObjectSelected);
}

TEST_F(PgObjPanelTest, APressReleasedElsewhereAppliesNothingLater) {
    StoreTemplate(0);
    const POINT used = Centre(11);
    TestMouseDown(used.x, used.y);
    // Released over the host, neither over the panel nor over the canvas.
    TestMouseMove(10, 700);
    TestMouseUp(10, 700);
    TestPumpUntilIdle();
    // A later click on the canvas is a click on the canvas only.
    TestClick(kCanvasX + 320, kCanvasY + 240);
    TestPumpUntilIdle();
    EXPECT_EQ(CurrentPage.objectHead, HGLOBAL(0));
    EXPECT_EQ(PageTemplateDrag, 0);
    // The pointer coming back without the button forgets the press.
    TestMouseMove(used.x, used.y);
    TestPumpUntilIdle();
    EXPECT_EQ(PgObjPanel.pressedId, 0);
    EXPECT_EQ(PendingModes[kPendingPageObject], 0);
}

TEST_F(PgObjPanelTest, ClickingAnEmptyCellOnlyDeselects) {
    HGLOBAL a = MakeShape(50, 50, 40, 40, true);
    HGLOBAL b = MakeShape(150, 50, 40, 40, false);
    {
        LockedBlock<ObjectRecord> o(a);
        o->next = b;
    }
    CurrentPage.objectHead = a;
    PageListPutPage(&PageStore, &CurrentPage, 1);
    UpdateSelectionBounds();
    ASSERT_EQ(SelectionCount, 1);
    const std::vector<uint8_t> library = ReadAll(Library());
    // An empty result would make the byte comparison below succeed whatever the click did to the
    // library.
    ASSERT_FALSE(library.empty());
    Click(14);
    EXPECT_EQ(SelectionCount, 0);
    EXPECT_FALSE(IsObjectSelected(a));
    // The click changes the selection flags but neither removes nor reorders the page's objects.
    EXPECT_EQ(Chain(), (std::vector<HGLOBAL>{a, b}));
    EXPECT_EQ(ReadAll(Library()), library);
    EXPECT_EQ(PgObjPanel.lastSlot, 4);
}

TEST_F(PgObjPanelTest, ASelectionDraggedFromTheCanvasIsStoredInTheCell) {
    HGLOBAL a = MakeShape(100, 100, 80, 60, true);
    CurrentPage.objectHead = a;
    PageListPutPage(&PageStore, &CurrentPage, 1);
    UpdateSelectionBounds();
    // Over the selected shape first, so the canvas has it as its hot object.
    TestMouseMove(kCanvasX + 140, kCanvasY + 130);
    TestPumpUntilIdle();
    ASSERT_EQ(HotObject, a);
    Drag(POINT{kCanvasX + 140, kCanvasY + 130}, Centre(18));
    EXPECT_FALSE(SlotPath(7).empty()) << "slot 8 holds the selection";
    EXPECT_EQ(CanvasButtonDown, 0);
    EXPECT_EQ(SelectionDragActive, 0);
    EXPECT_EQ(GhostFramesShown, 0);
    LockedBlock<ObjectRecord> o(a);
    EXPECT_EQ(o->x, 100) << "the shape did not move";
}

// ---- The background toggle -----------------------------------------------------------------------
TEST_F(PgObjPanelTest, TheToggleTurnsOnAndOffAndShowsIt) {
    // One pixel at the centre is enough to tell the look, because each picture is a flat grey of
    // its own. Button 4 shows 0xA0A0A0 at rest, 0xB0B0B0 under the pointer and 0xC0C0C0 pressed.
    const POINT toggle = Centre(kPgObjToggleButton);
    auto shown = [&] { return TestScreenPixel(toggle.x, toggle.y) & 0xFFFFFF; };
    // Takes the pointer off the panel and moves the test clock on before pumping, so that timed
    // work can run and the hover look has a chance to go.
    auto away = [] {
        TestMouseMove(500, 700);
        TestAdvanceClock(200);
        TestPumpUntilIdle();
    };
    EXPECT_EQ(shown(), ButtonColour(4, 0)) << "off at start";
    TestMouseMove(toggle.x, toggle.y);
    TestPumpUntilIdle();
    EXPECT_EQ(shown(), ButtonColour(4, 1)) << "an off toggle lights under the pointer";
    TestMouseDown(toggle.x, toggle.y);
    TestPumpUntilIdle();
    EXPECT_EQ(shown(), ButtonColour(4, 2)) << "pressed: what a release gives";
    TestMouseUp(toggle.x, toggle.y);
    TestPumpUntilIdle();
    EXPECT_EQ(PgObjBackgroundToggle, 1);
    EXPECT_EQ(shown(), ButtonColour(4, 2));
    away();
    EXPECT_EQ(shown(), ButtonColour(4, 2)) << "on, it rests pressed";
    TestMouseMove(toggle.x, toggle.y);
    TestMouseDown(toggle.x, toggle.y);
    TestPumpUntilIdle();
    // With the toggle on, the looks swap roles: holding the button shows the plain picture,
    // because a release will turn it off. After the release the pointer is still there, so the lit
    // look follows.
    EXPECT_EQ(shown(), ButtonColour(4, 0));
    TestMouseUp(toggle.x, toggle.y);
    TestPumpUntilIdle();
    EXPECT_EQ(PgObjBackgroundToggle, 0);
    EXPECT_EQ(shown(), ButtonColour(4, 1));
    away();
    EXPECT_EQ(shown(), ButtonColour(4, 0));
    // A library button: lit under the pointer, plain again once it left.
    const POINT open = Centre(kPgObjOpenButton);
    TestMouseMove(open.x, open.y);
    TestPumpUntilIdle();
    EXPECT_EQ(TestScreenPixel(open.x, open.y) & 0xFFFFFF, ButtonColour(2, 1));
    away();
    EXPECT_EQ(TestScreenPixel(open.x, open.y) & 0xFFFFFF, ButtonColour(2, 0));
}

TEST_F(PgObjPanelTest, ALibraryDialogHasTheWholeScreenAndTheHoldComesBack) {
    const RECT held{700, 80, 1000, 700};
    ClipCursor(&held);
    RECT during{};
    // The callback runs while the dialog is open, the one moment at which the lifted hold can be
    // seen. The cancel answer then closes it without making a library.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND) { GetClipCursor(&during); });
    Click(kPgObjNewButton);
    EXPECT_EQ(during.right - during.left, 1024) << "free while the dialog is open";
    EXPECT_EQ(during.bottom - during.top, 768);
    RECT after{};
    GetClipCursor(&after);
    EXPECT_EQ(after.left, held.left);
    EXPECT_EQ(after.bottom, held.bottom);
    ClipCursor(nullptr);
}

// ---- Picking the default template -----------------------------------------------------------------
TEST_F(PgObjPanelTest, PickingModeHoldsThePointerAndEscapeLeavesIt) {
    ASSERT_EQ(OpenDefaultTemplatePicker(), 1);
    TestPumpUntilIdle();
    EXPECT_EQ(PgObjPickingMode, 1);
    EXPECT_EQ(CurrentMainPanel, panel_);
    EXPECT_EQ(ConfinedCursorWindow(), panel_);
    // Both flags are 0 or 1, so a sum of 0 means both are off, and the 2 expected after Escape
    // means both are on.
    for (int id = 1; id <= kPgObjButtonCount; id++)
        EXPECT_EQ(PgObjPanel.buttonEnabled[id] + PgObjPanel.tooltipEnabled[id], 0) << id;
    SetFocus(panel_);
    SendMessageA(panel_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(PgObjPickingMode, 0);
    EXPECT_EQ(CurrentMainPanel, before_);
    EXPECT_EQ(ConfinedCursorWindow(), HWND(0));
    for (int id = 1; id <= kPgObjButtonCount; id++)
        EXPECT_EQ(PgObjPanel.buttonEnabled[id] + PgObjPanel.tooltipEnabled[id], 2) << id;
}

TEST_F(PgObjPanelTest, ARightClickOutsideTheCellsLeavesPickingAndOnACellOpensTheList) {
    ASSERT_EQ(OpenDefaultTemplatePicker(), 1);
    TestPumpUntilIdle();
    const POINT cell = Centre(15);
    TestClick(cell.x, cell.y, 1);
    TestPumpUntilIdle();
    EXPECT_EQ(PgObjPickingMode, 1) << "a cell's right click opens the edit list";
    // Cell 15 shows slot 4. GalleryContextSlot keeps that zero-based slot, while contextSlot in
    // the panel keeps the number shown, 5.
    EXPECT_EQ(GalleryContextSlot, 4);
    EXPECT_EQ(RBEditTarget, kRBEditPageTemplates);
    EXPECT_EQ(PgObjPanel.contextSlot, 5);
    // The cells start at x 20, so x 10 is on the panel but left of them.
    const POINT outside = OnPanel(10, 300);
    TestClick(outside.x, outside.y, 1);
    TestPumpUntilIdle();
    EXPECT_EQ(PgObjPickingMode, 0);
    EXPECT_EQ(CurrentMainPanel, before_);
}

TEST_F(PgObjPanelTest, APickTakesOnlyATemplateWhosePageFileOpens) {
    // Slot 3 is shown by cell 14 under the number 4, and that one-based number is what the default
    // page keeps in attr54. The empty cell 13 beside it must leave the 0 set here.
    StoreTemplate(3);
    DocumentSettings.defaultPage.attr54 = 0;
    ASSERT_EQ(OpenDefaultTemplatePicker(), 1);
    TestPumpUntilIdle();
    Click(13); // slot 3: empty
    EXPECT_EQ(DocumentSettings.defaultPage.attr54, 0);
    EXPECT_EQ(PgObjPickingMode, 1);
    Click(14); // slot 4: the template
    EXPECT_EQ(DocumentSettings.defaultPage.attr54, 4);
    EXPECT_EQ(PgObjPickingMode, 0);
    EXPECT_EQ(CurrentMainPanel, before_);
    EXPECT_EQ(CurrentPage.objectHead, HGLOBAL(0)) << "a pick applies nothing to the page";
    // A page file gone: the pick is not taken.
    StoreTemplate(5);
    std::remove(SlotPath(5).c_str());
    ASSERT_EQ(OpenDefaultTemplatePicker(), 1);
    TestPumpUntilIdle();
    Click(16);
    // A refused pick leaves the earlier choice, 4, in place and the picker open, so another cell
    // can still be chosen.
    EXPECT_EQ(DocumentSettings.defaultPage.attr54, 4);
    EXPECT_EQ(PgObjPickingMode, 1);
}

TEST_F(PgObjPanelTest, EnablingDoesNotRepaintAndDisablingResetsTheLibrary) {
    // Made, the panel explains only its background toggle.
    EXPECT_EQ(PgObjPanel.tooltipEnabled[1] + PgObjPanel.tooltipEnabled[2] + PgObjPanel.tooltipEnabled[3], 0);
    EXPECT_EQ(PgObjPanel.tooltipEnabled[4], 1);
    // A path that is not the default library's, so the check below can see it dropped. Either an
    // empty path or one naming KELMORA.SHP is accepted.
    std::snprintf(PageTemplateLibraryPath, sizeof PageTemplateLibraryPath, "%s", "elsewhere.SHP");
    EnablePgObjWnd(0);
    EXPECT_EQ(PageTemplateLibraryPath[0] == 0 ||
                  std::string(PageTemplateLibraryPath).find("KELMORA.SHP") != std::string::npos,
              true);
    RECT update{};
    // Nothing is pumped after the call, so a region the panel had marked for repainting would
    // still be pending here. FALSE asks without erasing the background.
    EXPECT_FALSE(GetUpdateRect(panel_, &update, FALSE));
    EnablePgObjWnd(1);
    EXPECT_FALSE(GetUpdateRect(panel_, &update, FALSE));
    // Enabling turns on the tooltips of all four buttons, unlike the freshly made panel, where the
    // first three were off.
    for (int id = 1; id <= kPgObjButtonCount; id++)
        EXPECT_EQ(PgObjPanel.tooltipEnabled[id], 1);
}

} // namespace
