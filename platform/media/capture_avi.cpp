// The AVI writer of sequence capture: pictures converted to the encoder's form, encoded and
// muxed by FFmpeg, with an optional PCM sound stream beside them.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "platform/media/capture_internal.h"

namespace plat::capture {
namespace {

// Writes captured pictures, and PCM sound if wanted, into an AVI file through FFmpeg. Open sets up
// muxer, encoder, streams and file and ends with the header; the write calls depend on that state.
// WriteVideo converts a picture to the encoder's pixel format, encodes it and lets Drain pass
// finished packets to the muxer, while WriteAudio skips the encoder and muxes whole sample blocks
// directly. Timestamps come from running picture and sample counts, not from a clock. Close
// flushes the encoder, writes the trailer and frees everything; a failed Open and the destructor
// use it too.
struct EncoderChoice {
    const char *codec;
    const char *label;
};
// AvailableEncoders keeps this order and leaves out entries the linked FFmpeg has no encoder for.
constexpr EncoderChoice kEncoders[] = {
    {"mjpeg", "Motion JPEG"},
    {"mpeg4", "MPEG-4 Part 2"},
    {"msmpeg4v2", "Microsoft MPEG-4 V2"},
    {"huffyuv", "HuffYUV (lossless)"},
    {"ffv1", "FFV1 (lossless)"},
    {"rawvideo", "Full Frames (Uncompressed)"},
};

// The encoder's pixel format for pictures of format src.
AVPixelFormat EncoderFormat(const AVCodec *codec, AVPixelFormat src) {
    if (std::strcmp(codec->name, "rawvideo") == 0)
        return AV_PIX_FMT_BGR24;
    // The range is not part of this format; Open sets it on the encoder, and WriteVideo on the
    // converter and each frame.
    if (std::strcmp(codec->name, "mjpeg") == 0)
        return AV_PIX_FMT_YUV420P; // full range, as JPEG has it
    if (!codec->pix_fmts)
        return AV_PIX_FMT_YUV420P;
    // Keeping the source format avoids a lossy conversion, which matters most for the lossless
    // encoders; failing that, 4:2:0 is preferred, then the encoder's first format.
    for (const AVPixelFormat *p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
        if (*p == src)
            return src;
    for (const AVPixelFormat *p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
        if (*p == AV_PIX_FMT_YUV420P)
            return *p;
    return codec->pix_fmts[0];
}

std::string AvError(const char *what, int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return std::string(what) + " (" + buf + ")";
}

} // namespace

std::vector<EncoderInfo> AvailableEncoders() {
    std::vector<EncoderInfo> out;
    for (const EncoderChoice &e : kEncoders)
        if (avcodec_find_encoder_by_name(e.codec))
            out.push_back(EncoderInfo{e.codec, e.label});
    return out;
}

// Finishes a file still open; nobody is left to receive an error, so it is dropped.
AviWriter::~AviWriter() {
    std::string ignored;
    Close(ignored);
}

bool AviWriter::Open(const std::string &path, int width, int height, int format, uint32_t microsPerFrame,
                     const std::string &codecName, const WAVEFORMATEX *audio, std::string &error) {
    std::string closing;
    // A file still open from an earlier Open is finished first; its error is kept apart from this
    // call's.
    Close(closing);
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        !sws_isSupportedInput(AVPixelFormat(format))) {
        error = "The picture size or format cannot be written.";
        return false;
    }
    const AVCodec *codec = avcodec_find_encoder_by_name(codecName.c_str());
    if (!codec)
        codec = avcodec_find_encoder_by_name("mjpeg");
    if (!codec) {
        error = "No video encoder is available.";
        return false;
    }
    // Caps the rate at 1000 pictures a second and keeps a zero interval out of the fraction below.
    if (microsPerFrame < 1000)
        microsPerFrame = 1000;
    int r = avformat_alloc_output_context2(&oc_, nullptr, "avi", nullptr);
    if (r < 0 || !oc_) {
        oc_ = nullptr;
        error = AvError("The AVI writer cannot be made", r);
        return false;
    }
    AVRational tb{0, 1};
    // The time base is the length of one picture: 40000 microseconds reduce to 1/25. The 65535
    // limit matters for MPEG-4, which allows no larger denominator.
    av_reduce(&tb.num, &tb.den, microsPerFrame, 1000000, 65535);
    if (tb.num < 1)
        tb = AVRational{1, 65535};
    enc_ = avcodec_alloc_context3(codec);
    vs_ = avformat_new_stream(oc_, nullptr);
    pkt_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    // One check serves all four, since Close copes with those that are still null.
    if (!enc_ || !vs_ || !pkt_ || !frame_) {
        error = "Out of memory.";
        Close(closing);
        return false;
    }
    const AVPixelFormat encFmt = EncoderFormat(codec, AVPixelFormat(format));
    enc_->width = width;
    enc_->height = height;
    enc_->pix_fmt = encFmt;
    enc_->time_base = tb;
    enc_->framerate = AVRational{tb.den, tb.num};
    enc_->gop_size = 12;
    // Asks for constant quality instead of a bit rate; WriteVideo repeats the value on each frame.
    enc_->flags |= AV_CODEC_FLAG_QSCALE;
    enc_->global_quality = FF_QP2LAMBDA * 3;
    if (std::strcmp(codec->name, "mjpeg") == 0)
        enc_->color_range = AVCOL_RANGE_JPEG;
    // Must be set before avcodec_open2, which is when the encoder produces its global header.
    if (oc_->oformat->flags & AVFMT_GLOBALHEADER)
        enc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    r = avcodec_open2(enc_, codec, nullptr);
    if (r < 0) {
        error = AvError("The video encoder cannot be started", r);
        Close(closing);
        return false;
    }
    // Done after opening, so that the header data the encoder made is copied as well.
    avcodec_parameters_from_context(vs_->codecpar, enc_);
    // Only a request: avformat_write_header may choose another time base, which is why Drain
    // rescales.
    vs_->time_base = tb;
    vs_->avg_frame_rate = enc_->framerate;

    if (audio) {
        const WAVEFORMATEX &a = *audio;
        if (a.wFormatTag != WAVE_FORMAT_PCM || a.nChannels < 1 || a.nChannels > 2 ||
            (a.wBitsPerSample != 8 && a.wBitsPerSample != 16) || a.nSamplesPerSec < 1000 ||
            a.nSamplesPerSec > 192000) {
            error = "The sound format cannot be written.";
            Close(closing);
            return false;
        }
        as_ = avformat_new_stream(oc_, nullptr);
        if (!as_) {
            error = "Out of memory.";
            Close(closing);
            return false;
        }
        AVCodecParameters *p = as_->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = a.wBitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
        av_channel_layout_default(&p->ch_layout, a.nChannels);
        p->sample_rate = int(a.nSamplesPerSec);
        p->bits_per_coded_sample = a.wBitsPerSample;
        // Bytes per sample across all channels: 16-bit stereo gives 2 * 16 / 8 = 4, so 44100 Hz
        // makes 1411200 bits a second.
        blockAlign_ = a.nChannels * a.wBitsPerSample / 8;
        p->block_align = blockAlign_;
        p->bit_rate = int64_t(a.nSamplesPerSec) * blockAlign_ * 8;
        as_->time_base = AVRational{1, int(a.nSamplesPerSec)};
    }

    // The prefix keeps a path containing a colon from being taken for another protocol.
    std::string url = "file:" + path;
    // Opening empties an existing file, so it comes after the picture, encoder and sound checks
    // that can refuse the request.
    r = avio_open(&oc_->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        error = AvError("The capture file cannot be created", r);
        Close(closing);
        return false;
    }
    r = avformat_write_header(oc_, nullptr);
    if (r < 0) {
        error = AvError("The capture file cannot be written", r);
        Close(closing);
        return false;
    }
    // From here Close must flush and write a trailer; without a header it may do neither.
    headerWritten_ = true;
    width_ = width;
    height_ = height;
    format_ = format;
    frames_ = 0;
    samples_ = 0;
    return true;
}

// Moves every packet the encoder has ready to the muxer. With flush, a null frame first tells the
// encoder that no more input comes, and it then gives up the pictures it held back.
bool AviWriter::Drain(bool flush, std::string &error) {
    if (flush)
        avcodec_send_frame(enc_, nullptr);
    for (;;) {
        int r = avcodec_receive_packet(enc_, pkt_);
        // EAGAIN means the encoder needs another picture, EOF that a flush is complete; both are
        // normal ends.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0) {
            error = AvError("The picture cannot be encoded", r);
            return false;
        }
        av_packet_rescale_ts(pkt_, enc_->time_base, vs_->time_base);
        pkt_->stream_index = vs_->index;
        // The muxer takes over the packet's data and leaves pkt_ blank, ready for the next round.
        r = av_interleaved_write_frame(oc_, pkt_);
        if (r < 0) {
            error = AvError("The capture file cannot be written", r);
            return false;
        }
    }
}

bool AviWriter::WriteVideo(const RawFrame &f, std::string &error) {
    if (!oc_ || !enc_) {
        error = "The capture file is not open.";
        return false;
    }
    const uint8_t *planes[4];
    if (f.width != width_ || f.height != height_ || f.format != format_ || !FramePlanes(f, planes)) {
        error = "The capture device gave a picture that does not match its announced size and format.";
        return false;
    }
    // The context is reused while its parameters stay the same and rebuilt otherwise.
    sws_ = sws_getCachedContext(sws_, f.width, f.height, AVPixelFormat(f.format), width_, height_,
                                enc_->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) {
        error = "The picture cannot be converted.";
        return false;
    }
    // JPEG expects levels 0 to 255; without this the converter would produce the narrower video
    // range and the pictures would look washed out.
    if (enc_->color_range == AVCOL_RANGE_JPEG) {
        int *inv = nullptr, *table = nullptr, srcRange = 0, dstRange = 0, b = 0, c = 0, s = 0;
        if (sws_getColorspaceDetails(sws_, &inv, &srcRange, &table, &dstRange, &b, &c, &s) >= 0 && !dstRange)
            sws_setColorspaceDetails(sws_, inv, srcRange, table, 1, b, c, s);
    }
    // The encoder may still hold the previous buffer, so each picture gets a new one.
    // Unreferencing also resets the frame's fields, hence they are all set again.
    av_frame_unref(frame_);
    frame_->format = enc_->pix_fmt;
    frame_->width = width_;
    frame_->height = height_;
    if (av_frame_get_buffer(frame_, 0) < 0) {
        error = "Out of memory.";
        return false;
    }
    sws_scale(sws_, planes, f.linesize, 0, f.height, frame_->data, frame_->linesize);
    // Counted in time base units: at 1/25, picture 50 is shown at 2 seconds, whenever it was
    // captured.
    frame_->pts = frames_;
    frame_->quality = enc_->global_quality;
    if (enc_->color_range == AVCOL_RANGE_JPEG)
        frame_->color_range = AVCOL_RANGE_JPEG;
    int r = avcodec_send_frame(enc_, frame_);
    if (r < 0) {
        error = AvError("The picture cannot be encoded", r);
        return false;
    }
    ++frames_;
    return Drain(false, error);
}

bool AviWriter::WriteAudio(const uint8_t *bytes, size_t size, std::string &error) {
    if (!oc_ || !as_ || blockAlign_ <= 0) {
        error = "The capture file has no sound.";
        return false;
    }
    // Input may end inside a sample block. With 4-byte blocks, 10 bytes give an 8-byte packet and
    // 2 bytes wait for the next call.
    audioCarry_.insert(audioCarry_.end(), bytes, bytes + size);
    const size_t whole = audioCarry_.size() / size_t(blockAlign_) * size_t(blockAlign_);
    if (whole == 0)
        return true;
    AVPacket *p = av_packet_alloc();
    if (!p || av_new_packet(p, int(whole)) < 0) {
        av_packet_free(&p);
        error = "Out of memory.";
        return false;
    }
    std::memcpy(p->data, audioCarry_.data(), whole);
    audioCarry_.erase(audioCarry_.begin(), audioCarry_.begin() + std::ptrdiff_t(whole));
    const int64_t n = int64_t(whole) / blockAlign_;
    // Counted in samples per channel, then rescaled because the muxer may have changed the
    // stream's time base.
    p->pts = p->dts = samples_;
    p->duration = n;
    p->stream_index = as_->index;
    av_packet_rescale_ts(p, AVRational{1, as_->codecpar->sample_rate}, as_->time_base);
    samples_ += n;
    int r = av_interleaved_write_frame(oc_, p);
    // The muxer took the data, but the packet structure is still ours to free.
    av_packet_free(&p);
    if (r < 0) {
        error = AvError("The capture file cannot be written", r);
        return false;
    }
    return true;
}

// Can be called in any state, including twice or after a partial Open. Cleanup continues after a
// failure, and error keeps the first one.
bool AviWriter::Close(std::string &error) {
    bool ok = true;
    if (oc_ && headerWritten_) {
        if (enc_ && !Drain(true, error))
            ok = false;
        int r = av_write_trailer(oc_);
        if (r < 0 && ok) {
            error = AvError("The capture file cannot be finished", r);
            ok = false;
        }
    }
    // Freeing the format context does not close the file, so this comes first; it also covers a
    // file whose header failed.
    if (oc_ && oc_->pb) {
        if (avio_closep(&oc_->pb) < 0 && ok) {
            error = "The capture file cannot be closed.";
            ok = false;
        }
    }
    avformat_free_context(oc_);
    oc_ = nullptr;
    // The streams belonged to the format context and went with it, so the pointers are only
    // cleared.
    vs_ = as_ = nullptr;
    avcodec_free_context(&enc_);
    sws_freeContext(sws_);
    sws_ = nullptr;
    av_frame_free(&frame_);
    av_packet_free(&pkt_);
    headerWritten_ = false;
    // An incomplete last sample block is dropped and cannot leak into the next file.
    audioCarry_.clear();
    return ok;
}

} // namespace plat::capture
