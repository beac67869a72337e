// Capture of 300 pictures of the 640 x 480 test pattern into a Motion JPEG AVI through the
// capture driver and AVI writer, against FFmpeg alone reading the same pattern through
// libavdevice, converting each picture to full-range YUV, encoding it with the same quality
// and muxing it into an AVI, in the same iterations. "throughput_ratio" is the capture's
// pictures per second over FFmpeg's (the goal is at least 0.8).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "bench/same_run.h"
#include "platform/media/capture_internal.h"

namespace {

// Writes the test pictures to an AVI file twice per iteration, once through the capture classes
// and once with direct FFmpeg calls. Each side opens its source, encodes and finishes its file
// inside the timed call, so set-up and closing count for both. Each returns how many pictures it
// wrote, and a side that cannot open its source returns 0. The benchmark adds up these counts and
// reports an error unless both sides wrote every picture, because the ratio compares times for
// equal work.
constexpr int kFrames = 300;
constexpr int kWidth = 640, kHeight = 480;
// The size and rate are plain text here, so a change to kWidth, kHeight or the encoder's time base
// needs the same change in this string.
constexpr const char *kPattern = "testsrc2=size=640x480:rate=30";

// The process id in the name keeps two runs at the same time from writing to one file.
std::string OutPath(const char *name) {
    return (std::filesystem::temp_directory_path() /
            (std::string(name) + std::to_string(::getpid()) + ".avi"))
        .string();
}

int CaptureThroughDriver(const std::string &path) {
    plat::capture::DriverInfo d;
    d.test = true;
    plat::capture::DeviceChoice choice;
    choice.width = kWidth;
    choice.height = kHeight;
    std::string error;
    std::unique_ptr<plat::capture::Device> dev = plat::capture::Device::Open(d, choice, error);
    if (!dev)
        return 0;
    plat::capture::AviWriter avi;
    if (!avi.Open(path, dev->width, dev->height, dev->format, 33333, "mjpeg", nullptr, error))
        return 0;
    plat::capture::RawFrame f;
    int n = 0;
    // The count is tested before Read, so nothing is read past the last picture. A failed read or
    // write ends the loop, and the file is still closed below.
    for (; n < kFrames && dev->Read(f, error); ++n)
        if (!avi.WriteVideo(f, error))
            break;
    avi.Close(error);
    // The writer's own count is returned, not n, so the result reflects the file.
    return int(avi.VideoFrames());
}

int CaptureWithFfmpeg(const std::string &path) {
    AVFormatContext *in = nullptr;
    // The pattern stands in for a file name: lavfi builds a filter graph from it. That input comes
    // from libavdevice, so avdevice_register_all has to run first.
    if (avformat_open_input(&in, kPattern, av_find_input_format("lavfi"), nullptr) < 0)
        return 0;
    const AVCodecParameters *ip = in->streams[0]->codecpar;
    const AVCodec *dc = avcodec_find_decoder(ip->codec_id);
    AVCodecContext *dec = avcodec_alloc_context3(dc);
    avcodec_parameters_to_context(dec, ip);
    avcodec_open2(dec, dc, nullptr);
    const AVCodec *ec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext *enc = avcodec_alloc_context3(ec);
    enc->width = kWidth;
    enc->height = kHeight;
    enc->pix_fmt = AV_PIX_FMT_YUVJ420P;
    enc->time_base = AVRational{1, 30};
    // The flag selects a fixed quantiser scale. FFmpeg expects global_quality in lambda units, so
    // scale 3 becomes 118 * 3 = 354. Both must be set before the encoder is opened.
    enc->flags |= AV_CODEC_FLAG_QSCALE;
    enc->global_quality = FF_QP2LAMBDA * 3;
    avcodec_open2(enc, ec, nullptr);
    AVFormatContext *out = nullptr;
    avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str());
    AVStream *st = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(st->codecpar, enc);
    st->time_base = enc->time_base;
    avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE);
    int written = 0;
    if (avformat_write_header(out, nullptr) >= 0) {
        AVPacket *pkt = av_packet_alloc(), *opkt = av_packet_alloc();
        AVFrame *fr = av_frame_alloc(), *yuv = av_frame_alloc();
        // av_frame_get_buffer sizes the planes from these three fields, so they come first.
        yuv->format = AV_PIX_FMT_YUVJ420P;
        yuv->width = kWidth;
        yuv->height = kHeight;
        av_frame_get_buffer(yuv, 0);
        SwsContext *sws = nullptr;
        // Writes out each packet the encoder has ready and stops when it wants more input or has
        // been fully flushed.
        auto drain = [&] {
            while (avcodec_receive_packet(enc, opkt) >= 0) {
                // The muxer may change the stream's time base when it writes the header, so
                // timestamps are converted from the encoder's 1/30 second units.
                av_packet_rescale_ts(opkt, enc->time_base, st->time_base);
                opkt->stream_index = 0;
                av_interleaved_write_frame(out, opkt);
            }
        };
        while (written < kFrames && av_read_frame(in, pkt) >= 0) {
            if (avcodec_send_packet(dec, pkt) >= 0) {
                // A packet can yield more than one picture, so the limit is tested here as well.
                while (written < kFrames && avcodec_receive_frame(dec, fr) >= 0) {
                    // Returns the same context while sizes and formats stay the same, so normally
                    // only the first picture pays for building it.
                    sws = sws_getCachedContext(sws, fr->width, fr->height, AVPixelFormat(fr->format), kWidth,
                                               kHeight, AV_PIX_FMT_YUVJ420P, SWS_BILINEAR, nullptr, nullptr,
                                               nullptr);
                    // The encoder may still hold a reference to the previous picture's buffer;
                    // this gives yuv a buffer of its own before it is overwritten.
                    av_frame_make_writable(yuv);
                    sws_scale(sws, fr->data, fr->linesize, 0, fr->height, yuv->data, yuv->linesize);
                    // Timestamps count pictures from 0 in units of 1/30 second, so picture 30
                    // falls at one second.
                    yuv->pts = written++;
                    yuv->quality = enc->global_quality;
                    avcodec_send_frame(enc, yuv);
                    drain();
                    av_frame_unref(fr);
                }
            }
            av_packet_unref(pkt);
        }
        // A null frame tells the encoder that no more input follows. The packets it still holds
        // must be written before the trailer completes the file.
        avcodec_send_frame(enc, nullptr);
        drain();
        av_write_trailer(out);
        sws_freeContext(sws);
        av_frame_free(&fr);
        av_frame_free(&yuv);
        av_packet_free(&pkt);
        av_packet_free(&opkt);
    }
    // Closed before the context that holds pb is freed.
    avio_closep(&out->pb);
    avformat_free_context(out);
    avcodec_free_context(&enc);
    avcodec_free_context(&dec);
    avformat_close_input(&in);
    return written;
}

void BM_CaptureTestPatternToMjpegAvi(benchmark::State &state) {
    avdevice_register_all();
    av_log_set_level(AV_LOG_ERROR);
    const std::string ours = OutPath("capture_bench_driver_"), theirs = OutPath("capture_bench_ffmpeg_");
    int ourFrames = 0, theirFrames = 0;
    const SameRunTotals totals = RunAgainst(
        state, [&] { ourFrames += CaptureThroughDriver(ours); },
        [&] { theirFrames += CaptureWithFfmpeg(theirs); });
    std::filesystem::remove(ours);
    std::filesystem::remove(theirs);
    // With 4 iterations, each side must have written exactly 1200 pictures.
    if (ourFrames != theirFrames || ourFrames != kFrames * int(state.iterations()))
        state.SkipWithError("the capture and FFmpeg wrote different picture counts");
    state.counters["frames"] = double(ourFrames) / double(state.iterations());
    // With equal picture counts, the ratio of pictures per second is just the inverse ratio of the
    // times: 400 ms for FFmpeg against 500 ms for the driver gives 0.8.
    state.counters["throughput_ratio"] = totals.opNs > 0 ? totals.yardstickNs / totals.opNs : 0;
}
BENCHMARK(BM_CaptureTestPatternToMjpegAvi)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
