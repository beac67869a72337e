// The capture window class "avicap": its state per window, the WM_CAP_ messages, preview on
// a layer timer and sequence capture into AVI files on the calling thread.
extern "C" {
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/gdi/gdi.h"
#include "platform/kernel/path_map.h"
#include "platform/media/capture.h"
#include "platform/media/capture_dialogs.h"
#include "platform/media/capture_internal.h"
#include "platform/sound/capture.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "platform/user/window_state.h"

namespace plat::capture {
namespace {

using Steady = std::chrono::steady_clock;

constexpr const char *kClassName = "avicap";
// Timer ids belong to the window, so the window procedure compares WM_TIMER against this one and
// passes other ids to DefWindowProcA.
constexpr UINT_PTR kPreviewTimer = 1;
// Longest path accepted for the capture file and for a save target: 259 characters plus the ending
// zero fill 260 bytes.
constexpr size_t kMaxPath = 259;

// Error numbers the error callback receives.
enum : int {
    kErrFile = 1,    // the capture file cannot be made or written
    kErrDevice = 2,  // the device stopped giving pictures
    kErrFrame = 3,   // a picture that does not match the announced form
    kErrDropped = 4, // more pictures dropped than allowed
    kErrSound = 5,   // the sound input cannot be opened
    kErrNoFile = 6,  // no capture file set
};
// Status numbers the status callback receives.
enum : int {
    kStatusStart = 1,
    kStatusProgress = 2,
    kStatusEnd = 3,
    kStatusFrame = 4,
};

// One hook for the whole process, null when unset. Capture calls it after each sequence picture,
// but not for single frames.
void (*g_frameHook)(HWND, unsigned) = nullptr;

// State of one capture window, made in WM_CREATE and owned by the map in Wnds(). Capture keeps a
// reference to it while callbacks run, so it must not be erased while capturing is set.
struct CapWnd {
    HWND self = 0;
    CAPERRORCALLBACK onError = nullptr;
    CAPSTATUSCALLBACK onStatus = nullptr;
    LPARAM userData = 0;

    // Index into the ListDrivers() result, -1 while nothing is connected. A non-null device is
    // what the message handlers test for a connection.
    int driver = -1;
    DriverInfo info;
    DeviceChoice choice;
    std::unique_ptr<Device> device;
    bool hasFormatDlg = false;
    bool hasSourceDlg = false;
    bool audioHardware = false;

    std::string file; // the program's path form
    // The setters refuse to change parms, audio and file while capturing, because Capture reads
    // them again as it runs.
    CAPTUREPARMS parms{};
    WAVEFORMATEX audio{};
    std::string encoder = "mjpeg";

    bool preview = false;
    UINT previewMs = 66;
    bool scale = false;
    // The last picture drawn. Its seq tells PreviewTick which pictures are new, and 0 means there
    // is nothing to draw yet.
    RawFrame shown;
    SwsContext *sws = nullptr;
    std::vector<uint32_t> pixels;

    bool failureReported = false; // the device's failure was reported while previewing
    // Set for the length of the capture loop and the closing of its file. It turns away messages
    // that callbacks send back in the middle and would start a second capture or swap the device.
    bool capturing = false;
    bool stopAsked = false;
    // Counters of the running or last capture. They stay readable through WM_CAP_GET_STATUS after
    // the end and go back to zero when the next capture starts.
    DWORD frames = 0, dropped = 0, waveSamples = 0, elapsedMs = 0;

    ~CapWnd() { sws_freeContext(sws); }
};

// The map is allocated once and not freed, so no window state is torn down by static destructors
// at process exit, when other globals may already be gone.
std::map<HWND, std::unique_ptr<CapWnd>> &Wnds() {
    static auto *m = new std::map<HWND, std::unique_ptr<CapWnd>>;
    return *m;
}

// Gives null for a window without state: before WM_CREATE has run and after its entry was erased.
CapWnd *Find(HWND h) {
    auto it = Wnds().find(h);
    return it == Wnds().end() ? nullptr : it->second.get();
}

// Sets 66667 microseconds per picture, about 15 a second, and 8-bit mono PCM at 11025 Hz, where
// one byte per sample makes the byte rate 11025 too. fCaptureAudio stays zero here; WM_CREATE sets
// it after probing for a sound input.
void SetDefaults(CapWnd &c) {
    c.parms = CAPTUREPARMS{};
    c.parms.dwRequestMicroSecPerFrame = 66667;
    c.parms.wPercentDropForError = 10;
    c.parms.dwIndexSize = 34952;
    c.parms.wNumVideoRequested = 5;
    c.parms.wNumAudioRequested = 4;
    c.parms.vKeyAbort = VK_ESCAPE;
    c.parms.fAbortLeftMouse = TRUE;
    c.parms.fAbortRightMouse = TRUE;
    c.audio = WAVEFORMATEX{};
    c.audio.wFormatTag = WAVE_FORMAT_PCM;
    c.audio.nChannels = 1;
    c.audio.nSamplesPerSec = 11025;
    c.audio.wBitsPerSample = 8;
    c.audio.nBlockAlign = 1;
    c.audio.nAvgBytesPerSec = 11025;
}

// The callback runs synchronously on the calling thread and may send messages to this window or
// destroy it. The text pointer holds just for the length of the call.
void ReportError(CapWnd &c, int id, const std::string &text) {
    if (c.onError)
        c.onError(c.self, id, text.c_str());
}
void ReportStatus(CapWnd &c, int id, const std::string &text) {
    if (c.onStatus)
        c.onStatus(c.self, id, text.c_str());
}

// Probes by creating a default capture object and releasing it again, so the answer is true at
// this moment only and Open can still fail later.
bool SoundInputPresent() {
    IDirectSoundCapture *cap = nullptr;
    if (DirectSoundCaptureCreate(nullptr, &cap, nullptr) != DS_OK || !cap)
        return false;
    cap->Release();
    return true;
}

// ---- Drawing ----------------------------------------------------------------------------

void DrawShown(CapWnd &c, HDC dc) {
    // Scales the shown picture to the whole client area and paints it. Both WM_PAINT and Show come
    // through here, so a repaint between pictures draws the same content again.
    RECT rc{};
    GetClientRect(c.self, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // A minimised or zero-sized window has nothing to paint, and the scaler cannot work with an
    // empty target.
    if (w <= 0 || h <= 0)
        return;
    const uint8_t *planes[4];
    // Zero fill means black, which is what stays on screen when there is no picture yet or no
    // scaler could be made.
    c.pixels.assign(size_t(w) * size_t(h), 0);
    if (c.shown.seq && FramePlanes(c.shown, planes)) {
        // Keeps the scaler while sizes and format stay the same, and replaces it when the window
        // or the picture changes. The old pointer may be freed by the call, so the result must be
        // stored back even when it is null.
        c.sws = sws_getCachedContext(c.sws, c.shown.width, c.shown.height, AVPixelFormat(c.shown.format), w,
                                     h, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (c.sws) {
            uint8_t *dst[4] = {reinterpret_cast<uint8_t *>(c.pixels.data()), nullptr, nullptr, nullptr};
            // Four bytes per pixel with no padding, matching the 32-bit rows of the bitmap header
            // below.
            int dstStride[4] = {w * 4, 0, 0, 0};
            sws_scale(c.sws, planes, c.shown.linesize, 0, c.shown.height, dst, dstStride);
        }
    }
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height marks the rows as top-down, the order the scaler writes them; a positive
    // one would show the picture upside down.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), c.pixels.data(), &bmi, DIB_RGB_COLORS);
}

void Show(CapWnd &c, const RawFrame &f) {
    // Stored before drawing, so a later WM_PAINT can repeat the picture and the next preview tick
    // asks for something newer.
    c.shown = f;
    HDC dc = GetDC(c.self);
    if (dc) {
        DrawShown(c, dc);
        ReleaseDC(c.self, dc);
    }
}

void PreviewTick(CapWnd &c) {
    if (!c.device)
        return;
    RawFrame f;
    // Passing the number of the shown picture skips redrawing when nothing newer has arrived. Only
    // then is the device asked whether it has failed.
    if (c.device->Latest(f, c.shown.seq)) {
        Show(c, f);
        return;
    }
    std::string why;
    if (!c.failureReported && c.device->Failed(&why)) { // unplugged while previewing: say so once
        c.failureReported = true;
        ReportError(c, kErrDevice, why);
    }
}

void SetPreview(CapWnd &c, bool on) {
    // Preview cannot be on without a device, so asking for it while disconnected ends up switching
    // it off.
    c.preview = on && c.device;
    // Setting a timer with the same id replaces the running one, so calling this again while
    // preview is on just applies a new interval.
    if (c.preview)
        SetTimer(c.self, kPreviewTimer, std::max<UINT>(c.previewMs, 1), nullptr);
    else
        KillTimer(c.self, kPreviewTimer);
}

// ---- Drivers ----------------------------------------------------------------------------

void Disconnect(CapWnd &c) {
    // Stops the timer before the device goes away. The capture file, the sequence settings and the
    // sound format survive a disconnect.
    SetPreview(c, false);
    c.device.reset();
    c.driver = -1;
    c.info = DriverInfo{};
    c.hasFormatDlg = c.hasSourceDlg = false;
}

bool Connect(CapWnd &c, int index, const DeviceChoice &choice) {
    std::vector<DriverInfo> drivers = ListDrivers();
    if (index < 0 || index >= int(drivers.size()))
        return false;
    std::string error;
    // The new device is opened before the old one is let go, so a failed connect leaves the
    // present connection as it was. Reopen cannot rely on this, since it opens the same device
    // again, and drops the old one first.
    std::unique_ptr<Device> dev = Device::Open(drivers[size_t(index)], choice, error);
    if (!dev)
        return false;
    const bool wasPreviewing = c.preview && c.driver == index;
    Disconnect(c);
    c.driver = index;
    c.info = drivers[size_t(index)];
    c.choice = choice;
    c.device = std::move(dev);
    c.device->Start();
    // A choice dialog makes sense only with more than one entry. The dialog messages and the
    // driver capabilities both go by these two flags.
    c.hasFormatDlg = DriverModes(c.info).size() > 1;
    c.hasSourceDlg = DriverInputs(c.info).size() > 1;
    c.audioHardware = SoundInputPresent();
    // Clears the old picture and its number, so pictures of the new device are not compared with
    // the numbering of the previous one.
    c.shown = RawFrame{};
    c.failureReported = false;
    if (wasPreviewing)
        SetPreview(c, true);
    return true;
}

// Reopens the connected driver with another choice; the old one stays on failure.
bool Reopen(CapWnd &c, const DeviceChoice &choice) {
    if (!c.device)
        return false;
    // Copied up front because Connect overwrites the stored choice, and the old one is needed to
    // go back.
    const DeviceChoice old = c.choice;
    const bool previewing = c.preview;
    const int index = c.driver;
    SetPreview(c, false);
    c.device.reset(); // a device opens once at a time
    bool ok = Connect(c, index, choice);
    if (!ok)
        Connect(c, index, old);
    // Preview was switched off for the swap and returns to its former state here. If going back
    // failed as well there is no device, and SetPreview leaves it off.
    SetPreview(c, previewing);
    return ok;
}

// ---- Files ------------------------------------------------------------------------------

std::string NativeCaptureFile(const CapWnd &c) {
    // An unset file gives an empty string rather than a mapped empty path; callers test for that.
    return c.file.empty() ? std::string() : MapPath(c.file.c_str());
}

bool FileExists(const std::string &native) {
    struct stat st {};
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Makes the capture file with the given size reserved on disk. Earlier content is lost once the
// checks pass, and a size of 0 just empties the file.
bool Allocate(CapWnd &c, LPARAM bytesParam) {
    if (bytesParam < 0)
        return false;
    const uint64_t bytes = uint64_t(bytesParam);
    const std::string native = NativeCaptureFile(c);
    if (native.empty() || c.capturing)
        return false;
    std::filesystem::path p(native);
    struct statvfs vfs {};
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    if (::statvfs(folder.c_str(), &vfs) != 0)
        return false;
    uint64_t current = 0;
    struct stat st {};
    if (::stat(native.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return false;
        // An existing file is about to be truncated, so its present size counts as room that will
        // come free.
        current = uint64_t(st.st_size);
    }
    const uint64_t avail = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
    // With 50 MB free and a 20 MB file already there, a request of up to 70 MB passes. The second
    // test keeps the size within a signed 64-bit offset.
    if (bytes > avail + current || bytes > uint64_t(INT64_MAX))
        return false;
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // posix_fallocate rejects a length of zero, so an empty request skips it.
    bool ok = bytes == 0 || ::posix_fallocate(fd, 0, off_t(bytes)) == 0;
    // close stands first in the expression so that the descriptor is closed even when reserving
    // failed, and an error from close counts as a failure too.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::truncate(native.c_str(), 0);
    return ok;
}

bool SaveAs(CapWnd &c, const char *to) {
    if (!to || !*to || std::strlen(to) > kMaxPath || c.capturing)
        return false;
    const std::string from = NativeCaptureFile(c);
    const std::string dest = MapPath(to);
    if (!FileExists(from) || dest.empty())
        return false;
    std::error_code ec;
    // Finds the target to be the capture file itself even under another spelling or through a
    // link; there is then nothing to copy. The exists test comes first because equivalent reports
    // an error for a missing file.
    if (std::filesystem::exists(dest, ec) && std::filesystem::equivalent(from, dest, ec))
        return true;
    // Copy beside the target first so a failed copy leaves any file there untouched.
    const std::string temp = dest + ".part";
    if (!std::filesystem::copy_file(from, temp, std::filesystem::copy_options::overwrite_existing, ec)) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    // The temporary file lies in the target's own folder, so the rename stays on one file system
    // and replaces an older target in one step.
    std::filesystem::rename(temp, dest, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// ---- Capture ----------------------------------------------------------------------------

// The sound input while a sequence is captured.
struct SoundInput {
    IDirectSoundCapture *cap = nullptr;
    IDirectSoundCaptureBuffer *buf = nullptr;
    // Size of the ring buffer in bytes. readAt is the offset up to which it has been handed on.
    DWORD size = 0;
    DWORD readAt = 0;

    // Covers the early returns of Capture and a half-finished Open. Close nulls both pointers, so
    // running it again after an explicit Close does nothing.
    ~SoundInput() { Close(); }
    bool Open(const WAVEFORMATEX &f) {
        if (DirectSoundCaptureCreate(nullptr, &cap, nullptr) != DS_OK || !cap)
            return false;
        const DWORD align = std::max<DWORD>(f.nBlockAlign, 1);
        // About one second of sound but at least 4096 bytes before rounding, cut down to whole
        // sample blocks so a block is not split at the end of the ring. The default format gives
        // 11025 bytes.
        size = std::max<DWORD>(f.nAvgBytesPerSec, 4096) / align * align;
        DSCBUFFERDESC d{sizeof(DSCBUFFERDESC), 0, size, 0, &f};
        if (cap->CreateCaptureBuffer(&d, &buf, nullptr) != DS_OK || !buf)
            return false;
        return buf->Start(DSCBSTART_LOOPING) == DS_OK;
    }
    // Hands what was captured since the last call to sink.
    template <class Sink> bool Drain(Sink sink) {
        if (!buf)
            return true;
        DWORD capPos = 0, readPos = 0;
        if (buf->GetCurrentPosition(&capPos, &readPos) != DS_OK || readPos >= size)
            return false;
        // Distance from the last read position to the current one around the ring. With size
        // 11025, readAt 10000 and readPos 500 it is (500 + 11025 - 10000) % 11025 = 1525 bytes. A
        // full lap would look like 0, so calls must come less than one buffer length apart.
        const DWORD avail = (readPos + size - readAt) % size;
        if (!avail)
            return true;
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        if (buf->Lock(readAt, avail, &p1, &n1, &p2, &n2, 0) != DS_OK)
            return false;
        // A range that runs over the end of the ring comes back as two pieces, which go to the
        // sink in time order. The second is skipped when it is empty or when the first was
        // refused.
        bool ok =
            sink(static_cast<const uint8_t *>(p1), n1) && (!n2 || sink(static_cast<const uint8_t *>(p2), n2));
        buf->Unlock(p1, n1, p2, n2);
        // Moves on even when the sink failed, so the same bytes are not handed out twice.
        readAt = readPos;
        return ok;
    }
    void Close() {
        if (buf) {
            buf->Stop();
            buf->Release();
        }
        if (cap)
            cap->Release();
        buf = nullptr;
        cap = nullptr;
    }
};

// Watches the abort key and buttons: one held when the capture starts counts only once it has
// been let go and pressed again.
struct AbortWatch {
    // Up to three virtual key codes, packed at the front; count says how many are in use.
    int keys[3] = {0, 0, 0};
    bool armed[3] = {false, false, false};
    int count = 0;
    explicit AbortWatch(const CAPTUREPARMS &p) {
        // Keeps the code inside the range of virtual keys; 0 means no abort key.
        if (p.vKeyAbort > 0 && p.vKeyAbort < 256)
            keys[count++] = int(p.vKeyAbort);
        if (p.fAbortLeftMouse)
            keys[count++] = VK_LBUTTON;
        if (p.fAbortRightMouse)
            keys[count++] = VK_RBUTTON;
        // The high bit says the key is down now. A mouse button still held from the click that
        // started the capture therefore begins unarmed and does not end it at once.
        for (int i = 0; i < count; ++i)
            armed[i] = (GetAsyncKeyState(keys[i]) & 0x8000) == 0;
    }
    // Must be polled regularly, since a key is armed by a call that sees it up. A key pressed and
    // released between two calls goes unnoticed.
    bool Pressed() {
        for (int i = 0; i < count; ++i) {
            const bool down = (GetAsyncKeyState(keys[i]) & 0x8000) != 0;
            if (!down)
                armed[i] = true;
            else if (armed[i])
                return true;
        }
        return false;
    }
};

std::string Seconds(DWORD ms) {
    // The fraction is padded to three digits: 2005 ms becomes "2.005".
    char b[32];
    std::snprintf(b, sizeof b, "%u.%03u", unsigned(ms / 1000), unsigned(ms % 1000));
    return b;
}

// Captures a sequence (toFile: into the capture file; frameOnly: one picture). TRUE when it
// ended without an error.
BOOL Capture(CapWnd &c, bool toFile, bool frameOnly) {
    // A sequence runs on the calling thread, so a request to yield is refused. Single frames do
    // not look at that flag.
    if (!c.device || c.capturing || (!frameOnly && c.parms.fYield))
        return FALSE;
    std::string native;
    if (toFile) {
        native = NativeCaptureFile(c);
        if (native.empty()) {
            ReportError(c, kErrNoFile, "No capture file has been set.");
            return FALSE;
        }
    }
    if (!frameOnly && c.parms.fMakeUserHitOKToCapture) {
        // Shows the path as the program gave it, not the mapped one.
        std::string text = toFile ? "Select OK to start capturing video to " + c.file + "."
                                  : std::string("Select OK to start capturing video.");
        if (MessageBoxA(c.self, text.c_str(), "Capture", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
            return FALSE;
    }
    std::string error;
    // The first picture the device has (waiting for it a little).
    if (!c.device->WaitPast(0, 2000)) {
        // Text used when the device has no reason of its own; Failed is given the same string to
        // replace.
        std::string why = "The capture device gives no pictures.";
        c.device->Failed(&why);
        ReportError(c, kErrDevice, why);
        return FALSE;
    }
    // Sound that was asked for without an input present is left out quietly; an input that is
    // present but will not open ends the capture.
    const bool withSound = !frameOnly && c.parms.fCaptureAudio && c.audioHardware;
    SoundInput sound;
    // Opened before the AVI file, so a sound failure returns before the capture file has been
    // opened.
    if (withSound && !sound.Open(c.audio)) {
        ReportError(c, kErrSound, "The sound input cannot be opened.");
        return FALSE;
    }
    // At least one millisecond per picture, which caps the rate at 1000 a second.
    const uint32_t micros = std::max<uint32_t>(c.parms.dwRequestMicroSecPerFrame, 1000);
    AviWriter avi;
    if (toFile && !avi.Open(native, c.device->width, c.device->height, c.device->format, micros, c.encoder,
                            withSound ? &c.audio : nullptr, error)) {
        ReportError(c, kErrFile, error + ": " + c.file);
        return FALSE;
    }

    c.capturing = true;
    // Clears a stop that came before the capture began, so it cannot end this one. From the start
    // status below on, every path runs to the end status; the earlier returns send neither.
    c.stopAsked = false;
    c.frames = c.dropped = c.waveSamples = c.elapsedMs = 0;
    ReportStatus(c, kStatusStart, frameOnly ? "Capturing a frame" : "Capture started");
    AbortWatch abort(c.parms);
    // The limit is compared with slot times, not the clock. At 66667 microseconds and a limit of
    // one second, slots 0 to 14 are captured and slot 15, at 1000005, ends the loop: 15 pictures.
    const uint64_t limitMicros =
        (!frameOnly && c.parms.fLimitEnabled) ? uint64_t(c.parms.wTimeLimit) * 1000000u : UINT64_MAX;
    const Steady::time_point start = Steady::now();
    Steady::time_point nextStatus = start + std::chrono::seconds(1);
    uint64_t lastSeq = 0;
    bool ok = true;
    // Counts samples per block, not bytes, so 400 bytes of 16-bit stereo add 100. Without a file
    // the sound is counted and thrown away.
    auto sink = [&](const uint8_t *p, DWORD n) {
        c.waveSamples += n / std::max<WORD>(c.audio.nBlockAlign, 1);
        return !toFile || avi.WriteAudio(p, n, error);
    };
    for (uint64_t slot = 0;; ++slot) {
        // Slot times are computed from the start rather than added up from the last picture, so a
        // late slot does not push back the ones after it.
        const uint64_t at = slot * micros;
        if (at >= limitMicros || (frameOnly && slot == 1))
            break;
        const Steady::time_point due = start + std::chrono::microseconds(at);
        bool stop = false;
        // Wait for the slot watching the abort key and buttons (once at least, even when late).
        for (bool first = true; first || Steady::now() < due; first = false) {
            // Keeps input and key state moving, since the program's own message loop does not run
            // while Capture holds the thread.
            PumpOsEvents();
            if (abort.Pressed() || c.stopAsked) {
                stop = true;
                break;
            }
            if (withSound && !sound.Drain(sink)) {
                ReportError(c, kErrFile, "The capture file cannot be written: " + error);
                ok = stop = false;
                break;
            }
            // Sleeps no more than 5 ms at a time, so keys are polled and the sound ring is emptied
            // often even with long gaps between pictures. The lower bound of 0 covers a slot
            // already due.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp<int64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(due - Steady::now()).count(), 0, 5)));
        }
        if (!ok || stop)
            break;
        std::string why;
        if (c.device->Failed(&why)) {
            ReportError(c, kErrDevice, why);
            ok = false;
            break;
        }
        RawFrame f;
        c.device->Latest(f, 0);
        // The same number as last time means the device had nothing new for this slot. The old
        // picture is still written below, so the file keeps one picture per slot and its timing
        // holds.
        if (f.seq == lastSeq)
            ++c.dropped;
        lastSeq = f.seq;
        if (toFile && !avi.WriteVideo(f, error)) {
            // Tells a picture whose size or pixel format differs from what the AVI was opened with
            // apart from a plain write failure.
            ReportError(c,
                        f.width != c.device->width || f.height != c.device->height ||
                                f.format != c.device->format
                            ? kErrFrame
                            : kErrFile,
                        error);
            ok = false;
            break;
        }
        ++c.frames;
        if (c.preview || frameOnly)
            Show(c, f);
        c.elapsedMs =
            DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count());
        if (Steady::now() >= nextStatus) {
            // Adds a second to the previous mark instead of to the present time, so the reports do
            // not drift with the length of the work.
            nextStatus += std::chrono::seconds(1);
            ReportStatus(c, kStatusProgress,
                         "Captured " + std::to_string(c.frames) + " frames (" + std::to_string(c.dropped) +
                             " dropped) " + Seconds(c.elapsedMs) + " sec.");
        }
        if (g_frameHook && !frameOnly)
            g_frameHook(c.self, c.frames);
        MaybePresent();
    }
    // Fetches the sound that arrived after the last wait. It has to come before the input is
    // closed, which drops the buffer, and before the AVI file is finished.
    if (withSound && ok && !sound.Drain(sink)) {
        ReportError(c, kErrFile, "The capture file cannot be written: " + error);
        ok = false;
    }
    sound.Close();
    // The file is closed after a failed capture as well, but its error is reported only when no
    // other one has been.
    if (toFile && !avi.Close(error)) {
        if (ok)
            ReportError(c, kErrFile, error + ": " + c.file);
        ok = false;
    }
    c.elapsedMs = DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count());
    c.capturing = false;
    // Cross-multiplied to avoid rounding. With a limit of 10 and 30 pictures, 3 repeats pass (300
    // against 300) and 4 do not (400 against 300).
    if (ok && c.frames > 0 && uint64_t(c.dropped) * 100 > uint64_t(c.parms.wPercentDropForError) * c.frames) {
        ReportError(c, kErrDropped,
                    std::to_string(c.dropped) + " of " + std::to_string(c.frames) + " frames (" +
                        std::to_string(uint64_t(c.dropped) * 100 / c.frames) +
                        "%) were dropped during capture.");
        ok = false;
    }
    ReportStatus(c, frameOnly ? kStatusFrame : kStatusEnd,
                 frameOnly ? std::string("Frame captured")
                           : "Captured " + std::to_string(c.frames) + " frames (" +
                                 std::to_string(c.dropped) + " dropped) " + Seconds(c.elapsedMs) + " sec.");
    return ok ? TRUE : FALSE;
}

// ---- Messages ---------------------------------------------------------------------------

template <class T> BOOL CopyOut(const T &src, WPARAM size, LPARAM dst) {
    // Copies no more than the caller's size, so a program with a shorter structure gets the
    // leading fields and nothing is written past its end.
    if (!dst || size == 0)
        return FALSE;
    std::memcpy(reinterpret_cast<void *>(dst), &src, std::min<size_t>(size, sizeof(T)));
    return TRUE;
}

BOOL CopyText(const std::string &s, WPARAM size, LPARAM dst) {
    if (!dst || size == 0)
        return FALSE;
    auto *out = reinterpret_cast<char *>(dst);
    // The size includes the ending zero: a buffer of 5 receives four characters and the
    // terminator, and one of 1 receives an empty string.
    const size_t n = std::min<size_t>(s.size(), size - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
    return TRUE;
}

CAPDRIVERCAPS Caps(const CapWnd &c) {
    CAPDRIVERCAPS caps{};
    caps.wDeviceIndex = UINT(c.driver);
    caps.fHasOverlay = FALSE;
    caps.fHasDlgVideoSource = c.hasSourceDlg;
    caps.fHasDlgVideoFormat = c.hasFormatDlg;
    caps.fHasDlgVideoDisplay = FALSE;
    caps.fCaptureInitialized = TRUE;
    return caps;
}

CAPSTATUS Status(const CapWnd &c) {
    CAPSTATUS s{};
    // Status works without a device as well; the image size is then 0 by 0.
    if (c.device) {
        s.uiImageWidth = UINT(c.device->width);
        s.uiImageHeight = UINT(c.device->height);
    }
    s.fLiveWindow = c.preview;
    s.fScale = c.scale;
    s.fAudioHardware = c.audioHardware;
    s.fCapFileExists = FileExists(NativeCaptureFile(c));
    s.dwCurrentVideoFrame = c.frames;
    s.dwCurrentVideoFramesDropped = c.dropped;
    s.dwCurrentWaveSamples = c.waveSamples;
    s.dwCurrentTimeElapsedMS = c.elapsedMs;
    s.fCapturingNow = c.capturing;
    s.wNumVideoAllocated = c.parms.wNumVideoRequested;
    s.wNumAudioAllocated = c.audioHardware ? c.parms.wNumAudioRequested : 0;
    return s;
}

BITMAPINFOHEADER VideoFormat(const CapWnd &c) {
    // Describes pictures as 24-bit RGB whatever format the device delivers. Needs a connected
    // device; the caller checks that.
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = c.device->width;
    h.biHeight = c.device->height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    // Rows are rounded up to four bytes: a width of 161 takes 483 bytes, padded to 484.
    h.biSizeImage = DWORD((c.device->width * 3 + 3) / 4 * 4 * c.device->height);
    return h;
}

BOOL SetVideoFormat(CapWnd &c, WPARAM size, LPARAM lp) {
    if (!c.device || !lp || size < sizeof(BITMAPINFOHEADER) || c.capturing)
        return FALSE;
    BITMAPINFOHEADER h;
    // Copied out rather than read in place, so the caller's pointer need not be aligned.
    std::memcpy(&h, reinterpret_cast<const void *>(lp), sizeof h);
    // Top-down headers carry a negative height, and just the size matters here. Bit depth and
    // compression are not looked at.
    const int w = h.biWidth, ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (w == c.device->width && ht == c.device->height)
        return TRUE;
    for (const VideoMode &m : DriverModes(c.info)) {
        // The first mode of the wanted size wins, and its input format goes into the new choice. A
        // size the driver does not list is refused rather than scaled.
        if (m.width == w && m.height == ht) {
            DeviceChoice choice = c.choice;
            choice.width = w;
            choice.height = ht;
            choice.inputFormat = m.inputFormat;
            return Reopen(c, choice) ? TRUE : FALSE;
        }
    }
    return FALSE;
}

BOOL SetSequenceSetup(CapWnd &c, WPARAM size, LPARAM lp) {
    if (!lp || size == 0 || c.capturing)
        return FALSE;
    // Starts from the present settings, so a shorter structure changes its leading fields and
    // leaves the rest. Nothing is stored until the checks pass.
    CAPTUREPARMS p = c.parms;
    std::memcpy(&p, reinterpret_cast<const void *>(lp), std::min<size_t>(size, sizeof p));
    if (p.fYield || p.dwRequestMicroSecPerFrame == 0 || p.wPercentDropForError > 100)
        return FALSE;
    c.parms = p;
    return TRUE;
}

BOOL SetAudioFormat(CapWnd &c, WPARAM size, LPARAM lp) {
    // Also takes the shorter form of the structure without the closing cbSize field, which PCM
    // does not need.
    if (!lp || size < sizeof(WAVEFORMATEX) - sizeof(WORD) || c.capturing)
        return FALSE;
    WAVEFORMATEX f{};
    std::memcpy(&f, reinterpret_cast<const void *>(lp), std::min<size_t>(size, sizeof f));
    // The derived fields must agree with the basic ones: 16-bit stereo at 44100 Hz needs a block
    // of 4 and 176400 bytes per second. The ring size and the sample count in Capture are computed
    // from them.
    if (f.wFormatTag != WAVE_FORMAT_PCM || f.nChannels < 1 || f.nChannels > 2 ||
        (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) || f.nSamplesPerSec < 1000 ||
        f.nSamplesPerSec > 192000 || f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8 ||
        f.nAvgBytesPerSec != f.nSamplesPerSec * f.nBlockAlign)
        return FALSE;
    f.cbSize = 0;
    c.audio = f;
    return TRUE;
}

LRESULT CapMessage(CapWnd &c, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CAP_GET_CAPSTREAMPTR:
        return 0;
    case WM_CAP_SET_CALLBACK_ERROR:
        c.onError = reinterpret_cast<CAPERRORCALLBACK>(lp);
        return TRUE;
    case WM_CAP_SET_CALLBACK_STATUS:
        c.onStatus = reinterpret_cast<CAPSTATUSCALLBACK>(lp);
        return TRUE;
    case WM_CAP_SET_USER_DATA:
        c.userData = lp;
        return TRUE;
    case WM_CAP_GET_USER_DATA:
        return c.userData;
    case WM_CAP_DRIVER_CONNECT:
        if (c.capturing)
            return FALSE;
        // Connecting the driver already in use keeps the device and its chosen mode; a real
        // connect starts from the default choice.
        if (int(wp) == c.driver && c.device)
            return TRUE;
        return Connect(c, int(wp), DeviceChoice{}) ? TRUE : FALSE;
    case WM_CAP_DRIVER_DISCONNECT:
        if (c.capturing)
            return FALSE;
        Disconnect(c);
        return TRUE;
    case WM_CAP_DRIVER_GET_NAME:
        return c.device ? CopyText(c.info.name, wp, lp) : FALSE;
    case WM_CAP_DRIVER_GET_VERSION:
        return c.device ? CopyText(c.info.version, wp, lp) : FALSE;
    case WM_CAP_DRIVER_GET_CAPS:
        return c.device ? CopyOut(Caps(c), wp, lp) : FALSE;
    case WM_CAP_FILE_SET_CAPTURE_FILE: {
        const char *name = reinterpret_cast<const char *>(lp);
        if (!name || !*name || std::strlen(name) > kMaxPath || c.capturing)
            return FALSE;
        c.file = name;
        return TRUE;
    }
    case WM_CAP_FILE_GET_CAPTURE_FILE:
        return CopyText(c.file, wp, lp);
    case WM_CAP_FILE_ALLOCATE:
        return Allocate(c, lp) ? TRUE : FALSE;
    case WM_CAP_FILE_SAVEAS:
        return SaveAs(c, reinterpret_cast<const char *>(lp)) ? TRUE : FALSE;
    case WM_CAP_SET_AUDIOFORMAT:
        return SetAudioFormat(c, wp, lp);
    case WM_CAP_GET_AUDIOFORMAT:
        // A null pointer asks how large a buffer is needed. Otherwise the result is the number of
        // bytes copied.
        if (!lp)
            return sizeof(WAVEFORMATEX);
        return CopyOut(c.audio, wp, lp) ? LRESULT(std::min<size_t>(wp, sizeof(WAVEFORMATEX))) : 0;
    case WM_CAP_DLG_VIDEOFORMAT: {
        if (!c.device || !c.hasFormatDlg || c.capturing)
            return FALSE;
        std::vector<VideoMode> modes = DriverModes(c.info);
        int current = -1;
        // Marks the entry in use: the first mode of the current size, replaced by one that also
        // has the chosen input format. It stays -1 when no listed mode has that size.
        for (size_t i = 0; i < modes.size(); ++i)
            if (modes[i].width == c.device->width && modes[i].height == c.device->height &&
                (current < 0 || modes[i].inputFormat == c.choice.inputFormat))
                current = int(i);
        std::vector<std::string> labels;
        for (const VideoMode &m : modes)
            labels.push_back(m.label);
        int pick = ChooseFromList(c.self, CaptureListDialog::Format, labels, current);
        if (pick < 0)
            return FALSE;
        if (pick == current)
            return TRUE;
        DeviceChoice choice = c.choice;
        choice.width = modes[size_t(pick)].width;
        choice.height = modes[size_t(pick)].height;
        choice.inputFormat = modes[size_t(pick)].inputFormat;
        // Reopen has already tried to go back to the former choice when it fails, so reporting is
        // what is left to do.
        if (!Reopen(c, choice)) {
            ReportError(c, kErrDevice, "The capture device cannot give pictures of that size.");
            return FALSE;
        }
        return TRUE;
    }
    case WM_CAP_DLG_VIDEOSOURCE: {
        if (!c.device || !c.hasSourceDlg || c.capturing)
            return FALSE;
        int pick = ChooseFromList(c.self, CaptureListDialog::Source, DriverInputs(c.info), c.choice.input);
        if (pick < 0)
            return FALSE;
        if (pick == c.choice.input)
            return TRUE;
        DeviceChoice choice = c.choice;
        choice.input = pick;
        if (!Reopen(c, choice)) {
            ReportError(c, kErrDevice, "The capture device cannot switch to that input.");
            return FALSE;
        }
        return TRUE;
    }
    case WM_CAP_DLG_VIDEODISPLAY:
        return FALSE; // no device here has display settings of its own
    case WM_CAP_DLG_VIDEOCOMPRESSION: {
        if (!c.device || c.capturing)
            return FALSE;
        std::vector<EncoderInfo> encoders = AvailableEncoders();
        std::vector<std::string> labels;
        int current = 0;
        for (size_t i = 0; i < encoders.size(); ++i) {
            labels.push_back(encoders[i].label);
            if (encoders[i].codec == c.encoder)
                current = int(i);
        }
        int pick = ChooseFromList(c.self, CaptureListDialog::Compression, labels, current);
        if (pick < 0)
            return FALSE;
        // Takes effect with the next capture, since the encoder name is handed over when the AVI
        // file is opened.
        c.encoder = encoders[size_t(pick)].codec;
        return TRUE;
    }
    case WM_CAP_GET_VIDEOFORMAT: {
        if (!c.device)
            return 0;
        if (!lp)
            return sizeof(BITMAPINFOHEADER);
        return CopyOut(VideoFormat(c), wp, lp) ? LRESULT(std::min<size_t>(wp, sizeof(BITMAPINFOHEADER))) : 0;
    }
    case WM_CAP_SET_VIDEOFORMAT:
        return SetVideoFormat(c, wp, lp);
    case WM_CAP_SET_PREVIEW:
        if (!c.device)
            return FALSE;
        SetPreview(c, wp != 0);
        return TRUE;
    case WM_CAP_SET_OVERLAY:
        return wp ? FALSE : TRUE; // no device here overlays
    case WM_CAP_SET_PREVIEWRATE:
        // At least 1 ms. A running preview is started again to take over the new interval;
        // otherwise the value waits for the next SetPreview.
        c.previewMs = std::max<UINT>(UINT(wp), 1);
        if (c.preview)
            SetPreview(c, true);
        return TRUE;
    case WM_CAP_SET_SCALE:
        c.scale = wp != 0;
        return TRUE;
    case WM_CAP_GET_STATUS:
        return CopyOut(Status(c), wp, lp);
    case WM_CAP_GRAB_FRAME:
    case WM_CAP_GRAB_FRAME_NOSTOP:
        // The plain grab ends the preview so the captured picture stays on screen; the other form
        // leaves it running.
        if (msg == WM_CAP_GRAB_FRAME)
            SetPreview(c, false);
        return Capture(c, true, true);
    case WM_CAP_SEQUENCE:
        return Capture(c, true, false);
    case WM_CAP_SEQUENCE_NOFILE:
        return Capture(c, false, false);
    case WM_CAP_SET_SEQUENCE_SETUP:
        return SetSequenceSetup(c, wp, lp);
    case WM_CAP_GET_SEQUENCE_SETUP:
        return CopyOut(c.parms, wp, lp);
    case WM_CAP_STOP:
    case WM_CAP_ABORT:
        // Just raises a flag that the wait loop of Capture reads, so it works from a callback
        // during the capture and has no effect outside one.
        c.stopAsked = true;
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CALLBACK CapWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CREATE) {
        // Messages that reach the window before this point find no state and go to the default
        // procedure.
        auto c = std::make_unique<CapWnd>();
        c->self = h;
        SetDefaults(*c);
        c->parms.fCaptureAudio = SoundInputPresent(); // sound with the pictures when there is an input
        Wnds()[h] = std::move(c);
        return 0;
    }
    CapWnd *c = Find(h);
    if (!c)
        return DefWindowProcA(h, msg, wp, lp);
    if (msg >= WM_CAP_START && msg <= WM_CAP_ABORT) {
        const LRESULT r = CapMessage(*c, msg, wp, lp);
        // WM_DESTROY leaves the state in place while a capture runs, so it is freed here once
        // Capture has returned and no longer uses it.
        if (!IsWindow(h)) // destroyed from a callback while capturing
            Wnds().erase(h);
        return r;
    }
    switch (msg) {
    case WM_ERASEBKGND:
        // Claims the background is erased, because DrawShown covers the whole client area; erasing
        // first would flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc)
            DrawShown(*c, dc);
        // Runs even without a device context, so the window is marked as painted and WM_PAINT does
        // not keep coming back.
        EndPaint(h, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wp == kPreviewTimer) {
            // A tick already queued when preview was switched off can still arrive and is
            // swallowed here.
            if (c->preview)
                PreviewTick(*c);
            return 0;
        }
        break;
    case WM_DESTROY:
        KillTimer(h, kPreviewTimer);
        // Capture further up the stack still holds a reference to this state, so erasing it now
        // would leave that reference dangling.
        if (c->capturing) // destroyed from a callback: the capture ends first
            c->stopAsked = true;
        else
            Wnds().erase(h);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

} // namespace

void CaptureTestSetFrameHook(void (*hook)(HWND, unsigned)) {
    g_frameHook = hook;
}

void CaptureTestUnplugDevice(HWND child) {
    // Does nothing for a window without state or without a connected device.
    if (CapWnd *c = Find(child); c && c->device)
        c->device->TestUnplug();
}

} // namespace plat::capture

HWND capCreateCaptureWindowA(const char *title, DWORD style, int x, int y, int width, int height, HWND parent,
                             int id) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = plat::capture::CapWndProc;
    wc.lpszClassName = plat::capture::kClassName;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    RegisterClassA(&wc); // fails harmlessly once registered
    // A null title becomes an empty one. The menu argument carries the child window id, as usual
    // for child windows.
    return CreateWindowExA(0, plat::capture::kClassName, title ? title : "", style, x, y, width, height,
                           parent, HMENU(id), 0, nullptr);
}

BOOL capGetDriverDescriptionA(UINT index, char *name, int nameSize, char *version, int versionSize) {
    std::vector<plat::capture::DriverInfo> drivers = plat::capture::ListDrivers();
    // FALSE past the last driver lets a program count up from 0 until the call fails.
    if (index >= drivers.size())
        return FALSE;
    // Each text is optional: a null buffer or a size of 0 or less is passed over. Longer text is
    // cut to leave room for the ending zero.
    auto put = [](const std::string &s, char *out, int size) {
        if (!out || size <= 0)
            return;
        const size_t n = std::min<size_t>(s.size(), size_t(size) - 1);
        std::memcpy(out, s.data(), n);
        out[n] = 0;
    };
    put(drivers[index].name, name, nameSize);
    put(drivers[index].version, version, versionSize);
    return TRUE;
}
