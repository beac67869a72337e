// Video clips of video objects: opening a clip's graph over the object's rectangle,
// closing it, measuring a file's native size, and making the object's poster by running the
// clip and grabbing the screen.
#include <cstdio>
#include <cstring>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/files/image_file.h"
#include "core/settings/config.h"
#include "core/shell/error_log.h"
#include "core/shell/folders.h"
#include "media/media.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/media/media_graph.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// The render engine has its buffers.
constexpr int32_t kRenderEngineReady = 2;
// A poster waits at most this long (on the layer's clock) for the picture to move.
constexpr DWORD kPosterMoveBoundMs = 3000;
// Caps the wait in RunVideoClipForPoster at 1000 * 10 ms, which is 10 seconds.
constexpr int32_t kMaxPosterTime = 1000; // 10 ms units

bool FileExists(const char *path) {
    const DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Zeroing the handle makes a second release of the same field do nothing.
void ReleaseHandle(uint32_t &h) {
    if (h)
        MediaRelease(h);
    h = 0;
}

// Tested before data.video is touched, and covers a null object too.
bool IsVideo(const ObjectRecord *object) {
    return object && object->kind == ObjectVideo;
}

} // namespace

// The graphs live in the platform layer; at exit every one still open stops playing.
void InitializeCom() {}
void UninitializeCom() {
    MediaShutdown();
}

// Returns the block's state: 0 when nothing was opened, 1 when a graph exists but the file did not
// render, 2 when it is ready to run. A clip in state 1 also holds handles and needs
// CloseVideoClip.
int OpenVideoClip(HWND owner, ObjectRecord *object) {
    if (RenderEngineState != kRenderEngineReady || !IsVideo(object))
        return 0;
    VideoObjectData &video = object->data.video;
    // The stored path may fill its array without a terminator; the extra zero byte supplies one.
    char path[sizeof(video.path) + 1] = "";
    std::memcpy(path, video.path, sizeof(video.path));
    if (!FileExists(path)) {
        // The file may have moved into the document's video folder.
        char name[kPathBufferSize] = "";
        GetFileNamePart(name, path);
        char moved[kPathBufferSize] = "";
        const int n = std::snprintf(moved, sizeof(moved), "%s\\%s", GetDocumentVideoFolder(), name);
        // The new path must be shorter than the field, so that the stored copy keeps a terminating
        // zero.
        if (!name[0] || n <= 0 || size_t(n) >= sizeof(video.path) || !FileExists(moved))
            return 0;
        std::memset(video.path, 0, sizeof(video.path));
        std::memcpy(video.path, moved, size_t(n));
        std::memcpy(path, moved, size_t(n) + 1);
        DocumentModified = 1; // the object's path changed
    }
    VideoBlock &v = video.block;
    // Handles of a clip still open would be overwritten below and lost.
    if (v.state != 0)
        CloseVideoClip(object);
    v.ownerWindow = static_cast<uint32_t>(owner);
    v.graph = MediaCreateGraph();
    if (!v.graph)
        return static_cast<int>(v.state);
    v.state = 1;
    v.videoWindow = MediaQueryInterface(v.graph, MediaInterface::VideoWindow);
    v.mediaControl = MediaQueryInterface(v.graph, MediaInterface::MediaControl);
    v.mediaEvent = MediaQueryInterface(v.graph, MediaInterface::MediaEvent);
    v.mediaPosition = MediaQueryInterface(v.graph, MediaInterface::MediaPosition);
    if (GraphRenderFile(v.graph, path) == S_OK)
        v.state = 2;
    // The window is attached in state 1 as well, which is why CloseVideoClip detaches it for any
    // state but 0.
    if (v.videoWindow) {
        VideoWindowPutOwner(v.videoWindow, owner);
        VideoWindowPutWindowStyle(v.videoWindow, LONG(WS_POPUP));
        VideoWindowSetWindowPosition(v.videoWindow, object->x, object->y + 2, object->width, object->height);
    }
    // The owner is told the object's handle: the page may be freed before the message comes.
    if (v.mediaEvent)
        MediaEventSetNotifyWindow(v.mediaEvent, owner, kVideoGraphNotifyMessage,
                                  static_cast<LONG_PTR>(GlobalHandle(object)));
    return static_cast<int>(v.state);
}

// Returns 1 when a clip was closed and 0 when there was none, so calling it twice does no harm.
int CloseVideoClip(ObjectRecord *object) {
    if (!IsVideo(object))
        return 0;
    VideoBlock &v = object->data.video.block;
    if (v.state == 0)
        return 0;
    // DirectShow wants a video window hidden and its owner cleared before release; otherwise the
    // owner could go on receiving its messages.
    if (v.videoWindow) {
        VideoWindowPutVisible(v.videoWindow, FALSE);
        VideoWindowPutOwner(v.videoWindow, 0);
    }
    ReleaseHandle(v.videoWindow);
    ReleaseHandle(v.mediaControl);
    ReleaseHandle(v.mediaEvent);
    ReleaseHandle(v.mediaPosition);
    ReleaseHandle(v.spareInterface);
    // The graph goes last, after the interfaces that were obtained from it.
    ReleaseHandle(v.graph);
    v.state = 0;
    return 1;
}

// Renders the file in a temporary graph and reads the window rectangle it comes up with. On
// success the object's position is overwritten along with its size, so a caller that wants to keep
// the place must save x and y first.
int GetVideoNativeSize(ObjectRecord *object) {
    if (RenderEngineState != kRenderEngineReady || !IsVideo(object))
        return 0;
    VideoObjectData &video = object->data.video;
    VideoBlock &v = video.block;
    // An open clip is released rather than forgotten with the block.
    CloseVideoClip(object);
    ClearObjectVideoState(&v);
    char path[sizeof(video.path) + 1] = "";
    std::memcpy(path, video.path, sizeof(video.path));
    v.graph = MediaCreateGraph();
    if (!v.graph)
        return 0;
    v.videoWindow = MediaQueryInterface(v.graph, MediaInterface::VideoWindow);
    long left = 0, top = 0, width = 0, height = 0;
    // The window is asked for its rectangle only once the file has rendered, since the size comes
    // from the rendered picture.
    const bool ok = GraphRenderFile(v.graph, path) == S_OK &&
                    VideoWindowGetWindowPosition(v.videoWindow, &left, &top, &width, &height) == S_OK;
    ReleaseHandle(v.videoWindow);
    ReleaseHandle(v.graph);
    // The block is cleared on failure too, while the object's rectangle then stays as it was.
    ClearObjectVideoState(&v);
    if (!ok)
        return 0;
    object->x = static_cast<int16_t>(left);
    object->y = static_cast<int16_t>(top);
    object->width = static_cast<int16_t>(width);
    object->height = static_cast<int16_t>(height);
    return 1;
}

// Plays an open clip until the wanted picture is on screen, then stops it. State is 5 while it
// runs and 3 afterwards. The calling thread sleeps throughout, for up to 10 seconds.
int RunVideoClipForPoster(ObjectRecord *object) {
    if (!IsVideo(object))
        return 0;
    VideoBlock &v = object->data.video.block;
    if (!v.mediaControl || !v.mediaPosition)
        return 0;
    double p0 = 0;
    MediaPositionGetCurrentPosition(v.mediaPosition, &p0);
    v.state = 5;
    MediaControlRun(v.mediaControl);
    // Clamped to the range 0 to 1000: -5 becomes 0 and 2500 becomes 1000. A value of 150 then
    // waits 1500 ms.
    const int32_t posterTime =
        v.posterTime < 0 ? 0 : (v.posterTime > kMaxPosterTime ? kMaxPosterTime : v.posterTime);
    if (posterTime > 0) {
        Sleep(static_cast<DWORD>(posterTime) * 10);
    } else {
        // Until the picture first moves, but never for ever: a clip that does not move ends
        // the wait at the bound and is grabbed as it stands.
        const DWORD start = GetTickCount();
        for (;;) {
            // Starting from p0 makes a failed query count as no movement.
            double p = p0;
            MediaPositionGetCurrentPosition(v.mediaPosition, &p);
            // The unsigned difference stays right when the tick counter wraps around.
            if (p != p0 || GetTickCount() - start >= kPosterMoveBoundMs)
                break;
            Sleep(1);
        }
    }
    MediaControlStop(v.mediaControl);
    v.state = 3;
    return 1;
}

// Fills v.poster with an image record grabbed from the screen and returns 1. An object that
// already has a poster is refused, so the old block must be freed and the field zeroed first.
int CaptureVideoPoster(HWND owner, ObjectRecord *object) {
    if (!IsVideo(object))
        return 0;
    VideoBlock &v = object->data.video.block;
    if (v.poster)
        return 0;
    // GHND gives a movable, zeroed block, which has to be locked to get at the record.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(ImageRecord));
    auto *record = block ? static_cast<ImageRecord *>(GlobalLock(block)) : nullptr;
    if (!record) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    v.poster = block;
    ResetImageRecord(record);
    OpenVideoClip(owner, object);
    RunVideoClipForPoster(object);

    POINT a{object->x, object->y};
    POINT b{object->x + object->width - 1, object->y + object->height - 1};
    // Object coordinates are relative to the owner's client area, while the grab reads the device
    // context of the whole screen.
    ClientToScreen(owner, &a);
    ClientToScreen(owner, &b);
    const RECT grab{a.x, a.y, b.x + 1, b.y};
    HDC screen = GetDC(0);
    const int status = screen ? L_ScreenCaptureBitmap(screen, &record->bitmap, &grab) : 0;
    if (screen)
        ReleaseDC(0, screen);
    if (status != KIT_SUCCESS) {
        // The image is freed while the record is still locked, then the block itself; zeroing
        // v.poster lets a later call try again.
        FreeImageRecord(record);
        GlobalUnlock(block);
        GlobalFree(block);
        v.poster = 0;
        CloseVideoClip(object);
        return 0;
    }
    // Closed after the grab, because closing hides the window that shows the picture.
    CloseVideoClip(object);
    v.posterWidth = static_cast<uint16_t>(record->bitmap.width);
    v.posterHeight = static_cast<uint16_t>(record->bitmap.height);
    // The block is unlocked but not freed: from here on it belongs to the object.
    GlobalUnlock(block);
    return 1;
}

// Takes one event from the clip's queue, waiting up to timeoutMs. param1 and param2 are written
// only on success, and the caller then passes them to FreeVideoClipEventParams with the code.
int GetVideoClipEvent(ObjectRecord *object, long *code, long *param1, long *param2, DWORD timeoutMs) {
    if (!IsVideo(object) || !code || !param1 || !param2)
        return 0;
    VideoBlock &v = object->data.video.block;
    if (!v.mediaEvent)
        return 0;
    LONG_PTR p1 = 0, p2 = 0;
    if (MediaEventGetEvent(v.mediaEvent, code, &p1, &p2, static_cast<long>(timeoutMs)) != S_OK)
        return 0;
    *param1 = static_cast<long>(p1);
    *param2 = static_cast<long>(p2);
    return 1;
}

void FreeVideoClipEventParams(ObjectRecord *object, long code, long param1, long param2) {
    if (!IsVideo(object) || !object->data.video.block.mediaEvent)
        return;
    MediaEventFreeEventParams(object->data.video.block.mediaEvent, code, param1, param2);
}
