// Inside video capture: the drivers (Video4Linux2 devices and the test pattern) read through
// libavdevice, the pictures they deliver, and the AVI writer. The window class in
// capture_window.cpp ties them together; the benchmark and the fuzz entry use them too.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/dsound.h"
#include "platform/types.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct AVStream;
struct SwsContext;

namespace plat::capture {

// Largest picture side a device or a frame may have.
constexpr int kMaxSide = 4096;

// One picture as a device delivers it: planes one after another in bytes, each row
// linesize[p] bytes apart. format is an AVPixelFormat.
struct RawFrame {
    int width = 0;
    int height = 0;
    int format = -1;
    int linesize[4] = {0, 0, 0, 0};
    std::vector<uint8_t> bytes;
    uint64_t seq = 0; // counts the pictures of one device, from 1
};

// Where each plane of f starts; false when the declared geometry does not fit its bytes,
// the format is not one the converter takes, or a side is out of range.
bool FramePlanes(const RawFrame &f, const uint8_t *planes[4]);
// Copies a decoded picture into f (tightly packed rows). False when it cannot be held.
bool CopyFrame(const AVFrame *src, RawFrame &f);

// ---- Drivers ----------------------------------------------------------------------------
struct DriverInfo {
    std::string name;
    std::string version;
    std::string node; // /dev/videoN; empty for the test pattern
    bool test = false;
};
// The drivers present now, in index order, at most ten.
std::vector<DriverInfo> ListDrivers();

// A picture size with the pixel format that gives it (a libavdevice input format name).
struct VideoMode {
    int width = 0;
    int height = 0;
    std::string inputFormat; // "" for the device's default
    std::string label;
};
// What the format and source dialogs may offer for a driver.
std::vector<VideoMode> DriverModes(const DriverInfo &d);
std::vector<std::string> DriverInputs(const DriverInfo &d);

// What a device is opened with.
struct DeviceChoice {
    int width = 0; // 0: the device's default
    int height = 0;
    std::string inputFormat;
    int input = 0;
};

// An open device. Read pictures one at a time with Read, or Start a thread that keeps the
// latest (paced to the test pattern's own rate).
class Device {
  public:
    ~Device();
    // Opens d and reads its first picture (the announced size and format). Null on failure
    // with the reason in error.
    static std::unique_ptr<Device> Open(const DriverInfo &d, const DeviceChoice &choice, std::string &error);
    // The next picture; false at the end or on a failure (error says which).
    bool Read(RawFrame &out, std::string &error);
    void Start();
    // The latest picture when its seq is past after; false otherwise.
    bool Latest(RawFrame &out, uint64_t after);
    // Seq of the latest picture (0: none yet).
    uint64_t LatestSeq();
    // Set once the reading thread has stopped on a failure.
    bool Failed(std::string *error = nullptr);
    // Waits (real time, at most ms) for a picture past after. False on timeout or failure.
    bool WaitPast(uint64_t after, int ms);
    // Test hook: the device behaves as if unplugged from its next picture on.
    void TestUnplug() { unplugged_ = true; }

    int width = 0, height = 0, format = -1; // announced
    double rate = 30.0;                     // pictures per second the device gives
    bool paced = true;                      // the test pattern keeps to its rate in real time

  private:
    Device() = default;
    void Loop();
    bool Decode(RawFrame &out, std::string &error);
    static int Interrupt(void *opaque);

    AVFormatContext *fc_ = nullptr;
    AVCodecContext *dec_ = nullptr;
    AVPacket *pkt_ = nullptr;
    AVFrame *work_ = nullptr;
    int stream_ = -1;
    bool test_ = false;
    uint64_t seq_ = 0;
    RawFrame first_;
    bool firstPending_ = false;

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> unplugged_{false};
    std::atomic<bool> opening_{false};
    int64_t openUntil_ = 0; // steady clock ticks: opening gives up then
    std::mutex mu_;
    std::condition_variable cv_;
    RawFrame latest_;
    bool failed_ = false;
    std::string error_;
};

// ---- Encoders ---------------------------------------------------------------------------
struct EncoderInfo {
    std::string codec; // FFmpeg encoder name
    std::string label;
};
// The encoders the compression dialog offers, those present in this FFmpeg; Motion JPEG first.
std::vector<EncoderInfo> AvailableEncoders();

// ---- AVI writer -------------------------------------------------------------------------
class AviWriter {
  public:
    ~AviWriter();
    // Creates path (a native path) for pictures of width x height in format, one every
    // microsPerFrame, encoded with codec; with sound in audio's PCM form when audio is set.
    bool Open(const std::string &path, int width, int height, int format, uint32_t microsPerFrame,
              const std::string &codec, const WAVEFORMATEX *audio, std::string &error);
    // Appends one picture; a picture whose size or format differs from the announced ones is
    // refused (the file stays valid and can still be closed).
    bool WriteVideo(const RawFrame &f, std::string &error);
    // Appends PCM bytes of the announced sound form (whole blocks are kept).
    bool WriteAudio(const uint8_t *bytes, size_t size, std::string &error);
    // Flushes the encoder and finishes the file. Safe to call twice.
    bool Close(std::string &error);
    int64_t VideoFrames() const { return frames_; }
    int64_t AudioSamples() const { return samples_; }
    bool IsOpen() const { return oc_ != nullptr; }

  private:
    bool Drain(bool flush, std::string &error);
    AVFormatContext *oc_ = nullptr;
    AVCodecContext *enc_ = nullptr;
    AVStream *vs_ = nullptr;
    AVStream *as_ = nullptr;
    SwsContext *sws_ = nullptr;
    AVFrame *frame_ = nullptr;
    AVPacket *pkt_ = nullptr;
    int width_ = 0, height_ = 0, format_ = -1;
    int blockAlign_ = 0;
    int64_t frames_ = 0;
    int64_t samples_ = 0;
    bool headerWritten_ = false;
    std::vector<uint8_t> audioCarry_;
};

// ---- Test hooks (test-only) ----------------------------------------------------------------
// Called on the capturing thread after every picture a sequence capture writes, with the
// capture window and the pictures written so far. Null removes it.
void CaptureTestSetFrameHook(void (*hook)(HWND child, unsigned frames));
// The capture window's device behaves as if unplugged (see Device::TestUnplug).
void CaptureTestUnplugDevice(HWND child);

} // namespace plat::capture
