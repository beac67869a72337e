// TEMPORARY: weak stand-ins for cross-module hooks while the modules are written in
// parallel. Each real module's strong definition replaces these; the file goes once all
// modules have landed.
#include "platform/internal/gdi_state.h"
#include "platform/internal/text_conv.h"
#include "platform/internal/window_state.h"

// A weak definition gives way at link time to a strong one of the same name, without a
// duplicate-symbol error, and serves when there is none.
#define WEAK __attribute__((weak))

namespace plat {
// The static inside the function makes one table on the first call, and returning a reference lets
// callers share it. The other table getters below work the same way.
WEAK HandleTable<WindowObj, HKind::Window> &Windows() { static HandleTable<WindowObj, HKind::Window> t; return t; }
// Goes through Windows(), so it looks handles up in whichever table is linked in.
WEAK WindowObj *Wnd(HWND h) { return Windows().Get(h); }
WEAK std::vector<HWND> &TopLevelOrder() { static std::vector<HWND> v; return v; }
WEAK HWND DesktopWindowHandle() { return 0; }
WEAK RECT WindowScreenRect(const WindowObj *) { return RECT{}; }
WEAK POINT ClientOriginOnScreen(const WindowObj *) { return POINT{}; }
WEAK bool IsWindowReallyVisible(const WindowObj *) { return false; }
WEAK HWND WindowFromScreenPointInternal(POINT) { return 0; }
WEAK HWND NextWindowNeedingPaint() { return 0; }
// Sets the surface up whenever it is empty, at 1024 by 768 and the same 32 bits that DisplayBpp
// reports below.
WEAK Surface &ScreenSurface() { static Surface s; if (s.Empty()) s.Init(1024, 768, 32); return s; }
WEAK void MarkScreenDirty() {}
WEAK bool ScreenIsDirty() { return false; }
WEAK void ComposeScreenIfDirty() {}
// Returns false without setting the reference parameters, so the result must be looked at before
// they are used.
WEAK bool WindowDcSurface(HWND, bool, Surface *&, int &, int &, RegionData &) { return false; }
WEAK void ScreenSetSize(int, int) {}
WEAK void InputKey(UINT, bool) {}
WEAK void InputChars(const std::string &) {}
WEAK void InputMouseMove(int, int) {}
WEAK void InputMouseButton(int, bool, int, int) {}
WEAK POINT InputCursorPos() { return POINT{}; }
WEAK void InputOnWindowDestroyed(HWND) {}
WEAK void TimersOnWindowDestroyed(HWND) {}
// Time stands still at 0 here, so the difference between two readings is 0. With ClockIsDriven
// answering false as well, TestSetLocalTime returns at once and TestAdvanceClock pumps once and
// stops.
WEAK DWORD ClockNow() { return 0; }
WEAK void ClockSetDriven(bool, DWORD) {}
WEAK bool ClockIsDriven() { return false; }
WEAK void ClockAdvance(DWORD) {}
WEAK void SetMessageSpy(MessageSpy, void *) {}
WEAK RECT FrameInsetsForStyle(DWORD, DWORD, bool) { return RECT{}; }
WEAK void MaybePresent() {}
WEAK void PresentNow() {}
WEAK void PumpOsEvents() {}
WEAK void WaitOsEvents(int) {}
WEAK void WakeOsWait() {}
WEAK bool IsUiThread() { return true; }
WEAK int DisplayBpp() { return 32; }
WEAK HandleTable<BitmapObj, HKind::Bitmap> &Bitmaps() { static HandleTable<BitmapObj, HKind::Bitmap> t; return t; }
WEAK HandleTable<PenObj, HKind::Pen> &Pens() { static HandleTable<PenObj, HKind::Pen> t; return t; }
WEAK HandleTable<BrushObj, HKind::Brush> &Brushes() { static HandleTable<BrushObj, HKind::Brush> t; return t; }
WEAK HandleTable<FontObj, HKind::Font> &Fonts() { static HandleTable<FontObj, HKind::Font> t; return t; }
WEAK HandleTable<RegionObj, HKind::Region> &Regions() { static HandleTable<RegionObj, HKind::Region> t; return t; }
WEAK HandleTable<PaletteObj, HKind::Palette> &Palettes() { static HandleTable<PaletteObj, HKind::Palette> t; return t; }
WEAK HandleTable<DCObj, HKind::DC> &DCs() { static HandleTable<DCObj, HKind::DC> t; return t; }
WEAK bool ResolveDcTarget(HDC, DcTarget &) { return false; }
WEAK void NoteTargetDrawn(const DcTarget &, const RECT &) {}
WEAK HDC NewDc(DcKind, HWND) { return 0; }
WEAK bool FreeDc(HDC) { return false; }
WEAK FontObj::~FontObj() {}
// Copies the bytes unconverted, as Utf8ToCodePage does, so a round trip gives back the same text.
// len sets the length, so the text may contain zero bytes.
WEAK std::string CodePageToUtf8(const char *text, size_t len) { return std::string(text, len); }
WEAK std::string Utf8ToCodePage(const std::string &s) { return s; }
WEAK int ActiveCodePage() { return 1252; }
} // namespace plat
