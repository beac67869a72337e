// The play loop's question before a page change: is a looping sound running that will fade
// out when stopped?
#include <gtest/gtest.h>

#include "media/sound_engine.h"
#include "tests/case_names.h"

namespace {

// Checks HasFadingLoopSound against a table of channel states. The first row meets all the
// conditions, and each other row breaks one of them, so a failure names the condition at fault.
// The engine is reset before and after each case, since the channels are global.
struct FadeCase {
    const char *name;
    int active, loop, paused, fadeOut;
    int expected;
};

const FadeCase kCases[] = {
    {"running loop with a fade out", 1, 1, 0, 5, 1},
    {"paused loop", 1, 1, 1, 5, 0},
    {"loop without a fade out", 1, 1, 0, 0, 0},
    {"sound played once", 1, 0, 0, 5, 0},
    {"free channel", 0, 1, 0, 5, 0},
};

class FadingLoopSound : public ::testing::TestWithParam<FadeCase> {
  protected:
    void SetUp() override { TestResetSoundEngine(); }
    void TearDown() override { TestResetSoundEngine(); }
};

TEST_P(FadingLoopSound, IsFoundOnlyOnARunningUnpausedLoopWithAFade) {
    const FadeCase &c = GetParam();
    EXPECT_EQ(HasFadingLoopSound(), 0);
    // Uses the last channel, so a search that stops short of the end of the array would miss it.
    SoundChannel &channel = SoundChannels[kSoundChannelCount - 1];
    channel.active = c.active;
    channel.loop = c.loop;
    channel.paused = c.paused;
    channel.fadeOut = c.fadeOut;
    EXPECT_EQ(HasFadingLoopSound(), c.expected);
    channel = SoundChannel{};
}

INSTANTIATE_TEST_SUITE_P(Channels, FadingLoopSound, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FadeCase> &info) {
                             return CaseName(info.param.name);
                         });

} // namespace
