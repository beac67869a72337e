// Video clips written at test time with FFmpeg's own encoders (mpeg4 or MJPEG video in AVI,
// PCM sound), and FFmpeg's own decode of a clip's frame to compare against. Header only, so
// the layer's tests (which link the layer alone) and the program's tests both use it.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cliptest {

// Builds small AVI clips from a known pattern and tone, so a test can compare decoded output with
// content it can compute itself. WriteClip turns a ClipSpec into pictures through PatternPixel and
// into sound, and passes both through detail::Encode to the muxer. DecodeFrameAt reads a picture
// back with FFmpeg, and MeanChannelDiff tells how far two pictures lie apart, since lossy coding
// rules out an exact match. Pictures travel as unpadded rows of 0x00RRGGBB values, top row first.
enum class VideoCodec { Mpeg4, Mjpeg };
enum class Sound { Tone, Silence, None };

// The defaults give 5.0 * 25 = 125 frames and 5.0 * 44100 = 220500 samples per channel. fps and
// sampleRate become denominators of time bases, so both must be above zero.
struct ClipSpec {
    int width = 320;
    int height = 240;
    int fps = 25;
    double seconds = 5.0;
    VideoCodec codec = VideoCodec::Mpeg4;
    // Silence still writes a sound stream, filled with zero samples, while None leaves the stream
    // out of the file.
    Sound sound = Sound::Tone;
    int toneHz = 1000;
    int sampleRate = 44100;
    bool moving = true;  // false: every frame is frame 0
    int stillFrames = 0; // the first frames repeat frame 0 before the pattern moves
    bool video = true;   // false: a sound-only file
};

// The fixtures the clip tests share.
inline ClipSpec ToneClip() {
    return ClipSpec{};
}
inline ClipSpec SilentClip() {
    ClipSpec s;
    s.sound = Sound::None;
    return s;
}
inline ClipSpec PortraitClip() {
    ClipSpec s;
    s.width = 240;
    s.height = 320;
    s.sound = Sound::None;
    return s;
}

// Pattern pixel (0x00RRGGBB) of frame `frame`: a gradient, a white bar that moves 8 pixels a
// frame, and a large block whose colour steps with the frame number.
inline uint32_t PatternPixel(const ClipSpec &s, int frame, int x, int y) {
    // Frame number stillFrames still gives step 0: with stillFrames 10, frames 0 to 10 look alike
    // and frame 11 is the first to differ. With moving false, stillFrames has no effect.
    int f = s.moving ? (frame < s.stillFrames ? 0 : frame - s.stillFrames) : 0;
    // At width 320 the bar is back at the left edge after 40 steps. It is cut at the right edge,
    // not carried over, so step 39 (x 312) shows 8 of its 16 pixels.
    int barX = (f * 8) % s.width;
    if (x >= barX && x < barX + 16)
        return 0xFFFFFF;
    if (x < s.width / 2 && y < s.height / 2) {
        // Each channel stays within 40 to 239, so the block never matches the white bar. Step 0
        // gives (40, 40, 40) and step 1 gives (77, 123, 51).
        uint32_t r = static_cast<uint32_t>((f * 37) % 200 + 40);
        uint32_t g = static_cast<uint32_t>((f * 83) % 200 + 40);
        uint32_t b = static_cast<uint32_t>((f * 11) % 200 + 40);
        return r << 16 | g << 8 | b;
    }
    uint32_t r = static_cast<uint32_t>(x * 255 / (s.width > 1 ? s.width - 1 : 1));
    uint32_t g = static_cast<uint32_t>(y * 255 / (s.height > 1 ? s.height - 1 : 1));
    return r << 16 | g << 8 | 0x40;
}

namespace detail {

// Sends one frame, then writes the packets the encoder has ready, which may be none or several. A
// null frame marks the end of input, so the same loop drains what the encoder held back; it takes
// no more frames after that.
inline bool Encode(AVCodecContext *cc, AVStream *st, AVFormatContext *fc, AVFrame *frame) {
    if (avcodec_send_frame(cc, frame) < 0)
        return false;
    AVPacket *pkt = av_packet_alloc();
    bool ok = true;
    for (;;) {
        int r = avcodec_receive_packet(cc, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0) {
            ok = false;
            break;
        }
        // The muxer may choose its own time base for the stream when the header is written, so
        // packet times must be converted from the codec's units first.
        av_packet_rescale_ts(pkt, cc->time_base, st->time_base);
        pkt->stream_index = st->index;
        if (av_interleaved_write_frame(fc, pkt) < 0) {
            ok = false;
            break;
        }
    }
    av_packet_free(&pkt);
    return ok;
}

} // namespace detail

// Writes the clip to `path` (an .avi name). Returns false on any encoder failure.
inline bool WriteClip(const std::string &path, const ClipSpec &s) {
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext *fc = nullptr;
    if (avformat_alloc_output_context2(&fc, nullptr, "avi", path.c_str()) < 0 || !fc)
        return false;
    // From here on a failure only clears ok: the later steps are skipped and control still reaches
    // the cleanup at the end.
    bool ok = true;
    AVCodecContext *vc = nullptr, *ac = nullptr;
    AVStream *vs = nullptr, *as = nullptr;
    SwsContext *sws = nullptr;
    AVFrame *vf = nullptr, *af = nullptr;
    const int frames = static_cast<int>(std::lround(s.seconds * s.fps));
    const int samples = static_cast<int>(std::lround(s.seconds * s.sampleRate));

    if (s.video) {
        bool mjpeg = s.codec == VideoCodec::Mjpeg;
        const AVCodec *codec = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
        vs = codec ? avformat_new_stream(fc, nullptr) : nullptr;
        vc = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!vs || !vc)
            ok = false;
        if (ok) {
            vc->width = s.width;
            vc->height = s.height;
            vc->time_base = AVRational{1, s.fps};
            vc->framerate = AVRational{s.fps, 1};
            vc->pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
            vc->gop_size = 12;
            vc->max_b_frames = 0;
            // Together with global_quality this asks for a fixed quantiser of 2 in place of a
            // target bit rate, which keeps the coded picture close to the pattern.
            vc->flags |= AV_CODEC_FLAG_QSCALE;
            vc->global_quality = FF_QP2LAMBDA * 2;
            if (fc->oformat->flags & AVFMT_GLOBALHEADER)
                vc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            // The parameters are copied after opening, so that the stream also gets what the
            // encoder fills in then, such as its extradata.
            ok = avcodec_open2(vc, codec, nullptr) >= 0 &&
                 avcodec_parameters_from_context(vs->codecpar, vc) >= 0;
            vs->time_base = vc->time_base;
        }
    }
    if (ok && s.sound != Sound::None) {
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        as = codec ? avformat_new_stream(fc, nullptr) : nullptr;
        ac = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!as || !ac)
            ok = false;
        if (ok) {
            ac->sample_fmt = AV_SAMPLE_FMT_S16;
            ac->sample_rate = s.sampleRate;
            av_channel_layout_default(&ac->ch_layout, 2);
            ac->time_base = AVRational{1, s.sampleRate};
            ok = avcodec_open2(ac, codec, nullptr) >= 0 &&
                 avcodec_parameters_from_context(as->codecpar, ac) >= 0;
            as->time_base = ac->time_base;
        }
    }
    // The file is opened after the codecs, so an encoder that fails to open leaves the path
    // untouched.
    if (ok && !(fc->oformat->flags & AVFMT_NOFILE))
        ok = avio_open(&fc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    if (ok)
        ok = avformat_write_header(fc, nullptr) >= 0;

    if (ok && vc) {
        vf = av_frame_alloc();
        vf->format = vc->pix_fmt;
        vf->width = s.width;
        vf->height = s.height;
        ok = av_frame_get_buffer(vf, 0) >= 0;
        sws = sws_getContext(s.width, s.height, AV_PIX_FMT_BGRA, s.width, s.height, vc->pix_fmt, SWS_BILINEAR,
                             nullptr, nullptr, nullptr);
        ok = ok && sws;
    }
    if (ok && ac) {
        af = av_frame_alloc();
        af->format = ac->sample_fmt;
        af->sample_rate = ac->sample_rate;
        av_channel_layout_copy(&af->ch_layout, &ac->ch_layout);
        af->nb_samples = 1024;
        ok = av_frame_get_buffer(af, 0) >= 0;
    }

    // Interleave by time: a video frame, then the sound up to the next frame's time.
    std::vector<uint32_t> rgb(static_cast<size_t>(s.width) * s.height);
    int nextSample = 0;
    for (int i = 0; ok && (i < frames || (ac && nextSample < samples)); ++i) {
        if (vc && i < frames) {
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x)
                    rgb[static_cast<size_t>(y) * s.width + x] = PatternPixel(s, i, x, y);
            // The encoder may still hold a reference to the previous picture, so the frame must
            // own its buffer before it is overwritten.
            ok = av_frame_make_writable(vf) >= 0;
            // On a little-endian machine a 0x00RRGGBB value lies in memory as B, G, R, 0, which is
            // the BGRA order given to the scaler.
            const uint8_t *src[1] = {reinterpret_cast<const uint8_t *>(rgb.data())};
            int srcStride[1] = {s.width * 4};
            sws_scale(sws, src, srcStride, 0, s.height, vf->data, vf->linesize);
            vf->pts = i;
            ok = ok && detail::Encode(vc, vs, fc, vf);
        }
        // At 25 fps and 44100 Hz, frame 0 lets the sound run to sample 1764, which takes two
        // blocks and ends at 2048; frame 1 lets it run to 3528. The 64-bit product avoids int
        // overflow in long clips. Without video the first pass writes the whole sound.
        int until = vc ? static_cast<int>(std::min<int64_t>(samples, int64_t(i + 1) * s.sampleRate / s.fps))
                       : samples;
        while (ok && ac && nextSample < until) {
            // Blocks are cut at the clip's end, not at until, so only the last can be short:
            // 220500 samples make 215 blocks of 1024 and one of 340.
            int n = std::min(1024, samples - nextSample);
            ok = av_frame_make_writable(af) >= 0;
            af->nb_samples = n;
            auto *d = reinterpret_cast<int16_t *>(af->data[0]);
            for (int k = 0; k < n; ++k) {
                double t = double(nextSample + k) / s.sampleRate;
                int16_t v =
                    s.sound == Sound::Tone
                        ? static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * s.toneHz * t)))
                        : 0;
                d[2 * k] = v;
                d[2 * k + 1] = v;
            }
            af->pts = nextSample;
            nextSample += n;
            ok = detail::Encode(ac, as, fc, af);
        }
    }
    // Both encoders are drained before the trailer, or packets they still hold would be missing
    // from the file.
    if (ok && vc)
        ok = detail::Encode(vc, vs, fc, nullptr);
    if (ok && ac)
        ok = detail::Encode(ac, as, fc, nullptr);
    if (ok)
        ok = av_write_trailer(fc) >= 0;

    if (fc->pb && !(fc->oformat->flags & AVFMT_NOFILE))
        avio_closep(&fc->pb);
    sws_freeContext(sws);
    av_frame_free(&vf);
    av_frame_free(&af);
    avcodec_free_context(&vc);
    avcodec_free_context(&ac);
    avformat_free_context(fc);
    return ok;
}

// FFmpeg's own decode of the frame shown at `seconds` (the last frame whose time is not after
// it), scaled to `outW` x `outH` 0x00RRGGBB pixels. False when the file gives no such frame.
inline bool DecodeFrameAt(const std::string &path, double seconds, int outW, int outH,
                          std::vector<uint32_t> &out) {
    AVFormatContext *fc = nullptr;
    if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0)
        return false;
    bool found = false;
    AVCodecContext *cc = nullptr;
    AVPacket *pkt = av_packet_alloc();
    AVFrame *fr = av_frame_alloc();
    // keep holds the newest frame that is not too late while fr receives the next one, because
    // only a later frame or the end of the file settles the answer.
    AVFrame *keep = av_frame_alloc();
    int vi = -1;
    if (avformat_find_stream_info(fc, nullptr) >= 0)
        vi = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vi >= 0) {
        AVStream *st = fc->streams[vi];
        const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
        cc = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (cc && avcodec_parameters_to_context(cc, st->codecpar) >= 0 &&
            avcodec_open2(cc, codec, nullptr) >= 0) {
            bool done = false;
            // Takes the frames the decoder has ready. At 25 fps and seconds 0.1, the frames at 0,
            // 0.04 and 0.08 replace each other in keep, and the one at 0.12 sets done.
            auto take = [&]() {
                while (avcodec_receive_frame(cc, fr) >= 0) {
                    int64_t ts = fr->best_effort_timestamp;
                    double t = ts == AV_NOPTS_VALUE ? 0 : ts * av_q2d(st->time_base);
                    if (t > seconds + 1e-6) {
                        done = true;
                        av_frame_unref(fr);
                        return;
                    }
                    av_frame_unref(keep);
                    av_frame_move_ref(keep, fr);
                    found = true;
                }
            };
            while (!done && av_read_frame(fc, pkt) >= 0) {
                if (pkt->stream_index == vi && avcodec_send_packet(cc, pkt) >= 0)
                    take();
                av_packet_unref(pkt);
            }
            if (!done) {
                // The file ended before a later frame came, so a null packet drains the decoder. A
                // time past the end therefore gives the last frame.
                avcodec_send_packet(cc, nullptr);
                take();
            }
        }
    }
    if (found) {
        SwsContext *sws =
            sws_getContext(keep->width, keep->height, static_cast<AVPixelFormat>(keep->format), outW, outH,
                           AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        found = sws != nullptr;
        if (found) {
            out.assign(static_cast<size_t>(outW) * outH, 0);
            uint8_t *dst[1] = {reinterpret_cast<uint8_t *>(out.data())};
            int dstStride[1] = {outW * 4};
            sws_scale(sws, keep->data, keep->linesize, 0, keep->height, dst, dstStride);
            // Clears the alpha byte the scaler fills in, so the values compare directly with those
            // of PatternPixel.
            for (auto &p : out)
                p &= 0xFFFFFF;
            sws_freeContext(sws);
        }
    }
    av_frame_free(&fr);
    av_frame_free(&keep);
    av_packet_free(&pkt);
    avcodec_free_context(&cc);
    avformat_close_input(&fc);
    return found;
}

// Mean absolute difference per colour channel of two 0x00RRGGBB pictures of the same size.
inline double MeanChannelDiff(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    // Far above 255, the largest difference real pictures can have, so an empty or mismatched
    // picture does not pass as a close one.
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int sh = 0; sh <= 16; sh += 8)
            sum += std::abs(int((a[i] >> sh) & 0xFF) - int((b[i] >> sh) & 0xFF));
    return sum / (3.0 * a.size());
}

// Writes `bytes` to `path` (bad-input clips).
inline bool WriteBytes(const std::string &path, const std::string &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed after a short write too, and its result counts
    // because buffered bytes may only fail to reach the disk then.
    return std::fclose(f) == 0 && ok;
}

// Reads the whole file in binary mode. A file that cannot be opened gives an empty string, just as
// an empty file does.
inline std::string ReadBytes(const std::string &path) {
    std::string s;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return s;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

} // namespace cliptest
