// The XOR figures of selection and dragging: selection frames with their grip, the followed
// object's frame, the outlines of a dragged selection and the rubber and resize bands.
// Drawing a figure twice restores the picture, so each has a shown flag and paired calls.
#include <algorithm>
#include <cstdint>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "edit/selection_chain.h"
#include "platform/gdi/gdi.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

// Draws temporary figures over the picture in XOR mode, so that repeating a call with the same
// arguments takes the figure off again. The drawing functions open an XorScope, pick pens through
// it and lay down lines or a rectangle. Ghost frames and bands go through show and hide functions
// that test a flag first; selection and link target frames have no flag here, so their callers
// must pair the calls. ResizeMode and PanelObject alter some shapes, so they must not change
// between drawing and erasing.
int ResizeMode = 0;
// Shared by the window and DC versions, so whichever hides the band first turns a later hide into
// a no-op.
int BandShown = 0;
int GhostFramesShown = 0;

namespace {

constexpr COLORREF kFrameColour = 0x8000FF;      // red 0xFF, blue 0x80
constexpr COLORREF kPanelFrameColour = 0xFF0080; // red 0x80, blue 0xFF
constexpr COLORREF kPanelDashColour = 0x80FF00;  // green 0xFF, blue 0x80
constexpr COLORREF kGhostColour = 0x80FF00;
constexpr COLORREF kResizeBandColour = 0xA0C040; // red 0x40, green 0xC0, blue 0xA0
// XORed onto white this shows as blue: 0xFFFFFF ^ 0x00FFFF = 0xFF0000.
constexpr COLORREF kRubberBandColour = 0x00FFFF; // yellow

// XOR drawing on a device context whose mix, pen, brush and pen position come back as they
// were; the pens made here are deleted.
class XorScope {
  public:
    explicit XorScope(HDC dc) : dc_(dc) {
        rop_ = SetROP2(dc, R2_XORPEN);
        pen_ = GetCurrentObject(dc, OBJ_PEN);
        brush_ = GetCurrentObject(dc, OBJ_BRUSH);
        // The move serves to read the old position; the destructor moves back to it.
        MoveToEx(dc, 0, 0, &position_);
    }
    ~XorScope() {
        // The old pen must go back before DropPen, because GDI does not delete a pen that is still
        // selected.
        SelectObject(dc_, pen_);
        SelectObject(dc_, brush_);
        SetROP2(dc_, rop_);
        MoveToEx(dc_, position_.x, position_.y, nullptr);
        DropPen();
    }
    XorScope(const XorScope &) = delete;
    XorScope &operator=(const XorScope &) = delete;

    // Can be called repeatedly in one scope: selecting the new pen first releases the previous
    // one, which can then be deleted.
    void UsePen(int style, int width, COLORREF colour) {
        HPEN pen = CreatePen(style, width, colour);
        SelectObject(dc_, pen);
        DropPen();
        made_ = pen;
    }
    void UseNullBrush() { SelectObject(dc_, GetStockObject(NULL_BRUSH)); }

  private:
    void DropPen() {
        if (made_)
            DeleteObject(made_);
        made_ = 0;
    }
    HDC dc_;
    int rop_ = 0;
    HGDIOBJ pen_ = 0, brush_ = 0;
    HPEN made_ = 0;
    POINT position_{0, 0};
};

// One connected run of lines from the first point, each line without its last pixel as
// LineTo draws it; one call, so the lines are laid down together.
template <size_t N> void Lines(HDC dc, const POINT (&pts)[N]) {
    MoveToEx(dc, pts[0].x, pts[0].y, nullptr);
    PolylineTo(dc, pts + 1, N - 1);
}

POINT At(long x, long y) {
    return POINT{LONG(x), LONG(y)};
}

// The path returns to its first corner, and as each side omits its end pixel, a one-pixel pen
// touches each corner once instead of cancelling it.
void Outline(HDC dc, long left, long top, long right, long bottom) {
    const POINT pts[] = {At(left, top), At(right, top), At(right, bottom), At(left, bottom), At(left, top)};
    Lines(dc, pts);
}

} // namespace

// Each side of the grip is two fifths of the frame's side, held between 2 and 20: a width of 30
// gives 12, 100 gives 20 and 4 gives 2. An inverted rectangle also gives 2.
void SelectionGripSize(const RECT *rect, int *width, int *height) {
    const auto side = [](long from, long to) {
        const int64_t g = (int64_t(to) - from) * 2 / 5;
        return int(std::clamp<int64_t>(g, 2, 20));
    };
    *width = side(rect->left, rect->right);
    *height = side(rect->top, rect->bottom);
}

void DrawSelectionFrame(HDC dc, const RECT *rect) {
    if (!dc || !rect)
        return;
    XorScope xor_(dc);
    RECT r = *rect;
    const bool panelStyle = PanelObject != 0;
    if (panelStyle) {
        // The inset keeps the outer edge of the three-pixel pen on the rectangle's own lines.
        InflateRect(&r, -1, -1);
        xor_.UsePen(PS_SOLID, 3, kPanelFrameColour);
    } else {
        xor_.UsePen(PS_DOT, 1, kFrameColour);
    }
    Outline(dc, r.left, r.top, r.right, r.bottom);
    if (!ResizeMode && !panelStyle) {
        int gw = 0, gh = 0;
        SelectionGripSize(&r, &gw, &gh);
        const long right = r.right, bottom = r.bottom;
        // For a frame from 0, 0 to 100, 50 the grip is 20 by 20, so the hook runs 100, 30 to 80,
        // 30 to 80, 50. It stops one pixel short of the bottom line, which would otherwise be
        // XORed twice there.
        const POINT hook[] = {At(right, bottom - gh), At(right - gw, bottom - gh), At(right - gw, bottom)};
        Lines(dc, hook);
        // Lies one pixel inside the hook and the frame; with a grip of 2 by 2 it collapses to a
        // point.
        const POINT box[] = {At(right - 1, bottom - gh + 1), At(right - gw + 1, bottom - gh + 1),
                             At(right - gw + 1, bottom - 1), At(right - 1, bottom - 1),
                             At(right - 1, bottom - gh + 1)};
        Lines(dc, box);
    }
    if (panelStyle) {
        // Runs along the middle of the solid line, so where a dash falls the two colours combine
        // to 0x7FFF80.
        xor_.UsePen(PS_DASH, 1, kPanelDashColour);
        Outline(dc, r.left, r.top, r.right, r.bottom);
    }
}

void DrawLinkTargetFrame(HDC dc, const RECT *rect) {
    if (!dc || !rect)
        return;
    XorScope xor_(dc);
    xor_.UsePen(PS_DOT, 1, kFrameColour);
    const RECT &r = *rect;
    Outline(dc, r.left, r.top, r.right, r.bottom);
    // Halves round down: left 10 and right 31 put the upright at 20.
    const long hw = (long(r.right) - r.left) / 2, hh = (long(r.bottom) - r.top) / 2;
    MoveToEx(dc, int(r.left + hw), int(r.top), nullptr);
    LineTo(dc, int(r.left + hw), int(r.bottom));
    MoveToEx(dc, int(r.left), int(r.top + hh), nullptr);
    LineTo(dc, int(r.right), int(r.top + hh));
}

void DrawGhostOutline(HDC dc, const RECT *rect, int dx, int dy) {
    if (!dc || !rect)
        return;
    XorScope xor_(dc);
    xor_.UsePen(PS_DOT, 1, kGhostColour);
    Outline(dc, long(rect->left) + dx, long(rect->top) + dy, long(rect->right) + dx, long(rect->bottom) + dy);
}

// Reads the chain, flags and rectangles afresh on each call, so an erasing pass matches only if
// selection, GroupViewMask and object positions are as they were when drawn.
void DrawMoveGhostFrames(HDC dc, int dx, int dy) {
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || !(o->groupMask & GroupViewMask) || !(o->flags & ObjectSelected))
            continue;
        RECT r;
        GetObjectRect(o.get(), &r);
        DrawGhostOutline(dc, &r, dx, dy);
    }
}

void ShowMoveGhostFrames(HDC dc, int dx, int dy) {
    if (GhostFramesShown)
        return;
    DrawMoveGhostFrames(dc, dx, dy);
    GhostFramesShown = 1;
}

// Needs the offset given to the show call. When the drag moves on, hide with the old offset before
// showing with the new one.
void HideMoveGhostFrames(HDC dc, int dx, int dy) {
    if (!GhostFramesShown)
        return;
    DrawMoveGhostFrames(dc, dx, dy);
    GhostFramesShown = 0;
}

void DrawBand(HDC dc, const RECT *rect, int dx, int dy) {
    if (!dc || !rect)
        return;
    const bool clipped = CanvasClipRegion != 0;
    // SelectClipRgn works with a copy, so the region itself stays with its owner.
    if (clipped)
        SelectClipRgn(dc, CanvasClipRegion);
    {
        XorScope xor_(dc);
        // Rectangle also fills its inside with the current brush, which in XOR mode would change
        // the picture within the band.
        xor_.UseNullBrush();
        const long l = long(rect->left) + dx, t = long(rect->top) + dy;
        const long r = long(rect->right) + dx, b = long(rect->bottom) + dy;
        if (ResizeMode) {
            xor_.UsePen(PS_SOLID, 3, kResizeBandColour);
            // Rectangle leaves out its right and bottom edges. With l = 10 and r = 50 the wide pen
            // is centred on 12 and 48 and covers 11 to 13 and 47 to 49, so its outer edge matches
            // the thin band's 11 and 49.
            Rectangle(dc, int(l + 2), int(t + 2), int(r - 1), int(b - 1));
        } else {
            xor_.UsePen(PS_DASH, 1, kRubberBandColour);
            Rectangle(dc, int(l + 1), int(t + 1), int(r), int(b));
        }
    }
    if (clipped)
        SelectClipRgn(dc, 0);
}

void ShowBandOnWindow(HWND window, const RECT *rect, int dx, int dy) {
    if (BandShown)
        return;
    HDC dc = GetDC(window);
    DrawBand(dc, rect, dx, dy);
    ReleaseDC(window, dc);
    BandShown = 1;
}

void HideBandOnWindow(HWND window, const RECT *rect, int dx, int dy) {
    if (!BandShown)
        return;
    HDC dc = GetDC(window);
    DrawBand(dc, rect, dx, dy);
    ReleaseDC(window, dc);
    BandShown = 0;
}

// Takes off a band put up by ShowBandOnWindow when the caller already holds a DC; rectangle and
// offset must land on the same pixels.
void HideRubberBandOnDc(HDC dc, const RECT *rect, int dx, int dy) {
    if (!BandShown)
        return;
    DrawBand(dc, rect, dx, dy);
    BandShown = 0;
}
