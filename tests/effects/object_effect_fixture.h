// Object effects over the transition test window: a program folder of its own with
// SYS\GRAPHEFT mask pictures, the display depth words and the render engine's ready state
// set for the chosen depth, and pictures of objects in the display's layout.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "core/shell/folders.h"
#include "effects/effects.h"
#include "effects/object_effects.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "tests/effects/transition_fixture.h"

namespace fxtest {

// Writes a w x h picture of rgb(x, y) (0x00RRGGBB) as format (FILE_BMP keeps every value).
inline bool WritePicture(const std::string &path, int w, int h, uint32_t (*rgb)(int, int), int format,
                         int bits = 24) {
    KitBitmap b{};
    b.structSize = sizeof b;
    b.width = w;
    b.height = h;
    b.bitsPerPixel = 24;
    // Rows are padded to a multiple of 4 bytes: a width of 31 needs 93 bytes and gets a row of 96.
    b.bytesPerLine = (w * 3 + 3) & ~3;
    b.viewPerspective = KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    b.flags = KIT_BITMAP_ALLOCATED;
    b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(b.bytesPerLine) * h);
    uint8_t *p = static_cast<uint8_t *>(GlobalLock(b.pixels));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, y);
            uint8_t *d = p + size_t(y) * b.bytesPerLine + x * 3;
            d[0] = uint8_t(c);
            d[1] = uint8_t(c >> 8);
            d[2] = uint8_t(c >> 16);
        }
    GlobalUnlock(b.pixels);
    const int rc = L_SaveBitmap(path.c_str(), &b, format, bits, 0);
    L_FreeBitmap(&b);
    return rc == KIT_SUCCESS;
}

// Puts process-wide state aside (display depth, render engine state, current directory) and gives
// it back in TearDown. A derived test calls OpenAt itself, since window size and depth differ
// between cases.
class ObjectEffectTest : public TransitionTest {
  protected:
    void OpenAt(int width, int height, int depth) {
        savedDepth = DisplayDepth;
        savedState = RenderEngineState;
        DisplayDepth = depth == 32 ? DisplayDepthWords{32, 4} : DisplayDepthWords{24, 3};
        RenderEngineState = 2;
        std::string pattern = "/tmp/objfx_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder + "/SYS/GRAPHEFT");
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        savedCwd = here;
        ASSERT_EQ(chdir(folder.c_str()), 0);
        // The current directory is already the new folder here, and folders remembered from an
        // earlier test are forgotten before they are set up again.
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        Open(width, height, depth);
        opened = true;
    }
    // May run twice for one test: a looping test calls it after each round and the framework calls
    // it once more. The second run finds the block list empty and opened false, so handles and
    // folder are not released again.
    void TearDown() override {
        SetObjectEffectServices(nullptr);
        FreeBlocks();
        TransitionTest::TearDown();
        if (opened) {
            DisplayDepth = savedDepth;
            RenderEngineState = savedState;
            if (chdir(savedCwd.c_str()) != 0)
                ADD_FAILURE() << "cannot go back to " << savedCwd;
            ForgetProgramFoldersForTests();
            std::filesystem::remove_all(folder);
            opened = false;
        }
    }
    std::string MaskPath(int number, const char *extension) const {
        char name[32];
        std::snprintf(name, sizeof name, "/SYS/GRAPHEFT/SYS%05d.%s", number, extension);
        return folder + name;
    }
    // The w x h picture of rgb(x, y) in the display's layout (rows of an even number of
    // pixels on 24 bits).
    std::vector<uint8_t> Layout(int pw, int ph, uint32_t (*rgb)(int, int)) const {
        const int bpp = DisplayDepth.bytesPerPixel;
        // An odd width at 24 bits gets one spare pixel: 31 becomes 32, a row of 96 bytes. The
        // spare pixel stays zero.
        const int row = bpp == 4 ? pw : (pw + 1) & ~1;
        std::vector<uint8_t> bytes(size_t(row) * ph * bpp);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                const uint32_t c = rgb(x, y);
                uint8_t *d = bytes.data() + (size_t(y) * row + x) * bpp;
                d[0] = uint8_t(c);
                d[1] = uint8_t(c >> 8);
                d[2] = uint8_t(c >> 16);
            }
        return bytes;
    }
    // A memory picture of the display's format holding rgb(x, y), w x h.
    struct Block {
        HDC dc = 0;
        HBITMAP bitmap = 0;
        HGDIOBJ old = 0;
        long bytes = 0;
    };
    // The bitmap is as wide as the padded row, so that its rows and those of Layout's bytes have
    // the same length for SetBitmapBits. The returned Block is a copy of the handles; the
    // fixture's list keeps them until FreeBlocks.
    Block MakeBlock(int bw, int bh, uint32_t (*rgb)(int, int)) {
        Block b;
        const int row = DisplayDepth.bytesPerPixel == 4 ? bw : (bw + 1) & ~1;
        b.dc = CreateCompatibleDC(windowDc);
        b.bitmap = CreateCompatibleBitmap(windowDc, row, bh);
        b.old = SelectObject(b.dc, b.bitmap);
        std::vector<uint8_t> bytes = Layout(bw, bh, rgb);
        b.bytes = static_cast<long>(bytes.size());
        SetBitmapBits(b.bitmap, b.bytes, bytes.data());
        blocks.push_back(b);
        return b;
    }
    void FreeBlocks() {
        for (Block &b : blocks) {
            // The old bitmap goes back first, because a bitmap still selected into a DC cannot be
            // deleted.
            SelectObject(b.dc, b.old);
            DeleteObject(b.bitmap);
            DeleteDC(b.dc);
        }
        blocks.clear();
    }

    std::string folder;
    std::string savedCwd;
    DisplayDepthWords savedDepth{};
    int32_t savedState = 0;
    bool opened = false;
    std::vector<Block> blocks;
};

// Mixes channel by channel with weights a and 255 - a, for a from 0 to 255. Each product is cut
// down by itself: 200 over 100 at a = 128 gives 100 + 49 = 149. As the weights add up to 255 and
// the shift divides by 256, a sum stays below 256 and cannot carry into the next channel; even a =
// 255 turns 200 into 199.
inline uint32_t Blend(uint32_t fresh, uint32_t old, int a) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t n = fresh >> shift & 255, o = old >> shift & 255;
        out |= (((n * a) >> 8) + ((o * (255 - a)) >> 8)) << shift;
    }
    return out;
}

} // namespace fxtest
