// The picture panel's 100 x 100 preview of a cropped, trimmed, masked and bevelled picture made
// at test time, as golden hashes at 32 and 24 bits; each of trim, mask and bevel changes it.
//
// Golden hashes: run with TAVIREX_REBLESS=1 to print the current hashes instead of comparing,
// then paste them into kGolden after checking the preview is right.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/document/record_ops.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "panels/picture_panel.h"
#include "platform/commdlg/commdlg.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "render/engine.h"
#include "render/picture_composition.h"

namespace {

struct GoldenCase {
    const char *name;
    int16_t trimMode;
    uint32_t trimCode;
    int cropInset; // pixels left out on each side
};

// Colour key over the whole picture, and the corner-keyed trim code with a crop that leaves
// the corner out (the preview then hands the whole picture to the renderer).
const GoldenCase kCases[] = {
    {"colour key", TransparencyColorKey, 0x00FF00u, 0},
    {"trim code, cropped", TransparencyTrimCode, TrimKey48, 12},
};

// [case][32 bits, 24 bits]
constexpr uint64_t kGolden[2][2] = {{0x6ab08ac2327cd0c6ull, 0x82d2e76673396e6bull},
                                    {0xce9c60f8fd59a8d5ull, 0xc37181bce27a076aull}};

bool Reblessing() {
    const char *v = std::getenv("TAVIREX_REBLESS");
    return v && std::strcmp(v, "1") == 0;
}

constexpr int kPictureW = 160, kPictureH = 120;
constexpr int kMaskNumber = 5;

// A gradient crossed by key-green squares; the corner is green too.
uint32_t PicturePixel(int x, int y) {
    if ((x / 16 + y / 16) % 3 == 0)
        return 0x00FF00u;
    return uint32_t(x * 255 / kPictureW) << 16 | uint32_t(y * 255 / kPictureH) << 8 | 0x60u;
}

// A mask darker to the left and at the bottom: the background shows there.
uint32_t MaskPixel(int x, int y) {
    const uint32_t level = uint32_t(std::min(255, x * 4 + (63 - y) * 2));
    return level << 16 | level << 8 | level;
}

void WriteBmp(const std::string &path, int w, int h, uint32_t (*pixel)(int, int)) {
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> file(54 + size_t(stride) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            file[at + i] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(-h)); // top-down
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = &file[54 + size_t(y) * stride + size_t(x) * 3];
            const uint32_t rgb = pixel(x, y);
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
        }
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class PicturePreviewGolden : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavirex_imgegold_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_NE(getcwd(oldFolder_, sizeof oldFolder_), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        ForgetProgramFoldersForTests();
        const int bits = GetParam();
        TestOptions options;
        options.mode = {1024, 768, bits};
        TestStartHeadless(options);
        savedDepth_ = DisplayDepth;
        DisplayDepth = {bits, bits / 8};
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        TestResetDialogHooks();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "ImgeGoldMain";
        RegisterClassA(&wc);
        main_ =
            CreateWindowExA(0, "ImgeGoldMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterImgeWnd(0);
        panel_ = CreateImgeWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        saved_ = PanelWindows[kPanelImgeWnd];
        PanelWindows[kPanelImgeWnd] = panel_;
        PanelObject = 0;
        PanelObjectPanel = 0;
        ASSERT_EQ(std::system("mkdir -p SYS/GRAPHEFT"), 0);
        WriteBmp(folder_ + "/PIC.BMP", kPictureW, kPictureH, PicturePixel);
        char mask[64];
        std::snprintf(mask, sizeof mask, "/SYS/GRAPHEFT/SYS%05d.JPG", kMaskNumber);
        WriteBmp(folder_ + mask, 64, 64, MaskPixel);
    }
    void TearDown() override {
        ImgePanelReleasePictures();
        PanelWindows[kPanelImgeWnd] = saved_;
        DestroyWindow(main_);
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        DisplayDepth = savedDepth_;
        TestResetDialogHooks();
        TestStop();
        EXPECT_EQ(chdir(oldFolder_), 0);
        std::string command = "rm -rf " + folder_;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    void ChoosePicture() {
        const std::string typed = folder_ + "/PIC.BMP";
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [typed](HWND dlg) {
            SetDlgItemTextA(dlg, edt1, typed.c_str());
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        ASSERT_EQ(ImgePanelChoosePicture(panel_), 1);
        ASSERT_EQ(ImgePanelWidth(), kPictureW);
        ASSERT_EQ(ImgePanelHeight(), kPictureH);
    }

    // The case's settings, each of trim, mask and bevel only when asked.
    void Set(const GoldenCase &c, bool trim, bool mask, bool bevel) {
        ImageObjectParams &p = ImgePanelWorkParams;
        p.fill.cropLeft = c.cropInset;
        p.fill.cropTop = c.cropInset;
        p.fill.cropRight = kPictureW - 1 - c.cropInset;
        p.fill.cropBottom = kPictureH - 1 - c.cropInset;
        p.fill.trimMode = trim ? c.trimMode : int16_t(TransparencyNone);
        p.fill.trimCode = trim ? c.trimCode : 0u;
        p.fill.maskPicture = mask ? int16_t(kMaskNumber) : int16_t(0);
        p.bevel.profile = 2;
        p.bevel.shadeStart = -60;
        p.bevel.shadeEnd = 40;
        p.bevel.leftShade = 20;
        p.bevel.bottomShade = -20;
        SetImgePanelValue(0, bevel ? 24 : 0);
    }

    // FNV-1a over the 0xRRGGBB pixels of the preview drawn into a bitmap of the display's
    // depth, row by row.
    uint64_t PreviewHash() {
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, kImgePreviewSize, kImgePreviewSize);
        HGDIOBJ old = SelectObject(dc, bitmap);
        EXPECT_EQ(ImgePanelDrawPreview(dc), 1);
        uint64_t hash = 1469598103934665603ull;
        for (int y = 0; y < kImgePreviewSize; ++y)
            for (int x = 0; x < kImgePreviewSize; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                for (int shift = 0; shift < 24; shift += 8) {
                    hash ^= (c >> shift) & 0xFF;
                    hash *= 1099511628211ull;
                }
            }
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(0, screen);
        return hash;
    }

    std::string folder_;
    char oldFolder_[4096] = {};
    DisplayDepthWords savedDepth_{};
    HWND main_ = 0, panel_ = 0, saved_ = 0;
};

TEST_P(PicturePreviewGolden, TrimmedMaskedBevelledPreviewKeepsItsPixels) {
    ChoosePicture();
    const int depth = GetParam() == 24 ? 1 : 0;
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const GoldenCase &c = kCases[i];
        SCOPED_TRACE(c.name);
        Set(c, true, true, true);
        const uint64_t full = PreviewHash();
        int fitted[4];
        ImgePanelPreviewRect(fitted);
        EXPECT_EQ(fitted[0], 0);
        EXPECT_EQ(fitted[1], 12);
        EXPECT_EQ(fitted[2], 100);
        EXPECT_EQ(fitted[3], 75);
        // Drawing again gives the same pixels: the held picture is not changed by a preview.
        EXPECT_EQ(PreviewHash(), full);
        // Each of the three shows in the preview.
        Set(c, false, true, true);
        EXPECT_NE(PreviewHash(), full) << "trim";
        Set(c, true, false, true);
        EXPECT_NE(PreviewHash(), full) << "mask";
        Set(c, true, true, false);
        EXPECT_NE(PreviewHash(), full) << "bevel";
        if (Reblessing())
            std::printf("case %zu at %d bits: 0x%016llxull\n", i, GetParam(),
                        static_cast<unsigned long long>(full));
        else
            EXPECT_EQ(full, kGolden[i][depth])
                << "0x" << std::hex << full << "; re-bless with TAVIREX_REBLESS=1 if the change is right";
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PicturePreviewGolden, ::testing::Values(32, 24),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param) + "Bits";
                         });

} // namespace
