// The test harness: screen read-back, PNG, hashes, the message recorder and the driven
// clock.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/headless_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// Checks the test helpers against small popup windows whose results are known in advance. Most
// tests make a window with a black class background, pump until it has painted, then draw, send
// messages, type or move the driven clock, and compare what the helper reports with values worked
// out from the window's position. Pumping comes before recording or hashing, so that creation and
// first paint do not mix with what is measured. The last fixture starts with another display mode
// to show that the screen's bounds follow it.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// The result of RegisterClassA is not looked at, so a zero window is the only sign of failure. The
// popup has no border or caption, so client point (0,0) is screen point (x,y), which the pixel
// checks rely on. The background is a stock brush and is not deleted.
HWND MakePopup(const char *cls, int x, int y, int w, int h) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = PlatInstance();
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = cls;
    RegisterClassA(&wc);
    return CreateWindowExA(0, cls, "", WS_POPUP | WS_VISIBLE, x, y, w, h, 0, 0, PlatInstance(), nullptr);
}

// Fills a rectangle of the window's client area through a window DC, outside any paint.
void FillOnWindowDc(HWND w, RECT r, COLORREF c) {
    // The ASSERT leaves only this helper; the calling test runs on and fails at its own pixel
    // checks. The brush belongs to this function and is deleted once the fill is done, and the DC
    // goes back to the same window it came from.
    HDC dc = GetDC(w);
    ASSERT_NE(dc, 0u);
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    ReleaseDC(w, dc);
    DeleteObject(b);
}

// An unset or empty TMPDIR falls back to /tmp. The process id keeps test programs running side by
// side from writing the same file, but two calls with one name in one process give the same path.
std::string TempPath(const char *name) {
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + "-" + std::to_string(getpid()) + ".png";
}

} // namespace

class Harness : public HeadlessTest {};

TEST_F(Harness, WindowDcDrawingShowsOnScreenWithoutAMessageLoopTurn) {
    HWND w = MakePopup("HarnessDrawWnd", 100, 100, 50, 40);
    ASSERT_NE(w, 0u);
    TestPumpUntilIdle(); // first paint: the black class brush
    EXPECT_EQ(TestScreenPixel(110, 110), 0x000000u);
    FillOnWindowDc(w, RECT{0, 0, 10, 10}, RGB(255, 0, 0));
    // No pumping: the drawing is on the composed screen at once.
    EXPECT_EQ(TestScreenPixel(100, 100), 0xFF0000u);
    // The fill covers client pixels 0 to 9, which is screen 100 to 109, so (109,109) is the last
    // red pixel. The read-back is 0xRRGGBB, unlike a COLORREF, which keeps red in the low byte.
    EXPECT_EQ(TestScreenPixel(109, 109), 0xFF0000u);
    EXPECT_EQ(TestScreenPixel(110, 110), 0x000000u) << "the right and bottom edges are exclusive";
    // Points off the screen give 0xFFFFFFFF. No pixel can be mistaken for it, since even white is
    // 0x00FFFFFF.
    EXPECT_EQ(TestScreenPixel(-1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(TestScreenPixel(1024, 0), 0xFFFFFFFFu);
}

TEST_F(Harness, SavedPngReadsBackAtScreenSizeWithTheSamePixels) {
    HWND w = MakePopup("HarnessPngWnd", 10, 20, 30, 30);
    TestPumpUntilIdle();
    FillOnWindowDc(w, RECT{0, 0, 5, 5}, RGB(0x12, 0x34, 0x56));
    std::string path = TempPath("tavirex-shot");
    ASSERT_TRUE(TestSaveScreenPng(path.c_str()));

    // libpng's simplified API wants the structure zeroed and the version set before the first
    // call.
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    EXPECT_EQ(image.width, 1024u);
    EXPECT_EQ(image.height, 768u);
    image.format = PNG_FORMAT_RGB;
    // The size macro depends on the format, so the format must be set first: 1024 * 768 * 3 =
    // 2359296 bytes for RGB.
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr), 0) << image.message;
    // Packs three bytes into the same 0xRRGGBB form as TestScreenPixel. For (12,22) the offset is
    // (22 * 1024 + 12) * 3 = 67620.
    auto at = [&](int x, int y) {
        const uint8_t *p = &px[(size_t(y) * image.width + x) * 3];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    // The odd steps sample 8 rows and 12 columns spread over the whole screen instead of comparing
    // every pixel.
    for (int y = 0; y < 768; y += 97)
        for (int x = 0; x < 1024; x += 89)
            ASSERT_EQ(at(x, y), TestScreenPixel(x, y)) << x << "," << y;
    // The fill covers screen x 10 to 14 and y 20 to 24, so (12,22) is inside it and (15,25) is the
    // first black pixel past its corner.
    EXPECT_EQ(at(12, 22), 0x123456u);
    EXPECT_EQ(at(15, 25), 0x000000u);
    std::remove(path.c_str());
    EXPECT_FALSE(TestSaveScreenPng("/nonexistent-folder/shot.png"));
}

TEST_F(Harness, ScreenHashFollowsThePixelsOfTheArea) {
    HWND w = MakePopup("HarnessHashWnd", 0, 0, 200, 200);
    TestPumpUntilIdle();
    // Both areas are 50 x 50 and lie in the black window, so equal hashes show that the position
    // of an area is not part of its hash.
    RECT inside{0, 0, 50, 50}, elsewhere{100, 100, 150, 150};
    uint64_t whole0 = TestScreenHash();
    uint64_t in0 = TestScreenHash(&inside);
    uint64_t else0 = TestScreenHash(&elsewhere);
    EXPECT_EQ(in0, else0) << "same size, same pixels";
    EXPECT_EQ(TestScreenHash(), whole0) << "stable";
    FillOnWindowDc(w, RECT{10, 10, 11, 11}, RGB(1, 0, 0)); // one pixel, barely different
    EXPECT_NE(TestScreenHash(), whole0);
    EXPECT_NE(TestScreenHash(&inside), in0);
    EXPECT_EQ(TestScreenHash(&elsewhere), else0);
    RECT smaller{100, 100, 150, 149};
    EXPECT_NE(TestScreenHash(&smaller), else0) << "the size is part of the hash";
}

TEST_F(Harness, RecorderSeesSentAndPostedMessagesInOrder) {
    HWND a = MakePopup("HarnessRecA", 0, 0, 10, 10);
    HWND b = MakePopup("HarnessRecB", 20, 0, 10, 10);
    TestPumpUntilIdle();
    TestRecordMessages(true);
    // Posted first but expected second: a sent message reaches the procedure during the call,
    // while a posted one waits for the pump below.
    PostMessageA(a, WM_USER + 2, 7, 8);
    SendMessageA(a, WM_USER + 1, 5, 6);
    SendMessageA(b, WM_USER + 3, 0, 0);
    TestPumpUntilIdle();
    // Window b also got a message, yet the record is empty afterwards: taking the messages of one
    // window drops those of the others too.
    std::vector<RecordedMsg> got = TestTakeRecordedMessages(a);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, UINT(WM_USER + 1));
    EXPECT_EQ(got[0].wp, WPARAM(5));
    EXPECT_EQ(got[0].lp, LPARAM(6));
    EXPECT_EQ(got[0].path, plat::MsgPath::Sent);
    EXPECT_EQ(got[1].msg, UINT(WM_USER + 2));
    EXPECT_EQ(got[1].path, plat::MsgPath::Posted);
    EXPECT_TRUE(TestTakeRecordedMessages().empty()) << "taking clears the record";
    TestRecordMessages(false);
    SendMessageA(a, WM_USER + 1, 0, 0);
    EXPECT_TRUE(TestTakeRecordedMessages().empty());
}

TEST_F(Harness, AdvancingTheClockFiresEveryDueTimerInOrder) {
    HWND w = MakePopup("HarnessTimerWnd", 0, 0, 10, 10);
    TestPumpUntilIdle();
    TestRecordMessages(true);
    // Within 35 ms timer 2 is due at 10, 20 and 30 and timer 1 at 25, which gives 2, 2, 1, 2. The
    // next ones, at 40 and 50, lie beyond the advance.
    SetTimer(w, 1, 25, nullptr);
    SetTimer(w, 2, 10, nullptr);
    TestAdvanceClock(35);
    std::vector<UINT_PTR> ids;
    for (const RecordedMsg &m : TestTakeRecordedMessages(w))
        if (m.msg == WM_TIMER)
            ids.push_back(m.wp);
    EXPECT_EQ(ids, (std::vector<UINT_PTR>{2, 2, 1, 2}));
    KillTimer(w, 1);
    KillTimer(w, 2);
}

TEST_F(Harness, InputHelpersReachTheWindowUnderThePointAndTheFocus) {
    HWND w = MakePopup("HarnessInputWnd", 300, 200, 100, 100);
    TestPumpUntilIdle();
    SetFocus(w);
    TestRecordMessages(true);
    TestClick(310, 220);
    // One Korean character in two code page bytes, so it arrives as two WM_CHAR messages, one per
    // byte. Typed text brings no key messages here, and F9 brings no character.
    TestTypeText("\xC7\xD1");
    TestKey(VK_F9);
    std::vector<UINT> seen;
    for (const RecordedMsg &m : TestTakeRecordedMessages(w))
        if (m.msg == WM_LBUTTONDOWN || m.msg == WM_LBUTTONUP || m.msg == WM_CHAR || m.msg == WM_KEYDOWN ||
            m.msg == WM_KEYUP)
            seen.push_back(m.msg);
    EXPECT_EQ(seen,
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CHAR, WM_CHAR, WM_KEYDOWN, WM_KEYUP}));
}

TEST_F(Harness, QuitTakenByThePumpIsReported) {
    EXPECT_FALSE(TestQuitPosted());
    PostQuitMessage(5);
    // The pump itself takes WM_QUIT off the queue, so the test can learn of it and its exit code
    // only through TestQuitPosted.
    TestPumpUntilIdle();
    int code = 0;
    EXPECT_TRUE(TestQuitPosted(&code));
    EXPECT_EQ(code, 5);
}

// Replaces the fixture's options so that the screen is 800 x 600. The last valid pixel is then
// (799,599), and x = 800 is already outside.
class HarnessSmallScreen : public HeadlessTest {
  protected:
    TestOptions Options() override {
        TestOptions o;
        o.mode = plat::DisplayModeSetting{800, 600, 32};
        return o;
    }
};

TEST_F(HarnessSmallScreen, StartModeSizesTheScreen) {
    EXPECT_NE(TestScreenPixel(799, 599), 0xFFFFFFFFu);
    EXPECT_EQ(TestScreenPixel(800, 0), 0xFFFFFFFFu);
}
