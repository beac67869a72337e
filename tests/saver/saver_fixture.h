// Fixture for the screen-saver tests: the layer headless with a profile file of the
// test's own, a folder for packages, and timed steps that run inside the saver's loop.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/profile.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/platform/sys_test_util.h"

class SaverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestOptions opt;
        opt.profilePath = Profile();
        TestStartHeadless(opt);
        TestResetDialogHooks();
    }
    void TearDown() override {
        if (timer_)
            KillTimer(0, timer_);
        Steps().clear();
        TestStop();
    }

    std::string Profile() const { return dir_ / "win.ini"; }
    // The profile as a user sets it by hand.
    void WriteProfile(const std::string &text) { ASSERT_TRUE(systest::WriteRaw(Profile(), text)); }
    std::string ProfileValue(const char *key) {
        char buf[512];
        GetProfileStringA("OrvaneTavirex", key, "<missing>", buf, sizeof(buf));
        return buf;
    }
    std::string MakeFolder(const std::string &rel) {
        std::string p = dir_ / rel;
        std::filesystem::create_directories(p);
        return p;
    }
    static std::string RealPath(const std::string &p) {
        std::error_code ec;
        auto r = std::filesystem::canonical(p, ec);
        return ec ? p : r.string();
    }

    // Each step runs on its own tick of a 50 ms timer, inside whatever loop is running.
    void RunSteps(std::vector<std::function<void()>> steps) {
        Steps() = std::move(steps);
        Next() = 0;
        timer_ = SetTimer(0, 0, 50, OnStep);
    }

    systest::TempDir dir_;
    UINT_PTR timer_ = 0;

  private:
    static std::vector<std::function<void()>> &Steps() {
        static std::vector<std::function<void()>> s;
        return s;
    }
    static size_t &Next() {
        static size_t n = 0;
        return n;
    }
    static void OnStep(HWND, UINT, UINT_PTR, DWORD) {
        if (Next() < Steps().size())
            Steps()[Next()++]();
    }
};
