// Animation data files: the frames of an animation document rendered at the play size, the
// background and first image whole, then per frame only the rectangles of the grouped
// (moving) objects.
//
// Only the written rectangles' pixels reach the file, so a frame after the first restores
// and redraws just those rectangles: the frame surface keeps its pixels from frame to frame,
// each rectangle is put back from the cached first image, and only the objects that reach
// the rectangles are drawn (with the device clipped to them when a still object would
// otherwise be drawn whole). What lies outside the rectangles is never read, and a pixel's
// drawing reads only that pixel, so what was left there does not matter.
#include "playout/anim_data.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "core/shell/progress.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/play_dump.h"
#include "playout/prepare.h"
#include "render/chain_walkers.h"
#include "render/surfaces.h"

namespace {

constexpr char kProductName[] = "Orvane Tavirex";
constexpr uint32_t kBytesPerPixel = 4;
// The fourth byte of a device pixel is the fills' transparency, not part of the picture.
constexpr uint32_t kPixelMask = 0x00FFFFFFu;
constexpr uint16_t kGroupBits = 0x7FE; // groups 1..10

// The background cached between the frames of one file, and the surface frames are drawn on.
struct FrameCache {
    int w = 0, h = 0;
    bool cached = false;         // `first` holds the background, then the first image
    std::vector<uint32_t> first; // w x h device pixels
    HDC dc = 0;                  // memory DC holding `bitmap`
    HBITMAP bitmap = 0;          // w x h 32-bit top-down section
    HGDIOBJ previous = 0;        // what the DC held before
    uint32_t *pixels = nullptr;  // the section's pixels, w per row
    // Words on their way to the file, written in one piece; grown without being cleared.
    std::unique_ptr<uint32_t[]> out;
    size_t outSize = 0, outCapacity = 0;
};
FrameCache g_cache;

void ReleaseSurface() {
    if (g_cache.dc) {
        SelectObject(g_cache.dc, g_cache.previous);
        DeleteDC(g_cache.dc);
    }
    if (g_cache.bitmap)
        DeleteObject(g_cache.bitmap);
    g_cache.dc = 0;
    g_cache.bitmap = 0;
    g_cache.previous = 0;
    g_cache.pixels = nullptr;
}

// The frame surface of w x h, made (or made again at another size) like the reference.
bool EnsureSurface(HDC reference, int w, int h) {
    if (g_cache.dc && g_cache.w == w && g_cache.h == h)
        return true;
    DiscardAnimationBackground();
    HDC dc = CreateCompatibleDC(reference);
    if (!dc)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, 0, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        DeleteDC(dc);
        return false;
    }
    g_cache.dc = dc;
    g_cache.bitmap = bitmap;
    g_cache.previous = SelectObject(dc, bitmap);
    g_cache.pixels = static_cast<uint32_t *>(bits);
    g_cache.w = w;
    g_cache.h = h;
    return true;
}

bool Put(FILE *file, const void *data, size_t bytes) {
    return bytes == 0 || std::fwrite(data, 1, bytes, file) == bytes;
}
bool PutU32(FILE *file, uint32_t value) {
    return Put(file, &value, sizeof value);
}
bool PutI32(FILE *file, int32_t value) {
    return Put(file, &value, sizeof value);
}

// Room for count more words to gather; null when memory is short.
uint32_t *GatherRoom(size_t count) {
    FrameCache &c = g_cache;
    if (c.outSize + count > c.outCapacity) {
        size_t capacity = c.outCapacity ? c.outCapacity : 4096;
        while (capacity < c.outSize + count)
            capacity *= 2;
        std::unique_ptr<uint32_t[]> grown(new (std::nothrow) uint32_t[capacity]);
        if (!grown)
            return nullptr;
        if (c.outSize)
            std::memcpy(grown.get(), c.out.get(), c.outSize * sizeof(uint32_t));
        c.out = std::move(grown);
        c.outCapacity = capacity;
    }
    uint32_t *at = c.out.get() + c.outSize;
    c.outSize += count;
    return at;
}
// Words gathered for the file: one write per image or frame rather than one per row. A word
// that finds no room fails the write that follows.
bool g_gatherFailed = false;
void Gather(uint32_t word) {
    if (uint32_t *to = GatherRoom(1))
        *to = word;
    else
        g_gatherFailed = true;
}
// Pixels of one row span as 0x00RRGGBB.
void GatherPixels(const uint32_t *row, size_t count) {
    uint32_t *to = GatherRoom(count);
    if (!to) {
        g_gatherFailed = true;
        return;
    }
    for (size_t i = 0; i < count; i++)
        to[i] = row[i] & kPixelMask;
}
bool PutGathered(FILE *file) {
    const bool ok = !g_gatherFailed && Put(file, g_cache.out.get(), g_cache.outSize * sizeof(uint32_t));
    g_cache.outSize = 0;
    g_gatherFailed = false;
    return ok;
}

bool PutWholeSurface(FILE *file) {
    GatherPixels(g_cache.pixels, size_t(g_cache.w) * size_t(g_cache.h));
    return PutGathered(file);
}

bool PutHead(FILE *file, int w, int h, int32_t speedWord) {
    char line[kAnimationDataLineBytes] = {};
    std::snprintf(line, sizeof line, kAnimationDataLineFormat, kProductName);
    return Put(file, line, sizeof line) && PutU32(file, static_cast<uint32_t>(w)) &&
           PutU32(file, static_cast<uint32_t>(h)) && PutU32(file, kBytesPerPixel) && PutI32(file, speedWord);
}

// Draws the page's objects onto the frame surface, none of their effects played; the
// rectangle (inclusive, or null for the whole page) only decides which objects are met.
void DrawObjects(PageRecord *page, const RECT *area, bool ungroupedOnly) {
    HGLOBAL head = page->objectHead;
    if (!head)
        return;
    // The culling test takes the clip's left and top as lying outside it.
    RECT cull{};
    const RECT *clip = nullptr;
    if (area) {
        cull = RECT{area->left - 1, area->top - 1, area->right, area->bottom};
        clip = &cull;
    }
    const int32_t fullRedraw = DirtyRects.fullRedraw;
    const int pendingEffect = PendingEffectFlag;
    DirtyRects.fullRedraw = 1;
    PendingEffectFlag = 0;
    HDC dc = g_cache.dc;
    if (ungroupedOnly) {
        RenderStaticUngroupedObjectsUpTo(dc, clip, head, head, head, 1, 1);
        if (PendingEffectFlag)
            RenderEffectUngroupedObjectsUpTo(dc, clip, head, head, head, 1, 1, 0);
    } else {
        RenderStaticObjectsUpTo(dc, clip, head, head, head, 1, 1);
        if (PendingEffectFlag)
            RenderEffectObjectsUpTo(dc, clip, head, head, head, 1, 1, 0);
    }
    DirtyRects.fullRedraw = fullRedraw;
    PendingEffectFlag = pendingEffect;
}

// The page's background made on a frame without a cached one: black, then its picture.
void MakeBackground(PageRecord *page) {
    FillRectSolidPattern(g_cache.dc, nullptr, 0);
    DrawPageBackgroundPicture(g_cache.dc, page);
    g_cache.first.assign(g_cache.pixels, g_cache.pixels + size_t(g_cache.w) * size_t(g_cache.h));
    g_cache.cached = true;
}

void RestoreFromCache(const RECT &r) {
    const size_t w = size_t(g_cache.w);
    const size_t span = size_t(r.right - r.left + 1);
    for (LONG y = r.top; y <= r.bottom; y++) {
        const size_t at = size_t(y) * w + size_t(r.left);
        std::memcpy(g_cache.pixels + at, g_cache.first.data() + at, span * sizeof(uint32_t));
    }
}

void GatherRectangle(uint32_t index, const RECT &r) {
    Gather(index);
    Gather(static_cast<uint32_t>(r.left));
    Gather(static_cast<uint32_t>(r.top));
    Gather(static_cast<uint32_t>(r.right));
    Gather(static_cast<uint32_t>(r.bottom));
    const size_t span = size_t(r.right - r.left + 1);
    for (LONG y = r.top; y <= r.bottom; y++)
        GatherPixels(g_cache.pixels + size_t(y) * size_t(g_cache.w) + size_t(r.left), span);
}

// True when an object outside the groups overlaps a rectangle: drawn whole it would only
// cost time beyond the rectangles, so the device is clipped to them. The grouped objects lie
// within the rectangles (or off the frame) and need no clip.
bool StillObjectOverlaps(HGLOBAL head, const std::vector<RECT> &rects) {
    for (HGLOBAL handle : ChainHandles(head)) {
        LockedBlock<ObjectRecord> o(handle);
        if (!o || (o->groupMask & kGroupBits))
            continue;
        RECT r;
        GetObjectRect(o.get(), &r);
        for (const RECT &c : rects)
            if (r.left <= c.right && r.right >= c.left && r.top <= c.bottom && r.bottom >= c.top)
                return true;
    }
    return false;
}

// The changed rectangles of the frame: restored from the first image, the objects drawn
// over them, their pixels written, then the closing u32 0.
bool PutChangedRectangles(FILE *file, PageRecord *page, int w, int h) {
    const std::vector<RECT> rects = AnimationChangedRectangles(page->objectHead, w, h);
    if (!rects.empty()) {
        RECT bounds = rects[0];
        const bool clip = StillObjectOverlaps(page->objectHead, rects);
        HRGN region = 0;
        for (const RECT &r : rects) {
            RestoreFromCache(r);
            bounds.left = r.left < bounds.left ? r.left : bounds.left;
            bounds.top = r.top < bounds.top ? r.top : bounds.top;
            bounds.right = r.right > bounds.right ? r.right : bounds.right;
            bounds.bottom = r.bottom > bounds.bottom ? r.bottom : bounds.bottom;
            if (!clip)
                continue;
            // A rectangle without rows adds nothing (the region's right and bottom are outside).
            HRGN part = CreateRectRgn(r.left, r.top, r.right + 1, r.bottom >= r.top ? r.bottom + 1 : r.top);
            if (!region) {
                region = part;
            } else if (part) {
                CombineRgn(region, region, part, RGN_OR);
                DeleteObject(part);
            }
        }
        // Without the region the objects are drawn whole: slower, the same pixels in the
        // rectangles.
        if (region)
            SelectClipRgn(g_cache.dc, region);
        DrawObjects(page, &bounds, false);
        if (region) {
            SelectClipRgn(g_cache.dc, 0);
            DeleteObject(region);
        }
    }
    uint32_t index = 1;
    for (const RECT &r : rects)
        GatherRectangle(index++, r);
    Gather(0);
    return PutGathered(file);
}

bool ReadAllFd(int fd, void *data, size_t bytes) {
    auto *p = static_cast<uint8_t *>(data);
    while (bytes > 0) {
        const int got = _read(fd, p, bytes > 65536 ? 65536u : static_cast<unsigned>(bytes));
        if (got <= 0)
            return false;
        p += got;
        bytes -= size_t(got);
    }
    return true;
}

// The animation document's head up to its frame count: the speed word and the count n.
bool ReadAnimationHead(int fd, int32_t *speedWord, uint32_t *frames) {
    if (!ReadDocumentHeader(fd) && _lseek(fd, 0, SEEK_SET) != 0)
        return false;
    DocSettingsRecord settings;
    if (!ReadAllFd(fd, &settings, sizeof settings))
        return false;
    PageRecord &d = settings.defaultPage;
    d.objectHead = d.animationPath = d.thumbnail = 0;
    d.backgroundSound.fileName = 0;
    // The effect set's name fields as read say which names follow.
    const bool names = ReadEffectSetNames(&d.effects, fd) > 0;
    FreeEffectSetSounds(&d.effects);
    DocPlaySettings play;
    if (!names || !ReadDocPlaySettings(fd, &play) || !ReadAllFd(fd, frames, sizeof *frames) ||
        *frames > kDocMaxPages)
        return false;
    *speedWord = static_cast<int16_t>(settings.animationPanelValue);
    return true;
}

// Takes one waiting message: 1 when it was a key-down of Esc.
bool EscTaken() {
    MSG msg;
    if (!PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        // The quit belongs to the main loop.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    return msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE;
}

// The version words and marks of the document being edited, which the readers replace.
struct ReaderState {
    int major = DocumentVersionMajor, minor = DocumentVersionMinor;
    int oldLayout = DocumentOldLayout, animationFile = DocumentAnimationFile;
    int preparing = PreparingPlayFiles;
    int modified = PageModified;              // reading a frame marks the page store's page modified
    ReaderState() { PreparingPlayFiles = 1; } // the edit document's password stays its own
    ~ReaderState() {
        PageModified = modified;
        DocumentVersionMajor = major;
        DocumentVersionMinor = minor;
        DocumentOldLayout = oldLayout;
        DocumentAnimationFile = animationFile;
        PreparingPlayFiles = preparing;
    }
};

} // namespace

std::vector<RECT> AnimationChangedRectangles(HGLOBAL objectHead, int w, int h) {
    std::vector<RECT> grouped;
    RECT u{};
    uint64_t sum = 0;
    int count = 0;
    for (HGLOBAL handle : ChainHandles(objectHead)) {
        LockedBlock<ObjectRecord> o(handle);
        if (!o || !(o->groupMask & kGroupBits))
            continue;
        RECT r;
        GetObjectRect(o.get(), &r);
        grouped.push_back(r);
        if (count++ == 0) {
            u = r;
        } else {
            u.left = r.left < u.left ? r.left : u.left;
            u.top = r.top < u.top ? r.top : u.top;
            u.right = r.right > u.right ? r.right : u.right;
            u.bottom = r.bottom > u.bottom ? r.bottom : u.bottom;
        }
        // Unsigned, as the areas are kept: a rectangle turned inside out counts huge.
        sum += uint32_t(int64_t(r.right - r.left) * int64_t(r.bottom - r.top));
    }
    std::vector<RECT> out;
    if (grouped.empty())
        return out;
    const int64_t unionArea = int64_t(u.right - u.left) * int64_t(u.bottom - u.top);
    if (int64_t(sum) > unionArea || sum > uint64_t(w) * uint64_t(h))
        grouped.assign(1, u);
    for (RECT r : grouped) {
        r.left = r.left < 0 ? 0 : r.left;
        r.top = r.top < 0 ? 0 : r.top;
        r.right = r.right > w - 1 ? w - 1 : r.right;
        r.bottom = r.bottom > h - 1 ? h - 1 : r.bottom;
        // Wholly left or right of the frame: nothing of it to show, no rectangle.
        if (r.right < r.left)
            continue;
        // Wholly above or below: written with no rows.
        out.push_back(r);
    }
    return out;
}

void DiscardAnimationBackground() {
    ReleaseSurface();
    g_cache.cached = false;
    g_cache.first.clear();
    g_cache.first.shrink_to_fit();
    g_cache.out.reset();
    g_cache.outSize = g_cache.outCapacity = 0;
    g_cache.w = g_cache.h = 0;
}

int WriteAnimationFrame(HDC referenceDc, PageRecord *page, uint32_t frameNumber, FILE *file, int lastFrame,
                        int32_t speedWord) {
    if (!page || !file || frameNumber == 0)
        return 0;
    RECT pageRect;
    GetPageRect(page, &pageRect);
    const int w = pageRect.right + 1, h = pageRect.bottom + 1;
    if (w <= 0 || h <= 0 || !EnsureSurface(referenceDc, w, h))
        return 0;
    const size_t frameBytes = size_t(w) * size_t(h) * sizeof(uint32_t);
    g_cache.outSize = 0;
    g_gatherFailed = false;

    const bool first = frameNumber == 1;
    if (!g_cache.cached)
        MakeBackground(page);
    if (first) {
        std::memcpy(g_cache.pixels, g_cache.first.data(), frameBytes);
        if (!PutHead(file, w, h, speedWord) || !PutWholeSurface(file))
            return 0;
        DrawObjects(page, nullptr, true);
        if (!PutWholeSurface(file))
            return 0;
        std::memcpy(g_cache.first.data(), g_cache.pixels, frameBytes);
    }

    // The frame's words go out with its rectangles in one write.
    Gather(frameNumber);
    Gather(static_cast<uint32_t>(static_cast<int32_t>(page->effects.in.delay)));

    if (first) {
        if (ChainHasInEffect(page->objectHead))
            page->animationWord = kPlayPageHasObjects;
    } else if (!lastFrame) {
        page->animationWord = 0;
    } else if (ChainHasOutEffect(page->objectHead)) {
        page->animationWord = kPlayPageHasObjects;
    }
    const bool block = page->animationWord == kPlayPageHasObjects;

    if (first && block) {
        Gather(1);
        return PutGathered(file) && WritePageObjectBlock(file, page) ? 1 : 0;
    }
    if (!page->objectHead) {
        Gather(0);
        Gather(0);
        return PutGathered(file) ? 1 : 0;
    }
    if (block) {
        Gather(2);
        if (!PutGathered(file) || !WritePageObjectBlock(file, page))
            return 0;
    } else {
        Gather(0);
    }
    return PutChangedRectangles(file, page, w, h) ? 1 : 0;
}

int WriteAnimationDataFile(FILE *file, int animationDocument) {
    DiscardAnimationBackground();
    if (!file || animationDocument < 0)
        return kAnimationDataUnreadable;
    ReaderState reader;
    int32_t speedWord = 0;
    uint32_t frames = 0;
    if (!ReadAnimationHead(animationDocument, &speedWord, &frames) || frames == 0)
        return kAnimationDataUnreadable;

    ShowFrameProgressBar(EditCanvasWindow, 1, static_cast<int>(frames), -1, -1);
    HDC screen = GetDC(0);
    int result = kAnimationDataWritten;
    BulkTransferFlag = 1;
    for (uint32_t f = 1; f <= frames; f++) {
        UpdateFrameProgressBar(static_cast<int>(f));
        PageRecord page;
        if (ReadPageFromFile(&page, animationDocument) <= 0) {
            result = kAnimationDataUnreadable;
            break;
        }
        ConvertFollowedObjectRefs(page.objectHead, 1);
        ScalePageToPlaySize(&page);
        const int written = WriteAnimationFrame(screen, &page, f, file, f == frames ? 1 : 0, speedWord);
        FreePageContents(&page);
        FreeSound(&page.backgroundSound);
        if (!written) {
            result = kAnimationDataNotWritten;
            break;
        }
        if (EscTaken()) {
            result = kAnimationDataCancelled;
            break;
        }
    }
    BulkTransferFlag = 0;
    if (screen)
        ReleaseDC(0, screen);
    if (!PutU32(file, 0) || !PutU32(file, 1) || std::fflush(file) != 0)
        if (result == kAnimationDataWritten)
            result = kAnimationDataNotWritten;
    CloseFrameProgressBar();
    DiscardAnimationBackground();
    return result;
}
