// Cursors: loading standard and named cursors, the current cursor, the display counter
// and the class cursor set by the default WM_SETCURSOR handling.
#include <set>
#include <string>

#include "platform/user/cursor.h"
#include "platform/backend/desktop_link.h"
#include "tests/platform/user/window_test_util.h"

using namespace wintest;

namespace {

// Checks cursor handles and what they look like on the desktop side. Handles come from
// LoadCursorA, which shares them, or from CreateCursor, which gives one the caller must destroy;
// SetCursor makes one current, and CurrentCursorLook then reports its image, hot spot and
// visibility. The display counter and the default WM_SETCURSOR handling are checked on the same
// current cursor. Tests chain their steps, so the cursor one step leaves is what the next
// SetCursor must return.
class Cursors : public WindowTest {};

TEST_F(Cursors, StandardAndNamedCursorsLoadAsDistinctSharedHandles) {
    const LPCSTR names[] = {IDC_ARROW,    IDC_IBEAM,    IDC_WAIT,        IDC_CROSS,    IDC_UPARROW,
                            IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE,      IDC_SIZENS,   IDC_SIZEALL,
                            IDC_NO,       IDC_HAND,     IDC_APPSTARTING, "CopyCursor", "CrossCursor"};
    std::set<HCURSOR> seen;
    for (LPCSTR n : names) {
        // A numbered cursor is a small integer in a pointer's place. It must be told apart before
        // it is treated as a string, or the trace would read from an invalid address.
        SCOPED_TRACE(IS_INTRESOURCE(n) ? std::to_string(uintptr_t(n)) : std::string(n));
        HCURSOR c = LoadCursorA(IS_INTRESOURCE(n) ? 0 : PlatInstance(), n);
        EXPECT_GT(c, 1024u);
        EXPECT_TRUE(seen.insert(c).second);
        // Loaded once more with instance 0, even for the named ones: the handle depends on the
        // name and not on the instance.
        EXPECT_EQ(LoadCursorA(0, n), c); // shared: the same handle each time
    }
    EXPECT_EQ(LoadCursorA(0, "copycursor"), LoadCursorA(0, "CopyCursor"));
    EXPECT_EQ(LoadCursorA(0, "NoSuchCursor"), 0u);
    EXPECT_EQ(LoadCursorA(0, MAKEINTRESOURCEA(32700)), 0u);
    EXPECT_EQ(LoadCursorA(0, nullptr), 0u);
    // Shared cursors survive DestroyCursor.
    HCURSOR wait = LoadCursorA(0, IDC_WAIT);
    EXPECT_TRUE(DestroyCursor(wait));
    // SetCursor returns the cursor it replaces, here the arrow that is current at the start. That
    // it takes wait at all shows the handle outlived DestroyCursor.
    EXPECT_EQ(SetCursor(wait), LoadCursorA(0, IDC_ARROW));
    EXPECT_EQ(GetCursor(), wait);
}

TEST_F(Cursors, ProgramCursorsAreImagesWithTheirHotSpots) {
    struct Case {
        const char *name;
        int hotX, hotY;
    };
    const Case cases[] = {{"CopyCursor", 0, 0}, {"CrossCursor", 15, 15}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetCursor(LoadCursorA(PlatInstance(), c.name));
        plat::CursorLook look;
        plat::CurrentCursorLook(look);
        EXPECT_TRUE(look.visible);
        // Zero means the look is not a stock shape, so the image in argb is what counts.
        EXPECT_EQ(look.stockId, 0);
        ASSERT_EQ(look.w, 32);
        ASSERT_EQ(look.h, 32);
        ASSERT_EQ(look.argb.size(), 32u * 32u);
        EXPECT_EQ(look.hotX, c.hotX);
        EXPECT_EQ(look.hotY, c.hotY);
        int opaque = 0;
        for (uint32_t p : look.argb)
            opaque += (p >> 24) == 0xFF;
        // Between 41 and 511 opaque pixels of 1024: enough for a drawn shape, too few for a filled
        // block where the mask was lost.
        EXPECT_GT(opaque, 40);
        EXPECT_LT(opaque, 32 * 32 / 2);
    }
    // The copy cursor's tip is at its hot spot; the crosshair is open at its centre.
    SetCursor(LoadCursorA(0, "CopyCursor"));
    plat::CursorLook look;
    plat::CurrentCursorLook(look);
    EXPECT_EQ(look.argb[0] >> 24, 0xFFu);
    SetCursor(LoadCursorA(0, "CrossCursor"));
    plat::CurrentCursorLook(look);
    // Pixels are stored by rows of 32, so 15 * 32 + 15 is the hot spot (15,15). The two below are
    // (5,15) and (15,5), on the arms of the cross.
    EXPECT_EQ(look.argb[15 * 32 + 15] >> 24, 0u);
    EXPECT_EQ(look.argb[15 * 32 + 5], 0xFF000000u);
    EXPECT_EQ(look.argb[5 * 32 + 15], 0xFF000000u);
    // A later module may add its own.
    const uint32_t px[4] = {0xFFFF0000u, 0, 0, 0xFF00FF00u};
    EXPECT_TRUE(RegisterCursorResource("CursorTestDot", 2, 2, 1, 1, px));
    // Hot spot x = 2 lies outside a cursor 2 pixels wide, where only 0 and 1 are valid, so it is
    // refused.
    EXPECT_FALSE(RegisterCursorResource("CursorTestBad", 2, 2, 2, 0, px));
    HCURSOR dot = LoadCursorA(0, "CursorTestDot");
    ASSERT_NE(dot, 0u);
    SetCursor(dot);
    plat::CurrentCursorLook(look);
    EXPECT_EQ(look.w, 2);
    EXPECT_EQ(look.argb[3], 0xFF00FF00u);
}

TEST_F(Cursors, SetCursorReturnsThePreviousAndRefusesBadHandles) {
    HCURSOR arrow = LoadCursorA(0, IDC_ARROW), beam = LoadCursorA(0, IDC_IBEAM);
    EXPECT_EQ(GetCursor(), arrow); // the arrow to start with
    EXPECT_EQ(SetCursor(beam), arrow);
    EXPECT_EQ(SetCursor(beam), beam);
    // Zero is a valid argument and means no cursor. The next SetCursor returns 0 as well, since
    // there was none to replace.
    EXPECT_EQ(SetCursor(0), beam); // no cursor: hidden
    plat::CursorLook look;
    plat::CurrentCursorLook(look);
    EXPECT_FALSE(look.visible);
    EXPECT_EQ(SetCursor(arrow), 0u);
    // A stale or foreign handle changes nothing.
    const uint8_t andMask[2 * 2] = {0x00, 0x00, 0xFF, 0xFF}, xorMask[2 * 2] = {0xFF, 0xFF, 0x00, 0x00};
    HCURSOR made = CreateCursor(0, 0, 0, 16, 2, andMask, xorMask);
    ASSERT_GT(made, 1024u);
    EXPECT_EQ(SetCursor(made), arrow);
    plat::CurrentCursorLook(look);
    EXPECT_EQ(look.argb[0], 0xFFFFFFFFu); // and 0, xor 1: white
    EXPECT_EQ(look.argb[16] >> 24, 0u);   // and 1, xor 0: clear
    EXPECT_FALSE(DestroyCursor(made));    // in use
    SetCursor(arrow);
    EXPECT_TRUE(DestroyCursor(made));
    EXPECT_FALSE(DestroyCursor(made));
    // A refused handle also returns 0, the same as having had no cursor before, so GetCursor below
    // is needed to show that the arrow is still in place.
    EXPECT_EQ(SetCursor(made), 0u);
    EXPECT_EQ(SetCursor(HCURSOR(1234)), 0u);
    EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(Cursors, ShowCursorCountsAndHidesBelowZero) {
    struct Step {
        BOOL show;
        int count;
        bool visible;
    };
    // The steps build on each other from a counter of 0. The cursor shows while the counter is 0
    // or more, so after two hides the first show, back to -1, does not bring it back.
    const Step steps[] = {{FALSE, -1, false}, {FALSE, -2, false}, {TRUE, -1, false},
                          {TRUE, 0, true},    {TRUE, 1, true},    {FALSE, 0, true}};
    for (const Step &s : steps) {
        EXPECT_EQ(ShowCursor(s.show), s.count);
        plat::CursorLook look;
        plat::CurrentCursorLook(look);
        EXPECT_EQ(look.visible, s.visible) << s.count;
    }
}

TEST_F(Cursors, DefaultSetCursorUsesTheClassCursorUnlessAParentTakesIt) {
    HCURSOR arrow = LoadCursorA(0, IDC_ARROW), beam = LoadCursorA(0, IDC_IBEAM);
    HCURSOR hand = LoadCursorA(0, IDC_HAND);
    WNDCLASSA wc{};
    wc.lpfnWndProc = ScriptedProc;
    wc.hCursor = beam;
    wc.lpszClassName = "CursorTestBeam";
    ASSERT_NE(RegisterClassA(&wc), 0);
    classes_.push_back(wc.lpszClassName);
    std::string plain = Class();
    HWND top = Top(plain, WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND field =
        CreateWindowExA(0, "CursorTestBeam", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, top, 0, 0, nullptr);
    HWND bare = Child(plain, top, WS_VISIBLE, 10, 100, 100, 50);
    Pump();
    struct Case {
        const char *what;
        POINT at;
        bool parentTakes;
        HCURSOR before, after;
    };
    // The points are in screen pixels and the top window sits at (0,0). (50,30) falls in the beam
    // child, which spans y 10 to 59, and (50,120) in the child without a class cursor, y 100 to
    // 149.
    const Case cases[] = {
        {"class cursor", {50, 30}, false, arrow, beam},
        {"a window without one leaves it", {50, 120}, false, hand, hand},
        {"the parent answered first", {60, 30}, true, hand, hand},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The default handling in a child asks its parent first. A TRUE from the top window ends
        // it there, so the child's class cursor is not set.
        TheHandler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT &r) {
            if (m == WM_SETCURSOR && h == top && c.parentTakes) {
                r = TRUE;
                return true;
            }
            return false;
        };
        // The start cursor is chosen so that a wrong result shows: where nothing should change it
        // is the hand, which neither child would set.
        SetCursor(c.before);
        TestMouseMove(c.at.x, c.at.y);
        EXPECT_EQ(GetCursor(), c.after);
    }
    (void)field;
    (void)bare;
}

} // namespace
