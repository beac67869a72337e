// The clipboard: opening, ownership of handed-over data, text to and from the desktop in
// the code page, and pictures as CF_BITMAP and CF_DIB.
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/clipboard.h"
#include "platform/backend/desktop_link.h"
#include "platform/kernel/memory.h"
#include "tests/platform/user/window_test_util.h"

using namespace wintest;

namespace {

// Drives the clipboard from two popup windows and checks who may open it, who owns the data and
// how formats are converted. Data goes in as a movable global block or a bitmap; once
// SetClipboardData accepts a handle the clipboard owns it, so the tests free only what was refused
// or never handed over. The fixture counts live memory blocks before each test and again after
// emptying the clipboard, which turns a leaked block or one freed by mistake into a failure. Text
// is also followed to and from the desktop's own clipboard.
HGLOBAL TextBlock(const char *s) {
    size_t n = std::strlen(s) + 1;
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(g), s, n);
    GlobalUnlock(g);
    return g;
}

// A freed block cannot be locked and yields "<stale>" instead of a crash. The length is bounded by
// the block's size, so text without a terminating zero is not read past its end.
std::string ReadText(HGLOBAL g) {
    const char *p = static_cast<const char *>(GlobalLock(g));
    std::string r = p ? std::string(p, strnlen(p, GlobalSize(g))) : std::string("<stale>");
    GlobalUnlock(g);
    return r;
}

// The top byte of a 32-bit bitmap pixel carries no colour, so it is masked off and only 0xRRGGBB
// is compared.
std::vector<uint32_t> Pixels(HBITMAP b, int w, int h) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    GetBitmapBits(b, LONG(px.size() * 4), px.data());
    for (uint32_t &p : px)
        p &= 0xFFFFFF;
    return px;
}

class Clipboard : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Counted after the base fixture is up and before the test allocates anything, so that
        // TearDown compares like with like.
        blocksBefore = PlatLiveMemoryBlocks();
        std::string cls = Class();
        a = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        b = Top(cls, WS_POPUP | WS_VISIBLE, 100, 0, 100, 100);
    }
    void TearDown() override {
        // Emptying gives back every block the clipboard held.
        if (OpenClipboard(0)) {
            // Emptying needs an open clipboard. It must come before the count below, because
            // accepted blocks stay alive until they are replaced or emptied.
            EmptyClipboard();
            CloseClipboard();
        }
        EXPECT_EQ(PlatLiveMemoryBlocks(), blocksBefore);
        WindowTest::TearDown();
    }
    size_t blocksBefore = 0;
    HWND a = 0, b = 0;
};

TEST_F(Clipboard, OneWindowAtATimeMayOpenIt) {
    EXPECT_TRUE(OpenClipboard(a));
    EXPECT_TRUE(OpenClipboard(a)); // again by the same window
    EXPECT_FALSE(OpenClipboard(b));
    EXPECT_FALSE(OpenClipboard(0));
    EXPECT_EQ(GetOpenClipboardWindow(), a);
    // Opening alone does not change the owner. Emptying makes the window that has the clipboard
    // open its owner, which the next line reads.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), a);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(b));
    EXPECT_FALSE(OpenClipboard(a));
    EXPECT_TRUE(CloseClipboard());
    // Nothing works while it is closed.
    HGLOBAL g = TextBlock("x");
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, g), 0u);
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0u);
    // The refused SetClipboardData left the block with the caller, so it has to be freed here or
    // the count in TearDown would be off.
    GlobalFree(g);
    EXPECT_FALSE(OpenClipboard(HWND(0xDEAD)));
    DestroyWindow(a);
    EXPECT_EQ(GetClipboardOwner(), 0u); // its owner is gone
    EXPECT_FALSE(OpenClipboard(a));
}

TEST_F(Clipboard, CodePageTextRoundTripsAndReachesTheDesktop) {
    const char text[] = "\xC7\xD1\xB1\xDB abc\r\nline"; // CP949 "Hangul" then ASCII
    ASSERT_TRUE(OpenClipboard(a));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL g = TextBlock(text);
    // The same handle comes back on success. From here on the block belongs to the clipboard and
    // the test must not free it.
    EXPECT_EQ(SetClipboardData(CF_TEXT, g), g);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    ASSERT_TRUE(OpenClipboard(b));
    HGLOBAL got = GetClipboardData(CF_TEXT);
    EXPECT_EQ(got, g); // still the clipboard's block
    EXPECT_EQ(ReadText(got), text);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), 0u); // no picture
    EXPECT_TRUE(CloseClipboard());
    // The desktop got UTF-8 with its own line ends.
    std::string desk;
    ASSERT_TRUE(plat::DesktopGetClipboardText(desk));
    // C7 D1 and B1 DB in CP949 are U+D55C and U+AE00, which are ED 95 9C and EA B8 80 in UTF-8.
    // The CR LF pair becomes a single LF.
    EXPECT_EQ(desk, "\xED\x95\x9C\xEA\xB8\x80 abc\nline");
}

TEST_F(Clipboard, DesktopTextFromAnotherProgramReplacesWhatWasHeld) {
    ASSERT_TRUE(OpenClipboard(a));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, TextBlock("ours"));
    CloseClipboard();
    // Another program copies text: it is the clipboard's text now.
    ASSERT_TRUE(plat::DesktopSetClipboardText("\xEB\x8B\xA4\xEB\xA5\xB8 x\ny"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(a));
    // The way back: UTF-8 from the desktop becomes CP949, and its LF becomes CR LF. The text held
    // before is gone.
    EXPECT_EQ(ReadText(GetClipboardData(CF_TEXT)), "\xB4\xD9\xB8\xA5 x\r\ny");
    // The text came from outside, so no window of this program owns the clipboard, although window
    // a has it open.
    EXPECT_EQ(GetClipboardOwner(), 0u);
    EXPECT_EQ(CountClipboardFormats(), 1);
    // Emptying leaves that text behind: a picture copied now is all there is.
    EmptyClipboard();
    HBITMAP bmp = CreateBitmap(2, 2, 1, 32, nullptr);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bmp), bmp);
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
}

TEST_F(Clipboard, PicturesRoundTripAsBitmapAndAsDib) {
    const uint32_t px[3 * 2] = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203};
    HBITMAP bmp = CreateBitmap(3, 2, 1, 32, px);
    ASSERT_TRUE(OpenClipboard(a));
    EmptyClipboard();
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bmp), bmp);
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(b));
    EXPECT_EQ(CountClipboardFormats(), 2); // the bitmap, and a DIB made from it on demand
    // Enumeration starts from 0 and passes the last format found back in, until 0 ends it. The
    // bitmap that was set comes before the DIB derived from it.
    EXPECT_EQ(EnumClipboardFormats(0), UINT(CF_BITMAP));
    EXPECT_EQ(EnumClipboardFormats(CF_BITMAP), UINT(CF_DIB));
    EXPECT_EQ(EnumClipboardFormats(CF_DIB), 0u);
    HBITMAP back = GetClipboardData(CF_BITMAP);
    EXPECT_EQ(Pixels(back, 3, 2), std::vector<uint32_t>(px, px + 6));
    HGLOBAL dib = GetClipboardData(CF_DIB);
    ASSERT_NE(dib, 0u);
    {
        const auto *p = static_cast<const uint8_t *>(GlobalLock(dib));
        BITMAPINFOHEADER hdr;
        // The header is copied out rather than read through a cast pointer, which keeps alignment
        // and aliasing out of the matter.
        std::memcpy(&hdr, p, sizeof hdr);
        EXPECT_EQ(hdr.biWidth, 3);
        EXPECT_EQ(hdr.biHeight, 2); // bottom-up
        EXPECT_EQ(hdr.biBitCount, 32);
        uint32_t first;
        // A positive height means the rows are stored from the bottom up, so the first pixel after
        // the header is px[3], the left pixel of the second row.
        std::memcpy(&first, p + sizeof hdr, 4); // bottom row first
        EXPECT_EQ(first & 0xFFFFFF, 0xAABBCCu);
        GlobalUnlock(dib);
    }
    // A 24-bit DIB of odd width (rows padded to 4 bytes) reads back as a bitmap.
    EmptyClipboard();
    EXPECT_EQ(GetObjectType(bmp), 0u); // freed with the rest
    // Three pixels of 3 bytes make 9, padded to 12 per row. The block is therefore 40 + 2 * 12 =
    // 64 bytes, and zeroed padding keeps it defined.
    const int w = 3, h = 2, row = 12;
    HGLOBAL in = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + row * h);
    {
        auto *p = static_cast<uint8_t *>(GlobalLock(in));
        BITMAPINFOHEADER hdr{};
        hdr.biSize = sizeof hdr;
        hdr.biWidth = w;
        // A negative height marks the rows as top-down, so they can be written in the order of px.
        hdr.biHeight = -h; // top-down
        hdr.biPlanes = 1;
        hdr.biBitCount = 24;
        std::memcpy(p, &hdr, sizeof hdr);
        for (int i = 0; i < 6; i++) {
            // i / 3 is the row and i % 3 the column: pixel 4 sits at 40 + 12 + 3 = 55. The bytes
            // go in as blue, green, red.
            uint8_t *q = p + sizeof hdr + (i / 3) * row + (i % 3) * 3;
            q[0] = uint8_t(px[i]);
            q[1] = uint8_t(px[i] >> 8);
            q[2] = uint8_t(px[i] >> 16);
        }
        GlobalUnlock(in);
    }
    EXPECT_EQ(SetClipboardData(CF_DIB, in), in);
    // Only a DIB was set; the bitmap is made from it on request, with 32 bits per pixel whatever
    // the depth of the source.
    HBITMAP made = GetClipboardData(CF_BITMAP);
    ASSERT_NE(made, 0u);
    BITMAP bm{};
    GetObjectA(made, sizeof bm, &bm);
    ASSERT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(Pixels(made, 3, 2), std::vector<uint32_t>(px, px + 6));
    CloseClipboard();
}

TEST_F(Clipboard, BadAndStaleHandlesAreRefusedAndHandedOverDataIsFreed) {
    ASSERT_TRUE(OpenClipboard(a));
    EmptyClipboard();
    HGLOBAL freed = TextBlock("gone");
    // This handle and the deleted bitmap below are kept on purpose after their objects are gone,
    // to serve as stale values in the table.
    GlobalFree(freed);
    HBITMAP deleted = CreateBitmap(1, 1, 1, 32, nullptr);
    DeleteObject(deleted);
    HGLOBAL text = TextBlock("kept");
    HBITMAP bmp = CreateBitmap(1, 1, 1, 32, nullptr);
    struct Case {
        const char *what;
        UINT format;
        HANDLE h;
    };
    // Besides dead handles the table crosses live ones with the wrong format. A refusal must leave
    // them untouched, since text and bmp are handed over for real after the loop.
    const Case cases[] = {
        {"zero", CF_TEXT, 0},
        {"freed block", CF_TEXT, freed},
        {"deleted bitmap", CF_BITMAP, deleted},
        {"block as bitmap", CF_BITMAP, text},
        {"bitmap as text", CF_TEXT, bmp},
        {"made-up value", CF_DIB, 1234},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SetClipboardData(c.format, c.h), 0u);
    }
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bmp), bmp);
    // A second text replaces the first, which the clipboard frees.
    HGLOBAL text2 = TextBlock("newer");
    EXPECT_EQ(SetClipboardData(CF_TEXT, text2), text2);
    // A lock that gives null shows that the replaced block was freed at once, not only when the
    // clipboard is emptied.
    EXPECT_EQ(GlobalLock(text), nullptr);
    EXPECT_EQ(ReadText(GetClipboardData(CF_TEXT)), "newer");
    EmptyClipboard();
    EXPECT_EQ(GlobalLock(text2), nullptr);
    EXPECT_EQ(GetObjectType(bmp), 0u);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), 0u);
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0u);
    CloseClipboard();
}

} // namespace
