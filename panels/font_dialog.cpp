// "FONTLIST": the font dialog of the text panel. It lists the font list and the fonts chosen
// last, previews every pick on the panel's sample and on the page, and OK takes the picked
// font's whole LOGFONTA into the current format, keeping the panel's size and width. Cancel
// puts back the font the panel saved before opening it.
//
// Dialog font: "System", whose base units are 8 x 16 pixels. Two pixels to the dialog unit
// each way put the preview static (3, 152, 119 x 20 units) at 6, 304, 238 x 40 pixels, round
// the 232 x 38 preview drawn at (8, 305).
#include <cstdio>
#include <cstring>

#include "core/files/dialog_template.h"
#include "core/shell/folders.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "panels/font_dialog.h"
#include "panels/font_panel.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "render/char_raster.h"
#include "render/font_list.h"
#include "render/pixel_helpers.h"

LOGFONTA FontDialogSavedFont;

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kListStyle = WS_BORDER | WS_TABSTOP | LBS_NOTIFY | LBS_HASSTRINGS;

const DialogItemTemplate kItems[] = {
    {"STATIC", "Font :", SS_LEFT, 0, 4, 4, 19, 8, -1},
    {"EDIT", "", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 0, 3, 14, 119, 12, kFontDialogLabel},
    {"LISTBOX", "", kListStyle, 0, 3, 26, 119, 34, kFontDialogRecent},
    {"LISTBOX", "", kListStyle | WS_VSCROLL, 0, 3, 60, 119, 75, kFontDialogAll},
    {"STATIC", "Sample :", SS_LEFT, 0, 3, 141, 30, 8, -1},
    {"STATIC", "", SS_BLACKFRAME | SS_SUNKEN, 0, 3, 151, 119, 22, -1},
    {"STATIC", "", SS_CENTER, 0, 3, 152, 119, 20, kFontDialogPreview},
    {"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 14, 181, 41, 14, kFontDialogOk},
    {"BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 69, 181, 41, 14, kFontDialogCancel},
};

// A template of its own rather than the program's usual one: the dialog font differs.
constexpr int kItemCount = static_cast<int>(sizeof kItems / sizeof kItems[0]);
constexpr DialogTemplateDef kTemplate = {"FONTLIST", kDialogStyle,  0,        0, 0,      126,
                                         200,        "Select Font", "System", 8, kItems, kItemCount};

constexpr int kPreviewX = 8, kPreviewY = 305;
constexpr int kBackgroundX = 4, kBackgroundY = 305;
constexpr COLORREF kPreviewShadow = 0x3C0000, kPreviewText = 0x80FFFF;

// Kept for the run: the recent fonts (font-list indexes, newest first). The pick is the font
// the author last chose in either list since the dialog opened.
int g_recent[kFontDialogRecentMax];
int g_recentCount = 0;
int g_picked = -1;
bool g_registered = false;

// Entry index of the font list; false when there is none.
bool FontListEntry(int index, LOGFONTA *out) {
    if (index < 0 || index >= FontListCount || !FontList)
        return false;
    if (GlobalSize(FontList) < static_cast<size_t>(FontListCount) * sizeof(LOGFONTA))
        return false;
    const auto *list = static_cast<const LOGFONTA *>(GlobalLock(FontList));
    if (!list)
        return false;
    *out = list[index];
    GlobalUnlock(FontList);
    out->lfFaceName[LF_FACESIZE - 1] = 0;
    return true;
}

bool SameFace(const LOGFONTA &a, const LOGFONTA &b) {
    return std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE - 1) == 0 && a.lfWeight == b.lfWeight &&
           a.lfItalic == b.lfItalic;
}

void ShowLabel(HWND dialog, int index) {
    LOGFONTA font;
    char label[kFontLabelSize] = {};
    if (FontListEntry(index, &font))
        FormatFontLabel(label, &font);
    SetDlgItemTextA(dialog, kFontDialogLabel, label);
}

// The text object(s) the text panel edits take the current format again.
void ReapplyFormat() {
    if (!PanelObject)
        return;
    if (SelectionCount < 2)
        ApplyCharFormatToTextObject(PanelObject, true, true);
    else
        ApplyCharFormatToSelection(true);
}

void Cancel(HWND dialog) {
    FontDialogOpen = 0;
    CurrentCharFormat.format.font = FontDialogSavedFont;
    ReapplyFormat();
    // The sample showed the last pick: it shows the font in force again.
    FontPanelDrawSample();
    EndDialog(dialog, IDCANCEL);
}

void Apply(HWND dialog, int index) {
    LOGFONTA font;
    if (!FontListEntry(index, &font)) {
        Cancel(dialog);
        return;
    }
    LOGFONTA &current = CurrentCharFormat.format.font;
    font.lfHeight = current.lfHeight;
    font.lfWidth = current.lfWidth;
    current = font;
    FontPanelDrawTextButton(FontPanel.window, kFontName - 1, kFontNormal);
    FontPanelDrawSample();
    EndDialog(dialog, IDOK);
}

// OK with a pick takes it, even the font of the previous OK: a font changed elsewhere since
// then is replaced as asked, not put back to what stood at opening. OK without a pick keeps
// the font in force.
void Ok(HWND dialog) {
    FontDialogOpen = 0;
    if (g_picked < 0 || g_picked >= FontListCount) {
        Cancel(dialog);
        return;
    }
    FontDialogRememberRecent(g_picked);
    Apply(dialog, g_picked);
}

int ListSelection(HWND dialog, int list) {
    return static_cast<int>(SendDlgItemMessageA(dialog, list, LB_GETCURSEL, 0, 0));
}

int RecentAt(int position) {
    return position >= 0 && position < g_recentCount ? g_recent[position] : -1;
}

void Pick(HWND dialog, int index) {
    if (index < 0 || index >= FontListCount)
        return;
    g_picked = index;
    ShowLabel(dialog, index);
    FontListPreview(dialog, index);
}

void InitDialog(HWND dialog) {
    FontDialogOpen = 1;
    g_picked = -1;
    RECT r{};
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    MoveWindow(dialog, GetScreenWidth() - 146 - w / 2, GetScreenHeight() - 464, w, h, FALSE);

    // A font list built anew since the last opening may be shorter.
    int kept = 0;
    for (int i = 0; i < g_recentCount; ++i)
        if (g_recent[i] < FontListCount)
            g_recent[kept++] = g_recent[i];
    g_recentCount = kept;
    for (int i = 0; i < g_recentCount; ++i) {
        LOGFONTA font;
        char label[kFontLabelSize] = {};
        if (FontListEntry(g_recent[i], &font))
            FormatFontLabel(label, &font);
        SendDlgItemMessageA(dialog, kFontDialogRecent, LB_INSERTSTRING, WPARAM(i), LPARAM(label));
    }
    for (int i = 0; i < FontListCount; ++i)
        FontListAddEntry(dialog, kFontDialogAll, i);

    for (int i = 0; i < FontListCount; ++i) {
        LOGFONTA font;
        if (FontListEntry(i, &font) && SameFace(font, CurrentCharFormat.format.font)) {
            ShowLabel(dialog, i);
            SendDlgItemMessageA(dialog, kFontDialogAll, LB_SETCURSEL, WPARAM(i), 0);
            break;
        }
    }
}

void Command(HWND dialog, int id, int code) {
    switch (id) {
    case kFontDialogAll:
        if (code == LBN_SELCHANGE)
            Pick(dialog, ListSelection(dialog, kFontDialogAll));
        else if (code == LBN_DBLCLK)
            Ok(dialog);
        break;
    case kFontDialogRecent:
        if (code == LBN_SELCHANGE) {
            Pick(dialog, RecentAt(ListSelection(dialog, kFontDialogRecent)));
        } else if (code == LBN_DBLCLK) {
            const int index = RecentAt(ListSelection(dialog, kFontDialogRecent));
            if (index < 0)
                break;
            FontDialogOpen = 0;
            Apply(dialog, index);
        }
        break;
    case kFontDialogOk:
        Ok(dialog);
        break;
    case kFontDialogCancel:
        Cancel(dialog);
        break;
    default:
        // Esc's cancel command among them: only OK, Cancel or a double-click close it.
        break;
    }
}

} // namespace

void FormatFontLabel(char *buffer, const LOGFONTA *font) {
    if (!buffer)
        return;
    buffer[0] = 0;
    if (!font)
        return;
    size_t n = strnlen(font->lfFaceName, LF_FACESIZE - 1);
    // A name cut inside a double-byte character loses the lone lead byte, which would
    // otherwise swallow the space after it.
    size_t at = 0;
    while (at < n) {
        const bool lead = IsLeadByte(static_cast<uint8_t>(font->lfFaceName[at])) != 0;
        if (lead && at + 1 >= n)
            break;
        at += lead ? 2 : 1;
    }
    n = at;
    char weight[16] = {};
    if (font->lfWeight == FW_BOLD)
        std::snprintf(weight, sizeof weight, " (B)");
    else if (font->lfWeight != 0 && font->lfWeight != FW_NORMAL)
        std::snprintf(weight, sizeof weight, " (%d)", static_cast<int>(font->lfWeight / 100));
    std::snprintf(buffer, kFontLabelSize, "%.*s%s%s", static_cast<int>(n), font->lfFaceName, weight,
                  font->lfItalic ? " (I)" : "");
}

void FontListAddEntry(HWND dialog, int listId, int index) {
    LOGFONTA font;
    char label[kFontLabelSize] = {};
    if (!FontListEntry(index, &font))
        return;
    FormatFontLabel(label, &font);
    SendDlgItemMessageA(dialog, listId, LB_INSERTSTRING, WPARAM(index), LPARAM(label));
}

void FontListPreview(HWND dialog, int index) {
    LOGFONTA font;
    if (!FontListEntry(index, &font))
        return;
    LOGFONTA &current = CurrentCharFormat.format.font;
    current = font;
    current.lfHeight = FontDialogSavedFont.lfHeight;
    current.lfWidth = FontDialogSavedFont.lfWidth;
    FontPanelDrawSample();

    font.lfHeight = -30;
    font.lfWidth = 20;
    HFONT shown = CreateFontIndirectA(&font);
    HDC dialogDc = GetDC(dialog);
    // The preview static covers the spot: the picture goes through it, so it stays on top.
    HWND target = GetDlgItem(dialog, kFontDialogPreview);
    POINT at{kPreviewX, kPreviewY};
    if (target)
        MapWindowPoints(dialog, target, &at, 1);
    else
        target = dialog;
    HDC targetDc = GetDC(target);
    HDC memory = dialogDc ? CreateCompatibleDC(dialogDc) : HDC(0);
    HBITMAP bitmap = memory
                         ? CreateCompatibleBitmap(dialogDc, kFontDialogPreviewWidth, kFontDialogPreviewHeight)
                         : HBITMAP(0);
    if (bitmap && targetDc) {
        COLORREF back = GetPixel(dialogDc, kBackgroundX, kBackgroundY);
        if (back == CLR_INVALID) // a dialog too small to hold the spot: the usual face grey
            back = RGB(192, 192, 192);
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        HBRUSH brush = CreateSolidBrush(back);
        RECT all{0, 0, kFontDialogPreviewWidth, kFontDialogPreviewHeight};
        FillRect(memory, &all, brush);
        DeleteObject(brush);
        HGDIOBJ oldFont = shown ? SelectObject(memory, shown) : HGDIOBJ(0);
        bool wide = false;
        for (size_t i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i)
            wide = wide || IsLeadByte(static_cast<uint8_t>(font.lfFaceName[i]));
        const char *text = wide ? "\xC7\xD1"
                                  "AaBb"
                                : "AaBbCc";
        DrawTextInRect(memory, 2, 2, 230, 34, text, kPreviewShadow, back, TRANSPARENT, TA_CENTER);
        DrawTextInRect(memory, 0, 0, 232, 36, text, kPreviewText, back, TRANSPARENT, TA_CENTER);
        BitBlt(targetDc, at.x, at.y, kFontDialogPreviewWidth, kFontDialogPreviewHeight, memory, 0, 0,
               SRCCOPY);
        if (oldFont)
            SelectObject(memory, oldFont);
        SelectObject(memory, oldBitmap);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    if (targetDc)
        ReleaseDC(target, targetDc);
    if (dialogDc)
        ReleaseDC(dialog, dialogDc);
    if (shown)
        DeleteObject(shown);
}

INT_PTR FontListDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        Command(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        FontDialogOpen = 0;
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR RunFontListDialog(HWND fontPanel) {
    if (!g_registered) {
        RegisterDialogTemplate(&kTemplate);
        g_registered = true;
    }
    return DialogBoxParamA(ProgramInstance, kTemplate.name, fontPanel, FontListDialogProc, 0);
}

void FontDialogRememberRecent(int index) {
    int at = 0;
    while (at < g_recentCount && g_recent[at] != index)
        ++at;
    if (at == g_recentCount)
        at = g_recentCount < kFontDialogRecentMax ? g_recentCount++ : kFontDialogRecentMax - 1;
    for (; at > 0; --at)
        g_recent[at] = g_recent[at - 1];
    g_recent[0] = index;
}

int FontDialogRecentFonts(int *indexes) {
    for (int i = 0; indexes && i < g_recentCount; ++i)
        indexes[i] = g_recent[i];
    return g_recentCount;
}

void FontDialogResetForTests() {
    g_recentCount = 0;
    g_picked = -1;
}
