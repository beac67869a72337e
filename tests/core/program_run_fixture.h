// Fixture for tests that run the program's entry headless: a temporary program folder (a
// message table whose entry n reads "message n", small logo pictures, a default
// configuration file so no first-run question comes, the help contents page), the display
// settings of the case, and actions scheduled on the layer's driven clock that run inside
// the entry's own message loop.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/files/file_commands.h"
#include "core/shell/folders.h"
#include "core/shell/startup.h"
#include "platform/lifecycle.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"

// Writes an uncompressed 24-bit BMP file of w x h pixels of one colour (0x00RRGGBB);
// bottom-up rows unless topDown.
inline void WriteTestBmp(const std::string &path, int w, int h, uint32_t rgb, bool topDown = false) {
    int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> file(54 + static_cast<size_t>(stride) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(topDown ? -h : h));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = &file[54 + static_cast<size_t>(y) * stride + x * 3];
            p[0] = static_cast<uint8_t>(rgb);
            p[1] = static_cast<uint8_t>(rgb >> 8);
            p[2] = static_cast<uint8_t>(rgb >> 16);
        }
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
}

inline void WriteTextFile(const std::string &path, const std::string &text) {
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The splash logo of the fixture: a red block, and the About logo: a green one.
constexpr uint32_t kTestSplashColour = 0xC00000;
constexpr int kTestSplashWidth = 40;
constexpr int kTestSplashHeight = 20;

class ProgramRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavirex_run_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/SYS");
        std::filesystem::create_directories(folder_ + "/RES");
        std::string messages;
        for (int i = 0; i < 252; i++)
            messages += "message " + std::to_string(i) + "\r\n";
        WriteTextFile(folder_ + "/SYS/SYSMSG.TXT", messages);
        std::filesystem::create_directories(folder_ + "/SYS/HELP");
        WriteTextFile(folder_ + "/SYS/HELP/HELP001.HTM", "<p>contents</p>");
        // The tooltip table the program ships (a missing one stops start-up with a box).
        std::filesystem::copy_file(std::string(TAVIREX_PROGRAM_FOLDER) + "/SYS/TOOLTIP.TXT",
                                   folder_ + "/SYS/TOOLTIP.TXT");
        WriteTestBmp(folder_ + "/RES/PROGLOGO.BMP", kTestSplashWidth, kTestSplashHeight, kTestSplashColour);
        WriteTestBmp(folder_ + "/RES/TAVIREXLOGO.BMP", 24, 8, 0x00A000);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        WriteDefaultConfiguration(folder_ + "/SYS/KELMORA.CFG");
    }

    // A configuration with the defaults, its folders relative to the program folder.
    static void WriteDefaultConfiguration(const std::string &path) {
        BuildDefaultProgramConfig();
        uint8_t *bytes = nullptr;
        size_t size = 0;
        FormatProgramConfigFile(&ProgramConfig, "", &bytes, &size);
        WriteTextFile(path, std::string(reinterpret_cast<char *>(bytes), size));
        FreeConfigurationSounds();
        ClearConfigurationRecords();
    }

    void TearDown() override {
        // Answers a run did not use stay with it.
        TestResetDialogHooks();
        if (started_)
            TestStop();
        Actions().clear();
        ForgetProgramFoldersForTests();
        if (!oldCwd_.empty()) {
            EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Starts the layer with the case's display settings.
    void Start() {
        TestStartHeadless(options);
        started_ = true;
    }

    // Runs action inside the program's loop once ms milliseconds of the clock have passed.
    static void At(DWORD ms, std::function<void()> action) {
        UINT_PTR id = SetTimer(0, 0, ms, RunScheduled);
        Actions()[id] = std::move(action);
    }

    // Runs the entry (after Start), with a last-resort quit so a program that fails to
    // close ends the test instead of hanging it.
    int RunProgram(DWORD safetyMs = 60000) {
        At(safetyMs, [] { PostQuitMessage(kSafetyExit); });
        static char commandLine[] = "";
        int result = WinMain(PlatInstance(), 0, commandLine, SW_SHOWNORMAL);
        // Actions that did not come due belong to this run only.
        for (auto &entry : Actions())
            KillTimer(0, entry.first);
        Actions().clear();
        return result;
    }

    static HWND Main() { return FindWindowA("Tavirex", nullptr); }
    // The close asks whether to save a changed document (answered No) and whether to quit
    // (answered Yes).
    static void AnswerCloseQuestions() {
        if (IsDocumentModified())
            TestQueueMessageBoxAnswer(IDNO);
        TestQueueMessageBoxAnswer(IDYES);
    }
    static void PostClose() {
        AnswerCloseQuestions();
        PostMessageA(Main(), WM_CLOSE, 0, 0);
    }

    static constexpr int kSafetyExit = 99;

    TestOptions options;
    std::string folder_;

  private:
    static std::map<UINT_PTR, std::function<void()>> &Actions() {
        static std::map<UINT_PTR, std::function<void()>> actions;
        return actions;
    }
    static void RunScheduled(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(0, id);
        auto it = Actions().find(id);
        if (it == Actions().end())
            return;
        std::function<void()> action = std::move(it->second);
        Actions().erase(it);
        action();
    }

    std::string oldCwd_;
    bool started_ = false;
};
