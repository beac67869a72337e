// GDI objects and device contexts as the layer keeps them.
#pragma once

#include <string>

#include "platform/kernel/handles.h"
#include "platform/gdi/region_data.h"
#include "platform/gdi/surface.h"
#include "platform/types.h"

namespace plat {

struct BitmapObj {
    Surface surf;
    HDC selectedIn = 0; // a bitmap is selected into at most one memory DC
    bool stock = false; // the 1 x 1 default bitmap of memory DCs
};

struct PenObj {
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool stock = false;
};

struct BrushObj {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    Surface pattern; // BS_PATTERN: the brush's own copy (32-bit), tiled from the brush origin
    bool stock = false;
};

struct FontImpl; // owned by the font module
struct FontObj {
    LOGFONTA lf{};
    FontImpl *impl = nullptr; // resolved lazily by the font module
    bool stock = false;
    ~FontObj();
};

struct RegionObj {
    RegionData rgn;
};

struct PaletteObj {
    bool stock = false;
};

enum class DcKind { Memory, Window, Client, Screen, Info };

struct DCObj {
    DcKind kind = DcKind::Memory;
    HWND hwnd = 0;       // window and client DCs
    bool paint = false;  // from BeginPaint: clipped to the update region
    RegionData paintClip; // DC coordinates
    HBITMAP bitmap = 0;  // memory DCs: the selected bitmap
    int compatBpp = 32;  // depth of bitmaps made compatible with this DC
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HPALETTE palette = 0;
    int rop2 = R2_COPYPEN;
    int bkMode = OPAQUE;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF textColor = 0;
    UINT textAlign = 0;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    POINT cur{0, 0};
    POINT brushOrg{0, 0};
    bool hasClip = false;
    RegionData clip; // DC coordinates, when hasClip
};

// Tables (defined in the gdi module).
HandleTable<BitmapObj, HKind::Bitmap> &Bitmaps();
HandleTable<PenObj, HKind::Pen> &Pens();
HandleTable<BrushObj, HKind::Brush> &Brushes();
HandleTable<FontObj, HKind::Font> &Fonts();
HandleTable<RegionObj, HKind::Region> &Regions();
HandleTable<PaletteObj, HKind::Palette> &Palettes();
HandleTable<DCObj, HKind::DC> &DCs();

// Where a DC draws: the surface, the position of the DC's (0,0) in it, and the region
// of surface pixels the DC may change (its bounds, the window's visible client area,
// the paint region and the selected clip, all intersected). Valid under PlatMutex only.
struct DcTarget {
    Surface *surf = nullptr;
    int ox = 0;
    int oy = 0;
    RegionData clip; // surface coordinates
    bool isWindow = false; // window, client or screen DC: drawing marks the screen dirty
    HWND hwnd = 0;
};
// False when the DC is unknown or has nothing to draw on.
bool ResolveDcTarget(HDC dc, DcTarget &t);
// Call after changing pixels of a target (marks window contents for presentation).
void NoteTargetDrawn(const DcTarget &t, const RECT &surfaceRect);

} // namespace plat

namespace plat {

// A new DC with the default selections (black pen, white brush, system font, for memory
// DCs the 1 x 1 default bitmap). Window module uses it for window, client and screen DCs.
HDC NewDc(DcKind kind, HWND hwnd);
// Frees a DC object, putting its selections back (no DeleteObject of selected objects).
bool FreeDc(HDC dc);

} // namespace plat
