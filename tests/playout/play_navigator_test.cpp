// The play navigator and its go-to popup: what each button does to the play words and the
// keys it sends to the display window, the range ends, drags, the start of play, the
// advance-mode button's pictures, the page-number tile, and the popup's scrolling,
// accepting, cancelling and hold on the pointer, also inside the navigator loop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/page_store.h"
#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/shell/tasks.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/lifecycle.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/play_display.h"
#include "playout/play_dump.h"
#include "playout/play_loop.h"
#include "playout/play_navigator.h"
#include "playout/playout.h"
#include "render/surfaces.h"
#include "tests/core/program_run_fixture.h"
#include "tests/platform/headless_fixture.h"
#include "tests/program_folder.h"

namespace {

// PointerFree compares the pointer's clip rectangle with exactly this size, so these numbers must
// equal the size of the headless screen.
constexpr int kScreenW = 1024, kScreenH = 768;
// The navigator stands at (30, 718) and is 32 high, so it ends at 750. Anything much taller that
// opens downwards from it would pass the screen's bottom at 768, which the popup's placement test
// depends on.
constexpr int kNavX = 30, kNavY = kScreenH - 50;
// Its green part is 0x38 while LookColour gives green 0x40, so a tile pixel can't be taken for a
// button picture.
constexpr uint32_t kTileColour = 0x28385A;

// The order is a contract with the tests, which pass these indexes to LookOf. Buttons 1 to 8 use
// stem b - 1, so Next is button 5 with stem 4. Button 9 has two stems, 8 in automatic and 9 in
// manual mode.
const char *const kStems[] = {"PLAY", "FIRST", "PREV", "GOTO", "NEXT",
                              "LAST", "HIDE",  "EXIT", "AUTO", "MANUAL"};
constexpr char kLooks[3] = {'N', 'F', 'S'};
// Picture stem s (index into kStems) in look l (0 N, 1 F, 2 S) has its own colour.
uint32_t LookColour(int s, int l) {
    // The stem moves the red part and the look moves the blue part, with no carry between them:
    // stem 9 in look 2 gives 0x104020 + 0x900000 + 0x60 = 0xA04080. One pixel therefore tells both
    // the picture and its look.
    return 0x104020u + static_cast<uint32_t>(s) * 0x100000u + static_cast<uint32_t>(l) * 0x30u;
}

// The centres of the nine buttons, in the navigator's client coordinates.
struct Spot {
    int x, y;
};
// Entry 0 is a filler, so that the index is the button number used in the cases. The numbers don't
// run strictly from left to right: button 9 lies at x 219, button 8 at 250 and button 7 at 274.
const Spot kButtons[10] = {{0, 0},    {20, 16},  {97, 16},  {120, 16}, {143, 16},
                           {166, 16}, {189, 16}, {274, 13}, {250, 16}, {219, 16}};

std::vector<UINT> g_displayKeys;
// Stands in for the play display. It notes the key codes in order of arrival and still hands the
// message on, so a test can compare the whole sequence of keys the navigator sent.
LRESULT CALLBACK TestDisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN)
        g_displayKeys.push_back(static_cast<UINT>(wParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

std::function<void()> g_step;
// This plain function is installed as the wait hook once per test, and the test swaps g_step
// behind it. An empty g_step makes a wait step do nothing, which is the state between tests.
void OnWaitStep() {
    if (g_step)
        g_step();
}

// A COLORREF holds red in its lowest byte, while the colours here are written 0xRRGGBB. The tile
// colour comes back from GetPixel as 0x5A3828 and becomes 0x28385A.
uint32_t Rgb(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// Gives a test a recording display window, a real navigator window owned by it, flat-coloured
// pictures in a temporary folder, and the play globals in a known state. The globals are shared by
// the whole program, so SetUp writes them and TearDown clears them again.
class Navigator : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // mkdtemp writes the final name into this array, so it must be a writable buffer and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tavirex_playnav_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/PLAYNAV");
        std::filesystem::create_directories(folder_ + "/EFFT");
        for (int s = 0; s < 10; s++)
            for (int l = 0; l < 3; l++)
                WriteTestBmp(folder_ + "/PLAYNAV/" + kStems[s] + kLooks[l] + ".BMP", 4, 4, LookColour(s, l));
        WriteTestBmp(folder_ + "/EFFT/PGNOBK.BMP", 4, 4, kTileColour);
        // The folder is set before the navigator window is created and painted, so that the test
        // pictures are in place when buttons are drawn.
        SetMenuResourceFolder((folder_ + "/").c_str());

        for (auto [name, proc] : {std::pair<const char *, WNDPROC>{"NavTestDisplay", TestDisplayProc},
                                  {"DisplayNavigatorWindow", DisplayNavigatorWindowProc}}) {
            // Registering a class name that exists already fails and would keep the earlier window
            // procedure, so a registration left by another test is removed first. The result is
            // ignored because the class may not exist.
            UnregisterClassA(name, PlatInstance());
            WNDCLASSA wc{};
            wc.lpfnWndProc = proc;
            wc.hInstance = PlatInstance();
            wc.lpszClassName = name;
            RegisterClassA(&wc);
        }
        display_ = CreateWindowExA(0, "NavTestDisplay", "", WS_POPUP | WS_VISIBLE, 0, 0, kScreenW, kScreenH,
                                   0, 0, PlatInstance(), nullptr);
        // The window is created hidden, and the global handles are set before ShowWindow and
        // UpdateWindow, so the first paint already runs with both in place.
        nav_ = CreateWindowExA(0, "DisplayNavigatorWindow", "", WS_POPUP, kNavX, kNavY, 288, 32, display_, 0,
                               PlatInstance(), nullptr);
        ASSERT_TRUE(display_ && nav_);
        DisplayWindowHandle = display_;
        DisplayNavigatorWindowHandle = nav_;
        ShowWindow(nav_, SW_SHOW);
        UpdateWindow(nav_);
        // The common starting point is page 3 of 5: pages are counted from 1 in the range but from
        // 0 in the index, so there is room to step both ways.
        SetRange(1, 5, 2);
        PlayStarted = 1;
        ManualAdvance = 0;
        NavigatorRequested = 1;
        NavigatorShown = 1;
        NavigatorJump = 0;
        // What other tests left: a stop asked for would end the loops at once.
        PlayStopRequested = BreakPending = AdvanceKey = 0;
        g_displayKeys.clear();
        g_step = nullptr;
        SetPlayWaitHookForTests(OnWaitStep);
    }
    void TearDown() override {
        // The hook goes first, so that no wait step during the clean-up can run a lambda belonging
        // to the finished test.
        SetPlayWaitHookForTests(nullptr);
        g_step = nullptr;
        // A test may end with its popup open, as the scroll cases do. Closing it here must also
        // give back the pointer and clear the open flag, which the next two checks verify for each
        // test of this fixture.
        if (GotoPopupWindow && IsWindow(GotoPopupWindow))
            SendMessageA(GotoPopupWindow, WM_CLOSE, 0, 0);
        EXPECT_EQ(GotoPopupOpen, 0);
        EXPECT_TRUE(PointerFree()) << "the pointer is held after the popup went";
        // A test may have closed the navigator already. It goes before the display, because
        // destroying an owner destroys the windows it owns.
        if (IsWindow(nav_))
            DestroyWindow(nav_);
        DestroyWindow(display_);
        // The handles now name destroyed windows, so they are zeroed before another test can use
        // them.
        DisplayWindowHandle = DisplayNavigatorWindowHandle = 0;
        PlayStarted = NavigatorRequested = NavigatorShown = NavigatorJump = ManualAdvance = 0;
        SetMenuResourceFolder("");
        std::error_code ec;
        // The overload with an error code doesn't throw, so a failed removal can't cut the
        // tear-down short.
        std::filesystem::remove_all(folder_, ec);
        HeadlessTest::TearDown();
    }

    // The range first..last (1-based) with the page index requested.
    static void SetRange(int first, int last, int requested) {
        DocumentPlaySettings.firstPage = static_cast<uint32_t>(first);
        DocumentPlaySettings.lastPage = static_cast<uint32_t>(last);
        // The last page counted from 1 equals the end index counted from 0, one past the last
        // valid index. For the range 1 to 5 the indexes are 0 to 4 and EndPageIndex is 5.
        EndPageIndex = last;
        CurrentPageIndex = RequestedPageIndex = requested;
    }
    static bool PointerFree() {
        // A released pointer has the whole screen as its clip rectangle. While the popup holds it,
        // the rectangle is the popup's own.
        RECT clip{};
        GetClipCursor(&clip);
        return clip.left == 0 && clip.top == 0 && clip.right == kScreenW && clip.bottom == kScreenH;
    }
    static LPARAM At(int x, int y) { return MAKELONG(x, y); }
    // SendMessageA runs the window procedure before it returns, so a test can check the play words
    // right after a press or release without pumping messages.
    void Press(int b) { SendMessageA(nav_, WM_LBUTTONDOWN, MK_LBUTTON, At(kButtons[b].x, kButtons[b].y)); }
    void MoveHeld(int x, int y) { SendMessageA(nav_, WM_MOUSEMOVE, MK_LBUTTON, At(x, y)); }
    void Release(int b) { SendMessageA(nav_, WM_LBUTTONUP, 0, At(kButtons[b].x, kButtons[b].y)); }
    void Click(int b) {
        Press(b);
        Release(b);
    }
    // The colour at a point of a window.
    static uint32_t PixelOf(HWND window, int x, int y) {
        // GetDC gives client coordinates, the same ones the mouse messages use. The pixel is read
        // before the DC is released.
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return Rgb(c);
    }
    // The look (0 N, 1 F, 2 S) of button b as picture stem s; -1 for another picture.
    int LookOf(int b, int s) {
        // One pixel at the centre is enough because the test pictures are flat. A result of -1
        // also covers the case where the button shows the other mode's picture set.
        const uint32_t rgb = PixelOf(nav_, kButtons[b].x, kButtons[b].y);
        for (int l = 0; l < 3; l++)
            if (rgb == LookColour(s, l))
                return l;
        return -1;
    }
    HWND OpenPopup() {
        // Goes through the real button instead of calling OpenGotoPopup, so the click handling is
        // covered too. A failed expectation doesn't stop the test, so callers that depend on the
        // handle check it themselves.
        Click(4);
        EXPECT_EQ(GotoPopupOpen, 1);
        return GotoPopupWindow;
    }
    // Takes the popup's first child window, which the tests rely on being its scroll bar.
    static HWND ScrollBarOf(HWND popup) { return GetWindow(popup, GW_CHILD); }
    static void Scroll(HWND popup, WORD code, WORD position = 0) {
        // WM_HSCROLL carries the scroll code in the low word, the thumb position in the high word
        // and the bar's handle in lParam. The position matters for the two thumb codes.
        SendMessageA(popup, WM_HSCROLL, MAKELONG(code, position), static_cast<LPARAM>(ScrollBarOf(popup)));
    }

    std::string folder_;
    HWND display_ = 0, nav_ = 0;
};

// ---- Buttons -------------------------------------------------------------------------------
struct ButtonCase {
    const char *name;
    // The range counts pages from 1 and the requested index counts from 0, so 3, 5, 4 means the
    // range of pages 3 to 5 with page 5 requested.
    int first, last, requested, manual;
    // Button numbers as in kButtons. Where they differ, the pointer is dragged off the pressed
    // button before the release.
    int pressed, released;
    // After:
    int wantRequested, wantJump, wantNavigatorRequested, wantShown, wantManual;
    std::vector<UINT> keys;
};

// Worked row: in the range 3 to 5 with index 4, First gives index 2, sets the jump, clears the
// navigator request and sends Enter. A step that would leave the range changes nothing and sends
// no key. Play and Exit clear the request without a jump. The shown word stays 1 except after
// Hide, because no navigator loop runs here to hide the window.
const ButtonCase kButtonCases[] = {
    {"PlayResumes", 1, 5, 2, 0, 1, 1, 2, 0, 0, 1, 0, {VK_RETURN}},
    {"FirstJumpsToTheRangeStart", 1, 5, 2, 0, 2, 2, 0, 1, 0, 1, 0, {VK_RETURN}},
    {"FirstOfARangeFromPageThree", 3, 5, 4, 0, 2, 2, 2, 1, 0, 1, 0, {VK_RETURN}},
    {"FirstOnTheFirstPageDoesNothing", 1, 5, 0, 0, 2, 2, 0, 0, 1, 1, 0, {}},
    {"PreviousStepsBack", 1, 5, 2, 0, 3, 3, 1, 1, 0, 1, 0, {VK_RETURN}},
    {"PreviousOnTheFirstPageDoesNothing", 3, 5, 2, 0, 3, 3, 2, 0, 1, 1, 0, {}},
    {"NextStepsOn", 1, 5, 2, 0, 5, 5, 3, 1, 0, 1, 0, {VK_RETURN}},
    {"NextOnTheLastPageDoesNothing", 1, 5, 4, 0, 5, 5, 4, 0, 1, 1, 0, {}},
    {"LastJumpsToTheRangeEnd", 1, 5, 1, 1, 6, 6, 4, 1, 0, 1, 1, {VK_RETURN}},
    {"LastOnTheLastPageDoesNothing", 1, 5, 4, 0, 6, 6, 4, 0, 1, 1, 0, {}},
    {"HideInAutomaticLetsPlayGoOn", 1, 5, 2, 0, 7, 7, 2, 0, 0, 0, 0, {}},
    {"HideInManualKeepsTheNavigatorAsked", 1, 5, 2, 1, 7, 7, 2, 0, 1, 0, 1, {}},
    {"ExitSendsEsc", 1, 5, 2, 0, 8, 8, 2, 0, 0, 1, 0, {VK_ESCAPE}},
    {"ModeSwitchesToManual", 1, 5, 2, 0, 9, 9, 2, 0, 1, 1, 1, {}},
    {"ModeSwitchesToAutomatic", 1, 5, 2, 1, 9, 9, 2, 0, 1, 1, 0, {}},
    {"ReleasedOverAnotherButtonDoesNothing", 1, 5, 2, 0, 5, 3, 2, 0, 1, 1, 0, {}},
};

class NavigatorButtons : public Navigator, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(NavigatorButtons, SetThePlayWordsAndSendTheirKeys) {
    const ButtonCase &c = GetParam();
    SetRange(c.first, c.last, c.requested);
    ManualAdvance = c.manual;
    Press(c.pressed);
    // The held move comes before the release, as with a real mouse, so the button under the
    // pointer changes while the first one is still pressed.
    if (c.released != c.pressed)
        MoveHeld(kButtons[c.released].x, kButtons[c.released].y);
    Release(c.released);
    EXPECT_EQ(RequestedPageIndex, c.wantRequested);
    EXPECT_EQ(NavigatorJump, c.wantJump);
    EXPECT_EQ(NavigatorRequested, c.wantNavigatorRequested);
    EXPECT_EQ(NavigatorShown, c.wantShown);
    // The window itself must agree with the word NavigatorShown, so that the flag can't drift from
    // what the user sees.
    EXPECT_EQ(IsWindowVisible(nav_) != 0, c.wantShown != 0);
    EXPECT_EQ(ManualAdvance, c.wantManual);
    EXPECT_EQ(g_displayKeys, c.keys);
    EXPECT_EQ(GotoPopupOpen, 0);
}
INSTANTIATE_TEST_SUITE_P(Navigator, NavigatorButtons, ::testing::ValuesIn(kButtonCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Navigator, APressOutsideTheButtonsDragsTheWindowAndItsReleaseRunsNoButton) {
    RECT before{};
    GetWindowRect(nav_, &before);
    // The tile's last column is 81 and First is centred at 97, so x 84 hits neither.
    SendMessageA(nav_, WM_LBUTTONDOWN, MK_LBUTTON, At(84, 16)); // between the tile and First
    EXPECT_EQ(GetCapture(), nav_);
    // The move is given in client coordinates of the window before it moves: 104 - 84 = 20 across
    // and 26 - 16 = 10 down, the distance checked below.
    MoveHeld(104, 26);
    RECT after{};
    GetWindowRect(nav_, &after);
    EXPECT_EQ(after.left - before.left, 20);
    EXPECT_EQ(after.top - before.top, 10);
    // Released over Next (in the moved window's coordinates): no button runs.
    SendMessageA(nav_, WM_LBUTTONUP, 0, At(kButtons[5].x, kButtons[5].y));
    // Both the capture and the two drag words must be gone after the release, or later mouse moves
    // would go on dragging the window.
    EXPECT_EQ(GetCapture(), HWND(0));
    EXPECT_EQ(PanelDragActive, 0);
    EXPECT_EQ(PanelDragEnabled, 0);
    EXPECT_EQ(RequestedPageIndex, 2);
    EXPECT_EQ(NavigatorJump, 0);
    EXPECT_TRUE(g_displayKeys.empty());
    // The next click on a button works as ever.
    Click(5);
    EXPECT_EQ(RequestedPageIndex, 3);
}

TEST_F(Navigator, BeforePlayAnyReleaseStartsPlay) {
    // With play not started, a release means "start" wherever it falls. It sends one Enter and
    // must leave the requested page and the jump word alone.
    PlayStarted = 0;
    SendMessageA(nav_, WM_LBUTTONDOWN, MK_LBUTTON, At(60, 16)); // on the page-number tile
    SendMessageA(nav_, WM_LBUTTONUP, 0, At(60, 16));
    EXPECT_EQ(g_displayKeys, std::vector<UINT>{VK_RETURN});
    EXPECT_EQ(GetCapture(), HWND(0));
    g_displayKeys.clear();
    Click(5); // a button too: play starts, the button does not act
    EXPECT_EQ(g_displayKeys, std::vector<UINT>{VK_RETURN});
    EXPECT_EQ(RequestedPageIndex, 2);
    EXPECT_EQ(NavigatorJump, 0);
}

TEST_F(Navigator, ButtonsShowTheirHoverAndPressedLooks) {
    EXPECT_EQ(LookOf(5, 4), 0);
    // A move without a held button gives the hover look. Moving on to another button must put the
    // first one back to normal, so one button at a time looks hovered.
    SendMessageA(nav_, WM_MOUSEMOVE, 0, At(kButtons[5].x, kButtons[5].y));
    EXPECT_EQ(LookOf(5, 4), 1);
    SendMessageA(nav_, WM_MOUSEMOVE, 0, At(kButtons[3].x, kButtons[3].y));
    EXPECT_EQ(LookOf(5, 4), 0);
    EXPECT_EQ(LookOf(3, 2), 1);
    Press(3);
    EXPECT_EQ(LookOf(3, 2), 2);
    // Leaving a pressed button with the mouse held shows it as normal, since a release there would
    // not run it. Coming back shows it pressed again, because the press is still remembered.
    MoveHeld(60, 16);
    EXPECT_EQ(LookOf(3, 2), 0);
    MoveHeld(kButtons[3].x, kButtons[3].y + 1);
    EXPECT_EQ(LookOf(3, 2), 2);
    // Losing the focus in the middle of a press, followed by a release away from the button, must
    // leave the page as it was.
    SendMessageA(nav_, WM_KILLFOCUS, 0, 0);
    SendMessageA(nav_, WM_LBUTTONUP, 0, At(60, 16));
    EXPECT_EQ(RequestedPageIndex, 2);
}

TEST_F(Navigator, TheModeButtonShowsTheSetOfTheAdvanceMode) {
    constexpr int kAuto = 8, kManual = 9;
    EXPECT_EQ(LookOf(9, kAuto), 0);
    Click(9);
    EXPECT_EQ(ManualAdvance, 1);
    // The pointer is still over the button after the click, so the new picture is the hover look
    // of the other set, not the normal one.
    EXPECT_EQ(LookOf(9, kManual), 1);
    DrawNavigatorModeButton(kNavigatorNormal);
    EXPECT_EQ(LookOf(9, kManual), 0);
    Click(9);
    EXPECT_EQ(ManualAdvance, 0);
    EXPECT_EQ(LookOf(9, kAuto), 1);
    // Writing the word directly draws nothing. The full repaint then has to choose the picture set
    // from ManualAdvance.
    ManualAdvance = 1;
    InvalidateRect(nav_, nullptr, TRUE);
    UpdateWindow(nav_);
    EXPECT_EQ(LookOf(9, kManual), 0);
}

TEST_F(Navigator, ThePageNumberIsWhiteWithABlackCopyOverTheTile) {
    ShowNavigatorPageNumber(8);
    // The text is smoothed: its strokes are near white, its copy near black.
    auto channelsAtLeast = [](uint32_t p, uint32_t v) {
        return (p >> 16 & 0xFF) >= v && (p >> 8 & 0xFF) >= v && (p & 0xFF) >= v;
    };
    auto channelsAtMost = [](uint32_t p, uint32_t v) {
        return (p >> 16 & 0xFF) <= v && (p >> 8 & 0xFF) <= v && (p & 0xFF) <= v;
    };
    int light = 0, dark = 0, tile = 0, lightTop = 1000;
    double lightX = 0, lightY = 0, darkX = 0, darkY = 0;
    // The scan covers the tile, x 38 to 81 and y 6 to 26. Pixels that are neither tile, near white
    // nor near black are blended edges of the smoothed text and are not counted.
    for (int y = 6; y < 27; y++)
        for (int x = 38; x < 82; x++) {
            const uint32_t p = PixelOf(nav_, x, y);
            if (p == kTileColour) {
                tile++;
            } else if (channelsAtLeast(p, 0xE0)) {
                light++;
                lightX += x;
                lightY += y;
                lightTop = std::min(lightTop, y);
            } else if (channelsAtMost(p, 0x10)) {
                dark++;
                darkX += x;
                darkY += y;
            }
        }
    // These minimums prove that both the text and its copy were drawn, and they keep the averages
    // below from dividing by zero.
    ASSERT_GE(light, 8);
    ASSERT_GE(dark, 4);
    // The area holds 44 * 21 = 924 pixels, so more than 462 must still be plain tile. A number
    // drawn on a filled background would fail here.
    EXPECT_GT(tile, 44 * 21 / 2);
    EXPECT_GE(lightTop, 8) << "the text starts 2 pixels below the tile's top";
    EXPECT_GT(darkY / dark, lightY / light) << "the black copy lies lower";
    // The averages are compared, since the white text covers part of the copy and shifts the
    // centre of what stays visible. The allowance of one pixel absorbs that shift sideways.
    EXPECT_GT(darkX / dark, lightX / light - 1) << "and not to the left";
    // Outside the tile nothing changed: the buttons beside it keep their pictures.
    EXPECT_EQ(LookOf(1, 0), 0);
    EXPECT_EQ(LookOf(2, 1), 0);
}

// The program's own pictures are drawn at the size of their buttons.
TEST(NavigatorPictures, EveryButtonPictureHasItsButtonsSize) {
    struct Size {
        const char *stem;
        int width, height;
    };
    const Size sizes[] = {{"PLAY", 28, 22}, {"FIRST", 22, 22}, {"PREV", 22, 22}, {"GOTO", 22, 22},
                          {"NEXT", 22, 22}, {"LAST", 22, 22},  {"HIDE", 16, 16}, {"EXIT", 28, 22},
                          {"AUTO", 28, 22}, {"MANUAL", 28, 22}};
    for (const Size &size : sizes)
        for (char look : kLooks) {
            const std::string name = std::string("PLAYNAV\\") + size.stem + look + ".BMP";
            const std::string path = FindInProgramMenuRes(name);
            ASSERT_FALSE(path.empty()) << name;
            std::ifstream file(path, std::ios::binary);
            // A BMP starts with a 14-byte file header, followed by the info header with its 4-byte
            // size. The width is therefore at offset 18 and the height at 22, and 26 bytes cover
            // both.
            char header[26] = {};
            ASSERT_TRUE(file.read(header, sizeof header)) << name;
            int32_t width = 0, height = 0;
            std::memcpy(&width, header + 18, 4);
            std::memcpy(&height, header + 22, 4);
            EXPECT_EQ(width, size.width) << name;
            // A BMP stored from the top row down has a negative height, so the size is compared
            // without its sign.
            EXPECT_EQ(std::abs(height), size.height) << name;
        }
    EXPECT_FALSE(FindInProgramMenuRes("EFFT\\PGNOBK.BMP").empty());
}

// ---- The go-to popup -----------------------------------------------------------------------
TEST_F(Navigator, GoToOpensThePopupAboveTheButtonHoldingThePointer) {
    // The placement must be the same in both advance modes. What differs is the key: opening the
    // popup in manual mode sends Enter to the display, in automatic mode nothing.
    for (int manual : {0, 1}) {
        SCOPED_TRACE(manual);
        ManualAdvance = manual;
        g_displayKeys.clear();
        HWND popup = OpenPopup();
        ASSERT_TRUE(popup && IsWindowVisible(popup));
        EXPECT_EQ(GetFocus(), popup);
        RECT r{};
        GetWindowRect(popup, &r);
        // The Go to button's corner is (162, 723); 160 lower would pass the screen's bottom.
        EXPECT_EQ(r.left, kNavX + 132);
        // The button's top is 718 + 5 = 723, and 723 + 160 = 883 lies below the screen's 768
        // lines. The popup therefore ends at the button's top and starts at 563.
        EXPECT_EQ(r.top, kNavY + 5 - 160);
        EXPECT_EQ(r.right - r.left, 120);
        EXPECT_EQ(r.bottom - r.top, 160);
        RECT clip{};
        GetClipCursor(&clip);
        EXPECT_EQ(clip.left, r.left);
        EXPECT_EQ(clip.top, r.top);
        EXPECT_EQ(clip.right, r.right);
        EXPECT_EQ(clip.bottom, r.bottom);
        WNDCLASSA wc{};
        // The popup's window class exists while the popup is open and must be gone after it
        // closes, so that the next opening can register it afresh.
        EXPECT_TRUE(GetClassInfoA(0, "PlayNavPopupWnd", &wc));
        HWND bar = ScrollBarOf(popup);
        ASSERT_NE(bar, HWND(0));
        int low = 0, high = 0;
        GetScrollRange(bar, SB_CTL, &low, &high);
        EXPECT_EQ(low, 1);
        EXPECT_EQ(high, 5);
        // The bar counts pages from 1, so index 2 appears as position 3.
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 3);
        EXPECT_EQ(g_displayKeys, manual ? std::vector<UINT>{VK_RETURN} : std::vector<UINT>{});
        GotoPopupCancel(popup);
        EXPECT_FALSE(IsWindow(popup));
        EXPECT_EQ(GotoPopupOpen, 0);
        EXPECT_TRUE(PointerFree());
        EXPECT_FALSE(GetClassInfoA(0, "PlayNavPopupWnd", &wc));
        // The focus must return to the display window, not to the navigator, so that keys reach
        // play again.
        EXPECT_EQ(GetFocus(), display_);
    }
}

struct ScrollCase {
    const char *name;
    // The range counts from 1 and the requested index from 0, so 9 stands for page 10.
    int first, last, requested;
    WORD code, position;
    int wantPage; // 1-based
};
// A page scroll moves 3 pages in a range of 35 and 1 page in a range of 5. From page 34 a step of
// 3 would give 37 and is held at 35. The position is a 16-bit word: 65530 read as signed is -6,
// which is held at the range's first page.
const ScrollCase kScrollCases[] = {
    {"PageLeftOf35PagesMovesThree", 1, 35, 9, SB_PAGELEFT, 0, 7},
    {"PageRightOf35PagesMovesThree", 1, 35, 9, SB_PAGERIGHT, 0, 13},
    {"PageLeftOf5PagesMovesOne", 1, 5, 2, SB_PAGELEFT, 0, 2},
    {"LineLeft", 1, 35, 9, SB_LINELEFT, 0, 9},
    {"LineRight", 1, 35, 9, SB_LINERIGHT, 0, 11},
    {"LineLeftStopsAtTheRangeStart", 3, 35, 2, SB_LINELEFT, 0, 3},
    {"PageRightStopsAtTheRangeEnd", 1, 35, 33, SB_PAGERIGHT, 0, 35},
    {"ThumbTrack", 1, 35, 9, SB_THUMBTRACK, 20, 20},
    {"ThumbPosition", 1, 35, 9, SB_THUMBPOSITION, 30, 30},
    {"ThumbPastTheEnd", 1, 35, 9, SB_THUMBTRACK, 40, 35},
    {"ThumbAbove30000IsNegative", 1, 35, 9, SB_THUMBTRACK, 65530, 1},
    {"EndScrollChangesNothing", 1, 35, 9, SB_ENDSCROLL, 0, 10},
};

class NavigatorScroll : public Navigator, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(NavigatorScroll, MovesTheRequestedPageAndTheBar) {
    const ScrollCase &c = GetParam();
    SetRange(c.first, c.last, c.requested);
    HWND popup = OpenPopup();
    ASSERT_TRUE(popup);
    Scroll(popup, c.code, c.position);
    EXPECT_EQ(RequestedPageIndex, c.wantPage - 1);
    // The bar and the play word must move together, with the bar one higher because it counts from
    // 1. The popup is left open on purpose, and TearDown closes it.
    EXPECT_EQ(GetScrollPos(ScrollBarOf(popup), SB_CTL), c.wantPage);
    EXPECT_EQ(NavigatorJump, 0) << "scrolling alone does not jump";
}
INSTANTIATE_TEST_SUITE_P(Navigator, NavigatorScroll, ::testing::ValuesIn(kScrollCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Navigator, EnterAcceptsAJumpOnlyWhenThePageChanged) {
    SetRange(1, 35, 9);
    HWND popup = OpenPopup();
    // The page is still the one the popup opened with, so Enter just closes the popup. The
    // navigator stays requested and no jump is set.
    SendMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(NavigatorJump, 0);
    EXPECT_EQ(NavigatorRequested, 1);
    EXPECT_EQ(RequestedPageIndex, 9);

    popup = OpenPopup();
    // Page 10 plus 3 is page 13, index 12. Now the page differs from the opening one, so Enter
    // sets the jump and drops the navigator request.
    Scroll(popup, SB_PAGERIGHT);
    SendMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(GotoPopupOpen, 0);
    EXPECT_TRUE(PointerFree());
    EXPECT_EQ(NavigatorJump, 1);
    EXPECT_EQ(NavigatorRequested, 0);
    EXPECT_EQ(RequestedPageIndex, 12);
    EXPECT_EQ(GetFocus(), display_);
    EXPECT_TRUE(g_displayKeys.empty()) << "the popup's Enter is not play's";
}

TEST_F(Navigator, EscAndTheRightButtonPutTheOpeningPageBack) {
    // Both ways of cancelling must end in the same state, so the whole sequence runs once for
    // each, starting again from page 10.
    for (UINT how : {UINT(WM_KEYDOWN), UINT(WM_RBUTTONDOWN)}) {
        SCOPED_TRACE(how);
        SetRange(1, 35, 9);
        HWND popup = OpenPopup();
        Scroll(popup, SB_PAGELEFT);
        Scroll(popup, SB_LINELEFT);
        // Page 10 less 3 less 1 is page 6, index 5. This proves the scrolling took effect, so the
        // return to 9 below is a real restoration.
        EXPECT_EQ(RequestedPageIndex, 5);
        SendMessageA(popup, how, how == WM_KEYDOWN ? WPARAM(VK_ESCAPE) : WPARAM(MK_RBUTTON), 0);
        EXPECT_FALSE(IsWindow(popup));
        EXPECT_EQ(GotoPopupOpen, 0);
        EXPECT_TRUE(PointerFree());
        EXPECT_EQ(RequestedPageIndex, 9);
        EXPECT_EQ(NavigatorJump, 0);
        EXPECT_EQ(NavigatorRequested, 1);
        EXPECT_EQ(GetFocus(), display_);
    }
}

TEST_F(Navigator, AClickOnTheThumbnailAcceptsAndARightClickElsewhereDoesNot) {
    SetRange(1, 35, 9);
    HWND popup = OpenPopup();
    Scroll(popup, SB_LINERIGHT);
    // Pressed on the thumbnail, released beside it: nothing.
    SendMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, At(50, 60));
    SendMessageA(popup, WM_MOUSEMOVE, MK_LBUTTON, At(5, 5));
    SendMessageA(popup, WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_TRUE(IsWindow(popup));
    // Released on the thumbnail without a press there: nothing either.
    SendMessageA(popup, WM_LBUTTONUP, 0, At(50, 60));
    EXPECT_TRUE(IsWindow(popup));
    SendMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, At(50, 60));
    SendMessageA(popup, WM_LBUTTONUP, 0, At(50, 60));
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(RequestedPageIndex, 10);
    EXPECT_EQ(NavigatorJump, 1);
}

TEST_F(Navigator, ClosingTheNavigatorClosesItsPopup) {
    HWND popup = OpenPopup();
    // Closing the navigator directly must also undo what its popup holds: the window, the open
    // word and the pointer's clip. Otherwise the pointer would stay confined to a rectangle with
    // no window.
    SendMessageA(nav_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(nav_));
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(DisplayNavigatorWindowHandle, HWND(0));
    EXPECT_EQ(GotoPopupOpen, 0);
    EXPECT_TRUE(PointerFree());
}

// ---- Inside the navigator loop -------------------------------------------------------------
// Runs the navigator loop; at its first steps the messages are posted, one a step.
struct LoopMessage {
    // Asks for the popup as the target. Run falls back to the display when no popup is open at the
    // moment of posting.
    bool toPopup;
    UINT message;
    WPARAM wParam;
};

// Runs the real navigator loop and feeds it from the wait hook. Since the loop blocks the test,
// the messages have to come from inside it.
class NavigatorLoop : public Navigator {
  protected:
    void Run(const std::vector<LoopMessage> &messages) {
        static std::vector<LoopMessage> queue;
        static HWND display;
        static int steps;
        // The statics keep their values between calls, and one test calls Run twice, so they are
        // all reset here.
        queue = messages;
        display = display_;
        steps = 0;
        g_step = [] {
            // A guard against a loop that doesn't end: it records the failure, then withdraws the
            // request and asks for a stop, so the test run goes on instead of hanging.
            if (++steps > 5000) {
                ADD_FAILURE() << "the navigator loop did not end";
                NavigatorRequested = 0;
                PlayStopRequested = 1;
                return;
            }
            // One message goes out at every third step, at steps 3, 6, 9 and so on, which gives
            // the loop time to deal with one before the next arrives.
            if (steps % 3 || queue.empty())
                return;
            const LoopMessage m = queue.front();
            queue.erase(queue.begin());
            // The target is looked up when the message is posted, not when Run starts, because an
            // earlier message may have closed the popup.
            HWND to = m.toPopup && GotoPopupWindow ? GotoPopupWindow : display;
            // Posted, not sent, so that the message passes through the queue and the loop itself
            // decides who gets the key.
            PostMessageA(to, m.message, m.wParam, 0);
        };
        // An earlier accept or an earlier loop may have cleared the request, so it is set again
        // before the loop starts.
        NavigatorRequested = 1;
        RunNavigatorLoop();
        g_step = nullptr;
        PlayStopRequested = 0;
        // A message left over means the loop ended before it was posted. This is what proves, in
        // the cancel test, that the first message did not end the loop.
        EXPECT_TRUE(queue.empty()) << "the loop ended early";
        EXPECT_EQ(NavigatorRequested, 0);
        EXPECT_EQ(NavigatorShown, 0);
        EXPECT_FALSE(IsWindowVisible(nav_));
    }
};

TEST_F(NavigatorLoop, EnterWithoutThePopupGoesToTheDisplay) {
    Run({{false, WM_KEYDOWN, VK_RETURN}});
    EXPECT_EQ(g_displayKeys, std::vector<UINT>{VK_RETURN});
}

TEST_F(NavigatorLoop, EscOrTheRightButtonWithThePopupCancelItAndTheLoopGoesOn) {
    for (UINT how : {UINT(WM_KEYDOWN), UINT(WM_RBUTTONDOWN)}) {
        SCOPED_TRACE(how);
        g_displayKeys.clear();
        SetRange(1, 35, 9);
        OpenGotoPopup(nav_);
        Scroll(GotoPopupWindow, SB_PAGERIGHT);
        ASSERT_EQ(RequestedPageIndex, 12);
        // The first message must close just the popup. The second, Esc to the display, then ends
        // the loop, and the empty key list shows that neither reached the display's window
        // procedure.
        Run({{true, how, how == WM_KEYDOWN ? WPARAM(VK_ESCAPE) : WPARAM(MK_RBUTTON)},
             {false, WM_KEYDOWN, VK_ESCAPE}});
        EXPECT_EQ(RequestedPageIndex, 9);
        EXPECT_EQ(NavigatorJump, 0);
        EXPECT_EQ(GotoPopupOpen, 0);
        EXPECT_TRUE(PointerFree());
        EXPECT_TRUE(g_displayKeys.empty());
    }
}

TEST_F(NavigatorLoop, EnterWithThePopupAcceptsAndEndsTheLoopOnAJump) {
    SetRange(1, 35, 9);
    OpenGotoPopup(nav_);
    Scroll(GotoPopupWindow, SB_PAGELEFT);
    // A single message has to be enough: the accepted jump clears the navigator request, and that
    // ends the loop. Page 10 less 3 is page 7, index 6.
    Run({{true, WM_KEYDOWN, VK_RETURN}});
    EXPECT_EQ(RequestedPageIndex, 6);
    EXPECT_EQ(NavigatorJump, 1);
    EXPECT_EQ(GotoPopupOpen, 0);
    EXPECT_TRUE(g_displayKeys.empty()) << "the popup's Enter is not sent to the display";
}

TEST_F(NavigatorLoop, F9WithThePopupHidesTheNavigatorAndGivesThePageBack) {
    SetRange(1, 35, 9);
    OpenGotoPopup(nav_);
    Scroll(GotoPopupWindow, SB_LINERIGHT);
    // F9 does two things at once: it cancels the popup, which puts index 9 back after the scroll
    // to 10, and it ends the loop, which hides the navigator.
    Run({{true, WM_KEYDOWN, VK_F9}});
    EXPECT_EQ(RequestedPageIndex, 9);
    EXPECT_EQ(NavigatorJump, 0);
    EXPECT_EQ(GotoPopupOpen, 0);
    EXPECT_TRUE(PointerFree());
}

TEST_F(NavigatorLoop, TheModeToggleRedrawsTheButtonsOnlyWhileTheLoopRuns) {
    constexpr int kAuto = 8, kManual = 9;
    // DrawNavigatorButton counts the buttons from 0, so 8 here is the mode button that LookOf
    // calls 9. The hover look is a marker: if it is still there afterwards, nothing was redrawn.
    DrawNavigatorButton(nav_, 8, kNavigatorHover);
    ToggleAdvanceMode(); // no navigator loop: the picture stays
    EXPECT_EQ(ManualAdvance, 1);
    EXPECT_EQ(LookOf(9, kAuto), 1);
    ManualAdvance = 0;
    static uint32_t inLoop;
    static int done;
    inLoop = 0;
    done = 0;
    // Runs at the first wait step inside the loop and does its work once. The pixel must be read
    // here, because the loop hides the navigator when it ends.
    g_step = [] {
        if (done)
            return;
        done = 1;
        HWND nav = DisplayNavigatorWindowHandle;
        DrawNavigatorButton(nav, 8, kNavigatorHover);
        ToggleAdvanceMode();
        inLoop = PixelOf(nav, kButtons[9].x, kButtons[9].y);
        // Withdrawing the request is what lets the loop return.
        NavigatorRequested = 0;
    };
    NavigatorRequested = 1;
    RunNavigatorLoop();
    g_step = nullptr;
    EXPECT_EQ(ManualAdvance, 1);
    EXPECT_EQ(inLoop, LookColour(kManual, 0)) << "all nine normal, button 9 from the manual set";
}

// ---- With a prepared dump -------------------------------------------------------------------
// The colour of page p's thumbnail (1-based).
uint32_t ThumbColour(int p) {
    // Page 1 gives 0x304050 and page 2 gives 0x405060. The parts stay apart up to page 11; from
    // page 12 the lowest one would carry into the next.
    return 0x203040u + static_cast<uint32_t>(p) * 0x101010u;
}

// Adds a small play dump on disk, written with the program's own page writer, so that the popup
// can read thumbnails and play can run its pages.
class NavigatorWithDump : public Navigator {
  protected:
    void SetUp() override {
        Navigator::SetUp();
        dump_ = folder_ + "/DUMP.DMP";
        index_ = folder_ + "/DUMP.DMI";
    }
    void TearDown() override {
        SetPlayPageShownHookForTests(nullptr);
        // The streams are closed before the base class removes the folder that holds their files.
        // The check is needed because fclose must not get a null stream, which a test that stopped
        // early may leave.
        if (PlayDumpStream)
            std::fclose(PlayDumpStream);
        if (PlayIndexStream)
            std::fclose(PlayIndexStream);
        PlayDumpStream = PlayIndexStream = nullptr;
        Navigator::TearDown();
    }
    // Pages 1..count, each shown 0.2 s, with thumbnails of their own colour; opened for play.
    void WriteDump(int count) {
        FILE *dump = std::fopen(dump_.c_str(), "wb");
        FILE *index = std::fopen(index_.c_str(), "wb");
        ASSERT_TRUE(dump && index);
        const std::vector<char> header(316, 0);
        std::fwrite(header.data(), 1, header.size(), dump);
        char banner[256] = {};
        std::snprintf(banner, sizeof banner, kPlayIndexBannerFormat, "Orvane Tavirex");
        // The whole 256-byte buffer is written, including the zeros after the text, so the fields
        // that follow stand at a fixed offset. After it come the page count, the first page, the
        // play settings and then the page entries.
        std::fwrite(banner, 1, sizeof banner, index);
        const uint32_t pages = static_cast<uint32_t>(count), first = 1;
        std::fwrite(&pages, 4, 1, index);
        std::fwrite(&first, 4, 1, index);
        DocPlaySettings settings{};
        std::fwrite(&settings, 1, sizeof settings, index);
        for (int p = 1; p <= count; p++) {
            PageRecord page{};
            page.flowMode = 3;
            page.timing[0].mode = TimingDefine;
            // The value counts tenths of a second, so 2 keeps a page for 0.2 s and a run of three
            // pages stays short.
            page.timing[0].value = 2;
            // The block is movable, so it has to be locked to get a pointer. It is unlocked before
            // the page is written and freed here afterwards, so the memory stays with this helper.
            page.thumbnail = GlobalAlloc(GHND, kThumbnailBytes);
            auto *pixels = static_cast<uint32_t *>(GlobalLock(page.thumbnail));
            for (int i = 0; i < kThumbnailWidth * kThumbnailHeight; i++)
                pixels[i] = ThumbColour(p);
            GlobalUnlock(page.thumbnail);
            ASSERT_EQ(WritePlayPageBlock(dump, index, &page, nullptr), 1);
            GlobalFree(page.thumbnail);
        }
        // Closing flushes the written data, so the streams opened for reading below see complete
        // files.
        std::fclose(dump);
        std::fclose(index);
        PlayDumpStream = std::fopen(dump_.c_str(), "rb");
        PlayIndexStream = std::fopen(index_.c_str(), "rb");
        ASSERT_TRUE(PlayDumpStream && PlayIndexStream);
    }

  public:
    // The pixels of the navigator's page-number tile.
    static std::vector<uint32_t> Tile() {
        // Reads through the global handle and not through nav_, so the page-shown callback, which
        // has no fixture object, can call it too.
        std::vector<uint32_t> pixels;
        for (int y = 6; y < 27; y++)
            for (int x = 38; x < 82; x++)
                pixels.push_back(PixelOf(DisplayNavigatorWindowHandle, x, y));
        return pixels;
    }

  protected:
    std::string dump_, index_;
};

TEST_F(NavigatorWithDump, ThePopupShowsTheThumbnailOfThePageChosen) {
    WriteDump(3);
    SetRange(1, 3, 0);
    HWND popup = OpenPopup();
    ASSERT_TRUE(popup);
    // Forces the first paint before a pixel is read. The scrolls after it are checked with no such
    // call, so they have to redraw the thumbnail at once.
    UpdateWindow(popup);
    EXPECT_EQ(PixelOf(popup, 59, 72), ThumbColour(1));
    Scroll(popup, SB_LINERIGHT);
    EXPECT_EQ(PixelOf(popup, 59, 72), ThumbColour(2));
    Scroll(popup, SB_THUMBTRACK, 3);
    EXPECT_EQ(PixelOf(popup, 59, 72), ThumbColour(3));
    // Together with (107, 108) this pins two opposite corners of the thumbnail area, and a point
    // two lines lower must already show something else.
    EXPECT_EQ(PixelOf(popup, 10, 35), ThumbColour(3)) << "the thumbnail fills its area";
    EXPECT_EQ(PixelOf(popup, 107, 108), ThumbColour(3));
    EXPECT_NE(PixelOf(popup, 59, 110), ThumbColour(3)) << "and no more";
    GotoPopupCancel(popup);
}

// F9 before play opens the navigator; its release starts play, which runs inside the
// navigator's loop: the first page starts under the shown navigator and shows its number in
// the tile. The navigator is still asked for, so it comes back over that page; its Play lets
// play go on, and once play has closed the display the outer loop ends too.
TEST_F(NavigatorWithDump, APageStartedUnderTheShownNavigatorShowsItsNumber) {
    WriteDump(3);
    SetRange(1, 3, 0);
    PageSize = {640, 480};
    HDC screen = GetDC(0);
    // Play draws through these offscreen surfaces, so they are made at the page size before the
    // display window exists and freed at the end of the test.
    CreateOffscreenDCs(screen, PageSize.cx, PageSize.cy);
    DocumentSettings.defaultPage.effects = EffectSet{};
    PlayResolutionSettings = DocFileHeader{};
    // One pass through the range, so that three pages give exactly three entries in seen.
    DocumentPlaySettings.repeatCount = 1;
    static std::vector<uint32_t> want;
    static std::vector<std::vector<uint32_t>> seen;
    // The picture of a 1 is recorded as the reference and then replaced by a 9. The assertion
    // after it makes sure the two differ, or the final comparison would prove nothing.
    ShowNavigatorPageNumber(1);
    want = Tile();
    ShowNavigatorPageNumber(9);
    ASSERT_NE(Tile(), want);
    seen.clear();
    ShowWindow(nav_, SW_HIDE);
    SetPlayPageShownHookForTests([](int) { seen.push_back(NavigatorWithDump::Tile()); });

    UnregisterClassA("NavPlayDisplay", PlatInstance());
    WNDCLASSA wc{};
    wc.lpfnWndProc = DisplayWindowProc;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "NavPlayDisplay";
    RegisterClassA(&wc);
    // Answers are queued in advance so that a message box shown during play gets its OK from the
    // test and doesn't wait for a user.
    for (int i = 0; i < 4; i++)
        TestQueueMessageBoxAnswer(IDOK);
    // Uses the program's own DisplayWindowProc instead of the recording one. Creating the window
    // has to set DisplayWindowHandle to it, which the next line checks.
    HWND play = CreateWindowExA(0, "NavPlayDisplay", "", WS_POPUP | WS_VISIBLE, 0, 0, PageSize.cx,
                                PageSize.cy, 0, 0, PlatInstance(), nullptr);
    ASSERT_TRUE(play && DisplayWindowHandle == play);
    static int steps, clicks;
    steps = clicks = 0;
    // Works as the user from inside the nested loops. The counter clicks makes sure Play is
    // pressed once at step 3 and once more after one page has been seen and the navigator is shown
    // again.
    g_step = [] {
        ++steps;
        // The Play button: once before play, once more when the navigator is back over page 1.
        if ((steps == 3 && clicks == 0) || (clicks == 1 && seen.size() == 1 && NavigatorShown)) {
            // What the navigator's paint showed goes: only the page start draws the number.
            if (clicks++ == 0)
                ShowNavigatorPageNumber(9);
            PostMessageA(DisplayNavigatorWindowHandle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(20, 16));
            PostMessageA(DisplayNavigatorWindowHandle, WM_LBUTTONUP, 0, MAKELONG(20, 16));
        }
        // A guard against play that doesn't end: both the stop and the withdrawn request are
        // needed, as the play and navigator loops are nested.
        if (steps > 200000) {
            ADD_FAILURE() << "play did not end";
            PlayStopRequested = 1;
            NavigatorRequested = 0;
        }
    };
    // This call returns after the navigator loop and the play running inside it have ended, so
    // everything below checks the final state.
    SendMessageA(play, WM_KEYDOWN, VK_F9, 0);
    g_step = nullptr;
    EXPECT_FALSE(IsWindow(play));
    EXPECT_EQ(DisplayWindowHandle, HWND(0));
    EXPECT_EQ(NavigatorShown, 0);
    EXPECT_EQ(NavigatorRequested, 0);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(seen.size(), 3u);
    // A 9 was drawn just before the first click, so a 1 in the tile at this moment can't come from
    // an earlier paint and must come from the page start.
    EXPECT_TRUE(seen[0] == want) << "the first page's number is in the tile";
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
}

} // namespace
