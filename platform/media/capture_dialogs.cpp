// The capture driver's list dialogs.
#include "platform/media/capture_dialogs.h"

#include "platform/controls/control.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace plat::capture {
namespace {

constexpr int kList = 100;
constexpr int kPrompt = 101;

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Without LBS_SORT the list keeps the order of items, so a row number is also an index into them.
// LBS_NOTIFY is needed for the double click to reach ListDialogProc.
constexpr DWORD kListStyle = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

#define CAPTURE_LIST_ITEMS(prompt)                                                                           \
    {                                                                                                        \
        {"STATIC", prompt, 0, 0, 8, 6, 184, 8, kPrompt},                                                     \
            {"LISTBOX", "", kListStyle, 0, 8, 18, 184, 84, kList},                                           \
            {"BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 88, 106, 50, 14, IDOK},                       \
            {"BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, 142, 106, 50, 14, IDCANCEL},                 \
    }

const DialogItemTemplate kFormatItems[] = CAPTURE_LIST_ITEMS("Picture size and pixel format:");
const DialogItemTemplate kSourceItems[] = CAPTURE_LIST_ITEMS("Video input:");
const DialogItemTemplate kCompressionItems[] = CAPTURE_LIST_ITEMS("Compressor:");
#undef CAPTURE_LIST_ITEMS

// CaptureListDialog values index this table directly, so its rows must stay in the enum's order:
// Format, Source, Compression. The 4 in each row is the number of controls CAPTURE_LIST_ITEMS
// makes.
const DialogTemplateDef kTemplates[] = {
    {"CaptureVideoFormat", kDialogStyle, 0, 0, 0, 200, 126, "Video Format", nullptr, 0, kFormatItems, 4},
    {"CaptureVideoSource", kDialogStyle, 0, 0, 0, 200, 126, "Video Source", nullptr, 0, kSourceItems, 4},
    {"CaptureVideoCompression", kDialogStyle, 0, 0, 0, 200, 126, "Video Compression", nullptr, 0,
     kCompressionItems, 4},
};

// It lives on the stack of ChooseFromList, which is enough because the dialog is modal and ends
// before that function returns.
struct ListChoice {
    const std::vector<std::string> *items;
    int current;
    int picked; // set on OK
};

INT_PTR ListDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        // lp arrives only with this message, so it is stored in the dialog for the later
        // WM_COMMAND to write its result through.
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        const auto *choice = reinterpret_cast<const ListChoice *>(lp);
        for (const std::string &s : *choice->items)
            SendDlgItemMessageA(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        if (choice->current >= 0)
            SendDlgItemMessageA(dlg, kList, LB_SETCURSEL, WPARAM(choice->current), 0);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        // The list sends other notifications under the same id, selection changes among them, so
        // the code in the high word must be checked as well.
        const bool pick = id == IDOK || (id == kList && HIWORD(wp) == LBN_DBLCLK);
        if (pick) {
            const LRESULT sel = SendDlgItemMessageA(dlg, kList, LB_GETCURSEL, 0, 0);
            // LB_GETCURSEL gives a negative value when no row is selected; the dialog then beeps
            // and stays open.
            if (sel < 0) {
                MessageBeep(MB_ICONEXCLAMATION);
                return TRUE;
            }
            if (auto *choice = reinterpret_cast<ListChoice *>(GetWindowLongPtrA(dlg, DWLP_USER)))
                choice->picked = int(sel);
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

} // namespace

const char *CaptureListDialogName(CaptureListDialog which) {
    return kTemplates[int(which)].name;
}

int ChooseFromList(HWND owner, CaptureListDialog which, const std::vector<std::string> &items, int current) {
    if (items.empty())
        return -1;
    // An index past the end means no selection: current = 5 with 3 items becomes -1. Negative
    // values pass through, and WM_INITDIALOG selects nothing for them.
    const int shown = current < int(items.size()) ? current : -1;
    ListChoice choice{&items, shown, shown};
    const INT_PTR r = DialogBoxIndirectParamA(0, &kTemplates[int(which)], owner, ListDialogProc,
                                              reinterpret_cast<LPARAM>(&choice));
    // picked starts as the shown selection, so it may hold a valid index even after Cancel; the
    // IDOK test is what turns that into -1. A dialog that could not be made does not return IDOK
    // either.
    if (r != IDOK || choice.picked < 0 || choice.picked >= int(items.size()))
        return -1;
    return choice.picked;
}

} // namespace plat::capture
