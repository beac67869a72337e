// The media graph on FFmpeg: one Clip per graph, shared by the handles of its interfaces.
//
// A decoder thread reads the file and keeps a few decoded pictures queued (and the sound in
// a FIFO for the mixer). The picture due at the stream time is drawn into the layer window's
// surface. With the real clock the decoder thread draws it when it falls due; with the
// driven clock the thread that moves the clock draws it (the clock's moved hook), waiting
// for the decoder when needed, so a read after a clock step shows exactly the frame due.
// The decoder thread never takes PlatMutex under the driven clock, so that wait is safe.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/kernel/path_map.h"
#include "platform/media/media_graph.h"
#include "platform/sound/dsound.h"
#include "platform/user/clock.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

namespace plat {
namespace {

// Limits on what a clip may ask for.
constexpr int kMaxPictureSide = 4096;
// Bounds the area as well as the sides: a 4096 by 4096 picture passes the side limit but fails
// here. The decoder gets the same number as max_pixels.
constexpr int64_t kMaxPicturePixels = int64_t(4096) * 2304;
// Together the two rate limits keep a picture's length between 1 ms (1000 per second) and 20 s
// (0.05 per second).
constexpr double kMinFrameRate = 0.05;
constexpr double kMaxFrameRate = 1000.0;
constexpr int kMaxChannels = 16;
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 384000;
constexpr long kMaxWindowSide = 16384;
// The decoder stops reading ahead at this many pictures. It is tested before each packet, so a
// packet that yields several pictures can take the queue past it.
constexpr size_t kQueuedPictures = 6;
constexpr double kSoundFifoSeconds = 4.0;
// Opening and the first picture may take this long (real time) before the file is refused.
constexpr int kOpenDeadlineMs = 3000;
constexpr int kFirstPicturePackets = 4000;
// Under the driven clock, how long (real time) a clock step waits for the decoder.
constexpr int kDrivenWaitMs = 3000;
// One microsecond, to absorb rounding when a timestamp is turned into seconds. Without it a
// picture due exactly at the stream time could be held back one step.
constexpr double kTimeSlack = 1e-6;
constexpr const char *kWindowClass = "TavirexClipWindow";

using Steady = std::chrono::steady_clock;

// Holds its frame by plain pointer, so dropping a Picture frees nothing: whoever takes one out of
// the queue must free the frame or take it over.
struct Picture {
    AVFrame *frame;
    double pts;
};

struct Event {
    long code;
    LONG_PTR p1, p2;
};

// Stream time stands still in both Stopped and Paused. They differ in that stopping empties the
// sound FIFO, and a seek on a stopped clip does not draw.
enum class RunState { Stopped, Paused, Running };

// The decoder thread, the mixer and the window each hold a plain pointer to the Clip, so it must
// stay at one address and EndClip must detach all three before it goes. Where locks nest, mu is
// taken before amu, and drawMu before PlatMutex. DrawFrame is called with mu released.
struct Clip {
    // ---- guarded by mu ----
    std::mutex mu;
    // Shared by different waiters: the decoder loop, a clock step waiting for pictures and
    // MediaEventGetEvent. Changes are therefore announced with notify_all, and each waiter tests
    // its own condition again.
    std::condition_variable cv;
    std::deque<Picture> queue;
    bool quit = false;
    bool eof = false;
    bool seekPending = false;
    double seekTo = 0;
    double dropBefore = -1; // pictures ending before this are skipped (after a seek)
    RunState run = RunState::Stopped;
    // Stream time in seconds at the last state change or seek. runStart is the clock reading that
    // belongs to it, so while the clip runs the two must be set together.
    double basePos = 0;
    DWORD runStart = 0;
    AVFrame *shown = nullptr;
    double shownPts = 0;
    bool anyShown = false;
    bool cue = false; // a paused clip shows its picture once after a seek
    // The latest end of any picture decoded so far, including those skipped after a seek. A seek
    // does not reset it, so once the end of the file is reached it serves as the measured
    // duration.
    double lastEnd = 0;
    double lastPts = -1;
    bool completeSent = false;
    std::deque<Event> events;
    HWND notifyWnd = 0;
    UINT notifyMsg = 0;
    LONG_PTR notifyParam = 0;

    // ---- set while rendering, then read-only (the decoder thread owns the contexts) ----
    AVFormatContext *fc = nullptr;
    AVCodecContext *vdec = nullptr;
    AVCodecContext *adec = nullptr;
    SwrContext *swr = nullptr;
    AVPacket *pkt = nullptr;
    AVFrame *work = nullptr;
    int vi = -1, ai = -1;
    double timeBase = 0, startTime = 0, audioTimeBase = 0;
    double frameDur = 0.04;
    double containerDuration = 0;
    int nativeW = 0, nativeH = 0;
    int mixRate = 0;
    bool rendered = false;
    std::thread thread;
    std::atomic<bool> stopping{false};
    Steady::time_point openDeadline{};

    // ---- user-interface thread ----
    HWND wnd = 0;
    HWND owner = 0;
    LONG style = LONG(WS_POPUP);
    long left = 0, top = 0, width = 0, height = 0;
    bool placed = false;
    bool visible = false;
    int handles = 0; // under PlatMutex

    // ---- drawing ----
    std::mutex drawMu;
    SwsContext *sws = nullptr;

    // ---- sound (mixer thread) ----
    std::mutex amu;
    std::deque<float> fifo; // interleaved stereo at mixRate
    std::atomic<bool> soundRunning{false};
    bool mixerAdded = false;

    // The thread must be joined before anything is freed, because it uses the queue and the FFmpeg
    // contexts. After EndClip it is no longer joinable and only the freeing is left. Members that
    // were never set are null, which the FFmpeg free calls accept.
    ~Clip() {
        if (thread.joinable()) { // a graph never released: its thread ends with it
            stopping = true;
            {
                std::lock_guard<std::mutex> lk(mu);
                quit = true;
                cv.notify_all();
            }
            thread.join();
        }
        for (Picture &p : queue)
            av_frame_free(&p.frame);
        av_frame_free(&shown);
        av_frame_free(&work);
        av_packet_free(&pkt);
        avcodec_free_context(&vdec);
        avcodec_free_context(&adec);
        swr_free(&swr);
        avformat_close_input(&fc);
        sws_freeContext(sws);
    }
};

// What one handle stands for. The shared pointer keeps the Clip alive as long as a handle, the
// live list or a call in progress refers to it.
struct MediaRef {
    MediaInterface kind{}; // 0: the graph itself
    bool graph = false;
    std::shared_ptr<Clip> clip;
};

HandleTable<MediaRef, HKind::Media> &Refs() {
    static HandleTable<MediaRef, HKind::Media> t;
    return t;
}

std::mutex &ClipsMu() {
    static std::mutex m;
    return m;
}
// Guarded by ClipsMu. The list holds a reference of its own, so a graph stays alive until
// DestroyClip takes it out.
std::vector<std::shared_ptr<Clip>> &LiveClips() {
    static std::vector<std::shared_ptr<Clip>> v;
    return v;
}

// Returns a shared pointer rather than a reference, so the clip outlives a handle released on
// another thread during the call. A bad handle and a handle of the wrong kind both give null, and
// callers report either as E_HANDLE.
std::shared_ptr<Clip> ClipOf(uint32_t h, MediaInterface want, bool graphOk = false) {
    PlatLock lock(PlatMutex());
    MediaRef *r = Refs().GetHeld(h);
    if (!r)
        return nullptr;
    if (r->graph ? !graphOk : r->kind != want)
        return nullptr;
    return r->clip;
}

// ---- Time --------------------------------------------------------------------------------

double StreamTimeLocked(const Clip &c, DWORD now) {
    if (c.run != RunState::Running)
        return c.basePos;
    // The unsigned subtraction followed by the signed cast survives the wrap of the millisecond
    // clock: from 0xFFFFFF00 to 0x00000100 gives 512, so 0.512 s. A reading slightly before
    // runStart gives a small negative step instead of a huge jump.
    return c.basePos + double(int32_t(now - c.runStart)) / 1000.0;
}

// ---- Drawing -----------------------------------------------------------------------------

// Draws frame (black when null) stretched over the clip window's surface.
void DrawFrame(Clip &c, const AVFrame *f) {
    // The cached scaler is used both by painting and by the thread that presents, so the whole
    // draw is serialized.
    std::lock_guard<std::mutex> dl(c.drawMu);
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(c.wnd);
    if (!w || !EnsureSurface(w))
        return;
    Surface &s = w->surf;
    if (s.Empty() || s.bpp != 32)
        return;
    bool drawn = false;
    if (f && f->width > 0 && f->height > 0) {
        // Reuses the scaler while the sizes and the format stay the same and builds a new one
        // otherwise, which covers a resized window and a picture size that changes within the
        // stream.
        c.sws = sws_getCachedContext(c.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), s.w,
                                     s.h, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (c.sws) {
            // The target is a packed 32-bit format, so only the first plane is used.
            uint8_t *dst[4] = {s.Row(0), nullptr, nullptr, nullptr};
            int dstStride[4] = {s.stride, 0, 0, 0};
            drawn = sws_scale(c.sws, f->data, f->linesize, 0, f->height, dst, dstStride) > 0;
        }
    }
    // Reached with no frame, an empty frame or a failed scale. The surface is cleared so that no
    // old pixels stay behind.
    if (!drawn)
        std::fill(s.px.begin(), s.px.end(), uint8_t(0));
    MarkScreenDirty();
}

// Under mu: moves the shown picture on to the one due at t. True when it changed.
bool AdvanceLocked(Clip &c, double t) {
    bool changed = false;
    // Runs through every picture already due, so late ones are dropped undrawn: with 0.00, 0.04,
    // 0.08 and 0.12 queued and t at 0.10, the loop ends showing 0.08 and leaves 0.12. When nothing
    // has been shown since the start or a seek, the first picture is taken whatever its time.
    while (!c.queue.empty() && (!c.anyShown || c.queue.front().pts <= t + kTimeSlack)) {
        av_frame_free(&c.shown);
        // The frame passes from the queue to shown, so the pop below must not free it.
        c.shown = c.queue.front().frame;
        c.shownPts = c.queue.front().pts;
        c.queue.pop_front();
        c.anyShown = true;
        changed = true;
    }
    // Room in the queue lets the decoder thread go on reading.
    if (changed)
        c.cv.notify_all();
    return changed;
}

// Under mu: queues EC_COMPLETE when a running clip has shown its last picture to its end.
// True when the notify message is to be posted.
bool CheckCompleteLocked(Clip &c, double t) {
    // An empty queue at the end of the file is not enough, since the last picture still has its
    // own time to run: one at 9.96 s lasting 0.04 s completes at 10.00. completeSent limits this
    // to one event until the clip is run again or moved.
    if (c.run != RunState::Running || c.completeSent || !c.eof || !c.queue.empty() || !c.anyShown)
        return false;
    if (t + kTimeSlack < c.lastEnd)
        return false;
    c.completeSent = true;
    c.soundRunning = false;
    {
        // amu is taken inside mu here and in SetRun, so code holding amu must not ask for mu.
        std::lock_guard<std::mutex> al(c.amu);
        c.fifo.clear();
    }
    c.events.push_back(Event{EC_COMPLETE, 0, 0});
    c.cv.notify_all();
    return c.notifyWnd != 0;
}

// Brings the window to the picture due now. wait: hold on (real time, bounded) until the
// decoder has the due picture (the driven clock). Called without mu. True when it drew.
bool PresentDue(Clip &c, bool wait, bool force = false) {
    std::unique_lock<std::mutex> lk(c.mu);
    if (!c.rendered)
        return false;
    // Read once and kept through the wait below, so the picture chosen belongs to the moment of
    // the call however long decoding takes.
    double t = StreamTimeLocked(c, ClockNow());
    bool changed = AdvanceLocked(c, t);
    if (wait) {
        Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(kDrivenWaitMs);
        // A picture left in the queue after advancing lies beyond t, which proves that the shown
        // one is the one due. For t at 1.00, the arrival of 1.00 empties the queue again and the
        // wait goes on until 1.04 is queued. A pending seek also keeps it waiting, as its pictures
        // are not decoded yet.
        while (!c.quit && !c.eof && (c.queue.empty() || c.seekPending)) {
            if (c.cv.wait_until(lk, deadline) == std::cv_status::timeout)
                break;
            changed |= AdvanceLocked(c, t);
        }
    }
    bool post = CheckCompleteLocked(c, t);
    HWND nw = c.notifyWnd;
    UINT nm = c.notifyMsg;
    LONG_PTR np = c.notifyParam;
    AVFrame *f = nullptr;
    // The clone is a new reference to the same pixels. It stays valid while another thread moves
    // shown on and frees the old frame.
    if ((changed || force) && c.shown)
        f = av_frame_clone(c.shown);
    // Drawing takes drawMu and PlatMutex and may be slow, so mu is let go first. The notify target
    // was copied above for the same reason.
    lk.unlock();
    if (f || force)
        DrawFrame(c, f);
    av_frame_free(&f);
    if (post)
        PostMessageA(nw, nm, 0, static_cast<LPARAM>(np));
    if (!ClockIsDriven() && (f || force))
        WakeOsWait();
    return f != nullptr;
}

// ---- Decoding ----------------------------------------------------------------------------

int Interrupt(void *opaque) {
    // FFmpeg polls this during blocking reads, and a nonzero result aborts them. stopping lets
    // EndClip join without waiting for a slow read; the deadline counts only until the clip is
    // rendered, or later reads would fail after three seconds.
    auto *c = static_cast<Clip *>(opaque);
    if (c->stopping.load(std::memory_order_relaxed))
        return 1;
    return !c->rendered && Steady::now() > c->openDeadline;
}

void PushSound(Clip &c, const AVFrame *f) {
    if (!c.swr || f->nb_samples <= 0)
        return;
    // An upper bound that includes samples still held inside the resampler. The count really
    // written is n below, and only that much goes into the FIFO.
    int out = swr_get_out_samples(c.swr, f->nb_samples);
    if (out <= 0 || out > kMaxSampleRate * 4)
        return;
    std::vector<float> buf(size_t(out) * 2);
    uint8_t *dst[1] = {reinterpret_cast<uint8_t *>(buf.data())};
    // extended_data is needed instead of data because planar sound has one plane per channel, and
    // data has room for only 8 of the 16 channels allowed.
    int n = swr_convert(c.swr, dst, out, const_cast<const uint8_t **>(f->extended_data), f->nb_samples);
    if (n <= 0)
        return;
    std::lock_guard<std::mutex> al(c.amu);
    c.fifo.insert(c.fifo.end(), buf.begin(), buf.begin() + size_t(n) * 2);
    // Counted in floats, two per sample: at 44100 Hz the cap is 352800. The oldest sound goes
    // first. The cap and every insertion are even, so left and right stay paired.
    size_t cap = size_t(kSoundFifoSeconds * c.mixRate) * 2;
    if (c.fifo.size() > cap)
        c.fifo.erase(c.fifo.begin(), c.fifo.begin() + std::ptrdiff_t(c.fifo.size() - cap));
}

void ReceiveSound(Clip &c) {
    // One packet may give several frames or none. The loop ends when the decoder wants more input
    // or is finished.
    while (avcodec_receive_frame(c.adec, c.work) >= 0) {
        PushSound(c, c.work);
        av_frame_unref(c.work);
    }
}

// Takes the pictures the video decoder has ready into the queue. Returns how many.
int ReceivePictures(Clip &c) {
    int n = 0;
    while (avcodec_receive_frame(c.vdec, c.work) >= 0) {
        int64_t ts = c.work->best_effort_timestamp;
        std::lock_guard<std::mutex> lk(c.mu);
        // DecodeOne runs without mu, so a seek can arrive in the middle of it. Without this test
        // an old picture would enter the queue the seek has just emptied and be taken as the first
        // one of the new position.
        if (c.seekPending) { // decoded before the seek: stale
            av_frame_unref(c.work);
            continue;
        }
        // Stream time starts at zero whatever the file's first timestamp: with a time base of
        // 1/90000 and a start of 1.0 s, 99000 becomes 1.1 - 1.0 = 0.1 s. A picture without a
        // timestamp follows the previous one by one frame length.
        double pts = ts == AV_NOPTS_VALUE ? c.lastPts + c.frameDur : ts * c.timeBase - c.startTime;
        if (!std::isfinite(pts) || pts < 0)
            pts = std::max(0.0, c.lastPts + c.frameDur);
        if (c.lastPts >= 0 && pts < c.lastPts)
            pts = c.lastPts; // timestamps never go back
        c.lastPts = pts;
        c.lastEnd = std::max(c.lastEnd, pts + c.frameDur);
        // After a seek, decoding resumes at an earlier key frame, and the pictures up to the
        // target must be decoded but not shown. For a seek to 1.01 with 0.04 s pictures, 0.96 ends
        // at 1.00 and is skipped, while 1.00 ends at 1.04 and is kept because it covers the
        // target. The initial -1 lets everything through.
        if (pts + c.frameDur <= c.dropBefore + kTimeSlack) {
            av_frame_unref(c.work);
            continue;
        }
        const bool wasEmpty = c.queue.empty();
        c.queue.push_back(Picture{av_frame_clone(c.work), pts});
        // work is reused for the next frame; the queued clone keeps the pixels alive.
        av_frame_unref(c.work);
        if (!c.queue.back().frame)
            c.queue.pop_back();
        ++n;
        if (wasEmpty) // only a presenter finding the queue empty waits for it
            c.cv.notify_all();
    }
    return n;
}

// Reads and decodes one packet. False at the end of the file (or on a read error).
bool DecodeOne(Clip &c) {
    int r = av_read_frame(c.fc, c.pkt);
    if (r < 0) {
        // A null packet makes the decoder give out the pictures it was holding back for
        // reordering. After that it takes no more input until it is flushed, which SeekLocked
        // does.
        avcodec_send_packet(c.vdec, nullptr);
        ReceivePictures(c);
        return false;
    }
    if (c.pkt->stream_index == c.vi) {
        // A packet the decoder refuses is skipped and playback goes on with the next one.
        if (avcodec_send_packet(c.vdec, c.pkt) >= 0)
            ReceivePictures(c);
    } else if (c.adec && c.pkt->stream_index == c.ai) {
        if (avcodec_send_packet(c.adec, c.pkt) >= 0)
            ReceiveSound(c);
    }
    // The packet object is reused for each read, so its data is released here, also for packets of
    // streams that are not played.
    av_packet_unref(c.pkt);
    return true;
}

void SeekLocked(Clip &c, std::unique_lock<std::mutex> &lk) {
    // Entered and left with mu held, but released while the file is repositioned. seekPending is
    // cleared before that, so a newer seek arriving meanwhile sets it again and DecoderLoop comes
    // back for it.
    double to = c.seekTo;
    c.seekPending = false;
    for (Picture &p : c.queue)
        av_frame_free(&p.frame);
    c.queue.clear();
    lk.unlock();
    // With stream index -1 the time is in microseconds on the file's own scale, so the start
    // offset is added back: 2.0 s with a start of 0.5 s gives 2500000. The backward flag picks a
    // key frame at or before the target, from which decoding can begin.
    int64_t ts = int64_t((to + c.startTime) * AV_TIME_BASE);
    av_seek_frame(c.fc, -1, ts, AVSEEK_FLAG_BACKWARD);
    // Drops reference pictures and buffered data from the old position, and lets a decoder that
    // was drained at the end of the file accept packets again.
    avcodec_flush_buffers(c.vdec);
    if (c.adec)
        avcodec_flush_buffers(c.adec);
    {
        std::lock_guard<std::mutex> al(c.amu);
        c.fifo.clear();
    }
    lk.lock();
    c.eof = false;
    c.lastPts = -1;
    c.dropBefore = to;
    c.cv.notify_all();
}

// Holds mu except while it presents, decodes, repositions or sleeps. Each turn handles a seek
// first, then a due picture, then at most one packet, so quitting, seeking and showing wait for
// one packet at most.
void DecoderLoop(Clip *cp) {
    Clip &c = *cp;
    std::unique_lock<std::mutex> lk(c.mu);
    while (!c.quit) {
        if (c.seekPending) {
            SeekLocked(c, lk);
            continue;
        }
        bool real = !ClockIsDriven();
        if (real && (c.run == RunState::Running || c.cue)) {
            lk.unlock();
            const bool drew = PresentDue(c, false, false);
            lk.lock();
            if (drew)
                c.cue = false; // a paused clip shows the picture it was moved to
        }
        if (!c.eof && c.queue.size() < kQueuedPictures) {
            lk.unlock();
            bool more = DecodeOne(c);
            lk.lock();
            if (!more) {
                c.eof = true;
                c.cv.notify_all();
            }
            continue;
        }
        // Nothing to decode: sleep until the next picture falls due or something changes.
        int waitMs = 50;
        if (real && c.run == RunState::Running) {
            double t = StreamTimeLocked(c, ClockNow());
            // With the queue empty, the next thing to happen is the end of the last picture, when
            // completion is reported.
            double next = !c.queue.empty() ? c.queue.front().pts : c.lastEnd;
            // Rounded up so the thread does not wake just before the picture is due: 14.5 ms
            // becomes 15. The lower bound keeps the loop from spinning, and the upper bound makes
            // it look at the clock at least every 20 ms.
            waitMs = std::clamp(int(std::ceil((next - t) * 1000.0)), 1, 20);
        }
        // No condition is given because any wake, even a spurious one, just runs the loop's tests
        // again.
        c.cv.wait_for(lk, std::chrono::milliseconds(waitMs));
    }
}

// ---- Sound -------------------------------------------------------------------------------

void MixClip(void *context, float *mix, int frames, DWORD) {
    auto *c = static_cast<Clip *>(context);
    if (!c->soundRunning.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> al(c->amu);
    // If the FIFO runs short, the rest of the mix is left as it is, so the clip falls silent for
    // that part without disturbing other streams.
    size_t n = std::min(c->fifo.size(), size_t(frames) * 2);
    for (size_t i = 0; i < n; ++i)
        mix[i] += c->fifo[i];
    c->fifo.erase(c->fifo.begin(), c->fifo.begin() + std::ptrdiff_t(n));
}

// ---- Window ------------------------------------------------------------------------------

LRESULT CALLBACK ClipWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Null until MakeWindow has stored the pointer and again once EndClip has cleared it, so
    // messages sent during creation and destruction find no clip.
    auto *c = reinterpret_cast<Clip *>(GetWindowLongPtrA(h, GWLP_USERDATA));
    switch (msg) {
    case WM_ERASEBKGND:
        // Claims the background as erased; the paint covers the whole surface, and erasing first
        // would flicker.
        return 1;
    case WM_MOUSEACTIVATE:
        return 3; // MA_NOACTIVATE: the owner keeps the focus
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        if (c) {
            // Cloned under mu and drawn after it is released, as in PresentDue. With no picture
            // yet the window is painted black.
            AVFrame *f = nullptr;
            {
                std::lock_guard<std::mutex> lk(c->mu);
                if (c->shown)
                    f = av_frame_clone(c->shown);
            }
            DrawFrame(*c, f);
            av_frame_free(&f);
        }
        EndPaint(h, &ps);
        return 0;
    }
    default:
        break;
    }
    // The mouse over the picture belongs to the owner.
    if (c && c->owner && msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && IsWindow(c->owner)) {
        // The signed casts keep coordinates left of or above the window negative; as plain words,
        // -1 would become 65535.
        POINT p{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))};
        MapWindowPoints(h, c->owner, &p, 1);
        return SendMessageA(c->owner, msg, wp, MAKELPARAM(p.x, p.y));
    }
    return DefWindowProcA(h, msg, wp, lp);
}

bool MakeWindow(Clip &c) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ClipWindowProc;
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc); // fails harmlessly once registered
    // Created hidden, unowned and at the picture's own size. WS_VISIBLE and WS_CHILD are masked
    // out because showing is left to ShowClipWindow and the window has no parent.
    c.wnd = CreateWindowExA(0, kWindowClass, "", DWORD(c.style) & ~DWORD(WS_VISIBLE | WS_CHILD), 0, 0,
                            c.nativeW, c.nativeH, 0, 0, 0, nullptr);
    if (!c.wnd)
        return false;
    SetWindowLongPtrA(c.wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
    // For a top-level window this sets the owner, not a parent.
    if (c.owner)
        SetWindowLongPtrA(c.wnd, GWL_HWNDPARENT, static_cast<LONG_PTR>(c.owner));
    return true;
}

void PlaceWindow(Clip &c) {
    if (!c.wnd)
        return;
    // left and top count from the owner's client area: with its origin at 200, 100 on the screen,
    // 10, 20 lands at 210, 120. Without a live owner they are screen coordinates.
    POINT p{int(c.left), int(c.top)};
    if (c.owner && IsWindow(c.owner))
        ClientToScreen(c.owner, &p);
    SetWindowPos(c.wnd, 0, p.x, p.y, int(c.width), int(c.height), SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowClipWindow(Clip &c, bool show) {
    c.visible = show;
    // SW_SHOWNA shows the window without activating it, so the focus stays where it was.
    if (c.wnd)
        ShowWindow(c.wnd, show ? SW_SHOWNA : SW_HIDE);
}

// ---- Rendering a file --------------------------------------------------------------------

bool SaneRate(AVRational r) {
    if (r.num <= 0 || r.den <= 0)
        return false;
    double v = av_q2d(r);
    return v >= kMinFrameRate && v <= kMaxFrameRate;
}

// Each failure leaves adec and swr null and ai at -1, which the rest of the code takes as a clip
// without sound.
bool OpenSound(Clip &c) {
    if (!SoundOutputOpen())
        return false;
    // Passing the video stream asks for the sound that belongs to the same program, where a file
    // carries several.
    int ai = av_find_best_stream(c.fc, AVMEDIA_TYPE_AUDIO, -1, c.vi, nullptr, 0);
    if (ai < 0)
        return false;
    AVCodecParameters *par = c.fc->streams[ai]->codecpar;
    if (par->ch_layout.nb_channels < 1 || par->ch_layout.nb_channels > kMaxChannels ||
        par->sample_rate < kMinSampleRate || par->sample_rate > kMaxSampleRate)
        return false;
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return false;
    c.adec = avcodec_alloc_context3(codec);
    if (!c.adec || avcodec_parameters_to_context(c.adec, par) < 0 ||
        avcodec_open2(c.adec, codec, nullptr) < 0) {
        avcodec_free_context(&c.adec);
        return false;
    }
    AVChannelLayout in{};
    // Some streams give only a channel count. The resampler needs a real layout, so the default
    // for that count is used, such as stereo for two.
    if (c.adec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
        av_channel_layout_check(&c.adec->ch_layout) == 0)
        av_channel_layout_default(&in, c.adec->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&in, &c.adec->ch_layout);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    c.mixRate = int(SoundMixerRate());
    bool ok = c.mixRate > 0 &&
              swr_alloc_set_opts2(&c.swr, &stereo, AV_SAMPLE_FMT_FLT, c.mixRate, &in, c.adec->sample_fmt,
                                  c.adec->sample_rate, 0, nullptr) >= 0 &&
              swr_init(c.swr) >= 0;
    av_channel_layout_uninit(&in);
    if (!ok) {
        swr_free(&c.swr);
        avcodec_free_context(&c.adec);
        return false;
    }
    c.ai = ai;
    return true;
}

// Runs on the caller's thread and returns from the middle on failure, leaving what it has built
// for GraphRenderFile to free. The decoder thread starts last, so nothing here competes with it
// for the contexts.
HRESULT RenderClip(Clip &c, const char *path) {
    if (!path || !*path || std::strlen(path) > 259)
        return E_INVALIDARG;
    std::string native = MapPath(path);
    if (native.empty())
        return VFW_E_NOT_FOUND;
    // Must be set before the open, since Interrupt compares against it from the first read on. The
    // context is allocated by hand for the same reason: the callback has to be in place before the
    // file is touched.
    c.openDeadline = Steady::now() + std::chrono::milliseconds(kOpenDeadlineMs);
    c.fc = avformat_alloc_context();
    if (!c.fc)
        return E_FAIL;
    c.fc->interrupt_callback.callback = Interrupt;
    c.fc->interrupt_callback.opaque = &c;
    AVDictionary *opts = nullptr;
    // Only local files, and only the clip containers: no other protocol or play list.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    av_dict_set(&opts, "format_whitelist",
                "avi,mov,mp4,m4a,3gp,3g2,mj2,mpeg,mpegts,mpegvideo,m4v,asf,matroska,webm", 0);
    // Limits the probing to 5000000 bytes and, below, to 5 s of media, as analyzeduration is in
    // microseconds.
    av_dict_set(&opts, "probesize", "5000000", 0);
    av_dict_set(&opts, "analyzeduration", "5000000", 0);
    std::string url = "file:" + native;
    int r = avformat_open_input(&c.fc, url.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (r < 0) {
        c.fc = nullptr; // freed by the failed open
        return VFW_E_CANNOT_RENDER;
    }
    if (avformat_find_stream_info(c.fc, nullptr) < 0)
        return VFW_E_CANNOT_RENDER;
    c.vi = av_find_best_stream(c.fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (c.vi < 0)
        return VFW_E_CANNOT_RENDER;
    AVStream *vs = c.fc->streams[c.vi];
    AVCodecParameters *par = vs->codecpar;
    if (par->width < 1 || par->height < 1 || par->width > kMaxPictureSide || par->height > kMaxPictureSide ||
        int64_t(par->width) * par->height > kMaxPicturePixels)
        return VFW_E_CANNOT_RENDER;
    // A rate the file declares must be sane; the stream's own guess must be too.
    for (AVRational r : {vs->avg_frame_rate, vs->r_frame_rate})
        if (r.num > 0 && r.den > 0 && !SaneRate(r))
            return VFW_E_CANNOT_RENDER;
    // The average rate is preferred: 30000/1001 gives 0.0334 s per picture. If neither rate is
    // declared, frameDur keeps its 0.04 s.
    AVRational rate = SaneRate(vs->avg_frame_rate) ? vs->avg_frame_rate : vs->r_frame_rate;
    if (SaneRate(rate))
        c.frameDur = 1.0 / av_q2d(rate);
    if (vs->time_base.num <= 0 || vs->time_base.den <= 0)
        return VFW_E_CANNOT_RENDER;
    c.timeBase = av_q2d(vs->time_base);
    c.startTime = vs->start_time != AV_NOPTS_VALUE ? vs->start_time * c.timeBase : 0.0;
    if (!std::isfinite(c.startTime) || std::fabs(c.startTime) > 1e6)
        c.startTime = 0;
    if (c.fc->duration > 0)
        c.containerDuration = double(c.fc->duration) / AV_TIME_BASE;
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return VFW_E_CANNOT_RENDER;
    c.vdec = avcodec_alloc_context3(codec);
    if (!c.vdec || avcodec_parameters_to_context(c.vdec, par) < 0)
        return VFW_E_CANNOT_RENDER;
    // The coded stream can announce a different size from the container's header checked above, so
    // the decoder gets the limit too.
    c.vdec->max_pixels = kMaxPicturePixels;
    if (avcodec_open2(c.vdec, codec, nullptr) < 0)
        return VFW_E_CANNOT_RENDER;
    c.nativeW = par->width;
    c.nativeH = par->height;
    c.pkt = av_packet_alloc();
    c.work = av_frame_alloc();
    if (!c.pkt || !c.work)
        return E_FAIL;
    // The result is ignored on purpose: without usable sound the clip still plays, silently.
    OpenSound(c);

    // The first picture must decode, or this is no clip.
    bool more = true;
    for (int i = 0; i < kFirstPicturePackets && more; ++i) {
        // The end of the file can still bring the first picture, because DecodeOne drains the
        // decoder there. That is why the queue is tested after the call even when more is false.
        more = DecodeOne(c);
        std::lock_guard<std::mutex> lk(c.mu);
        if (!c.queue.empty())
            break;
        if (Steady::now() > c.openDeadline)
            break;
    }
    {
        std::lock_guard<std::mutex> lk(c.mu);
        if (c.queue.empty())
            return VFW_E_CANNOT_RENDER;
        // Kept for the decoder thread: if the search already reached the end of a short file, it
        // must not read on.
        c.eof = !more;
        const AVFrame *f = c.queue.front().frame;
        if (f->width < 1 || f->height < 1)
            return VFW_E_CANNOT_RENDER;
    }
    // Unless a position was set before rendering, the window takes the picture's own size.
    if (!c.placed) {
        c.width = c.nativeW;
        c.height = c.nativeH;
    }
    if (!MakeWindow(c))
        return E_FAIL;
    if (c.placed)
        PlaceWindow(c);
    // Set before the thread starts, because it lifts the open deadline in Interrupt and PresentDue
    // does nothing without it.
    c.rendered = true;
    if (c.adec) {
        AddMixerStream(MixClip, &c);
        c.mixerAdded = true;
    }
    c.thread = std::thread(DecoderLoop, &c);
    return S_OK;
}

// Ends the clip's playback for good: its thread, its sound and its window.
void EndClip(Clip &c) {
    // Callable twice, as happens when MediaShutdown is followed by the last MediaRelease: the
    // flags, joinable and the window test leave the second pass nothing to do.
    c.soundRunning = false;
    if (c.mixerAdded)
        RemoveMixerStream(MixClip, &c);
    c.mixerAdded = false;
    // Set before the join so that a read in progress is aborted.
    c.stopping = true;
    {
        std::lock_guard<std::mutex> lk(c.mu);
        c.quit = true;
        c.cv.notify_all();
    }
    if (c.thread.joinable())
        c.thread.join();
    if (c.wnd && IsWindow(c.wnd)) {
        // Cleared first, so the messages sent by the destruction no longer reach the clip.
        SetWindowLongPtrA(c.wnd, GWLP_USERDATA, 0);
        DestroyWindow(c.wnd);
    }
    c.wnd = 0;
}

void DestroyClip(const std::shared_ptr<Clip> &cp) {
    {
        std::lock_guard<std::mutex> g(ClipsMu());
        auto &v = LiveClips();
        // Taken off the list first so that later clock steps no longer pick this clip. ClipsMu is
        // released before EndClip, which may wait for the thread.
        v.erase(std::remove(v.begin(), v.end(), cp), v.end());
    }
    EndClip(*cp);
}

// Under the driven clock, every running clip catches up with the clock step.
void OnClockMoved() {
    if (!ClockIsDriven())
        return;
    // Works on a copy so that ClipsMu is not held while each clip waits up to three seconds for
    // its decoder. The copied pointers keep the clips alive meanwhile.
    std::vector<std::shared_ptr<Clip>> clips;
    {
        std::lock_guard<std::mutex> g(ClipsMu());
        clips = LiveClips();
    }
    for (auto &c : clips) {
        bool running;
        {
            std::lock_guard<std::mutex> lk(c->mu);
            running = c->rendered && c->run == RunState::Running;
        }
        if (running)
            PresentDue(*c, true);
    }
}

// Graph and interface handles add to the same count, so the clip ends with the last of them, in
// whatever order they are released.
uint32_t AddRef(const std::shared_ptr<Clip> &c, bool graph, MediaInterface kind) {
    auto *r = new MediaRef;
    r->graph = graph;
    r->kind = kind;
    r->clip = c;
    PlatLock lock(PlatMutex());
    uint32_t h = Refs().Add(r);
    if (h)
        ++c->handles;
    return h;
}

// Switches the run state: the stream time is kept across the change.
HRESULT SetRun(uint32_t h, RunState to) {
    auto c = ClipOf(h, MediaInterface::MediaControl);
    if (!c)
        return E_HANDLE;
    bool rendered;
    {
        std::lock_guard<std::mutex> lk(c->mu);
        rendered = c->rendered;
        DWORD now = ClockNow();
        // Must come before run changes, as the old state decides how the time is counted: running
        // from 2.0 s for 1500 ms and then pausing stores 3.5. Stopping keeps the position too and
        // does not rewind.
        c->basePos = StreamTimeLocked(*c, now);
        if (to == RunState::Running) {
            c->runStart = now;
            c->completeSent = false;
        }
        // Only a stop discards the queued sound; after a pause it resumes where it left off.
        if (to == RunState::Stopped) {
            std::lock_guard<std::mutex> al(c->amu);
            c->fifo.clear();
        }
        c->run = to;
        c->soundRunning = to == RunState::Running;
        c->cv.notify_all();
    }
    if (!rendered)
        return to == RunState::Stopped ? S_OK : S_FALSE;
    if (to != RunState::Stopped && !c->visible)
        ShowClipWindow(*c, true);
    // Forced, since the window may just have appeared and needs a picture even if the due one has
    // not changed.
    if (to != RunState::Stopped)
        PresentDue(*c, ClockIsDriven(), true);
    return S_OK;
}

} // namespace
} // namespace plat

using namespace plat;

uint32_t MediaCreateGraph() {
    // A static initializer runs once even with several threads, so the log level and the clock
    // hook are set by the first graph only.
    static bool hooked = [] {
        av_log_set_level(AV_LOG_QUIET);
        ClockSetMovedHook(OnClockMoved);
        return true;
    }();
    (void)hooked;
    auto c = std::make_shared<Clip>();
    uint32_t h = AddRef(c, true, MediaInterface{});
    if (!h)
        return 0;
    std::lock_guard<std::mutex> g(ClipsMu());
    LiveClips().push_back(c);
    return h;
}

// Accepts any live handle of the clip, whether the graph or another interface. The range test
// relies on VideoWindow being the first enumerator and MediaPosition the last.
uint32_t MediaQueryInterface(uint32_t h, MediaInterface which) {
    std::shared_ptr<Clip> c;
    {
        PlatLock lock(PlatMutex());
        MediaRef *r = Refs().GetHeld(h);
        if (!r)
            return 0;
        c = r->clip;
    }
    if (which < MediaInterface::VideoWindow || which > MediaInterface::MediaPosition)
        return 0;
    return AddRef(c, false, which);
}

DWORD MediaRelease(uint32_t h) {
    std::shared_ptr<Clip> c;
    int left;
    {
        PlatLock lock(PlatMutex());
        MediaRef *r = Refs().Remove(h);
        if (!r)
            return 0;
        c = r->clip;
        delete r;
        left = --c->handles;
    }
    // Done after PlatMutex is released: ending the clip joins the decoder thread, which may itself
    // need PlatMutex to draw, and holding it here would deadlock.
    if (left == 0)
        DestroyClip(c);
    return DWORD(left);
}

HRESULT GraphRenderFile(uint32_t graph, const char *path) {
    std::shared_ptr<Clip> c;
    {
        PlatLock lock(PlatMutex());
        MediaRef *r = Refs().GetHeld(graph);
        if (!r || !r->graph)
            return E_HANDLE;
        c = r->clip;
    }
    // A graph takes one file. A failed attempt resets fc to null below, so another can follow.
    if (c->rendered || c->fc)
        return E_FAIL;
    HRESULT hr = RenderClip(*c, path);
    // RenderClip starts the decoder thread as its last step, after which it cannot fail, so no
    // thread is using what is freed here.
    if (hr != S_OK) {
        // Leave the graph empty again.
        avcodec_free_context(&c->vdec);
        avcodec_free_context(&c->adec);
        swr_free(&c->swr);
        avformat_close_input(&c->fc);
        av_packet_free(&c->pkt);
        av_frame_free(&c->work);
        std::lock_guard<std::mutex> lk(c->mu);
        for (Picture &p : c->queue)
            av_frame_free(&p.frame);
        c->queue.clear();
        c->vi = c->ai = -1;
        c->eof = false;
        c->lastPts = -1;
        c->lastEnd = 0;
        if (c->wnd && IsWindow(c->wnd))
            DestroyWindow(c->wnd);
        c->wnd = 0;
    }
    return hr;
}

HRESULT VideoWindowPutOwner(uint32_t h, HWND owner) {
    auto c = ClipOf(h, MediaInterface::VideoWindow);
    if (!c)
        return E_HANDLE;
    // Remembered even without a window, for MakeWindow to apply. An existing window is not moved;
    // the new owner's origin counts from the next placement on.
    c->owner = owner;
    if (c->wnd)
        SetWindowLongPtrA(c->wnd, GWL_HWNDPARENT, static_cast<LONG_PTR>(owner));
    return S_OK;
}

HRESULT VideoWindowPutWindowStyle(uint32_t h, LONG style) {
    auto c = ClipOf(h, MediaInterface::VideoWindow);
    if (!c)
        return E_HANDLE;
    // The window stays a frameless top-level one; visibility is put_Visible's.
    c->style = LONG((DWORD(style) & ~DWORD(WS_VISIBLE | WS_CHILD)) | WS_POPUP);
    // Writing the style replaces all of it, so the visible bit is put back from the clip's own
    // flag.
    if (c->wnd)
        SetWindowLongA(c->wnd, GWL_STYLE,
                       LONG(DWORD(c->style) | (c->visible ? DWORD(WS_VISIBLE) : DWORD(0))));
    return S_OK;
}

HRESULT VideoWindowSetWindowPosition(uint32_t h, long left, long top, long width, long height) {
    auto c = ClipOf(h, MediaInterface::VideoWindow);
    if (!c)
        return E_HANDLE;
    if (width < 0 || height < 0 || width > kMaxWindowSide || height > kMaxWindowSide ||
        std::labs(left) > 65535 || std::labs(top) > 65535)
        return E_INVALIDARG;
    c->left = left;
    c->top = top;
    c->width = width;
    c->height = height;
    // Tells RenderClip to keep this rectangle instead of the picture's own size.
    c->placed = true;
    PlaceWindow(*c);
    return S_OK;
}

HRESULT VideoWindowGetWindowPosition(uint32_t h, long *left, long *top, long *width, long *height) {
    auto c = ClipOf(h, MediaInterface::VideoWindow);
    if (!c)
        return E_HANDLE;
    // The values returned are the stored ones, relative to the owner, not the window's place on
    // the screen.
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = c->left;
    *top = c->top;
    *width = c->width;
    *height = c->height;
    return S_OK;
}

HRESULT VideoWindowPutVisible(uint32_t h, BOOL visible) {
    auto c = ClipOf(h, MediaInterface::VideoWindow);
    if (!c)
        return E_HANDLE;
    ShowClipWindow(*c, visible != FALSE);
    return S_OK;
}

HWND VideoWindowHandle(uint32_t h) {
    auto c = ClipOf(h, MediaInterface::VideoWindow);
    return c ? c->wnd : 0;
}

HRESULT MediaControlRun(uint32_t h) {
    return SetRun(h, RunState::Running);
}
HRESULT MediaControlPause(uint32_t h) {
    return SetRun(h, RunState::Paused);
}
HRESULT MediaControlStop(uint32_t h) {
    return SetRun(h, RunState::Stopped);
}

HRESULT MediaPositionGetCurrentPosition(uint32_t h, double *seconds) {
    auto c = ClipOf(h, MediaInterface::MediaPosition);
    if (!c)
        return E_HANDLE;
    if (!seconds)
        return E_POINTER;
    // Reports the start of the shown picture, not the running time: with 0.04 s pictures and a
    // stream time of 0.10 it gives 0.08. Between a seek and its first picture it gives the target.
    std::lock_guard<std::mutex> lk(c->mu);
    *seconds = c->anyShown ? std::max(c->shownPts, 0.0) : c->basePos;
    return S_OK;
}

HRESULT MediaPositionPutCurrentPosition(uint32_t h, double seconds) {
    auto c = ClipOf(h, MediaInterface::MediaPosition);
    if (!c)
        return E_HANDLE;
    if (!std::isfinite(seconds) || seconds < 0)
        return E_INVALIDARG;
    RunState run;
    {
        std::lock_guard<std::mutex> lk(c->mu);
        if (!c->rendered)
            return E_FAIL;
        // The container's duration may be only an estimate. At the end of the file the measured
        // end of the last picture replaces it, even if it is shorter.
        double end = std::max(c->lastEnd, c->containerDuration);
        if (c->eof)
            end = c->lastEnd;
        seconds = std::min(seconds, end);
        // Only the request is recorded, because the decoder thread owns the contexts and does the
        // seek itself. The queue is emptied at once so that no old picture passes for the new
        // position; the shown one stays for repaints until its successor arrives.
        c->seekPending = true;
        c->seekTo = seconds;
        for (Picture &p : c->queue)
            av_frame_free(&p.frame);
        c->queue.clear();
        c->basePos = seconds;
        // Restarted along with basePos, or a clip that had run for 5 s and was moved to 2.0 would
        // read 7.0.
        c->runStart = ClockNow();
        c->anyShown = false;
        c->completeSent = false;
        c->cue = c->run == RunState::Paused;
        run = c->run;
        c->cv.notify_all();
    }
    if (run != RunState::Stopped && ClockIsDriven())
        PresentDue(*c, true, true);
    return S_OK;
}

HRESULT MediaPositionGetDuration(uint32_t h, double *seconds) {
    auto c = ClipOf(h, MediaInterface::MediaPosition);
    if (!c)
        return E_HANDLE;
    if (!seconds)
        return E_POINTER;
    std::lock_guard<std::mutex> lk(c->mu);
    *seconds = c->eof ? c->lastEnd : std::max(c->containerDuration, c->lastEnd);
    return S_OK;
}

HRESULT MediaEventSetNotifyWindow(uint32_t h, HWND window, UINT message, LONG_PTR param) {
    auto c = ClipOf(h, MediaInterface::MediaEvent);
    if (!c)
        return E_HANDLE;
    bool pending;
    {
        std::lock_guard<std::mutex> lk(c->mu);
        c->notifyWnd = window;
        c->notifyMsg = message;
        c->notifyParam = param;
        // An event queued before any window was registered is still announced, by the post below.
        pending = !c->events.empty();
    }
    if (window && pending)
        PostMessageA(window, message, 0, static_cast<LPARAM>(param));
    return S_OK;
}

HRESULT MediaEventGetEvent(uint32_t h, long *code, LONG_PTR *param1, LONG_PTR *param2, long timeoutMs) {
    auto c = ClipOf(h, MediaInterface::MediaEvent);
    if (!c)
        return E_HANDLE;
    if (!code || !param1 || !param2)
        return E_POINTER;
    std::unique_lock<std::mutex> lk(c->mu);
    // mu is free during the wait, so playback goes on. A zero or negative timeout only looks, a
    // longer one is cut to a minute, and quit ends the wait early when the clip is ended.
    if (c->events.empty() && timeoutMs > 0)
        c->cv.wait_for(lk, std::chrono::milliseconds(std::min<long>(timeoutMs, 60000)),
                       [&] { return !c->events.empty() || c->quit; });
    if (c->events.empty())
        return E_ABORT;
    Event e = c->events.front();
    c->events.pop_front();
    *code = e.code;
    *param1 = e.p1;
    *param2 = e.p2;
    return S_OK;
}

HRESULT MediaEventFreeEventParams(uint32_t h, long, LONG_PTR, LONG_PTR) {
    // The events queued here carry plain zeros as parameters, so there is nothing to free and only
    // the handle is checked.
    return ClipOf(h, MediaInterface::MediaEvent) ? S_OK : E_HANDLE;
}

void MediaShutdown() {
    std::vector<std::shared_ptr<Clip>> clips;
    {
        std::lock_guard<std::mutex> g(ClipsMu());
        clips = LiveClips();
    }
    // Handles and the live list stay as they are. Each Clip is kept until its handles are
    // released, with its thread, sound and window already gone.
    for (auto &c : clips)
        EndClip(*c);
}

int MediaTestLiveGraphs() {
    std::lock_guard<std::mutex> g(ClipsMu());
    // Counts graphs whose last handle is not yet released, including those MediaShutdown has
    // already ended.
    return int(LiveClips().size());
}
