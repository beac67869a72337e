// A 640 x 480, 30 fps clip decoded and presented by the media graph (every frame drawn into
// its window as the driven clock reaches it) against FFmpeg decoding the same file and
// scaling each frame to BGRA with sws_scale, in the same iterations. "frame_rate_ratio" is the
// graph's frame rate over FFmpeg's (the goal is at least 0.8).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/headless_layer.h"
#include "bench/same_run.h"
#include "platform/media/media_graph.h"
#include "platform/user/window_state.h"
#include "tests/media/clip_fixture.h"

namespace {

// Plays one generated clip through the media graph and decodes the same file with FFmpeg, then
// compares the time each took. ClipPath writes the clip, PlayThroughGraph moves the driven clock
// from frame to frame, and DecodeWithFfmpeg fills a reused BGRA buffer. RunAgainst times both in
// each iteration, and their frame totals have to agree for the ratio to mean anything. The clock
// must be switched to driven mode before the graph runs, since playback advances by explicit
// steps.
constexpr int kWidth = 640, kHeight = 480, kFps = 30;
constexpr double kSeconds = 3.0;

const std::string &ClipPath() {
    // A function-local static runs the lambda once, so later calls reuse the clip. The process id
    // in the name keeps parallel runs apart, and an empty path tells the benchmark that writing
    // failed.
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() /
                         ("video_clip_bench_" + std::to_string(::getpid()) + ".avi"))
                            .string();
        cliptest::ClipSpec s;
        s.width = kWidth;
        s.height = kHeight;
        s.fps = kFps;
        s.seconds = kSeconds;
        s.sound = cliptest::Sound::None;
        if (!cliptest::WriteClip(p, s))
            p.clear();
        return p;
    }();
    return path;
}

// The graph plays the clip through: each clock step reaches the next frame, which is drawn.
int PlayThroughGraph(const std::string &path) {
    uint32_t graph = MediaCreateGraph();
    uint32_t window = MediaQueryInterface(graph, MediaInterface::VideoWindow);
    uint32_t control = MediaQueryInterface(graph, MediaInterface::MediaControl);
    int frames = 0;
    if (GraphRenderFile(graph, path.c_str()) == S_OK) {
        VideoWindowSetWindowPosition(window, 0, 0, kWidth, kHeight);
        MediaControlRun(control);
        // The first frame counts as soon as the graph runs, so the loop adds the other 89 of 3.0 *
        // 30 = 90. A file that cannot be rendered leaves the count at 0.
        frames = 1;
        const int total = int(kSeconds * kFps);
        DWORD at = 0;
        for (int i = 1; i < total; ++i) {
            // Rounded up to whole milliseconds so that the clock does not stop short of a frame's
            // start: frames 1, 2 and 3 fall due at 34, 67 and 100 ms, giving steps of 34, 33 and
            // 33.
            const DWORD due = DWORD((i * 1000 + kFps - 1) / kFps);
            plat::ClockAdvance(due - at);
            at = due;
            ++frames;
        }
        MediaControlStop(control);
    }
    for (uint32_t h : {window, control, graph})
        MediaRelease(h);
    return frames;
}

// FFmpeg alone: demux, decode and scale every frame to BGRA.
int DecodeWithFfmpeg(const std::string &path, std::vector<uint8_t> &bgra) {
    AVFormatContext *fc = nullptr;
    if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0)
        return 0;
    int frames = 0;
    avformat_find_stream_info(fc, nullptr);
    const int vi = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec *codec = vi >= 0 ? avcodec_find_decoder(fc->streams[vi]->codecpar->codec_id) : nullptr;
    AVCodecContext *cc = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (cc && avcodec_parameters_to_context(cc, fc->streams[vi]->codecpar) >= 0 &&
        avcodec_open2(cc, codec, nullptr) >= 0) {
        AVPacket *pkt = av_packet_alloc();
        AVFrame *fr = av_frame_alloc();
        SwsContext *sws = nullptr;
        uint8_t *dst[4] = {bgra.data(), nullptr, nullptr, nullptr};
        int stride[4] = {kWidth * 4, 0, 0, 0};
        auto take = [&] {
            while (avcodec_receive_frame(cc, fr) >= 0) {
                // The cached context is rebuilt only when the frame's size or format changes, so
                // the setup cost is not paid per frame.
                sws = sws_getCachedContext(sws, fr->width, fr->height, AVPixelFormat(fr->format), kWidth,
                                           kHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                sws_scale(sws, fr->data, fr->linesize, 0, fr->height, dst, stride);
                ++frames;
            }
        };
        while (av_read_frame(fc, pkt) >= 0) {
            if (pkt->stream_index == vi && avcodec_send_packet(cc, pkt) >= 0)
                take();
            av_packet_unref(pkt);
        }
        // A null packet puts the decoder into draining mode; without it, frames still held back
        // for reordering would be missing from the count.
        avcodec_send_packet(cc, nullptr);
        take();
        sws_freeContext(sws);
        av_frame_free(&fr);
        av_packet_free(&pkt);
    }
    avcodec_free_context(&cc);
    avformat_close_input(&fc);
    return frames;
}

void BM_VideoClipDecodeAndPresent(benchmark::State &state) {
    EnsureHeadlessLayer();
    const std::string &path = ClipPath();
    if (path.empty()) {
        state.SkipWithError("clip not written");
        return;
    }
    plat::ClockSetDriven(true, plat::ClockNow());
    std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4);
    int graphFrames = 0, ffmpegFrames = 0;
    const SameRunTotals totals = RunAgainst(
        state, [&] { graphFrames += PlayThroughGraph(path); },
        [&] { ffmpegFrames += DecodeWithFfmpeg(path, bgra); });
    if (graphFrames != ffmpegFrames)
        state.SkipWithError("the graph and FFmpeg saw different frame counts");
    state.counters["frames"] = double(graphFrames) / double(state.iterations());
    // Both sides handle the same number of frames, so the ratio of frame rates is the inverse
    // ratio of times: 80 ms for FFmpeg against 100 ms for the graph gives 0.8.
    state.counters["frame_rate_ratio"] = totals.opNs > 0 ? totals.yardstickNs / totals.opNs : 0;
}
BENCHMARK(BM_VideoClipDecodeAndPresent)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
