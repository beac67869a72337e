// Cursors: standard shapes, named cursor images drawn in code, the current cursor and
// the display counter.
#include "platform/user/cursor.h"

#include <strings.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/desktop_link.h"
#include "platform/kernel/handles.h"
#include "platform/user/window_internal.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Holds cursors in a handle table and, under PlatMutex, which one is current and how often it was
// shown or hidden. Standard ids and named images get a handle on first load that later loads
// share, while CreateCursor makes separate ones that DestroyCursor can free. A change in what the
// pointer looks like raises a serial, and CurrentCursorLook returns the look together with that
// serial. SyncOsCursor is called after the lock is released.
constexpr int kStockIds[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                             32644, 32645, 32646, 32648, 32649, 32650};
constexpr int kArrowId = 32512;

// Either a standard shape, with a non-zero stockId and no pixels, or an image in argb with its
// size and hot spot.
struct CursorObj {
    int stockId = 0;
    bool shared = true; // loaded: lives as long as the process
    // Taken from a counter that is never set back, so no two cursors share a key.
    uint64_t key = 0;
    int w = 0, h = 0, hotX = 0, hotY = 0;
    std::vector<uint32_t> argb;
};

// Loaded cursors live as long as the process, so the table is never torn down.
HandleTable<CursorObj, HKind::Cursor> &Cursors() {
    static auto *t = new HandleTable<CursorObj, HKind::Cursor>;
    return *t;
}

struct NamedCursor {
    std::string name;
    int w, h, hotX, hotY;
    std::vector<uint32_t> argb;
    HCURSOR loaded = 0; // made on the first load
};

// Under PlatMutex.
struct CursorState {
    std::unordered_map<int, HCURSOR> stock;
    std::vector<NamedCursor> named;
    // Separate from started, so a test reset brings back the arrow without registering the
    // built-in images again over replacements.
    bool builtIns = false;
    bool started = false;
    HCURSOR current = 0;
    int showCount = 0;
    uint64_t serial = 1;
    uint64_t nextKey = 1;
};

CursorState &St() {
    static CursorState s;
    return s;
}

HCURSOR AddCursor(CursorObj *c) {
    c->key = St().nextKey++;
    return Cursors().Add(c);
}

HCURSOR StockCursor(int id) {
    CursorState &s = St();
    auto it = s.stock.find(id);
    if (it != s.stock.end())
        return it->second;
    auto *c = new CursorObj;
    c->stockId = id;
    HCURSOR h = AddCursor(c);
    // A failed add is not remembered, so the next request tries again.
    if (h)
        s.stock[id] = h;
    return h;
}

// Cursor images from rows of characters: 'B' black, 'W' white, anything else clear.
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

// The target must be 32 pixels wide. Each row ends at its terminator, so rows may differ in
// length, and clear characters leave the pixel beneath as it was.
void Paint(std::vector<uint32_t> &px, int x0, int y0, const char *const *rows, int count) {
    for (int y = 0; y < count; y++)
        for (int x = 0; rows[y][x]; x++) {
            char c = rows[y][x];
            if (c == 'B' || c == 'W')
                px[size_t((y0 + y) * 32 + x0 + x)] = c == 'B' ? kBlack : kWhite;
        }
}

const char *const kArrow[] = {
    "B",         "BB",        "BWB",        "BWWB",        "BWWWB",     "BWWWWB",   "BWWWWWB",
    "BWWWWWWB",  "BWWWWWWWB", "BWWWWWWWWB", "BWWWWWBBBBB", "BWWBWWB",   "BWB BWWB", "BB  BWWB",
    "B    BWWB", "     BWWB", "      BWWB", "      BWWB",  "       BB",
};

// A drag-copy pointer: the arrow with a small box holding a '+'.
std::vector<uint32_t> CopyCursorImage() {
    std::vector<uint32_t> px(32 * 32, 0);
    Paint(px, 0, 0, kArrow, int(std::size(kArrow)));
    static const char *const kBox[] = {
        "BBBBBBBBBBB", "BWWWWWWWWWB", "BWWWWWWWWWB", "BWWWWBWWWWB", "BWWWWBWWWWB", "BWWBBBBBWWB",
        "BWWWWBWWWWB", "BWWWWBWWWWB", "BWWWWWWWWWB", "BWWWWWWWWWB", "BBBBBBBBBBB",
    };
    // The 11 x 11 box at (12, 18) ends at column 22 and row 28, inside the 32 x 32 image.
    Paint(px, 12, 18, kBox, int(std::size(kBox)));
    return px;
}

// A thin crosshair: one black line each way with white edges, open in the middle.
std::vector<uint32_t> CrossCursorImage() {
    std::vector<uint32_t> px(32 * 32, 0);
    // Only 31 of the 32 pixels are used, so 15 is the exact middle, matching the hot spot. Each
    // arm covers 0 to 12 and 18 to 30, and the gap keeps the white edges of one line off the
    // other.
    for (int i = 0; i < 31; i++) {
        if (i >= 13 && i <= 17)
            continue;
        px[size_t(15 * 32 + i)] = kBlack;
        px[size_t(14 * 32 + i)] = px[size_t(16 * 32 + i)] = kWhite;
        px[size_t(i * 32 + 15)] = kBlack;
        px[size_t(i * 32 + 14)] = px[size_t(i * 32 + 16)] = kWhite;
    }
    return px;
}

void AddNamed(const std::string &name, int w, int h, int hotX, int hotY, std::vector<uint32_t> argb) {
    CursorState &s = St();
    for (NamedCursor &n : s.named) {
        if (strcasecmp(n.name.c_str(), name.c_str()) == 0) {
            // Replaced in place with no loaded handle, so the next load makes a new cursor;
            // handles given out earlier keep the old image.
            n = NamedCursor{name, w, h, hotX, hotY, std::move(argb), 0};
            return;
        }
    }
    s.named.push_back(NamedCursor{name, w, h, hotX, hotY, std::move(argb), 0});
}

void EnsureStarted() {
    CursorState &s = St();
    if (!s.builtIns) {
        s.builtIns = true;
        AddNamed("CopyCursor", 32, 32, 0, 0, CopyCursorImage());
        AddNamed("CrossCursor", 32, 32, 15, 15, CrossCursorImage());
    }
    if (!s.started) {
        s.started = true;
        s.current = StockCursor(kArrowId);
    }
}

bool IsStockId(uintptr_t id) {
    for (int s : kStockIds)
        if (uintptr_t(s) == id)
            return true;
    return false;
}

void Changed() {
    St().serial++;
}

} // namespace

uint64_t CursorSerial() {
    PlatLock lock(PlatMutex());
    return St().serial;
}

uint64_t CurrentCursorLook(CursorLook &out) {
    PlatLock lock(PlatMutex());
    EnsureStarted();
    CursorState &s = St();
    // Cleared first, so no pixels of an earlier look remain when there is no cursor.
    out = CursorLook{};
    CursorObj *c = Cursors().Get(s.current);
    // Needs both a valid current cursor and a counter of at least 0.
    out.visible = c && s.showCount >= 0;
    if (c) {
        out.stockId = c->stockId;
        out.key = c->key;
        out.w = c->w;
        out.h = c->h;
        out.hotX = c->hotX;
        out.hotY = c->hotY;
        out.argb = c->argb;
    }
    return s.serial;
}

void SetDefaultCursorFor(HWND h, int hitTest) {
    HCURSOR c = 0;
    // The client area uses the window class's cursor, and higher hit codes, such as borders and
    // caption, use the arrow. Lower codes leave c at 0, and the current cursor then stays, as it
    // does for a class without one.
    if (hitTest == HTCLIENT) {
        c = HCURSOR(GetClassLongA(h, GCL_HCURSOR));
    } else if (hitTest > HTCLIENT) {
        PlatLock lock(PlatMutex());
        EnsureStarted();
        c = StockCursor(kArrowId);
    }
    if (c)
        SetCursor(c);
}

void CursorResetForTests() {
    {
        PlatLock lock(PlatMutex());
        CursorState &s = St();
        // Makes EnsureStarted choose the arrow again; registered names and loaded handles remain.
        s.started = false;
        s.showCount = 0;
        EnsureStarted();
        Changed();
    }
    SyncOsCursor();
}

} // namespace plat

using namespace plat;

BOOL RegisterCursorResource(LPCSTR name, int width, int height, int hotX, int hotY, const uint32_t *argb) {
    // The integer-id test must come before name[0], because such an id is not a readable address.
    if (!name || IS_INTRESOURCE(name) || !name[0] || !argb || width <= 0 || height <= 0 || width > 256 ||
        height > 256 || hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        return FALSE;
    std::vector<uint32_t> px(argb, argb + size_t(width) * size_t(height));
    PlatLock lock(PlatMutex());
    // The built-in images must be registered first; otherwise a later start would overwrite a
    // program's own "CopyCursor" or "CrossCursor".
    EnsureStarted();
    AddNamed(name, width, height, hotX, hotY, std::move(px));
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    if (!name)
        return 0;
    PlatLock lock(PlatMutex());
    EnsureStarted();
    if (IS_INTRESOURCE(name))
        return IsStockId(uintptr_t(name)) ? StockCursor(int(uintptr_t(name))) : 0;
    for (NamedCursor &n : St().named) {
        if (strcasecmp(n.name.c_str(), name) != 0)
            continue;
        // The first load after registration finds no valid handle and creates the cursor; later
        // loads return that one.
        if (!Cursors().Get(n.loaded)) {
            auto *c = new CursorObj;
            c->w = n.w;
            c->h = n.h;
            c->hotX = n.hotX;
            c->hotY = n.hotY;
            c->argb = n.argb;
            n.loaded = AddCursor(c);
        }
        return n.loaded;
    }
    return 0;
}

HCURSOR CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height, const void *andMask,
                     const void *xorMask) {
    if (!andMask || !xorMask || width <= 0 || height <= 0 || width > 256 || height > 256)
        return 0;
    auto *c = new CursorObj;
    c->shared = false;
    c->w = width;
    c->h = height;
    // A hot spot outside the image is moved to the nearest edge pixel rather than refused.
    c->hotX = std::clamp(hotX, 0, width - 1);
    c->hotY = std::clamp(hotY, 0, height - 1);
    c->argb.assign(size_t(width) * size_t(height), 0);
    // Mask rows are padded to 16 bits: a width of 17 gives (17 + 15) / 16 * 2 = 4 bytes.
    int stride = ((width + 15) / 16) * 2;
    auto *a = static_cast<const uint8_t *>(andMask);
    auto *x = static_cast<const uint8_t *>(xorMask);
    for (int y = 0; y < height; y++)
        for (int i = 0; i < width; i++) {
            size_t byte = size_t(y) * size_t(stride) + size_t(i / 8);
            // The highest bit is the leftmost pixel: i = 10 reads bit 5 of the row's second byte.
            int bit = 7 - (i % 8);
            bool andBit = (a[byte] >> bit) & 1, xorBit = (x[byte] >> bit) & 1;
            if (andBit && !xorBit)
                continue; // transparent
            c->argb[size_t(y * width + i)] = (!andBit && xorBit) ? kWhite : kBlack;
        }
    PlatLock lock(PlatMutex());
    return AddCursor(c);
}

BOOL DestroyCursor(HCURSOR cursor) {
    PlatLock lock(PlatMutex());
    CursorObj *c = Cursors().Get(cursor);
    if (!c)
        return FALSE;
    // Other loads of the same shape may hold this handle, so it is left alone while the call still
    // reports success.
    if (c->shared)
        return TRUE;
    if (St().current == cursor)
        return FALSE; // in use
    Cursors().Free(cursor);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR prev;
    {
        PlatLock lock(PlatMutex());
        EnsureStarted();
        // 0 passes this test, as it is the way to have no cursor.
        if (cursor && !Cursors().Get(cursor))
            return 0;
        CursorState &s = St();
        prev = s.current;
        // Setting the current cursor again changes no serial and skips the OS update.
        if (prev == cursor)
            return prev;
        s.current = cursor;
        Changed();
    }
    SyncOsCursor();
    return prev;
}

HCURSOR GetCursor() {
    PlatLock lock(PlatMutex());
    EnsureStarted();
    return St().current;
}

int ShowCursor(BOOL show) {
    int count;
    {
        PlatLock lock(PlatMutex());
        EnsureStarted();
        CursorState &s = St();
        bool was = s.showCount >= 0;
        s.showCount += show ? 1 : -1;
        count = s.showCount;
        // Only crossing between -1 and 0 alters what is seen: 0 to -1 raises the serial, -1 to -2
        // does not.
        if (was != (count >= 0))
            Changed();
    }
    SyncOsCursor();
    return count;
}
