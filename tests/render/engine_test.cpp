// The render engine's start and stop: depth check, work buffers and their failure codes,
// the error-log line, and the glyph matrix.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "platform/kernel/memory.h"
#include "render/font_list.h"
#include "render/engine.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Runs each test in its own empty folder, since the error log lives in the current one.
class EngineStartTest : public HeadlessTest {
  protected:
    // Starts the render engine at a chosen display depth and checks its return code, its state,
    // the buffers held and the text in the log file. The engine, the depth and the current
    // directory belong to the whole process, so each test gets an empty folder and the old values
    // return in TearDown. The failure suite adds a memory limit to make one chosen buffer fail,
    // and the matrix test runs without the fixture.
    void SetUp() override {
        HeadlessTest::SetUp();
        char pattern[] = "/tmp/render_engine_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        savedDepth = DisplayDepth;
        RenderEngineState = 0;
    }
    void TearDown() override {
        FreeRenderEngine();
        // Lifts the limit that the failure tests set, or later starts would fail too.
        SetRenderEngineMemoryLimit(0);
        RenderEngineState = 0;
        DisplayDepth = savedDepth;
        // The log goes first and the old directory comes back before rmdir, which removes nothing
        // but an empty folder.
        std::remove("KELMORA.ERR");
        EXPECT_EQ(chdir(oldFolder), 0);
        rmdir(folder.c_str());
        HeadlessTest::TearDown();
    }
    // A log that was never created reads as an empty string, the same as an empty one.
    std::string ErrorLogText() {
        std::ifstream in("KELMORA.ERR");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string folder;
    char oldFolder[4096] = {};
    DisplayDepthWords savedDepth{};
};

TEST_F(EngineStartTest, StartsAt32And24BitsWithZeroedLockedBuffers) {
    // The second pass starts the engine again in the same process, so it also shows that a free
    // leaves it able to start.
    for (int bits : {32, 24}) {
        DisplayDepth = {bits, bits / 8};
        ASSERT_EQ(StartRenderEngine(), 0) << bits;
        EXPECT_EQ(RenderEngineState, 2);
        EXPECT_EQ(RenderEngineBuffersHeld(), 7);
        for (uint8_t *b :
             {VrnMemGlobal, VrnMemFont, VrnMemEdge, VrnMemResult, VrnMemTemp, VrnMemAnti, VrnMemAntiBevel}) {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b[0], 0);
            // First and last byte together show that the buffer is zeroed and usable over its full
            // size.
            EXPECT_EQ(b[kWorkBufferBytes - 1], 0);
        }
        EXPECT_NE(EngineDC, 0u);
        // 65536 is 1.0 in 16.16 fixed point: a started engine has the identity matrix.
        EXPECT_EQ(EngineGlyphMatrix.fixed11, 65536);
        EXPECT_EQ(EngineGlyphMatrix.fixed12, 0);
        EXPECT_EQ(EngineGlyphMatrix.fixed22, 65536);
        FreeRenderEngine();
        EXPECT_EQ(RenderEngineBuffersHeld(), 0);
        EXPECT_EQ(VrnMemGlobal, nullptr);
        EXPECT_EQ(EngineDC, 0u);
    }
}

// The list is built without the engine, so FreeRenderEngine must release it even after a start
// that was refused.
TEST_F(EngineStartTest, TheFontListGoesEvenWhenTheEngineNeverStarted) {
    BuildFontList(0);
    ASSERT_NE(FontList, 0u);
    DisplayDepth = {16, 2};
    EXPECT_EQ(StartRenderEngine(), 2);
    FreeRenderEngine();
    EXPECT_EQ(FontList, 0u);
    EXPECT_EQ(FontListCount, 0);
}

// An unsupported depth ends the start with no buffer held, and it is told by the code alone,
// unlike a missing buffer, which also writes a log line.
TEST_F(EngineStartTest, OtherDepthGivesCode2AndNoLogLine) {
    DisplayDepth = {16, 2};
    EXPECT_EQ(StartRenderEngine(), 2);
    EXPECT_EQ(RenderEngineState, 1);
    EXPECT_EQ(RenderEngineBuffersHeld(), 0);
    EXPECT_EQ(ErrorLogText(), "");
}

struct BufferFailure {
    // Also the index of the buffer that fails: with 4 that fit, the fifth, VrnMemTemp, is missing.
    int buffersThatFit;
    int code;
    const char *name;
};

// Listed by its name rather than as a byte dump.
void PrintTo(const BufferFailure &c, std::ostream *os) {
    *os << c.name;
}

class EngineBufferFailureTest : public EngineStartTest,
                                public ::testing::WithParamInterface<BufferFailure> {};

TEST_P(EngineBufferFailureTest, ReportsTheMissingBufferAndKeepsNothing) {
    const BufferFailure &f = GetParam();
    DisplayDepth = {32, 4};
    // Counted before the start, so the comparison at the end also catches blocks that
    // RenderEngineBuffersHeld does not count.
    size_t blocksBefore = PlatLiveMemoryBlocks();
    // The extra byte keeps the limit above 0 in the first row, since 0 means no limit; it is far
    // too small for another buffer.
    SetRenderEngineMemoryLimit((size_t)f.buffersThatFit * kWorkBufferBytes + 1);
    // Read before the start, because the expected line carries the number that was next at that
    // moment.
    int line = ErrorLogNextLineNumber();
    EXPECT_EQ(StartRenderEngine(), f.code);
    EXPECT_EQ(RenderEngineState, 1) << "a failed start stays at 1";
    EXPECT_EQ(ErrorLogText(), std::to_string(line) + ": " + f.name + " was NULL.\r\n")
        << "text-mode line end";
    EXPECT_EQ(RenderEngineBuffersHeld(), 0) << "buffers taken before the failure are released";
    EXPECT_EQ(PlatLiveMemoryBlocks(), blocksBefore);
}

// Rows follow the order in which the buffers are taken. The codes do not rise in step with it: 133
// comes between 13 and 14.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineBufferFailureTest,
    ::testing::Values(BufferFailure{0, 10, "VrnMemGlobal"}, BufferFailure{1, 11, "VrnMemFont"},
                      BufferFailure{2, 12, "VrnMemEdge"}, BufferFailure{3, 13, "VrnMemResult"},
                      BufferFailure{4, 133, "VrnMemTemp"}, BufferFailure{5, 14, "VrnMemAnti"},
                      BufferFailure{6, 142, "VrnMemAntiBevel"}),
    [](const ::testing::TestParamInfo<BufferFailure> &info) {
        return std::string("NoRoomFor") + info.param.name;
    });

// Values are multiplied by 65536 and the fraction is dropped: 1.5 gives 98304, or 0x18000. For
// 2.00001 rounding would give 0x20001, so that value tells the two apart.
TEST(GlyphMatrixTest, FixedPointIsTruncatedSixteenSixteen) {
    SetGlyphMatrix(1.5, -0.25, 2.00001, -3.75);
    EXPECT_EQ(EngineGlyphMatrix.m11, 1.5);
    EXPECT_EQ(EngineGlyphMatrix.fixed11, 0x18000);
    EXPECT_EQ(EngineGlyphMatrix.fixed12, -0x4000);
    EXPECT_EQ(EngineGlyphMatrix.fixed21, 0x20000); // 2.00001 x 65536 = 131072.65..
    EXPECT_EQ(EngineGlyphMatrix.fixed22, -0x3C000);
    // The matrix is global, so the identity is put back for whatever runs next.
    SetGlyphMatrix(1.0, 0.0, 0.0, 1.0);
}

} // namespace
