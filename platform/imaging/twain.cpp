// The kit's scanning calls on SANE: the source-selection dialog and the acquisition of
// pages, read on the user-interface thread with a small progress box that can cancel.
// Every failure a user can meet (no scanner, one that will not open, a device error, a
// page the kit cannot read) is said in a message box here, as a scanner library would.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/control.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/twain_page.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

using namespace plat::imaging;

// Two public calls share the state kept here: selecting stores a device name, and acquiring opens
// that device, or the first one listed when none is stored. An acquisition opens the device,
// settles its options, then loops: start a frame, read it in chunks while pumping messages, build
// a bitmap from one to three frames, and hand it to the caller's callback. Lower functions report
// how a page ended as a PageResult, and only the acquisition loop turns that into a message and a
// return code. Both calls refuse to run while the busy flag is set.
static_assert(int(SANE_FRAME_GRAY) == kScanFrameGray && int(SANE_FRAME_RGB) == kScanFrameRgb &&
              int(SANE_FRAME_RED) == kScanFrameRed && int(SANE_FRAME_GREEN) == kScanFrameGreen &&
              int(SANE_FRAME_BLUE) == kScanFrameBlue);

namespace {

constexpr const char *kCaption = "Scanner";
constexpr const char *kNoScanner =
    "No scanner was found.\nCheck that the scanner is connected, switched on and set up for scanning.";
// Bytes asked for by one read; the progress box is served between reads.
constexpr SANE_Int kReadChunk = 256 * 1024;

bool g_saneStarted = false;
// Keeps the result of the one sane_init call, so that later calls can report the same failure
// again.
SANE_Status g_saneStatus = SANE_STATUS_GOOD;
std::string g_chosenDevice; // empty: the first scanner
// Set while the selection dialog or a scan runs. Both dispatch messages, so a menu command or the
// page callback could call in again; the flag turns such a call away with KIT_ERR_TWAIN_BUSY.
bool g_busy = false;
std::vector<std::pair<std::string, std::string>> g_testOptions;
// Set back to zero when an acquisition passes its argument and busy checks, and raised just before
// each callback, so the callback already sees its own page counted.
int g_pagesDelivered = 0;

void Say(HWND owner, const std::string &text) {
    MessageBoxA(owner, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

// SANE is started once per process, on first use, and ended when the process ends.
bool StartSane(HWND owner) {
    if (!g_saneStarted) {
        // Set before the result is known: a failed start is not tried again, and every later call
        // shows the stored status and returns false.
        g_saneStarted = true;
        SANE_Int version = 0;
        g_saneStatus = sane_init(&version, nullptr);
        if (g_saneStatus == SANE_STATUS_GOOD)
            std::atexit(sane_exit);
    }
    if (g_saneStatus != SANE_STATUS_GOOD) {
        Say(owner,
            std::string("The scanning library could not be started.\n") + sane_strstatus(g_saneStatus));
        return false;
    }
    return true;
}

// The name is what sane_open takes and what g_chosenDevice is compared with; the label is only for
// the list box.
struct DeviceEntry {
    std::string name;
    std::string label;
};

// The scanners SANE reaches now; the status of the listing in *status.
std::vector<DeviceEntry> ListDevices(SANE_Status *status) {
    std::vector<DeviceEntry> out;
    // The list and its strings belong to SANE and last only until the next listing, so everything
    // needed is copied into the entries.
    const SANE_Device **list = nullptr;
    *status = sane_get_devices(&list, SANE_FALSE);
    if (*status != SANE_STATUS_GOOD || !list)
        return out;
    for (int i = 0; list[i]; i++) {
        const SANE_Device *d = list[i];
        // A device without a name could not be opened later, so it is left out. Positions in the
        // result may therefore differ from those in SANE's list.
        if (!d->name || !*d->name)
            continue;
        std::string label;
        for (const char *part : {d->vendor, d->model})
            if (part && *part) {
                if (!label.empty())
                    label += ' ';
                label += part;
            }
        // The name tells two scanners of one model apart: vendor "V", model "M1" and name "v:usb1"
        // give "V M1 (v:usb1)". With neither vendor nor model the label is the bare name.
        label += label.empty() ? d->name : std::string(" (") + d->name + ")";
        out.push_back({d->name, label});
    }
    return out;
}

// ---- Options ---------------------------------------------------------------------------------

SANE_Int FindOption(SANE_Handle h, const char *name) {
    // Option 0 holds the number of options, so the search begins at 1 and ends at the first index
    // without a descriptor. Callers test for index > 0 to catch the -1.
    for (SANE_Int i = 1;; i++) {
        const SANE_Option_Descriptor *o = sane_get_option_descriptor(h, i);
        if (!o)
            return -1;
        if (o->name && std::strcmp(o->name, name) == 0)
            return i;
    }
}

// Accepts a null descriptor, so callers can pass on the outcome of a failed search. An inactive
// option has no meaning in the device's present state, and one that is not settable can't be
// changed by software.
bool Settable(const SANE_Option_Descriptor *o) {
    return o && SANE_OPTION_IS_ACTIVE(o->cap) && SANE_OPTION_IS_SETTABLE(o->cap);
}

bool SetStringOption(SANE_Handle h, SANE_Int index, const char *value) {
    const SANE_Option_Descriptor *o = sane_get_option_descriptor(h, index);
    // The option's size counts the terminating zero, so a text of exactly that size is refused:
    // size 8 takes at most 7 characters.
    if (!Settable(o) || o->type != SANE_TYPE_STRING || o->size <= 0 || std::strlen(value) >= size_t(o->size))
        return false;
    // The buffer has the option's full size, not the text's, because a SANE backend may write the
    // value it really chose back into it.
    std::vector<char> buffer(size_t(o->size), 0);
    std::memcpy(buffer.data(), value, std::strlen(value));
    return sane_control_option(h, index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD;
}

// Compares at each position of the text in turn. In "Automatic Document Feeder" the part "feeder"
// matches at position 19; an empty text contains nothing.
bool ContainsNoCase(const char *text, const char *part) {
    const size_t n = std::strlen(part);
    for (; *text; text++)
        if (strncasecmp(text, part, n) == 0)
            return true;
    return false;
}

bool IsFeederEntry(const char *source) {
    return ContainsNoCase(source, "ADF") || ContainsNoCase(source, "feeder");
}

// Chooses the scanner's document feeder when its source list has one.
void ChooseFeeder(SANE_Handle h) {
    // Backends may offer no source option at all; the device then keeps its own default and this
    // does nothing.
    const SANE_Int index = FindOption(h, SANE_NAME_SCAN_SOURCE);
    const SANE_Option_Descriptor *o = index > 0 ? sane_get_option_descriptor(h, index) : nullptr;
    if (!Settable(o) || o->type != SANE_TYPE_STRING || o->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return;
    for (const SANE_String_Const *s = o->constraint.string_list; s && *s; s++)
        if (IsFeederEntry(*s)) {
            // The first matching entry wins, even when a duplex one follows. Whether the setting
            // took hold is not looked at here, since ScansFromFeeder asks the device afterwards.
            SetStringOption(h, index, *s);
            return;
        }
}

// Whether the scanner will scan from its feeder: pages then come until it is empty.
bool ScansFromFeeder(SANE_Handle h) {
    const SANE_Int index = FindOption(h, SANE_NAME_SCAN_SOURCE);
    const SANE_Option_Descriptor *o = index > 0 ? sane_get_option_descriptor(h, index) : nullptr;
    // Unlike in ChooseFeeder, the option need not be settable: a device fixed to its feeder still
    // counts as scanning from one.
    if (!o || !SANE_OPTION_IS_ACTIVE(o->cap) || o->type != SANE_TYPE_STRING || o->size <= 0)
        return false;
    // The extra zero byte keeps the text terminated even if the backend fills the whole size.
    std::vector<char> value(size_t(o->size) + 1, 0);
    if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    return IsFeederEntry(value.data());
}

void SetTestOptions(SANE_Handle h) {
    // Applied in the order given, each looked up afresh, because setting one option can change
    // which others are active. Names the device lacks and options that can't be set are passed
    // over.
    for (const auto &[name, value] : g_testOptions) {
        const SANE_Int index = FindOption(h, name.c_str());
        const SANE_Option_Descriptor *o = index > 0 ? sane_get_option_descriptor(h, index) : nullptr;
        if (!Settable(o))
            continue;
        SANE_Word word = 0;
        switch (o->type) {
        case SANE_TYPE_BOOL:
            word = value == "1" || value == "true" ? SANE_TRUE : SANE_FALSE;
            break;
        case SANE_TYPE_INT:
            word = SANE_Word(std::atoi(value.c_str()));
            break;
        case SANE_TYPE_FIXED:
            // SANE's fixed-point numbers carry 16 fraction bits, so "1.5" becomes 98304, which is
            // 1.5 times 65536.
            word = SANE_FIX(std::atof(value.c_str()));
            break;
        case SANE_TYPE_STRING:
            // Strings don't fit in the single word set below the switch, so they take their own
            // path and go on to the next pair.
            SetStringOption(h, index, value.c_str());
            continue;
        default:
            continue;
        }
        sane_control_option(h, index, SANE_ACTION_SET_VALUE, &word, nullptr);
    }
}

// ---- The source-selection dialog -------------------------------------------------------------

struct SelectState {
    // Borrowed from L_TwainSelect, whose list outlives the modal dialog.
    const std::vector<DeviceEntry> *devices = nullptr;
    int chosen = 0;
};

// The list box has no sorting style, and must not get one: SelectProc uses the row number directly
// as an index into the device list.
const DialogItemTemplate kSelectItems[] = {
    {WC_STATICA, "&Sources:", SS_LEFT, 0, 7, 7, 200, 9, -1},
    {WC_LISTBOXA, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 7, 18, 200, 70, kKitScannerListId},
    {WC_BUTTONA, "Select", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 99, 94, 50, 14, IDOK},
    {WC_BUTTONA, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, 157, 94, 50, 14, IDCANCEL},
};
const DialogTemplateDef kSelectTemplate = {kKitScannerSelectTemplate,
                                           WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                                           0,
                                           0,
                                           0,
                                           214,
                                           115,
                                           "Select Source",
                                           nullptr,
                                           0,
                                           kSelectItems,
                                           int(std::size(kSelectItems))};

INT_PTR SelectProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto *state = reinterpret_cast<SelectState *>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dlg, DWLP_USER, lParam);
        // The state was null when fetched above, as the pointer is stored only now; it has to be
        // set here before the list is filled.
        state = reinterpret_cast<SelectState *>(lParam);
        for (const DeviceEntry &d : *state->devices)
            SendDlgItemMessageA(dlg, kKitScannerListId, LB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(d.label.c_str()));
        SendDlgItemMessageA(dlg, kKitScannerListId, LB_SETCURSEL, WPARAM(state->chosen), 0);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const bool doubleClicked = id == kKitScannerListId && HIWORD(wParam) == LBN_DBLCLK;
        if (id == IDOK || doubleClicked) {
            const LRESULT sel = SendDlgItemMessageA(dlg, kKitScannerListId, LB_GETCURSEL, 0, 0);
            // LB_GETCURSEL gives a negative value when no row is selected. The dialog then beeps
            // and stays open, leaving the earlier choice untouched.
            if (sel < 0 || !state || size_t(sel) >= state->devices->size()) {
                MessageBeep(MB_OK);
                return TRUE;
            }
            state->chosen = int(sel);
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

// ---- The progress box --------------------------------------------------------------------------

const DialogItemTemplate kProgressItems[] = {
    {WC_STATICA, "", SS_LEFT, 0, 7, 7, 150, 9, kKitScanProgressTextId},
    {WC_BUTTONA, "Cancel", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 57, 22, 50, 14, IDCANCEL},
};
const DialogTemplateDef kProgressTemplate = {kKitScanProgressTemplate,
                                             WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME | DS_CENTER,
                                             0,
                                             0,
                                             0,
                                             164,
                                             43,
                                             "Scanning",
                                             nullptr,
                                             0,
                                             kProgressItems,
                                             int(std::size(kProgressItems))};

// The local static runs its initializer once, so both entry points can call this each time without
// registering the templates twice.
void RegisterTemplates() {
    static const bool registered = [] {
        RegisterDialogTemplate(&kSelectTemplate);
        RegisterDialogTemplate(&kProgressTemplate);
        return true;
    }();
    (void)registered;
}

struct Acquisition {
    HWND progress = 0;
    bool cancelled = false;
    int page = 0;
    // The percentage now on show, with -1 for a page of unknown length. It saves setting the text
    // again when a read doesn't change the figure.
    int shownPercent = -1;
};

INT_PTR ProgressProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrA(dlg, DWLP_USER, lParam);
        return TRUE;
    }
    // Only raises the flag. The scan notices it after its next Pump, and L_TwainAcquireExt
    // destroys the box, so the window stays valid while a page is being read.
    if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        if (auto *a = reinterpret_cast<Acquisition *>(GetWindowLongPtrA(dlg, DWLP_USER)))
            a->cancelled = true;
        return TRUE;
    }
    return FALSE;
}

void ShowProgress(Acquisition *a, int percent) {
    if (!a->progress || percent == a->shownPercent)
        return;
    a->shownPercent = percent;
    char text[64];
    if (percent >= 0)
        std::snprintf(text, sizeof text, "Scanning page %d... %d%%", a->page, percent);
    else
        std::snprintf(text, sizeof text, "Scanning page %d...", a->page);
    SetDlgItemTextA(a->progress, kKitScanProgressTextId, text);
}

// Serves the progress box and whatever else waits, as a modal loop would. A quit request
// ends the scan and is left for the program's own loop.
void Pump(Acquisition *a) {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The message has been taken off the queue and must be posted again for the outer
            // loop. Returning at once matters: another turn here would fetch the same quit request
            // again, without end.
            PostQuitMessage(int(msg.wParam));
            a->cancelled = true;
            return;
        }
        // Gives the box its dialog keys, such as Tab, and Esc as Cancel. A message handled there
        // must not be dispatched a second time.
        if (a->progress && IsDialogMessageA(a->progress, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Disabling a child alone would leave the rest of its window usable during the scan, so the
// parents are climbed to the first window that is not a child. A null window gives null.
HWND TopLevelOf(HWND window) {
    while (window && (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD))
        window = GetParent(window);
    return window;
}

// ---- Reading a page ----------------------------------------------------------------------------

enum class PageEnd { Read, NoMoreDocuments, Cancelled, DeviceError, Unreadable };

struct PageResult {
    PageEnd end = PageEnd::Read;
    SANE_Status status = SANE_STATUS_GOOD; // DeviceError
    int kitStatus = KIT_SUCCESS;           // Unreadable
};

struct FrameData {
    ScanFrame frame;
    std::vector<uint8_t> bytes;
};

// Sorts a SANE status into the ways a page can end. ReadFrame also passes SANE_STATUS_CANCELLED
// for the user's own Cancel, so both kinds of cancelling end alike.
PageResult DeviceError(SANE_Status s) {
    PageResult r;
    if (s == SANE_STATUS_CANCELLED)
        r.end = PageEnd::Cancelled;
    else if (s == SANE_STATUS_NO_DOCS)
        r.end = PageEnd::NoMoreDocuments;
    else
        r.end = PageEnd::DeviceError;
    r.status = s;
    return r;
}

PageResult Unreadable(int kitStatus) {
    PageResult r;
    r.end = PageEnd::Unreadable;
    r.kitStatus = kitStatus;
    return r;
}

// Reads one frame after sane_start. The announced size is the buffer's size: a frame that
// brings more, or more than the kit's cap when its length is not known, is refused.
PageResult ReadFrame(SANE_Handle h, Acquisition *a, FrameData *out) {
    SANE_Parameters p{};
    SANE_Status s = sane_get_parameters(h, &p);
    if (s != SANE_STATUS_GOOD)
        return DeviceError(s);
    ScanFrame &f = out->frame;
    // The plain cast relies on the static_assert at the top, which holds SANE's frame numbers
    // equal to the kit's.
    f.format = int(p.format);
    f.lastFrame = p.last_frame ? 1 : 0;
    f.bytesPerLine = p.bytes_per_line;
    f.pixelsPerLine = p.pixels_per_line;
    f.lines = p.lines;
    f.depth = p.depth;
    int status = CheckScanFrame(f);
    if (status != KIT_SUCCESS)
        return Unreadable(status);
    // Zero stands for a length not known beforehand. The cap then bounds the buffer, nothing is
    // reserved, and the progress box shows no percentage.
    const uint64_t expected = ScanFrameBytes(f);
    const uint64_t limit = expected ? expected : kScanMaxFrameBytes;
    std::vector<uint8_t> &bytes = out->bytes;
    bytes.clear();
    if (expected)
        bytes.reserve(size_t(expected));
    std::vector<uint8_t> chunk(static_cast<size_t>(kReadChunk));
    for (;;) {
        SANE_Int got = 0;
        s = sane_read(h, chunk.data(), kReadChunk, &got);
        if (s == SANE_STATUS_EOF)
            break;
        if (s != SANE_STATUS_GOOD)
            return DeviceError(s);
        if (got < 0 || got > kReadChunk)
            return Unreadable(KIT_ERR_CORRUPT);
        // Checked before the bytes are added, so the buffer never passes the limit. With 1,000,000
        // bytes expected, three full chunks make 786,432 (shown as 78%), and a fourth full one
        // would reach 1,048,576 and is refused.
        if (uint64_t(bytes.size()) + uint64_t(got) > limit)
            return Unreadable(expected ? KIT_ERR_CORRUPT : KIT_ERR_TOO_LARGE);
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
        ShowProgress(a, expected ? int(uint64_t(bytes.size()) * 100 / expected) : -1);
        // Runs even after a read that brought no bytes, so Cancel is still served while the
        // scanner has nothing to send.
        Pump(a);
        if (a->cancelled)
            return DeviceError(SANE_STATUS_CANCELLED);
    }
    if (expected && bytes.size() != expected)
        return Unreadable(KIT_ERR_CORRUPT);
    // Points into the vector beside it in FrameData, so that vector must not grow or go away while
    // the frame is in use.
    f.data = bytes.data();
    f.size = bytes.size();
    return PageResult{};
}

// One page: a grey or colour frame, or three single-colour frames, into bitmap.
PageResult ReadPage(SANE_Handle h, Acquisition *a, KitBitmap *bitmap) {
    FrameData frames[3];
    int count = 0;
    for (;;) {
        // Reached only when three frames have come and none was marked as the last; no page form
        // handled here has a fourth.
        if (count == 3)
            return Unreadable(KIT_ERR_FORMAT_UNSUPPORTED);
        const SANE_Status s = sane_start(h);
        if (s != SANE_STATUS_GOOD) {
            // A feeder running out between the colours of one page is a device fault.
            return DeviceError(count && s == SANE_STATUS_NO_DOCS ? SANE_STATUS_IO_ERROR : s);
        }
        PageResult r;
        try {
            r = ReadFrame(h, a, &frames[count]);
        } catch (const std::bad_alloc &) {
            // Let through, the exception would skip the caller's closing of the device, the
            // enabling of its window and the clearing of g_busy.
            return Unreadable(KIT_ERR_NO_MEMORY);
        }
        if (r.end != PageEnd::Read)
            return r;
        const bool last = frames[count].frame.lastFrame;
        count++;
        if (last)
            break;
    }
    // These copies hold only pointers to the bytes, which stay owned by frames until this function
    // returns.
    ScanFrame parts[3];
    for (int i = 0; i < count; i++)
        parts[i] = frames[i].frame;
    const int status = ScanFramesToBitmap(parts, count, bitmap);
    if (status != KIT_SUCCESS)
        return Unreadable(status);
    return PageResult{};
}

// The last wording serves every status not named, KIT_ERR_CORRUPT among them.
std::string UnreadableText(int kitStatus) {
    const char *why = kitStatus == KIT_ERR_FORMAT_UNSUPPORTED ? "its colour form or depth is not supported"
                      : kitStatus == KIT_ERR_TOO_LARGE        ? "it is too large"
                      : kitStatus == KIT_ERR_NO_MEMORY        ? "there is not enough memory"
                                                              : "its size does not match the data sent";
    return std::string("The scanner sent a page that cannot be read: ") + why + ".";
}

} // namespace

int L_TwainSelect(HWND window) {
    if (g_busy)
        return KIT_ERR_TWAIN_BUSY;
    if (!StartSane(window))
        return KIT_ERR_TWAIN_IO;
    SANE_Status status;
    const std::vector<DeviceEntry> devices = ListDevices(&status);
    if (devices.empty()) {
        Say(window, kNoScanner);
        return KIT_ERR_TWAIN_NO_SOURCE;
    }
    RegisterTemplates();
    SelectState state;
    state.devices = &devices;
    // Puts the mark on the scanner chosen earlier; if it is no longer listed, the first row stays
    // marked.
    for (size_t i = 0; i < devices.size(); i++)
        if (devices[i].name == g_chosenDevice)
            state.chosen = int(i);
    g_busy = true;
    const INT_PTR result =
        DialogBoxParamA(0, kKitScannerSelectTemplate, window, SelectProc, reinterpret_cast<LPARAM>(&state));
    g_busy = false;
    // A negative result means the dialog could not be shown, anything else but IDOK that the user
    // closed it. Either way the former choice stands.
    if (result != IDOK)
        return result < 0 ? int(KIT_ERR_BAD_ARGUMENT) : int(KIT_ERR_USER_ABORT);
    g_chosenDevice = devices[size_t(state.chosen)].name;
    return KIT_SUCCESS;
}

int L_TwainAcquireExt(HWND window, KitBitmap *bitmap, uint32_t, KitTwainCallback callback, void *userData) {
    if (!bitmap || !callback)
        return KIT_ERR_BAD_ARGUMENT;
    if (g_busy)
        return KIT_ERR_TWAIN_BUSY;
    g_pagesDelivered = 0;
    if (!StartSane(window))
        return KIT_ERR_TWAIN_IO;
    std::string device = g_chosenDevice;
    if (device.empty()) {
        SANE_Status listed;
        const std::vector<DeviceEntry> devices = ListDevices(&listed);
        if (devices.empty()) {
            Say(window, kNoScanner);
            return KIT_ERR_TWAIN_NO_SOURCE;
        }
        device = devices[0].name;
    }
    SANE_Handle h = nullptr;
    const SANE_Status opened = sane_open(device.c_str(), &h);
    if (opened != SANE_STATUS_GOOD || !h) {
        Say(window, "The scanner \"" + device + "\" could not be opened.\n" + sane_strstatus(opened));
        return KIT_ERR_TWAIN_OPEN;
    }
    g_busy = true;
    // The order counts: test options come after the feeder choice so that they can override the
    // source, and the feeder question comes last so that it sees the source finally in force.
    ChooseFeeder(h);
    SetTestOptions(h);
    const bool feeder = ScansFromFeeder(h);

    RegisterTemplates();
    Acquisition a;
    HWND top = TopLevelOf(window);
    // Remembers whether the window was enabled before, so one the caller had already disabled is
    // not enabled at the end.
    const bool disabled = top && IsWindowEnabled(top);
    a.progress =
        CreateDialogParamA(0, kKitScanProgressTemplate, window, ProgressProc, reinterpret_cast<LPARAM>(&a));
    if (disabled)
        EnableWindow(top, FALSE);

    int result = KIT_SUCCESS;
    std::string failure;
    HGLOBAL given = 0; // the pixels of the last page handed over
    for (;;) {
        a.page++;
        // No real percentage equals -2, so the call below always writes the new page number, even
        // after a page that also showed -1.
        a.shownPercent = -2;
        ShowProgress(&a, -1);
        Pump(&a);
        if (a.cancelled) {
            result = KIT_ERR_USER_ABORT;
            break;
        }
        KitBitmap page{};
        const PageResult r = ReadPage(h, &a, &page);
        if (r.end == PageEnd::Cancelled) {
            result = KIT_ERR_USER_ABORT;
            break;
        }
        if (r.end == PageEnd::NoMoreDocuments) {
            // An empty feeder is an error only before the first page. Later it is the normal end
            // of the stack, and the result stays KIT_SUCCESS.
            if (a.page == 1) {
                failure = std::string("The scanner has no document to scan.\n") + sane_strstatus(r.status);
                result = KIT_ERR_TWAIN_IO;
            }
            break;
        }
        if (r.end == PageEnd::DeviceError) {
            failure = std::string("The scanner stopped with an error.\n") + sane_strstatus(r.status);
            result = KIT_ERR_TWAIN_IO;
            break;
        }
        if (r.end == PageEnd::Unreadable) {
            failure = UnreadableText(r.kitStatus);
            result = r.kitStatus;
            break;
        }
        // Frees the previous page only if the bitmap still holds the very handle put there and
        // still owns it; a callback that took the pixels over keeps them. On the first page given
        // is 0, so whatever the caller passed in is not freed. The last page is left to the
        // caller.
        if (given && bitmap->pixels == given && (bitmap->flags & KIT_BITMAP_ALLOCATED))
            L_FreeBitmap(bitmap);
        *bitmap = page;
        given = page.pixels;
        g_pagesDelivered++;
        const int more = callback(bitmap, userData);
        // Without a feeder one page is the whole job, as starting again would scan the same sheet.
        // A callback returning 0 ends the scan with success.
        if (!more || !feeder)
            break;
        if (a.cancelled) {
            result = KIT_ERR_USER_ABORT;
            break;
        }
    }
    // Every way out of the loop comes through here. SANE wants the cancel after a finished scan
    // too, not just a broken one, and before the handle is closed.
    sane_cancel(h);
    sane_close(h);
    // The owner is enabled before the progress box goes: destroying the box while its owner is
    // disabled would let the system activate some other program's window.
    if (disabled)
        EnableWindow(top, TRUE);
    if (a.progress)
        DestroyWindow(a.progress);
    if (disabled)
        SetActiveWindow(top);
    g_busy = false;
    // Said last, once the device is closed, the owner enabled and the busy flag cleared, so the
    // message box can be answered at leisure without holding the scanner.
    if (!failure.empty())
        Say(window, failure);
    return result;
}

// The array is flat, names and values in turn: two pairs take four strings, the second name at
// index 2 and its value at index 3. Each call replaces the former set, and a null array just
// clears it.
void TwainTestSetOptions(const char *const *nameValuePairs, int pairCount) {
    g_testOptions.clear();
    for (int i = 0; nameValuePairs && i < pairCount; i++)
        g_testOptions.emplace_back(nameValuePairs[2 * i], nameValuePairs[2 * i + 1]);
}

// The count outlasts the scan, until the next acquisition starts.
int TwainTestPagesDelivered() {
    return g_pagesDelivered;
}

// Null clears the choice, which brings back the first listed scanner. The name is not checked
// here; a wrong one shows up when the device is opened.
void TwainTestChooseSource(const char *deviceName) {
    g_chosenDevice = deviceName ? deviceName : "";
}
