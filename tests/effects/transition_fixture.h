// A play window showing an old page and a memory picture of the new page, at a chosen
// display depth and page size, with the transition frame hook counting and breaking.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/shell/startup.h"
#include "effects/effects.h"
#include "effects/page_transitions.h"
#include "platform/platform.h"
#include "platform/testing/testing.h"

namespace fxtest {

// Every pixel of each picture differs from every other one and from the other picture.
inline uint32_t NewPixel(int x, int y) {
    return 0x800000u | (static_cast<uint32_t>(y) << 10) | static_cast<uint32_t>(x);
}
inline uint32_t OldPixel(int x, int y) {
    return 0x400000u | (static_cast<uint32_t>(x) << 10) | static_cast<uint32_t>(y);
}

inline LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

// What the hook saw: polls, delays (one per frame) and the window at each delay.
struct FrameLog {
    int polls = 0;
    int delays = 0;
    int breakAtPoll = 0; // the poll (1-based) that raises the break; 0 none
    bool keepFrames = false;
    std::vector<std::vector<uint32_t>> frames;
    std::vector<uint32_t> screenAt0x10; // the composed screen's pixel (0, 10) at each delay
};

class TransitionTest : public ::testing::Test {
  protected:
    void Open(int width, int height, int depth) {
        TestOptions opt;
        opt.mode = {1024, 768, depth};
        TestStartHeadless(opt);
        started = true;
        savedGeometry = PageGeometry;
        PageGeometry = {width, height, width - 1, height - 1, width / 2, height / 2};
        w = width;
        h = height;
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "TransitionTestWindow";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "TransitionTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0,
                                 0, PlatInstance(), nullptr);
        TestPumpUntilIdle();
        ValidateRect(window, nullptr);
        windowDc = GetDC(window);
        sourceDc = CreateCompatibleDC(windowDc);
        sourceBitmap = CreateCompatibleBitmap(windowDc, width, height);
        oldSourceBitmap = SelectObject(sourceDc, sourceBitmap);
        Fill(sourceDc, sourceBitmap, NewPixel);
        ShowOldPage();
        SetTransitionFrameHook(&TransitionTest::Hook, this);
    }
    // The old page is drawn onto the window through a picture of its own.
    void ShowOldPage() {
        HDC oldDc = CreateCompatibleDC(windowDc);
        HBITMAP oldBitmap = CreateCompatibleBitmap(windowDc, w, h);
        HGDIOBJ keep = SelectObject(oldDc, oldBitmap);
        Fill(oldDc, oldBitmap, OldPixel);
        BitBlt(windowDc, 0, 0, w, h, oldDc, 0, 0, SRCCOPY);
        SelectObject(oldDc, keep);
        DeleteObject(oldBitmap);
        DeleteDC(oldDc);
    }
    void TearDown() override {
        Close();
        std::memset(&StepDelayTable, 0, sizeof StepDelayTable);
    }
    // Ends one window; a test may open another afterwards.
    void Close() {
        SetTransitionFrameHook(nullptr, nullptr);
        if (sourceDc) {
            SelectObject(sourceDc, oldSourceBitmap);
            DeleteObject(sourceBitmap);
            DeleteDC(sourceDc);
        }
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
        sourceDc = 0;
        sourceBitmap = 0;
        oldSourceBitmap = 0;
        log = FrameLog();
    }

    void Fill(HDC, HBITMAP bitmap, uint32_t (*pixel)(int, int)) {
        std::vector<uint32_t> bits(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bits[static_cast<size_t>(y) * w + x] = pixel(x, y);
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        ASSERT_EQ(SetDIBits(windowDc, bitmap, 0, h, bits.data(), &bmi, DIB_RGB_COLORS), h);
    }

    // The window's page area as 0x00RRGGBB, row by row.
    std::vector<uint32_t> WindowPixels() {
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
    std::vector<uint32_t> Picture(uint32_t (*pixel)(int, int)) {
        std::vector<uint32_t> bits(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bits[static_cast<size_t>(y) * w + x] = pixel(x, y);
        return bits;
    }
    // The window's bytes in the display's own layout against the new page picture's.
    void ExpectWindowIsNewPageByteForByte() {
        HDC dc = CreateCompatibleDC(windowDc);
        HBITMAP bitmap = CreateCompatibleBitmap(windowDc, w, h);
        HGDIOBJ keep = SelectObject(dc, bitmap);
        BitBlt(dc, 0, 0, w, h, windowDc, 0, 0, SRCCOPY);
        const LONG size = w * h * 4 + h * 4;
        std::vector<uint8_t> shown(size), page(size);
        const LONG a = GetBitmapBits(bitmap, size, shown.data());
        const LONG b = GetBitmapBits(sourceBitmap, size, page.data());
        SelectObject(dc, keep);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ASSERT_GT(a, 0);
        ASSERT_EQ(a, b);
        shown.resize(a);
        page.resize(b);
        EXPECT_TRUE(shown == page) << "the window does not show the new page";
        EXPECT_TRUE(WindowPixels() == Picture(NewPixel));
    }

    // Table entry index with routine code and the same pair for every speed.
    static void SetEntry(int index, uint32_t routine, uint32_t step, uint32_t delay) {
        StepDelayTable.code[index] = routine;
        for (int s = 0; s < kStepDelaySpeeds; ++s)
            StepDelayTable.pairs[index][s] = {step, delay};
    }
    void Play(int16_t code, int16_t speed = 1) {
        EffectDescriptor entry{};
        entry.code = code;
        entry.speed = speed;
        PlayPageTransition(windowDc, sourceDc, &entry);
    }
    // Plays routine with step and delay through table index 1.
    void PlayRoutine(int routine, int step, int delay = 0) {
        SetEntry(1, static_cast<uint32_t>(routine), static_cast<uint32_t>(step),
                 static_cast<uint32_t>(delay));
        Play(-1);
    }

    static int Hook(TransitionFrameEvent event, void *context) {
        TransitionTest *self = static_cast<TransitionTest *>(context);
        FrameLog &log = self->log;
        if (event == TransitionFrameEvent::Delay) {
            log.delays++;
            log.screenAt0x10.push_back(TestScreenPixel(0, 10) & 0xFFFFFF);
            if (log.keepFrames)
                log.frames.push_back(self->WindowPixels());
            return 0;
        }
        log.polls++;
        return log.breakAtPoll != 0 && log.polls >= log.breakAtPoll;
    }

    bool started = false;
    PageGeometryWords savedGeometry{};
    int w = 0, h = 0;
    HWND window = 0;
    HDC windowDc = 0;
    HDC sourceDc = 0;
    HBITMAP sourceBitmap = 0;
    HGDIOBJ oldSourceBitmap = 0;
    FrameLog log;
};

} // namespace fxtest
