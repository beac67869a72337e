// Pictures made in memory and files written to a temporary folder, for the kit's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"

// Members are in the byte order of a BGR pixel, and the tests fill them by position, so reordering
// them would silently swap colours.
struct Bgra {
    uint8_t b, g, r, a;
    bool operator==(const Bgra &o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

// Lets a failed comparison print readable values; without the casts the channels would come out as
// characters.
inline std::ostream &operator<<(std::ostream &os, const Bgra &c) {
    return os << "(r " << int(c.r) << ", g " << int(c.g) << ", b " << int(c.b) << ", a " << int(c.a) << ")";
}

// A kit bitmap of our own, filled from colour(x, y).
inline KitBitmap MakeBitmap(int width, int height, int bits, const std::function<Bgra(int, int)> &colour,
                            bool bottomUp = false) {
    KitBitmap b{};
    b.structSize = sizeof b;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = bits;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, which become
    // 16.
    b.bytesPerLine = (width * bits / 8 + 3) & ~3;
    b.viewPerspective = bottomUp ? KIT_BOTTOM_LEFT : KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    // A movable block is a handle, not an address, so it must be locked before use. The caller
    // releases it with L_FreeBitmap.
    b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(b.bytesPerLine) * size_t(height));
    b.flags = KIT_BITMAP_ALLOCATED;
    auto *bits8 = static_cast<uint8_t *>(GlobalLock(b.pixels));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // A bottom-up picture keeps its top row last in memory: with height 8, y = 0 goes to
            // row 7.
            const int row = bottomUp ? height - 1 - y : y;
            uint8_t *p = bits8 + size_t(row) * size_t(b.bytesPerLine) + size_t(x) * size_t(bits / 8);
            const Bgra c = colour(x, y);
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
            if (bits == 32)
                p[3] = c.a;
        }
    GlobalUnlock(b.pixels);
    return b;
}

// One pixel as the picture shows it (alpha 255 for 24 bits, colour order honoured).
inline Bgra PixelAt(const KitBitmap &b, int x, int y) {
    // Locks and unlocks for each pixel, which is slow but leaves no lock held between calls.
    const auto *bits8 = static_cast<const uint8_t *>(GlobalLock(b.pixels));
    const int row = b.viewPerspective == KIT_BOTTOM_LEFT ? b.height - 1 - y : y;
    const uint8_t *p = bits8 + size_t(row) * size_t(b.bytesPerLine) + size_t(x) * size_t(b.bitsPerPixel / 8);
    Bgra c{p[0], p[1], p[2], uint8_t(b.bitsPerPixel == 32 ? p[3] : 255)};
    if (b.colorOrder == KIT_ORDER_RGB)
        std::swap(c.b, c.r);
    GlobalUnlock(b.pixels);
    return c;
}

// The largest difference of any channel between two pictures of the same size.
inline int LargestDifference(const KitBitmap &a, const KitBitmap &b, bool withAlpha) {
    int most = 0;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            const Bgra p = PixelAt(a, x, y);
            const Bgra q = PixelAt(b, x, y);
            // The channels are promoted to int before subtracting, so a negative difference is
            // kept for abs and does not wrap.
            most = std::max({most, std::abs(p.b - q.b), std::abs(p.g - q.g), std::abs(p.r - q.r),
                             withAlpha ? std::abs(p.a - q.a) : 0});
        }
    return most;
}

// Gives each test its own folder and checks that the number of live memory blocks is back where it
// began, so a test must free its bitmaps and destroy its handles before it ends.
class ImagingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavirex_imaging_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // real folder name is in pattern afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        blocksBefore_ = PlatLiveMemoryBlocks();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        EXPECT_EQ(PlatLiveMemoryBlocks(), blocksBefore_) << "pixel blocks left behind";
    }
    std::string PathOf(const std::string &name) const {
        return (std::filesystem::path(dir_) / name).string();
    }
    std::string Write(const std::string &name, const std::vector<uint8_t> &bytes) const {
        const std::string path = PathOf(name);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when its path is returned. An existing file of that name is replaced.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    static std::vector<uint8_t> Read(const std::string &path) {
        // A file that cannot be opened reads as an empty vector, with no error raised here.
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

  private:
    std::string dir_;
    size_t blocksBefore_ = 0;
};
