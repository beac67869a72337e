// Video clips: the input is a clip file. It is probed and opened by the media graph; when it
// renders, its native size is within bounds, and it runs for its first two seconds on the
// driven clock (every picture due decoded and drawn, the sound resampled), is paused, seeked
// and stopped. A clip that is refused leaves no window.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "platform/media/media_graph.h"
#include "platform/sound/dsound.h"
#include "platform/user/clock.h"
#include "platform/user/window_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static IDirectSound *sound = [] {
        FuzzStartLayerOnce();
        SoundTestSelectBackend(SoundTestBackend::Pull, 22050);
        IDirectSound *ds = nullptr;
        DirectSoundCreate(nullptr, &ds, nullptr);
        return ds;
    }();
    (void)sound;
    const char *path = FuzzInputFile(data, size);
    uint32_t graph = MediaCreateGraph();
    uint32_t window = MediaQueryInterface(graph, MediaInterface::VideoWindow);
    uint32_t control = MediaQueryInterface(graph, MediaInterface::MediaControl);
    uint32_t position = MediaQueryInterface(graph, MediaInterface::MediaPosition);
    uint32_t event = MediaQueryInterface(graph, MediaInterface::MediaEvent);
    if (!graph || !window || !control || !position || !event)
        __builtin_trap();
    if (GraphRenderFile(graph, path) == S_OK) {
        long l, t, w, h;
        if (VideoWindowGetWindowPosition(window, &l, &t, &w, &h) != S_OK || w < 1 || h < 1 || w > 4096 ||
            h > 4096 || !VideoWindowHandle(window))
            __builtin_trap();
        VideoWindowSetWindowPosition(window, 4, 6, 64, 48);
        MediaControlRun(control);
        for (int step = 0; step < 50; ++step) {
            plat::ClockAdvance(40);
            SoundTestRender(40);
        }
        MediaControlPause(control);
        MediaPositionPutCurrentPosition(position, 0.5);
        MediaControlStop(control);
        long code;
        LONG_PTR p1, p2;
        while (MediaEventGetEvent(event, &code, &p1, &p2, 0) == S_OK)
            MediaEventFreeEventParams(event, code, p1, p2);
    } else if (VideoWindowHandle(window)) {
        __builtin_trap(); // a refused clip keeps no window
    }
    for (uint32_t h : {window, control, position, event, graph})
        MediaRelease(h);
    if (MediaTestLiveGraphs() != 0)
        __builtin_trap();
    return 0;
}
