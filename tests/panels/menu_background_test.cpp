// The panels' background picture: the lightened copy (channels raised by 40 and capped, the
// 24-bit row pad left alone) and choosing another picture (chosen, cancelled, unreadable).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "panels/panels.h"
#include "platform/commdlg/commdlg.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/core/program_run_fixture.h"

namespace {

// A bitmap of the display's format filled with one 0x00RRGGBB colour.
HBITMAP SolidBitmap(int w, int h, uint32_t rgb) {
    // A bitmap compatible with the screen takes the display's depth, the one given to Start. The
    // 24-bit test depends on this.
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height lists the rows from the top down, so the first pixel in the array is the
    // top left one.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, rgb);
    // The pixels are always supplied as 32-bit values and converted to the bitmap's own depth
    // here, so callers can name colours the same way on any display.
    SetDIBits(screen, bitmap, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return bitmap;
}

// Reads the whole bitmap back as 32-bit rows from the top down, whatever its own depth, and picks
// the pixel at y * width + x. The mask drops the unused top byte, leaving 0xRRGGBB. The position
// is not checked and must lie inside the bitmap.
uint32_t PixelAt(HBITMAP bitmap, int x, int y) {
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = info.bmWidth;
    bi.bmiHeader.biHeight = -info.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC screen = GetDC(0);
    GetDIBits(screen, bitmap, 0, info.bmHeight, pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return pixels[static_cast<size_t>(y) * info.bmWidth + x] & 0xFFFFFF;
}

// Lets a test replace the program's background bitmaps, path and main window, and puts the old
// ones back afterwards. SetUp does not start the headless platform; each test first calls Start
// with the display depth it needs, before it makes a bitmap or window. TearDown restores the
// handles without deleting the test's bitmaps, so a test deletes its own.
class MenuBackgroundTest : public ::testing::Test {
  protected:
    void Start(int bpp) {
        TestOptions options;
        options.mode.bpp = bpp;
        TestStartHeadless(options);
        TestResetDialogHooks();
        started_ = true;
    }
    void SetUp() override {
        // mkdtemp writes the folder's final name over the X characters, so the pattern has to be a
        // writable array.
        char pattern[] = "/tmp/tavirex_menubk_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The file dialog moves the current folder to the one chosen in it.
        ASSERT_NE(getcwd(oldFolder_, sizeof oldFolder_), nullptr);
        // The path is copied as text because the tests write into the same buffer; for the bitmaps
        // and the window keeping the handle is enough.
        savedPath_ = std::string(MenuBackgroundPath);
        savedBackground_ = MenuBackgroundBitmap;
        savedLight_ = MenuBackgroundLightBitmap;
        savedMain_ = MainWindow;
        MainWindow = 0;
    }
    void TearDown() override {
        // A test that stopped before Start has no platform to shut down.
        if (started_) {
            TestResetDialogHooks();
            TestStop();
        }
        MenuBackgroundBitmap = savedBackground_;
        MenuBackgroundLightBitmap = savedLight_;
        MainWindow = savedMain_;
        std::snprintf(MenuBackgroundPath, sizeof MenuBackgroundPath, "%s", savedPath_.c_str());
        // Leaves the temporary folder before it is removed, since the dialog may have made it the
        // current one.
        EXPECT_EQ(chdir(oldFolder_), 0);
        std::string command = "rm -rf " + folder_;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // The file dialog answered with a typed path, or cancelled for an empty one.
    static void AnswerFileDialog(const std::string &typed) {
        // The answer is only queued here and runs once the dialog opens, so it must be queued
        // before the call that opens it. The text is captured by value because the caller's string
        // may be gone by then. With an empty text the function does nothing and IDCANCEL stands as
        // the answer.
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [typed](HWND dlg) {
            if (typed.empty())
                return;
            SetDlgItemTextA(dlg, edt1, typed.c_str());
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    }
    std::string folder_;
    char oldFolder_[4096] = "";
    std::string savedPath_;
    HBITMAP savedBackground_ = 0, savedLight_ = 0;
    HWND savedMain_ = 0;
    bool started_ = false;
};

// The cases sit around the cap: 0xD7 is 215 and 215 + 40 is exactly 255, while 0xD8 gives 256 and
// must stop at 255 instead of wrapping to 0. In 0x102030 each channel differs, so mixed-up
// channels would show: it becomes 0x384858.
TEST_F(MenuBackgroundTest, LightenedCopyRaisesEveryChannelBy40AndCapsAt255) {
    Start(32);
    struct Case {
        uint32_t in, out;
    } cases[] = {
        {0xFFFFFF, 0xFFFFFF}, {0x000000, 0x282828}, {0xE6E6E6, 0xFFFFFF},
        {0x102030, 0x384858}, {0xD70000, 0xFF2828}, {0x00D800, 0x28FF28},
    };
    for (const Case &c : cases) {
        HBITMAP source = SolidBitmap(5, 3, c.in);
        HBITMAP light = MakeLightenedBitmapCopy(source);
        ASSERT_NE(light, HBITMAP(0));
        EXPECT_NE(light, source) << "a new bitmap the caller owns";
        BITMAP info{};
        GetObjectA(light, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 5);
        EXPECT_EQ(info.bmHeight, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(PixelAt(light, x, y), c.out) << std::hex << c.in;
        // Read after the copy was made, this shows that the lightening did not work in the
        // source's own pixels.
        EXPECT_EQ(PixelAt(source, 4, 2), c.in) << "the source is left as it was";
        DeleteObject(light);
        DeleteObject(source);
    }
    EXPECT_EQ(MakeLightenedBitmapCopy(0), HBITMAP(0));
}

TEST_F(MenuBackgroundTest, OnA24BitDisplayAnOddRowsPadStaysUntouched) {
    Start(24);
    // 59 pixels take 59 * 3 = 177 bytes, an odd number, so aligning the row adds at least one pad
    // byte.
    const int w = 59, h = 4;
    HBITMAP source = SolidBitmap(w, h, 0x000000);
    BITMAP info{};
    GetObjectA(source, sizeof info, &info);
    ASSERT_EQ(info.bmBitsPixel, 24);
    const LONG size = info.bmWidthBytes * h;
    ASSERT_GT(info.bmWidthBytes, w * 3) << "rows of an odd width are padded";
    // The source's pad bytes carry a marker that must come through unlightened.
    std::vector<uint8_t> original(static_cast<size_t>(size));
    // GetBitmapBits returns the rows as they are stored, pad included, which the conversion in
    // PixelAt would hide.
    ASSERT_EQ(GetBitmapBits(source, size, original.data()), size);
    for (int y = 0; y < h; ++y)
        for (int i = w * 3; i < info.bmWidthBytes; ++i)
            original[static_cast<size_t>(y) * info.bmWidthBytes + i] = 0x11;
    SetBitmapBits(source, DWORD(size), original.data());
    HBITMAP light = MakeLightenedBitmapCopy(source);
    ASSERT_NE(light, HBITMAP(0));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    ASSERT_EQ(GetBitmapBits(light, size, bytes.data()), size);
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = &bytes[static_cast<size_t>(y) * info.bmWidthBytes];
        for (int i = 0; i < w * 3; ++i)
            ASSERT_EQ(row[i], 40) << "row " << y << " byte " << i;
        // A lightened marker would read 0x11 + 40 = 57. Any other value passes, because the
        // content of the pad itself does not matter.
        for (int i = w * 3; i < info.bmWidthBytes; ++i)
            EXPECT_NE(row[i], 0x11 + 40) << "pad of row " << y;
    }
    DeleteObject(light);
    DeleteObject(source);
}

TEST_F(MenuBackgroundTest, AChosenPictureBecomesTheBackgroundAndItsLightenedCopy) {
    Start(32);
    const std::string path = folder_ + "/GREEN.BMP";
    WriteTestBmp(path, 30, 20, 0x10C020);
    HBITMAP oldBackground = SolidBitmap(8, 8, 0x808080);
    // From here on the old bitmap belongs to the program's background, and choosing a new picture
    // is expected to delete it.
    MenuBackgroundBitmap = oldBackground;
    MenuBackgroundLightBitmap = MakeLightenedBitmapCopy(oldBackground);
    std::strcpy(MenuBackgroundPath, "Z:\\OLD.BMP");
    // A main window with a panel, both painted.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "MenuBkTestWindow";
    RegisterClassA(&wc);
    MainWindow =
        CreateWindowExA(0, "MenuBkTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
    HWND panel = CreateWindowExA(0, "MenuBkTestWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100,
                                 MainWindow, 0, 0, nullptr);
    ASSERT_NE(panel, HWND(0));
    // Lets the first painting finish. The check below confirms that nothing is left to repaint;
    // otherwise the later update regions would prove nothing.
    TestPumpUntilIdle();
    RECT update{};
    ASSERT_FALSE(GetUpdateRect(panel, &update, FALSE));
    AnswerFileDialog(path);
    ASSERT_EQ(ChooseMenuBackgroundImage(0), 1);
    EXPECT_TRUE(GetUpdateRect(MainWindow, &update, FALSE)) << "the main window repaints";
    EXPECT_TRUE(GetUpdateRect(panel, &update, FALSE)) << "and so do its panels";
    EXPECT_STREQ(MenuBackgroundPath, path.c_str());
    ASSERT_NE(MenuBackgroundBitmap, oldBackground);
    BITMAP info{};
    ASSERT_TRUE(GetObjectA(MenuBackgroundBitmap, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 30);
    EXPECT_EQ(info.bmHeight, 20);
    EXPECT_EQ(PixelAt(MenuBackgroundBitmap, 29, 19), 0x10C020u);
    // Each channel of 0x10C020 is raised by 0x28: 0x38, 0xE8 and 0x48.
    EXPECT_EQ(PixelAt(MenuBackgroundLightBitmap, 0, 0), 0x38E848u);
    // GetObjectA returns 0 for a handle that no longer names an object.
    EXPECT_EQ(GetObjectA(oldBackground, sizeof info, &info), 0) << "the old bitmap was deleted";
    DeleteObject(MenuBackgroundBitmap);
    DeleteObject(MenuBackgroundLightBitmap);
}

TEST_F(MenuBackgroundTest, CancelledOrUnreadableKeepsTheBackgroundAndItsPath) {
    Start(32);
    // Empty, not a picture, truncated, and a header promising a huge picture.
    std::vector<uint8_t> truncated(60, 0);
    // A header for 64 by 64 pixels at 24 bits, which needs 64 * 64 * 3 = 12288 bytes. The file has
    // 60, of which the two BMP headers take 54.
    truncated[0] = 'B';
    truncated[1] = 'M';
    truncated[18] = 0x40;
    truncated[22] = 0x40;
    truncated[26] = 1;
    truncated[28] = 24;
    std::vector<uint8_t> huge = truncated;
    // Width and height both become 0x7FFFFFFF, stored low byte first. Their product does not fit
    // in 32 bits, so a size computed from them without care would overflow.
    huge[18] = huge[19] = huge[20] = huge[22] = huge[23] = huge[24] = 0xFF;
    huge[21] = huge[25] = 0x7F;
    const std::vector<uint8_t> contents[] = {{}, {'h', 'e', 'l', 'l', 'o'}, truncated, huge};
    std::vector<std::string> unreadable;
    for (const std::vector<uint8_t> &bytes : contents) {
        // The number is the count of files so far, giving BAD0.BMP to BAD3.BMP.
        unreadable.push_back(folder_ + "/BAD" + std::to_string(unreadable.size()) + ".BMP");
        FILE *f = std::fopen(unreadable.back().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The empty case still creates its file, so the dialog gets a path that exists but holds
        // nothing.
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    HBITMAP background = SolidBitmap(8, 8, 0x808080);
    HBITMAP light = MakeLightenedBitmapCopy(background);
    MenuBackgroundBitmap = background;
    MenuBackgroundLightBitmap = light;
    std::strcpy(MenuBackgroundPath, "Z:\\OLD.BMP");

    const int boxes = TestMessageBoxCount();
    AnswerFileDialog("");
    EXPECT_EQ(ChooseMenuBackgroundImage(0), 0);
    EXPECT_EQ(TestMessageBoxCount(), boxes) << "a cancel says nothing";

    for (const std::string &path : unreadable) {
        const int before = TestMessageBoxCount();
        // Queued before the call, because an unreadable picture brings up a message box that needs
        // an answer.
        TestQueueMessageBoxAnswer(IDOK);
        AnswerFileDialog(path);
        EXPECT_EQ(ChooseMenuBackgroundImage(0), 0) << path;
        EXPECT_EQ(TestMessageBoxCount(), before + 1) << path;
        // The caption names the rejected file, which ties the box to this path and not to an
        // earlier one.
        EXPECT_EQ(TestLastMessageBox().caption, path);
    }
    // Checked once after the cancel and all four bad files, so a change made by any of them would
    // show here.
    EXPECT_STREQ(MenuBackgroundPath, "Z:\\OLD.BMP");
    EXPECT_EQ(MenuBackgroundBitmap, background);
    EXPECT_EQ(MenuBackgroundLightBitmap, light);
    // 0x80 + 0x28 = 0xA8. Reading a pixel also shows that the bitmap still exists, which an
    // unchanged handle alone would not.
    EXPECT_EQ(PixelAt(MenuBackgroundLightBitmap, 7, 7), 0xA8A8A8u);
    DeleteObject(background);
    DeleteObject(light);
}

} // namespace
