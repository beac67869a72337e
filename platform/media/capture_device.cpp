// Capture drivers: the Video4Linux2 devices (their names, sizes and inputs asked of the
// kernel) and the test pattern, both read through libavdevice and decoded by libavcodec.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>

#include "platform/media/capture_internal.h"
#include "platform/settings.h"

namespace plat::capture {
namespace {

using Steady = std::chrono::steady_clock;

// This bounds the whole list, test pattern included: with the pattern switched on, ListDrivers
// keeps at most 9 real devices so that its entry still fits.
constexpr int kMaxDrivers = 10;
// Interrupt enforces this on FFmpeg's blocking calls during Open; the retry waits in Decode are
// bounded by kStallMs instead.
constexpr int kOpenDeadlineMs = 4000;
constexpr int kStallMs = 5000;
constexpr int kTestRate = 30;
constexpr int kTestWidth = 320;
constexpr int kTestHeight = 240;
constexpr const char *kTestName = "Moving test pattern";

struct TestSize {
    int w, h;
};
// Open accepts exactly these sizes for the pattern, and DriverModes also offers them for a camera
// that reports a range instead of single sizes.
constexpr TestSize kTestSizes[] = {{160, 120}, {320, 240}, {640, 480}};

// The function-local static runs the registration on the first call, and once only even if several
// threads get here together.
void RegisterDevicesOnce() {
    static bool done = [] {
        avdevice_register_all();
        return true;
    }();
    (void)done;
}

// The kernel's answer for a node, or false when it is no picture-capturing device.
bool QueryNode(const std::string &node, v4l2_capability &cap) {
    int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::memset(&cap, 0, sizeof cap);
    bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
    ::close(fd);
    if (!ok)
        return false;
    // capabilities covers the whole physical device, while device_caps, valid only when
    // V4L2_CAP_DEVICE_CAPS is set, covers this one node. Preferring it drops the sibling nodes of
    // a camera that carry no pictures.
    uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

std::string Field(const uint8_t *s, size_t n) {
    size_t len = 0;
    while (len < n && s[len])
        ++len;
    std::string out(reinterpret_cast<const char *>(s), len);
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            c = '?';
    return out;
}

// Kernel pixel formats the device input takes by these names.
struct FourccName {
    uint32_t fourcc;
    const char *name;
};
// DriverModes skips a kernel format that is not in this table, because without a name it could not
// be asked for through the "input_format" option.
constexpr FourccName kFourccs[] = {
    {V4L2_PIX_FMT_YUYV, "yuyv422"},   {V4L2_PIX_FMT_UYVY, "uyvy422"}, {V4L2_PIX_FMT_MJPEG, "mjpeg"},
    {V4L2_PIX_FMT_YUV420, "yuv420p"}, {V4L2_PIX_FMT_NV12, "nv12"},    {V4L2_PIX_FMT_RGB24, "rgb24"},
    {V4L2_PIX_FMT_BGR24, "bgr24"},    {V4L2_PIX_FMT_GREY, "gray"},
};

// A signal can interrupt the call before it has done its work, so EINTR is retried; other failures
// go back to the caller, where they end an enumeration.
int Ioctl(int fd, unsigned long req, void *arg) {
    int r;
    do {
        r = ::ioctl(fd, req, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

} // namespace

// ---- Frames -----------------------------------------------------------------------------

bool FramePlanes(const RawFrame &f, const uint8_t *planes[4]) {
    if (f.width < 1 || f.height < 1 || f.width > kMaxSide || f.height > kMaxSide)
        return false;
    const auto fmt = static_cast<AVPixelFormat>(f.format);
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(fmt);
    // The plane walk below needs whole-byte pixels held in memory: hardware frames are only
    // handles, bitstream formats are not byte-aligned, and palette formats keep their colours in a
    // separate table.
    if (!desc ||
        (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_PAL)) ||
        !sws_isSupportedInput(fmt))
        return false;
    const int count = av_pix_fmt_count_planes(fmt);
    if (count < 1 || count > 4)
        return false;
    ptrdiff_t lines[4] = {0, 0, 0, 0};
    for (int p = 0; p < 4; ++p) {
        if (p < count) {
            // need is what one row of pixels takes, 640 bytes for yuyv422 at width 320. A larger
            // linesize counts as padding, up to 1 MiB; a smaller one would make rows overlap.
            // Planes the format lacks must declare 0.
            int need = av_image_get_linesize(fmt, f.width, p);
            if (need <= 0 || f.linesize[p] < need || f.linesize[p] > (1 << 20))
                return false;
            lines[p] = f.linesize[p];
        } else if (f.linesize[p] != 0) {
            return false;
        }
    }
    size_t sizes[4] = {0, 0, 0, 0};
    if (av_image_fill_plane_sizes(sizes, fmt, f.height, lines) < 0)
        return false;
    size_t at = 0;
    for (int p = 0; p < 4; ++p) {
        planes[p] = nullptr;
        if (p >= count)
            continue;
        // at never exceeds the size of bytes, so the subtraction cannot wrap. For tightly packed
        // yuv420p at 320 x 240 the planes take 76800, 19200 and 19200 bytes, start at 0, 76800 and
        // 96000, and need 115200 in all.
        if (sizes[p] == 0 || sizes[p] > f.bytes.size() - at)
            return false;
        // The pointers lead into f.bytes, so they hold only until that vector is resized, moved
        // from or destroyed.
        planes[p] = f.bytes.data() + at;
        at += sizes[p];
    }
    return true;
}

bool CopyFrame(const AVFrame *src, RawFrame &f) {
    const auto fmt = static_cast<AVPixelFormat>(src->format);
    if (src->width < 1 || src->height < 1 || src->width > kMaxSide || src->height > kMaxSide ||
        !av_pix_fmt_desc_get(fmt))
        return false;
    int size = av_image_get_buffer_size(fmt, src->width, src->height, 1);
    if (size <= 0)
        return false;
    // From here a failure leaves f with new bytes but its old geometry, so the caller must not use
    // f after false. Decode just overwrites it with the next picture.
    f.bytes.resize(size_t(size));
    if (av_image_copy_to_buffer(f.bytes.data(), size, src->data, src->linesize, fmt, src->width, src->height,
                                1) < 0)
        return false;
    // Alignment 1 in the copy above packs the rows without padding, so these line sizes, worked
    // out from the width alone, match what was written and not src's own, possibly padded, rows.
    int lines[4] = {0, 0, 0, 0};
    if (av_image_fill_linesizes(lines, fmt, src->width) < 0)
        return false;
    std::copy(lines, lines + 4, f.linesize);
    f.width = src->width;
    f.height = src->height;
    f.format = src->format;
    return true;
}

// ---- Drivers ----------------------------------------------------------------------------

std::vector<DriverInfo> ListDrivers() {
    std::vector<int> numbers;
    if (DIR *d = ::opendir("/dev")) {
        while (dirent *e = ::readdir(d)) {
            int n = -1;
            char tail = 0;
            // The %c catches anything after the number: "video0" converts one item and passes,
            // "video0a" converts two and is left out.
            if (std::sscanf(e->d_name, "video%d%c", &n, &tail) == 1 && n >= 0 && n < 256)
                numbers.push_back(n);
        }
        ::closedir(d);
    }
    // readdir gives no order. Sorting the numbers rather than the names puts video2 before
    // video10.
    std::sort(numbers.begin(), numbers.end());
    std::vector<DriverInfo> out;
    for (int n : numbers) {
        // Only nodes that passed QueryNode count towards the limit, as the others never reach out.
        if (int(out.size()) >= kMaxDrivers - (Settings().captureTestSource ? 1 : 0))
            break;
        DriverInfo d;
        d.node = "/dev/video" + std::to_string(n);
        v4l2_capability cap;
        if (!QueryNode(d.node, cap))
            continue;
        d.name = Field(cap.card, sizeof cap.card) + " (" + d.node + ")";
        char version[100];
        // The kernel packs its version one byte per part, so 0x060102 prints as 6.1.2.
        std::snprintf(version, sizeof version, "%s %u.%u.%u", Field(cap.driver, sizeof cap.driver).c_str(),
                      (cap.version >> 16) & 0xFF, (cap.version >> 8) & 0xFF, cap.version & 0xFF);
        d.version = version;
        out.push_back(d);
    }
    if (Settings().captureTestSource) {
        DriverInfo t;
        t.name = kTestName;
        t.version = "1.0";
        t.test = true;
        out.push_back(t);
    }
    return out;
}

std::vector<VideoMode> DriverModes(const DriverInfo &d) {
    std::vector<VideoMode> out;
    if (d.test) {
        for (const TestSize &s : kTestSizes) {
            VideoMode m;
            m.width = s.w;
            m.height = s.h;
            m.label = std::to_string(s.w) + " x " + std::to_string(s.h);
            out.push_back(m);
        }
        return out;
    }
    int fd = ::open(d.node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return out;
    // The kernel fails the request past its last entry, which is the normal way out. The fixed
    // bound here and in the size loop stops a driver that never reports an end.
    for (uint32_t i = 0; i < 64; ++i) {
        v4l2_fmtdesc fmt{};
        fmt.index = i;
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(fd, VIDIOC_ENUM_FMT, &fmt) < 0)
            break;
        const FourccName *known = nullptr;
        for (const FourccName &k : kFourccs)
            if (k.fourcc == fmt.pixelformat)
                known = &k;
        if (!known)
            continue;
        for (uint32_t j = 0; j < 64; ++j) {
            v4l2_frmsizeenum fs{};
            fs.index = j;
            fs.pixel_format = fmt.pixelformat;
            if (Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &fs) < 0)
                break;
            std::vector<std::pair<int, int>> sizes;
            if (fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes.emplace_back(int(fs.discrete.width), int(fs.discrete.height));
            } else { // a range: offer the usual sizes inside it
                for (const TestSize &s : kTestSizes)
                    if (uint32_t(s.w) >= fs.stepwise.min_width && uint32_t(s.w) <= fs.stepwise.max_width &&
                        uint32_t(s.h) >= fs.stepwise.min_height && uint32_t(s.h) <= fs.stepwise.max_height)
                        sizes.emplace_back(s.w, s.h);
            }
            for (auto [w, h] : sizes) {
                if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
                    continue;
                VideoMode m;
                m.width = w;
                m.height = h;
                m.inputFormat = known->name;
                m.label = std::to_string(w) + " x " + std::to_string(h) + " " + Field(fmt.description, 32);
                out.push_back(m);
            }
            // A range comes as one entry describing all sizes, so there is no second index to ask
            // for.
            if (fs.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
        }
    }
    ::close(fd);
    return out;
}

std::vector<std::string> DriverInputs(const DriverInfo &d) {
    std::vector<std::string> out;
    if (d.test)
        return out;
    int fd = ::open(d.node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return out;
    for (uint32_t i = 0; i < 32; ++i) {
        v4l2_input in{};
        in.index = i;
        if (Ioctl(fd, VIDIOC_ENUMINPUT, &in) < 0)
            break;
        // No entry is skipped, so a name's position in the result is the kernel's index for that
        // input.
        out.push_back(Field(in.name, sizeof in.name));
    }
    ::close(fd);
    return out;
}

// ---- Device -----------------------------------------------------------------------------

int Device::Interrupt(void *opaque) {
    auto *d = static_cast<Device *>(opaque);
    // FFmpeg polls this during blocking operations and aborts them on a nonzero result. openUntil_
    // is compared only while opening_ is set, which is why Open fills it in first.
    return d->stop_.load(std::memory_order_relaxed) ||
           (d->opening_ && Steady::now() > Steady::time_point(Steady::duration(d->openUntil_)));
}

Device::~Device() {
    // The thread uses the FFmpeg objects without a lock, so it must be stopped and joined before
    // they are freed. The free calls accept null, so a Device that Open gave up on halfway can be
    // destroyed here too.
    stop_ = true;
    cv_.notify_all();
    if (thread_.joinable())
        thread_.join();
    av_frame_free(&work_);
    av_packet_free(&pkt_);
    avcodec_free_context(&dec_);
    avformat_close_input(&fc_);
}

std::unique_ptr<Device> Device::Open(const DriverInfo &d, const DeviceChoice &choice, std::string &error) {
    RegisterDevicesOnce();
    // Each early return below destroys dev, whose destructor releases whatever has been set up so
    // far; only opts has to be freed by hand.
    std::unique_ptr<Device> dev(new Device);
    dev->test_ = d.test;
    AVDictionary *opts = nullptr;
    const AVInputFormat *in = nullptr;
    std::string url;
    if (d.test) {
        // Each side falls back on its own: 0 x 0 becomes 320 x 240, but 640 x 0 becomes 640 x 240,
        // which is not in the table and is refused.
        int w = choice.width > 0 ? choice.width : kTestWidth;
        int h = choice.height > 0 ? choice.height : kTestHeight;
        bool offered = false;
        for (const TestSize &s : kTestSizes)
            offered |= s.w == w && s.h == h;
        if (!offered) {
            error = "The test pattern has no such picture size.";
            return nullptr;
        }
        in = av_find_input_format("lavfi");
        url = "testsrc2=size=" + std::to_string(w) + "x" + std::to_string(h) +
              ":rate=" + std::to_string(kTestRate);
        dev->rate = kTestRate;
    } else {
        in = av_find_input_format("video4linux2");
        url = d.node;
        if (choice.width > 0 && choice.height > 0)
            av_dict_set(&opts, "video_size",
                        (std::to_string(choice.width) + "x" + std::to_string(choice.height)).c_str(), 0);
        if (!choice.inputFormat.empty())
            av_dict_set(&opts, "input_format", choice.inputFormat.c_str(), 0);
        if (choice.input > 0)
            av_dict_set_int(&opts, "channel", choice.input, 0);
    }
    if (!in) {
        av_dict_free(&opts);
        error = "This machine's FFmpeg cannot read this device.";
        return nullptr;
    }
    dev->openUntil_ = (Steady::now() + std::chrono::milliseconds(kOpenDeadlineMs)).time_since_epoch().count();
    dev->opening_ = true;
    dev->fc_ = avformat_alloc_context();
    if (!dev->fc_) {
        av_dict_free(&opts);
        error = "Out of memory.";
        return nullptr;
    }
    if (!d.test) // a stalled camera must not hold up a disconnect
        dev->fc_->flags |= AVFMT_FLAG_NONBLOCK;
    dev->fc_->interrupt_callback.callback = Interrupt;
    dev->fc_->interrupt_callback.opaque = dev.get();
    int r = avformat_open_input(&dev->fc_, url.c_str(), in, &opts);
    // avformat_open_input takes out the options it used and leaves the rest in opts, so the
    // dictionary is freed on success and on failure alike.
    av_dict_free(&opts);
    if (r < 0) {
        // On failure avformat_open_input has already freed the context, so the destructor must not
        // find it again.
        dev->fc_ = nullptr;
        error = "The capture device cannot be opened.";
        return nullptr;
    }
    dev->stream_ = av_find_best_stream(dev->fc_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (dev->stream_ < 0) {
        error = "The capture device gives no pictures.";
        return nullptr;
    }
    AVStream *st = dev->fc_->streams[dev->stream_];
    const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
    dev->dec_ = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!dev->dec_ || avcodec_parameters_to_context(dev->dec_, st->codecpar) < 0) {
        error = "The capture device's pictures cannot be decoded.";
        return nullptr;
    }
    // This caps the area at 16777216 pixels, not the sides: 8192 x 2048 would still pass here, and
    // CopyFrame refuses it by its width.
    dev->dec_->max_pixels = int64_t(kMaxSide) * kMaxSide;
    if (avcodec_open2(dev->dec_, codec, nullptr) < 0) {
        error = "The capture device's pictures cannot be decoded.";
        return nullptr;
    }
    if (!d.test && st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0) {
        double v = av_q2d(st->avg_frame_rate);
        // A rate outside 1 to 240 is taken as unusable and the default of 30 stays; 30000/1001
        // gives about 29.97 and is kept.
        if (v >= 1 && v <= 240)
            dev->rate = v;
    }
    dev->pkt_ = av_packet_alloc();
    dev->work_ = av_frame_alloc();
    if (!dev->pkt_ || !dev->work_) {
        error = "Out of memory.";
        return nullptr;
    }
    // The first picture fixes the announced size and format.
    RawFrame first;
    if (!dev->Decode(first, error))
        return nullptr;
    const uint8_t *planes[4];
    // The pointers are not used here. The call proves that the converter can take this format
    // before the device is handed out.
    if (!FramePlanes(first, planes)) {
        error = "The capture device gives pictures of a form that cannot be used.";
        return nullptr;
    }
    dev->opening_ = false; // from now on only a stop interrupts
    dev->width = first.width;
    dev->height = first.height;
    dev->format = first.format;
    // The picture is kept so that the first Read returns it and nothing is lost to the probing.
    dev->first_ = std::move(first);
    dev->firstPending_ = true;
    return dev;
}

bool Device::Decode(RawFrame &out, std::string &error) {
    // A device gives up after this long without a picture.
    const Steady::time_point giveUp = Steady::now() + std::chrono::milliseconds(kStallMs);
    // Only packets count towards the 1000, not the empty polls, so a stream that never yields a
    // usable picture ends too. A stop also leaves the loop and reports an error, which Loop then
    // ignores.
    for (int packets = 0; packets < 1000 && !stop_;) {
        int r = unplugged_ ? AVERROR(ENODEV) : av_read_frame(fc_, pkt_);
        if (r == AVERROR(EAGAIN)) {
            // giveUp is fixed on entry and looked at only when the device has nothing ready, so a
            // packet that is there is still tried after the deadline.
            if (Steady::now() > giveUp)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        ++packets;
        if (r < 0) {
            error = "The capture device stopped giving pictures.";
            return false;
        }
        bool ours = pkt_->stream_index == stream_;
        // A packet the decoder refuses is dropped like one of another stream, so a single damaged
        // picture does not end the capture.
        if (ours && avcodec_send_packet(dec_, pkt_) < 0)
            ours = false;
        av_packet_unref(pkt_);
        if (!ours)
            continue;
        // A negative result, such as a decoder that wants more input, fetches the next packet.
        if (avcodec_receive_frame(dec_, work_) >= 0) {
            bool ok = CopyFrame(work_, out);
            av_frame_unref(work_);
            if (!ok)
                continue;
            // Numbers are given only to pictures that are handed out, so dropped ones leave no gap
            // and the first is 1.
            out.seq = ++seq_;
            return true;
        }
    }
    error = "The capture device stopped giving pictures.";
    return false;
}

bool Device::Read(RawFrame &out, std::string &error) {
    // Neither this nor Decode takes a lock, so once Start has run, reading belongs to the thread
    // and others should use Latest.
    if (firstPending_) {
        firstPending_ = false;
        out = first_;
        return true;
    }
    return Decode(out, error);
}

void Device::Start() {
    // A thread that ended on a failure stays joinable until the destructor, so Start does not
    // restart a failed device.
    if (thread_.joinable())
        return;
    thread_ = std::thread([this] { Loop(); });
}

void Device::Loop() {
    const Steady::time_point start = Steady::now();
    uint64_t n = 0;
    while (!stop_) {
        RawFrame f;
        std::string err;
        if (!Read(f, err)) {
            std::lock_guard<std::mutex> g(mu_);
            // An error caused by the destructor's stop is not a device failure and is not
            // recorded.
            if (!stop_) {
                failed_ = true;
                error_ = err;
            }
            cv_.notify_all();
            return;
        }
        if (test_ && paced) { // the pattern comes as fast as asked: keep it to its rate
            // Due times count from start, not from the previous picture, so small delays do not
            // add up: at rate 30, picture n = 3 is due 100000 microseconds after start. The wait
            // ends early on a stop.
            Steady::time_point due = start + std::chrono::microseconds(int64_t(double(n) * 1e6 / rate));
            std::unique_lock<std::mutex> lk(mu_);
            cv_.wait_until(lk, due, [this] { return stop_.load(); });
        }
        ++n;
        std::lock_guard<std::mutex> g(mu_);
        // One slot is overwritten each time, so a slow reader misses pictures instead of holding
        // up the device.
        latest_ = std::move(f);
        cv_.notify_all();
    }
}

bool Device::Latest(RawFrame &out, uint64_t after) {
    std::lock_guard<std::mutex> g(mu_);
    // seq is 0 until the first picture arrives, so after = 0 asks for any picture. With after = 5
    // and 7 as the latest, the caller gets 7 and never sees 6.
    if (latest_.seq <= after)
        return false;
    out = latest_;
    return true;
}

uint64_t Device::LatestSeq() {
    std::lock_guard<std::mutex> g(mu_);
    return latest_.seq;
}

bool Device::Failed(std::string *error) {
    std::lock_guard<std::mutex> g(mu_);
    if (failed_ && error)
        *error = error_;
    return failed_;
}

bool Device::WaitPast(uint64_t after, int ms) {
    std::unique_lock<std::mutex> lk(mu_);
    cv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return latest_.seq > after || failed_ || stop_; });
    // The answer rests on the picture, not on why the wait ended, so one that came in just before
    // a failure still counts.
    return latest_.seq > after;
}

} // namespace plat::capture
