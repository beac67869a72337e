// Test entry: every test runs headless, whatever the environment says.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/platform/test_child.h"

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A test started this program as a child process of its own.
    if (const char *child = std::getenv("TAVIREX_TEST_CHILD"))
        return RunTestChild(child);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
