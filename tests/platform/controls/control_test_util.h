// Shared pieces of the control tests: a parent window at the screen origin that records
// the notifications its controls send, and helpers to make and drive controls.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/headless_fixture.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/controls/control_internal.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace ctltest {

// One notification as the parent saw it.
struct Note {
    UINT msg;  // WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL
    int code;  // notification or scroll code
    int value; // WM_COMMAND: control id; scroll: HIWORD(wParam) as a signed 16-bit value
    HWND from; // the control
    bool operator==(const Note &o) const {
        return msg == o.msg && code == o.code && value == o.value && from == o.from;
    }
};

inline std::ostream &operator<<(std::ostream &os, const Note &n) {
    return os << "{msg 0x" << std::hex << n.msg << std::dec << " code " << n.code << " value " << n.value
              << " from " << n.from << "}";
}

struct ParentLog {
    std::vector<Note> notes;
    std::vector<UINT> ctlColors; // WM_CTLCOLOR* messages in order
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT &)> hook;
};

inline ParentLog &Log() {
    static ParentLog l;
    return l;
}

inline LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    ParentLog &log = Log();
    switch (m) {
    case WM_COMMAND:
        log.notes.push_back(Note{m, HIWORD(wp), LOWORD(wp), HWND(lp)});
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        log.notes.push_back(Note{m, LOWORD(wp), int(int16_t(HIWORD(wp))), HWND(lp)});
        break;
    case WM_NOTIFY: {
        auto *nm = reinterpret_cast<const NMHDR *>(lp);
        log.notes.push_back(Note{m, int(nm->code), int(nm->idFrom), nm->hwndFrom});
        break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        log.ctlColors.push_back(m);
        break;
    default:
        break;
    }
    LRESULT r = 0;
    if (log.hook && log.hook(h, m, wp, lp, r))
        return r;
    return DefWindowProcA(h, m, wp, lp);
}

constexpr const char *kParentClass = "CtlTestParent";

// The layer running headless with a visible, active, frameless parent at (0, 0) whose
// client coordinates are screen coordinates.
class ControlTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Log() = ParentLog{};
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kParentClass;
        RegisterClassA(&wc); // kept across tests; the procedure is the same
        parent = CreateWindowExA(0, kParentClass, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, 0, 0, 0,
                                 nullptr);
        ASSERT_NE(parent, 0u);
        TestPumpUntilIdle();
    }
    void TearDown() override {
        Log() = ParentLog{};
        HeadlessTest::TearDown();
    }

    HWND Make(const char *cls, const char *text, DWORD style, int x, int y, int w, int h, int id,
              DWORD ex = 0) {
        HWND c = CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, HMENU(id),
                                 0, nullptr);
        TestPumpUntilIdle();
        return c;
    }

    // Notifications recorded since the last call (all of them are taken).
    std::vector<Note> Take() {
        std::vector<Note> n;
        n.swap(Log().notes);
        return n;
    }
    // Only the notifications of one kind.
    std::vector<Note> TakeOf(UINT msg) {
        std::vector<Note> out;
        for (const Note &n : Take())
            if (n.msg == msg)
                out.push_back(n);
        return out;
    }
    std::vector<int> CodesOf(UINT msg) {
        std::vector<int> out;
        for (const Note &n : TakeOf(msg))
            out.push_back(n.code);
        return out;
    }

    // The screen point of a client point of a window.
    static POINT Screen(HWND h, int x, int y) {
        POINT p{x, y};
        ClientToScreen(h, &p);
        return p;
    }
    void ClickAt(HWND h, int x, int y) {
        POINT p = Screen(h, x, y);
        TestClick(p.x, p.y);
    }

    static std::string Text(HWND h) {
        char buf[512] = {};
        GetWindowTextA(h, buf, sizeof buf);
        return buf;
    }

    HWND parent = 0;
};

} // namespace ctltest
