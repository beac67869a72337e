// The text panel's drop lists ("DropBtnWnd"): a column of picture items under a style button
// that sets the face, edge, shadow or bevel style, the alignment or the apply mode; and the
// panel's effect thumbnails, effect value buttons, add button and effect-sound buttons.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/draw_utils.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "panels/effect_buttons.h"
#include "panels/font_panel.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

namespace {

// Has to be at least the largest FontStyleVariantCount of the list buttons, because WM_CREATE
// fills one items entry for each variant.
constexpr int kMaxItems = 8;
constexpr int kListKinds = 6;

// State of the one open list. Open stores the button, count and item size before it creates the
// window, because WM_CREATE lays the items out from them; WM_DESTROY zeroes window, button and
// count again. Items are numbered from 0, panel buttons from 1.
struct DropList {
    HWND window;
    HWND owner;
    int button; // the text-panel button (1..6) that opened it
    int count;
    int itemWidth;
    int itemHeight;
    ButtonEntry items[kMaxItems];
    int pressed; // -1 none
    int released;
    int hovered;
    // Set while a held press has slid off its item, so the looks are swapped once per crossing and
    // not on each mouse move.
    int leftPressed;
    // One tooltip window per list kind; only the one belonging to the open button is sent mouse
    // messages.
    HWND tooltips[kListKinds];
};
DropList List = {};
HINSTANCE ListInstance = 0;

// In button order: entry button - 1 belongs to the list that button opens.
constexpr int kTooltipSections[kListKinds] = {kTooltipPopupFace, kTooltipPopupEdge, kTooltipPopupShad,
                                              kTooltipPopupBevl, kTooltipPopupAlgn, kTooltipPopupMode};

const char *Suffix(int look) {
    return look == kFontPressed ? "S.BMP" : look == kFontHover ? "F.BMP" : "N.BMP";
}

int Current() {
    return FontPanelStyleValue(List.button);
}

// Draws nothing for an item outside the list, so callers can pass -1 for "no item".
void DrawItem(int item, int look) {
    if (!List.window || item < 0 || item >= List.count)
        return;
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", FontStyleStem(List.button, item), Suffix(look));
    DrawPanelButton(&List.items[item], name, List.window);
}

// HitTestButtons counts from 1 and gives 0 for a miss, so a point on the third item gives 2 here
// and a miss gives -1.
int HitItem(int x, int y) {
    const int hit = HitTestButtons(List.items, x, y, List.count, 1);
    return hit - 1;
}

// SendMessageA returns only after WM_CLOSE and the WM_DESTROY it causes have run, and by then
// List.button and List.count are 0. A caller that still needs them must copy them first.
void CloseList() {
    if (List.window)
        SendMessageA(List.window, WM_CLOSE, 0, 0);
}

void DropListCreateTooltips(HWND window) {
    // Items per kind, in button order. The w and h below must match the sizes passed to Open, 180
    // by 30 for the mode list and 44 by 34 for the others, or a tip would show over the wrong
    // item.
    const int sizes[kListKinds] = {8, 2, 4, 3, 4, 2};
    for (int kind = 0; kind < kListKinds; ++kind) {
        HWND tip =
            CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, window, 0, ListInstance, nullptr);
        List.tooltips[kind] = tip;
        if (!tip)
            continue;
        const int w = kind == 5 ? 180 : 44, h = kind == 5 ? 30 : 34;
        for (int i = 0; i < sizes[kind]; ++i) {
            TOOLINFOA ti{};
            ti.cbSize = sizeof ti;
            ti.hwnd = window;
            ti.uId = static_cast<UINT>(i + 1);
            ti.rect = RECT{0, h * i, w, h * (i + 1)};
            ti.hinst = ListInstance;
            // The cast only suits the structure's non-const member; the tooltip control keeps its
            // own copy of the text.
            ti.lpszText = const_cast<char *>(TooltipSlotText(kTooltipSections[kind], i));
            SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
}

void DropListRelayTooltip(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (List.button >= 1 && List.button <= kListKinds)
        if (HWND tip = List.tooltips[List.button - 1])
            RelayToTooltip(window, message, wParam, lParam, tip);
}

// Draws from the stored style value and not from the hover or press state: the current variant
// looks pressed, the rest normal.
void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    for (int i = 0; i < List.count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%s", FontStyleStem(List.button, i),
                      Suffix(i == Current() ? kFontPressed : kFontNormal));
        DrawButtonOnDc(&List.items[i], name, dc);
    }
    EndPaint(window, &ps);
}

// With the left button held, the pressed look moves between the pressed item and the current
// variant as the pointer leaves and re-enters that item. Without it only the hover look moves, and
// the current variant keeps its pressed look.
void OnMove(HWND window, WPARAM keys, LPARAM lParam) {
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    DropListRelayTooltip(window, WM_MOUSEMOVE, keys, lParam);
    const int hit = HitItem(x, y);
    const int current = Current();
    if (keys & MK_LBUTTON) {
        // Nothing to swap when the press began outside the items, or on the current variant, which
        // looks pressed already.
        if (List.pressed < 0 || List.pressed == current)
            return;
        if (hit != List.pressed && !List.leftPressed) {
            DrawItem(List.pressed, kFontNormal);
            DrawItem(current, kFontPressed);
            List.leftPressed = 1;
        } else if (hit == List.pressed && List.leftPressed) {
            DrawItem(current, kFontNormal);
            DrawItem(List.pressed, kFontPressed);
            List.leftPressed = 0;
        }
        return;
    }
    if (hit == List.hovered)
        return;
    if (List.hovered >= 0 && List.hovered != current)
        DrawItem(List.hovered, kFontNormal);
    List.hovered = hit;
    if (hit >= 0 && hit != current)
        DrawItem(hit, kFontHover);
}

// A press changes looks only. The style value changes in OnUp, so the user can still slide off the
// item to back out.
void OnDown(LPARAM lParam) {
    const int hit = HitItem(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
    List.pressed = hit;
    List.leftPressed = 0;
    const int current = Current();
    if (hit >= 0 && hit != current) {
        DrawItem(hit, kFontPressed);
        DrawItem(current, kFontNormal);
    }
}

// A pick needs press and release on the same item. A release on another item, or with pressed at
// -1, only moves the hover look there and leaves the list open.
void OnUp(LPARAM lParam) {
    const int hit = HitItem(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
    const int pressed = List.pressed;
    List.released = hit;
    List.pressed = -1;
    List.leftPressed = 0;
    if (hit < 0)
        return;
    if (hit != pressed) {
        if (hit != Current())
            DrawItem(hit, kFontHover);
        List.hovered = hit;
        return;
    }
    // Copied because CloseList zeroes List.button, and the panel's button is redrawn after that.
    const int button = List.button;
    FontPanelSetStyleValue(button, hit);
    FontPanelDrawSample();
    CloseList();
    // The panel shows the new variant where the list was.
    if (HWND panel = FontPanelWindow()) {
        FontPanelDrawStyleButton(panel, button - 1, kFontNormal);
        InvalidateRect(panel, nullptr, FALSE);
    }
}

LRESULT CALLBACK DropBtnWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        List.window = window;
        // The pointer stays in the list until a pick, Esc or the right button.
        ConfineCursorToWindow(window);
        // Item i starts at y = itemHeight * i: with items 34 high, item 2 starts at 68.
        for (int i = 0; i < List.count; ++i)
            List.items[i] = ButtonEntry{0, 0, 0, List.itemHeight * i, List.itemWidth, List.itemHeight, 0};
        DropListCreateTooltips(window);
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // The items cover the whole client area, so erasing it first would only add flicker.
        return 1;
    case WM_MOUSEMOVE:
        OnMove(window, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnDown(lParam);
        return 0;
    case WM_LBUTTONUP:
        OnUp(lParam);
        return 0;
    case WM_RBUTTONDOWN:
        CloseList();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            CloseList();
            return 0;
        }
        break;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return 1;
    case WM_CLOSE:
        // The class lives only while a list is open.
        DestroyWindow(window);
        // Windows refuses to unregister a class that still has a window, so this has to follow
        // DestroyWindow.
        UnregisterClassA("DropBtnWnd", ListInstance);
        return 0;
    case WM_DESTROY:
        // However the list goes, the pointer is free again and the class goes with it.
        if (ConfinedCursorWindow() == window)
            ConfineCursorToWindow(0);
        for (HWND &tip : List.tooltips) {
            if (tip && IsWindow(tip))
                DestroyWindow(tip);
            tip = 0;
        }
        // The button that opened the list no longer looks pressed.
        if (HWND panel = FontPanelWindow(); panel && List.button)
            FontPanelDrawStyleButton(panel, List.button - 1, kFontNormal);
        List.window = 0;
        // Cleared last, because the button redraw above still reads List.button.
        List.button = List.count = 0;
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void Open(HWND panel, int itemWidth, int itemHeight) {
    // While a click is being handled pressed still holds the button; the panel clears it only
    // after its release handler returns. Otherwise the last released button counts.
    const int button = FontPanel.pressed ? FontPanel.pressed : FontPanel.released;
    if (!panel || button < 1 || button > kListKinds)
        return;
    // Must come before the new values are stored: closing redraws the old list's button from
    // List.button and then zeroes button and count.
    CloseList();
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = DropBtnWndProc;
    wc.hInstance = ListInstance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "DropBtnWnd";
    RegisterClassA(&wc);
    const ButtonEntry &row = FontPanel.buttons[button - 1];
    // The list's top left corner lies one item height below the button's top edge, converted to
    // screen coordinates because a popup window is placed in those.
    POINT corner{row.x, row.y + itemHeight};
    ClientToScreen(panel, &corner);
    List.owner = panel;
    List.button = button;
    List.count = FontStyleVariantCount(button);
    List.itemWidth = itemWidth;
    List.itemHeight = itemHeight;
    List.pressed = List.released = List.hovered = -1;
    List.leftPressed = 0;
    HWND window =
        CreateWindowExA(0, "DropBtnWnd", "DropBtnWnd", WS_POPUP | WS_CLIPSIBLINGS, corner.x, corner.y,
                        itemWidth, itemHeight * List.count, panel, 0, ListInstance, nullptr);
    if (!window) {
        // WM_DESTROY may not have run for a window that failed to open, so the values stored above
        // are taken back here.
        List.button = List.count = 0;
        UnregisterClassA("DropBtnWnd", ListInstance);
        return;
    }
    BringWindowToTop(window);
    ShowWindow(window, SW_SHOW);
    // The list needs the keyboard focus for Esc to reach its WM_KEYDOWN.
    SetFocus(window);
}

const EffectDescriptor &Entry(int in) {
    return in ? CurrentCharFormat.effects.in : CurrentCharFormat.effects.out;
}

// The look is remembered even when the panel is closed or the button disabled; the picture is
// drawn only when the panel is there and the button enabled.
void SetSoundLook(int id, int stop) {
    if (id != kFontInPlay && id != kFontOutPlay)
        return;
    FontPanel.stopLook[id] = stop;
    HWND panel = FontPanelWindow();
    if (!panel || !FontPanel.enabled[id])
        return;
    char name[64];
    std::snprintf(name, sizeof name, "%sN.BMP", stop ? "COMMON\\STOP" : "COMMON\\PLAY");
    DrawPanelButton(&FontPanel.buttons[id - 1], name, panel);
}

} // namespace

void OpenDropButtonList(HWND panel) {
    Open(panel, 44, 34);
}

void OpenModeDropButtonList(HWND panel) {
    Open(panel, 180, 30);
}

HWND FontDropListWindow() {
    return List.window;
}

// With the list closed the array is still returned but the count is 0, so callers must go by the
// count. A null count is accepted.
const ButtonEntry *FontDropListItems(int *count) {
    if (count)
        *count = List.window ? List.count : 0;
    return List.items;
}

// ---- Effect thumbnails and values ----------------------------------------------------------
void FontPanelDrawEffectThumbs(HWND window) {
    if (!window)
        return;
    for (int in = 1; in >= 0; --in) {
        const int id = in ? kFontInThumb : kFontOutThumb;
        DrawObjectEffectThumb(window, FontPanel.buttons[id - 1], in, Entry(in).code,
                              ObjectEffectShownOnPage(in));
    }
}

void FontPanelDrawEffectValueButtons(HWND window) {
    FontPanelDrawTextButton(window, kFontInValue - 1, kFontNormal);
    FontPanelDrawTextButton(window, kFontOutValue - 1, kFontNormal);
}

// The foot of the panel: with an object loaded Apply and Cancel stand there instead (the
// callers that open or commit objects redraw the foot through here).
void FontPanelDrawAddButton(HWND fontPanel, int state) {
    // The state counts only while no object is loaded; Apply and Cancel are drawn in their normal
    // look whatever it is.
    if (!fontPanel)
        return;
    if (FontPanelObjectLoaded()) {
        DrawPanelAddButton(fontPanel, &FontPanel.buttons[kFontAddText - 1], nullptr);
        DrawPanelButton(&FontPanel.buttons[kFontApply - 1], "COMMON\\APLY1N.BMP", fontPanel);
        DrawPanelButton(&FontPanel.buttons[kFontCancel - 1], "COMMON\\CACL1N.BMP", fontPanel);
        return;
    }
    const char *picture = state == kFontPressed ? "FONT\\ADTXTS.BMP"
                          : state == kFontHover ? "FONT\\ADTXTF.BMP"
                                                : "FONT\\ADTXTN.BMP";
    DrawPanelAddButton(fontPanel, &FontPanel.buttons[kFontAddText - 1], picture);
}

// ---- Effect sounds -------------------------------------------------------------------------
void FontPanelSetStopButton(int id) {
    SetSoundLook(id, 1);
}

void FontPanelResetPlayButton(int button) {
    SetSoundLook(button, 0);
}

void FontPanelEraseSoundButtons(int in) {
    HWND panel = FontPanelWindow();
    if (!panel)
        return;
    const int play = in ? kFontInPlay : kFontOutPlay;
    // The call takes an array index, which is id - 1: the first call covers the play button, the
    // second the button with the next id.
    EraseButtonToMenuBackground(panel, FontPanel.buttons, play - 1);
    EraseButtonToMenuBackground(panel, FontPanel.buttons, play);
    // What the popup left: the buttons come back when the entry still has a sound.
    FontPanelSyncButtons();
    if (FontPanel.enabled[play])
        FontPanelDrawButtons(panel);
}

void FontPanelClearEffectSound(HWND window, int in) {
    // Cleared before the sync, because FontPanelSyncButtons enables the play and delete buttons
    // from the sound's loaded flag.
    ClearEffectSoundEntry(in ? &CurrentCharFormat.effects.in.sound : &CurrentCharFormat.effects.out.sound);
    FontPanel.stopLook[in ? kFontInPlay : kFontOutPlay] = 0;
    FontPanelSyncButtons();
    FontPanelDrawButtons(window);
    FontPanelDrawEffectValueButtons(window);
}
