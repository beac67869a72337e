// The dialog manager: template registry, dialog creation in dialog units, the dialog
// class procedure, modal loops and the item helpers. The keyboard interface
// (IsDialogMessageA) and the test hooks are in dialog_keys.cpp.
#include "platform/user/dialog.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <strings.h>
#include <vector>

#include "platform/controls/control.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/window_internal.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace plat {

// Where a modal loop learns its end, which outlives the dialog window.
struct ModalRecord {
    bool ended = false;
    INT_PTR result = 0;
};

// One entry per dialog window, kept in Dialogs() from WM_NCCREATE to WM_NCDESTROY. MakeDialog
// fills a copy on its stack, and once the window has taken that over, changes must go through
// StateOf.
struct DialogState {
    DLGPROC proc = nullptr;
    HFONT font = 0;      // what WM_GETFONT answers
    HFONT ownedFont = 0; // made for this dialog, deleted with it
    int baseX = 6;
    int baseY = 13;
    bool ended = false;
    INT_PTR result = 0;
    // Points at a local of RunModal, so RunModal clears it before it destroys a dialog that still
    // exists. Null for modeless dialogs.
    ModalRecord *modal = nullptr;
    HWND ownerDisabled = 0; // the owner a modal dialog disabled, enabled again at its end
    HWND savedFocus = 0;
    // 0 means no default button, and DM_GETDEFID then answers 0.
    int defId = 0;
};

namespace {

constexpr const char *kDialogClass = "#32770";
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr DWORD kExControlParent = 0x00010000u; // WS_EX_CONTROLPARENT
// Messages whose DLGPROC answer is the result itself.
constexpr UINT kVKeyToItem = 0x002E, kCharToItem = 0x002F, kCompareItem = 0x0039;

// Under PlatMutex; dialogs are made and handled on the user-interface thread only.
std::map<HWND, DialogState> &Dialogs() {
    static std::map<HWND, DialogState> m;
    return m;
}

std::vector<const DialogTemplateDef *> &Templates() {
    // Built at first use, so a template registered from another file's static initialiser finds
    // the list ready.
    static std::vector<const DialogTemplateDef *> v;
    return v;
}

// The state the next dialog window takes over in its WM_NCCREATE.
thread_local DialogState *t_pending = nullptr;

// The pointer holds only while PlatMutex is held. Callers copy out what they need and release the
// lock before they send messages or call the DLGPROC.
DialogState *StateOf(HWND h) {
    auto it = Dialogs().find(h);
    return it == Dialogs().end() ? nullptr : &it->second;
}

void EnsureDialogClass() {
    WNDCLASSA wc{};
    if (GetClassInfoA(0, kDialogClass, &wc))
        return;
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProcA;
    // The extra bytes hold the DWLP_ slots. DefDlgProcA writes DWLP_MSGRESULT for its dialogs'
    // messages, so the class cannot do without them.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = kDialogClass;
    RegisterClassA(&wc);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The original's dialog faces (MS Sans Serif 8 pt: base units 6 x 13) are drawn with
// Arial's metric twin at the same cell height and average width, so templates keep their
// pixel layout and labels their room.
bool IsClassicDialogFace(const char *face) {
    // No face counts as classic, so templates without a font get the default metrics.
    if (!face || !*face)
        return true;
    static const char *const kSans[] = {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2",
                                        "Microsoft Sans Serif"};
    for (const char *s : kSans)
        if (strcasecmp(face, s) == 0)
            return true;
    return false;
}

// The caller owns the font returned and must delete it.
HFONT MakeDialogFont(const char *face, int points) {
    if (points <= 0)
        points = 8;
    // A template naming "System" gets the original's system font, which has one size: base
    // units 8 x 16, drawn with Arial's twin in 14-pixel characters 8 pixels wide on average.
    if (face && strcasecmp(face, "System") == 0)
        return CreateFontA(-14, 8, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    bool classic = IsClassicDialogFace(face);
    // Negative heights ask for the character height, not the cell height. A classic face at 8
    // points gives -12 and width 6; another face at 9 points gives 9 x 96 / 72 = 12 pixels, with
    // width 0 leaving the choice to the font mapper.
    int height = classic ? -MulDiv(points, 3, 2) : -MulDiv(points, 96, 72);
    int width = classic ? MulDiv(points, 3, 4) : 0;
    return CreateFontA(height, width, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                       classic ? "Arial" : face);
}

void BaseUnitsOfFont(HFONT font, int &bx, int &by) {
    // These values stand when there is no device context or a measurement fails, so callers get
    // usable units in any case.
    bx = 6;
    by = 13;
    HDC dc = CreateCompatibleDC(0);
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, font);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE sz{};
    TEXTMETRICA tm{};
    if (GetTextExtentPoint32A(dc, kLetters, 52, &sz) && sz.cx > 0)
        bx = std::max<int>(1, (sz.cx / 26 + 1) / 2);
    if (GetTextMetricsA(dc, &tm) && tm.tmHeight > 0)
        by = tm.tmHeight;
    // The font must leave the device context before a caller such as DialogBaseUnitsFor deletes
    // it.
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
}

// Template item classes may be given as the original's atoms.
const char *ItemClassName(const char *cls) {
    if (!cls)
        return WC_STATICA;
    // An atom is a small number in a pointer's place and must not be read as a string. MakeDialog
    // compares the name returned here with strcasecmp, so atoms have to be turned into names
    // first.
    if (!IS_INTRESOURCE(cls))
        return cls;
    switch (uintptr_t(cls)) {
    case 0x80:
        return WC_BUTTONA;
    case 0x81:
        return WC_EDITA;
    case 0x82:
        return WC_STATICA;
    case 0x83:
        return WC_LISTBOXA;
    case 0x84:
        return WC_SCROLLBARA;
    case 0x85:
        return WC_COMBOBOXA;
    default:
        return WC_STATICA;
    }
}

} // namespace

DWORD DlgStyle(HWND h) {
    return DWORD(GetWindowLongA(h, GWL_STYLE));
}

// Tests h and each ancestor below dlg, but not dlg itself: MakeDialog looks for the first tab stop
// while the dialog is still hidden. A window that is not under dlg, or lies more than 64 levels
// down, gives false.
bool DlgUsable(HWND h, HWND dlg) {
    for (int guard = 0; h && h != dlg && guard < 64; guard++) {
        DWORD s = DlgStyle(h);
        if (!(s & WS_VISIBLE) || (s & WS_DISABLED))
            return false;
        h = GetParent(h);
    }
    return h == dlg;
}

// Returns a copy, so callers can walk it and send messages without the lock. A handle in it may go
// stale if a message handler destroys that window.
std::vector<HWND> DlgChildren(HWND h) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(h);
    return w ? w->children : std::vector<HWND>();
}

// Child dialogs (hook templates) contribute their controls instead of themselves.
bool DlgIsContainer(HWND h) {
    if (IsDialogWindow(h))
        return true;
    return (GetWindowLongA(h, GWL_EXSTYLE) & kExControlParent) != 0;
}

void DlgCollectControls(HWND parent, std::vector<HWND> &out, int depth) {
    for (HWND c : DlgChildren(parent)) {
        // Containers are replaced in place by their contents, which keeps the tab order: children
        // A, D (holding X and Y), B give A, X, Y, B. From depth 8 on a container is listed as
        // itself, which bounds the recursion.
        if (depth < 8 && DlgIsContainer(c))
            DlgCollectControls(c, out, depth + 1);
        else
            out.push_back(c);
    }
}

UINT DlgItemCode(HWND h, const MSG *m) {
    return UINT(SendMessageA(h, WM_GETDLGCODE, m ? m->wParam : 0, LPARAM(m)));
}

bool DlgIsRadio(HWND h) {
    return (DlgItemCode(h) & DLGC_RADIOBUTTON) != 0;
}

namespace {

// Group of ctl among its siblings: [first, end) indices.
void GroupBounds(const std::vector<HWND> &sib, size_t idx, size_t &first, size_t &end) {
    // A group starts at the nearest WS_GROUP window at or before idx and ends before the next one.
    // With WS_GROUP on 2 and 5 among 7 siblings, idx 3 gives [2, 5). Without a WS_GROUP before it
    // the group starts at 0.
    first = idx;
    while (first > 0 && !(DlgStyle(sib[first]) & WS_GROUP))
        first--;
    end = idx + 1;
    while (end < sib.size() && !(DlgStyle(sib[end]) & WS_GROUP))
        end++;
}

// Tabbing into a radio group lands on its checked button.
HWND CheckedRadioOfGroup(HWND dlg, HWND radio) {
    HWND parent = GetParent(radio);
    std::vector<HWND> sib = DlgChildren(parent);
    auto it = std::find(sib.begin(), sib.end(), radio);
    if (it == sib.end())
        return radio;
    size_t first, end;
    GroupBounds(sib, size_t(it - sib.begin()), first, end);
    for (size_t i = first; i < end; i++)
        if (DlgIsRadio(sib[i]) && DlgUsable(sib[i], dlg) &&
            SendMessageA(sib[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
            return sib[i];
    // With no usable checked button in the group, the focus goes to the button the tab walk found.
    return radio;
}

void SaveFocus(HWND dlg) {
    HWND f = GetFocus();
    // Focus outside the dialog leaves the earlier savedFocus in place.
    if (!f || !IsChild(dlg, f))
        return;
    PlatLock lock(PlatMutex());
    if (DialogState *st = StateOf(dlg))
        st->savedFocus = f;
}

void RestoreFocus(HWND dlg) {
    HWND saved = 0;
    {
        PlatLock lock(PlatMutex());
        if (DialogState *st = StateOf(dlg))
            saved = st->savedFocus;
    }
    // The saved control may have been destroyed, hidden or disabled since it was stored. The first
    // tab stop takes its place then.
    if (saved && IsWindow(saved) && IsChild(dlg, saved) && DlgUsable(saved, dlg)) {
        SetFocus(saved);
        return;
    }
    HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    if (first)
        DialogSetFocusTo(dlg, first);
}

int CurrentDefId(HWND dlg) {
    PlatLock lock(PlatMutex());
    DialogState *st = StateOf(dlg);
    return st ? st->defId : 0;
}

// The default look follows the focus among push buttons and returns to the dialog's
// default button when the focus leaves them.
void UpdateDefaultButton(HWND dlg, HWND focus) {
    HWND newDef = 0;
    // Either code marks a push button, with or without the default look. Any other control hands
    // the look back to the button with the dialog's defId.
    if (focus && (DlgItemCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
        newDef = focus;
    else if (int id = CurrentDefId(dlg))
        newDef = GetDlgItem(dlg, id);
    std::vector<HWND> all;
    DlgCollectControls(dlg, all, 0);
    // The old default look is removed before the new one is set, so two buttons do not show it
    // together. Styles are sent only where they change, since TRUE asks the button to redraw.
    for (HWND c : all) {
        UINT code = DlgItemCode(c);
        if (c != newDef && (code & DLGC_DEFPUSHBUTTON))
            SendMessageA(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    if (newDef && (DlgItemCode(newDef) & DLGC_UNDEFPUSHBUTTON))
        SendMessageA(newDef, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// A DLGPROC that stores -1 with SetWindowLongA leaves 0x00000000FFFFFFFF in the slot, which is
// returned as -1. This depends on DefDlgProcA zeroing the slot before it calls the DLGPROC, as
// otherwise an old upper half could remain.
LRESULT ReadMsgResult(HWND h) {
    LONG_PTR v = GetWindowLongPtrA(h, DWLP_MSGRESULT);
    // SetWindowLongA writes the low half only: read it as the signed 32-bit value it was.
    if ((uint64_t(v) >> 32) == 0)
        v = LONG(uint32_t(v));
    return LRESULT(v);
}

LRESULT DefaultDialogHandling(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
    case WM_ERASEBKGND: {
        HDC dc = HDC(wp);
        if (!dc)
            return 0;
        // Asked through SendMessageA and not taken directly, so the DLGPROC can supply its own
        // background brush.
        HBRUSH br = HBRUSH(SendMessageA(h, WM_CTLCOLORDLG, wp, LPARAM(h)));
        if (!br)
            br = HBRUSH(GetStockObject(LTGRAY_BRUSH));
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(dc, &rc, br);
        return 1;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        SetBkColor(HDC(wp), kFace);
        SetTextColor(HDC(wp), RGB(0, 0, 0));
        return LRESULT(GetStockObject(LTGRAY_BRUSH));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        SetBkColor(HDC(wp), RGB(255, 255, 255));
        SetTextColor(HDC(wp), RGB(0, 0, 0));
        return LRESULT(GetStockObject(WHITE_BRUSH));
    case WM_CLOSE: {
        // A disabled Cancel button blocks closing. Without a Cancel button the command is still
        // sent, with lParam 0.
        HWND cancel = GetDlgItem(h, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel))
            return 0;
        SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
        return 0;
    }
    case WM_SETFOCUS:
        // The dialog window itself received the focus and passes it on to a control.
        RestoreFocus(h);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE)
            SaveFocus(h);
        return 0;
    case WM_SHOWWINDOW:
        if (!wp)
            SaveFocus(h);
        return 0;
    case DM_GETDEFID: {
        int id = CurrentDefId(h);
        // The high word tells the caller that the low word holds an id.
        return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
        {
            PlatLock lock(PlatMutex());
            if (DialogState *st = StateOf(h))
                st->defId = int(wp);
        }
        // Runs after the inner block has released the lock, because it sends messages to the
        // controls.
        UpdateDefaultButton(h, GetFocus());
        return TRUE;
    }
    case DM_REPOSITION:
        return 0;
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lp means wp is the control's handle. Otherwise wp is a direction:
        // 0 for the next tab stop, nonzero for the previous.
        HWND target = LOWORD(lp) ? HWND(wp) : GetNextDlgTabItem(h, GetFocus(), wp != 0);
        if (target && IsChild(h, target))
            DialogSetFocusTo(h, target);
        return 0;
    }
    case WM_SETFONT: {
        // Changes only the font that WM_GETFONT and DialogFont answer. The base units stay as
        // measured, and ownedFont is still the one deleted with the dialog, so a font set here
        // remains the sender's to delete.
        PlatLock lock(PlatMutex());
        if (DialogState *st = StateOf(h))
            st->font = HFONT(wp);
        return 0;
    }
    case WM_GETFONT: {
        PlatLock lock(PlatMutex());
        DialogState *st = StateOf(h);
        return st ? LRESULT(st->font) : 0;
    }
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

HWND TopLevelWindowOf(HWND h) {
    for (int guard = 0; h && guard < 64; guard++) {
        // GetParent also answers the owner of a popup, so the walk has to stop at WS_POPUP and not
        // climb on into the owner.
        if (!(DlgStyle(h) & WS_CHILD) || (DlgStyle(h) & WS_POPUP) || !GetParent(h))
            return h;
        h = GetParent(h);
    }
    return h;
}

// dlg 0 means there is no dialog, either because creation failed or because the dialog was
// destroyed while it was being made.
struct Created {
    HWND dlg = 0;
    HWND firstTab = 0;
    // Set when the DLGPROC answered WM_INITDIALOG with nonzero and a tab stop exists. With a zero
    // answer the DLGPROC decides about the focus itself.
    bool focusFirst = false;
};

// Makes the window and its controls and sends WM_INITDIALOG; the dialog stays hidden.
Created MakeDialog(HINSTANCE inst, const DialogTemplateDef *t, HWND owner, DLGPROC proc, LPARAM param,
                   ModalRecord *modal) {
    Created out;
    // Checked before the font is made, so this return has nothing to release.
    if (!t || (owner && !IsWindow(owner)) || t->itemCount < 0 || (t->itemCount > 0 && !t->items))
        return out;
    EnsureDialogClass();
    DWORD style = t->style;
    DWORD ex = t->exStyle;
    bool child = (style & WS_CHILD) && !(style & WS_POPUP);
    if (child && !owner)
        return out;
    if (style & DS_MODALFRAME)
        ex |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL)
        ex |= kExControlParent;

    // The font comes before the window, because its base units decide the window's size.
    DialogState st;
    st.proc = proc;
    st.modal = modal;
    bool setFont = (style & DS_SETFONT) && t->fontFace && *t->fontFace;
    st.ownedFont = MakeDialogFont(setFont ? t->fontFace : nullptr, setFont ? t->fontPoints : 8);
    st.font = st.ownedFont;
    BaseUnitsOfFont(st.font, st.baseX, st.baseY);
    const int bx = st.baseX, by = st.baseY;

    // The template's size is the client area, and the frame is added round it. With base units 6 x
    // 13, a cx of 200 gives 300 pixels and a cy of 100 gives 162.5, which MulDiv rounds to 163.
    int cw = MulDiv(t->cx, bx, 4), ch = MulDiv(t->cy, by, 8);
    RECT in = FrameInsetsForStyle(style, ex, false);
    int w = cw + in.left + in.right, h = ch + in.top + in.bottom;
    int x = MulDiv(t->x, bx, 4), y = MulDiv(t->y, by, 8);
    if (!child) {
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        if (style & DS_CENTER) {
            RECT area{0, 0, sw, sh};
            // A hidden owner is no place to centre on, so the screen is used then.
            if (owner && IsWindowVisible(TopLevelWindowOf(owner)))
                GetWindowRect(TopLevelWindowOf(owner), &area);
            x = (area.left + area.right - w) / 2;
            y = (area.top + area.bottom - h) / 2;
        } else if (owner && !(style & DS_ABSALIGN)) {
            POINT o{0, 0};
            ClientToScreen(owner, &o);
            x += o.x;
            y += o.y;
        }
        // The whole dialog stays on the screen.
        x = std::max(0, std::min(x, sw - w));
        // The limit of 0 is applied last, so a dialog larger than the screen keeps its top left
        // corner visible: height 900 on a screen of 800 gives min(y, -100), then 0.
        y = std::max(0, std::min(y, sh - h));
    }

    // DefDlgProcA picks the state up through t_pending while CreateWindowExA is still running. The
    // previous value is put back afterwards, so a nested creation does not disturb an outer one.
    DialogState *prevPending = t_pending;
    t_pending = &st;
    HWND dlg = CreateWindowExA(ex, kDialogClass, t->caption ? t->caption : "", style & ~DWORD(WS_VISIBLE), x,
                               y, w, h, owner, 0, inst, nullptr);
    // A changed t_pending shows that WM_NCCREATE copied the state. From then on the map entry owns
    // the font and WM_NCDESTROY deletes it; before that, a failed creation has to delete it here.
    bool bound = t_pending != &st;
    t_pending = prevPending;
    if (!dlg) {
        if (!bound && st.ownedFont)
            DeleteObject(st.ownedFont);
        return out;
    }
    HFONT font = st.ownedFont;
    SendMessageA(dlg, WM_SETFONT, WPARAM(font), FALSE);

    int defId = 0;
    // The DLGPROC already receives messages at this stage, such as the WM_SETFONT above, and may
    // destroy the dialog, so the window is tested before each item.
    for (int i = 0; i < t->itemCount && IsWindow(dlg); i++) {
        const DialogItemTemplate &it = t->items[i];
        const char *cls = ItemClassName(it.className);
        DWORD s = (it.style | WS_CHILD | WS_VISIBLE) & ~DWORD(WS_POPUP);
        HWND c = CreateWindowExA(it.exStyle, cls, it.text, s, MulDiv(it.x, bx, 4), MulDiv(it.y, by, 8),
                                 MulDiv(it.cx, bx, 4), MulDiv(it.cy, by, 8), dlg, HMENU(uint32_t(it.id)),
                                 inst, nullptr);
        if (!c) {
            // DS_NOFAILCREATE leaves the control out and goes on. Without it one failed control
            // ends the whole dialog, and WM_NCDESTROY drops its state and font.
            if (style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(dlg);
            return out;
        }
        SendMessageA(c, WM_SETFONT, WPARAM(font), FALSE);
        // The first default push button wins. The class is tested too, because the same low style
        // bits mean other things in other control classes.
        if (!defId && strcasecmp(cls, WC_BUTTONA) == 0 && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            defId = it.id;
    }
    if (!IsWindow(dlg))
        return out;
    {
        PlatLock lock(PlatMutex());
        if (DialogState *s = StateOf(dlg))
            s->defId = defId;
    }
    HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    INT_PTR r = SendMessageA(dlg, WM_INITDIALOG, WPARAM(first), param);
    // WM_INITDIALOG may destroy the dialog. If it only calls EndDialog the window still exists,
    // and HasEnded tells the callers not to show it.
    if (!IsWindow(dlg))
        return out;
    out.dlg = dlg;
    out.firstTab = first;
    out.focusFirst = r != 0 && first != 0;
    // Stored as the saved focus too, so a WM_SETFOCUS that reaches the dialog when it is activated
    // leads RestoreFocus to the same control.
    if (out.focusFirst) {
        PlatLock lock(PlatMutex());
        if (DialogState *s = StateOf(dlg))
            s->savedFocus = first;
    }
    return out;
}

// The record is asked first, because the map entry disappears with the window. A dialog without an
// entry counts as ended.
bool HasEnded(HWND dlg, const ModalRecord *rec) {
    if (rec && rec->ended)
        return true;
    PlatLock lock(PlatMutex());
    DialogState *st = StateOf(dlg);
    return !st || st->ended;
}

void ShowNewDialog(const Created &c) {
    bool child = (DlgStyle(c.dlg) & WS_CHILD) && !(DlgStyle(c.dlg) & WS_POPUP);
    // SW_SHOWNA shows a child dialog without activating it.
    ShowWindow(c.dlg, child ? SW_SHOWNA : SW_SHOWNORMAL);
    if (c.focusFirst && IsWindow(c.firstTab))
        DialogSetFocusTo(c.dlg, c.firstTab);
}

INT_PTR RunModal(HINSTANCE inst, const DialogTemplateDef *t, HWND owner, DLGPROC proc, LPARAM param) {
    if (!t || (owner && !IsWindow(owner)))
        return -1;
    HWND ownerTop = owner ? TopLevelWindowOf(owner) : 0;
    bool disabled = false;
    // Only an owner that was enabled is disabled here and enabled again later. One that was
    // already disabled, for instance by another modal dialog, stays so.
    if (ownerTop && IsWindowEnabled(ownerTop)) {
        EnableWindow(ownerTop, FALSE);
        disabled = true;
    }
    ModalRecord rec;
    Created c = MakeDialog(inst, t, owner, proc, param, &rec);
    // Also reached when the DLGPROC destroyed the dialog during WM_INITDIALOG. If it called
    // EndDialog before that, the record still has the result to return.
    if (!c.dlg) {
        if (disabled && IsWindow(ownerTop))
            EnableWindow(ownerTop, TRUE);
        return rec.ended ? rec.result : -1;
    }
    // Noted only once the dialog exists. If EndDialog ran during WM_INITDIALOG, it found no owner
    // to enable, and the check after the loop does it.
    if (disabled) {
        PlatLock lock(PlatMutex());
        if (DialogState *st = StateOf(c.dlg))
            st->ownerDisabled = ownerTop;
    }
    INT_PTR answer = 0;
    std::function<void(HWND)> fill;
    // With a queued answer the message loop is skipped: the fill function runs on the shown
    // dialog, then EndDialog is called unless the dialog has already ended.
    bool answered = TakeQueuedDialogAnswer(t, answer, fill);
    bool quit = false;
    if (!HasEnded(c.dlg, &rec)) {
        ShowNewDialog(c);
        if (answered) {
            if (fill && IsWindow(c.dlg) && !HasEnded(c.dlg, &rec))
                fill(c.dlg);
            if (IsWindow(c.dlg) && !HasEnded(c.dlg, &rec))
                EndDialog(c.dlg, answer);
        } else {
            MSG msg;
            // Tested again after each message, since any of them may end or destroy the dialog.
            while (IsWindow(c.dlg) && !HasEnded(c.dlg, &rec)) {
                BOOL got = GetMessageA(&msg, 0, 0, 0);
                if (got == 0) {
                    PostQuitMessage(int(msg.wParam)); // the outer loop must see it too
                    quit = true;
                    break;
                }
                if (got < 0)
                    break;
                if (!IsDialogMessageA(c.dlg, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageA(&msg);
                }
            }
        }
    }
    // A result given to EndDialog comes first, even if a WM_QUIT arrived too. -1 is left for a
    // dialog destroyed without EndDialog or a failed GetMessageA.
    INT_PTR result = rec.ended ? rec.result : (quit ? 0 : -1);
    // Covers the ways out that did not pass through EndDialog, such as WM_QUIT. It comes before
    // DestroyWindow, so the activation can return to the owner.
    if (disabled && IsWindow(ownerTop) && !IsWindowEnabled(ownerTop))
        EnableWindow(ownerTop, TRUE);
    if (IsWindow(c.dlg)) {
        {
            PlatLock lock(PlatMutex());
            if (DialogState *st = StateOf(c.dlg)) {
                // DestroyWindow still sends messages to the DLGPROC. An EndDialog called from
                // there must not reach the record, whose life ends with this call, nor handle the
                // owner again.
                st->modal = nullptr;
                st->ownerDisabled = 0;
            }
        }
        DestroyWindow(c.dlg);
    }
    if (ownerTop && IsWindow(ownerTop) && IsWindowVisible(ownerTop) && GetActiveWindow() != ownerTop)
        SetActiveWindow(ownerTop);
    return result;
}

HWND RunModeless(HINSTANCE inst, const DialogTemplateDef *t, HWND owner, DLGPROC proc, LPARAM param) {
    Created c = MakeDialog(inst, t, owner, proc, param, nullptr);
    if (!c.dlg)
        return 0;
    // A DLGPROC may end the dialog in WM_INITDIALOG. It is then returned hidden, and destroying it
    // is still up to the caller.
    if ((t->style & WS_VISIBLE) && !HasEnded(c.dlg, nullptr))
        ShowNewDialog(c);
    return c.dlg;
}

// Writes out only on success. The whole text must be one number with optional blanks round it.
bool ParseInt(const char *s, bool isSigned, long long &out) {
    while (IsBlank(*s))
        s++;
    bool neg = false;
    if (*s == '-' && isSigned) {
        neg = true;
        s++;
    }
    if (!std::isdigit(static_cast<unsigned char>(*s)))
        return false;
    long long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*s))) {
        v = v * 10 + (*s - '0');
        // Tested after each digit, so v cannot overflow however long the text is.
        if (v > 0xFFFFFFFFll)
            return false;
        s++;
    }
    while (IsBlank(*s))
        s++;
    if (*s)
        return false;
    if (neg)
        v = -v;
    // The sign is applied before the signed range is tested, so "-2147483648" is accepted while
    // "2147483648" is refused as signed and accepted as unsigned.
    if (isSigned ? (v < INT_MIN || v > INT_MAX) : v > 0xFFFFFFFFll)
        return false;
    out = v;
    return true;
}

} // namespace

bool IsDialogWindow(HWND h) {
    PlatLock lock(PlatMutex());
    return Wnd(h) && StateOf(h) != nullptr;
}

void DialogBaseUnitsFor(const char *face, int points, int &baseX, int &baseY) {
    // Without a positive size the face is ignored too, which gives the default dialog font.
    HFONT f = MakeDialogFont(points > 0 ? face : nullptr, points > 0 ? points : 8);
    BaseUnitsOfFont(f, baseX, baseY);
    if (f)
        DeleteObject(f);
}

void DialogSetFocusTo(HWND dlg, HWND ctl) {
    if (!ctl || !IsWindow(ctl))
        return;
    // Done before the focus moves, with the control that is about to get it.
    UpdateDefaultButton(dlg, ctl);
    SetFocus(ctl);
    // Focus handlers may send the focus elsewhere, so the text is selected only if it really
    // arrived at ctl.
    if (GetFocus() == ctl && (DlgItemCode(ctl) & DLGC_HASSETSEL))
        SendMessageA(ctl, EM_SETSEL, 0, -1);
}

HFONT DialogFont(HWND dlg) {
    PlatLock lock(PlatMutex());
    DialogState *st = StateOf(dlg);
    return st ? st->font : 0;
}

// Makes one key from the different spellings of a name: MAKEINTRESOURCEA(101), "#101" and "#0101"
// all give "#101". Text that is no number up to 65535, such as "#12a" or "#70000", is kept as a
// name in lower case. A null name gives an empty key, which the lookups refuse.
std::string DialogNameKey(LPCSTR name) {
    if (!name)
        return std::string();
    if (IS_INTRESOURCE(name))
        return '#' + std::to_string(unsigned(uintptr_t(name)));
    std::string k(name);
    if (k.size() > 1 && k[0] == '#') {
        char *end = nullptr;
        unsigned long n = std::strtoul(k.c_str() + 1, &end, 10);
        if (end && !*end && n <= 0xFFFF)
            return '#' + std::to_string(n);
    }
    for (char &c : k)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

} // namespace plat

using namespace plat;

// ---- templates -----------------------------------------------------------------------

void RegisterDialogTemplate(const DialogTemplateDef *t) {
    if (!t || !t->name)
        return;
    std::string key = DialogNameKey(t->name);
    PlatLock lock(PlatMutex());
    auto &v = Templates();
    for (auto &p : v)
        if (DialogNameKey(p->name) == key) {
            // Replaced in place, so each key occurs once in the list and the lookups can stop at
            // the first match.
            p = t;
            return;
        }
    v.push_back(t);
}

BOOL UnregisterDialogTemplate(LPCSTR name) {
    std::string key = DialogNameKey(name);
    if (key.empty())
        return FALSE;
    PlatLock lock(PlatMutex());
    auto &v = Templates();
    for (auto it = v.begin(); it != v.end(); ++it)
        if (DialogNameKey((*it)->name) == key) {
            v.erase(it);
            return TRUE;
        }
    return FALSE;
}

const DialogTemplateDef *FindDialogTemplate(LPCSTR name) {
    std::string key = DialogNameKey(name);
    if (key.empty())
        return nullptr;
    PlatLock lock(PlatMutex());
    for (const DialogTemplateDef *t : Templates())
        if (DialogNameKey(t->name) == key)
            return t;
    return nullptr;
}

// ---- dialogs -------------------------------------------------------------------------

INT_PTR DialogBoxParamA(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    return RunModal(inst, FindDialogTemplate(templateName), owner, proc, param);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE inst, const DialogTemplateDef *templ, HWND owner, DLGPROC proc,
                                LPARAM param) {
    return RunModal(inst, templ, owner, proc, param);
}

HWND CreateDialogParamA(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    return RunModeless(inst, FindDialogTemplate(templateName), owner, proc, param);
}

HWND CreateDialogIndirectParamA(HINSTANCE inst, const DialogTemplateDef *templ, HWND owner, DLGPROC proc,
                                LPARAM param) {
    return RunModeless(inst, templ, owner, proc, param);
}

// Only marks the end and hides a top-level dialog. The window lives on until RunModal destroys it,
// or the program does for a modeless one, so the caller can go on using hDlg after this returns.
BOOL EndDialog(HWND hDlg, INT_PTR result) {
    HWND enableOwner = 0;
    {
        PlatLock lock(PlatMutex());
        DialogState *st = Wnd(hDlg) ? StateOf(hDlg) : nullptr;
        if (!st)
            return FALSE;
        st->ended = true;
        st->result = result;
        if (st->modal) {
            st->modal->ended = true;
            st->modal->result = result;
        }
        enableOwner = st->ownerDisabled;
        // Cleared, so a second EndDialog does not enable the owner again. The result itself is
        // overwritten by a later call.
        st->ownerDisabled = 0;
    }
    // The owner is enabled before the dialog hides, so the activation can go back to it.
    if (enableOwner && IsWindow(enableOwner))
        EnableWindow(enableOwner, TRUE);
    if (!(DlgStyle(hDlg) & WS_CHILD))
        ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

LRESULT DefDlgProcA(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    DLGPROC proc = nullptr;
    bool known = false;
    {
        PlatLock lock(PlatMutex());
        DialogState *st = StateOf(hDlg);
        // WM_NCCREATE is where the state enters the map. Clearing t_pending keeps another dialog
        // window created meanwhile from taking the same state.
        if (!st && msg == WM_NCCREATE && t_pending && Wnd(hDlg)) {
            st = &(Dialogs()[hDlg] = *t_pending);
            t_pending = nullptr;
        }
        if (st) {
            known = true;
            // Copied out so that the DLGPROC runs without the lock.
            proc = st->proc;
        }
    }
    // Covers messages that come before WM_NCCREATE has bound a state, and windows of this class
    // that were not made by MakeDialog.
    if (!known)
        return DefWindowProcA(hDlg, msg, wParam, lParam);

    SetWindowLongPtrA(hDlg, DWLP_MSGRESULT, 0);
    // As on the original platform, the dialog procedure is attached once the window exists:
    // the creation messages never reach it (a procedure answering TRUE to everything would
    // otherwise refuse WM_NCCREATE).
    bool creating = msg == WM_NCCREATE || msg == WM_CREATE;
    INT_PTR r = proc && !creating ? proc(hDlg, msg, wParam, lParam) : 0;
    // The DLGPROC has already seen this message and could still use the dialog's state and font.
    // The entry and the font go only after that.
    if (msg == WM_NCDESTROY) {
        HFONT owned = 0;
        {
            PlatLock lock(PlatMutex());
            if (DialogState *st = StateOf(hDlg)) {
                owned = st->ownedFont;
            }
            Dialogs().erase(hDlg);
        }
        if (owned)
            DeleteObject(owned);
        return 0;
    }
    if (r) {
        switch (msg) {
        case WM_INITDIALOG:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSCROLLBAR:
        case kVKeyToItem:
        case kCharToItem:
        case kCompareItem:
            return r;
        default:
            return ReadMsgResult(hDlg);
        }
    }
    // No default handling: 0 tells MakeDialog to leave the focus to the DLGPROC.
    if (msg == WM_INITDIALOG)
        return 0;
    // The DLGPROC may have destroyed the dialog while handling this message.
    if (!IsWindow(hDlg))
        return 0;
    return DefaultDialogHandling(hDlg, msg, wParam, lParam);
}

// ---- items ---------------------------------------------------------------------------

BOOL SetDlgItemTextA(HWND hDlg, int id, LPCSTR text) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? SetWindowTextA(c, text ? text : "") : FALSE;
}

UINT GetDlgItemTextA(HWND hDlg, int id, LPSTR buf, int max) {
    if (!buf || max <= 0)
        return 0;
    // Emptied before the lookup, so a missing item leaves an empty string and not old contents.
    buf[0] = 0;
    HWND c = GetDlgItem(hDlg, id);
    if (!c)
        return 0;
    int n = GetWindowTextA(c, buf, max);
    // The index is kept within the buffer whatever length was reported: with max 8, a length of 12
    // puts the zero at 7.
    buf[std::clamp(n, 0, max - 1)] = 0;
    return UINT(std::max(n, 0));
}

BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned) {
    // The longest text is "-2147483648", 11 characters and the terminating zero.
    char buf[16];
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", int(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemTextA(hDlg, id, buf);
}

UINT GetDlgItemInt(HWND hDlg, int id, BOOL *translated, BOOL isSigned) {
    if (translated)
        *translated = FALSE;
    HWND c = GetDlgItem(hDlg, id);
    if (!c)
        return 0;
    char buf[64];
    int len = GetWindowTextLengthA(c);
    // An empty text is no number. One of 64 characters or more is refused outright, because
    // reading only its start could give a wrong value.
    if (len <= 0 || len >= int(sizeof buf))
        return 0;
    GetWindowTextA(c, buf, sizeof buf);
    long long v = 0;
    if (!ParseInt(buf, isSigned != 0, v))
        return 0;
    if (translated)
        *translated = TRUE;
    // A signed -1 comes back as 0xFFFFFFFF, and the caller casts to int to get the sign back.
    return UINT(uint32_t(int64_t(v)));
}

BOOL CheckDlgButton(HWND hDlg, int id, UINT check) {
    HWND c = GetDlgItem(hDlg, id);
    if (!c)
        return FALSE;
    SendMessageA(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int id) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? UINT(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int first, int last, int check) {
    if (!IsWindow(hDlg) || first > last)
        return FALSE;
    // Looks at the dialog's direct children only; controls inside a child dialog keep their state.
    for (HWND c : DlgChildren(hDlg)) {
        int id = GetDlgCtrlID(c);
        if (id >= first && id <= last)
            SendMessageA(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

LRESULT SendDlgItemMessageA(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? SendMessageA(c, msg, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND hDlg, HWND ctl, BOOL previous) {
    if (!IsWindow(hDlg))
        return 0;
    std::vector<HWND> all;
    DlgCollectControls(hDlg, all, 0);
    if (all.empty())
        return 0;
    int n = int(all.size());
    auto it = std::find(all.begin(), all.end(), ctl);
    // Without a valid ctl the start lies just outside the list, so the first step lands on index 0
    // going forward or n - 1 going back.
    int start = it == all.end() ? (previous ? n : -1) : int(it - all.begin());
    for (int k = 1; k <= n; k++) {
        // The added n keeps the index positive: among 5 controls, going back from 0 gives (-1 % 5
        // + 5) % 5 = 4, and going forward from 4 gives 0.
        int i = ((start + (previous ? -k : k)) % n + n) % n;
        HWND c = all[size_t(i)];
        if (c == ctl)
            break;
        if ((DlgStyle(c) & WS_TABSTOP) && DlgUsable(c, hDlg))
            return DlgIsRadio(c) ? CheckedRadioOfGroup(hDlg, c) : c;
    }
    // After a full round a ctl from the list is returned itself, and 0 when the search started
    // without one.
    return it == all.end() ? 0 : ctl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND ctl, BOOL previous) {
    if (!IsWindow(hDlg) || !IsWindow(ctl) || !IsChild(hDlg, ctl))
        return 0;
    std::vector<HWND> sib = DlgChildren(GetParent(ctl));
    auto it = std::find(sib.begin(), sib.end(), ctl);
    if (it == sib.end())
        return ctl;
    size_t first, end;
    GroupBounds(sib, size_t(it - sib.begin()), first, end);
    int n = int(end - first);
    int at = int(it - sib.begin()) - int(first);
    // Runs to n - 1, so ctl itself is not tried. In a group [2, 5) with ctl at 4, at is 2 and the
    // next index is (2 + 1) % 3 = 0, which is sibling 2.
    for (int k = 1; k < n; k++) {
        int i = ((at + (previous ? -k : k)) % n + n) % n;
        HWND c = sib[first + size_t(i)];
        if (DlgUsable(c, hDlg))
            return c;
    }
    return ctl;
}

BOOL MapDialogRect(HWND hDlg, RECT *rect) {
    if (!rect)
        return FALSE;
    int bx, by;
    {
        PlatLock lock(PlatMutex());
        DialogState *st = Wnd(hDlg) ? StateOf(hDlg) : nullptr;
        if (!st)
            return FALSE;
        bx = st->baseX;
        by = st->baseY;
    }
    // Edges are scaled one by one and rounded: with base units 6 x 13, a right edge of 50 gives 75
    // and a bottom edge of 14 gives 22.75, so 23.
    rect->left = MulDiv(rect->left, bx, 4);
    rect->right = MulDiv(rect->right, bx, 4);
    rect->top = MulDiv(rect->top, by, 8);
    rect->bottom = MulDiv(rect->bottom, by, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    static int bx = 0, by = 0;
    // Measured on the first call and then kept. A zero bx marks the values as not yet measured.
    if (!bx)
        DialogBaseUnitsFor(nullptr, 0, bx, by);
    return MAKELONG(bx, by);
}
