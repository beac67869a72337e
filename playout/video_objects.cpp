// Running, pausing and stopping the clips of video objects, one or a whole object chain.
#include "core/document/locked_block.h"
#include "core/document/records.h"
#include "media/media.h"
#include "platform/media/media_graph.h"
#include "platform/user/input.h"
#include "playout/playout.h"

namespace {

// Object chains are linked through their blocks; a damaged chain must not loop for ever.
constexpr int kMaxChainObjects = 65536;

} // namespace

// Returns 1 only for a video object whose clip has a mediaControl; a null object, another kind or
// a clip without one gives 0 and changes nothing. The result of the media call is not looked at,
// so state records what was asked for: 5 here, 4 in PauseVideoObject, 3 in StopVideoObject.
int RunVideoObject(ObjectRecord *object) {
    if (!object || object->kind != ObjectVideo)
        return 0;
    VideoBlock &v = object->data.video.block;
    if (!v.mediaControl)
        return 0;
    v.state = 5;
    MediaControlRun(v.mediaControl);
    // Keyboard input goes to the clip's owner window from here on; pausing and stopping leave the
    // focus alone.
    SetFocus(static_cast<HWND>(v.ownerWindow));
    return 1;
}

int PauseVideoObject(ObjectRecord *object) {
    if (!object || object->kind != ObjectVideo)
        return 0;
    VideoBlock &v = object->data.video.block;
    if (!v.mediaControl)
        return 0;
    v.state = 4;
    MediaControlPause(v.mediaControl);
    return 1;
}

int StopVideoObject(ObjectRecord *object) {
    if (!object || object->kind != ObjectVideo)
        return 0;
    VideoBlock &v = object->data.video.block;
    if (!v.mediaControl)
        return 0;
    v.state = 3;
    MediaControlStop(v.mediaControl);
    return 1;
}

int RunVideoObjectsOfList(HWND owner, HGLOBAL firstObject) {
    int started = 0;
    HGLOBAL h = firstObject;
    for (int i = 0; h && i < kMaxChainObjects; ++i) {
        LockedBlock<ObjectRecord> object(h);
        if (!object)
            break;
        // Videos that fail this test are passed over without being opened. Opening comes first,
        // because RunVideoObject does nothing without a mediaControl.
        if (object->kind == ObjectVideo && object->effects.in.code == 0 && object->effects.out.code != 0) {
            OpenVideoClip(owner, object.get());
            RunVideoObject(object.get());
            ++RunningVideoCount;
            ++started;
        }
        // The link is read while the block is still locked; the lock ends with this pass of the
        // loop.
        h = object->next;
    }
    return started;
}

int StopAllVideoObjects(HGLOBAL firstObject) {
    int videos = 0;
    HGLOBAL h = firstObject;
    for (int i = 0; h && i < kMaxChainObjects; ++i) {
        LockedBlock<ObjectRecord> object(h);
        if (!object)
            break;
        if (object->kind == ObjectVideo) {
            ++videos;
            // A video in state 0 is not stopped, but it is still closed and counted.
            if (object->data.video.block.state >= 1)
                StopVideoObject(object.get());
            CloseVideoClip(object.get());
        }
        h = object->next;
    }
    return videos;
}
