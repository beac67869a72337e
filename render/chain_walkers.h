// Walks a page's object chain (head on top, so drawn last): whole chains, the part beneath a
// given object, split into static objects and objects with an in-effect; the out-effect
// runners that hide objects by revealing the page without them; and the selected objects for
// export. Every object is drawn through RenderObjectIfVisible.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// 0 normally; 3 while the canvas previews the out-effects of objects with an in- and an
// out-effect, 2 while it previews those of objects with only an out-effect.
extern int OutEffectPreviewMode;

// Every object that is not hidden, tail first.
void RenderObjectChain(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, int effects);

// Tail first; an object counts once the reached flag is set for it: the flag starts as
// passed and becomes 1 at stop and for everything behind it. stop itself counts only with
// include 1.
void RenderStaticObjectsUpTo(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL stop, int include,
                             int reached);
void RenderEffectObjectsUpTo(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL stop, int include,
                             int reached, int effects);
void RenderStaticUngroupedObjectsUpTo(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL stop,
                                      int include, int reached);
void RenderEffectUngroupedObjectsUpTo(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL stop,
                                      int include, int reached, int effects);

// Recomposition of the page without a leaving object; beneath means behind it in the chain.
void RenderStaticObjectsExcept(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL leaving);
void RenderEffectObjectsLeftAfter(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL leaving);
void RenderStaticObjectsLeftAfter(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL leaving);
void RenderEffectObjectsWithoutOutEffect(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head,
                                         HGLOBAL leaving);

// Out-effects.
void RunObjectOutEffect(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL object);
// Head first from start; at stop the walk ends (include 0) or handles stop and goes on.
void RunOutEffectsUntil(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL start, HGLOBAL stop, int include);
void RunAllObjectOutEffects(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head);
void RunInOutObjectsOutEffects(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head);
void RunOutOnlyObjectsOutEffects(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head);
// Before a page change in the edit window.
void PlayPageObjectOutEffects(HWND window, PageRecord *page);

// The selected objects, tail first, for printing and export; withFrames keeps their
// selection frames.
void RenderSelectedObjects(HDC dc, HGLOBAL list, int withFrames);
