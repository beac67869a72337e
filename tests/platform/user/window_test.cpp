// Window classes, creation and destruction order, geometry, relations, z-order and the
// failure values for bad handles.
#include <cstring>

#include "platform/kernel/memory.h"
#include "tests/platform/user/window_test_util.h"

using namespace wintest;

namespace {

using Lines = std::vector<std::string>;

// The suite adds nothing to WindowTest, whose SetUp resets the window modules and clears the
// scripted handler, so each test starts without windows or a handler left over from the one
// before.
class Windows : public WindowTest {};

// ---- creation and destruction order ----------------------------------------------------

TEST_F(Windows, CreationSendsMessagesInDocumentedOrder) {
    struct Case {
        const char *what;
        bool child;
        DWORD style;
        Lines expected;
    };
    const Case cases[] = {
        {"hidden top-level",
         false,
         WS_POPUP,
         {"w WM_NCCREATE sent", "w WM_CREATE sent", "w WM_SIZE sent", "w WM_MOVE sent"}},
        {"visible top-level",
         false,
         WS_POPUP | WS_VISIBLE,
         {"w WM_NCCREATE sent", "w WM_CREATE sent", "w WM_SIZE sent", "w WM_MOVE sent",
          "w WM_SHOWWINDOW sent", "w WM_ACTIVATE sent", "w WM_SETFOCUS sent"}},
        {"visible child",
         true,
         WS_VISIBLE,
         {"w WM_NCCREATE sent", "w WM_CREATE sent", "w WM_SIZE sent", "w WM_MOVE sent",
          "w WM_SHOWWINDOW sent"}},
    };
    std::string cls = Class();
    // The parent stays hidden and is created before any Recorder exists, so its own creation
    // messages never reach the lists compared below.
    HWND parent = Top(cls, WS_POPUP, 0, 0, 300, 300);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Recorder rec;
        // Creation messages arrive before CreateWindowExA has returned a handle, so Name() cannot
        // be used yet and the default name has to label them.
        rec.DefaultName("w");
        // WM_KILLFOCUS, WM_PAINT and WM_ERASEBKGND are in the filter but in none of the expected
        // lists, so the comparison also fails if one of them arrives during creation.
        rec.Only({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS,
                  WM_KILLFOCUS, WM_PAINT, WM_ERASEBKGND});
        // The visible child sits in a hidden parent and still expects WM_SHOWWINDOW. Unlike the
        // visible top-level window, it expects no activation or focus.
        HWND h = c.child ? Child(cls, parent, c.style, 1, 2, 30, 40) : Top(cls, c.style, 5, 6, 30, 40);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(rec.Take(), c.expected);
        DestroyWindow(h);
    }
}

TEST_F(Windows, SizeAndMoveCarryClientSizeAndOrigin) {
    std::string cls = Class();
    std::vector<std::pair<UINT, LPARAM>> seen;
    // The handler must be in place before the window is created, because both messages are sent
    // from within creation. Returning false lets DefWindowProcA go on handling them, so the
    // handler only watches.
    TheHandler() = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT &) {
        if (m == WM_SIZE || m == WM_MOVE)
            seen.push_back({m, lp});
        return false;
    };
    HWND h = Top(cls, WS_POPUP | WS_CAPTION, 100, 50, 200, 150);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, UINT(WM_SIZE));
    // The frame takes 4 pixels on each side, so a 200 wide window has a 192 wide client area. The
    // caption takes 19 more from the height: 150 - 8 - 19 = 123.
    EXPECT_EQ(LOWORD(seen[0].second), 200 - 8);
    EXPECT_EQ(HIWORD(seen[0].second), 150 - 8 - 19);
    EXPECT_EQ(seen[1].first, UINT(WM_MOVE));
    // WM_MOVE carries the client origin, not the window corner: 100 + 4 across, and 50 + 4 + 19 =
    // 73 down.
    EXPECT_EQ(LOWORD(seen[1].second), 104);
    EXPECT_EQ(HIWORD(seen[1].second), 50 + 4 + 19);
}

TEST_F(Windows, AbortedCreationReturnsZeroAndLeavesNoWindow) {
    struct Case {
        const char *what;
        UINT abortOn;
        LRESULT result;
        Lines expected;
    };
    // Refusing WM_NCCREATE skips WM_DESTROY and leaves only WM_NCDESTROY. A refusal at WM_CREATE
    // goes through both destroy messages.
    const Case cases[] = {
        {"WM_NCCREATE FALSE", WM_NCCREATE, FALSE, {"WM_NCCREATE", "WM_NCDESTROY"}},
        {"WM_CREATE -1", WM_CREATE, -1, {"WM_NCCREATE", "WM_CREATE", "WM_DESTROY", "WM_NCDESTROY"}},
    };
    std::string cls = Class();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Lines got;
        HWND seenHwnd = 0;
        TheHandler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT &r) {
            // CreateWindowExA returns 0 here, so the handler is the only place where the test can
            // learn the handle it later checks with IsWindow.
            seenHwnd = h;
            // A message missing from the name table is logged by its number, so a failed
            // comparison shows which unexpected message came in rather than just "other".
            got.push_back(MsgName(m) == std::string("other") ? std::to_string(m) : MsgName(m));
            if (m == c.abortOn) {
                r = c.result;
                return true;
            }
            return false;
        };
        // Comparing live counts catches a window that stays in the table even though its handle
        // was never returned to the caller.
        size_t before = plat::Windows().LiveCount();
        // WS_VISIBLE is set on purpose: the full message lists below would differ if an aborted
        // window were still shown or activated.
        EXPECT_EQ(Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50), 0u);
        EXPECT_EQ(got, c.expected);
        EXPECT_FALSE(IsWindow(seenHwnd));
        EXPECT_EQ(plat::Windows().LiveCount(), before);
    }
}

TEST_F(Windows, DestroyingSendsDestroyParentFirstAndNcDestroyChildrenFirst) {
    std::string cls = Class();
    HWND top = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND a = Child(cls, top, WS_VISIBLE, 0, 0, 50, 50);
    HWND a1 = Child(cls, a, WS_VISIBLE, 0, 0, 10, 10);
    HWND b = Child(cls, top, 0, 60, 0, 50, 50);
    HWND owned = Top(cls, WS_POPUP, 0, 0, 20, 20, top);
    // The recorder starts once the windows exist, so each line can be tied to a known handle and
    // creation messages stay out of the list.
    Recorder rec;
    rec.Name(top, "top");
    rec.Name(a, "a");
    rec.Name(a1, "a1");
    rec.Name(b, "b");
    rec.Name(owned, "owned");
    rec.Only({WM_DESTROY, WM_NCDESTROY});
    EXPECT_TRUE(DestroyWindow(top));
    // The owned window is finished completely before the owner starts. After that WM_DESTROY runs
    // down the tree, parent before child, and WM_NCDESTROY comes back up, so a1 ends before a, and
    // top ends last.
    Lines expected = {"owned WM_DESTROY sent", "owned WM_NCDESTROY sent", "top WM_DESTROY sent",
                      "a WM_DESTROY sent",     "a1 WM_DESTROY sent",      "b WM_DESTROY sent",
                      "a1 WM_NCDESTROY sent",  "a WM_NCDESTROY sent",     "b WM_NCDESTROY sent",
                      "top WM_NCDESTROY sent"};
    EXPECT_EQ(rec.Take(), expected);
    for (HWND h : {top, a, a1, b, owned})
        EXPECT_FALSE(IsWindow(h));
}

TEST_F(Windows, IsWindowHoldsDuringDestroyMessagesOnly) {
    std::string cls = Class();
    std::vector<BOOL> aliveInside;
    TheHandler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT &) {
        if (m == WM_DESTROY || m == WM_NCDESTROY)
            aliveInside.push_back(IsWindow(h));
        return false;
    };
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    DestroyWindow(h);
    // Exactly two entries are expected, one for each destroy message, and the handle must still be
    // valid in both. It stops being valid only after WM_NCDESTROY.
    EXPECT_EQ(aliveInside, (std::vector<BOOL>{TRUE, TRUE}));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));
}

TEST_F(Windows, DestroyingFromItsOwnHandlerIsSafe) {
    std::string cls = Class();
    int destroys = 0;
    // Starting at -1 makes the later check for 0 meaningful: it passes only if the send to the
    // destroyed window really ran and gave 0.
    LRESULT afterSend = -1;
    TheHandler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT &r) {
        switch (m) {
        case WM_USER:
            EXPECT_TRUE(DestroyWindow(h));
            // The handle is gone, but the procedure still runs and may touch it.
            afterSend = SendMessageA(h, WM_USER + 1, 0, 0);
            EXPECT_FALSE(IsWindow(h));
            EXPECT_EQ(GetWindowLongPtrA(h, GWL_STYLE), 0);
            // The result has to survive the window's destruction: the outer SendMessageA below
            // still expects 5 from a procedure whose window is already gone.
            r = 5;
            return true;
        case WM_DESTROY:
            destroys++;
            // A second destroy while the first runs is refused.
            EXPECT_FALSE(DestroyWindow(h));
            return false;
        default:
            return false;
        }
    };
    HWND h = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
    // The child uses the same scripted procedure, so its WM_DESTROY runs the same case and also
    // tries a nested destroy on its own handle.
    HWND child = Child(cls, h, WS_VISIBLE, 0, 0, 10, 10);
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 5);
    EXPECT_EQ(afterSend, 0);
    EXPECT_EQ(destroys, 2); // the window and its child
    EXPECT_FALSE(IsWindow(child));
    // A message posted to it meanwhile is dropped at dispatch.
    HWND h2 = Top(cls, WS_POPUP, 0, 0, 40, 40);
    // Dispatching the first post runs the WM_USER case and destroys h2, which leaves the second
    // post aimed at a dead handle. If it still reached the handler, the EXPECT_TRUE around
    // DestroyWindow would fail.
    PostMessageA(h2, WM_USER, 0, 0);
    PostMessageA(h2, WM_USER, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindow(h2));
}

// ---- classes -------------------------------------------------------------------------

TEST_F(Windows, ClassesRegisterOnceByNameWithoutCaseAndCycle) {
    // This class is registered directly and not through Class(), so TearDown does not know about
    // it and the test must unregister it itself.
    WNDCLASSA wc{};
    wc.lpfnWndProc = ScriptedProc;
    wc.lpszClassName = "CycleClass";
    ATOM a = RegisterClassA(&wc);
    ASSERT_NE(a, 0);
    wc.lpszClassName = "cycleCLASS";
    EXPECT_EQ(RegisterClassA(&wc), 0); // same name, other case
    WNDCLASSA info{};
    EXPECT_TRUE(GetClassInfoA(0, "CYCLECLASS", &info));
    EXPECT_EQ(info.lpfnWndProc, &ScriptedProc);
    HWND h = CreateWindowExA(0, "cycleclass", "", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr);
    ASSERT_NE(h, 0u);
    // Unregistering while a window lives is allowed; the window keeps its class.
    EXPECT_TRUE(UnregisterClassA("CycleClass", 0));
    EXPECT_FALSE(UnregisterClassA("CycleClass", 0));
    // The name is free again although h still lives on the old class, so a new window cannot be
    // made from it until the class is registered again.
    EXPECT_EQ(CreateWindowExA(0, "CycleClass", "", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr), 0u);
    wc.lpszClassName = "CycleClass";
    // Each round must end with the name unregistered, or the next RegisterClassA would fail as a
    // duplicate. The old window h stays alive throughout.
    for (int i = 0; i < 3; i++) {
        ASSERT_NE(RegisterClassA(&wc), 0) << i;
        HWND w = CreateWindowExA(0, "CycleClass", "", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr);
        EXPECT_NE(w, 0u);
        DestroyWindow(w);
        EXPECT_TRUE(UnregisterClassA("CycleClass", 0));
    }
    // The class of h was unregistered and its name reused three times, yet reading through h must
    // still work.
    EXPECT_EQ(GetClassLongA(h, GCL_STYLE), 0u);
    DestroyWindow(h);
}

TEST_F(Windows, BadClassArgumentsFail) {
    WNDCLASSA wc{};
    wc.lpszClassName = "NoProc";
    // The structure is zeroed and only the name is set, so the missing procedure is what makes
    // this registration fail.
    EXPECT_EQ(RegisterClassA(&wc), 0); // no procedure
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    wc.lpfnWndProc = ScriptedProc;
    wc.lpszClassName = "";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(CreateWindowExA(0, nullptr, "", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr), 0u);
    EXPECT_FALSE(GetClassInfoA(0, "NoSuchClass", &wc));
    // A child needs a live parent.
    std::string cls = Class();
    // The class is valid in both calls, which leaves the parent as the reason for failure: first
    // none at all, then a window already destroyed.
    EXPECT_EQ(CreateWindowExA(0, cls.c_str(), "", WS_CHILD, 0, 0, 5, 5, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(CreateWindowExA(0, cls.c_str(), "", WS_CHILD, 0, 0, 5, 5, StaleWindow(), 0, 0, nullptr), 0u);
}

TEST_F(Windows, ClassLongsReadAndChangeTheClass) {
    HBRUSH gray = HBRUSH(GetStockObject(GRAY_BRUSH));
    std::string cls = Class(gray, nullptr, 0, CS_BYTEALIGNWINDOW);
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(GetClassLongA(h, GCL_HBRBACKGROUND), gray);
    EXPECT_EQ(GetClassLongA(h, GCL_STYLE), UINT(CS_BYTEALIGNWINDOW));
    HBRUSH white = HBRUSH(GetStockObject(WHITE_BRUSH));
    // SetClassLongA returns the previous value, hence gray. The change belongs to the class and
    // not to h, so h2, created afterwards, reads white.
    EXPECT_EQ(SetClassLongA(h, GCL_HBRBACKGROUND, LONG(white)), gray);
    HWND h2 = Top(cls, WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(GetClassLongA(h2, GCL_HBRBACKGROUND), white);
}

// ---- geometry ------------------------------------------------------------------------

TEST_F(Windows, FrameInsetsFollowTheStyle) {
    struct Case {
        const char *what;
        DWORD style, ex;
        bool menu;
        RECT insets;
    };
    // Insets are left, top, right, bottom. A caption gives 4 + 19 = 23 at the top and a menu adds
    // 19 more, 42. A plain child ignores the menu flag, but with WS_POPUP as well the menu counts.
    // A sizing frame together with a caption stays at 4 and is not added twice.
    const Case cases[] = {
        {"plain popup", WS_POPUP, 0, false, {0, 0, 0, 0}},
        {"child", WS_CHILD, 0, true, {0, 0, 0, 0}},
        {"bordered child", WS_CHILD | WS_BORDER, 0, false, {1, 1, 1, 1}},
        {"client edge", WS_CHILD, WS_EX_CLIENTEDGE, false, {2, 2, 2, 2}},
        {"caption", WS_CAPTION, 0, false, {4, 23, 4, 4}},
        {"caption and menu", WS_CAPTION, 0, true, {4, 42, 4, 4}},
        {"sizing frame", WS_POPUP | WS_THICKFRAME, 0, false, {4, 4, 4, 4}},
        {"overlapped window", WS_OVERLAPPEDWINDOW, 0, false, {4, 23, 4, 4}},
        {"popup child with menu", WS_POPUP | WS_CHILD | WS_CAPTION, 0, true, {4, 42, 4, 4}},
    };
    for (const Case &c : cases) {
        RECT r = plat::FrameInsetsForStyle(c.style, c.ex, c.menu);
        EXPECT_TRUE(r.left == c.insets.left && r.top == c.insets.top && r.right == c.insets.right &&
                    r.bottom == c.insets.bottom)
            << c.what << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(Windows, MainWindowStyleLeavesA1016By722ClientArea) {
    // The menu comes from the class, as Top() passes no menu handle. It accounts for 19 pixels of
    // the height checked below.
    std::string cls = Class(HBRUSH(GetStockObject(BLACK_BRUSH)), "MainMenu");
    HWND h =
        Top(cls, WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
            0, 1024, 768, 0, "Orvane Tavirex");
    ASSERT_NE(h, 0u);
    RECT rc;
    ASSERT_TRUE(GetClientRect(h, &rc));
    // Width is 1024 - 4 - 4 = 1016. Height is 768 - 23 for frame and caption - 19 for the menu - 4
    // at the bottom = 722.
    EXPECT_EQ(rc.right, 1016);
    EXPECT_EQ(rc.bottom, 722);
    ASSERT_TRUE(GetWindowRect(h, &rc));
    EXPECT_EQ(rc.right - rc.left, 1024);
    EXPECT_EQ(rc.bottom - rc.top, 768);
    // Taking the menu away gives the strip back to the client area.
    EXPECT_TRUE(SetMenu(h, 0));
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.bottom, 722 + 19);
}

TEST_F(Windows, CoordinatesMapThroughNestedChildren) {
    std::string cls = Class();
    HWND top = Top(cls, WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 50, 400, 300); // client at (104, 73)
    // The client origin of c adds its parent's client origin, its own position and its 1 pixel
    // border: 104 + 10 + 1 = 115 and 73 + 20 + 1 = 94. For g, which has no border, it is 115 + 5
    // and 94 + 6.
    HWND c = Child(cls, top, WS_VISIBLE | WS_BORDER, 10, 20, 200, 100);         // client at (115, 94)
    HWND g = Child(cls, c, WS_VISIBLE, 5, 6, 50, 40);                           // client at (120, 100)
    struct Case {
        HWND h;
        POINT client, screen;
    };
    const Case cases[] = {
        {top, {0, 0}, {104, 73}},
        {c, {0, 0}, {115, 94}},
        {g, {0, 0}, {120, 100}},
        {g, {-3, 7}, {117, 107}},
    };
    for (const Case &k : cases) {
        POINT p = k.client;
        ASSERT_TRUE(ClientToScreen(k.h, &p));
        EXPECT_EQ(p.x, k.screen.x);
        EXPECT_EQ(p.y, k.screen.y);
        // The converted point is fed straight back, so the pair must be exact inverses, also for
        // the negative client coordinate in the last case.
        ASSERT_TRUE(ScreenToClient(k.h, &p));
        EXPECT_EQ(p.x, k.client.x);
        EXPECT_EQ(p.y, k.client.y);
    }
    POINT pts[2] = {{0, 0}, {10, 10}};
    // The offset is the difference of the two client origins: 120 - 104 = 16 and 100 - 73 = 27.
    // The return value packs it, with x in the low word and y in the high word.
    int off = MapWindowPoints(g, top, pts, 2);
    EXPECT_EQ(pts[0].x, 16);
    EXPECT_EQ(pts[0].y, 27);
    EXPECT_EQ(pts[1].x, 26);
    EXPECT_EQ(LOWORD(off), 16);
    EXPECT_EQ(HIWORD(off), 27);
    POINT s{0, 0};
    // A zero target window means screen coordinates, so the origin of g lands on its screen
    // position.
    MapWindowPoints(g, 0, &s, 1);
    EXPECT_EQ(s.x, 120);
    EXPECT_EQ(s.y, 100);
    RECT wr;
    GetWindowRect(g, &wr);
    EXPECT_EQ(wr.left, 120);
    EXPECT_EQ(wr.top, 100);
    EXPECT_EQ(wr.right, 170);
    EXPECT_EQ(wr.bottom, 140);
}

TEST_F(Windows, MoveWindowSendsMoveAndSizeOnlyForWhatChanged) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 10, 10, 100, 100);
    Recorder rec;
    rec.Name(h, "w");
    rec.Only({WM_MOVE, WM_SIZE});
    MoveWindow(h, 20, 10, 100, 100, FALSE);
    EXPECT_EQ(rec.Take(), Lines({"w WM_MOVE sent"}));
    MoveWindow(h, 20, 10, 120, 100, FALSE);
    EXPECT_EQ(rec.Take(), Lines({"w WM_SIZE sent"}));
    // When both change, WM_MOVE comes before WM_SIZE, the reverse of the order during creation.
    MoveWindow(h, 0, 0, 50, 50, TRUE);
    EXPECT_EQ(rec.Take(), Lines({"w WM_MOVE sent", "w WM_SIZE sent"}));
    // Nothing changed, so neither message is sent, even though a repaint is requested.
    MoveWindow(h, 0, 0, 50, 50, TRUE);
    EXPECT_EQ(rec.Take(), Lines());
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right, 50);
}

TEST_F(Windows, SystemMetricsFollowTheScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 768 - 19);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CXFIXEDFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    // Metrics and the desktop rectangle must follow the new size at once, so neither may be cached
    // from startup.
    plat::ScreenSetSize(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    RECT d;
    GetWindowRect(GetDesktopWindow(), &d);
    EXPECT_EQ(d.bottom, 600);
    // Puts back the size checked at the top, so the smaller screen does not outlast this test.
    plat::ScreenSetSize(1024, 768);
}

// ---- state and relations ---------------------------------------------------------------

TEST_F(Windows, ShowWindowReturnsPreviousVisibilityAndFollowsParents) {
    std::string cls = Class();
    HWND top = Top(cls, WS_POPUP, 0, 0, 100, 100);
    HWND c = Child(cls, top, WS_VISIBLE, 0, 0, 10, 10);
    // The child has its own WS_VISIBLE bit, but IsWindowVisible also needs the parent to be
    // visible. Showing top is enough to make c visible, without any call on c.
    EXPECT_FALSE(IsWindowVisible(c)); // parent hidden
    // The result is the state before the call: false here because top was hidden, true on the
    // repeated call below.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_TRUE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(ShowWindow(c, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(c));
    EXPECT_FALSE(ShowWindow(c, SW_HIDE));
    EXPECT_EQ(GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE, 0);
}

TEST_F(Windows, WindowTextIsTruncatedAndTerminated) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10, 0, "Orvane Tavirex");
    char buf[6];
    // Filling the buffer with a non-zero byte makes a missing terminator show up in the string
    // comparison.
    std::memset(buf, 'x', sizeof buf);
    // Six bytes hold five characters and the terminator, and the returned count leaves the
    // terminator out. The full length of 14 is still reported by GetWindowTextLengthA.
    EXPECT_EQ(GetWindowTextA(h, buf, 6), 5);
    EXPECT_STREQ(buf, "Orvan");
    EXPECT_EQ(GetWindowTextLengthA(h), 14);
    EXPECT_TRUE(SetWindowTextA(h, "Status# 3: ok"));
    char big[64];
    EXPECT_EQ(GetWindowTextA(h, big, 64), 13);
    EXPECT_STREQ(big, "Status# 3: ok");
    // A size of 1 has room for the terminator only, so the call returns 0 and empties the text
    // left from the previous read.
    EXPECT_EQ(GetWindowTextA(h, big, 1), 0);
    EXPECT_STREQ(big, "");
    EXPECT_EQ(GetWindowTextA(h, nullptr, 10), 0);
    // A null class name matches any class, and the title is compared without regard to case.
    EXPECT_EQ(FindWindowA(nullptr, "status# 3: OK"), h);
}

TEST_F(Windows, WindowLongsSubclassingAndExtraBytes) {
    // Eight extra bytes leave room for 32-bit values up to offset 4. Offset 5 would need bytes 5
    // to 8, one past the end, so that read gives 0, and so does the write at offset 8.
    std::string cls = Class(0, nullptr, 8);
    HWND parent = Top(cls, WS_POPUP, 0, 0, 100, 100);
    HWND h = Child(cls, parent, 0, 0, 0, 10, 10, 42);
    EXPECT_EQ(GetDlgCtrlID(h), 42);
    EXPECT_EQ(GetDlgItem(parent, 42), h);
    EXPECT_EQ(GetDlgItem(parent, 43), 0u);
    EXPECT_EQ(GetWindowLongA(h, GWL_ID), 42);
    EXPECT_EQ(GetWindowLongPtrA(h, GWL_HWNDPARENT), LONG_PTR(parent));
    EXPECT_EQ(SetWindowLongA(h, GWL_USERDATA, 77), 0);
    EXPECT_EQ(GetWindowLongA(h, GWL_USERDATA), 77);
    EXPECT_EQ(SetWindowLongA(h, 4, 0x12345678), 0);
    EXPECT_EQ(GetWindowLongA(h, 4), 0x12345678);
    EXPECT_EQ(GetWindowLongA(h, 5), 0); // past the extra bytes
    EXPECT_EQ(SetWindowLongA(h, 8, 1), 0);

    // Subclassing: the new procedure sees the message first and passes it on.
    static WNDPROC s_old;
    static int s_seen;
    s_seen = 0;
    WNDPROC sub = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER)
            s_seen++;
        return CallWindowProcA(s_old, w, m, wp, lp);
    };
    s_old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(sub)));
    EXPECT_EQ(s_old, &ScriptedProc);
    TheHandler() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT &r) {
        r = m == WM_USER ? 9 : 0;
        return m == WM_USER;
    };
    // The message goes through sub, which counts it, then CallWindowProcA, ScriptedProc and the
    // handler. The 9 has to come back along the same chain.
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 9);
    EXPECT_EQ(s_seen, 1);
    EXPECT_EQ(GetWindowLongPtrA(h, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(sub));
    EXPECT_EQ(SetWindowLongPtrA(h, GWL_WNDPROC, 0), 0); // a null procedure is refused
}

TEST_F(Windows, RelationsParentsOwnersAndSiblings) {
    std::string cls = Class();
    HWND top = Top(cls, WS_POPUP, 0, 0, 100, 100);
    HWND a = Child(cls, top, 0, 0, 0, 10, 10, 1);
    HWND b = Child(cls, top, 0, 0, 0, 10, 10, 2);
    HWND c = Child(cls, top, 0, 0, 0, 10, 10, 3);
    HWND pop = Top(cls, WS_POPUP, 0, 0, 10, 10, a); // owner = a's top-level window
    // WS_POPUP wins over WS_CHILD here: the window becomes a top-level window owned by top, which
    // is why IsChild is false and it never appears among the children below.
    HWND progress =
        CreateWindowExA(0, cls.c_str(), "", WS_POPUP | WS_CHILD, 0, 0, 10, 10, top, 0, 0, nullptr);
    ASSERT_NE(progress, 0u);
    EXPECT_EQ(GetParent(a), top);
    EXPECT_EQ(GetParent(pop), top);
    EXPECT_EQ(GetWindow(pop, GW_OWNER), top);
    EXPECT_EQ(GetWindow(progress, GW_OWNER), top);
    EXPECT_FALSE(IsChild(top, progress));
    EXPECT_TRUE(IsChild(top, a));
    EXPECT_FALSE(IsChild(a, top));
    // Newest child on top.
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    EXPECT_EQ(GetTopWindow(top), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), 0u);
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), c);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), a);
    BringWindowToTop(a);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE, so only the
    // z-order changes, from a, c, b to c, b, a.
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), a);
    // Reparenting.
    HWND other = Top(cls, WS_POPUP, 0, 0, 50, 50);
    // SetParent returns the former parent on success, so 0 in the refused call further down means
    // failure.
    EXPECT_EQ(SetParent(b, other), top);
    EXPECT_EQ(GetParent(b), other);
    EXPECT_EQ(SetParent(top, a), 0u); // would make a cycle
    std::vector<HWND> seen;
    // The callback is a plain function pointer, so the result vector travels through the LPARAM.
    // Only c and a remain: b has moved to other, and the owned windows are not children.
    EnumChildWindows(
        top,
        [](HWND h, LPARAM lp) -> BOOL {
            reinterpret_cast<std::vector<HWND> *>(lp)->push_back(h);
            return TRUE;
        },
        LPARAM(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{c, a}));
}

TEST_F(Windows, TopLevelZOrderKeepsOwnedAndTopmostWindowsAbove) {
    std::string cls = Class();
    HWND owner = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND owned = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, owner);
    HWND other = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND topmost = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    SetWindowPos(topmost, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    auto order = [] {
        std::vector<HWND> v;
        // A zero handle asks for the topmost top-level window, and GW_HWNDNEXT then walks
        // downwards until it returns 0. The list therefore runs from top to bottom and would
        // include any stray top-level window.
        for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT))
            v.push_back(h);
        return v;
    };
    EXPECT_EQ(order(), (std::vector<HWND>{topmost, other, owned, owner}));
    // Raising the owner brings its owned window along, above it.
    BringWindowToTop(owner);
    EXPECT_EQ(order(), (std::vector<HWND>{topmost, owned, owner, other}));
    // Sinking the owner takes the owned window down as well, and the pair keeps its order with
    // owned directly above owner.
    SetWindowPos(owner, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (std::vector<HWND>{topmost, other, owned, owner}));
    // The owned window cannot go below its owner.
    SetWindowPos(owned, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (std::vector<HWND>{topmost, other, owned, owner}));
    // A non-topmost window raised stays under the topmost one.
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order().front(), topmost);
    SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindowLongA(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(Windows, FindWindowLooksAtTopLevelWindowsByClassWithoutCase) {
    std::string cls = Class();
    // The window is never shown, so the searches below also prove that hidden windows are found.
    HWND hidden = Top(cls, WS_POPUP, 0, 0, 10, 10, 0, "Main");
    HWND child = Child(cls, hidden, 0, 0, 0, 5, 5);
    (void)child;
    std::string upper = cls;
    for (char &ch : upper)
        ch = char(toupper(ch));
    EXPECT_EQ(FindWindowA(upper.c_str(), nullptr), hidden);
    EXPECT_EQ(FindWindowA(cls.c_str(), "Main"), hidden);
    // The helper titles its windows "child", so a match exists by class and title, but it is not a
    // top-level window and must be skipped.
    EXPECT_EQ(FindWindowA(cls.c_str(), "child"), 0u);
    EXPECT_EQ(FindWindowA("NoSuchClass", nullptr), 0u);
}

TEST_F(Windows, PointsFindTheDeepestWindow) {
    std::string cls = Class();
    HWND top = Top(cls, WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    HWND a = Child(cls, top, WS_VISIBLE, 10, 10, 100, 100);
    HWND a1 = Child(cls, a, WS_VISIBLE, 10, 10, 20, 20);
    HWND hiddenChild = Child(cls, top, 0, 150, 150, 20, 20);
    // In screen coordinates top covers 100 to 300, a covers 110 to 210 and a1 covers 120 to 140.
    // So 125 hits a1 and 115 only a.
    EXPECT_EQ(WindowFromPoint(POINT{125, 125}), a1);
    EXPECT_EQ(WindowFromPoint(POINT{115, 115}), a);
    // The hidden child covers 250 to 270 and contains this point, yet WindowFromPoint passes over
    // it and gives top.
    EXPECT_EQ(WindowFromPoint(POINT{255, 255}), top);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), GetDesktopWindow());
    EnableWindow(a1, FALSE);
    // A disabled window is passed over too, so the same point now falls through to its parent.
    EXPECT_EQ(WindowFromPoint(POINT{125, 125}), a);
    // This call takes client coordinates of top and, unlike WindowFromPoint, does return a hidden
    // child. A point inside top but in no child gives top itself, and one beyond its 200 pixel
    // width gives 0.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{155, 155}), hiddenChild);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 15}), a);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{5, 5}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{500, 5}), 0u);
}

TEST_F(Windows, EnableWindowReportsPreviousStateAndSendsEnable) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    Recorder rec;
    rec.Name(h, "w");
    rec.Only({WM_ENABLE});
    // The result says whether the window was disabled before the call, so the first disable
    // returns false and the next two calls return true.
    EXPECT_FALSE(EnableWindow(h, FALSE));
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_TRUE(EnableWindow(h, FALSE));
    EXPECT_TRUE(EnableWindow(h, TRUE));
    EXPECT_TRUE(IsWindowEnabled(h));
    // Three calls give two messages, because disabling an already disabled window changes nothing
    // and sends none.
    EXPECT_EQ(rec.Take(), Lines({"w WM_ENABLE sent", "w WM_ENABLE sent"}));
}

// ---- bad handles -----------------------------------------------------------------------

TEST_F(Windows, BadHandlesGiveTheFailureValue) {
    HGLOBAL mem = GlobalAlloc(GHND, 16);
    // The list mixes no handle, a destroyed window, a live handle of another kind and two made-up
    // numbers. The memory block is freed only after the loop, so its handle stays valid as a
    // non-window during the checks.
    const HWND bad[] = {0, StaleWindow(), HWND(mem), 0x7fffffffu, 1234u};
    std::string cls = Class();
    for (HWND h : bad) {
        SCOPED_TRACE(h);
        RECT r{1, 2, 3, 4};
        POINT p{1, 1};
        // The buffer starts with text so that the later check can prove a failed GetWindowTextA
        // empties it rather than leaving the old content.
        char buf[8] = "abc";
        PAINTSTRUCT ps;
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(IsWindowVisible(h));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(GetWindowRect(h, &r));
        EXPECT_FALSE(GetClientRect(h, &r));
        EXPECT_FALSE(ClientToScreen(h, &p));
        EXPECT_FALSE(MoveWindow(h, 0, 0, 1, 1, TRUE));
        EXPECT_FALSE(SetWindowPos(h, 0, 0, 0, 1, 1, 0));
        EXPECT_FALSE(SetWindowTextA(h, "x"));
        EXPECT_EQ(GetWindowTextA(h, buf, 8), 0);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(GetWindowLongPtrA(h, GWL_STYLE), 0);
        EXPECT_EQ(SetWindowLongPtrA(h, GWL_USERDATA, 5), 0);
        EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
        EXPECT_EQ(SetFocus(h), 0u);
        EXPECT_EQ(SetCapture(h), 0u);
        EXPECT_FALSE(EnableWindow(h, FALSE));
        EXPECT_EQ(BeginPaint(h, &ps), 0u);
        EXPECT_FALSE(UpdateWindow(h));
        EXPECT_FALSE(ValidateRect(h, nullptr));
        EXPECT_EQ(GetParent(h), 0u);
        EXPECT_EQ(GetWindow(h, GW_CHILD), 0u);
        EXPECT_EQ(SetActiveWindow(h), 0u);
        EXPECT_FALSE(SetForegroundWindow(h));
        EXPECT_FALSE(SetMenu(h, 0));
        // Zero is left out because it has a meaning of its own in several of these calls: a timer
        // without a window, a message to the thread, the screen's device context, a popup without
        // an owner, or messages for any window.
        if (h) {
            EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
            EXPECT_FALSE(KillTimer(h, 1));
            EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
            EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE));
            EXPECT_EQ(GetDC(h), 0u);
            EXPECT_EQ(GetWindowDC(h), 0u);
            EXPECT_EQ(CreateWindowExA(0, cls.c_str(), "", WS_POPUP, 0, 0, 1, 1, h, 0, 0, nullptr), 0u);
            MSG m;
            // A bad window filter must return -1 at once. Waiting for a message that can never
            // come would hang the test.
            EXPECT_EQ(GetMessageA(&m, h, 0, 0), -1);
            EXPECT_FALSE(PeekMessageA(&m, h, 0, 0, PM_REMOVE));
        }
    }
    GlobalFree(mem);
    // Null out-pointers are refused, not written through.
    HWND w = Top(cls, WS_POPUP, 0, 0, 10, 10);
    EXPECT_FALSE(GetWindowRect(w, nullptr));
    EXPECT_FALSE(GetClientRect(w, nullptr));
    EXPECT_FALSE(ClientToScreen(w, nullptr));
    EXPECT_EQ(BeginPaint(w, nullptr), 0u);
    // The comparison accepts both 0 and -1, so the test requires only that no message is reported.
    EXPECT_FALSE(GetMessageA(nullptr, 0, 0, 0) > 0);
    EXPECT_FALSE(PeekMessageA(nullptr, 0, 0, 0, PM_REMOVE));
}

} // namespace
