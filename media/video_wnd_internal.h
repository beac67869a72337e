// What the video panel's files share: its button table, enabled flags, controls and the
// state of the pointer, the fields and the preview. User-interface thread only.
#pragma once

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "platform/types.h"

namespace videownd {

constexpr int kWidth = 286;
constexpr int kHeight = 649;
constexpr int kEntryCount = 22;
constexpr int kClickEntryCount = 16; // entries 1..16 take hover and release clicks
constexpr DWORD kHelpContext = 104;
constexpr UINT_PTR kFileChoiceTimer = 1000;
constexpr UINT kFileChoiceGuardMs = 100;
constexpr UINT_PTR kFieldTypingTimer = 100;
constexpr UINT kFieldTypingMs = 10;
constexpr int kWidthUpDownId = 200;
constexpr int kHeightUpDownId = 201;
constexpr uint32_t kPreviewMarker = 101;

enum Entry : int {
    kApply = 1,
    kCancel,
    kAdd,
    kPreview,
    kInSoundPlay,
    kInSoundDelete,
    kOutSoundPlay,
    kOutSoundDelete,
    kLink,
    kFollow,
    kCapture,
    kFileCell,
    kInThumb,
    kOutThumb,
    kInDelay,
    kOutDelay,
    kPosterBar,
    kPosterField,
    kWidthField,
    kHeightField,
    kLinkText,
    kPreviewFrame,
};

enum Look : int { kNormal = 0, kHover = 1, kPressed = 2 };

struct PanelState {
    HWND panel = 0;
    HWND tooltip = 0;
    HWND fields[3] = {};
    HWND upDowns[2] = {};
    HWND posterBar = 0;
    HWND linkText = 0;
    WNDPROC editProc = nullptr;
    int pressed = 0;
    int released = 0;
    int hover = 0;
    int pressedLookOff = 0;
    int fileChoiceGuard = 0;
    int currentField = 0;
    int editDrag = 0;
    int dragField = 0;
    POINT dragLast = {0, 0};
    POINT lastMove = {-32768, -32768};
    POINT panelAnchor = {0, 0};
    int valueTyped = 0;
    int inAllowed = 1;
    int outAllowed = 1;
    unsigned toolEntries = 0;           // bit id: entry id has a tool
    int stopLook[kEntryCount + 1] = {}; // entries 4, 5 and 7: 1 shows the Stop pictures
};

extern PanelState S;
extern ButtonEntry Entries[kEntryCount];
// Indexed by id (1..22); index 0 and 23 unused, as HitTestEnabledButtons reads them.
extern int Enabled[kEntryCount + 2];
extern int TooltipFlags[kEntryCount + 2];

const ButtonEntry &Row(int id);
void DrawLook(int id, int look);
void DrawVideoWndPreview();
void DrawFileCell(int state);
void ShowValues();
void DrawButtons();
void SetButtonSet(int edit);
void SyncAnimValueCells();
void SyncSoundButtons();
void RebuildTooltips();
void ChooseFile(HWND panel);
void StartPreview();
void PosterScroll(WORD code, int thumb);
void SizeSpin(HWND upDown, WORD code, int position);
int SpinDelta(HWND upDown, int delta);
void OnClipNotify();
LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int ReadField(int field);
void WriteField(int field, int value);
void StopAnimSounds();

} // namespace videownd
