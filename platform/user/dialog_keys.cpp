// The dialog keyboard interface (IsDialogMessageA) and the dialog test hooks.
#include <cctype>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/window_internal.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// The character after the first single '&' of a label, upper-cased; 0 when none.
char MnemonicOf(const char *text) {
    for (const char *p = text; *p; p++) {
        if (*p != '&')
            continue;
        // A doubled ampersand is a literal one, so both are skipped: "Save && E&xit" gives 'X'. A
        // lone '&' at the very end gives the terminator, which reads as no mnemonic.
        if (p[1] == '&') {
            p++;
            continue;
        }
        return char(std::toupper(static_cast<unsigned char>(p[1])));
    }
    return 0;
}

bool IsLabel(HWND c, UINT code) {
    if (code & DLGC_STATIC)
        return true;
    return (code & DLGC_BUTTON) && (DlgStyle(c) & BS_TYPEMASK) == BS_GROUPBOX;
}

// A label's mnemonic moves to the control after it; a button's presses it.
bool HandleMnemonic(HWND dlg, HWND from, unsigned char ch) {
    char want = char(std::toupper(ch));
    // MnemonicOf gives 0 for a text without a mnemonic, so a zero character would match the first
    // such control.
    if (!want)
        return false;
    std::vector<HWND> all;
    DlgCollectControls(dlg, all);
    int n = int(all.size());
    // Stays -1 when the sender is not a listed control, such as the dialog itself; the search then
    // begins at index 0.
    int start = -1;
    for (int i = 0; i < n; i++)
        if (all[size_t(i)] == from)
            start = i;
    // Goes once round the list and tries the sender last: with 3 controls and start 1 the order is
    // 2, 0, 1. Controls sharing a letter can thus take turns as the focus moves.
    for (int k = 1; k <= n; k++) {
        HWND c = all[size_t(((start + k) % n + n) % n)];
        if (!DlgUsable(c, dlg))
            continue;
        UINT code = DlgItemCode(c);
        if (code & (DLGC_WANTCHARS | DLGC_HASSETSEL))
            continue; // an edit's text is its content, not a label
        if ((code & DLGC_STATIC) && (DlgStyle(c) & SS_NOPREFIX))
            continue;
        char text[256];
        GetWindowTextA(c, text, sizeof text);
        if (MnemonicOf(text) != want)
            continue;
        if (IsLabel(c, code)) {
            // A label with no other control to hand the focus to still uses up the character.
            HWND next = GetNextDlgTabItem(dlg, c, FALSE);
            if (next && next != c)
                DialogSetFocusTo(dlg, next);
        } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            SendMessageA(c, BM_CLICK, 0, 0);
        } else if (code & (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
            DialogSetFocusTo(dlg, c);
            SendMessageA(c, BM_CLICK, 0, 0);
        } else {
            DialogSetFocusTo(dlg, c);
        }
        return true;
    }
    return false;
}

void PressButtonCommand(HWND dlg, int id, HWND button) {
    // A missing button is no obstacle: the command goes out with a zero handle, so Escape reaches
    // a dialog that has no cancel control. Only a disabled button stops it, with a beep.
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
}

void HandleEnter(HWND dlg, HWND focus) {
    if (focus && (DlgItemCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        PressButtonCommand(dlg, GetDlgCtrlID(focus), focus);
        return;
    }
    LRESULT d = SendMessageA(dlg, DM_GETDEFID, 0, 0);
    // The answer packs the id in the low word and a marker in the high word; without the marker
    // Enter means IDOK.
    int id = HIWORD(d) == DC_HASDEFID ? int(LOWORD(d)) : IDOK;
    PressButtonCommand(dlg, id, GetDlgItem(dlg, id));
}

// The outermost dialog h belongs to (hook child dialogs belong to their parent's).
HWND DialogOf(HWND h) {
    HWND found = 0;
    for (int guard = 0; h && guard < 64; guard++) {
        // No break on a match, since a dialog further up replaces this one. The climb ends at the
        // first window that is no plain child, so GetParent does not step on to a popup's owner.
        if (IsDialogWindow(h))
            found = h;
        DWORD s = DlgStyle(h);
        if (!(s & WS_CHILD) || (s & WS_POPUP))
            break;
        h = GetParent(h);
    }
    return found;
}

// The key is in DialogNameKey's form both when queued and when looked up, so the case of a
// template name does not matter.
struct QueuedAnswer {
    std::string key;
    INT_PTR result;
    std::function<void(HWND)> fill;
};

std::mutex g_answerMutex;
std::deque<QueuedAnswer> g_answers;

} // namespace

bool TakeQueuedDialogAnswer(const DialogTemplateDef *t, INT_PTR &result, std::function<void(HWND)> &fill) {
    if (!t || !t->name)
        return false;
    std::string key = DialogNameKey(t->name);
    std::lock_guard<std::mutex> lock(g_answerMutex);
    for (auto it = g_answers.begin(); it != g_answers.end(); ++it) {
        // The first match in queue order wins: two answers for one template come out in turn, and
        // those for other templates stay queued.
        if (it->key == key) {
            result = it->result;
            fill = std::move(it->fill);
            g_answers.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace plat

using namespace plat;

BOOL IsDialogMessageA(HWND hDlg, MSG *msg) {
    if (!msg || !IsWindow(hDlg) || !msg->hwnd)
        return FALSE;
    // FALSE leaves the message undelivered, so dispatching it is still up to the caller.
    if (msg->hwnd != hDlg && !IsChild(hDlg, msg->hwnd))
        return FALSE;
    HWND target = msg->hwnd;
    switch (msg->message) {
    case WM_KEYDOWN: {
        UINT code = DlgItemCode(target, msg);
        // A break out of the key cases ends at the dispatch at the bottom, so the control gets the
        // key itself.
        if (code & DLGC_WANTALLKEYS)
            break;
        switch (msg->wParam) {
        case VK_TAB: {
            if (code & DLGC_WANTTAB)
                break;
            // This is Shift as of the key messages already taken from the queue, so a queued
            // Shift+Tab goes backwards even if Shift has been let go since.
            bool back = GetKeyState(VK_SHIFT) < 0;
            HWND next = GetNextDlgTabItem(hDlg, target == hDlg ? 0 : target, back);
            if (next)
                DialogSetFocusTo(hDlg, next);
            return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if ((code & DLGC_WANTARROWS) || target == hDlg)
                break;
            bool prev = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(hDlg, target, prev);
            if (next && next != target) {
                DialogSetFocusTo(hDlg, next);
                // Moving onto an automatic radio button selects it.
                if (DlgIsRadio(next) && (DlgStyle(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                    SendMessageA(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
                    SendMessageA(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN:
            HandleEnter(hDlg, GetFocus() == target ? target : GetFocus());
            return TRUE;
        case VK_ESCAPE:
            PressButtonCommand(hDlg, IDCANCEL, GetDlgItem(hDlg, IDCANCEL));
            return TRUE;
        default:
            break;
        }
        break;
    }
    case WM_CHAR: {
        UINT code = DlgItemCode(target, msg);
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))
            break;
        unsigned char c = static_cast<unsigned char>(msg->wParam);
        if (c > ' ' && HandleMnemonic(hDlg, target, c))
            return TRUE;
        break;
    }
    case WM_SYSCHAR: {
        // DlgItemCode is not asked here, so Alt with a letter finds its mnemonic even from an edit
        // that takes plain characters.
        unsigned char c = static_cast<unsigned char>(msg->wParam);
        if (c > ' ' && HandleMnemonic(hDlg, target, c))
            return TRUE;
        break;
    }
    default:
        break;
    }
    // What no case has used up is delivered here, so TRUE also means that the caller must not
    // dispatch the message again.
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

// ---- test hooks ----------------------------------------------------------------------

void TestQueueDialogAnswer(const char *templateName, INT_PTR result, std::function<void(HWND)> fill) {
    std::string key = DialogNameKey(templateName);
    if (key.empty())
        return;
    std::lock_guard<std::mutex> lock(g_answerMutex);
    g_answers.push_back(QueuedAnswer{key, result, std::move(fill)});
}

void TestResetDialogHooks() {
    {
        std::lock_guard<std::mutex> lock(g_answerMutex);
        g_answers.clear();
    }
    MessageBoxResetForTests();
}

void TestPumpDialogsUntilIdle(int maxMessages) {
    MSG msg;
    // The bound ends the pump even if handlers keep posting new messages.
    for (int i = 0; i < maxMessages; i++) {
        if (!PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
            return;
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam)); // for the loop that owns it
            return;
        }
        HWND dlg = DialogOf(msg.hwnd);
        if (dlg && IsDialogMessageA(dlg, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void TestDialogKeyDown(UINT vk) {
    InputKey(vk, true);
    TestPumpDialogsUntilIdle();
}

void TestDialogKeyUp(UINT vk) {
    InputKey(vk, false);
    TestPumpDialogsUntilIdle();
}

void TestDialogKey(UINT vk) {
    // The press is pumped before the release is queued, so the release goes to whichever window
    // has the keyboard once the press has been handled.
    TestDialogKeyDown(vk);
    TestDialogKeyUp(vk);
}

void TestDialogTypeText(const char *codePageBytes) {
    if (!codePageBytes || !*codePageBytes)
        return;
    // This queues WM_CHAR only, without key presses, so the text is either taken by the focused
    // control or tried as mnemonics; the Tab and Enter cases of WM_KEYDOWN play no part.
    InputChars(codePageBytes);
    TestPumpDialogsUntilIdle();
}
