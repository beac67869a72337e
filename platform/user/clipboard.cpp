// The clipboard: formats held as the program's own handles, text shared with the desktop
// clipboard, and pictures converted between CF_BITMAP and CF_DIB on demand.
#include "platform/user/clipboard.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/backend/desktop_link.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/text_conv.h"
#include "platform/user/window_internal.h"
#include "platform/kernel/memory.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Keeps one process-wide list of formats and handles, guarded by PlatMutex. OpenClipboard first
// runs SyncFromDesktop, which decides whether newer desktop text must replace that list; setting,
// reading and enumerating then need the open flag. A format that can only be derived is built by
// GetClipboardData and stored as a made entry, so the next request gets the same handle. Desktop
// calls run outside the lock, so state is checked or written back under a fresh lock afterwards.
constexpr UINT kInvalidBlock = 0x8000; // GlobalFlags of a bad handle

// One held format. The list has at most one entry per format: SetClipboardData replaces in place,
// and GetClipboardData adds only after LiveEntry found none.
struct Entry {
    UINT format = 0;
    HANDLE h = 0;
    bool made = false; // converted from another format here
};

// Under PlatMutex.
struct ClipState {
    bool open = false;
    // 0 is also a valid opener, so only the open flag tells whether the clipboard is open.
    HWND openBy = 0;
    HWND owner = 0;
    std::vector<Entry> data; // in the order set
    // Desktop text the layer has accounted for: put there by it, or there already when the
    // clipboard was emptied. Other desktop text came from another program.
    std::string knownDesktop;
    // False until some desktop text has been accounted for; until then any non-empty desktop text
    // counts as foreign.
    bool knownValid = false;
    // While set, CF_TEXT is listed even though no entry exists until GetClipboardData converts
    // foreignText.
    bool foreign = false;    // the desktop's text is the clipboard's text
    std::string foreignText; // UTF-8
};

ClipState &Cb() {
    static ClipState s;
    return s;
}

bool IsBitmapFormat(UINT f) {
    return f == CF_BITMAP;
}

// The format picks the test, so a global block offered as CF_BITMAP is refused, and so is a bitmap
// offered as a format that needs a block.
bool HandleAlive(UINT format, HANDLE h) {
    if (!h)
        return false;
    if (IsBitmapFormat(format))
        return GetObjectType(h) == OBJ_BITMAP;
    return GlobalFlags(h) != kInvalidBlock;
}

// The format must be the one the handle was stored under, since it chooses between the GDI and the
// global-memory release.
void FreeHandle(UINT format, HANDLE h) {
    if (IsBitmapFormat(format))
        DeleteObject(h);
    else
        GlobalFree(h);
}

// The result points into the vector, so adding or erasing an entry makes it invalid.
Entry *FindEntry(UINT format) {
    for (Entry &e : Cb().data)
        if (e.format == format)
            return &e;
    return nullptr;
}

// A held format whose handle is still good (a stale one is forgotten).
Entry *LiveEntry(UINT format) {
    Entry *e = FindEntry(format);
    if (e && !HandleAlive(e->format, e->h)) {
        auto &d = Cb().data;
        // Erased without freeing, because the handle no longer names a live object.
        d.erase(d.begin() + (e - d.data()));
        return nullptr;
    }
    return e;
}

// With onlyMade, an entry the program set itself stays and only a conversion is dropped.
void DropEntry(UINT format, bool onlyMade) {
    auto &d = Cb().data;
    for (auto it = d.begin(); it != d.end(); ++it) {
        if (it->format == format && (!onlyMade || it->made)) {
            FreeHandle(it->format, it->h);
            d.erase(it);
            return;
        }
    }
}

void FreeAll() {
    for (const Entry &e : Cb().data)
        FreeHandle(e.format, e.h);
    Cb().data.clear();
}

// Text another program put on the desktop replaces what the clipboard held, as a copy
// there would on the original platform.
void SyncFromDesktop() {
    std::string text;
    // Empty desktop text is treated the same as none.
    bool have = DesktopGetClipboardText(text) && !text.empty();
    PlatLock lock(PlatMutex());
    ClipState &s = Cb();
    if (!have) {
        // The desktop text is gone, so its converted copy goes too; pictures and other formats the
        // program set stay.
        if (s.foreign) {
            DropEntry(CF_TEXT, true);
            s.foreign = false;
        }
        return;
    }
    // Text this layer put there itself comes back unchanged here, and the held handles survive.
    // The same early return keeps a foreign text's converted handle across repeated opens.
    if (s.knownValid && text == s.knownDesktop)
        return;
    FreeAll();
    s.owner = 0;
    s.foreign = true;
    s.foreignText = text;
    s.knownDesktop = text;
    s.knownValid = true;
}

std::vector<UINT> AvailableFormats() {
    std::vector<UINT> r;
    ClipState &s = Cb();
    // LiveEntry erases a stale entry, which moves the next one into slot i, so i advances only
    // past a live one.
    for (size_t i = 0; i < s.data.size();) {
        UINT f = s.data[i].format;
        if (LiveEntry(f)) {
            r.push_back(f);
            i++;
        }
    }
    auto has = [&r](UINT f) { return std::find(r.begin(), r.end(), f) != r.end(); };
    if (s.foreign && !has(CF_TEXT))
        r.push_back(CF_TEXT);
    // Derivable formats come after the held ones: a lone CF_DIB lists as 8, 2. The conversion is
    // not tried here.
    if (has(CF_BITMAP) && !has(CF_DIB))
        r.push_back(CF_DIB);
    else if (has(CF_DIB) && !has(CF_BITMAP))
        r.push_back(CF_BITMAP);
    return r;
}

// Line ends: CR LF in the program's text, LF on the desktop.
std::string DesktopLines(const std::string &t) {
    std::string r;
    // Only a CR directly before an LF is dropped: "a\r\nb\rc" becomes "a\nb\rc".
    for (size_t i = 0; i < t.size(); i++)
        if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n'))
            r += t[i];
    return r;
}

std::string ProgramLines(const std::string &t) {
    std::string r;
    for (size_t i = 0; i < t.size(); i++) {
        // An LF that already has its CR is left alone, so "a\nb\r\nc" becomes "a\r\nb\r\nc" with
        // no doubled CR.
        if (t[i] == '\n' && (i == 0 || t[i - 1] != '\r'))
            r += '\r';
        r += t[i];
    }
    return r;
}

HGLOBAL TextBlock(const std::string &bytes) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    if (!g)
        return 0;
    auto *p = static_cast<char *>(GlobalLock(g));
    std::memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = 0;
    GlobalUnlock(g);
    return g;
}

std::string BlockText(HGLOBAL g) {
    size_t n = GlobalSize(g);
    auto *p = static_cast<const char *>(GlobalLock(g));
    std::string r;
    if (p)
        r.assign(p, strnlen(p, n));
    GlobalUnlock(g);
    return r;
}

// A bottom-up 32-bit DIB of the bitmap.
HGLOBAL DibFromBitmap(HBITMAP bmp) {
    BITMAP bm{};
    if (!GetObjectA(bmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return 0;
    // 32-bit rows need no padding: a 10 x 5 bitmap takes 200 bytes after the header.
    size_t bits = size_t(bm.bmWidth) * size_t(bm.bmHeight) * 4;
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + bits);
    if (!g)
        return 0;
    auto *p = static_cast<uint8_t *>(GlobalLock(g));
    BITMAPINFOHEADER hdr{};
    hdr.biSize = sizeof hdr;
    hdr.biWidth = bm.bmWidth;
    hdr.biHeight = bm.bmHeight;
    hdr.biPlanes = 1;
    hdr.biBitCount = 32;
    hdr.biCompression = BI_RGB;
    hdr.biSizeImage = DWORD(bits);
    std::memcpy(p, &hdr, sizeof hdr);
    BITMAPINFO bmi{};
    bmi.bmiHeader = hdr;
    HDC dc = CreateCompatibleDC(0);
    int lines = GetDIBits(dc, bmp, 0, UINT(bm.bmHeight), p + sizeof hdr, &bmi, DIB_RGB_COLORS);
    DeleteDC(dc);
    GlobalUnlock(g);
    // A partial read is discarded, so callers get a complete picture or 0.
    if (lines != bm.bmHeight) {
        GlobalFree(g);
        return 0;
    }
    return g;
}

// A bitmap of the display's depth from a 24- or 32-bit uncompressed DIB; 0 when the
// block is short or holds another layout.
HBITMAP BitmapFromDib(HGLOBAL g) {
    size_t size = GlobalSize(g);
    const auto *p = static_cast<const uint8_t *>(GlobalLock(g));
    if (!p)
        return 0;
    HBITMAP bmp = 0;
    BITMAPINFOHEADER hdr{};
    if (size >= sizeof hdr) {
        std::memcpy(&hdr, p, sizeof hdr);
        // Widened before negating, because the lowest 32-bit height has no positive 32-bit
        // counterpart.
        int64_t w = hdr.biWidth, h = hdr.biHeight < 0 ? -int64_t(hdr.biHeight) : int64_t(hdr.biHeight);
        // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
        // bytes.
        int64_t row = (w * hdr.biBitCount + 31) / 32 * 4;
        // The pixels start after the header, whatever its declared size, and any colour table.
        int64_t offset = int64_t(hdr.biSize) + int64_t(hdr.biClrUsed) * 4;
        bool ok = hdr.biSize >= sizeof hdr && hdr.biSize <= size && hdr.biClrUsed <= 256 &&
                  hdr.biCompression == BI_RGB && (hdr.biBitCount == 24 || hdr.biBitCount == 32) && w > 0 &&
                  w <= 65535 && h > 0 && h <= 65535 && offset + row * h <= int64_t(size);
        if (ok) {
            HDC screen = GetDC(0);
            bmp = CreateCompatibleBitmap(screen, int(w), int(h));
            ReleaseDC(0, screen);
            BITMAPINFO bmi{};
            bmi.bmiHeader = hdr;
            // Only the plain header was copied, so a longer declared size must not be passed on.
            // The height keeps its sign, which carries the row order to SetDIBits.
            bmi.bmiHeader.biSize = sizeof hdr;
            if (bmp && SetDIBits(0, bmp, 0, UINT(h), p + offset, &bmi, DIB_RGB_COLORS) != int(h)) {
                DeleteObject(bmp);
                bmp = 0;
            }
        }
    }
    GlobalUnlock(g);
    return bmp;
}

} // namespace

void ClipboardResetForTests() {
    PlatLock lock(PlatMutex());
    // The handles must be freed before the state is overwritten, or nothing would refer to them
    // any more.
    FreeAll();
    Cb() = ClipState{};
}

} // namespace plat

using namespace plat;

BOOL OpenClipboard(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd))
        return FALSE;
    {
        PlatLock lock(PlatMutex());
        ClipState &s = Cb();
        // Checked before syncing, since a sync may free handles the current opener is using.
        // Reopening by the same window succeeds but is not counted: one CloseClipboard closes it.
        if (s.open)
            return s.openBy == hwnd ? TRUE : FALSE;
    }
    SyncFromDesktop();
    PlatLock lock(PlatMutex());
    ClipState &s = Cb();
    // Another thread may have opened it while the lock was released for the sync.
    if (s.open)
        return s.openBy == hwnd ? TRUE : FALSE;
    s.open = true;
    s.openBy = hwnd;
    return TRUE;
}

BOOL CloseClipboard() {
    PlatLock lock(PlatMutex());
    ClipState &s = Cb();
    if (!s.open)
        return FALSE;
    // Data and owner outlive the close.
    s.open = false;
    s.openBy = 0;
    return TRUE;
}

BOOL EmptyClipboard() {
    std::string desk;
    bool have = DesktopGetClipboardText(desk);
    PlatLock lock(PlatMutex());
    ClipState &s = Cb();
    if (!s.open)
        return FALSE;
    FreeAll();
    s.owner = s.openBy;
    s.foreign = false;
    // The desktop keeps its text, so it is recorded here; otherwise the next open would take it
    // for a new copy and bring it back.
    s.knownDesktop = have ? desk : std::string();
    s.knownValid = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    std::string utf8;
    {
        PlatLock lock(PlatMutex());
        ClipState &s = Cb();
        if (!s.open || format == 0 || !HandleAlive(format, data))
            return 0;
        if (Entry *e = FindEntry(format)) {
            // Setting the same handle again must not free the data being handed over.
            if (e->h != data)
                FreeHandle(e->format, e->h);
            e->h = data;
            // A converted entry overwritten by the program becomes its own, so later picture
            // changes no longer drop it.
            e->made = false;
        } else {
            s.data.push_back(Entry{format, data, false});
        }
        // A conversion made from the picture that was there before is stale now.
        if (format == CF_BITMAP)
            DropEntry(CF_DIB, true);
        else if (format == CF_DIB)
            DropEntry(CF_BITMAP, true);
        if (format != CF_TEXT)
            return data;
        s.foreign = false;
        utf8 = CodePageToUtf8(BlockText(data));
    }
    std::string desk = DesktopLines(utf8);
    // A failed desktop write still leaves the data accepted here, and knownDesktop keeps its
    // earlier value.
    if (!DesktopSetClipboardText(desk))
        return data;
    PlatLock lock(PlatMutex());
    Cb().knownDesktop = desk;
    Cb().knownValid = true;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    PlatLock lock(PlatMutex());
    ClipState &s = Cb();
    if (!s.open)
        return 0;
    if (Entry *e = LiveEntry(format))
        return e->h;
    HANDLE made = 0;
    if (format == CF_TEXT && s.foreign) {
        made = TextBlock(Utf8ToCodePage(ProgramLines(s.foreignText)));
    } else if (format == CF_DIB) {
        if (Entry *b = LiveEntry(CF_BITMAP))
            made = DibFromBitmap(b->h);
    } else if (format == CF_BITMAP) {
        if (Entry *d = LiveEntry(CF_DIB))
            made = BitmapFromDib(d->h);
    }
    // A failed conversion is not stored, so a later call tries again.
    if (made)
        s.data.push_back(Entry{format, made, true});
    return made;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    bool open;
    {
        PlatLock lock(PlatMutex());
        open = Cb().open;
    }
    // Skipped while open, so that asking cannot free data the opener is working with.
    if (!open)
        SyncFromDesktop();
    PlatLock lock(PlatMutex());
    std::vector<UINT> f = AvailableFormats();
    return std::find(f.begin(), f.end(), format) != f.end();
}

int CountClipboardFormats() {
    PlatLock lock(PlatMutex());
    return int(AvailableFormats().size());
}

UINT EnumClipboardFormats(UINT format) {
    PlatLock lock(PlatMutex());
    if (!Cb().open)
        return 0;
    std::vector<UINT> f = AvailableFormats();
    if (format == 0)
        return f.empty() ? 0 : f[0];
    auto it = std::find(f.begin(), f.end(), format);
    // With formats 2 and 8 held, 0 gives 2, 2 gives 8 and 8 gives 0. A format not in the list also
    // ends the walk.
    return (it == f.end() || it + 1 == f.end()) ? 0 : *(it + 1);
}

HWND GetClipboardOwner() {
    PlatLock lock(PlatMutex());
    HWND o = Cb().owner;
    // A handle that no longer names a window is reported as 0.
    return Wnd(o) ? o : 0;
}

HWND GetOpenClipboardWindow() {
    PlatLock lock(PlatMutex());
    return Cb().open ? Cb().openBy : 0;
}
