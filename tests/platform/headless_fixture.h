// Fixture for tests that need the layer running: starts it headless with the harness's
// defaults (1024 x 768 x 32, code page 949, driven clock at 1000 ms) and stops it after,
// destroying the windows the test left.
#pragma once

#include <gtest/gtest.h>

#include "platform/testing/testing.h"

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override { TestStartHeadless(Options()); }
    void TearDown() override { TestStop(); }
    // Fixtures that need another start-up override this.
    virtual TestOptions Options() { return TestOptions(); }
};
