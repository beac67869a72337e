// Test entry: every test runs headless, whatever the environment says. Started under the
// player's name (a link called Quilsaver.EXE), the program is the stand-in player instead.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/saver/stand_in_player.h"

int main(int argc, char **argv) {
    if (argc > 0 && IsStandInPlayerName(argv[0]))
        return RunStandInPlayer(argc, argv);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
