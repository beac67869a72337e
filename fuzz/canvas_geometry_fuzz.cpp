// Geometry and ordering commands on the canvas, then Undo All. The input is a document
// followed by a command script and, in its last two bytes, the script's length (little
// endian); the document part is read as the canvas entry reads a whole input.
//
// On each of the first four pages the script runs twice from the page as entered:
// - exact pass: every command whose undo steps promise the page back (selection, moves, arrow
//   keys, the six alignments, the four ordering commands, resizing into the selection's own
//   rectangle or a whole multiple of it). After Undo All each object's record (and each
//   character of a text line) must equal its bytes before, in chain order, chain links and the
//   selected bit aside. A difference traps.
// - free pass: the same script with resizing into any band, bounds of one object set to
//   extreme rectangles and gathering (which records nothing); the page is painted once after
//   it. Undo All must still give back the chain's order; nothing may hang or fault.
// Then the same bytes run as group commands (see RunGroupPass), undone with Undo All.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "fuzz/canvas_fuzz.h"
#include "pages/pages.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kMaxPages = 4;
constexpr int kMaxCommands = 200;

// The script's bytes, read past their end as zeros.
struct Script {
    const uint8_t *data;
    size_t size, at = 0;
    bool Done() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int16_t Word() {
        const uint8_t lo = Byte();
        return static_cast<int16_t>(lo | Byte() << 8);
    }
    RECT Rect() {
        const LONG l = Word(), t = Word(), r = Word(), b = Word();
        return RECT{l, t, r, b};
    }
};

std::vector<HGLOBAL> ChainOfPage() {
    return ChainHandles(CurrentPage.objectHead);
}

HGLOBAL ObjectAt(uint8_t index) {
    const std::vector<HGLOBAL> chain = ChainOfPage();
    return chain.empty() ? 0 : chain[index % chain.size()];
}

bool IsVisible(const ObjectRecord &o) {
    return (o.groupMask & GroupViewMask) != 0;
}

// The page's objects as bytes in chain order: each record with its chain link, its first
// character's handle and its selected bit zeroed, then a text line's characters likewise.
std::vector<uint8_t> PageBytes() {
    std::vector<uint8_t> out;
    for (HGLOBAL h : ChainOfPage()) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            break;
        ObjectRecord copy = *o;
        copy.next = 0;
        copy.firstChar = 0;
        copy.flags = static_cast<uint16_t>(copy.flags & ~ObjectSelected);
        const auto *p = reinterpret_cast<const uint8_t *>(&copy);
        out.insert(out.end(), p, p + sizeof copy);
        if (o->kind != ObjectText)
            continue;
        int guard = 0;
        for (HGLOBAL c = o->firstChar; c && guard < 4096; guard++) {
            LockedBlock<CharAttrRecord> ch(c);
            if (!ch)
                break;
            CharAttrRecord cc = *ch;
            cc.next = 0;
            cc.charFlags = static_cast<uint16_t>(cc.charFlags & ~1u);
            const auto *q = reinterpret_cast<const uint8_t *>(&cc);
            out.insert(out.end(), q, q + sizeof cc);
            c = ch->next;
        }
    }
    return out;
}

// Names the first differing byte on stderr, so a crash input says what Undo All missed.
void ReportDifference(const std::vector<uint8_t> &before, const std::vector<uint8_t> &after) {
    size_t i = 0;
    while (i < before.size() && i < after.size() && before[i] == after[i])
        i++;
    std::fprintf(
        stderr, "Undo All left the page different: %zu bytes before, %zu after, first difference at byte %zu",
        before.size(), after.size(), i);
    if (i < before.size() && i < after.size())
        std::fprintf(stderr, " (0x%02x before, 0x%02x after)", before[i], after[i]);
    std::fprintf(stderr, "\n");
}

// What one resize may do in the exact pass. Into the selection's own rectangle: every kind
// but text lines (their characters are measured again) and videos off multiples of 4 (the
// setter puts them on). Into a whole multiple of it: pictures and shapes of a size of their
// own, a picture's bevel staying within 16 bits.
bool SelectionResizesExactly(long k) {
    for (HGLOBAL h : ChainOfPage()) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || !IsVisible(*o) || !(o->flags & ObjectSelected))
            continue;
        if (k == 1) {
            const bool aligned = o->x % 4 == 0 && o->y % 4 == 0 && o->width % 4 == 0 && o->height % 4 == 0 &&
                                 o->width >= 4 && o->height >= 4;
            if (o->kind == ObjectText || (o->kind == ObjectVideo && !aligned))
                return false;
            continue;
        }
        if (o->kind != ObjectImage && o->kind != ObjectShapeA && o->kind != ObjectShapeB)
            return false;
        if (o->width < 1 || o->height < 1)
            return false;
        if (o->kind == ObjectImage && std::abs(long(o->data.image.bevel.width)) * k > 32767)
            return false;
    }
    return true;
}

// Rectangles the free pass hands the bound setter: empty, inverted, at the 16-bit limits.
RECT ExtremeRect(uint8_t choice, Script &s) {
    switch (choice % 8) {
    case 0:
        return RECT{0, 0, 0, 0};
    case 1:
        return RECT{0, 0, -1, -1};
    case 2:
        return RECT{100, 100, -100, -100};
    case 3:
        return RECT{-32768, -32768, 32767, 32767};
    case 4:
        return RECT{32760, 32760, 32767, 32767};
    case 5:
        return RECT{-32768, -32768, -32765, -32765};
    case 6:
        return RECT{0, 0, 65535, 1};
    default:
        return s.Rect();
    }
}

void RunScript(Script s, bool exact) {
    for (int n = 0; n < kMaxCommands && !s.Done(); n++) {
        const uint8_t op = s.Byte();
        switch (op % 20) {
        case 0: // select one object
            if (LockedBlock<ObjectRecord> o(ObjectAt(s.Byte())); o)
                SetObjectFlags(o.get(), ObjectSelected);
            UpdateSelectionBounds();
            break;
        case 1: // deselect one object
            if (LockedBlock<ObjectRecord> o(ObjectAt(s.Byte())); o)
                ClearObjectFlags(o.get(), ObjectSelected);
            UpdateSelectionBounds();
            break;
        case 2:
            SelectAllSelectableObjects();
            break;
        case 3:
            DeselectAllObjects();
            break;
        case 4: { // a selection drag's release
            const int dx = s.Word(), dy = s.Word();
            RecordSelectionMoveUndo(-dx, -dy, dx, dy);
            MoveSelectionBy(dx, dy);
            break;
        }
        case 5: { // an arrow key
            const int dx = static_cast<int8_t>(s.Byte()), dy = static_cast<int8_t>(s.Byte());
            NudgeSelection(EditCanvasWindow, dx, dy);
            UpdateSelectionBounds();
            break;
        }
        case 6:
            FlushPendingMoveUndo();
            break;
        case 7:
            AlignSelectedTops();
            break;
        case 8:
            AlignSelectedMiddles();
            break;
        case 9:
            AlignSelectedBottoms();
            break;
        case 10:
            AlignSelectedLefts();
            break;
        case 11:
            AlignSelectedCentres();
            break;
        case 12:
            AlignSelectedRights();
            break;
        case 13:
            MoveSelectionBackwardCommand();
            break;
        case 14:
            MoveSelectionForwardCommand();
            break;
        case 15:
            BringSelectionToFrontCommand();
            break;
        case 16:
            SendSelectionToBackCommand();
            break;
        case 17: { // the resize band's release
            const uint8_t mode = s.Byte();
            const RECT band = s.Rect();
            if (UpdateSelectionBounds() < 1)
                break;
            const RECT from = SelectionRect;
            if (!exact) {
                ResizeSelection(&from, &band);
                break;
            }
            // Whole multiples of the selection, grown from its bottom-left corner.
            const long k = 1 + mode % 3;
            const long w = long(from.right) - from.left + 1, h = long(from.bottom) - from.top + 1;
            const RECT to{from.left, LONG(from.bottom - k * h + 1), LONG(from.left + k * w - 1), from.bottom};
            const bool fits =
                w >= 1 && h >= 1 && to.top >= -30000 && to.right <= 30000 && k * w <= 30000 && k * h <= 30000;
            if (fits && SelectionResizesExactly(k))
                ResizeSelection(&from, &to);
            break;
        }
        case 18: { // one object's bounds set directly, as a single-object resize does
            HGLOBAL h = ObjectAt(s.Byte());
            RECT r = ExtremeRect(s.Byte(), s);
            if (!exact)
                SetObjectBoundsOfHandle(h, &r);
            break;
        }
        default: { // gathering
            const uint8_t choice = s.Byte();
            RECT area = s.Rect();
            if (!exact)
                GatherObjectsIntoArea(choice & 1 ? &area : nullptr);
            break;
        }
        }
    }
}

// ---- The page's overlays -------------------------------------------------------------------
// The dots, the frame and the guide lines of the page as read (any spacing, any line place),
// each mode drawn twice and then taken off on a black page-size bitmap: the bitmap must be
// black again and the record empty.
void DrawPageOverlaysAndTakeThemOff() {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(PageSize.cx, PageSize.cy, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, PageSize.cx, PageSize.cy, BLACKNESS);
    const int gridMode = ViewGridMode, lineMode = AlignmentLineMode;
    ForgetEditOverlays();
    for (int mode = 0; mode < 6; mode++) {
        ViewGridMode = mode & 3;
        AlignmentLineMode = mode;
        for (int pass = 0; pass < 2; pass++) {
            DrawEditOverlays(dc, 1);
            DrawGuideLines(dc, 1);
        }
    }
    DrawEditOverlays(dc, 0);
    DrawGuideLines(dc, 0);
    ViewGridMode = gridMode;
    AlignmentLineMode = lineMode;
    const EditOverlayRecord r = GetEditOverlayRecord();
    if (r.dotsX != -1 || r.frame != -1 || r.lineX[0] != -1 || r.lineX[1] != -1 || r.lineX[2] != -1)
        __builtin_trap();
    std::vector<uint32_t> pixels(static_cast<size_t>(PageSize.cx) * PageSize.cy);
    GetBitmapBits(bitmap, static_cast<LONG>(pixels.size() * 4), pixels.data());
    for (uint32_t p : pixels)
        if (p & 0xFFFFFF) {
            std::fprintf(stderr, "an overlay was left on the page\n");
            __builtin_trap();
        }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ForgetEditOverlays();
}

void UndoEverything() {
    FlushPendingMoveUndo();
    UndoAllSteps();
}

// ---- Group commands ------------------------------------------------------------------------
// The script read once more as group commands: a byte choosing a selection change or a
// command (1..12), the number of masks of one Apply (1..3) and each mask (the selection, a
// group, no group, or any 16-bit word: several groups, bits past the tenth). After Undo All
// the chain's order and every object's group mask and flags (the selected bit aside) must be
// as before. Characters' flags follow their line's and are not compared.
uint16_t GroupMaskFrom(Script &s) {
    const uint8_t b = s.Byte();
    switch (b % 4) {
    case 0:
        return 0;
    case 1:
        return static_cast<uint16_t>(1u << (1 + (b / 4) % 10));
    case 2:
        return 1;
    default:
        return static_cast<uint16_t>(s.Word());
    }
}

std::vector<uint32_t> GroupStateOfPage() {
    std::vector<uint32_t> out;
    for (HGLOBAL h : ChainOfPage()) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            break;
        out.push_back(static_cast<uint32_t>(o->groupMask) << 16 | (o->flags & ~ObjectSelected & 0xFFFF));
    }
    return out;
}

void RunGroupPass(Script s) {
    const std::vector<HGLOBAL> order = ChainOfPage();
    const std::vector<uint32_t> before = GroupStateOfPage();
    ShowWindow(EditCanvasWindow, SW_HIDE);
    for (int n = 0; n < kMaxCommands && !s.Done(); n++) {
        const uint8_t op = s.Byte();
        if (op % 4 == 0) { // one object's selection turned over
            if (LockedBlock<ObjectRecord> o(ObjectAt(s.Byte())); o)
                o->flags = static_cast<uint16_t>(o->flags ^ ObjectSelected);
            UpdateSelectionBounds();
            continue;
        }
        GroupCommandNumber = 1 + (op / 4) % 12;
        const int masks = 1 + s.Byte() % 3;
        for (int i = 0; i < masks; i++) {
            GroupCommandFirstGroup = i == 0;
            GroupCommandLastGroup = i + 1 == masks;
            ApplyGroupCommand(GroupMaskFrom(s));
        }
    }
    ShowWindow(EditCanvasWindow, SW_SHOW);
    UndoEverything();
    if (ChainOfPage() != order) {
        std::fprintf(stderr, "Undo All left the group commands' chain in another order\n");
        __builtin_trap();
    }
    if (GroupStateOfPage() != before) {
        std::fprintf(stderr, "Undo All left a group mask or flag of the group commands\n");
        __builtin_trap();
    }
    GroupCommandNumber = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartCanvasOnce();
    size_t scriptSize = 0;
    if (size >= 2) {
        scriptSize = data[size - 2] | data[size - 1] << 8;
        if (scriptSize > size - 2)
            scriptSize = size - 2;
    }
    const size_t documentSize = size >= 2 ? size - 2 - scriptSize : size;
    FuzzReadCanvasDocument(data, documentSize);
    const Script script{data + documentSize, scriptSize};

    const int pages = static_cast<int>(PageStore.count);
    for (int n = 1; n <= pages && n <= kMaxPages; n++) {
        CurrentPageNumber = n;
        EnterCurrentPage(0);
        DrawPageOverlaysAndTakeThemOff();
        ClearUndoHistory();
        const std::vector<HGLOBAL> order = ChainOfPage();
        const std::vector<uint8_t> before = PageBytes();

        // Hidden while the commands run, so their repaints cost nothing: painting a fuzzed
        // page is the canvas entry's business.
        ShowWindow(EditCanvasWindow, SW_HIDE);
        RunScript(script, true);
        UndoEverything();
        const std::vector<uint8_t> after = PageBytes();
        if (after != before) {
            ReportDifference(before, after);
            __builtin_trap();
        }
        if (ChainOfPage() != order)
            __builtin_trap();

        ClearUndoHistory();
        RunScript(script, false);
        // What the free commands left, painted once.
        ShowWindow(EditCanvasWindow, SW_SHOW);
        RedrawCanvas();
        UndoEverything();
        if (ChainOfPage() != order) {
            std::fprintf(stderr, "Undo All left the chain in another order\n");
            __builtin_trap();
        }
        ClearUndoHistory();
        RunGroupPass(script);
        ClearUndoHistory();
    }

    ClearUndoHistory();
    FuzzFreeCanvasDocument();
    return 0;
}
