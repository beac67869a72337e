// GDI object tables, stock objects, device contexts and their state.
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/gdi/gdi_raster.h"
#include "platform/gdi/gdi_state.h"
#include "platform/user/window_state.h"

namespace plat {


// Keeps the GDI objects of a Win32-style layer in one handle table per kind and implements the
// calls that create, select, query and delete them. A DC holds only handles: NewDc fills it from
// the stock set, selection swaps a handle in one of its slots, and ResolveDcTarget turns the DC
// into a surface, an origin and a clip for drawing. Deleting a pen, brush, font or palette that is
// still selected parks it in PendingDeletes, and the deselecting path frees it later. Calls nest
// while holding PlatMutex, so that lock must be re-entrant.
HandleTable<BitmapObj, HKind::Bitmap> &Bitmaps() {
    static HandleTable<BitmapObj, HKind::Bitmap> t;
    return t;
}
// Like the other tables, this is a function-local static, built on the first call, so code running
// during static initialisation elsewhere can use it whatever the link order.
HandleTable<PenObj, HKind::Pen> &Pens() {
    static HandleTable<PenObj, HKind::Pen> t;
    return t;
}
HandleTable<BrushObj, HKind::Brush> &Brushes() {
    static HandleTable<BrushObj, HKind::Brush> t;
    return t;
}
HandleTable<FontObj, HKind::Font> &Fonts() {
    static HandleTable<FontObj, HKind::Font> t;
    return t;
}
HandleTable<RegionObj, HKind::Region> &Regions() {
    static HandleTable<RegionObj, HKind::Region> t;
    return t;
}
HandleTable<PaletteObj, HKind::Palette> &Palettes() {
    static HandleTable<PaletteObj, HKind::Palette> t;
    return t;
}
HandleTable<DCObj, HKind::DC> &DCs() {
    static HandleTable<DCObj, HKind::DC> t;
    return t;
}

namespace {

// DEFAULT_GUI_FONT has to stay the highest index MakeStock fills, since both arrays in StockSet
// are sized from this count.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

// Handles are indexed by the stock constants. The default bitmap has no such constant, so it gets
// its own field and the extra slot in keep.
struct StockSet {
    HGDIOBJ obj[kStockCount] = {};
    HBITMAP defaultBitmap = 0;
    // Stock objects live as long as the process. Their addresses are kept here too, so
    // they stay reachable (not leaked) after the tables are torn down at exit.
    const void *keep[kStockCount + 1] = {};
};

// The stock flag is what makes DeleteObject report success without freeing the pen. The brush and
// font makers below rely on it in the same way.
HPEN MakeStockPen(UINT style, COLORREF color) {
    auto *p = new PenObj;
    p->style = style;
    p->color = color;
    p->stock = true;
    return Pens().Add(p);
}

HBRUSH MakeStockBrush(UINT style, COLORREF color) {
    auto *b = new BrushObj;
    b->style = style;
    b->color = color;
    b->stock = true;
    return Brushes().Add(b);
}

HFONT MakeStockFont(const char *face, bool fixedPitch) {
    auto *f = new FontObj;
    // A negative lfHeight asks for character height rather than cell height: 13 pixels, which is
    // about 10 points at the 96 dpi that GetDeviceCaps reports.
    f->lf.lfHeight = -13;
    f->lf.lfWeight = FW_NORMAL;
    f->lf.lfCharSet = DEFAULT_CHARSET;
    f->lf.lfPitchAndFamily = fixedPitch ? FIXED_PITCH : (VARIABLE_PITCH | FF_SWISS);
    // At most LF_FACESIZE - 1 bytes are written, so the last byte of the field is left as FontObj
    // set it up and must already be zero to end a full-length name.
    std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    f->stock = true;
    return Fonts().Add(f);
}

// Adds each stock object to its ordinary table, so lookups treat it like a caller's object.
// Indexes not assigned here keep a zero handle, which GetStockObject then returns.
StockSet MakeStock() {
    StockSet s;
    s.obj[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, 0xFFFFFF);
    s.obj[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, 0xC0C0C0);
    s.obj[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, 0x808080);
    s.obj[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, 0x404040);
    s.obj[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, 0x000000);
    s.obj[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    s.obj[WHITE_PEN] = MakeStockPen(PS_SOLID, 0xFFFFFF);
    s.obj[BLACK_PEN] = MakeStockPen(PS_SOLID, 0x000000);
    s.obj[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    s.obj[OEM_FIXED_FONT] = MakeStockFont("Courier New", true);
    s.obj[ANSI_FIXED_FONT] = MakeStockFont("Courier New", true);
    s.obj[ANSI_VAR_FONT] = MakeStockFont("Arial", false);
    s.obj[SYSTEM_FONT] = MakeStockFont("Arial", false);
    s.obj[DEVICE_DEFAULT_FONT] = MakeStockFont("Arial", false);
    s.obj[SYSTEM_FIXED_FONT] = MakeStockFont("Courier New", true);
    s.obj[DEFAULT_GUI_FONT] = MakeStockFont("Arial", false);
    auto *pal = new PaletteObj;
    pal->stock = true;
    s.obj[DEFAULT_PALETTE] = Palettes().Add(pal);
    auto *bmp = new BitmapObj;
    // A memory DC needs some bitmap from the start; this one-pixel surface fills the slot until
    // the caller selects a real one.
    bmp->surf.Init(1, 1, 32);
    bmp->stock = true;
    s.defaultBitmap = Bitmaps().Add(bmp);
    // Slot 0 belongs to the default bitmap, so the object at stock index i is kept in slot i + 1.
    // Handles that match no case leave their slot null.
    s.keep[0] = bmp;
    for (int i = 0; i < kStockCount; i++) {
        HGDIOBJ h = s.obj[i];
        switch (HandleKind(h)) {
        case HKind::Pen:
            s.keep[i + 1] = Pens().Get(h);
            break;
        case HKind::Brush:
            s.keep[i + 1] = Brushes().Get(h);
            break;
        case HKind::Font:
            s.keep[i + 1] = Fonts().Get(h);
            break;
        case HKind::Palette:
            s.keep[i + 1] = Palettes().Get(h);
            break;
        default:
            break;
        }
    }
    return s;
}

// Builds the set on the first call and returns the same one afterwards. NewDc already holds the
// layer lock when it gets here, which is one of the places where the lock is taken twice by one
// thread.
const StockSet &Stock() {
    // The layer lock is taken first so that a thread already holding it cannot wait
    // on the static's guard while the initialising thread waits on the lock.
    PlatLock lock(PlatMutex());
    static const StockSet s = MakeStock();
    return s;
}

// Objects deleted while selected into a DC: freed when the last DC lets go of them.
std::set<HGDIOBJ> &PendingDeletes() {
    static std::set<HGDIOBJ> s;
    return s;
}

// DCs made by CreateDC / CreateIC (DeleteDC frees them; window DCs go by ReleaseDC).
std::set<HDC> &CreatedDcs() {
    static std::set<HDC> s;
    return s;
}

// One SaveDC level. It stores handles without keeping the objects alive, so RestoreDC has to look
// each one up again. The clip is a full copy. SaveDC fills the fields by position, so their order
// here and there must match.
struct SavedDc {
    HBITMAP bitmap;
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    HPALETTE palette;
    int rop2, bkMode;
    COLORREF bkColor, textColor;
    UINT textAlign;
    int polyFillMode, stretchMode;
    POINT cur, brushOrg;
    bool hasClip;
    RegionData clip;
};
// Each DC has its own stack, with the oldest save first. FreeDc drops the whole stack with the DC.
std::map<HDC, std::vector<SavedDc>> &SavedStates() {
    static std::map<HDC, std::vector<SavedDc>> m;
    return m;
}

// Scans every live DC, comparing the handle with all five slots. Handles that sit only in a
// SavedDc do not count as selected.
bool SelectedAnywhere(HGDIOBJ h) {
    bool found = false;
    DCs().ForEach([&](HDC, DCObj *d) {
        if (d->pen == h || d->brush == h || d->font == h || d->palette == h || d->bitmap == h)
            found = true;
    });
    return found;
}

// Frees at once, with no test for stock or selected objects; callers do that first. Regions are
// not handled here because DeleteObject frees them directly.
void FreeObject(HGDIOBJ h) {
    switch (HandleKind(h)) {
    case HKind::Pen:
        Pens().Free(h);
        break;
    case HKind::Brush:
        Brushes().Free(h);
        break;
    case HKind::Font:
        Fonts().Free(h);
        break;
    case HKind::Palette:
        Palettes().Free(h);
        break;
    case HKind::Bitmap:
        // Drops the DIB section record while the bitmap still exists, before its handle leaves the
        // table.
        ForgetDibSection(h);
        Bitmaps().Free(h);
        break;
    default:
        break;
    }
}

// Called after a DC stopped using h.
void ReleaseDeselected(HGDIOBJ h) {
    auto &pend = PendingDeletes();
    auto it = pend.find(h);
    if (it == pend.end() || SelectedAnywhere(h))
        return;
    pend.erase(it);
    FreeObject(h);
}

// A prefix test that ignores case, so "display" and "DISPLAY1" both match. Clearing bit 0x20 turns
// 'd' (0x64) into 'D' (0x44), and the zero test stops the loop at the end of a shorter string.
bool IsDisplayName(LPCSTR s) {
    if (!s)
        return false;
    const char *want = "DISPLAY";
    // "\\.\DISPLAY1" and the like name the display too.
    if (std::strncmp(s, "\\\\.\\", 4) == 0)
        s += 4;
    for (int i = 0; want[i]; i++)
        if (s[i] == 0 || (s[i] & ~0x20) != want[i])
            return false;
    return true;
}

// Only a 24-bit display keeps its own depth; any other, 16-bit for example, is reported as 32.
int DisplayCompatBpp() {
    return DisplayBpp() == 24 ? 24 : 32;
}

// Returns the previous bitmap, or 0 when the DC is not a memory DC, the handle is unknown or
// another live DC holds the bitmap. The caller must hold the layer lock. A selectedIn that names a
// DC no longer in the table does not block the selection.
HBITMAP SelectBitmapLocked(HDC h, DCObj *d, HBITMAP bmp) {
    if (d->kind != DcKind::Memory)
        return 0;
    BitmapObj *b = Bitmaps().Get(bmp);
    if (!b)
        return 0;
    if (!b->stock && b->selectedIn != 0 && b->selectedIn != h && DCs().Get(b->selectedIn))
        return 0; // one memory DC at a time
    HBITMAP old = d->bitmap;
    if (old == bmp)
        return old;
    // The stock bitmap sits in many DCs at once, so selectedIn is neither set nor cleared for it;
    // for other bitmaps it names the single owner.
    if (BitmapObj *ob = Bitmaps().Get(old); ob && !ob->stock)
        ob->selectedIn = 0;
    if (!b->stock)
        b->selectedIn = h;
    d->bitmap = bmp;
    // The DC takes on the depth of its bitmap, so selecting a 24-bit one gives 24. The stock
    // bitmap counts as the display's depth instead of its own 32.
    d->compatBpp = b->stock ? DisplayCompatBpp() : b->surf.bpp;
    ReleaseDeselected(old);
    return old;
}

// slot is a reference to the DC's own field, written before the release check so that the scan no
// longer sees the old handle there. Selecting the same object again skips the check, as it is
// still in use. The caller has already verified that obj exists.
HGDIOBJ SwapSelection(HGDIOBJ &slot, HGDIOBJ obj) {
    HGDIOBJ old = slot;
    slot = obj;
    if (old != obj)
        ReleaseDeselected(old);
    return old;
}

} // namespace

HBITMAP DefaultDcBitmap() {
    return Stock().defaultBitmap;
}

// Depth of bitmaps compatible with a DC.
int DcCompatBpp(const DCObj &d) {
    if (d.kind == DcKind::Memory) {
        BitmapObj *b = Bitmaps().Get(d.bitmap);
        if (b && !b->stock)
            return b->surf.bpp;
    }
    return DisplayCompatBpp();
}

// Only memory DCs start with a bitmap; in other kinds the slot is 0 and SelectBitmapLocked refuses
// to fill it. Drawing state not set here comes from DCObj's own defaults.
HDC NewDc(DcKind kind, HWND hwnd) {
    PlatLock lock(PlatMutex());
    const StockSet &s = Stock();
    auto *d = new DCObj;
    d->kind = kind;
    d->hwnd = hwnd;
    d->pen = s.obj[BLACK_PEN];
    d->brush = s.obj[WHITE_BRUSH];
    d->font = s.obj[SYSTEM_FONT];
    d->palette = s.obj[DEFAULT_PALETTE];
    d->bitmap = kind == DcKind::Memory ? s.defaultBitmap : 0;
    d->compatBpp = DisplayCompatBpp();
    return DCs().Add(d);
}

// Takes the DC out of the table first, so that SelectedAnywhere no longer counts it when its
// objects are checked for pending deletion. Returns false for an unknown handle.
bool FreeDc(HDC h) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Remove(h);
    if (!d)
        return false;
    if (BitmapObj *b = Bitmaps().Get(d->bitmap); b && !b->stock && b->selectedIn == h)
        b->selectedIn = 0;
    // The handles are copied out because d is deleted before they are released.
    HGDIOBJ used[] = {d->bitmap, d->pen, d->brush, d->font, d->palette};
    delete d;
    // Both records are keyed by handle value and must go with the DC, or a later DC given the same
    // value would inherit them.
    SavedStates().erase(h);
    CreatedDcs().erase(h);
    for (HGDIOBJ o : used)
        ReleaseDeselected(o);
    return true;
}

// Fills t with the surface to draw on, the DC's origin within it and a clip in surface
// coordinates. Returns false for unknown or information DCs and when there is no surface or an
// empty one. t.surf is borrowed: for a memory DC it points into the selected bitmap and is valid
// only as long as that bitmap.
bool ResolveDcTarget(HDC h, DcTarget &t) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(h);
    if (!d)
        return false;
    t = DcTarget{};
    switch (d->kind) {
    case DcKind::Memory: {
        BitmapObj *b = Bitmaps().Get(d->bitmap);
        if (!b)
            return false;
        t.surf = &b->surf;
        // The clip starts as the whole surface and is then only narrowed, so it cannot reach
        // outside the pixels. The origin stays at DcTarget's default, which is why the DC's clip
        // is combined without an offset.
        RgnSetRect(t.clip, RECT{0, 0, b->surf.w, b->surf.h});
        if (d->hasClip)
            RgnCombine(t.clip, t.clip, d->clip, RGN_AND);
        break;
    }
    case DcKind::Window:
    case DcKind::Client: {
        Surface *surf = nullptr;
        if (!WindowDcSurface(d->hwnd, d->kind == DcKind::Client, surf, t.ox, t.oy, t.clip) || !surf)
            return false;
        t.surf = surf;
        t.isWindow = true;
        t.hwnd = d->hwnd;
        RgnIntersectRect(t.clip, RECT{0, 0, surf->w, surf->h});
        if (d->paint) {
            // The DC keeps its regions relative to its own origin, so a copy is shifted into
            // surface coordinates and the stored region stays unchanged. With an origin of (4,
            // 30), a clip of 0,0 to 10,10 becomes 4,30 to 14,40.
            RegionData pc = d->paintClip;
            RgnOffset(pc, t.ox, t.oy);
            RgnCombine(t.clip, t.clip, pc, RGN_AND);
        }
        if (d->hasClip) {
            RegionData c = d->clip;
            RgnOffset(c, t.ox, t.oy);
            RgnCombine(t.clip, t.clip, c, RGN_AND);
        }
        break;
    }
    case DcKind::Screen: {
        // Has to run before the surface is handed out, so that its size and pixels are the ones
        // left after any pending composition.
        ComposeScreenIfDirty();
        Surface &s = ScreenSurface();
        t.surf = &s;
        // Set for the screen as well as for windows, so that NoteTargetDrawn reacts to drawing on
        // either.
        t.isWindow = true;
        RgnSetRect(t.clip, RECT{0, 0, s.w, s.h});
        if (d->hasClip)
            RgnCombine(t.clip, t.clip, d->clip, RGN_AND);
        break;
    }
    case DcKind::Info:
        return false;
    }
    return t.surf && !t.surf->Empty();
}

// Drawing into a memory bitmap, or an empty rectangle, changes nothing on screen and is ignored.
// Threads other than the UI thread only leave the dirty mark and do not present.
void NoteTargetDrawn(const DcTarget &t, const RECT &surfaceRect) {
    if (!t.isWindow || surfaceRect.right <= surfaceRect.left || surfaceRect.bottom <= surfaceRect.top)
        return;
    MarkScreenDirty();
    if (IsUiThread())
        MaybePresent();
}

} // namespace plat

using namespace plat;

// ---------------------------------------------------------------------------------
// Device contexts

HDC CreateCompatibleDC(HDC dc) {
    // A null dc is accepted, but any other value must be a live DC. Nothing is copied from it: the
    // new DC starts with the one-pixel stock bitmap, so callers select their own before drawing.
    PlatLock lock(PlatMutex());
    if (dc != 0 && !DCs().Get(dc))
        return 0;
    return NewDc(DcKind::Memory, 0);
}

// Holds the lock across both the ownership check and FreeDc, so no other thread can free the DC in
// between.
BOOL DeleteDC(HDC dc) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return FALSE;
    // Window and screen DCs from GetDC are given back with ReleaseDC.
    if (d->kind != DcKind::Memory && !CreatedDcs().count(dc))
        return FALSE;
    return FreeDc(dc) ? TRUE : FALSE;
}

// Accepts a display name as the driver, or a null driver with a display name as the device. Any
// other non-null driver fails whatever the device says. The handle goes into CreatedDcs, without
// which DeleteDC would refuse it.
static HDC CreateDisplayDc(LPCSTR driver, LPCSTR device, DcKind kind) {
    if (!IsDisplayName(driver) && !(driver == nullptr && IsDisplayName(device)))
        return 0; // printers are made by the print module
    PlatLock lock(PlatMutex());
    HDC h = NewDc(kind, 0);
    if (h)
        CreatedDcs().insert(h);
    return h;
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const DEVMODEA *) {
    return CreateDisplayDc(driver, device, DcKind::Screen);
}

// An information DC answers queries such as GetDeviceCaps, but ResolveDcTarget gives it no
// surface, so nothing can be drawn through it.
HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR, const DEVMODEA *) {
    return CreateDisplayDc(driver, device, DcKind::Info);
}

// ---------------------------------------------------------------------------------
// Objects

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index >= kStockCount)
        return 0;
    return Stock().obj[index];
}

// The kind is read from the handle itself, then the table lookup rejects handles whose object is
// gone. Palettes end in the default case and go through SelectPalette instead.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return HandleKind(obj) == HKind::Region ? HGDI_ERROR : 0;
    switch (HandleKind(obj)) {
    case HKind::Pen:
        if (!Pens().Get(obj))
            return 0;
        return SwapSelection(d->pen, obj);
    case HKind::Brush:
        if (!Brushes().Get(obj))
            return 0;
        return SwapSelection(d->brush, obj);
    case HKind::Font:
        if (!Fonts().Get(obj))
            return 0;
        return SwapSelection(d->font, obj);
    case HKind::Bitmap:
        return SelectBitmapLocked(dc, d, obj);
    case HKind::Region: {
        if (!Regions().Get(obj))
            return HGDI_ERROR;
        // A region is applied as the clip and does not take a slot in the DC, so the result is the
        // region's complexity code rather than a previous handle.
        int r = SelectClipRgn(dc, obj);
        return r == RGN_ERROR ? HGDI_ERROR : HGDIOBJ(r);
    }
    default:
        return 0;
    }
}

// Stock objects report success and stay. A selected bitmap is refused, a selected pen, brush, font
// or palette is freed later, and a region is freed at once because no DC slot refers to it.
BOOL DeleteObject(HGDIOBJ obj) {
    PlatLock lock(PlatMutex());
    bool stock;
    switch (HandleKind(obj)) {
    case HKind::Pen: {
        PenObj *p = Pens().Get(obj);
        if (!p)
            return FALSE;
        stock = p->stock;
        break;
    }
    case HKind::Brush: {
        BrushObj *b = Brushes().Get(obj);
        if (!b)
            return FALSE;
        stock = b->stock;
        break;
    }
    case HKind::Font: {
        FontObj *f = Fonts().Get(obj);
        if (!f)
            return FALSE;
        stock = f->stock;
        break;
    }
    case HKind::Palette: {
        PaletteObj *p = Palettes().Get(obj);
        if (!p)
            return FALSE;
        stock = p->stock;
        break;
    }
    case HKind::Bitmap: {
        BitmapObj *b = Bitmaps().Get(obj);
        if (!b)
            return FALSE;
        if (b->stock)
            return TRUE;
        // Deleting a selected bitmap is the caller's error: refuse and keep it.
        if (b->selectedIn != 0) {
            DCObj *d = DCs().Get(b->selectedIn);
            if (d && d->bitmap == obj)
                return FALSE;
            // The recorded owner is gone or holds another bitmap, so the mark is out of date and
            // the delete may go ahead.
            b->selectedIn = 0;
        }
        FreeObject(obj);
        return TRUE;
    }
    case HKind::Region:
        return Regions().Free(obj) ? TRUE : FALSE;
    default:
        return FALSE;
    }
    if (stock)
        return TRUE;
    // Until the last DC lets go, the handle stays valid and the DC can keep drawing with it.
    // Deleting it again in the meantime also returns TRUE, and the set holds it once.
    if (SelectedAnywhere(obj))
        PendingDeletes().insert(obj); // freed when deselected
    else
        FreeObject(obj);
    return TRUE;
}

// With a null out it returns the size needed; otherwise it copies what fits and returns that
// count. For a 24-byte struct, a size of 10 copies 10 bytes and a size of 100 copies 24.
static int CopyOut(const void *src, int need, int size, LPVOID out) {
    if (!out)
        return need;
    if (size <= 0)
        return 0;
    int n = std::min(size, need);
    std::memcpy(out, src, static_cast<size_t>(n));
    return n;
}

// Builds the matching Win32 struct on the stack and lets CopyOut cut it to the caller's size.
// Unknown handles and kinds without a case give 0.
int GetObjectA(HGDIOBJ obj, int size, LPVOID out) {
    PlatLock lock(PlatMutex());
    switch (HandleKind(obj)) {
    case HKind::Bitmap: {
        BitmapObj *b = Bitmaps().Get(obj);
        if (!b)
            return 0;
        BITMAP bm{};
        bm.bmWidth = b->surf.w;
        bm.bmHeight = b->surf.h;
        bm.bmWidthBytes = b->surf.stride;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = WORD(b->surf.bpp);
        bm.bmBits = DibSectionBits(obj);
        return CopyOut(&bm, sizeof bm, size, out);
    }
    case HKind::Pen: {
        PenObj *p = Pens().Get(obj);
        if (!p)
            return 0;
        // LOGPEN carries the width in the x of a POINT; y is set to 0.
        LOGPEN lp{p->style, POINT{p->width, 0}, p->color};
        return CopyOut(&lp, sizeof lp, size, out);
    }
    case HKind::Brush: {
        BrushObj *b = Brushes().Get(obj);
        if (!b)
            return 0;
        // The hatch value is passed on for hatched brushes only and reads as 0 for other styles.
        LOGBRUSH lb{b->style, b->color, uintptr_t(b->style == BS_HATCHED ? b->hatch : 0)};
        return CopyOut(&lb, sizeof lb, size, out);
    }
    case HKind::Font: {
        FontObj *f = Fonts().Get(obj);
        if (!f)
            return 0;
        return CopyOut(&f->lf, sizeof f->lf, size, out);
    }
    default:
        return 0;
    }
}

// The kind in the handle is not enough, since a freed handle still carries it; the table lookup is
// what makes such a handle return 0. A pending delete still reports its type.
DWORD GetObjectType(HGDIOBJ obj) {
    PlatLock lock(PlatMutex());
    switch (HandleKind(obj)) {
    case HKind::Pen:
        return Pens().Get(obj) ? DWORD(OBJ_PEN) : 0;
    case HKind::Brush:
        return Brushes().Get(obj) ? DWORD(OBJ_BRUSH) : 0;
    case HKind::Font:
        return Fonts().Get(obj) ? DWORD(OBJ_FONT) : 0;
    case HKind::Bitmap:
        return Bitmaps().Get(obj) ? DWORD(OBJ_BITMAP) : 0;
    case HKind::Region:
        return Regions().Get(obj) ? DWORD(OBJ_REGION) : 0;
    case HKind::Palette:
        return Palettes().Get(obj) ? DWORD(OBJ_PAL) : 0;
    case HKind::DC: {
        DCObj *d = DCs().Get(obj);
        if (!d)
            return 0;
        return d->kind == DcKind::Memory ? DWORD(OBJ_MEMDC) : DWORD(OBJ_DC);
    }
    default:
        return 0;
    }
}

// For OBJ_BITMAP the answer is 0 unless this is a memory DC, as the other kinds have no selected
// bitmap.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return 0;
    switch (type) {
    case OBJ_PEN:
        return d->pen;
    case OBJ_BRUSH:
        return d->brush;
    case OBJ_FONT:
        return d->font;
    case OBJ_PAL:
        return d->palette;
    case OBJ_BITMAP:
        return d->bitmap;
    default:
        return 0;
    }
}

int GetDeviceCaps(HDC dc, int index) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return 0;
    const Surface &screen = ScreenSurface();
    switch (index) {
    case DRIVERVERSION:
        return 0x400;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return screen.w;
    case VERTRES:
        return screen.h;
    case HORZSIZE:
        // Multiplying before dividing keeps the precision: 1920 pixels give 508 mm, while 1000
        // give 264, where dividing first would give 254.
        return screen.w * 254 / 960; // millimetres at 96 dpi
    case VERTSIZE:
        return screen.h * 254 / 960;
    case BITSPIXEL:
        return d->kind == DcKind::Memory ? DcCompatBpp(*d) : DisplayCompatBpp();
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return 0;
    case VREFRESH:
        return 60;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------
// DC state

int SetROP2(HDC dc, int rop2) {
    // The mode setters share this pattern: an unknown DC or a value out of range changes nothing
    // and returns 0, otherwise the previous value comes back so the caller can restore it.
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d || rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    int old = d->rop2;
    d->rop2 = rop2;
    return old;
}

int GetROP2(HDC dc) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    return d ? d->rop2 : 0;
}

int SetBkMode(HDC dc, int mode) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int old = d->bkMode;
    d->bkMode = mode;
    return old;
}

int GetBkMode(HDC dc) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    return d ? d->bkMode : 0;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return CLR_INVALID;
    COLORREF old = d->bkColor;
    // Keeps the low 24 bits, so 0x02FF8000 is stored as 0xFF8000. A colour set this way can
    // therefore never be mistaken for CLR_INVALID, the failure result.
    d->bkColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetBkColor(HDC dc) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    return d ? d->bkColor : CLR_INVALID;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return CLR_INVALID;
    COLORREF old = d->textColor;
    d->textColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC dc) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    return d ? d->textColor : CLR_INVALID;
}

// The flags are stored unchecked. Failure is GDI_ERROR and not 0, because 0 is a valid alignment
// (left and top).
UINT SetTextAlign(HDC dc, UINT align) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return GDI_ERROR;
    UINT old = d->textAlign;
    d->textAlign = align;
    return old;
}

UINT GetTextAlign(HDC dc) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    return d ? d->textAlign : GDI_ERROR;
}

int SetStretchBltMode(HDC dc, int mode) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int old = d->stretchMode;
    d->stretchMode = mode;
    return old;
}

int GetStretchBltMode(HDC dc) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    return d ? d->stretchMode : 0;
}

int SetPolyFillMode(HDC dc, int mode) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d || (mode != ALTERNATE && mode != WINDING))
        return 0;
    int old = d->polyFillMode;
    d->polyFillMode = mode;
    return old;
}

int GetPolyFillMode(HDC dc) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    return d ? d->polyFillMode : 0;
}

// The old origin is written out before it is replaced; prev may be null if the caller does not
// need it.
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT *prev) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return FALSE;
    if (prev)
        *prev = d->brushOrg;
    d->brushOrg = POINT{x, y};
    return TRUE;
}

BOOL GetBrushOrgEx(HDC dc, POINT *org) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d || !org)
        return FALSE;
    *org = d->brushOrg;
    return TRUE;
}

// Only moves the stored position and draws nothing. SaveDC and RestoreDC carry this position along
// with the rest of the state.
BOOL MoveToEx(HDC dc, int x, int y, POINT *prev) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return FALSE;
    if (prev)
        *prev = d->cur;
    d->cur = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT *pt) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d || !pt)
        return FALSE;
    *pt = d->cur;
    return TRUE;
}

// Returns the new depth of the stack, so the first save gives 1; RestoreDC takes that number as an
// absolute level. The DC itself is left unchanged, and 0 means the handle is unknown.
int SaveDC(HDC dc) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return 0;
    SavedDc s{d->bitmap, d->pen,      d->brush,     d->font,      d->palette,      d->rop2,
              d->bkMode, d->bkColor,  d->textColor, d->textAlign, d->polyFillMode, d->stretchMode,
              d->cur,    d->brushOrg, d->hasClip,   d->clip};
    auto &stack = SavedStates()[dc];
    stack.push_back(std::move(s));
    return int(stack.size());
}

// Goes back to one saved level and discards it with all the levels above it. Selections go through
// the usual swap helpers, so an object pending deletion is freed once it is no longer selected. A
// bitmap now held by another memory DC is refused, and the DC keeps its current one.
BOOL RestoreDC(HDC dc, int level) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return FALSE;
    auto it = SavedStates().find(dc);
    if (it == SavedStates().end() || it->second.empty())
        return FALSE;
    auto &stack = it->second;
    int n = int(stack.size());
    // Negative levels count back from the newest save. With three saves, -1 gives 3 and -3 gives
    // 1, while -4 gives 0 and is rejected.
    int target = level < 0 ? n + 1 + level : level;
    if (level == 0 || target < 1 || target > n)
        return FALSE;
    // The entry is moved out first because the resize destroys it. Restoring level 2 of 3 leaves
    // only level 1 on the stack.
    SavedDc s = std::move(stack[size_t(target - 1)]);
    stack.resize(size_t(target - 1));
    // Objects deleted since the save are skipped; the DC keeps what it has.
    if (d->kind == DcKind::Memory && s.bitmap != d->bitmap)
        SelectBitmapLocked(dc, d, s.bitmap);
    if (Pens().Get(s.pen))
        SwapSelection(d->pen, s.pen);
    if (Brushes().Get(s.brush))
        SwapSelection(d->brush, s.brush);
    if (Fonts().Get(s.font))
        SwapSelection(d->font, s.font);
    if (Palettes().Get(s.palette))
        SwapSelection(d->palette, s.palette);
    d->rop2 = s.rop2;
    d->bkMode = s.bkMode;
    d->bkColor = s.bkColor;
    d->textColor = s.textColor;
    d->textAlign = s.textAlign;
    d->polyFillMode = s.polyFillMode;
    d->stretchMode = s.stretchMode;
    d->cur = s.cur;
    d->brushOrg = s.brushOrg;
    d->hasClip = s.hasClip;
    d->clip = std::move(s.clip);
    return TRUE;
}

// ---------------------------------------------------------------------------------
// Palettes

HPALETTE CreatePalette(const LOGPALETTE *lp) {
    if (!lp)
        return 0;
    return Palettes().Add(new PaletteObj);
}

// The last argument has no effect. The palette is held in a DC slot like a pen, so deleting it
// while it is selected is deferred too.
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d || !Palettes().Get(pal))
        return 0;
    return SwapSelection(d->palette, pal);
}

// A valid DC gives 0, meaning no entries were remapped, which agrees with the SIZEPALETTE of 0 in
// GetDeviceCaps.
UINT RealizePalette(HDC dc) {
    PlatLock lock(PlatMutex());
    return DCs().Get(dc) ? 0 : GDI_ERROR;
}

// Any 24-bit colour counts as its own nearest match, so only the top byte is dropped.
COLORREF GetNearestColor(HDC dc, COLORREF color) {
    PlatLock lock(PlatMutex());
    return DCs().Get(dc) ? (color & 0xFFFFFF) : CLR_INVALID;
}
