// The kit's clipboard and display-mode calls, and its picture Open dialog: the common Open
// dialog with a preview part that shows the selected picture and its details.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/commdlg/commdlg.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_internal.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

using namespace plat::imaging;

namespace {

// Copies pictures to and from the clipboard, keeps a process-wide set of mode bits, and runs the
// common Open dialog with a live preview. For the dialog, one state object on the stack of the
// opening call ties the pieces together: the hook receives it through the dialog block and hands
// it on to the preview window. Each selection change loads the picture into that state and
// invalidates the preview, whose paint handler then draws from it. The preview class and template
// must be registered before the dialog opens, and the state must outlive it.
uint32_t g_displayMode = 0;

} // namespace

// Works on a device bitmap made from the picture, so the caller's own pixels are untouched. Once
// SetClipboardData succeeds the system owns that bitmap and it must not be deleted here; on any
// earlier failure it is still ours and is released.
int L_CopyToClipboard(HWND window, const KitBitmap *bitmap) {
    if (!ValidPixels(bitmap))
        return KIT_ERR_BAD_ARGUMENT;
    HBITMAP device = L_ConvertToDDB(0, bitmap);
    if (!device)
        return KIT_ERR_NO_MEMORY;
    bool copied = false;
    if (OpenClipboard(window)) {
        // Emptying also makes the window the clipboard's owner, which has to happen before data is
        // placed on it.
        EmptyClipboard();
        copied = SetClipboardData(CF_BITMAP, device) != 0;
        CloseClipboard();
    }
    if (!copied) {
        DeleteObject(device);
        return KIT_ERR_BAD_ARGUMENT;
    }
    return KIT_SUCCESS;
}

int L_CopyFromClipboard(HWND window, KitBitmap *bitmap) {
    if (!bitmap)
        return KIT_ERR_BAD_ARGUMENT;
    if (!OpenClipboard(window))
        return KIT_ERR_FORMAT_UNKNOWN;
    // The packed DIB is read as a BMP file: a file header in front of it, the pixel offset
    // left 0 so the pixels are taken to follow the header and its colours.
    Bytes file;
    // The handle belongs to the clipboard, so its bytes are copied into file while the clipboard
    // is still open, and the handle is unlocked but never freed.
    if (HANDLE dib = IsClipboardFormatAvailable(CF_DIB) ? GetClipboardData(CF_DIB) : 0) {
        const size_t size = GlobalSize(dib);
        const auto *bytes = static_cast<const uint8_t *>(GlobalLock(dib));
        if (bytes && size > 0 && size <= kKitMaxFileBytes) {
            file.assign(14, 0);
            file[0] = 'B';
            file[1] = 'M';
            // The total goes into bytes 2 to 5, low byte first: a DIB of 1000 bytes gives 1014, or
            // 0x3F6, stored as F6 03 00 00.
            const uint32_t total = uint32_t(14 + size);
            for (int i = 0; i < 4; i++)
                file[2 + i] = uint8_t(total >> (8 * i));
            file.insert(file.end(), bytes, bytes + size);
        }
        if (bytes)
            GlobalUnlock(dib);
    }
    CloseClipboard();
    // Still empty when there was no DIB, its memory could not be locked, or its size was zero or
    // above the limit.
    if (file.empty())
        return KIT_ERR_FORMAT_UNKNOWN;
    PixelTarget target;
    const int status = BmpLoad(file.data(), file.size(), 24, &target);
    if (status != KIT_SUCCESS) {
        AbandonPixels(&target);
        return status;
    }
    FinishPixels(&target, bitmap, 0);
    bitmap->colorOrder = KIT_ORDER_BGR;
    return KIT_SUCCESS;
}

// Only the bits set in mask change. With mode 5, mask 6 and value 2 the result is (5 & ~6) | 2 =
// 3, and 5 is returned. A mask of 0 reads the mode without changing it.
uint32_t L_SetDisplayMode(uint32_t mask, uint32_t value) {
    const uint32_t previous = g_displayMode;
    g_displayMode = (g_displayMode & ~mask) | (value & mask);
    return previous;
}

// ---- The picture Open dialog ---------------------------------------------------------------

namespace {

constexpr const char *kPreviewClass = "KitPicturePreview";

// One dialog's state, reached from the hook (through the block's lCustData) and from the
// preview window (through its user data).
struct PreviewState {
    KitOpenDialogParams *params = nullptr;
    KitBitmap picture{}; // the selected picture, 24 bits, or empty
    // The path last tried, even if it failed to load; empty when no file is selected. It keeps
    // repeated notifications for one file from decoding it again.
    std::string shownPath;
};

// Positions are in dialog units within the 280 by 96 template: the preview ends at x = 127, and
// the text runs from 134 to 273.
const DialogItemTemplate kPreviewItems[] = {
    {kPreviewClass, "", WS_VISIBLE | WS_BORDER, 0, 7, 2, 120, 90, kKitPreviewId},
    {WC_STATICA, "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 134, 2, 139, 24, kKitPreviewInfoId},
};
const DialogTemplateDef kPreviewTemplate = {kKitPreviewTemplate,
                                            DWORD(WS_CHILD) | DS_CONTROL,
                                            0,
                                            0,
                                            0,
                                            280,
                                            96,
                                            nullptr,
                                            nullptr,
                                            0,
                                            kPreviewItems,
                                            int(std::size(kPreviewItems))};

const char *FormatName(int format) {
    switch (format) {
    case FILE_BMP:
        return "Windows bitmap";
    case FILE_JPEG:
        return "JPEG";
    case FILE_PNG:
        return "PNG";
    case FILE_GIF:
        return "GIF";
    case FILE_TIF:
        return "TIFF";
    case FILE_PCX:
        return "PCX";
    case FILE_TGA:
        return "Targa";
    default:
        return "picture";
    }
}

// The picture fitted into the client area, keeping its proportions, centred on grey.
LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    // Null before the hook has attached the state and again after it is detached; only the grey
    // background is painted then.
    const auto *state = reinterpret_cast<const PreviewState *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (state && ValidPixels(&state->picture) && client.right > 0 && client.bottom > 0) {
        const KitBitmap &b = state->picture;
        const int64_t cw = client.right, ch = client.bottom;
        // Full width is tried first, then full height if that is too tall. A 400 x 300 picture in
        // a 200 x 100 area gives 200 x 150, so it becomes 133 x 100 at x = 33. The 64-bit products
        // cannot overflow.
        int64_t w = cw, h = int64_t(b.height) * cw / b.width;
        if (h > ch) {
            h = ch;
            w = int64_t(b.width) * ch / b.height;
        }
        // Integer division can reach zero for very long, thin pictures: 1000 x 1 in a 100 x 100
        // area gives height 0, which is raised to 1.
        w = std::max<int64_t>(w, 1);
        h = std::max<int64_t>(h, 1);
        const LONG x = LONG((cw - w) / 2), y = LONG((ch - h) / 2);
        const RECT destination{x, y, x + LONG(w), y + LONG(h)};
        L_PaintDC(dc, &b, nullptr, nullptr, &destination, nullptr, SRCCOPY);
    }
    EndPaint(window, &ps);
    return 0;
}

void RegisterPreviewParts() {
    WNDCLASSA wc{};
    // A window class can be registered only once per process, so later dialogs find the existing
    // one and skip this step.
    if (!GetClassInfoA(0, kPreviewClass, &wc)) {
        wc.lpfnWndProc = PreviewProc;
        wc.lpszClassName = kPreviewClass;
        wc.hCursor = LoadCursorA(0, IDC_ARROW);
        RegisterClassA(&wc);
    }
    RegisterDialogTemplate(&kPreviewTemplate);
}

// Loads the picture at path into bitmap (freeing what it held); info receives its details.
int LoadPicture(const char *path, KitBitmap *bitmap, KitFileInfo *info) {
    // The bitmap must hold a valid picture or be zeroed on entry, since its old contents are
    // released before the new file is tried.
    L_FreeBitmap(bitmap);
    std::memset(bitmap, 0, sizeof *bitmap);
    const int status = L_LoadFileWithInfo(path, bitmap, info, KIT_ORDER_BGR);
    if (status != KIT_SUCCESS) {
        std::memset(bitmap, 0, sizeof *bitmap);
        std::memset(info, 0, sizeof *info);
    }
    return status;
}

// Brings the preview and its text in line with the dialog's current selection. A folder, a missing
// file or an unusable path counts as no selection and clears both.
void ShowSelection(HWND hook, PreviewState *state) {
    char path[MAX_PATH * 4] = "";
    // The hook's window is a child of the real dialog, so the query goes to the parent. The answer
    // is the length needed, including the final zero: a negative value is an error and one above
    // the buffer size means the path did not fit.
    const LRESULT n = SendMessageA(GetParent(hook), CDM_GETFILEPATH, sizeof path, LPARAM(path));
    if (n <= 0 || size_t(n) > sizeof path)
        path[0] = 0;
    const DWORD attributes = path[0] ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    const bool file = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (file && state->shownPath == path)
        return;
    // Recorded before loading, so an unreadable file is not tried again on every notification
    // while it stays selected.
    state->shownPath = file ? path : "";
    char text[128] = "";
    if (file) {
        KitFileInfo info{};
        const int status = LoadPicture(path, &state->picture, &info);
        if (status == KIT_SUCCESS)
            std::snprintf(text, sizeof text, "%d x %d, %d bits\n%s", info.width, info.height, info.bitsPerPixel,
                          FormatName(info.format));
        else
            std::snprintf(text, sizeof text, "No preview");
    } else if (state->picture.flags & KIT_BITMAP_ALLOCATED) {
        L_FreeBitmap(&state->picture);
        std::memset(&state->picture, 0, sizeof state->picture);
    }
    // The text is blanked rather than left unset, so details of an earlier selection cannot
    // remain.
    if (!state->params->showFileInfo)
        text[0] = 0;
    SetDlgItemTextA(hook, kKitPreviewInfoId, text);
    InvalidateRect(GetDlgItem(hook, kKitPreviewId), nullptr, TRUE);
}

// Runs for the child dialog made from the preview template. Apart from initialisation it returns
// FALSE, leaving default handling to the dialog.
UINT_PTR PreviewHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto *ofn = reinterpret_cast<const OPENFILENAMEA *>(lParam);
        // At initialisation lParam is the dialog block, whose lCustData holds the state set by
        // L_DlgFileOpen. It is stored in the window because later messages do not carry the block.
        auto *state = reinterpret_cast<PreviewState *>(ofn->lCustData);
        SetWindowLongPtrA(hook, DWLP_USER, LONG_PTR(state));
        SetWindowLongPtrA(GetDlgItem(hook, kKitPreviewId), GWLP_USERDATA, LONG_PTR(state));
        if (!state->params->showPreview)
            ShowWindow(GetDlgItem(hook, kKitPreviewId), SW_HIDE);
        return TRUE;
    }
    // Messages can arrive before WM_INITDIALOG, when no state is stored yet.
    auto *state = reinterpret_cast<PreviewState *>(GetWindowLongPtrA(hook, DWLP_USER));
    if (!state)
        return FALSE;
    if (message == WM_NOTIFY) {
        const auto *note = reinterpret_cast<const OFNOTIFYA *>(lParam);
        // CDN_INITDONE covers a file already named when the dialog opens, for which no selection
        // change need follow.
        if (note->hdr.code == CDN_SELCHANGE || note->hdr.code == CDN_INITDONE)
            ShowSelection(hook, state);
    } else if (message == WM_DESTROY) {
        // Detaches the state so that a late paint of the preview cannot reach it.
        SetWindowLongPtrA(GetDlgItem(hook, kKitPreviewId), GWLP_USERDATA, 0);
    }
    return FALSE;
}

} // namespace

int L_DlgFileOpen(HWND owner, OPENFILENAMEA *ofn, KitOpenDialogParams *params, uint32_t, void *) {
    // A structSize of 0 is accepted as unstated; any other value must cover the whole structure,
    // because its later fields are read.
    if (!ofn || !params || (params->structSize && params->structSize < sizeof(KitOpenDialogParams)))
        return KIT_ERR_BAD_ARGUMENT;
    RegisterPreviewParts();
    PreviewState state;
    state.params = params;

    // The caller's block is lent to the dialog with our hook and preview part, then given
    // back as it was apart from what the dialog answers.
    const OPENFILENAMEA saved = *ofn;
    ofn->hwndOwner = owner;
    ofn->Flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    ofn->lpfnHook = PreviewHook;
    ofn->lpTemplateName = kKitPreviewTemplate;
    // A pointer to a local is enough because GetOpenFileNameA returns only after the dialog has
    // closed.
    ofn->lCustData = LPARAM(&state);
    const BOOL chosen = GetOpenFileNameA(ofn);
    // Separates cancelling, where the extended error is 0 and this function returns 0, from a
    // dialog that failed. It is read at once, before another common dialog call can replace it.
    const DWORD error = chosen ? 0 : CommDlgExtendedError();
    ofn->Flags = saved.Flags;
    ofn->lpfnHook = saved.lpfnHook;
    ofn->lpTemplateName = saved.lpTemplateName;
    ofn->lCustData = saved.lCustData;
    ofn->hwndOwner = saved.hwndOwner;
    L_FreeBitmap(&state.picture);
    if (!chosen)
        return error ? KIT_ERR_BAD_ARGUMENT : 0;

    // LoadPicture frees what params->bitmap held, so the caller must pass it zeroed or holding a
    // valid picture. If loading fails, fileInfo receives zeros; on the path without loading, a
    // failed query leaves it as it was.
    if (params->loadOnOk && params->bitmap) {
        KitFileInfo info{};
        // A file the kit cannot read is still the user's choice; the bitmap stays empty.
        LoadPicture(ofn->lpstrFile, params->bitmap, &info);
        if (params->fileInfo)
            *params->fileInfo = info;
    } else if (params->fileInfo) {
        KitFileInfo info{};
        if (L_FileInfo(ofn->lpstrFile, &info, 1) == KIT_SUCCESS)
            *params->fileInfo = info;
    }
    return KIT_SUCCESS;
}
