// The platform layer started headless once for the whole benchmark run.
#pragma once

#include <cstdlib>

#include "platform/testing/testing.h"

inline void EnsureHeadlessLayer() {
    static const bool started = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TestStartHeadless();
        return true;
    }();
    (void)started;
}
