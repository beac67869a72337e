// Recording from the capture test backend into WAVE files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shell/error_log.h"
#include "core/shell/startup.h"
#include "media/sound_capture.h"
#include "media/sound_engine.h"
#include "media/wave_file.h"
#include "platform/controls/control.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/case_names.h"
#include "tests/media/wave_builder.h"
#include "tests/platform/headless_fixture.h"
#include "tests/platform/sys_test_util.h"

using namespace wavetest;

namespace {

// CaptureFormatFromIndex fills in rate, bits and channels: index 0 gives 8000 Hz 8-bit mono, 11
// gives 22050 Hz 16-bit stereo and 15 gives 44100 Hz 16-bit stereo.
WAVEFORMATEX FormatAt(int index) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    CaptureFormatFromIndex(index, &f);
    return f;
}

std::vector<uint8_t> Source(size_t n) {
    std::vector<uint8_t> s(n);
    // Adding i / 251 keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 1024
    // is 7168 + 4, stored as 4, so a block written to the wrong place shows.
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return s;
}

class Recording : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        SoundTestSelectBackend(SoundTestBackend::Pull, 22050);
        RenderEngineState = 2;
        SoundAvailable = 1;
        ASSERT_EQ(InitSoundEngine(0), 0);
    }
    void TearDown() override {
        // The capture goes before its test backend is switched off, and the engine before the
        // output returns to SDL. The globals are process-wide and are cleared for the next test.
        FreeSoundCapture();
        SoundTestSelectCapture(false);
        TestResetSoundEngine();
        SoundTestSelectBackend(SoundTestBackend::Sdl);
        RenderEngineState = 0;
        SoundAvailable = 0;
        HeadlessTest::TearDown();
    }
    systest::TempDir dir;
};

TEST_F(Recording, ADeviceWithOneFormatListsExactlyThatOne) {
    SoundTestSelectCapture(true, {FormatAt(11)}, Source(100));
    ASSERT_EQ(InitSoundCapture(), 0);
    EXPECT_NE(InitSoundCapture(), 0) << "one capture object at a time";
    HWND list = CreateWindowExA(0, "LISTBOX", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
    FillCaptureFormatList(list);
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
    char text[64] = {};
    SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::string(text), "22050 Hz, 16-bit Stereo");
    // The item data carries the format index 11 and not the row number 0, so a row can stand for a
    // format at a different index.
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 0, 0), 11);
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(CreateCaptureBufferFromList(list), 0);
    // An eighth of a second: 22050 x 4 = 88200 bytes per second, divided by 8 is 11025, cut down
    // to whole 4-byte frames.
    EXPECT_EQ(CaptureNotifySize(), 11024u);
    DestroyWindow(list);
}

struct SizeCase {
    const char *name;
    int index;
    DWORD notify, buffer;
};
class CaptureSizes : public Recording, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CaptureSizes, FollowTheFormat) {
    const SizeCase &c = GetParam();
    SoundTestSelectCapture(true, {FormatAt(c.index)}, Source(10));
    ASSERT_EQ(InitSoundCapture(), 0);
    WAVEFORMATEX f = FormatAt(c.index);
    ASSERT_EQ(CreateCaptureBuffer(&f), 0);
    EXPECT_EQ(CaptureNotifySize(), c.notify);
    EXPECT_EQ(CaptureBufferSize(), c.buffer);
    EXPECT_TRUE(SoundOutputOpen()) << "the engine is set up again after the buffer";
}

// 8000 / 8 would be 1000 bytes, yet the block is 1024; 176400 / 8 = 22050 becomes 22048 in whole
// 4-byte frames. In both cases the buffer holds 16 blocks.
INSTANTIATE_TEST_SUITE_P(Sound, CaptureSizes,
                         ::testing::Values(SizeCase{"8000 Hz 8-bit mono", 0, 1024, 16384},
                                           SizeCase{"44100 Hz 16-bit stereo", 15, 22048, 352768}),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(Recording, CapturedBlocksAndTheLastPartOfOneAreWrittenToTheFile) {
    WAVEFORMATEX f = FormatAt(0); // 8000 Hz 8-bit mono: blocks of 1024 bytes
    std::vector<uint8_t> source = Source(5000);
    SoundTestSelectCapture(true, {f}, source);
    ASSERT_EQ(InitSoundCapture(), 0);
    ASSERT_EQ(CreateCaptureBuffer(&f), 0);
    std::string path = dir / "rec.wav";
    ASSERT_EQ(CreateRecordFile(path.c_str(), 0), 0);
    ASSERT_EQ(StartCapture(), 0);
    SoundTestFeedCapture(1024 + 512); // one and a half blocks
    EXPECT_EQ(SaveCapturedData(), 0);
    EXPECT_EQ(SaveCapturedData(), 1) << "no whole block left";
    SoundTestFeedCapture(1024 * 10);
    EXPECT_EQ(SaveCapturedData(), 0);
    // Up to here 11776 bytes have been fed; 6000 more make 17776, past the 16384 bytes that the
    // buffer holds for this format.
    SoundTestFeedCapture(6000); // across the end of the buffer: saved in two parts
    EXPECT_EQ(SaveCapturedData(), 0);
    // 17776 bytes leave 368 after 17 whole blocks, and 301 more make 669, which is still no block:
    // StopCapture has to write this rest.
    SoundTestFeedCapture(301);
    ASSERT_EQ(StopCapture(), 0);
    std::string file = Read(path);
    size_t total = 1024 + 512 + 1024 * 10 + 6000 + 301;
    // 56 bytes of header, 18077 bytes of sound and one padding byte, since RIFF chunks are padded
    // to an even length.
    ASSERT_EQ(file.size(), 56 + total + (total % 2));
    EXPECT_EQ(file.substr(44, 4), Le32(static_cast<uint32_t>(total)));
    EXPECT_EQ(file.substr(52, 4), Le32(static_cast<uint32_t>(total)));
    // The fed source starts over after its 5000 bytes, hence the remainder.
    for (size_t i = 0; i < total; ++i)
        ASSERT_EQ(static_cast<uint8_t>(file[56 + i]), source[i % source.size()]) << i;
}

TEST_F(Recording, WithoutARecordFileTheFirstSaveFails) {
    WAVEFORMATEX f = FormatAt(0);
    SoundTestSelectCapture(true, {f}, Source(10));
    ASSERT_EQ(InitSoundCapture(), 0);
    ASSERT_EQ(CreateCaptureBuffer(&f), 0);
    HWND status = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 20, 0, 0, 0, nullptr);
    // The folder does not exist, so the file cannot be created, and the reason is written to the
    // status window.
    EXPECT_NE(CreateRecordFile((dir / "no/such/x.wav").c_str(), status), 0);
    char text[64] = {};
    GetWindowTextA(status, text, sizeof text);
    EXPECT_STREQ(text, "Can not create wave file.");
    ASSERT_EQ(StartCapture(), 0);
    // Two whole blocks are ready, so the save has something to write and fails instead of
    // answering 1.
    SoundTestFeedCapture(2048);
    EXPECT_LT(SaveCapturedData(), 0);
    DestroyWindow(status);
}

TEST_F(Recording, NoCaptureDeviceIsRefused) {
    SoundTestSelectCapture(true, {}, {});
    EXPECT_NE(InitSoundCapture(), 0);
}

TEST_F(Recording, RecordLoopSavesOnBlockEventsUntilStopped) {
    WAVEFORMATEX f = FormatAt(0);
    std::vector<uint8_t> source = Source(4096);
    SoundTestSelectCapture(true, {f}, source);
    ASSERT_EQ(InitSoundCapture(), 0);
    ASSERT_EQ(CreateCaptureBuffer(&f), 0);
    std::string path = dir / "loop.wav";
    ASSERT_EQ(CreateRecordFile(path.c_str(), 0), 0);
    ASSERT_EQ(StartCapture(), 0);
    SoundTestFeedCapture(3000);
    // The Stop button arrives as a message while the loop waits.
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER + 7) {
            RequestRecordStop();
            StopCapture();
            return 0;
        }
        return DefWindowProcA(w, m, wp, lp);
    };
    wc.lpszClassName = "RecordStopTest";
    RegisterClassA(&wc);
    HWND stop = CreateWindowExA(0, "RecordStopTest", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // Posted and not sent: the message waits in the queue until RecordUntilStopped pumps it, while
    // a sent one would stop the capture before the loop begins.
    PostMessageA(stop, WM_USER + 7, 0, 0);
    RecordUntilStopped(0);
    std::string file = Read(path);
    ASSERT_GE(file.size(), 56u + 3000u);
    // 3000 bytes are two blocks and 952 bytes more; the exact size shows that stopping saved the
    // partial block too.
    EXPECT_EQ(file.substr(52, 4), Le32(3000));
    DestroyWindow(stop);
}

} // namespace
