// The play window a little larger than the page, showing a picture in which every pixel
// differs, at a chosen display depth and page size; act effects play on it with the frame
// hook counting polls and delays, keeping frames and raising breaks, and the busy wait
// running one work step a round so the waited rounds can be counted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/shell/startup.h"
#include "effects/act_effects.h"
#include "effects/effects.h"
#include "effects/page_transitions.h"
#include "platform/platform.h"
#include "platform/testing/testing.h"
#include "render/delay.h"
#include "tests/effects/play_window_fixture.h"

namespace actfx {

inline uint32_t StartPixel(int x, int y) {
    return (static_cast<uint32_t>(y) << 11) | static_cast<uint32_t>(x);
}

// A picture of the whole window, row by row, 0x00RRGGBB.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t &At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    bool operator==(const Picture &o) const { return w == o.w && h == o.h && px == o.px; }
};

// What a wrap-around roll of rect by n does, worked out pixel by pixel.
inline Picture RollModel(const Picture &in, RECT r, int n, ActMotion m) {
    Picture out = in;
    const int w = r.right - r.left, h = r.bottom - r.top;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = x, sy = y;
            switch (m) {
            case ActMotion::Up:
                sy = ((y + n) % h + h) % h;
                break;
            case ActMotion::Down:
                sy = ((y - n) % h + h) % h;
                break;
            case ActMotion::Left:
                sx = ((x + n) % w + w) % w;
                break;
            case ActMotion::Right:
                sx = ((x - n) % w + w) % w;
                break;
            }
            out.At(r.left + x, r.top + y) = in.At(r.left + sx, r.top + sy);
        }
    return out;
}

// What exchanging n rows (columns) at a and b over the page does.
inline Picture SwapModel(const Picture &in, int a, int b, int n, bool columns, int pageW, int pageH) {
    Picture out = in;
    for (int i = 0; i < n; ++i) {
        if (!columns) {
            for (int x = 0; x < pageW; ++x) {
                out.At(x, a + i) = in.At(x, b + i);
                out.At(x, b + i) = in.At(x, a + i);
            }
        } else {
            for (int y = 0; y < pageH; ++y) {
                out.At(a + i, y) = in.At(b + i, y);
                out.At(b + i, y) = in.At(a + i, y);
            }
        }
    }
    return out;
}

inline RECT Box(int x, int y, int w, int h) {
    return RECT{x, y, x + w, y + h};
}

class ActEffectTest : public fxtest::PlayWindowTest {
  protected:
    void Open(int pageWidth, int pageHeight, int depth, int margin = 5) {
        pw = pageWidth;
        ph = pageHeight;
        ww = pageWidth + margin;
        wh = pageHeight + margin;
        OpenWindow(ww, wh, pageWidth, pageHeight, depth);
        savedRoundSize = RoundSize;
        RoundSize = 1;
        ShowStartPicture();
        start = Window();
        SetTransitionFrameHook(&ActEffectTest::Hook, this);
    }
    void ShowStartPicture() { PaintWindow(ww, wh, fxtest::PixelsOf(ww, wh, StartPixel)); }
    void TearDown() override {
        if (started)
            RoundSize = savedRoundSize;
        CloseWindow();
    }

    Picture Window() {
        Picture p;
        p.w = ww;
        p.h = wh;
        p.px = ReadWindow(ww, wh);
        return p;
    }
    // True when nothing outside the page area differs from the start picture.
    bool OutsideUntouched(const Picture &p) const {
        for (int y = 0; y < wh; ++y)
            for (int x = 0; x < ww; ++x)
                if ((x >= pw || y >= ph) && p.At(x, y) != start.At(x, y))
                    return false;
        return true;
    }

    static ActEffectDescriptor Entry(int code, int speed, int repeat = 1) {
        ActEffectDescriptor entry{};
        entry.code = static_cast<int16_t>(code);
        entry.speed = static_cast<int16_t>(speed);
        entry.repeat = static_cast<int16_t>(repeat);
        return entry;
    }
    // Plays the entry; rounds is the number of busy-wait rounds it waited.
    void Play(int code, int speed, int repeat = 1) {
        const ActEffectDescriptor entry = Entry(code, speed, repeat);
        const uint64_t before = DelayStepsRun();
        RunPageActEffect(windowDc, &entry);
        rounds = DelayStepsRun() - before;
    }

    // Runs the routine of number straight, with the step and delay of its row at speed.
    void PlayRoutine(int number, int speed) {
        ActEffectDescriptor copy = Entry(number, speed);
        const int column = speed < 0 ? -speed : speed;
        const ActStepDelayPair pair = column >= kActSpeedColumns
                                          ? ActStepDelayPair{10, 0}
                                          : ActStepDelayTable[number - kActEffectFirst][column];
        copy.step = static_cast<int16_t>(pair.step);
        copy.delay = static_cast<int16_t>(pair.delay);
        BeginTransitionFrames();
        const uint64_t before = DelayStepsRun();
        RunActRoutine(windowDc, &copy, number);
        rounds = DelayStepsRun() - before;
    }

    static int Hook(TransitionFrameEvent event, void *context) {
        ActEffectTest *self = static_cast<ActEffectTest *>(context);
        if (event == TransitionFrameEvent::Delay) {
            self->delays++;
            if (self->keepFrames)
                self->frames.push_back(self->Window());
            if (self->onFrame)
                self->onFrame(self->delays);
            return 0;
        }
        self->polls++;
        return self->breakAtPoll != 0 && self->polls >= self->breakAtPoll;
    }

    uint32_t savedRoundSize = 0;
    int pw = 0, ph = 0, ww = 0, wh = 0;
    Picture start;
    int polls = 0;
    int delays = 0;
    int breakAtPoll = 0; // the poll (1-based) from which breaks are raised; 0 none
    bool keepFrames = false;
    std::vector<Picture> frames;
    std::function<void(int)> onFrame; // called at every delay with its 1-based number
    uint64_t rounds = 0;
};

} // namespace actfx
