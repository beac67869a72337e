// Captured pictures into the AVI writer: the input announces a picture size and format, then
// gives one picture (its size, pixel format, row strides and bytes) as a device might. The
// writer takes it only when it matches what was announced and fits its bytes; either way
// the file is finished whole and nothing is read outside the picture.
extern "C" {
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
}

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/media/capture_internal.h"

namespace {

constexpr int kAnnounced[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUYV422, AV_PIX_FMT_RGB24,
                              AV_PIX_FMT_BGR24,   AV_PIX_FMT_NV12,    AV_PIX_FMT_GRAY8};
constexpr const char *kCodecs[] = {"mjpeg", "rawvideo", "mpeg4"};

int Take16(const uint8_t *&p, size_t &n) {
    if (n < 2) {
        n = 0;
        return 0;
    }
    const int v = int16_t(uint16_t(p[0] | (p[1] << 8)));
    p += 2;
    n -= 2;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string out = [] {
        av_log_set_level(AV_LOG_QUIET);
        const char *dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/tavirex_capture_fuzz_" +
               std::to_string(::getpid()) + ".avi";
    }();
    if (size < 4)
        return 0;
    // Announced: even width and height 2..64, a format and an encoder.
    const int aw = 2 + 2 * (data[0] % 32), ah = 2 + 2 * (data[1] % 32);
    const int aformat = kAnnounced[data[2] % 6];
    const char *codec = kCodecs[data[3] % 3];
    const uint8_t *p = data + 4;
    size_t n = size - 4;
    plat::capture::RawFrame f;
    f.width = Take16(p, n);
    f.height = Take16(p, n);
    f.format = Take16(p, n);
    for (int &l : f.linesize)
        l = Take16(p, n);
    f.bytes.assign(p, p + n);
    f.seq = 1;

    plat::capture::AviWriter avi;
    std::string error;
    if (!avi.Open(out, aw, ah, aformat, 40000, codec, nullptr, error))
        __builtin_trap(); // every announced form here can be written
    const bool took = avi.WriteVideo(f, error);
    if (took && (f.width != aw || f.height != ah || f.format != aformat))
        __builtin_trap();
    const uint8_t *planes[4];
    if (took && !plat::capture::FramePlanes(f, planes))
        __builtin_trap();
    if (!took && error.empty())
        __builtin_trap();
    if (!avi.Close(error))
        __builtin_trap();
    ::unlink(out.c_str());
    return 0;
}
