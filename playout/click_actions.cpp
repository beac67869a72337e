// The mouse on a played page and the group steps of click actions. The shown objects are the
// page's ShownObjectList (head on top); a group's members are the nodes of its group list, whose
// first node's number holds the group's current position.
#include "playout/click_actions.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/sol_list.h"
#include "edit/edit.h"
#include "effects/effects.h"
#include "media/sound_engine.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/object_programs.h"
#include "playout/play_display.h"
#include "playout/play_loop.h"
#include "playout/playout.h"
#include "render/chain_walkers.h"
#include "render/memory_dc.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"

// Turns mouse input on a played page into hover feedback, click actions and drags, and carries out
// the steps that show, hide, blink or move a group's members. A move sets the hovered object, a
// press turns it into the pressed one and captures what a drag would need, and a release picks the
// click action or the drag. Group actions meet in RunGroupStep, which reads and stores the
// position in the group list and either draws single members or hands over to BlinkGroup or
// MoveGroupObjects. CurrentGroupStep carries the chosen group and parameters from one click to the
// next.
CurrentGroupStepState CurrentGroupStep = {-1, 0, 0, {}};
PlayPressCaptureState PlayPressCapture = {-1, 0, 0, {}};
HGLOBAL PlayHoverObject = 0;
HGLOBAL PlayPressedObject = 0;
int PlayPressActive = 0;
int PlayLinkCursorShown = 0;

namespace {

using ObjectRef = LockedBlock<ObjectRecord>;

// Sounds of the pointer start only while fewer channels than this are busy.
constexpr int kFocusSoundChannelLimit = 20;

// The focus frame on the screen: erased exactly where it was drawn, even when the object has
// moved since.
RECT FocusFrameRect = {0, 0, 0, 0};
int FocusFrameDrawn = 0;

// Counts each entry into RedrawGroupArea, including those that return before drawing.
int GroupAreaRedraws = 0;

// ---- The hit list --------------------------------------------------------------------------
// The shown objects that can be hit, head first, with their rectangles: the pointer moves far
// more often than objects change. The list is made again for a new shown list, at the play
// loop's clear before each wait, and after everything here that moves, shows or hides objects.
struct HitEntry {
    RECT rect;
    HGLOBAL handle;
};
std::vector<HitEntry> HitList;
// The list is valid only while both its chain head and its generation match the current ones.
// HitListGeneration starts one behind HitGeneration, so the first hit test on a page with objects
// builds the list.
HGLOBAL HitListHead = 0;
unsigned HitListGeneration = 0;
unsigned HitGeneration = 1;

// Only bumps a number; the rebuild waits for the next hit test. A group step can therefore call
// this many times at almost no cost.
void InvalidateHitList() {
    HitGeneration++;
}

void BuildHitList() {
    HitList.clear();
    // The set of visited handles ends the walk if the chain loops back on itself.
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = ShownObjectList; h && seen.insert(h).second;) {
        ObjectRef o(h);
        if (!o)
            break;
        // Hidden and locked objects are left out altogether, so a click goes through them to the
        // next object below.
        if (!(o->flags & (ObjectHidden | ObjectLocked))) {
            RECT r;
            GetObjectRect(o.get(), &r);
            HitList.push_back(HitEntry{r, h});
        }
        h = o->next;
    }
    HitListHead = ShownObjectList;
    HitListGeneration = HitGeneration;
}

// Both edges belong to the rectangle: left 10 and right 19 cover ten columns. The + 1 in the width
// and height sums elsewhere follows from this.
bool Contains(const RECT &r, int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The entries keep the chain's order, so the first match is the topmost object.
HGLOBAL ScanHitList(int x, int y) {
    for (const HitEntry &e : HitList)
        if (Contains(e.rect, x, y))
            return e.handle;
    return 0;
}

// ---- Groups --------------------------------------------------------------------------------
GroupList *ListOfMask(int mask) {
    // Masks travel as int because -1 stands for no group. Without this check the cast below would
    // turn -1 into 0xFFFF and look that up as a real mask.
    if (mask < 0 || mask > 0xFFFF)
        return nullptr;
    const int g = GroupNumberOfMask(static_cast<uint16_t>(mask));
    return g ? &GroupLists[g] : nullptr;
}

bool InGroup(const ObjectRecord &o) {
    return GroupNumberOfMask(o.groupMask) != 0;
}

int MemberCount(uint16_t mask) {
    GroupList *list = ListOfMask(mask);
    return list ? static_cast<int>(list->count) : 0;
}

int GroupPosition(const GroupList &list) {
    LockedBlock<SolListNode> node(list.head);
    return node ? static_cast<int>(node->number) : 0;
}

void StoreGroupPosition(const GroupList &list, int pos) {
    LockedBlock<SolListNode> node(list.head);
    if (node)
        node->number = static_cast<uint32_t>(pos);
}

// Wraps to the ends and does not count round: with 5 members, 6 and 9 both give 1, while 0 and -1
// both give 5.
int Wrap(int pos, int count) {
    if (pos > count)
        pos = 1;
    if (pos < 1)
        pos = count;
    return pos;
}

GroupStepParams ParamsOf(const ObjectLinkRecord &link) {
    return GroupStepParams{link.up.Dir,     link.up.DirVal,     link.up.visib,    link.down.moveX,
                           link.down.moveY, link.down.grpStart, link.down.grpEnd, link.down.grpHop};
}

void RunStep(int mask, int count, const GroupStepParams &p) {
    RunGroupStep(mask, count, p.Dir, p.DirVal, p.visib, p.moveX, p.moveY, p.grpStart, p.grpEnd, p.grpHop);
}

// The group's members in group-list order.
std::vector<HGLOBAL> Members(uint16_t mask) {
    std::vector<HGLOBAL> out;
    GroupList *list = ListOfMask(mask);
    if (!list)
        return out;
    // Guards against a looped group list in the same way as the chain walk in BuildHitList.
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = list->head; h && seen.insert(h).second;) {
        LockedBlock<SolListNode> node(h);
        if (!node)
            break;
        out.push_back(node->object);
        h = node->next;
    }
    return out;
}

void SetHidden(HGLOBAL object, bool hidden) {
    ObjectRef o(object);
    if (!o)
        return;
    if (hidden)
        o->flags = static_cast<uint16_t>(o->flags | ObjectHidden);
    else
        o->flags = static_cast<uint16_t>(o->flags & ~ObjectHidden);
}

RECT RectOf(HGLOBAL object) {
    RECT r{0, 0, 0, 0};
    ObjectRef o(object);
    if (o)
        GetObjectRect(o.get(), &r);
    return r;
}

// MoveGroupObjects saves and puts back exactly the three fields changed here; a further field
// moved here has to be added to its Place as well.
void MoveBy(HGLOBAL object, int dx, int dy) {
    ObjectRef o(object);
    if (!o)
        return;
    o->x = static_cast<int16_t>(o->x + dx);
    o->y = static_cast<int16_t>(o->y + dy);
    o->anchorX = static_cast<int16_t>(o->anchorX + dx);
}

// The inclusive rectangle clipped to the page; false when nothing of it is left.
bool ClipToPage(RECT *r) {
    r->left = std::max<LONG>(r->left, 0);
    r->top = std::max<LONG>(r->top, 0);
    r->right = std::min<LONG>(r->right, PageSize.cx - 1);
    r->bottom = std::min<LONG>(r->bottom, PageSize.cy - 1);
    return r->left <= r->right && r->top <= r->bottom;
}

// Clips a copy of the area, so callers may pass rectangles that reach over the page edge. The same
// coordinates are used in both contexts, which means both must be laid out like the page.
void CopyArea(HDC to, HDC from, const RECT &area) {
    RECT r = area;
    if (!to || !from || !ClipToPage(&r))
        return;
    BitBlt(to, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, from, r.left, r.top, SRCCOPY);
}

RECT Union(const RECT &a, const RECT &b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Shows the member with its in entry, moved on top of the shown objects.
void ShowMember(HDC dc, HGLOBAL member) {
    // The move can change the chain's head, so the result is stored before anything is drawn from
    // ShownObjectList.
    ShownObjectList = MoveObjectToChainHead(ShownObjectList, member);
    RenderObjectIfVisible(dc, nullptr, ShownObjectList, member, 1, 1);
    StopPageMedia();
    ShowHideFollowers(1, dc, ShownObjectList, member);
}

// Hides the member with its out entry (a cut when it has none).
void HideMember(HDC dc, HGLOBAL member) {
    RunObjectOutEffect(dc, nullptr, ShownObjectList, member);
    StopPageMedia();
    ShowHideFollowers(0, dc, ShownObjectList, member);
}

// With whole set, member is ignored and the group changes in one redraw; otherwise only the one
// member and its followers are drawn.
void ShowOrHide(HDC dc, uint16_t mask, HGLOBAL member, bool whole, bool show) {
    if (whole)
        ShowHideGroup(dc, ShownObjectList, mask, show ? 1 : 0);
    else if (show)
        ShowMember(dc, member);
    else
        HideMember(dc, member);
    StopPageMedia();
}

// Returns a copy, so the object is not kept locked while the caller waits on the trigger.
EffectTrigger OutTriggerOf(HGLOBAL object) {
    ObjectRef o(object);
    return o ? o->effects.out.trigger : EffectTrigger{};
}

// ---- Actions -------------------------------------------------------------------------------
void SendEnter(HWND window) {
    // SendMessageA returns only after the window has handled the key, so whatever the handler is
    // to see, such as RequestedPageIndex, must be set before this call.
    SendMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
}

// Page numbers in links count from 1 and both ends of the range are allowed. The callers subtract
// 1 for the index, so page 3 becomes index 2.
bool InPlayRange(int pageNum) {
    return pageNum >= static_cast<int>(DocumentPlaySettings.firstPage) &&
           pageNum <= static_cast<int>(DocumentPlaySettings.lastPage);
}

// The drags between a group member and a run-time group object (either way round).
void RunDrag(const ObjectLinkRecord &target, uint16_t targetMask) {
    // A group member dropped on a run-time group object runs that object's step on the member's
    // group; the other branch applies the pressed object's step to the group of the member it is
    // dropped on. Either way group and step become current, so later clicks can reuse them. Other
    // pairs do nothing.
    if (target.up.uType == LinkGroup && PlayPressCapture.groupMask != -1 && target.up.cmd == 2) {
        CurrentGroupStep.groupMask = PlayPressCapture.groupMask;
        CurrentGroupStep.count = PlayPressCapture.count;
        CurrentGroupStep.hasParams = 1;
        CurrentGroupStep.params = ParamsOf(target);
        RunStep(CurrentGroupStep.groupMask, CurrentGroupStep.count, CurrentGroupStep.params);
    } else if (target.up.uType == LinkNone && PlayPressCapture.hasParams && GroupNumberOfMask(targetMask)) {
        CurrentGroupStep.groupMask = targetMask;
        CurrentGroupStep.count = MemberCount(targetMask);
        CurrentGroupStep.hasParams = 1;
        CurrentGroupStep.params = PlayPressCapture.params;
        RunStep(CurrentGroupStep.groupMask, CurrentGroupStep.count, CurrentGroupStep.params);
    }
}

void RunClickAction(HWND window, const ObjectLinkRecord &link, uint16_t mask) {
    switch (link.up.uType) {
    case LinkNextPage:
        SendEnter(window);
        break;
    case LinkGotoPage:
        // A page outside the play range leaves the requested page untouched, but Enter is sent all
        // the same.
        if (InPlayRange(link.up.pageNum)) {
            RequestedPageIndex = link.up.pageNum - 1;
            CurrentPageIndex = kNoPlayPage;
        }
        SendEnter(window);
        break;
    case LinkPlayObject:
        if (InPlayRange(link.up.pageNum)) {
            SetCursorVisible(0);
            PlayPageOverlay(window, link.up.pageNum - 1);
            SetCursorVisible(1);
        }
        break;
    case LinkExit:
        FadeOutAllSounds(1);
        PlayStopRequested = 1;
        AdvanceKey = 27;
        BreakKey = 27;
        // The loops in BlinkGroup and MoveGroupObjects test this flag, so it also ends a group
        // step that is still running.
        BreakPending = 1;
        break;
    case LinkExternalProgram:
        RunObjectProgram(link.up.hObj);
        break;
    case LinkGroup:
        // Command 1 names its own group and leaves CurrentGroupStep alone. Other commands store
        // their parameters and run only if a group is already current.
        if (link.up.cmd == 1) {
            RunStep(link.up.grp, link.up.Total, ParamsOf(link));
        } else {
            CurrentGroupStep.hasParams = 1;
            CurrentGroupStep.params = ParamsOf(link);
            if (CurrentGroupStep.groupMask != -1)
                RunStep(CurrentGroupStep.groupMask, CurrentGroupStep.count, CurrentGroupStep.params);
        }
        break;
    case LinkSound:
        PlayLinkSound(link.up.hObj);
        break;
    default:
        // Clicking a plain group member makes its group current. Together with the LinkGroup case
        // this lets the two clicks come in either order: the first one is remembered, the second
        // one runs the step.
        if (GroupNumberOfMask(mask)) {
            CurrentGroupStep.groupMask = mask;
            CurrentGroupStep.count = MemberCount(mask);
            if (CurrentGroupStep.hasParams)
                RunStep(CurrentGroupStep.groupMask, CurrentGroupStep.count, CurrentGroupStep.params);
        }
        break;
    }
}

} // namespace

// ---- Mouse -----------------------------------------------------------------------------------
HGLOBAL HitTestPlayObject(int x, int y) {
    if (!ShownObjectList)
        return 0;
    // The head catches a new or reordered chain; the generation catches objects that moved or
    // changed their flags while the head stayed the same.
    if (HitListHead != ShownObjectList || HitListGeneration != HitGeneration)
        BuildHitList();
    return ScanHitList(x, y);
}

void TrackPlayMouse(HWND window, int x, int y) {
    if (!ClickActionsArmed)
        return;
    HGLOBAL hit = HitTestPlayObject(x, y);
    if (!hit) {
        if (PlayHoverObject)
            LeaveFocusObject(window, PlayHoverObject);
        PlayHoverObject = 0;
        // During a press the cursor stays as it was; the first move after the release that enters
        // or leaves an object sets it again.
        if (!PlayPressActive) {
            SetCursor(LoadCursorA(0, IDC_ARROW));
            PlayLinkCursorShown = 0;
        }
        return;
    }
    // Without this return, each small move inside one object would start its pointer-over sound
    // again.
    if (hit == PlayHoverObject)
        return;
    // Leaving comes before entering, because EnterFocusObject draws no frame while another one is
    // still marked as drawn.
    if (PlayHoverObject)
        LeaveFocusObject(window, PlayHoverObject);
    EnterFocusObject(window, hit);
    if (!PlayPressActive) {
        bool linked = false;
        {
            ObjectRef o(hit);
            // A group member counts as linked even without an action of its own, since clicking it
            // selects its group.
            linked = o && (o->link.up.uType != LinkNone || InGroup(*o));
        }
        SetCursor(LoadCursorA(0, linked ? IDC_HAND : IDC_ARROW));
        PlayLinkCursorShown = linked ? 1 : 0;
    }
    PlayHoverObject = hit;
}

void EnterFocusObject(HWND window, HGLOBAL object) {
    ObjectRef o(object);
    if (!o)
        return;
    if (o->link.focus.sound.loaded && CountBusyChannels(1) < kFocusSoundChannelLimit)
        StartPhaseSound(&o->link.focus.sound);
    if (!o->link.focus.dType || FocusFrameDrawn)
        return;
    // The rectangle is kept for the erase, but FocusFrameDrawn is set only after drawing. If no
    // device context is available, leaving will not XOR a frame that was never there.
    GetObjectRect(o.get(), &FocusFrameRect);
    HDC dc = GetDC(window);
    if (!dc)
        return;
    const int mix = SetROP2(dc, R2_XORPEN);
    DrawGreenFrame(dc, &FocusFrameRect);
    SetROP2(dc, mix);
    ReleaseDC(window, dc);
    FocusFrameDrawn = 1;
}

void LeaveFocusObject(HWND window, HGLOBAL) {
    // Only an object with a focus frame drew one; it is erased where it was drawn.
    if (!FocusFrameDrawn)
        return;
    FocusFrameDrawn = 0;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    // Drawing the same frame a second time with the XOR pen brings back the pixels beneath it, so
    // the rectangle and the drawing must match those in EnterFocusObject.
    const int mix = SetROP2(dc, R2_XORPEN);
    DrawGreenFrame(dc, &FocusFrameRect);
    SetROP2(dc, mix);
    ReleaseDC(window, dc);
}

void PressPlayObject(HWND window) {
    if (!ClickActionsArmed || !PlayHoverObject)
        return;
    // Starts from an empty capture so that nothing from an earlier press reaches this drag. The
    // two cases below exclude each other: a group object gives its step, a plain member gives its
    // group.
    PlayPressCapture = PlayPressCaptureState{-1, 0, 0, {}};
    {
        ObjectRef o(PlayHoverObject);
        if (o) {
            if (o->link.up.uType == LinkGroup && o->link.up.cmd == 2) {
                PlayPressCapture.hasParams = 1;
                PlayPressCapture.params = ParamsOf(o->link);
            }
            if (o->link.up.uType == LinkNone && InGroup(*o)) {
                PlayPressCapture.groupMask = o->groupMask;
                PlayPressCapture.count = MemberCount(o->groupMask);
            }
        }
    }
    PlayPressActive = 1;
    PlayPressedObject = PlayHoverObject;
    LeaveFocusObject(window, PlayHoverObject);
    {
        ObjectRef o(PlayPressedObject);
        if (o)
            StartPhaseSound(&o->link.down.sound);
    }
    // With the hover cleared, the next move enters the object under the pointer afresh, and a
    // release without a move falls back on the hit test.
    PlayHoverObject = 0;
}

void ReleasePlayObject(HWND window, int x, int y) {
    // Both values are read before the reset below, which has to happen even when the release turns
    // out to do nothing.
    const bool pressed = PlayPressActive != 0;
    HGLOBAL pressedObject = PlayPressedObject;
    // A release without a move since the press is over the object under the pointer.
    HGLOBAL target = PlayHoverObject ? PlayHoverObject : HitTestPlayObject(x, y);
    // The press ends whatever the release is over, so the cursor follows the pointer again.
    PlayPressActive = 0;
    PlayPressedObject = 0;
    if (!ClickActionsArmed || !pressed || !target)
        return;
    // The action may draw under the focus frame: it goes first, and the next move brings it
    // back on what is then shown.
    if (PlayHoverObject) {
        LeaveFocusObject(window, PlayHoverObject);
        PlayHoverObject = 0;
    }
    ObjectLinkRecord link;
    uint16_t mask = 1;
    {
        ObjectRef o(target);
        if (!o)
            return;
        // The action works on a copy, so the object's lock is released before the action redraws,
        // moves objects or plays another page.
        std::memcpy(&link, &o->link, sizeof link);
        mask = o->groupMask;
    }
    // Releasing over the pressed object is a click; releasing over a different one is a drag.
    if (target != pressedObject)
        RunDrag(link, mask);
    else
        RunClickAction(window, link, mask);
    InvalidateHitList();
}

void ClearPlayMouseState() {
    PlayHoverObject = 0;
    PlayPressedObject = 0;
    PlayPressActive = 0;
    PlayLinkCursorShown = 0;
    // Only the mark is dropped and nothing is erased: on a screen that no longer holds the frame,
    // the XOR would draw one. CurrentGroupStep is left as it is and survives this clear.
    FocusFrameDrawn = 0;
    PlayPressCapture = PlayPressCaptureState{-1, 0, 0, {}};
    InvalidateHitList();
}

int PlayLinkSound(HGLOBAL soundBlock) {
    LockedBlock<LinkBlock> block(soundBlock);
    if (!block)
        return 0;
    if (!block->sound.fileName) {
        // The zeroed extra byte ends the name even when the path fills its whole field. A record
        // that already has a file name skips this step.
        char name[sizeof block->path + 1] = {};
        std::memcpy(name, block->path, sizeof block->path);
        SetStringHandle(&block->sound.fileName, name);
    }
    return PlaySoundOnce(&block->sound, 0, 0);
}

// ---- Group steps -----------------------------------------------------------------------------
void RunGroupStep(int groupMask, int count, int Dir, int DirVal, int visib, int moveX, int moveY,
                  int grpStart, int grpEnd, int grpHop) {
    GroupList *list = ListOfMask(groupMask);
    if (!list || !list->head)
        return;
    const uint16_t mask = static_cast<uint16_t>(groupMask);
    InvalidateHitList();
    int pos = GroupPosition(*list);
    int prev = pos;
    // Visibilities 0 and 2 step before drawing, 1 and 3 draw the current member first and step at
    // the end. With 5 members at position 5, Dir 3 and visib 0 give 6, wrapped to 1: member 5 is
    // hidden, member 1 is shown and 1 is stored.
    const bool stepFirst = visib == 0 || visib == 2;
    if (stepFirst) {
        if (Dir == 2) {
            pos--;
        } else if (Dir == 3) {
            // Position 0 counts as 1 here, so a forward step from it lands on 2. prev stays 0, and
            // no old member is hidden.
            if (pos == 0)
                pos = 1;
            pos++;
        }
    }
    pos = Wrap(pos, count);
    HWND window = DisplayWindowHandle;
    if (!window)
        return;
    bool whole = false;
    switch (Dir) {
    case 1:
        pos = 1;
        break;
    case 2:
    case 3:
        break;
    case 4:
        pos = count;
        break;
    case 5:
        // With prev at 0 the member named by DirVal is drawn without hiding another one first.
        // DirVal is not wrapped; if no member has that number, the step ends at the newMember
        // check.
        prev = 0;
        pos = DirVal;
        break;
    case 6:
        // The whole group is drawn, so pos serves only to find some member and get past the
        // newMember check.
        prev = 0;
        whole = true;
        break;
    case 7:
    // These two kinds run their own loops, with DirVal as the number of rounds, and return without
    // storing a position.
    case 8: {
        HDC dc = GetDC(window);
        if (Dir == 7)
            BlinkGroup(dc, ShownObjectList, mask, count, DirVal, grpHop);
        else
            MoveGroupObjects(dc, ShownObjectList, mask, count, DirVal, moveX, moveY, grpStart, grpEnd);
        if (dc)
            ReleaseDC(window, dc);
        InvalidateHitList();
        return;
    }
    default:
        return;
    }
    StoreGroupPosition(*list, pos);
    HGLOBAL oldMember = prev ? GroupListObjectAt(mask, prev) : 0;
    HGLOBAL newMember = GroupListObjectAt(mask, pos);
    if (!newMember)
        return;
    HDC dc = GetDC(window);
    // The old member goes first, so its out effect is finished before the new one appears.
    if (oldMember)
        HideMember(dc, oldMember);
    switch (visib) {
    case 0:
        ShowOrHide(dc, mask, newMember, whole, true);
        break;
    case 1:
        ShowOrHide(dc, mask, newMember, whole, false);
        break;
    case 2:
        ShowOrHide(dc, mask, newMember, whole, true);
        ShowOrHide(dc, mask, newMember, whole, false);
        break;
    case 3:
        ShowOrHide(dc, mask, newMember, whole, false);
        ShowOrHide(dc, mask, newMember, whole, true);
        break;
    default:
        break;
    }
    if (dc)
        ReleaseDC(window, dc);
    // The late step for visibilities 1 and 3: with 3 members at position 3, Dir 3 hides member 3
    // and then stores 4 wrapped to 1, ready for the next click.
    if (visib == 1 || visib == 3) {
        if (Dir == 2)
            pos--;
        else if (Dir == 3)
            pos++;
        StoreGroupPosition(*list, Wrap(pos, count));
    }
    InvalidateHitList();
}

void ShowHideFollowers(int show, HDC dc, HGLOBAL chain, HGLOBAL object) {
    // Starting the set with the object itself ends the walk when the followers lead back to it.
    // The object is not drawn here; that is the caller's part.
    std::unordered_set<HGLOBAL> seen{object};
    HGLOBAL followed = 0;
    {
        ObjectRef o(object);
        if (!o)
            return;
        followed = o->link.down.block;
    }
    while (followed && seen.insert(followed).second) {
        HGLOBAL next = 0;
        {
            ObjectRef f(followed);
            if (!f)
                return;
            // The next follower is read under the lock, which is released before the effect runs.
            next = f->link.down.block;
        }
        if (show)
            RenderObjectIfVisible(dc, nullptr, chain, followed, 1, 1);
        else
            RunObjectOutEffect(dc, nullptr, chain, followed);
        followed = next;
    }
    InvalidateHitList();
}

void SetGroupHiddenFlags(HGLOBAL chain, uint16_t groupMask, int show) {
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = chain; h && seen.insert(h).second;) {
        ObjectRef o(h);
        if (!o)
            break;
        // Walks the chain and compares whole masks, so it reaches members of the given chain only,
        // unlike SaveGroupFlags, which goes through the group list.
        if (o->groupMask == groupMask) {
            if (show)
                o->flags = static_cast<uint16_t>(o->flags & ~ObjectHidden);
            else
                o->flags = static_cast<uint16_t>(o->flags | ObjectHidden);
        }
        h = o->next;
    }
    InvalidateHitList();
}

void ShowHideGroup(HDC dc, HGLOBAL chain, uint16_t groupMask, int show) {
    // Flags change before the single redraw, so all members appear or vanish together. Hiding uses
    // mode 1 too, and so plays the first member's in entry.
    SetGroupHiddenFlags(chain, groupMask, show);
    RedrawGroupArea(dc, chain, groupMask, 1);
}

void SetGroupStrideHidden(uint16_t groupMask, int count, int first, int hop, int hidden) {
    // A hop of 0 would keep the loop below on the same member for ever. With first 2, hop 3 and
    // count 9 it reaches members 2, 5 and 8.
    if (first < 1 || hop < 1)
        return;
    for (int n = first; n <= count; n += hop) {
        HGLOBAL member = GroupListObjectAt(groupMask, n);
        if (!member)
            break;
        SetHidden(member, hidden != 0);
    }
    InvalidateHitList();
}

// Low byte 0x45 is saved as 0x4545 and comes back as 0x0045, whatever happened to the low byte in
// between. Each save needs exactly one restore: a second restore would leave 0, and a second save
// would overwrite the parked byte.
void SaveGroupFlags(uint16_t groupMask, int restore) {
    for (HGLOBAL member : Members(groupMask)) {
        ObjectRef o(member);
        if (!o)
            continue;
        if (restore)
            o->flags = static_cast<uint16_t>(o->flags >> 8);
        else
            o->flags = static_cast<uint16_t>(((o->flags & 0xFF) << 8) | (o->flags & 0xFF));
    }
    InvalidateHitList();
}

void RedrawGroupArea(HDC dc, HGLOBAL chain, uint16_t groupMask, int mode) {
    GroupAreaRedraws++;
    RECT area;
    if (!GetGroupMaskBounds(chain, groupMask, &area) || !ClipToPage(&area))
        return;
    HDC back = CanvasBackSurface.dc;
    if (!back)
        return;
    // The area is rebuilt off screen from the background and the whole chain, so objects of other
    // groups that overlap it are kept in their right order.
    CopyArea(back, BackgroundCacheSurface.dc, area);
    RenderObjectChain(back, &area, chain, chain, 0);
    HGLOBAL first = GroupListObjectAt(groupMask, 1);
    ObjectRef o(first);
    if (!o || !dc)
        return;
    // entry points into the locked record of the first member, whose effect stands for the whole
    // group; the lock must last until the effect has played.
    EffectDescriptor *entry = mode == 1 ? &o->effects.in : &o->effects.out;
    const int x = area.left, y = area.top, w = area.right - area.left + 1, h = area.bottom - area.top + 1;
    // Code 0 is a plain cut: it copies at once and does not wait for the trigger.
    if (entry->code == 0) {
        CopyArea(dc, back, area);
        return;
    }
    WaitEffectTrigger(&entry->trigger);
    // The effect gets a picture of just the area, starting at 0, 0. If that bitmap cannot be made,
    // the area is copied without an effect.
    MemoryDc copy;
    copy.Make(dc, WorkingBitmapWidth(w), h);
    if (!copy.Ready()) {
        CopyArea(dc, back, area);
        return;
    }
    BitBlt(copy.dc, 0, 0, w, h, back, x, y, SRCCOPY);
    if (mode == 1)
        PlayObjectShowEffect(dc, copy.dc, copy.bitmap, entry, x, y, w, h, WorkingBitmapBytes(w, h));
    else
        PlayObjectHideEffect(dc, copy.dc, copy.bitmap, entry, x, y, w, h, WorkingBitmapBytes(w, h));
}

void BlinkGroup(HDC dc, HGLOBAL chain, uint16_t groupMask, int count, int times, int hop) {
    SaveGroupFlags(groupMask, 0);
    for (int t = 0; t < times && !BreakPending; t++) {
        // With hop 3 and 6 members a round shows and hides 1 and 4, then 2 and 5, then 3 and 6. A
        // break ends both loops but still reaches the restore and the last redraw.
        for (int k = 1; k <= hop && !BreakPending; k++) {
            SetGroupStrideHidden(groupMask, count, k, hop, 0);
            RedrawGroupArea(dc, chain, groupMask, 1);
            StopPageMedia();
            SetGroupStrideHidden(groupMask, count, k, hop, 1);
            RedrawGroupArea(dc, chain, groupMask, 2);
            StopPageMedia();
        }
    }
    SaveGroupFlags(groupMask, 1);
    RedrawGroupArea(dc, chain, groupMask, 1);
    StopPageMedia();
}

void MoveGroupObjects(HDC dc, HGLOBAL chain, uint16_t groupMask, int count, int times, int moveX, int moveY,
                      int grpStart, int grpEnd) {
    SaveGroupFlags(groupMask, 0);
    // The range is fitted to the group: 3 to 9 in a group of 5 becomes 3 to 5, and a start below 1
    // becomes 1.
    int start = std::max(grpStart, 1);
    const int end = grpEnd > count ? count : grpEnd;
    if (start > end)
        start = count;
    const bool alone = start == grpEnd;
    const bool moves = moveX != 0 || moveY != 0;
    struct Place {
        HGLOBAL member;
        int16_t x, y, anchorX;
    };
    std::vector<Place> places;
    // The starting places are saved before either branch moves anything, for the members in the
    // range that can be locked.
    for (int n = start; n <= end; n++) {
        HGLOBAL member = GroupListObjectAt(groupMask, n);
        ObjectRef o(member);
        if (o)
            places.push_back(Place{member, o->x, o->y, o->anchorX});
    }
    const int dx = moves ? moveX : 0, dy = moves ? moveY : 0;
    HDC back = CanvasBackSurface.dc;
    if (alone) {
        HGLOBAL member = GroupListObjectAt(groupMask, start);
        if (member && back && dc) {
            // The back buffer holds the screen without the member: each step is drawn over it.
            BitBlt(back, 0, 0, PageSize.cx, PageSize.cy, dc, 0, 0, SRCCOPY);
            // The out effect runs on the back buffer only, so the screen still shows the member
            // while the buffer already lacks it.
            RunObjectOutEffect(back, nullptr, chain, member);
            ShowHideFollowers(0, back, chain, member);
            StopPageMedia();
            MemoryDc work;
            work.Make(dc, WorkingBitmapWidth(PageSize.cx), PageSize.cy);
            RECT area = RectOf(member);
            for (int t = 0; t < times && !BreakPending; t++) {
                // The first pass draws the member where it stands. With three passes and a moveX
                // of 10, a member at 100 is shown at 100, 110 and 120.
                if (t > 0) {
                    EffectTrigger trigger = OutTriggerOf(member);
                    WaitEffectTrigger(&trigger);
                    const RECT old = RectOf(member);
                    MoveBy(member, dx, dy);
                    // Covers the old and the new place, so one copy to the screen erases the
                    // member and draws it again without a gap between the two.
                    area = Union(old, RectOf(member));
                }
                HDC target = work.Ready() ? work.dc : dc;
                if (work.Ready())
                    CopyArea(work.dc, back, area);
                RenderObjectIfVisible(target, nullptr, chain, member, 1, 1);
                ShowHideFollowers(1, target, chain, member);
                if (work.Ready())
                    CopyArea(dc, work.dc, area);
                StopPageMedia();
            }
            EffectTrigger trigger = OutTriggerOf(member);
            WaitEffectTrigger(&trigger);
            // The back buffer never received the moved member, so copying it over the last area
            // removes the member from the screen; the flag then matches what is shown.
            CopyArea(dc, back, area);
            SetHidden(member, true);
            StopPageMedia();
        }
    } else {
        for (int t = 0; t < times && !BreakPending; t++) {
            HGLOBAL previous = 0;
            for (int n = start; n <= end && !BreakPending; n++) {
                HGLOBAL member = GroupListObjectAt(groupMask, n);
                if (!member)
                    break;
                if (previous) {
                    // Each member is moved only after it has been hidden, so the shift shows in
                    // the next round: with a moveX of 10, at 100 in the first round and at 110 in
                    // the second.
                    HideMember(dc, previous);
                    MoveBy(previous, dx, dy);
                }
                RenderObjectIfVisible(dc, nullptr, chain, member, 1, 1);
                StopPageMedia();
                ShowHideFollowers(1, dc, chain, member);
                StopPageMedia();
                previous = member;
            }
            // Hides the last member shown in the round, also when a break ended the inner loop
            // early.
            if (previous) {
                HideMember(dc, previous);
                MoveBy(previous, dx, dy);
            }
        }
    }
    // Places and flags go back before the final redraw, so the group ends on screen as its records
    // had it before the step.
    for (const Place &p : places) {
        ObjectRef o(p.member);
        if (o) {
            o->x = p.x;
            o->y = p.y;
            o->anchorX = p.anchorX;
        }
    }
    SaveGroupFlags(groupMask, 1);
    RedrawGroupArea(dc, chain, groupMask, 1);
    StopPageMedia();
    InvalidateHitList();
}

// ---- Test hooks ------------------------------------------------------------------------------
int GroupAreaRedrawsForTests() {
    return GroupAreaRedraws;
}

void ResetGroupAreaRedrawsForTests() {
    GroupAreaRedraws = 0;
}

// Needed between tests because ClearPlayMouseState resets the press capture but not the current
// group step.
void ResetGroupStepForTests() {
    CurrentGroupStep = CurrentGroupStepState{-1, 0, 0, {}};
    PlayPressCapture = PlayPressCaptureState{-1, 0, 0, {}};
}
