// Golden frames: every transition routine played on a small page at both depths, with the
// random picks seeded, gives the same frames from one build to the next. Each line of
// tests/fixtures/transition_frames.txt holds "routine depth frames hash", the hash taken over
// every frame the routine showed (the window at each of its delays) and the final picture.
//
// Re-bless: run with TAVIREX_REBLESS=1 after checking that a change of look is meant; the
// file is then written anew from this build's frames instead of being compared.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "tests/case_names.h"
#include "tests/effects/transition_fixture.h"

namespace {

using fxtest::NewPixel;
using fxtest::TransitionTest;

constexpr unsigned kSeed = 4242;
constexpr int kWidth = 99, kHeight = 67, kStep = 9;
const char *const kGoldenFile = TAVIREX_FIXTURES "/transition_frames.txt";

uint64_t Fnv1a(uint64_t h, const void *data, size_t size) {
    const auto *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

bool Reblessing() {
    const char *v = std::getenv("TAVIREX_REBLESS");
    return v && std::strcmp(v, "1") == 0;
}

using Key = std::pair<int, int>; // routine, depth
struct Golden {
    int frames = 0;
    uint64_t hash = 0;
};

std::map<Key, Golden> ReadGoldens() {
    std::map<Key, Golden> goldens;
    std::ifstream in(kGoldenFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int routine = 0, depth = 0;
        Golden g;
        std::string hash;
        if (fields >> routine >> depth >> g.frames >> hash) {
            g.hash = std::strtoull(hash.c_str(), nullptr, 16);
            goldens[{routine, depth}] = g;
        }
    }
    return goldens;
}

struct DepthCase {
    const char *name;
    int depth;
};

class GoldenFramesTest : public TransitionTest, public ::testing::WithParamInterface<DepthCase> {
  protected:
    // Plays one routine and returns its frame count and the hash over all its frames.
    Golden PlayAndHash(int routine) {
        Open(kWidth, kHeight, GetParam().depth);
        log.keepFrames = true;
        std::srand(kSeed);
        PlayRoutine(routine, kStep);
        Golden g;
        g.frames = log.delays;
        uint64_t h = 1469598103934665603ull;
        for (const auto &frame : log.frames)
            h = Fnv1a(h, frame.data(), frame.size() * sizeof(uint32_t));
        const auto last = WindowPixels();
        g.hash = Fnv1a(h, last.data(), last.size() * sizeof(uint32_t));
        EXPECT_TRUE(last == Picture(NewPixel)) << "routine " << routine << " does not end with the new page";
        Close();
        return g;
    }
};

TEST_P(GoldenFramesTest, EveryRoutinePlaysItsRecordedFrames) {
    const int depth = GetParam().depth;
    std::map<Key, Golden> goldens = ReadGoldens();
    const bool rebless = Reblessing();
    std::map<Key, Golden> now;
    for (int routine = 0; routine <= 193; ++routine) {
        if (routine > 53 && routine < 102)
            continue;
        SCOPED_TRACE(routine);
        const Golden g = PlayAndHash(routine);
        now[{routine, depth}] = g;
        if (rebless)
            continue;
        auto it = goldens.find({routine, depth});
        ASSERT_NE(it, goldens.end()) << "no golden frames for routine " << routine << " at " << depth
                                     << " bits: re-bless with TAVIREX_REBLESS=1";
        EXPECT_EQ(g.frames, it->second.frames) << "routine " << routine;
        EXPECT_EQ(g.hash, it->second.hash)
            << "routine " << routine << " at " << depth
            << " bits shows other frames: re-bless with TAVIREX_REBLESS=1 if the change is right";
    }
    if (!rebless)
        return;
    // Keep the other depth's lines, replace this one's.
    for (const auto &[key, g] : now)
        goldens[key] = g;
    std::ofstream out(kGoldenFile, std::ios::trunc);
    out << "# routine depth frames hash (" << kWidth << "x" << kHeight << ", step " << kStep << ", seed "
        << kSeed << ")\n";
    for (const auto &[key, g] : goldens) {
        char hash[32];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(g.hash));
        out << key.first << ' ' << key.second << ' ' << g.frames << ' ' << hash << '\n';
    }
    ASSERT_TRUE(out.good()) << "could not write " << kGoldenFile;
}

INSTANTIATE_TEST_SUITE_P(Depths, GoldenFramesTest,
                         ::testing::Values(DepthCase{"24 bits", 24}, DepthCase{"32 bits", 32}),
                         [](const auto &info) { return CaseName(info.param.name); });

} // namespace
