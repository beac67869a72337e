// The play window showing an old page, with a memory picture of the new page, at a chosen
// display depth and page size, and the transition frame hook counting and breaking.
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
#include "tests/effects/play_window_fixture.h"

namespace fxtest {

// Every pixel of each picture differs from every other one and from the other picture.
inline uint32_t NewPixel(int x, int y) {
    return 0x800000u | (static_cast<uint32_t>(y) << 10) | static_cast<uint32_t>(x);
}
inline uint32_t OldPixel(int x, int y) {
    return 0x400000u | (static_cast<uint32_t>(x) << 10) | static_cast<uint32_t>(y);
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

class TransitionTest : public PlayWindowTest {
  protected:
    void Open(int width, int height, int depth) {
        w = width;
        h = height;
        OpenWindow(width, height, width, height, depth);
        sourceDc = CreateCompatibleDC(windowDc);
        sourceBitmap = CreateCompatibleBitmap(windowDc, width, height);
        oldSourceBitmap = SelectObject(sourceDc, sourceBitmap);
        SetPixels(sourceBitmap, w, h, Picture(NewPixel));
        ShowOldPage();
        SetTransitionFrameHook(&TransitionTest::Hook, this);
    }
    // The old page is drawn onto the window through a picture of its own.
    void ShowOldPage() { PaintWindow(w, h, Picture(OldPixel)); }
    void TearDown() override {
        Close();
        std::memset(&StepDelayTable, 0, sizeof StepDelayTable);
    }
    // Ends one window; a test may open another afterwards.
    void Close() {
        if (sourceDc) {
            SelectObject(sourceDc, oldSourceBitmap);
            DeleteObject(sourceBitmap);
            DeleteDC(sourceDc);
        }
        CloseWindow();
        sourceDc = 0;
        sourceBitmap = 0;
        oldSourceBitmap = 0;
        log = FrameLog();
    }

    // The window's page area as 0x00RRGGBB, row by row.
    std::vector<uint32_t> WindowPixels() { return ReadWindow(w, h); }
    std::vector<uint32_t> Picture(uint32_t (*pixel)(int, int)) { return PixelsOf(w, h, pixel); }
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

    int w = 0, h = 0;
    HDC sourceDc = 0;
    HBITMAP sourceBitmap = 0;
    HGDIOBJ oldSourceBitmap = 0;
    FrameLog log;
};

} // namespace fxtest
