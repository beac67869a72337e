// Shared pieces of the control modules: the look (colours, font, 3D edges), colour
// requests and notifications to the parent, per-control state tables and the scroll-bar
// geometry that the scroll-bar control and the list box's own bar both use.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/controls/control.h"
#include "platform/types.h"

namespace plat {

// ---- look ---------------------------------------------------------------------------
constexpr COLORREF kCtlFace = RGB(0xD4, 0xD0, 0xC8);
constexpr COLORREF kCtlLight = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kCtlShadow = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kCtlDark = RGB(0x40, 0x40, 0x40);
constexpr COLORREF kCtlText = RGB(0, 0, 0);
constexpr COLORREF kCtlGrayText = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kCtlWindow = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kCtlSelBack = RGB(0x0A, 0x24, 0x6A);
constexpr COLORREF kCtlSelText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kCtlTipBack = 0xE1FFFF; // pale yellow
constexpr int kCtlScrollSize = 16;         // width of a vertical bar, height of a horizontal one

// The controls' font: Arial (its metric twin) at 12 pixels.
HFONT ControlDefaultFont();
// A solid brush of that colour, kept for the life of the process.
HBRUSH CtlBrush(COLORREF c);
void FillSolid(HDC dc, const RECT &r, COLORREF c);
// One-pixel lines: top and left in tl, bottom and right in br.
void Frame3d(HDC dc, const RECT &r, COLORREF tl, COLORREF br);
void DrawSunkenEdge(HDC dc, const RECT &r); // 2 px, like a field's client edge
void DrawRaisedEdge(HDC dc, const RECT &r); // 2 px, like a button
void DrawPushedEdge(HDC dc, const RECT &r); // a pressed button: shadow line, then face
void DrawFocusDots(HDC dc, const RECT &r);
// A filled triangle pointing 0 up, 1 down, 2 left, 3 right, centred in r.
void DrawArrowGlyph(HDC dc, const RECT &r, int dir, bool enabled);
// Text of the control with its font and the DC's colours; disabled text is embossed grey.
void DrawCtlText(HDC dc, const char *text, RECT r, UINT format, bool enabled);
// Height of one text line in the font.
int FontLineHeight(HWND h, HFONT font);
// Width of count bytes of text in the font (on a client DC of h).
int TextWidth(HDC dc, const char *text, int count);

// ---- parent ---------------------------------------------------------------------------
// Asks the parent for colours: the DC gets the default text colour (and background
// colour, transparent mode) first; a non-zero brush from the parent is returned,
// otherwise one of defBack. The parent may also change the DC's text colour.
HBRUSH RequestCtlColor(HWND ctl, HDC dc, UINT msg, COLORREF defBack);
// WM_COMMAND(MAKEWPARAM(id, code), ctl) to the parent.
void NotifyCommand(HWND ctl, WORD code);
// WM_NOTIFY with a bare NMHDR to the parent.
LRESULT NotifyHeader(HWND ctl, UINT code);
// The control's id as its parent knows it.
UINT_PTR CtlId(HWND ctl);
// For controls the mouse passes through (statics without SS_NOTIFY, group boxes): sends
// the mouse message on to the visible, enabled sibling below ctl at that point, or else
// to the parent, in the receiver's client coordinates.
LRESULT ForwardMouseBelow(HWND ctl, UINT msg, WPARAM wp, LPARAM lp);

// ---- state --------------------------------------------------------------------------
// Per-control records, keyed by window. Window procedures run on the user-interface
// thread only, so no lock is needed; a procedure keeps its shared_ptr for the whole
// message, since a notification may destroy the control meanwhile.
template <class T> struct CtlTable {
    std::unordered_map<HWND, std::shared_ptr<T>> map;
    std::shared_ptr<T> Get(HWND h) {
        auto it = map.find(h);
        return it == map.end() ? nullptr : it->second;
    }
    std::shared_ptr<T> Make(HWND h) {
        auto p = std::make_shared<T>();
        map[h] = p;
        return p;
    }
    // A control's state, made on first use (some messages arrive before WM_CREATE).
    std::shared_ptr<T> GetOrMake(HWND h) {
        auto p = Get(h);
        return p ? p : Make(h);
    }
    void Drop(HWND h) { map.erase(h); }
};

// Double clicks: two presses within the double-click time and 4 px of each other.
struct ClickTracker {
    DWORD lastTime = 0;
    POINT lastPt{-1000, -1000};
    bool armed = false;
    // Returns true for the second press of a double click (and disarms).
    bool Press(DWORD time, POINT pt);
};
constexpr DWORD kDoubleClickMs = 500;

// ---- scroll-bar geometry ---------------------------------------------------------------
struct ScrollValues {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
};
// Clamps pos into [min, max - max(page - 1, 0)].
int ClampScrollPos(const ScrollValues &v, int pos);
enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };
struct ScrollGeom {
    RECT up{}, down{}, track{}, thumb{};
    bool hasThumb = false;
    bool vert = true;
};
ScrollGeom ComputeScrollGeom(const RECT &r, bool vert, const ScrollValues &v);
ScrollPart ScrollHitTest(const ScrollGeom &g, POINT pt);
// The position whose thumb starts at the given offset along the track.
int ScrollPosFromThumbOffset(const ScrollGeom &g, const ScrollValues &v, int thumbStart);
// pressed: the part drawn pushed (None for none); trackBrush (0: the default) fills the
// page areas.
void DrawScrollBarParts(HDC dc, const ScrollGeom &g, bool enabled, ScrollPart pressed, HBRUSH trackBrush = 0);

// ---- classes ---------------------------------------------------------------------------
LRESULT CALLBACK EditWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ButtonWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK StaticWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ListBoxWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ComboBoxWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ComboListWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ScrollBarWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK UpDownWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK TrackbarWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK TooltipWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// The popup list of a combo box (internal class), created with the combo box as its
// creation parameter. It reports to the combo box with class-private messages:
// kComboListNotify(code, list) for its LBN_* codes, kComboListClose(ok) when a click
// picks an item (ok TRUE) or lands outside the list (FALSE).
#define COMBOLBOX_CLASSA "ComboLBox"
constexpr UINT kComboListNotify = 0x7F00;
constexpr UINT kComboListClose = 0x7F01;

// Registers the control classes that are not registered yet. The window module calls it
// when CreateWindowEx meets an unknown class name.
void RegisterSystemControlClasses();

// Caret hooks for painting (caret module): the caret is taken off the window's pixels
// while it paints and put back after.
void CaretOnBeginPaint(HWND h);
void CaretOnEndPaint(HWND h);

// Beep for refused input; counted so tests can see it.
void ControlBeep();
unsigned ControlBeepCount();

} // namespace plat
