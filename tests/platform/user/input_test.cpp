// Mouse and keyboard input: routing, coordinates, key state, capture, focus and
// activation.
#include <algorithm>

#include "tests/platform/user/window_test_util.h"

using namespace wintest;

namespace {

using Lines = std::vector<std::string>;

// A copy of a message's fields, so that tests can check them after the queue has been emptied.
struct Taken {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

class Input : public WindowTest {
  protected:
    // Takes and dispatches every waiting message, keeping the mouse and key ones.
    std::vector<Taken> TakeInput() {
        // Messages of other kinds are dispatched but not returned, so a result can be empty
        // although messages were handled.
        std::vector<Taken> out;
        MSG m;
        while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
            if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST))
                out.push_back(Taken{m.hwnd, m.message, m.wParam, m.lParam});
            // A character message that this produces is picked up by a later turn of the same
            // loop, since it lies in the key range. That is how WM_SYSCHAR gets into the result in
            // the key message test.
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        return out;
    }
};

TEST_F(Input, ClickReachesTheDeepestChildInClientCoordinates) {
    std::string cls = Class();
    // The frame takes 4 pixels at the left and 23 at the top. c adds its offset and a 1 pixel
    // border, 104 + 20 + 1 = 125 and 123 + 10 + 1 = 134; g has no border, so it adds only 10 and
    // 10.
    HWND top = Top(cls, WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 300, 200); // client at (104, 123)
    HWND c = Child(cls, top, WS_VISIBLE | WS_BORDER, 20, 10, 100, 100);          // client at (125, 134)
    HWND g = Child(cls, c, WS_VISIBLE, 10, 10, 30, 30);                          // client at (135, 144)
    Pump();
    plat::InputMouseButton(0, true, 140, 150);
    plat::InputMouseButton(0, false, 140, 150);
    std::vector<Taken> in = TakeInput();
    // Two button calls give three messages, because a press at a new position is preceded by a
    // move.
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(in[0].msg, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(in[1].msg, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(in[1].hwnd, g);
    // The press at (140, 150) minus g's client origin (135, 144) gives (5, 6).
    EXPECT_EQ(GET_X_LPARAM(in[1].lp), 5);
    EXPECT_EQ(GET_Y_LPARAM(in[1].lp), 6);
    EXPECT_EQ(in[1].wp, WPARAM(MK_LBUTTON));
    EXPECT_EQ(in[2].msg, UINT(WM_LBUTTONUP));
    // wParam holds the buttons still down after the event, so a release of the only button carries
    // 0.
    EXPECT_EQ(in[2].wp, 0u);
    // Between the two windows' client areas lies the child's border: it goes to the child.
    plat::InputMouseButton(1, true, 125, 134);
    plat::InputMouseButton(1, false, 125, 134);
    in = TakeInput();
    // The point is c's client origin, and g starts only at (135, 144), so c gets the press at (0,
    // 0). The entries are counted from the end because a move may come first.
    ASSERT_GE(in.size(), 2u);
    EXPECT_EQ(in[in.size() - 2].hwnd, c);
    EXPECT_EQ(in[in.size() - 2].msg, UINT(WM_RBUTTONDOWN));
    EXPECT_EQ(in[in.size() - 2].lp, MAKELPARAM(0, 0));
    // A press on the caption only activates; no client message arrives.
    plat::InputMouseButton(0, true, 150, 105);
    // y = 105 lies above the client area, which starts at 123.
    plat::InputMouseButton(0, false, 150, 105);
    for (const Taken &t : TakeInput())
        EXPECT_NE(t.msg, UINT(WM_LBUTTONDOWN));
}

TEST_F(Input, NegativeClientCoordinatesPackAs16BitWords) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    Pump();
    plat::InputMouseButton(0, true, 150, 150);
    // Without the capture, a move outside the window would not be delivered to it.
    SetCapture(h);
    plat::InputMouseMove(95, 90); // left of and above the window
    std::vector<Taken> in = TakeInput();
    ASSERT_FALSE(in.empty());
    const Taken &t = in.back();
    EXPECT_EQ(t.msg, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(t.hwnd, h);
    // 95 - 100 = -5 is stored as 65536 - 5 = 65531, and 90 - 100 = -10 as 65526. GET_X_LPARAM
    // restores the sign, while LOWORD does not.
    EXPECT_EQ(LOWORD(t.lp), 65531);
    EXPECT_EQ(HIWORD(t.lp), 65526);
    EXPECT_EQ(GET_X_LPARAM(t.lp), -5);
    EXPECT_EQ(t.wp, WPARAM(MK_LBUTTON)); // compared exactly by drag code
    plat::InputMouseButton(0, false, 95, 90);
    ReleaseCapture();
}

TEST_F(Input, CaptureTakesMovesOutsideAndReleaseNotifies) {
    std::string cls = Class();
    HWND a = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = Top(cls, WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    Pump();
    EXPECT_EQ(SetCapture(a), 0u);
    EXPECT_EQ(GetCapture(), a);
    plat::InputMouseMove(250, 50); // over b
    std::vector<Taken> in = TakeInput();
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].hwnd, a);
    // Coordinates stay relative to the capturing window, whose client area starts at 0, so x may
    // exceed its width of 100.
    EXPECT_EQ(GET_X_LPARAM(in[0].lp), 250);
    Recorder rec;
    rec.Name(a, "a");
    rec.Name(b, "b");
    rec.Only({WM_CAPTURECHANGED});
    // Passing the capture on notifies the window that loses it, here a; ReleaseCapture then
    // notifies b.
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(rec.Take(), Lines({"a WM_CAPTURECHANGED sent", "b WM_CAPTURECHANGED sent"}));
    EXPECT_EQ(GetCapture(), 0u);
    // With the capture gone, routing goes by position again, and this point lies in a.
    plat::InputMouseMove(50, 50);
    in = TakeInput();
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].hwnd, a);
    // Destroying the capture window ends the capture.
    SetCapture(b);
    DestroyWindow(b);
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(Input, DisabledWindowsSwallowClicks) {
    std::string cls = Class();
    HWND top = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND c = Child(cls, top, WS_VISIBLE, 10, 10, 50, 50);
    Pump();
    EnableWindow(c, FALSE);
    plat::InputMouseButton(0, true, 20, 20);
    plat::InputMouseButton(0, false, 20, 20);
    // Nothing arrives at all: the click is not handed to the enabled parent underneath, and the
    // move that goes with it is dropped too.
    EXPECT_TRUE(TakeInput().empty());
    // A disabled top-level window also stops input to its enabled children.
    EnableWindow(c, TRUE);
    EnableWindow(top, FALSE);
    // Each round uses a new point, so an empty result cannot come from a repeated move being left
    // out.
    plat::InputMouseButton(0, true, 21, 21);
    plat::InputMouseButton(0, false, 21, 21);
    EXPECT_TRUE(TakeInput().empty());
    EnableWindow(top, TRUE);
    plat::InputMouseButton(0, true, 22, 22);
    std::vector<Taken> in = TakeInput();
    ASSERT_FALSE(in.empty());
    EXPECT_EQ(in.back().hwnd, c);
    // Lets go of the button so that the test does not end with it held.
    plat::InputMouseButton(0, false, 22, 22);
}

TEST_F(Input, MovesToTheSamePointAreNotRepeated) {
    std::string cls = Class();
    Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    Pump();
    plat::InputMouseMove(10, 10);
    // The first move's messages are thrown away, so whatever is found below comes from the
    // repeats.
    TakeInput();
    plat::InputMouseMove(10, 10);
    EXPECT_TRUE(TakeInput().empty());
    // SetCursorPos follows the same rule as the mouse: no message for the point the pointer is
    // already at, an ordinary WM_MOUSEMOVE for a new one.
    SetCursorPos(10, 10);
    EXPECT_TRUE(TakeInput().empty());
    SetCursorPos(12, 13);
    std::vector<Taken> in = TakeInput();
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].lp, MAKELPARAM(12, 13));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 13);
}

TEST_F(Input, ClipCursorConfinesThePointer) {
    RECT r{100, 100, 200, 150};
    EXPECT_TRUE(ClipCursor(&r));
    POINT p;
    GetCursorPos(&p);
    // Setting the clip brings the pointer inside at once, before any move.
    EXPECT_TRUE(p.x >= 100 && p.x < 200 && p.y >= 100 && p.y < 150);
    // Each axis is clamped separately. The right and bottom edges are exclusive, so y = 500
    // becomes 149, not 150, and x = 0 becomes 100.
    plat::InputMouseMove(0, 500);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 149);
    // x is clamped to 199, while y = 121 is already inside and stays.
    SetCursorPos(742, 121);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 199);
    EXPECT_EQ(p.y, 121);
    RECT got;
    GetClipCursor(&got);
    EXPECT_EQ(got.left, 100);
    EXPECT_EQ(got.bottom, 150);
    // With no clip the rectangle reported is the whole screen, 1024 wide.
    ClipCursor(nullptr);
    GetClipCursor(&got);
    EXPECT_EQ(got.right, 1024);
    SetCursorPos(742, 121);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 742);
}

TEST_F(Input, SetCursorAsksTheParentFirst) {
    std::string cls = Class();
    HWND top = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND c = Child(cls, top, WS_VISIBLE, 10, 10, 50, 50);
    Pump();
    Recorder rec;
    rec.Name(top, "top");
    rec.Name(c, "c");
    rec.Only({WM_SETCURSOR, WM_MOUSEMOVE});
    std::vector<std::pair<WPARAM, LPARAM>> params;
    // The handler claims WM_SETCURSOR for top only. For c it returns false, so the message goes on
    // to the parent; the nonzero result from top then settles it.
    TheHandler() = [&](HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT &r) {
        if (m != WM_SETCURSOR)
            return false;
        params.push_back({wp, lp});
        r = h == top; // the parent takes it
        return h == top;
    };
    plat::InputMouseMove(20, 20);
    TakeInput();
    // The cursor question is settled before the move itself is handled.
    EXPECT_EQ(rec.Take(), Lines({"c WM_SETCURSOR sent", "top WM_SETCURSOR sent", "c WM_MOUSEMOVE posted"}));
    ASSERT_EQ(params.size(), 2u);
    // wParam names the window under the pointer; lParam holds the hit-test code in the low word
    // and the mouse message that caused the question in the high word.
    EXPECT_EQ(params[0].first, WPARAM(c));
    EXPECT_EQ(params[0].second, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

TEST_F(Input, KeyStateFollowsTheQueueAndAsyncStateIsLive) {
    std::string cls = Class();
    Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    plat::InputKey(VK_ESCAPE, true);
    // Held at once for the live state, not yet for the queue's state.
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0x8000);
    EXPECT_EQ(GetKeyState(VK_ESCAPE) & 0x8000, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_EQ(GetKeyState(VK_ESCAPE) & 0x8000, 0); // looking does not count
    // The queue's key state changes when the key message is removed, so the same call with
    // PM_NOREMOVE above left it alone.
    ASSERT_TRUE(PeekMessageA(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(GetKeyState(VK_ESCAPE) & 0x8000, 0x8000);
    EXPECT_EQ(GetKeyState(VK_ESCAPE) & 1, 1); // toggled by the press
    plat::InputKey(VK_ESCAPE, false);
    // The release reverses the picture: the live state is up at once, while the queue's state
    // stays down until TakeInput removes the WM_KEYUP.
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    EXPECT_EQ(GetKeyState(VK_ESCAPE) & 0x8000, 0x8000);
    TakeInput();
    EXPECT_EQ(GetKeyState(VK_ESCAPE) & 0x8000, 0);
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    // The down bit, 0x80, is clear again, but the toggle bit set by the press survives the
    // release.
    EXPECT_EQ(keys[VK_ESCAPE], 0x01);
    // Left and right modifier keys set the generic one too.
    plat::InputKey(VK_RSHIFT, true);
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_NE(GetAsyncKeyState(VK_RSHIFT), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LSHIFT), 0);
    plat::InputKey(VK_RSHIFT, false);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    // Codes outside 0 to 255 read as up.
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(300), 0);
}

// Several keys read at once answer as each read alone, out-of-range keys as up; a test reset
// of the input state lets go of every key.
TEST_F(Input, SeveralKeysReadTogetherAnswerAsEachAlone) {
    plat::InputKey(VK_TAB, true);
    plat::InputKey(VK_RCONTROL, true);
    // VK_CONTROL is never pressed itself and must read as down through VK_RCONTROL, while
    // VK_LCONTROL stays up. -5 and 256 lie just outside the valid codes on either side or beyond.
    const int keys[] = {VK_ESCAPE, VK_TAB, VK_CONTROL, VK_RCONTROL, VK_LCONTROL, -5, 256};
    SHORT states[7];
    // A marker that no key state here equals, so an entry the call fails to write is noticed.
    std::fill(std::begin(states), std::end(states), SHORT(0x1234));
    GetAsyncKeyStates(keys, 7, states);
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(states[i], GetAsyncKeyState(keys[i])) << "key " << keys[i];
    EXPECT_EQ(states[1], SHORT(0x8000));
    EXPECT_EQ(states[2], SHORT(0x8000));
    EXPECT_EQ(states[4], 0);
    EXPECT_EQ(states[5], 0);
    GetAsyncKeyStates(nullptr, 7, states); // nothing to read: nothing written
    EXPECT_EQ(states[1], SHORT(0x8000));
    // Tab and the right Control key are still held here; the reset has to let go of them.
    plat::InputResetForTests();
    GetAsyncKeyStates(keys, 7, states);
    for (SHORT state : states)
        EXPECT_EQ(state, 0);
}

TEST_F(Input, KeyMessagesCarryRepeatAndTransitionBits) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    plat::InputKey(VK_NEXT, true);
    plat::InputKey(VK_NEXT, true); // auto-repeat
    plat::InputKey(VK_NEXT, false);
    plat::InputKey(VK_MENU, true);
    plat::InputKey('F', true);
    plat::InputKey('F', false);
    plat::InputKey(VK_MENU, false);
    plat::InputKey(VK_F10, true);
    plat::InputKey(VK_F10, false);
    std::vector<Taken> in = TakeInput();
    struct Want {
        UINT msg;
        WPARAM wp;
        DWORD lp;
    };
    // Bit 29 means Alt is held, bit 30 that the key was down before, bit 31 that it is being
    // released; the low word is the repeat count. F released under Alt has all three, 0xE0000001.
    // Releasing Alt itself gives 0xC0000001, as Alt is no longer held by then. F10 uses the system
    // messages without Alt, so its bit 29 stays clear.
    const Want want[] = {
        {WM_KEYDOWN, VK_NEXT, 0x00000001},   {WM_KEYDOWN, VK_NEXT, 0x40000001},
        {WM_KEYUP, VK_NEXT, 0xC0000001},     {WM_SYSKEYDOWN, VK_MENU, 0x20000001},
        {WM_SYSKEYDOWN, 'F', 0x20000001},    {WM_SYSCHAR, 'f', 0x20000001},
        {WM_SYSKEYUP, 'F', 0xE0000001},      {WM_SYSKEYUP, VK_MENU, 0xC0000001},
        {WM_SYSKEYDOWN, VK_F10, 0x00000001}, {WM_SYSKEYUP, VK_F10, 0xC0000001},
    };
    // Nine key calls give ten messages, the extra one being the WM_SYSCHAR for Alt+F. The loop
    // indexes want by the size of in, so the sizes must agree first.
    ASSERT_EQ(in.size(), std::size(want));
    for (size_t i = 0; i < in.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(in[i].hwnd, h);
        EXPECT_EQ(in[i].msg, want[i].msg);
        EXPECT_EQ(in[i].wp, want[i].wp);
        EXPECT_EQ(DWORD(in[i].lp), want[i].lp);
    }
}

TEST_F(Input, CharactersGoToTheFocusByteByByte) {
    std::string cls = Class();
    HWND top = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND field = Child(cls, top, WS_VISIBLE, 0, 0, 50, 20);
    Pump();
    SetFocus(field);
    // The literal is split because "a" is a hex digit and would otherwise be read as part of the
    // \xD1 escape.
    plat::InputChars("\xC7\xD1"
                     "a");
    std::vector<Taken> in = TakeInput();
    // The two-byte character arrives as two WM_CHAR messages, one for each byte, and the plain
    // letter as a third.
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(in[0].wp, 0xC7u); // lead byte first
    EXPECT_EQ(in[1].wp, 0xD1u);
    EXPECT_EQ(in[2].wp, WPARAM('a'));
    for (const Taken &t : in) {
        EXPECT_EQ(t.hwnd, field);
        EXPECT_EQ(t.msg, UINT(WM_CHAR));
    }
}

TEST_F(Input, FocusMovesWithKillBeforeSet) {
    std::string cls = Class();
    HWND top = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND a = Child(cls, top, WS_VISIBLE, 0, 0, 10, 10);
    HWND b = Child(cls, top, 0, 20, 0, 10, 10); // hidden windows may take the focus
    Pump();
    // The new top-level window has the focus without any SetFocus call.
    EXPECT_EQ(GetFocus(), top);
    std::vector<std::pair<std::string, WPARAM>> seen;
    // wParam is recorded because it names the other window: the one gaining the focus in
    // WM_KILLFOCUS, the one losing it in WM_SETFOCUS.
    TheHandler() = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT &) {
        if (m == WM_SETFOCUS || m == WM_KILLFOCUS)
            seen.push_back({std::string(h == a ? "a " : h == b ? "b " : "top ") + MsgName(m), wp});
        return false;
    };
    // SetFocus returns the window that had the focus before, which for a repeated call is the
    // window itself.
    EXPECT_EQ(SetFocus(a), top);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(SetFocus(b), b); // no change, no messages
    using P = std::pair<std::string, WPARAM>;
    EXPECT_EQ(seen, (std::vector<P>{P{"top WM_KILLFOCUS", a}, P{"a WM_SETFOCUS", top}, P{"a WM_KILLFOCUS", b},
                                    P{"b WM_SETFOCUS", a}}));
    EXPECT_EQ(GetFocus(), b);
    // Hiding the focus window hands the focus to its parent.
    ShowWindow(b, SW_SHOW);
    // b was created hidden, so it has to be shown first, or this hide would change nothing.
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetFocus(), top);
    // A destroyed focus window leaves no focus.
    SetFocus(a);
    DestroyWindow(a);
    EXPECT_EQ(GetFocus(), 0u);
    EXPECT_EQ(SetFocus(StaleWindow()), 0u);
}

TEST_F(Input, ActivationSwitchesTopLevelWindowsAndTheirFocus) {
    std::string cls = Class();
    HWND a = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = Top(cls, WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    Pump();
    // The window created last is the active one.
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);
    Recorder rec;
    rec.Name(a, "a");
    rec.Name(b, "b");
    rec.Only({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
    EXPECT_TRUE(SetForegroundWindow(a));
    // Both activation messages come before the focus moves, and in each pair the window that loses
    // is told first.
    EXPECT_EQ(rec.Take(), Lines({"b WM_ACTIVATE sent", "a WM_ACTIVATE sent", "b WM_KILLFOCUS sent",
                                 "a WM_SETFOCUS sent"}));
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_EQ(GetTopWindow(0), a); // activation raises
    // A click on the other window activates it.
    plat::InputMouseButton(0, true, 250, 50);
    plat::InputMouseButton(0, false, 250, 50);
    TakeInput();
    EXPECT_EQ(GetActiveWindow(), b);
    Lines got = rec.Take();
    ASSERT_FALSE(got.empty());
    // Only the first line is checked: the window being left hears of it before anything else is
    // recorded.
    EXPECT_EQ(got[0], "a WM_ACTIVATE sent");
    // Hiding the active window activates another one.
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), a);
    // A WS_CHILD-styled popup is never active.
    HWND progress =
        CreateWindowExA(0, cls.c_str(), "", WS_POPUP | WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a, 0, 0, nullptr);
    EXPECT_EQ(GetActiveWindow(), a);
    // A null result means the request was refused, or that no window was active before; the check
    // above shows that a was, so here it is a refusal.
    EXPECT_EQ(SetActiveWindow(progress), 0u);
}

// The window that fills the screen is the OS window's whole content: its caption moves
// the OS window (the desktop asks CaptionMovesOsWindow), and the window stays put.
TEST_F(Input, TheCaptionOfTheWindowThatFillsTheScreenMovesTheOsWindowNotTheWindow) {
    std::string cls = Class();
    // The window has exactly the screen's size, 1024x768 at the origin, which is what makes its
    // caption stand for the OS window's.
    HWND full = Top(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 768);
    HWND box = Top(cls, WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 300, 200, full);
    ASSERT_TRUE(full && box);
    TakeInput();
    struct Case {
        const char *name;
        POINT pt;
        bool moves;
    } cases[] = {
        {"caption of the full window", {500, 10}, true},
        {"client area of the full window", {500, 400}, false},
        {"caption of a smaller window", {150, 110}, false},
        {"the smaller window over the full caption", {150, 300}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::CaptionMovesOsWindow(c.pt), c.moves) << c.name;
    SetCapture(box);
    // The same point answered true in the table above, so the capture alone changes the answer;
    // the disabled window below is tested the same way.
    EXPECT_FALSE(plat::CaptionMovesOsWindow(POINT{500, 10})) << "the mouse is captured";
    ReleaseCapture();
    EnableWindow(full, FALSE);
    EXPECT_FALSE(plat::CaptionMovesOsWindow(POINT{500, 10})) << "a modal window holds it";
    EnableWindow(full, TRUE);

    // A drag that reaches the layer anyway (no desktop to ask) leaves the window in place.
    plat::InputMouseButton(0, true, 500, 10);
    // A caption drag by 60 and 50 pixels would put an ordinary window at (60, 50).
    plat::InputMouseMove(560, 60);
    plat::InputMouseButton(0, false, 560, 60);
    TakeInput();
    RECT r;
    GetWindowRect(full, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // The drag must not leave the mouse captured either.
    EXPECT_EQ(GetCapture(), 0u);
}

// Out of the OS window the pointer is over another program: GetCursorPos says where,
// and no window of ours is under it, though nobody was sent a message.
TEST_F(Input, ThePointerLeavingTheOsWindowIsUnderNoWindowOfTheProgram) {
    std::string cls = Class();
    HWND w = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    ASSERT_NE(w, 0u);
    TestMouseMove(10, 50);
    POINT p;
    GetCursorPos(&p);
    ASSERT_EQ(WindowFromPoint(p), w);
    TakeInput();
    struct Case {
        const char *name;
        bool buttonHeld, confined;
        bool leaves;
    } cases[] = {
        {"free pointer", false, false, true},
        {"a drag in progress", true, false, false},
        {"a confined pointer", false, true, false},
    };
    for (const Case &c : cases) {
        // Brings the pointer back to its starting point, since the previous case may have left it
        // at x = -20.
        TestMouseMove(10, 50);
        if (c.buttonHeld)
            plat::InputMouseButton(0, true, 10, 50);
        RECT clip{0, 0, 300, 200};
        // The clip equals the window's rectangle, so (10, 50) is inside and the pointer is not
        // moved by it.
        if (c.confined)
            ClipCursor(&clip);
        // Clears the messages of the preparation, so that the check below sees only what leaving
        // causes.
        TakeInput();
        plat::InputPointerLeft(-20, 50);
        EXPECT_TRUE(TakeInput().empty()) << c.name << ": leaving sends nothing";
        GetCursorPos(&p);
        // While a button is held or the pointer is confined, leaving is ignored: the position
        // stays at x = 10, still over w.
        EXPECT_EQ(p.x, c.leaves ? -20 : 10) << c.name;
        EXPECT_EQ(WindowFromPoint(p) == w, !c.leaves) << c.name;
        if (c.buttonHeld)
            plat::InputMouseButton(0, false, 10, 50);
        // Undoes the case's button and clip so that the next one starts with a free pointer.
        ClipCursor(nullptr);
        TakeInput();
    }
    // Coming back is an ordinary move.
    TestMouseMove(20, 60);
    GetCursorPos(&p);
    EXPECT_EQ(WindowFromPoint(p), w);
}

} // namespace
