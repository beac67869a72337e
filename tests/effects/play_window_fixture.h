// The play window every effects fixture draws on: the layer started headless at a display
// depth, the page geometry set, a plain popup window and its DC, pictures written into
// bitmaps or painted onto the window, and the window read back as 0x00RRGGBB. Everything is
// put back when the window closes, so a test may open another afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/shell/startup.h"
#include "effects/page_transitions.h"
#include "platform/platform.h"
#include "platform/testing/testing.h"

namespace fxtest {

inline LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

// w x h pixels of pixel(x, y), row by row.
template <class Pixel> std::vector<uint32_t> PixelsOf(int w, int h, Pixel pixel) {
    std::vector<uint32_t> bits(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[static_cast<size_t>(y) * w + x] = pixel(x, y);
    return bits;
}

class PlayWindowTest : public ::testing::Test {
  protected:
    // Starts the layer at depth with a pageWidth x pageHeight page and shows a
    // windowWidth x windowHeight play window at the screen's corner.
    void OpenWindow(int windowWidth, int windowHeight, int pageWidth, int pageHeight, int depth) {
        TestOptions opt;
        opt.mode = {1024, 768, depth};
        TestStartHeadless(opt);
        started = true;
        savedGeometry = PageGeometry;
        PageGeometry = {pageWidth, pageHeight, pageWidth - 1, pageHeight - 1, pageWidth / 2, pageHeight / 2};
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "PlayWindowTestWindow";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "PlayWindowTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, windowWidth,
                                 windowHeight, 0, 0, PlatInstance(), nullptr);
        TestPumpUntilIdle();
        ValidateRect(window, nullptr);
        windowDc = GetDC(window);
    }
    // Ends the window and the layer; harmless when none is open.
    void CloseWindow() {
        SetTransitionFrameHook(nullptr, nullptr);
        if (windowDc)
            ReleaseDC(window, windowDc);
        if (window)
            DestroyWindow(window);
        if (started) {
            PageGeometry = savedGeometry;
            TestStop();
        }
        started = false;
        window = 0;
        windowDc = 0;
    }
    void TearDown() override { CloseWindow(); }

    // Writes w x h pixels 0x00RRGGBB (rows top first) into a bitmap of the window's format.
    void SetPixels(HBITMAP bitmap, int w, int h, const std::vector<uint32_t> &pixels) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        ASSERT_EQ(SetDIBits(windowDc, bitmap, 0, h, pixels.data(), &bmi, DIB_RGB_COLORS), h);
    }
    // Paints w x h pixels onto the window's corner through a picture of their own.
    void PaintWindow(int w, int h, const std::vector<uint32_t> &pixels) {
        HDC dc = CreateCompatibleDC(windowDc);
        HBITMAP bitmap = CreateCompatibleBitmap(windowDc, w, h);
        HGDIOBJ keep = SelectObject(dc, bitmap);
        SetPixels(bitmap, w, h, pixels);
        BitBlt(windowDc, 0, 0, w, h, dc, 0, 0, SRCCOPY);
        SelectObject(dc, keep);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The window's w x h corner as 0x00RRGGBB, row by row.
    std::vector<uint32_t> ReadWindow(int w, int h) {
        HDC dc = CreateCompatibleDC(windowDc);
        HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        HGDIOBJ keep = SelectObject(dc, bitmap);
        BitBlt(dc, 0, 0, w, h, windowDc, 0, 0, SRCCOPY);
        std::vector<uint32_t> bits(static_cast<size_t>(w) * h);
        GetBitmapBits(bitmap, static_cast<LONG>(bits.size() * 4), bits.data());
        SelectObject(dc, keep);
        DeleteObject(bitmap);
        DeleteDC(dc);
        for (uint32_t &p : bits)
            p &= 0xFFFFFF;
        return bits;
    }

    bool started = false;
    PageGeometryWords savedGeometry{};
    HWND window = 0;
    HDC windowDc = 0;
};

} // namespace fxtest
