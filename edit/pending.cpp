// Stand-ins for the edit canvas and object editing until they are built. Each does the least
// that keeps the program starting, running its menu and closing; a command a user reaches by
// the menu, the toolbar or a key says in a box that it is not available yet.
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/file_commands.h"
#include "core/files/image_file.h"
#include "core/frame/pending_panel.h"
#include "core/settings/config.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "core/shell/pending_command.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "playout/playout.h"
#include "render/engine.h"
#include <cstdio>
#include <cstring>
#include <string>

// ---- Panels: only their backgrounds --------------------------------------------------------
TAVIREX_PENDING_PANEL(LayerWnd, GRAY_BRUSH, CS_BYTEALIGNCLIENT, Child, 730, 0, 286, 72)
TAVIREX_PENDING_PANEL(GridWnd, GRAY_BRUSH, CS_BYTEALIGNCLIENT, Child, 730, 0, 286, 72)
TAVIREX_PENDING_PANEL(GrupNavWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 0, 286, 72)
TAVIREX_PENDING_PANEL(GrupSubWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 738, 79, 272, 285)
TAVIREX_PENDING_PANEL(RBEditWnd, WHITE_BRUSH, CS_BYTEALIGNWINDOW, Popup, 0, 0, 100, 120)

// ---- Canvas input handlers ---------------------------------------------------------------
// Until keyboard editing lands a shortcut key names itself in the not-available box.

namespace {
bool Held(UINT vk) {
    return GetKeyState(static_cast<int>(vk)) < 0;
}

// The canvas decodes every shortcut of the editor. Until it is built, a key that would run a
// command there names itself ("Shift + Ctrl + S", as the menu writes it) in the
// not-available box. Typing, keys that only move a caret or a selection (neither exists
// yet), F1 (help) and the menu bar's Alt mnemonics stay as they are: "" for those.
std::string CanvasShortcutName(UINT message, WPARAM key, LPARAM lParam) {
    if (lParam & (LPARAM(1) << 30))
        return ""; // held down: said once
    const UINT vk = static_cast<UINT>(key);
    const bool shift = Held(VK_SHIFT), ctrl = Held(VK_CONTROL);
    const bool alt = message == WM_SYSKEYDOWN && Held(VK_MENU);
    char name[16] = {};
    bool command = false;
    if (vk >= 'A' && vk <= 'Z') {
        name[0] = static_cast<char>(vk);
        if (ctrl)
            command = std::strchr(shift ? "ABCDHIJNOPRSTVWXYZ" : "ABCDIJNOPRSTVWXYZ", name[0]) != nullptr;
        else if (alt)
            command = std::strchr(shift ? "ABCDEFGILMNOPRSTVWX" : "ABCIMNRSWX", name[0]) != nullptr;
    } else if (vk >= VK_F1 && vk <= VK_F12) {
        const UINT n = vk - VK_F1 + 1;
        std::snprintf(name, sizeof name, "F%u", n);
        // Alone: F3 to F6 hide, show, lock and unlock objects, F9 prepares, F10 plays.
        command = ctrl || shift || (n >= 3 && n <= 6) || n == 9 || n == 10;
    } else {
        struct Named {
            UINT vk;
            const char *name;
            bool plain; // a command without Ctrl or Alt
        };
        static const Named kKeys[] = {
            {VK_PRIOR, "Page Up", true}, {VK_NEXT, "Page Down", true}, {VK_INSERT, "Insert", false},
            {VK_DELETE, "Delete", true}, {VK_LEFT, "Left", false},     {VK_UP, "Up", false},
            {VK_RIGHT, "Right", false},  {VK_DOWN, "Down", false},     {VK_OEM_COMMA, ",", false},
            {VK_OEM_PERIOD, ".", false}, {VK_OEM_2, "/", false},
        };
        for (const Named &k : kKeys)
            if (k.vk == vk) {
                std::snprintf(name, sizeof name, "%s", k.name);
                command = k.plain || ctrl || alt;
            }
    }
    if (!command)
        return "";
    std::string text;
    if (shift)
        text += "Shift + ";
    if (ctrl)
        text += "Ctrl + ";
    if (alt)
        text += "Alt + ";
    return text + name;
}

} // namespace

void OnCanvasKeyDown(HWND, int key) {
    // Every key leaves Resize mode; F2 alone asks for the axis lock of a drag while held.
    CancelResizeMode();
    if (key == VK_F2 && (CanvasModifierWord & 7) == 0)
        AxisLockRequested = 1;
    const std::string shortcut = CanvasShortcutName(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
    if (!shortcut.empty())
        ShowCommandNotAvailable(0, shortcut.c_str());
}
void OnCanvasKeyUp(int key) {
    if (key == VK_F2)
        AxisLockRequested = AxisLockHorizontal = AxisLockVertical = 0;
}
void HandleEditAltKey(int key) {
    const std::string shortcut = CanvasShortcutName(WM_SYSKEYDOWN, static_cast<WPARAM>(key), 0);
    if (!shortcut.empty())
        ShowCommandNotAvailable(0, shortcut.c_str());
}
void ApplyGroupCommandKey(int, int) {}
void HandleTypedChar(int) {}

// ---- Canvas words --------------------------------------------------------------------------
int CanvasModifierWord = 0;
int CanvasInputHold = 0;
int CanvasButtonDown = 0;
int ShapePlacementMode = 0;
int ImagePlacementMode = 0;
int VideoPlacementMode = 0;
HGLOBAL HotObject = 0;
int CanvasSnapshotValid = 0;
int SelectionCount = 0;
RECT SelectionRect = {0, 0, 0, 0};
int GroupCommandNumber = 0;
int TextTypingActive = 0;
int TopRightPanelChoice = 0;
HGLOBAL PanelObject = 0;
POINT CanvasPlacementPoint = {0, 0};
CharAttrRecord CurrentCharFormat;
int CanvasPaintingFlag = 0;
int InEffectsShownFlag = 0;
int PendingEffectFlag = 0;
uint16_t GroupViewMask = 2047;
HGLOBAL GroupNavHighlightObject = 0;
int GroupNavHighlightMode = 0;
int GroupNavGroupCount = 0;

// ---- Canvas life ---------------------------------------------------------------------------
int StopPageMedia() {
    return PlayingFlag ? 1 : 0;
}

// ---- Selection and menu commands -----------------------------------------------------------
void RecordSelectedObjectsDeletion() {}
int DeleteSelectedObjects(HWND) {
    ShowCommandNotAvailable(0, "Delete");
    return 0;
}
// The menu's and the toolbar's Cut, Copy and Paste (the codes of X, C and V; with the Shift
// bits, the clipboard's picture and text).
void HandleEditCtrlKey(int code) {
    const bool shift = (CanvasModifierWord & 3) != 0;
    const char *name = nullptr;
    if (code == 24 && !shift)
        name = "Cut";
    else if (code == 3)
        name = shift ? "Copy to Clipboard" : "Copy";
    else if (code == 22)
        name = shift ? "Paste from Clipboard" : "Paste";
    char key[32];
    if (!name) {
        std::snprintf(key, sizeof key, "%sCtrl + %c", shift ? "Shift + " : "",
                      code >= 1 && code <= 26 ? '@' + code : '?');
        name = key;
    }
    ShowCommandNotAvailable(0, name);
}
void ShowLayerWnd() {
    ShowCommandNotAvailable(0, "Group Menu");
}
void ShowGridWnd() {
    ShowCommandNotAvailable(0, "Option Menu");
}
void OpenGroupCommandPanel() {
    static const char *const kNames[] = {
        "Group Select", "Group Deselect", "Group Hide",   "Group Show",
        "Group Lock",   "Group Unlock",   "Group Top",    "Group Bottom",
        "Group Up",     "Group Down",     "Group MoveTo", "Group Object Navigation",
    };
    const int n = GroupCommandNumber;
    ShowCommandNotAvailable(0, n >= 1 && n <= 12 ? kNames[n - 1] : "Group");
}
void RedrawGridWndButtons(HWND) {}
void DrawEditOverlays(HDC, int) {}
void DrawGuideLines(HDC, int) {}

// ---- Hover, placement and text typing ------------------------------------------------------
void EndTextEdit() {
    TextTypingActive = 0;
}
// Text mode turned on (the menu's and the toolbar's Toggle Text Mode): typing is not built,
// so text mode stays off.
void ShowTextCaret() {
    ShowCommandNotAvailable(0, "Text Mode");
}
void DeleteCharAfterCaret(HWND) {
    ShowCommandNotAvailable(0, "Delete");
}

// ---- Text typing: until text typing lands ------------------------------------------------
HGLOBAL TypedLine = 0;
int CaretX = 0;
int CaretBaseline = 0;
int CaretHeight = 0;
int RealignTextLine(HWND, HGLOBAL) {
    return 0;
}
void PlaceCaretInLine(HWND, HGLOBAL, int) {}

// ---- What the toolbar and the task bar call ------------------------------------------------
HWND PanelObjectPanel = 0;
int PanelObjectSwitching = 0;
HRGN CanvasClipRegion = 0;

// ---- What the file commands call -----------------------------------------------------------
int DocumentLoading = 0;
void ResetGroupNavigation() {}

// ---- What the page commands call -----------------------------------------------------------
// The canvas keeps no guide lines of its own yet.
void ForgetGuideLinePositions() {}
