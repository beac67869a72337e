// Shared pieces of the window, message, timer, input and paint tests: a fixture with the
// layer running headless, a window procedure the test scripts, and message tables.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/platform/headless_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/window_internal.h"
#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace wintest {

// What a test wants its windows to do; return true with r set to answer a message.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT &r)>;

inline Handler &TheHandler() {
    static Handler h;
    return h;
}

inline LRESULT CALLBACK ScriptedProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    LRESULT r = 0;
    if (TheHandler() && TheHandler()(h, m, wp, lp, r))
        return r;
    return DefWindowProcA(h, m, wp, lp);
}

inline const char *MsgName(UINT m) {
    static const std::map<UINT, const char *> names = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_TIMER, "WM_TIMER"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_USER, "WM_USER"},
    };
    auto it = names.find(m);
    return it == names.end() ? "other" : it->second;
}

inline const char *PathName(plat::MsgPath p) {
    return p == plat::MsgPath::Sent ? "sent" : p == plat::MsgPath::Posted ? "posted" : "generated";
}

// Records every message a window procedure receives, as "who MESSAGE path" lines.
class Recorder {
  public:
    Recorder() { plat::SetMessageSpy(&Recorder::Spy, this); }
    ~Recorder() { plat::SetMessageSpy(nullptr, nullptr); }
    void Name(HWND h, const std::string &n) { names_[h] = n; }
    // The name of windows not named (e.g. one being created).
    void DefaultName(const std::string &n) { default_ = n; }
    // Only these messages are kept (all when empty).
    void Only(std::vector<UINT> msgs) { only_ = std::move(msgs); }
    std::vector<std::string> Take() {
        std::vector<std::string> r;
        r.swap(lines_);
        return r;
    }

  private:
    static void Spy(HWND h, UINT m, WPARAM, LPARAM, plat::MsgPath path, void *user) {
        auto *self = static_cast<Recorder *>(user);
        if (!self->only_.empty() && std::find(self->only_.begin(), self->only_.end(), m) == self->only_.end())
            return;
        auto it = self->names_.find(h);
        std::string who = it == self->names_.end() ? self->default_ : it->second;
        self->lines_.push_back(who + " " + MsgName(m) + " " + PathName(path));
    }
    std::map<HWND, std::string> names_;
    std::vector<UINT> only_;
    std::vector<std::string> lines_;
    std::string default_ = "?";
};

// The layer running headless on a driven clock, with the window modules' state fresh.
class WindowTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        plat::WindowModulesResetForTests();
        TheHandler() = nullptr;
    }
    void TearDown() override {
        TheHandler() = nullptr;
        HeadlessTest::TearDown();
        plat::WindowModulesResetForTests();
        for (const std::string &c : classes_)
            UnregisterClassA(c.c_str(), 0);
    }

    // Registers a class of the scripted procedure under a name unique to this test.
    std::string Class(HBRUSH brush = 0, const char *menu = nullptr, int wndExtra = 0, UINT style = 0) {
        std::string name = "WinTest" + std::to_string(classes_.size()) + "_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        WNDCLASSA wc{};
        wc.style = style;
        wc.lpfnWndProc = ScriptedProc;
        wc.cbWndExtra = wndExtra;
        wc.hInstance = PlatInstance();
        wc.hbrBackground = brush;
        wc.lpszMenuName = menu;
        wc.lpszClassName = name.c_str();
        EXPECT_NE(RegisterClassA(&wc), 0);
        classes_.push_back(name);
        return name;
    }

    HWND Top(const std::string &cls, DWORD style, int x, int y, int w, int h, HWND owner = 0,
             const char *title = "win") {
        return CreateWindowExA(0, cls.c_str(), title, style, x, y, w, h, owner, 0, PlatInstance(), nullptr);
    }
    HWND Child(const std::string &cls, HWND parent, DWORD style, int x, int y, int w, int h, int id = 0) {
        return CreateWindowExA(0, cls.c_str(), "child", WS_CHILD | style, x, y, w, h, parent, HMENU(id),
                               PlatInstance(), nullptr);
    }

    // Dispatches everything waiting, translating keys, as a message loop would.
    void Pump() { TestPumpUntilIdle(); }

    std::vector<std::string> classes_;
};

inline HWND StaleWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "WinTestStale";
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "WinTestStale", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    DestroyWindow(h);
    return h;
}

} // namespace wintest
