// The green frame round the object under the pointer with its mouse-over sound, and the
// follow-mode click that links the panel object to the object that follows it.
#include <unordered_set>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/sound_engine.h"
#include "platform/gdi/gdi.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "render/surfaces.h"

RECT HotRect = {0, 0, 0, 0};
int HotFrameDrawn = 0;
int PanelFollowMode = 0;

namespace {

// The mouse-over sound of the object, when it has a click action and a sound is loaded.
SoundRecord *MouseOverSound(ObjectRecord &o) {
    if (o.link.up.uType == LinkNone || !o.link.focus.sound.loaded)
        return nullptr;
    return &o.link.focus.sound;
}

void StopMouseOverSound() {
    LockedBlock<ObjectRecord> o(HotObject);
    if (!o)
        return;
    if (SoundRecord *sound = MouseOverSound(*o))
        StopSound(sound);
}

void XorFrame(HDC dc) {
    if (dc)
        DrawGreenFrame(dc, &HotRect);
}

// While input is held or a panel covers the canvas nothing is drawn. A frame that is on the
// screen then cannot be XOR'ed away, so its area is repainted from the page instead and the
// mark forgotten: a later erase would otherwise put a stray frame on the repainted page.
void ForgetFrameByRepaint() {
    if (!HotFrameDrawn)
        return;
    StopMouseOverSound();
    HotFrameDrawn = 0;
    if (EditCanvasWindow) {
        RECT r{HotRect.left, HotRect.top, HotRect.right + 1, HotRect.bottom + 1};
        InvalidateRect(EditCanvasWindow, &r, FALSE);
    }
}

} // namespace

void DrawGreenFrame(HDC dc, const RECT *rect) {
    if (!dc || !rect)
        return;
    HBRUSH brush = CreateSolidBrush(RGB(0, 0xFF, 0));
    HRGN region = CreateRectRgn(rect->left, rect->top, rect->right + 1, rect->bottom + 1);
    const bool clipped = CanvasClipRegion != 0;
    if (clipped)
        SelectClipRgn(dc, CanvasClipRegion);
    FrameRgn(dc, region, brush, 2, 2);
    if (clipped)
        SelectClipRgn(dc, 0);
    DeleteObject(region);
    DeleteObject(brush);
}

void DrawHotObjectFrameOnDc(HDC dc, int mode) {
    if (mode != 1 && mode != 2)
        return;
    if (CanvasInputHold || CanvasCoverWindow) {
        if (mode == 1 || !HotObject)
            ForgetFrameByRepaint();
        return;
    }
    const int mix = dc ? SetROP2(dc, R2_XORPEN) : 0;
    if (mode == 1) {
        if (HotFrameDrawn && HotObject) {
            XorFrame(dc);
            StopMouseOverSound();
        }
        HotFrameDrawn = 0;
    } else if (HotObject) {
        if (!HotFrameDrawn) {
            GetObjectRectOfHandle(HotObject, &HotRect);
            XorFrame(dc);
            if (LockedBlock<ObjectRecord> o(HotObject); o && !(o->flags & ObjectSelected))
                if (SoundRecord *sound = MouseOverSound(*o))
                    PlaySoundOnce(sound, 0, 0);
            HotFrameDrawn = 1;
        }
    } else {
        if (HotFrameDrawn)
            XorFrame(dc);
        HotFrameDrawn = 0;
    }
    if (dc)
        SetROP2(dc, mix);
}

void DrawHotObjectFrameOfWindow(HWND window, int mode) {
    HDC dc = window ? GetDC(window) : 0;
    DrawHotObjectFrameOnDc(dc, mode);
    if (dc)
        ReleaseDC(window, dc);
}

void DrawHotObjectFrame(int mode) {
    DrawHotObjectFrameOfWindow(EditCanvasWindow, mode);
}

void ClearHotObject() {
    DrawHotObjectFrame(1);
    HotObject = 0;
}

// ---- Linking -----------------------------------------------------------------------------------
int FollowChainReaches(HGLOBAL panelObject, HGLOBAL candidate) {
    if (!panelObject || !candidate)
        return 0;
    if (candidate == panelObject)
        return 1;
    // A damaged document may hold a loop that does not pass the panel object: each object
    // is followed once.
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = candidate; h && seen.insert(h).second;) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            return 0;
        h = o->link.down.block;
        if (h == panelObject)
            return 1;
    }
    return 0;
}

namespace {

void SetFollowedMark(HWND canvas, HGLOBAL object, bool on) {
    LockedBlock<ObjectRecord> o(object);
    if (!o)
        return;
    o->flags = static_cast<uint16_t>(on ? o->flags | ObjectFollowed : o->flags & ~ObjectFollowed);
    RECT r;
    GetObjectRect(o.get(), &r);
    AddDirtyRect(canvas, &r, 0);
}

} // namespace

void AssignFollowedObject(HWND canvas) {
    const HGLOBAL candidate = HotObject;
    if (!PanelObject)
        return;
    if (candidate && FollowChainReaches(PanelObject, candidate)) {
        MessageBoxA(canvas, "You can't assign followed object that makes loop!", "Loop detected", MB_OK);
        return;
    }
    HGLOBAL previous = 0;
    {
        LockedBlock<ObjectRecord> panel(PanelObject);
        if (!panel)
            return;
        if (panel->kind == ObjectText) {
            MessageBoxA(canvas, "The link between objects is not assigned on the Text Object.",
                        "Link between objects", MB_OK);
            return;
        }
        previous = panel->link.down.block;
        if (previous == candidate)
            return;
        panel->link.down.block = candidate;
    }
    if (previous)
        SetFollowedMark(canvas, previous, false);
    if (candidate)
        SetFollowedMark(canvas, candidate, true);
    PageModified = 1;
    CanvasSnapshotValid = 0;
    if (canvas)
        UpdateWindow(canvas);
}
