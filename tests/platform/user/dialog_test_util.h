// Shared pieces of the dialog, message-box and common-dialog tests: a fixture with an
// owner window, and steps that run later, from inside a modal loop, on a thread timer.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/platform/headless_fixture.h"
#include "platform/controls/control.h"
#include "platform/user/dialog.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace dlgtest {

// A modal loop blocks in GetMessage; the driven clock then jumps to the next timer, so a
// step scheduled here runs inside the loop, where it can inject input or inspect the
// dialog (GetActiveWindow() is the dialog).
inline std::map<UINT_PTR, std::function<void()>> &LaterSteps() {
    static std::map<UINT_PTR, std::function<void()>> steps;
    return steps;
}

inline void CALLBACK LaterProc(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(0, id);
    auto it = LaterSteps().find(id);
    if (it == LaterSteps().end())
        return;
    std::function<void()> f = std::move(it->second);
    LaterSteps().erase(it);
    f();
}

inline void RunLater(std::function<void()> step, UINT ms = 10) {
    UINT_PTR id = SetTimer(0, 0, ms, LaterProc);
    LaterSteps()[id] = std::move(step);
}

inline POINT CenterOnScreen(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void ClickItem(HWND dlg, int id) {
    POINT p = CenterOnScreen(GetDlgItem(dlg, id));
    TestClick(p.x, p.y);
}

inline std::string ItemText(HWND dlg, int id) {
    char buf[512];
    GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

class DialogTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        TestResetDialogHooks();
        LaterSteps().clear();
    }
    void TearDown() override {
        LaterSteps().clear();
        TestResetDialogHooks();
        HeadlessTest::TearDown();
    }
    // A visible top-level window to own the dialogs.
    HWND MakeOwner(int x = 100, int y = 100, int width = 600, int height = 450) {
        WNDCLASSA wc{};
        if (!GetClassInfoA(0, "DlgTestOwner", &wc)) {
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "DlgTestOwner";
            RegisterClassA(&wc);
        }
        HWND h = CreateWindowExA(0, "DlgTestOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width,
                                 height, 0, 0, 0, nullptr);
        TestPumpUntilIdle();
        return h;
    }
};

} // namespace dlgtest
