// The capture window class with the test pattern: the driver list, connecting, caps and
// status, preview, sequence capture into AVI files read back by libavformat (frame counts,
// the sound stream), single frames, save-as, allocate, the abort key, the confirm box, the
// drop limit, the driver's dialogs and the AVI writer's refusal of mismatched pictures.
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixfmt.h>
}

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/controls/control.h"
#include "platform/media/capture.h"
#include "platform/media/capture_dialogs.h"
#include "platform/media/capture_internal.h"
#include "platform/settings.h"
#include "platform/sound/capture.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/platform/headless_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::capture;

// Holds a copy of the text, so an entry stays readable after the callback has returned.
struct Reported {
    int id;
    std::string text;
};
// Globals, because the callbacks receive only the window, a number and a text, with no pointer to
// the fixture. SetUp empties both lists for each test.
std::vector<Reported> g_errors, g_statuses;

LRESULT OnError(HWND, int id, const char *text) {
    // A null text is stored as an empty string, since building a std::string from null is
    // undefined.
    g_errors.push_back({id, text ? text : ""});
    return 1;
}
LRESULT OnStatus(HWND, int id, const char *text) {
    g_statuses.push_back({id, text ? text : ""});
    return 1;
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(h, m, wp, lp);
}

// What libavformat finds in a file.
struct AviContents {
    // Set only once the stream information has been read too. Tests assert it first, so that zero
    // counts are not mistaken for an empty but valid file.
    bool opened = false;
    int videoPackets = 0;
    int audioPackets = 0;
    int width = 0, height = 0;
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    int sampleRate = 0;
};
// Opens the file, notes the codec data of the first video and first audio stream, then reads to
// the end and counts the packets of those two. A file that cannot be opened or analysed gives the
// defaults, with opened false.
AviContents ReadAvi(const std::string &path) {
    AviContents out;
    AVFormatContext *fc = nullptr;
    // On failure avformat_open_input frees the context itself, so there is nothing to close on
    // this path.
    if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0)
        return out;
    if (avformat_find_stream_info(fc, nullptr) < 0) {
        avformat_close_input(&fc);
        return out;
    }
    out.opened = true;
    // -1 matches no packet's stream index, so a file without sound keeps an audio count of 0.
    int vi = -1, ai = -1;
    for (unsigned i = 0; i < fc->nb_streams; ++i) {
        const AVCodecParameters *p = fc->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && vi < 0) {
            vi = int(i);
            out.width = p->width;
            out.height = p->height;
            out.videoCodec = p->codec_id;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && ai < 0) {
            ai = int(i);
            out.audioCodec = p->codec_id;
            out.sampleRate = p->sample_rate;
        }
    }
    AVPacket *pkt = av_packet_alloc();
    while (av_read_frame(fc, pkt) >= 0) {
        // Packets without data are passed over, so the count covers only frames that carry a
        // picture.
        if (pkt->stream_index == vi && pkt->size > 0)
            ++out.videoPackets;
        else if (pkt->stream_index == ai && pkt->size > 0)
            ++out.audioPackets;
        // av_read_frame hands over a reference with each packet; without this the data would leak
        // on the next turn.
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fc);
    return out;
}

// Derives the two dependent fields: 11025 Hz, 16 bits and one channel give a block of 2 bytes and
// 22050 bytes a second.
WAVEFORMATEX Pcm(DWORD rate, WORD bits, WORD channels) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = WORD(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// Gives each test a visible frame with a capture window as its child, the test pattern switched
// on, and a folder for its files. Tests drive the child with WM_CAP messages through Send and look
// at the replies, the reported errors and the files written.
class AvicapWindow : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        plat::Settings().captureTestSource = true;
        // The process id keeps test processes that run side by side out of each other's folders.
        dir = fs::temp_directory_path() / ("capture_window_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        g_errors.clear();
        g_statuses.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = "CaptureTestFrame";
        RegisterClassA(&wc);
        // Much larger than the 160 by 120 child, which leaves room for a click on the frame
        // outside the capture window.
        frame = CreateWindowExA(0, "CaptureTestFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0,
                                nullptr);
        ASSERT_NE(frame, HWND(0));
        child = capCreateCaptureWindowA("Capture Window", WS_CHILD | WS_VISIBLE, 0, 0, 160, 120, frame, 0);
        ASSERT_NE(child, HWND(0));
        // Installed before a test connects a driver, so errors and status texts from the
        // connection on are recorded.
        Send(WM_CAP_SET_CALLBACK_ERROR, 0, reinterpret_cast<LPARAM>(&OnError));
        Send(WM_CAP_SET_CALLBACK_STATUS, 0, reinterpret_cast<LPARAM>(&OnStatus));
    }
    void TearDown() override {
        // The frame hook and the selected sound source are not part of the fixture and would
        // otherwise carry over into the next test.
        CaptureTestSetFrameHook(nullptr);
        SoundTestSelectCapture(false);
        if (child)
            DestroyWindow(child);
        HeadlessTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // SendMessageA returns when the window has handled the message. For a capture that is after
    // its end, so tests may read the file straight away.
    LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(child, msg, wp, lp); }
    // The test pattern's driver index.
    int TestDriver() {
        char name[80], version[100];
        for (UINT i = 0; i < 10; ++i)
            if (capGetDriverDescriptionA(i, name, sizeof name, version, sizeof version) &&
                std::strcmp(name, "Moving test pattern") == 0)
                return int(i);
        return -1;
    }
    // Looks the pattern up by name through TestDriver, because cameras on the machine may take the
    // lower indexes.
    void ConnectTest() {
        int d = TestDriver();
        ASSERT_GE(d, 0);
        ASSERT_EQ(Send(WM_CAP_DRIVER_CONNECT, WPARAM(d)), TRUE);
    }
    std::string File(const char *name) { return (dir / name).string(); }
    void SetFile(const std::string &path) {
        ASSERT_EQ(Send(WM_CAP_FILE_SET_CAPTURE_FILE, 0, reinterpret_cast<LPARAM>(path.c_str())), TRUE);
    }
    // Returns the current setup, so a test changes only the fields it cares about and passes the
    // rest back unchanged. It uses EXPECT, as ASSERT works only in functions that return void.
    CAPTUREPARMS Parms() {
        CAPTUREPARMS p{};
        EXPECT_EQ(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof p, reinterpret_cast<LPARAM>(&p)), TRUE);
        return p;
    }
    void SetParms(CAPTUREPARMS p) {
        ASSERT_EQ(Send(WM_CAP_SET_SEQUENCE_SETUP, sizeof p, reinterpret_cast<LPARAM>(&p)), TRUE);
    }
    CAPSTATUS Status() {
        CAPSTATUS s{};
        EXPECT_EQ(Send(WM_CAP_GET_STATUS, sizeof s, reinterpret_cast<LPARAM>(&s)), TRUE);
        return s;
    }
    bool HasError(int id) {
        for (const Reported &r : g_errors)
            if (r.id == id)
                return true;
        return false;
    }

    fs::path dir;
    HWND frame = 0, child = 0;
};

TEST_F(AvicapWindow, TheTestPatternIsListedOnlyWhenTheSettingAsks) {
    char name[80], version[100];
    int listed = 0;
    // Counts the drivers with the pattern present. Comparing with the count taken after the
    // setting is off keeps the test independent of the cameras on the machine.
    for (UINT i = 0; i < 10; ++i)
        listed += capGetDriverDescriptionA(i, name, sizeof name, version, sizeof version) ? 1 : 0;
    EXPECT_GE(TestDriver(), 0);
    plat::Settings().captureTestSource = false;
    int without = 0;
    for (UINT i = 0; i < 10; ++i)
        without += capGetDriverDescriptionA(i, name, sizeof name, version, sizeof version) ? 1 : 0;
    EXPECT_EQ(TestDriver(), -1);
    EXPECT_EQ(without, listed - 1);
    // Indexes run from 0 to 9, so 10 is refused.
    EXPECT_FALSE(capGetDriverDescriptionA(10, name, sizeof name, version, sizeof version));
    // Short buffers get what fits, always ended.
    plat::Settings().captureTestSource = true;
    // Room for four characters and the terminator, hence "Movi". The version is not wanted, so
    // null with size 0 is passed for it.
    char tiny[5];
    ASSERT_TRUE(capGetDriverDescriptionA(UINT(TestDriver()), tiny, sizeof tiny, nullptr, 0));
    EXPECT_STREQ(tiny, "Movi");
}

TEST_F(AvicapWindow, MessagesNeedingADriverFailWithoutOne) {
    CAPSTATUS s{};
    CAPDRIVERCAPS caps{};
    EXPECT_EQ(Send(WM_CAP_DRIVER_GET_CAPS, sizeof caps, reinterpret_cast<LPARAM>(&caps)), FALSE);
    EXPECT_EQ(Send(WM_CAP_SET_PREVIEW, TRUE), FALSE);
    EXPECT_EQ(Send(WM_CAP_SEQUENCE), FALSE);
    EXPECT_EQ(Send(WM_CAP_GRAB_FRAME_NOSTOP), FALSE);
    EXPECT_EQ(Send(WM_CAP_DRIVER_CONNECT, 9), FALSE);
    // Unlike the messages above, the status is answered without a driver, with a picture width of
    // 0.
    EXPECT_EQ(Send(WM_CAP_GET_STATUS, sizeof s, reinterpret_cast<LPARAM>(&s)), TRUE);
    EXPECT_EQ(s.uiImageWidth, 0u);
    EXPECT_FALSE(s.fLiveWindow);
}

TEST_F(AvicapWindow, ConnectingGivesCapsAndStatus) {
    ConnectTest();
    CAPDRIVERCAPS caps{};
    ASSERT_EQ(Send(WM_CAP_DRIVER_GET_CAPS, sizeof caps, reinterpret_cast<LPARAM>(&caps)), TRUE);
    EXPECT_EQ(caps.wDeviceIndex, UINT(TestDriver()));
    EXPECT_FALSE(caps.fHasOverlay);
    EXPECT_TRUE(caps.fHasDlgVideoFormat) << "the pattern comes in three sizes";
    EXPECT_FALSE(caps.fHasDlgVideoSource) << "the pattern has one input";
    EXPECT_FALSE(caps.fHasDlgVideoDisplay);
    EXPECT_TRUE(caps.fCaptureInitialized);
    // A short status buffer gets its first bytes only.
    CAPSTATUS s{};
    // A marker behind the first 8 bytes, which hold the width and height. It must survive the
    // short request below.
    s.fLiveWindow = 77;
    ASSERT_EQ(Send(WM_CAP_GET_STATUS, 8, reinterpret_cast<LPARAM>(&s)), TRUE);
    EXPECT_EQ(s.uiImageWidth, 320u);
    EXPECT_EQ(s.uiImageHeight, 240u);
    EXPECT_EQ(s.fLiveWindow, 77);
    s = Status();
    EXPECT_FALSE(s.fOverlayWindow);
    EXPECT_FALSE(s.fCapturingNow);
    EXPECT_EQ(Send(WM_CAP_SET_OVERLAY, TRUE), FALSE) << "no overlay";
    // Turning off an overlay that does not exist succeeds; only turning it on is refused.
    EXPECT_EQ(Send(WM_CAP_SET_OVERLAY, FALSE), TRUE);
    char name[80] = {};
    ASSERT_EQ(Send(WM_CAP_DRIVER_GET_NAME, sizeof name, reinterpret_cast<LPARAM>(name)), TRUE);
    EXPECT_STREQ(name, "Moving test pattern");
    // A failed connect keeps the driver there was.
    EXPECT_EQ(Send(WM_CAP_DRIVER_CONNECT, 9), FALSE);
    // Still the pattern's width, so the failed connect did not drop the working driver.
    EXPECT_EQ(Status().uiImageWidth, 320u);
    EXPECT_EQ(Send(WM_CAP_DRIVER_DISCONNECT), TRUE);
    EXPECT_EQ(Status().uiImageWidth, 0u);
}

TEST_F(AvicapWindow, PreviewPaintsThePatternAtThePreviewRate) {
    ConnectTest();
    // Enlarged so that the pixels sampled below, in row 120 up to column 304, lie inside the
    // window.
    MoveWindow(child, 0, 0, 320, 240, TRUE);
    // Lets pending painting finish, so that the hash taken next changes only because of the
    // preview.
    TestPumpUntilIdle();
    const uint64_t before = TestScreenHash();
    ASSERT_EQ(Send(WM_CAP_SET_PREVIEWRATE, 66), TRUE);
    ASSERT_EQ(Send(WM_CAP_SET_PREVIEW, TRUE), TRUE);
    EXPECT_TRUE(Status().fLiveWindow);
    // Two clocks are involved: the sleep lets real time pass for the pattern, and TestAdvanceClock
    // then takes the test clock past the 66 ms preview interval.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    TestAdvanceClock(70);
    const uint64_t first = TestScreenHash();
    EXPECT_NE(first, before) << "the pattern is drawn";
    std::vector<uint32_t> seen;
    for (int x = 0; x < 320; x += 16)
        seen.push_back(TestScreenPixel(x, 120));
    // std::unique drops only neighbouring duplicates, so the samples must be sorted before the
    // distinct colours can be counted.
    std::sort(seen.begin(), seen.end());
    EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 3) << "a picture, not a fill";
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    TestAdvanceClock(70);
    EXPECT_NE(TestScreenHash(), first) << "the pattern moves";
    ASSERT_EQ(Send(WM_CAP_SET_PREVIEW, FALSE), TRUE);
    EXPECT_FALSE(Status().fLiveWindow);
}

TEST_F(AvicapWindow, SequenceCaptureHonoursRateAndLimitWithSound) {
    const WAVEFORMATEX pcm = Pcm(11025, 16, 1);
    // Offers a sound source with just this format; 4410 bytes are 2205 mono samples of 16 bits.
    SoundTestSelectCapture(true, {pcm}, std::vector<uint8_t>(4410, 0x40));
    ConnectTest();
    ASSERT_TRUE(Status().fAudioHardware);
    ASSERT_EQ(Send(WM_CAP_SET_AUDIOFORMAT, sizeof pcm, reinterpret_cast<LPARAM>(&pcm)), TRUE);
    const std::string path = File("seq.avi");
    SetFile(path);
    CAPTUREPARMS p = Parms();
    // 100000 microseconds a frame is 10 frames a second, so the 2 second limit gives about 20
    // frames. The test accepts 18 to 22.
    p.dwRequestMicroSecPerFrame = 100000;
    p.fLimitEnabled = TRUE;
    p.wTimeLimit = 2;
    p.fCaptureAudio = TRUE;
    p.wPercentDropForError = 100; // a loaded machine may drop a few
    SetParms(p);
    // Written by this thread and read by the feeder, so it has to be atomic.
    std::atomic<bool> feeding{true};
    // Sending WM_CAP_SEQUENCE keeps this thread busy until the capture is over, so the sound has
    // to come from another one.
    std::thread feeder([&] {
        while (feeding) {
            SoundTestFeedCapture(2205); // 0.1 s of sound
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const LRESULT r = Send(WM_CAP_SEQUENCE);
    // Stopped and joined before the first ASSERT: a test that returned with the thread still
    // joinable would terminate the program.
    feeding = false;
    feeder.join();
    EXPECT_EQ(r, TRUE);
    // The message is evaluated only when the check fails, and then the list has a first entry.
    EXPECT_TRUE(g_errors.empty()) << g_errors.front().text;
    const AviContents avi = ReadAvi(path);
    ASSERT_TRUE(avi.opened);
    EXPECT_GE(avi.videoPackets, 18);
    EXPECT_LE(avi.videoPackets, 22);
    EXPECT_EQ(avi.videoCodec, AV_CODEC_ID_MJPEG);
    EXPECT_EQ(avi.width, 320);
    EXPECT_EQ(avi.height, 240);
    EXPECT_EQ(avi.audioCodec, AV_CODEC_ID_PCM_S16LE);
    EXPECT_EQ(avi.sampleRate, 11025);
    EXPECT_GT(avi.audioPackets, 0);
    const CAPSTATUS s = Status();
    EXPECT_TRUE(s.fCapFileExists);
    EXPECT_EQ(s.dwCurrentVideoFrame, DWORD(avi.videoPackets));
    // More than one second of sound out of a two second capture, which leaves room for a late
    // start.
    EXPECT_GT(s.dwCurrentWaveSamples, 11025u);
    ASSERT_FALSE(g_statuses.empty());
    EXPECT_EQ(g_statuses.front().text, "Capture started");
}

TEST_F(AvicapWindow, GrabFrameWritesOneFrame) {
    ConnectTest();
    const std::string path = File("frame.avi");
    SetFile(path);
    // The message covers the whole job of opening, writing and closing, as the file can be read
    // right after it.
    ASSERT_EQ(Send(WM_CAP_GRAB_FRAME_NOSTOP), TRUE);
    const AviContents avi = ReadAvi(path);
    ASSERT_TRUE(avi.opened);
    EXPECT_EQ(avi.videoPackets, 1);
    EXPECT_EQ(avi.audioPackets, 0);
}

TEST_F(AvicapWindow, SequenceWithoutAFileCountsFramesOnly) {
    ConnectTest();
    const std::string path = File("nofile.avi");
    SetFile(path);
    CAPTUREPARMS p = Parms();
    p.dwRequestMicroSecPerFrame = 100000;
    p.fLimitEnabled = TRUE;
    p.wTimeLimit = 1;
    p.wPercentDropForError = 100;
    SetParms(p);
    EXPECT_EQ(Send(WM_CAP_SEQUENCE_NOFILE), TRUE);
    // One second at 100000 microseconds a frame makes exactly 10.
    EXPECT_EQ(Status().dwCurrentVideoFrame, 10u);
    // The name was set, but this kind of capture must not create the file.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(AvicapWindow, SaveAsCopiesTheCaptureFile) {
    ConnectTest();
    const std::string path = File("frame.avi"), copy = File("copy.avi");
    SetFile(path);
    // Before anything is captured there is no file to copy, so the message fails.
    EXPECT_EQ(Send(WM_CAP_FILE_SAVEAS, 0, reinterpret_cast<LPARAM>(copy.c_str())), FALSE)
        << "nothing captured";
    ASSERT_EQ(Send(WM_CAP_GRAB_FRAME_NOSTOP), TRUE);
    ASSERT_EQ(Send(WM_CAP_FILE_SAVEAS, 0, reinterpret_cast<LPARAM>(copy.c_str())), TRUE);
    std::ifstream a(path, std::ios::binary), b(copy, std::ios::binary);
    std::string da((std::istreambuf_iterator<char>(a)), {}), db((std::istreambuf_iterator<char>(b)), {});
    EXPECT_FALSE(da.empty());
    EXPECT_EQ(da, db);
    // No partly written copy may be left beside the finished one.
    EXPECT_FALSE(fs::exists(copy + ".part"));
    char got[260] = {};
    ASSERT_EQ(Send(WM_CAP_FILE_GET_CAPTURE_FILE, sizeof got, reinterpret_cast<LPARAM>(got)), TRUE);
    EXPECT_EQ(std::string(got), path) << "the capture file stays";
}

// How the user stops a capture: the abort key or a mouse button.
struct AbortCase {
    // Also becomes the end of the test's name, so it must be unique and consist of letters and
    // digits.
    const char *what;
    UINT key;   // vKeyAbort
    int button; // -1: none; 0 left, 1 right
};
// Holds the current case for the frame hook, whose lambda captures nothing.
AbortCase g_abort;

// Combines the fixture with a parameter, so each way to abort runs as a test with its own windows
// and folder.
class AvicapAbort : public AvicapWindow, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AvicapAbort, EndsTheCaptureAtOnce) {
    g_abort = GetParam();
    ConnectTest();
    const std::string path = File("abort.avi");
    SetFile(path);
    CAPTUREPARMS p = Parms();
    p.dwRequestMicroSecPerFrame = 50000;
    p.fLimitEnabled = TRUE;
    // 20 seconds at 50000 microseconds a frame would give 400 frames, so a stop at 3 frames in
    // under 5 seconds can only come from the abort.
    p.wTimeLimit = 20;
    p.vKeyAbort = g_abort.key;
    p.fAbortLeftMouse = g_abort.button == 0;
    p.fAbortRightMouse = g_abort.button == 1;
    p.wPercentDropForError = 100; // a loaded machine may drop a few
    SetParms(p);
    // Runs during the capture, while the test itself is still inside Send. The input is given
    // once, at the third frame.
    CaptureTestSetFrameHook([](HWND, unsigned frames) {
        if (frames != 3)
            return;
        if (g_abort.button >= 0)
            TestMouseDown(700, 500, g_abort.button);
        else
            TestKeyDown(g_abort.key);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send(WM_CAP_SEQUENCE), TRUE);
    for (const Reported &e : g_errors)
        ADD_FAILURE() << "error " << e.id << ": " << e.text;
    // The capture ended with the key or button still down; releasing it returns the simulated
    // input to its resting state.
    if (g_abort.button >= 0)
        TestMouseUp(700, 500, g_abort.button);
    else
        TestKeyUp(g_abort.key);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const AviContents avi = ReadAvi(path);
    ASSERT_TRUE(avi.opened);
    // Exactly the frames up to the abort: the third is kept and no fourth is written.
    EXPECT_EQ(avi.videoPackets, 3);
}

TEST_F(AvicapWindow, AnAbortKeyHeldAtTheStartCountsOnlyWhenPressedAgain) {
    ConnectTest();
    SetFile(File("held.avi"));
    CAPTUREPARMS p = Parms();
    p.dwRequestMicroSecPerFrame = 50000;
    p.fLimitEnabled = TRUE;
    p.wTimeLimit = 1;
    p.wPercentDropForError = 100;
    SetParms(p);
    // Pressed before the capture starts and held throughout. Only a fresh press may abort, so the
    // capture has to run its full second.
    TestKeyDown(VK_ESCAPE);
    EXPECT_EQ(Send(WM_CAP_SEQUENCE), TRUE);
    TestKeyUp(VK_ESCAPE);
    // 20 frames a second for one second gives about 20; 18 allows for a few missed on a loaded
    // machine.
    EXPECT_GE(Status().dwCurrentVideoFrame, 18u) << "ran to its limit";
}

INSTANTIATE_TEST_SUITE_P(Ways, AvicapAbort,
                         ::testing::Values(AbortCase{"Esc", VK_ESCAPE, -1}, AbortCase{"Space", VK_SPACE, -1},
                                           AbortCase{"F8", VK_F8, -1}, AbortCase{"LeftButton", 0, 0},
                                           AbortCase{"RightButton", 0, 1}),
                         [](const ::testing::TestParamInfo<AbortCase> &i) {
                             // GoogleTest appends this to the test's name.
                             return std::string(i.param.what);
                         });

TEST_F(AvicapWindow, CaptureFileNamesOfAt259CharactersAreKept) {
    // With its terminator the longer name would need 261 bytes, one more than the usual path limit
    // of 260.
    const std::string ok(259, 'a'), tooLong(260, 'a');
    EXPECT_EQ(Send(WM_CAP_FILE_SET_CAPTURE_FILE, 0, reinterpret_cast<LPARAM>(ok.c_str())), TRUE);
    EXPECT_EQ(Send(WM_CAP_FILE_SET_CAPTURE_FILE, 0, reinterpret_cast<LPARAM>(tooLong.c_str())), FALSE);
    EXPECT_EQ(Send(WM_CAP_FILE_SET_CAPTURE_FILE, 0, 0), FALSE);
    char got[300] = {};
    ASSERT_EQ(Send(WM_CAP_FILE_GET_CAPTURE_FILE, sizeof got, reinterpret_cast<LPARAM>(got)), TRUE);
    // The refused long name and the null have not replaced the name set before them.
    EXPECT_EQ(std::string(got), ok);
    char shortBuf[10] = {};
    ASSERT_EQ(Send(WM_CAP_FILE_GET_CAPTURE_FILE, sizeof shortBuf, reinterpret_cast<LPARAM>(shortBuf)), TRUE);
    // A buffer of 10 bytes receives nine characters and the terminator, and the message still
    // reports success.
    EXPECT_EQ(std::string(shortBuf), std::string(9, 'a'));
}

TEST_F(AvicapWindow, ADeviceThatVanishesEndsTheCaptureWithAWholeFile) {
    ConnectTest();
    const std::string path = File("vanish.avi");
    SetFile(path);
    CAPTUREPARMS p = Parms();
    p.dwRequestMicroSecPerFrame = 50000;
    p.fLimitEnabled = TRUE;
    // Far longer than the test allows, so the early end must come from the lost device and not
    // from the limit.
    p.wTimeLimit = 20;
    SetParms(p);
    CaptureTestSetFrameHook([](HWND child, unsigned frames) {
        if (frames == 3)
            CaptureTestUnplugDevice(child);
    });
    const auto start = std::chrono::steady_clock::now();
    // Losing the device makes the capture fail, in contrast to a user's abort, which returns TRUE.
    EXPECT_EQ(Send(WM_CAP_SEQUENCE), FALSE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(HasError(2));
    const AviContents avi = ReadAvi(path);
    ASSERT_TRUE(avi.opened);
    EXPECT_GE(avi.videoPackets, 3);
    // The status counts the same frames as the file holds, so none was lost when the file was
    // closed early.
    EXPECT_EQ(DWORD(avi.videoPackets), Status().dwCurrentVideoFrame);
}

TEST_F(AvicapWindow, ADeviceThatVanishesWhilePreviewingIsReportedOnce) {
    ConnectTest();
    ASSERT_EQ(Send(WM_CAP_SET_PREVIEW, TRUE), TRUE);
    // Here the device goes away between messages, so the loss can come to light only through the
    // preview.
    CaptureTestUnplugDevice(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    TestAdvanceClock(300);
    // Exactly one report: further preview ticks must not repeat the error.
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].id, 2);
    EXPECT_EQ(Send(WM_CAP_SEQUENCE), FALSE) << "nothing to capture from";
}

TEST_F(AvicapWindow, TheConfirmBoxCanCancel) {
    ConnectTest();
    const std::string path = File("confirm.avi");
    SetFile(path);
    CAPTUREPARMS p = Parms();
    p.fMakeUserHitOKToCapture = TRUE;
    p.fLimitEnabled = TRUE;
    p.wTimeLimit = 1;
    SetParms(p);
    // Queued before the message is sent, because the box opens and is answered inside Send.
    TestQueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(Send(WM_CAP_SEQUENCE), FALSE);
    // The cancel comes before the capture file is created.
    EXPECT_FALSE(fs::exists(path));
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(Send(WM_CAP_SEQUENCE), TRUE);
    EXPECT_TRUE(ReadAvi(path).opened);
}

TEST_F(AvicapWindow, TooManyDroppedFramesEndWithAnError) {
    ConnectTest();
    const std::string path = File("dropped.avi");
    SetFile(path);
    CAPTUREPARMS p = Parms();
    // About 70 of 100 frames asked for cannot be delivered, far above the 5 percent allowed below.
    p.dwRequestMicroSecPerFrame = 10000; // 100 a second from a 30-a-second pattern
    p.fLimitEnabled = TRUE;
    p.wTimeLimit = 1;
    p.wPercentDropForError = 5;
    SetParms(p);
    EXPECT_EQ(Send(WM_CAP_SEQUENCE), FALSE);
    EXPECT_TRUE(HasError(4));
    const CAPSTATUS s = Status();
    // Compares the drops with half the frame count, a much stronger condition than the limit that
    // ended the capture.
    EXPECT_GT(s.dwCurrentVideoFramesDropped, s.dwCurrentVideoFrame / 2);
    EXPECT_TRUE(ReadAvi(path).opened) << "the file is whole";
}

TEST_F(AvicapWindow, SequenceSetupRefusesBackgroundCapture) {
    CAPTUREPARMS p = Parms();
    EXPECT_EQ(p.vKeyAbort, UINT(VK_ESCAPE));
    EXPECT_FALSE(p.fYield);
    p.fYield = TRUE;
    EXPECT_EQ(Send(WM_CAP_SET_SEQUENCE_SETUP, sizeof p, reinterpret_cast<LPARAM>(&p)), FALSE);
    // Put back so that the zero frame time is the only reason left for the next refusal.
    p.fYield = FALSE;
    p.dwRequestMicroSecPerFrame = 0;
    EXPECT_EQ(Send(WM_CAP_SET_SEQUENCE_SETUP, sizeof p, reinterpret_cast<LPARAM>(&p)), FALSE);
    p.dwRequestMicroSecPerFrame = 33333;
    EXPECT_EQ(Send(WM_CAP_SET_SEQUENCE_SETUP, sizeof p, reinterpret_cast<LPARAM>(&p)), TRUE);
    // Read back from the window, to show that the accepted setup was really stored.
    EXPECT_EQ(Parms().dwRequestMicroSecPerFrame, 33333u);
}

TEST_F(AvicapWindow, AllocateSetsTheFileAsideOrRefuses) {
    const std::string path = File("alloc.avi");
    EXPECT_EQ(Send(WM_CAP_FILE_ALLOCATE, 0, 1 << 20), FALSE) << "no capture file";
    SetFile(path);
    // The size is passed in bytes as the last parameter: 1 << 20 is 1048576, and the file must
    // have exactly that length.
    ASSERT_EQ(Send(WM_CAP_FILE_ALLOCATE, 0, 1 << 20), TRUE);
    EXPECT_EQ(fs::file_size(path), uintmax_t(1) << 20);
    // One size is beyond any real disk and the other is negative. Both must be refused without
    // touching the file already allocated.
    for (LPARAM absurd : {LPARAM(1) << 60, LPARAM(-1)}) {
        EXPECT_EQ(Send(WM_CAP_FILE_ALLOCATE, 0, absurd), FALSE) << absurd;
        EXPECT_EQ(fs::file_size(path), uintmax_t(1) << 20) << "a refused size leaves the file";
    }
    const std::string missing = (dir / "no" / "such" / "x.avi").string();
    // A name in a folder that does not exist is accepted here; the failure shows only when the
    // file is to be created.
    SetFile(missing);
    EXPECT_EQ(Send(WM_CAP_FILE_ALLOCATE, 0, 1 << 20), FALSE);
}

TEST_F(AvicapWindow, AudioFormatAnswersItsSizeThenItsBlock) {
    // Without a buffer the message answers the size needed, and the second call then fills a block
    // of that size.
    const LRESULT size = Send(WM_CAP_GET_AUDIOFORMAT);
    ASSERT_EQ(size, LRESULT(sizeof(WAVEFORMATEX)));
    std::vector<uint8_t> block(size_t(size), 0);
    ASSERT_EQ(Send(WM_CAP_GET_AUDIOFORMAT, WPARAM(size), reinterpret_cast<LPARAM>(block.data())), size);
    WAVEFORMATEX f;
    std::memcpy(&f, block.data(), sizeof f);
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.nSamplesPerSec, 11025u);
    WAVEFORMATEX good = Pcm(44100, 16, 2);
    EXPECT_EQ(Send(WM_CAP_SET_AUDIOFORMAT, sizeof good, reinterpret_cast<LPARAM>(&good)), TRUE);
    WAVEFORMATEX bad = good;
    // Two channels of 16 bits need a block of 4 bytes, so 3 contradicts the other fields and the
    // format is refused.
    bad.nBlockAlign = 3;
    EXPECT_EQ(Send(WM_CAP_SET_AUDIOFORMAT, sizeof bad, reinterpret_cast<LPARAM>(&bad)), FALSE);
    ASSERT_EQ(Send(WM_CAP_GET_AUDIOFORMAT, sizeof f, reinterpret_cast<LPARAM>(&f)), LRESULT(sizeof f));
    EXPECT_EQ(f.nSamplesPerSec, 44100u);
    // 44100 samples of 4 bytes. The values are those of the good format, so the refused one
    // changed nothing.
    EXPECT_EQ(f.nAvgBytesPerSec, 176400u);
}

// Picks the entry of a list dialog whose text contains want.
void QueuePick(CaptureListDialog which, std::string want) {
    // Queues the answer for a dialog that opens later, inside the message that the test sends
    // next. The text is captured by value because the lambda runs after this function has
    // returned.
    TestQueueDialogAnswer(CaptureListDialogName(which), 0, [want](HWND dlg) {
        const LRESULT n = SendDlgItemMessageA(dlg, 100, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[128] = {};
            SendDlgItemMessageA(dlg, 100, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            // The search goes on after a match, so the last entry containing the text would win if
            // several did.
            if (std::string(text).find(want) != std::string::npos)
                SendDlgItemMessageA(dlg, 100, LB_SETCURSEL, WPARAM(i), 0);
        }
        // Closes the dialog as its OK button would, which makes the selection take effect.
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
}

TEST_F(AvicapWindow, TheFormatDialogChangesThePictureSize) {
    ConnectTest();
    QueuePick(CaptureListDialog::Format, "640 x 480");
    ASSERT_EQ(Send(WM_CAP_DLG_VIDEOFORMAT), TRUE);
    CAPSTATUS s = Status();
    EXPECT_EQ(s.uiImageWidth, 640u);
    EXPECT_EQ(s.uiImageHeight, 480u);
    // With Cancel the message returns FALSE and the 640 by 480 chosen before stays.
    TestQueueDialogAnswer(CaptureListDialogName(CaptureListDialog::Format), IDCANCEL);
    EXPECT_EQ(Send(WM_CAP_DLG_VIDEOFORMAT), FALSE);
    EXPECT_EQ(Status().uiImageWidth, 640u);
    EXPECT_EQ(Send(WM_CAP_DLG_VIDEOSOURCE), FALSE) << "no source dialog";
    EXPECT_EQ(Send(WM_CAP_DLG_VIDEODISPLAY), FALSE) << "no display dialog";
    // The format message takes the sizes offered only.
    BITMAPINFOHEADER h{};
    // The header is filled by the window first, so only the size differs when it is sent back.
    ASSERT_EQ(Send(WM_CAP_GET_VIDEOFORMAT, sizeof h, reinterpret_cast<LPARAM>(&h)), LRESULT(sizeof h));
    EXPECT_EQ(h.biWidth, 640);
    // No such width is offered, and the message refuses it rather than choosing the nearest size.
    h.biWidth = 333;
    EXPECT_EQ(Send(WM_CAP_SET_VIDEOFORMAT, sizeof h, reinterpret_cast<LPARAM>(&h)), FALSE);
    h.biWidth = 160;
    h.biHeight = 120;
    EXPECT_EQ(Send(WM_CAP_SET_VIDEOFORMAT, sizeof h, reinterpret_cast<LPARAM>(&h)), TRUE);
    EXPECT_EQ(Status().uiImageWidth, 160u);
}

TEST_F(AvicapWindow, TheCompressionDialogChoosesTheEncoder) {
    ConnectTest();
    // The choice is made before the file is written and must hold for the next capture, where the
    // codec is checked.
    QueuePick(CaptureListDialog::Compression, "Uncompressed");
    ASSERT_EQ(Send(WM_CAP_DLG_VIDEOCOMPRESSION), TRUE);
    const std::string path = File("raw.avi");
    SetFile(path);
    ASSERT_EQ(Send(WM_CAP_GRAB_FRAME_NOSTOP), TRUE);
    const AviContents avi = ReadAvi(path);
    ASSERT_TRUE(avi.opened);
    EXPECT_EQ(avi.videoCodec, AV_CODEC_ID_RAWVIDEO);
    EXPECT_EQ(avi.videoPackets, 1);
}

TEST_F(AvicapWindow, EveryEncoderOfferedWritesAReadableFile) {
    std::string error;
    // Opens the pattern directly, past the capture window, to try the writer by itself with each
    // encoder.
    DriverInfo test;
    test.test = true;
    std::unique_ptr<Device> dev = Device::Open(test, DeviceChoice{}, error);
    ASSERT_TRUE(dev) << error;
    RawFrame f;
    // One picture is enough: it serves all encoders and is written three times to each file.
    ASSERT_TRUE(dev->Read(f, error));
    const std::vector<EncoderInfo> encoders = AvailableEncoders();
    ASSERT_FALSE(encoders.empty());
    // The first encoder in the list is mjpeg, the codec the sequence test finds in its file
    // without having chosen one.
    EXPECT_EQ(encoders.front().codec, "mjpeg");
    const WAVEFORMATEX pcm = Pcm(22050, 8, 2);
    for (const EncoderInfo &e : encoders) {
        SCOPED_TRACE(e.codec);
        const std::string path = File(("enc_" + e.codec + ".avi").c_str());
        AviWriter avi;
        ASSERT_TRUE(avi.Open(path, f.width, f.height, f.format, 33333, e.codec, &pcm, error)) << error;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(avi.WriteVideo(f, error)) << error;
        // 4411 bytes at 2 bytes a block are 2205 whole blocks and one odd byte. The count checked
        // after closing is therefore 2205.
        const std::vector<uint8_t> sound(22050 * 2 / 10 + 1, 0x80); // a part block is held back
        ASSERT_TRUE(avi.WriteAudio(sound.data(), sound.size(), error)) << error;
        ASSERT_TRUE(avi.Close(error)) << error;
        EXPECT_EQ(avi.AudioSamples(), 2205);
        const AviContents got = ReadAvi(path);
        ASSERT_TRUE(got.opened);
        EXPECT_EQ(got.videoPackets, 3);
        EXPECT_EQ(got.audioCodec, AV_CODEC_ID_PCM_U8);
        EXPECT_EQ(got.width, f.width);
    }
}

TEST_F(AvicapWindow, TheWriterRefusesPicturesOfAnotherFormAndStaysWhole) {
    const std::string path = File("mismatch.avi");
    std::string error;
    std::string devError;
    DriverInfo test;
    test.test = true;
    std::unique_ptr<Device> dev = Device::Open(test, DeviceChoice{}, devError);
    ASSERT_TRUE(dev) << devError;
    RawFrame good;
    ASSERT_TRUE(dev->Read(good, devError));
    // Opened for the form of the good picture and without sound, as the format pointer is null.
    AviWriter avi;
    ASSERT_TRUE(avi.Open(path, good.width, good.height, good.format, 100000, "mjpeg", nullptr, error))
        << error;
    ASSERT_TRUE(avi.WriteVideo(good, error)) << error;
    // Each case spoils one property of a good picture, so a refusal can be traced to that
    // property.
    struct Case {
        const char *what;
        void (*spoil)(RawFrame &);
    };
    const Case cases[] = {
        {"wider", [](RawFrame &f) { f.width += 16; }},
        {"shorter buffer", [](RawFrame &f) { f.bytes.resize(f.bytes.size() / 2); }},
        {"narrow stride", [](RawFrame &f) { f.linesize[0] = 4; }},
        {"other format", [](RawFrame &f) { f.format = AV_PIX_FMT_RGB24; }},
        {"no format", [](RawFrame &f) { f.format = 9999; }},
    };
    for (const Case &c : cases) {
        // A fresh copy each time, so the faults do not add up from case to case.
        RawFrame bad = good;
        c.spoil(bad);
        // Emptied so that a text found afterwards must come from this very call.
        error.clear();
        EXPECT_FALSE(avi.WriteVideo(bad, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    ASSERT_TRUE(avi.Close(error)) << error;
    const AviContents got = ReadAvi(path);
    ASSERT_TRUE(got.opened);
    // Only the good picture written before the cases is in the file; the refused ones left nothing
    // behind.
    EXPECT_EQ(got.videoPackets, 1);
}

} // namespace
