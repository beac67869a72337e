// Stand-ins for the object effects until they are built: blocks just appear and disappear.
#include "effects/effects.h"
#include "effects/page_transitions.h"
#include "platform/gdi/gdi.h"

int PlayObjectShowEffect(HDC dc, HDC sourceDc, HBITMAP, EffectDescriptor *, int x, int y, int w, int h,
                         long) {
    return BitBlt(dc, x, y, w, h, sourceDc, 0, 0, SRCCOPY) ? 1 : 0;
}
int PlayObjectHideEffect(HDC dc, HDC sourceDc, HBITMAP, EffectDescriptor *, int x, int y, int w, int h,
                         long) {
    return BitBlt(dc, x, y, w, h, sourceDc, 0, 0, SRCCOPY) ? 1 : 0;
}
