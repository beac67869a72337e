// Message boxes (a dialog laid out to its text, icons drawn in code) and beeps.
#include "platform/user/msgbox.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/controls/control.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/window_internal.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Builds a modal dialog from a message, icon and button set, and counts beeps before passing them
// to an optional sink. MessageBoxA records the call, returns a queued answer if one waits, and
// otherwise fills a BoxInfo and runs the dialog with MessageBoxProc. On WM_INITDIALOG the
// procedure has LayOut compute the rectangles that WM_PAINT later draws into, and WM_COMMAND ends
// the dialog with a button id. g_mutex guards the queued answers, last record, counters and sink;
// it is not recursive, so it is released before the dialog or the sink runs, as either may call
// back into these functions.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 420;

enum class Icon { None, Stop, Question, Exclamation, Information };

// Lives on MessageBoxA's stack while the modal call runs; the dialog keeps only a raw pointer to
// it in DWLP_USER. The text is borrowed from the caller, so it must stay valid until the box
// closes.
struct BoxInfo {
    const char *text;
    UINT kind = MB_OK; // MB_OK .. MB_RETRYCANCEL (unknown kinds are MB_OK)
    Icon icon = Icon::None;
    // The first buttonCount entries are valid, in left-to-right order; the rest stay 0.
    int buttons[3] = {0, 0, 0};
    int buttonCount = 0;
    int defIndex = 0;
    bool hasCancel = false;
    HWND owner = 0;
    // Both rectangles are in client pixels and stay empty until LayOut fills them.
    RECT iconRect{};
    RECT textRect{};
};

std::mutex g_mutex;
std::deque<int> g_answers;
MessageBoxRecord g_last;
int g_count = 0;
BeepRecord g_beeps;
BeepSink g_sink = nullptr;

const char *ButtonText(int id) {
    switch (id) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "&Abort";
    case IDRETRY:
        return "&Retry";
    case IDIGNORE:
        return "&Ignore";
    case IDYES:
        return "&Yes";
    case IDNO:
        return "&No";
    default:
        return "";
    }
}

// Splits the type bits into a button set and a default. MB_YESNO | MB_DEFBUTTON2 is 0x104: kind 4
// gives IDYES and IDNO, and 0x100 >> 8 gives index 1, so No is the default.
void ButtonsFor(UINT type, BoxInfo &b) {
    static const int kSets[6][3] = {
        {IDOK, 0, 0},     {IDOK, IDCANCEL, 0},    {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0},
    };
    b.kind = type & MB_TYPEMASK;
    // The mask lets through 0 to 15 but kSets has six rows, so this must come before the table is
    // indexed.
    if (b.kind > MB_RETRYCANCEL)
        b.kind = MB_OK;
    b.buttonCount = 0;
    for (int id : kSets[b.kind])
        if (id) {
            b.buttons[b.buttonCount++] = id;
            if (id == IDCANCEL)
                b.hasCancel = true;
        }
    int def = int((type & MB_DEFMASK) >> 8);
    // A default beyond the last button falls back to the first: MB_DEFBUTTON3 on a two-button box
    // gives 2, which is not below 2, so index 0 is used.
    b.defIndex = def < b.buttonCount ? def : 0;
}

Icon IconFor(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return Icon::Stop;
    case MB_ICONQUESTION:
        return Icon::Question;
    case MB_ICONEXCLAMATION:
        return Icon::Exclamation;
    case MB_ICONASTERISK:
        return Icon::Information;
    default:
        return Icon::None;
    }
}

// Leaves the text colour and background mode of the DC changed; MessageBoxProc sets both again
// before it draws the message text.
void DrawGlyphInIcon(HDC dc, const RECT &r, const char *glyph, COLORREF colour) {
    HFONT f = CreateFontA(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT t = r;
    DrawTextA(dc, glyph, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font must leave the DC before it is deleted, because GDI objects may not be deleted
    // while selected.
    SelectObject(dc, old);
    DeleteObject(f);
}

void DrawDisc(HDC dc, const RECT &r, COLORREF fill, COLORREF edge) {
    HBRUSH br = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, edge);
    HGDIOBJ ob = SelectObject(dc, br), op = SelectObject(dc, pen);
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(br);
    DeleteObject(pen);
}

void DrawIcon(HDC dc, Icon icon, const RECT &r) {
    switch (icon) {
    case Icon::Stop: {
        DrawDisc(dc, r, RGB(224, 0, 0), RGB(128, 0, 0));
        HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
        HGDIOBJ op = SelectObject(dc, pen);
        MoveToEx(dc, r.left + 10, r.top + 10, nullptr);
        LineTo(dc, r.right - 10, r.bottom - 10);
        // The offsets 11 and 9 mirror the first stroke within the box. For an icon spanning 12 to
        // 44, the first runs from x 22 to 34 and this one from 33 to 21.
        MoveToEx(dc, r.right - 11, r.top + 10, nullptr);
        LineTo(dc, r.left + 9, r.bottom - 10);
        SelectObject(dc, op);
        DeleteObject(pen);
        break;
    }
    case Icon::Question:
        DrawDisc(dc, r, RGB(0, 64, 224), RGB(0, 32, 128));
        DrawGlyphInIcon(dc, r, "?", RGB(255, 255, 255));
        break;
    case Icon::Information:
        DrawDisc(dc, r, RGB(0, 64, 224), RGB(0, 32, 128));
        DrawGlyphInIcon(dc, r, "i", RGB(255, 255, 255));
        break;
    case Icon::Exclamation: {
        POINT tri[3] = {
            {(r.left + r.right) / 2, r.top + 1}, {r.right - 1, r.bottom - 2}, {r.left, r.bottom - 2}};
        HBRUSH br = CreateSolidBrush(RGB(255, 224, 0));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ ob = SelectObject(dc, br), op = SelectObject(dc, pen);
        Polygon(dc, tri, 3);
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(br);
        DeleteObject(pen);
        // The triangle is wider towards its base, so the mark is centred in a rectangle starting 6
        // pixels lower, which moves it down by 3.
        RECT g = r;
        g.top += 6;
        DrawGlyphInIcon(dc, g, "!", RGB(0, 0, 0));
        break;
    }
    case Icon::None:
        break;
    }
}

// Sizes the box to its text and buttons and centres it on the owner or the screen.
void LayOut(HWND dlg, BoxInfo &b) {
    // The button size is given in dialog units and converted for this dialog, so the buttons scale
    // with its font.
    RECT btn{0, 0, 50, 14};
    MapDialogRect(dlg, &btn);
    const int bw = btn.right, bh = btn.bottom, gap = 6;

    HDC dc = GetDC(dlg);
    // Measuring must use the font that WM_PAINT selects, otherwise the text would wrap differently
    // from the space reserved for it.
    HGDIOBJ old = SelectObject(dc, DialogFont(dlg));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    RECT tr{0, 0, kMaxTextWidth, 0};
    if (b.text && *b.text)
        DrawTextA(dc, b.text, -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    char caption[256];
    GetWindowTextA(dlg, caption, sizeof caption);
    SIZE capSize{};
    GetTextExtentPoint32A(dc, caption, int(strlen(caption)), &capSize);
    SelectObject(dc, old);
    ReleaseDC(dlg, dc);

    int textW = std::max<LONG>(tr.right - tr.left, 1);
    // At least one line of height is kept, so empty text still gives a usable row.
    int textH = std::max<LONG>(tr.bottom - tr.top, tm.tmHeight);
    int iconW = b.icon == Icon::None ? 0 : kIconSize + kMargin;
    int iconH = b.icon == Icon::None ? 0 : kIconSize;
    int contentH = std::max(textH, iconH);
    int rowW = b.buttonCount * bw + (b.buttonCount - 1) * gap;
    // The widest of the content, the button row and the caption decides. With an icon and 200
    // pixels of text the content needs 12 + 44 + 200 + 12 = 268; three buttons of 75 need 237 + 24
    // = 261, so 268 wins unless the caption is wider than 228.
    int clientW = std::max({kMargin + iconW + textW + kMargin, rowW + 2 * kMargin, int(capSize.cx) + 40});
    int clientH = kMargin + contentH + 16 + bh + kMargin;

    b.iconRect = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
    // Text shorter than the icon is centred beside it: 16 pixels high gives 12 + (32 - 16) / 2 =
    // 20. Taller text starts at the margin.
    int textTop = kMargin + (textH < iconH ? (iconH - textH) / 2 : 0);
    b.textRect = RECT{kMargin + iconW, textTop, kMargin + iconW + textW, textTop + textH};

    int x0 = (clientW - rowW) / 2, y0 = kMargin + contentH + 16;
    for (int i = 0; i < b.buttonCount; i++)
        if (HWND c = GetDlgItem(dlg, b.buttons[i]))
            MoveWindow(c, x0 + i * (bw + gap), y0, bw, bh, FALSE);

    RECT wr, cr;
    GetWindowRect(dlg, &wr);
    GetClientRect(dlg, &cr);
    // A client rectangle starts at 0, so its right edge is its width; the difference to the window
    // rectangle is the frame, added to get the outer size.
    int w = clientW + (wr.right - wr.left) - cr.right;
    int h = clientH + (wr.bottom - wr.top) - cr.bottom;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    RECT area{0, 0, sw, sh};
    // A hidden owner is ignored and the box is centred on the screen.
    if (b.owner && IsWindowVisible(b.owner))
        GetWindowRect(b.owner, &area);
    // The right edge is limited first and the left edge last, so a box wider than the screen still
    // shows its left side. For w 300, a 640 screen and an owner from 500 to 700, the centre gives
    // 450 and the limit 340.
    int x = std::max(0, std::min<int>((area.left + area.right - w) / 2, sw - w));
    int y = std::max(0, std::min<int>((area.top + area.bottom - h) / 2, sh - h));
    MoveWindow(dlg, x, y, w, h, FALSE);
}

INT_PTR MessageBoxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    // This is null until WM_INITDIALOG stores the pointer, so the paint and command cases check it
    // for messages that arrive earlier.
    auto *b = reinterpret_cast<BoxInfo *>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        b = reinterpret_cast<BoxInfo *>(lp);
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        LayOut(dlg, *b);
        // Focus is set here and FALSE returned, which tells the dialog manager not to choose a
        // focus control itself.
        if (HWND def = GetDlgItem(dlg, b->buttons[b->defIndex]))
            DialogSetFocusTo(dlg, def);
        return FALSE;
    }
    case WM_PAINT: {
        if (!b)
            return FALSE;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dlg, &ps);
        DrawIcon(dc, b->icon, b->iconRect);
        HGDIOBJ old = SelectObject(dc, DialogFont(dlg));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT tr = b->textRect;
        // Apart from DT_CALCRECT these flags must match those in LayOut, or the lines would not
        // fit the measured rectangle.
        if (b->text && *b->text)
            DrawTextA(dc, b->text, -1, &tr, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        SelectObject(dc, old);
        EndPaint(dlg, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!b)
            return FALSE;
        int id = LOWORD(wp);
        if (id == IDCANCEL && !b->hasCancel) {
            // Esc closes a box with one OK button; Yes/No and Abort/Retry/Ignore need an answer.
            if (b->kind == MB_OK)
                EndDialog(dlg, IDOK);
            return TRUE;
        }
        // An id that matches none of the buttons is swallowed and the box stays open.
        for (int i = 0; i < b->buttonCount; i++)
            if (b->buttons[i] == id)
                EndDialog(dlg, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Runs before the owner is checked, so calls that fail are counted too. The result stays 0 until
// MessageBoxA fills it in.
void Record(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_last = MessageBoxRecord{};
    g_last.text = text ? text : "";
    g_last.caption = caption ? caption : "";
    g_last.flags = type;
    g_last.owner = owner;
    g_count++;
}

} // namespace

// The beep sink is left installed; only answers, records and counts are reset.
void MessageBoxResetForTests() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_answers.clear();
    g_last = MessageBoxRecord{};
    g_count = 0;
    g_beeps = BeepRecord{};
}

} // namespace plat

using namespace plat;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Record(owner, text, caption, type);
    {
        // A queued answer is taken before the owner check and before any sound, so it is returned
        // even for a stale owner.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_answers.empty()) {
            int r = g_answers.front();
            g_answers.pop_front();
            g_last.result = r;
            g_last.answeredByQueue = true;
            return r;
        }
    }
    if (owner && !IsWindow(owner))
        return 0;

    BoxInfo info;
    info.text = text ? text : "";
    info.owner = owner;
    info.icon = IconFor(type);
    ButtonsFor(type, info);

    DialogItemTemplate items[3];
    for (int i = 0; i < info.buttonCount; i++) {
        // Only the first button starts a group, so the arrow keys treat the whole row as one
        // group.
        DWORD s = WS_VISIBLE | WS_TABSTOP | (i == info.defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (i == 0)
            s |= WS_GROUP;
        // The position is provisional; LayOut moves each button once the dialog exists.
        items[i] =
            DialogItemTemplate{WC_BUTTONA, ButtonText(info.buttons[i]), s, 0, 0, 0, 50, 14, info.buttons[i]};
    }
    bool topmost = type & (MB_TOPMOST | MB_SYSTEMMODAL);
    // The 120 by 60 size is provisional too. A null caption shows as "Error", although Record
    // stores it as an empty string.
    DialogTemplateDef t{"MessageBox",
                        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                        topmost ? DWORD(WS_EX_TOPMOST) : DWORD(0),
                        0,
                        0,
                        120,
                        60,
                        caption ? caption : "Error",
                        nullptr,
                        0,
                        items,
                        info.buttonCount};

    // The box sounds its kind as it opens: the icon's sound, or the default one.
    MessageBeep(type & MB_ICONMASK);

    // Without an owner, a task- or system-modal box holds every other window.
    std::vector<HWND> held;
    if (!owner && (type & (MB_TASKMODAL | MB_SYSTEMMODAL))) {
        std::vector<HWND> tops;
        {
            // The list is copied under the lock, so the loop below can change windows without
            // walking the shared list.
            PlatLock lock(PlatMutex());
            tops = TopLevelOrder();
        }
        for (HWND h : tops)
            if (IsWindowVisible(h) && IsWindowEnabled(h)) {
                // Windows that were already disabled are not remembered, so they are not wrongly
                // enabled afterwards.
                EnableWindow(h, FALSE);
                held.push_back(h);
            }
    }
    INT_PTR r = DialogBoxIndirectParamA(0, &t, owner, MessageBoxProc, LPARAM(&info));
    // A held window may have been destroyed while the box was open, hence the check.
    for (HWND h : held)
        if (IsWindow(h))
            EnableWindow(h, TRUE);
    // A negative result means the dialog could not be created, reported to the caller as 0.
    int result = r < 0 ? 0 : int(r);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_last.result = result;
    return result;
}

// Counts the beep and copies the sink under the lock, then calls the copy after releasing it, so a
// sink may use these functions without deadlock. Returns TRUE even with no sink set.
BOOL MessageBeep(UINT type) {
    BeepSink sink;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_beeps.messageBeeps++;
        g_beeps.lastType = type;
        sink = g_sink;
    }
    if (sink)
        sink(0, type, 0, 0);
    return TRUE;
}

// Works like MessageBeep, but passes kind 1 with the tone's frequency and length.
BOOL Beep(DWORD frequency, DWORD milliseconds) {
    BeepSink sink;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_beeps.tones++;
        g_beeps.lastFrequency = frequency;
        g_beeps.lastMilliseconds = milliseconds;
        sink = g_sink;
    }
    if (sink)
        sink(1, 0, frequency, milliseconds);
    return TRUE;
}

// Null returns to counting only. A beep that has already copied the old sink may still call it
// after this returns.
void SetBeepSink(BeepSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = sink;
}

// Each call to MessageBoxA uses up one answer, and the value is returned unchecked against the
// buttons of that box.
void TestQueueMessageBoxAnswer(int result) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_answers.push_back(result);
}

MessageBoxRecord TestLastMessageBox() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_last;
}

int TestMessageBoxCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_count;
}

BeepRecord TestBeeps() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_beeps;
}
