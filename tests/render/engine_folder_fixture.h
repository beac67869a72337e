// Fixture for tests that need the render engine started: each test runs in an empty
// folder of its own, since the engine's start clears the error log of the current one,
// and the display depth is put back after.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/shell/display_mode.h"
#include "core/document/record_ops.h"
#include "render/engine.h"
#include "tests/platform/headless_fixture.h"

class EngineFolderTest : public HeadlessTest {
  protected:
    // folderPrefix names the test's folder under /tmp.
    explicit EngineFolderTest(const char *folderPrefix) : folderPrefix_(folderPrefix) {}

    void SetUp() override {
        HeadlessTest::SetUp();
        std::string pattern = "/tmp/" + folderPrefix_ + "_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ASSERT_NE(getcwd(oldFolder_, sizeof(oldFolder_)), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        savedDepth_ = DisplayDepth;
        StartAt(32);
    }
    void TearDown() override {
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        DisplayDepth = savedDepth_;
        std::remove("KELMORA.ERR");
        EXPECT_EQ(chdir(oldFolder_), 0);
        rmdir(folder_.c_str());
        HeadlessTest::TearDown();
    }
    // Starts the engine again at another display depth.
    void StartAt(int bits) {
        FreeRenderEngine();
        DisplayDepth = {bits, bits / 8};
        ASSERT_EQ(StartRenderEngine(), 0);
    }

    std::string folderPrefix_;
    std::string folder_;
    char oldFolder_[4096] = {};
    DisplayDepthWords savedDepth_{};
};
