// The SDL backend: start/stop, OS events into messages, waiting, presenting, and the
// program entry wrapper.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "tests/platform/headless_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/window_state.h"
#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/settings.h"
#include "platform/user/window.h"

namespace plat {
// Both functions are declared by hand, so their parameter types must match the definitions
// exactly; a mismatch shows up as a link error, not a compile error.
UINT VkFromSdlKey(SDL_Keycode k, SDL_Scancode sc, Uint16 mod);
// Lets the backend move the OS pointer even though it runs headless. BackendPointer turns it on
// for each of its cases and off again afterwards, because HeadlessTheOsPointerStaysWhereItIs
// expects the opposite behaviour.
void BackendMovePointerHeadlessForTests(bool on);
}

namespace {

// Swallowing WM_CLOSE keeps the default handling from destroying the window, so its handle is
// still valid when a test compares it with the recorded messages.
LRESULT CALLBACK QuietProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE)
        return 0; // the tests look at the close request; the window stays
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Registers the class on every call and ignores the result, so each test passes its own class
// name. Reusing a name with another proc would leave the first proc in place, since Win32 refuses
// a second registration of the same class.
HWND MakeWindow(const char *cls, DWORD style, int x, int y, int w, int h, WNDPROC proc = QuietProc,
                const char *title = "Test") {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.hInstance = PlatInstance();
    wc.lpszClassName = cls;
    RegisterClassA(&wc);
    return CreateWindowExA(0, cls, title, style, x, y, w, h, 0, 0, PlatInstance(), nullptr);
}

// Queues one key event as if SDL had seen it. The ASSERT needs a void function and on failure
// leaves just this helper, so the calling test carries on and fails later on its message counts.
void PushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void PushText(const char *utf8) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    // The event was zeroed and the copy stops one byte short of the array, so the text is
    // NUL-terminated even when the source is too long. A longer string would be cut at that byte,
    // possibly inside a UTF-8 sequence.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// The point is in OS window coordinates, not screen coordinates. The two agree only while the OS
// window is the same size as the screen; ScaledOsWindowMapsMouseBackToTheScreen shows them apart.
void PushButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Both ends of the range are included and the order is kept, so passing the same message twice
// picks out that one message. The numeric order matters: WM_KEYDOWN to WM_KEYUP leaves out
// WM_CHAR, which comes after them, while WM_KEYFIRST to WM_KEYLAST takes it in.
std::vector<RecordedMsg> Only(const std::vector<RecordedMsg> &all, UINT first, UINT last) {
    std::vector<RecordedMsg> out;
    for (const RecordedMsg &m : all)
        if (m.msg >= first && m.msg <= last)
            out.push_back(m);
    return out;
}

} // namespace

TEST(Backend, StartsHeadlessAndStopsCleanlyTwice) {
    // The second round proves that stopping leaves nothing behind that would keep a new start from
    // working.
    for (int round = 0; round < 2; round++) {
        TestStartHeadless();
        EXPECT_TRUE(plat::IsUiThread());
        EXPECT_TRUE(plat::BackendHasWindow()) << "the offscreen driver gives a window";
        // Starts as true so that the check below can pass only if the thread really ran and got
        // false. The join ends the thread before the variable is read.
        bool otherIsUi = true;
        std::thread([&] { otherIsUi = plat::IsUiThread(); }).join();
        EXPECT_FALSE(otherIsUi);
        plat::PumpOsEvents();
        plat::PresentNow();
        TestStop();
        // SDL_WasInit returns the mask of running subsystems, so 0 means that the video part has
        // been shut down.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        EXPECT_FALSE(plat::BackendHasWindow());
    }
}

TEST(Backend, KeyMapGivesWin32VirtualKeys) {
    // One row is a key as SDL reports it and the virtual key wanted for it. The modifier mask
    // matters for the keypad digits: keypad 7 gives 0x67 with Num Lock on and VK_HOME with it off.
    // The letter and digit rows use the character itself, because those virtual keys equal the
    // ASCII codes of the capitals and digits.
    struct Case {
        SDL_Keycode key;
        SDL_Scancode sc;
        Uint16 mod;
        UINT vk;
    } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 0, 'Z'},
        {SDLK_0, SDL_SCANCODE_0, 0, '0'},
        {SDLK_9, SDL_SCANCODE_9, 0, '9'},
        {SDLK_F1, SDL_SCANCODE_F1, 0, VK_F1},
        {SDLK_F8, SDL_SCANCODE_F8, 0, 119}, // the capture abort key, stored as a number
        {SDLK_F12, SDL_SCANCODE_F12, 0, VK_F12},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 27},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 32},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, 33},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, 34},
        {SDLK_HOME, SDL_SCANCODE_HOME, 0, VK_HOME},
        {SDLK_END, SDL_SCANCODE_END, 0, VK_END},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, VK_LEFT},
        {SDLK_UP, SDL_SCANCODE_UP, 0, VK_UP},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, VK_RIGHT},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, VK_DOWN},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 0, VK_INSERT},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0, VK_DELETE},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0, VK_RETURN},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0, VK_TAB},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, VK_BACK},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0, VK_LSHIFT},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0, VK_RSHIFT},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0, VK_LCONTROL},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0, VK_RCONTROL},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0, VK_LMENU},
        {SDLK_RALT, SDL_SCANCODE_RALT, 0, VK_RMENU},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 0, VK_OEM_COMMA},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0, VK_OEM_PERIOD},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, 0, VK_OEM_2},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0, VK_OEM_MINUS},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0, VK_OEM_PLUS},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0, VK_OEM_3},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, VK_OEM_1},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0, VK_OEM_7},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0, VK_OEM_4},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0, VK_OEM_6},
        {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0, VK_OEM_5},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, 0x67},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, VK_NUMPAD0},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, 0, VK_HOME},
        {SDLK_KP_3, SDL_SCANCODE_KP_3, 0, VK_NEXT},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, VK_DELETE},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, VK_ADD},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, VK_RETURN},
        // A layout whose letter keys give other characters still gives the key's letter.
        {0x0444 /* Cyrillic ef */, SDL_SCANCODE_A, 0, 'A'},
        // AZERTY's top row gives symbols; the key is still the digit key.
        {SDLK_AMPERSAND, SDL_SCANCODE_1, 0, '1'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::VkFromSdlKey(c.key, c.sc, c.mod), c.vk) << "SDL key " << c.key;
}

// Adds nothing to HeadlessTest beyond a name for the group and a base for BackendPointer.
class BackendEvents : public HeadlessTest {};

TEST_F(BackendEvents, SdlKeyBecomesKeyDownAndTranslatedChar) {
    HWND w = MakeWindow("BackendKeyWnd", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    ASSERT_NE(w, 0u);
    // Key messages go to the window with the focus, so without this the recording for w would hold
    // no keys.
    SetFocus(w);
    // Creation, focus and paint messages are drained before recording starts, so the recording
    // holds what the pushed events cause.
    TestPumpUntilIdle();
    TestRecordMessages(true);
    PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    PushText("a"); // what SDL sends beside the key; TranslateMessage already makes it
    PushKey(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
    TestPumpUntilIdle();
    auto keys = Only(TestTakeRecordedMessages(w), WM_KEYFIRST, WM_KEYLAST);
    // Three and not four: the text event for the same "a" must not add a second WM_CHAR to the one
    // TranslateMessage makes from the key.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].msg, WM_KEYDOWN);
    // The key messages carry the virtual key, 'A' (65), whatever the shift state. The character
    // message between them carries 'a' (97), since Shift is not down.
    EXPECT_EQ(keys[0].wp, WPARAM('A'));
    EXPECT_EQ(keys[1].msg, WM_CHAR);
    EXPECT_EQ(keys[1].wp, WPARAM('a'));
    EXPECT_EQ(keys[2].msg, WM_KEYUP);
    EXPECT_EQ(keys[2].wp, WPARAM('A'));
}

TEST_F(BackendEvents, KeyRepeatGivesAnotherKeyDown) {
    HWND w = MakeWindow("BackendRepeatWnd", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SetFocus(w);
    TestPumpUntilIdle();
    TestRecordMessages(true);
    PushKey(SDL_KEYDOWN, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN);
    // PushKey cannot set the repeat flag, so the repeated key down is built by hand.
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.repeat = 1;
    e.key.keysym.sym = SDLK_PAGEDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_PAGEDOWN;
    SDL_PushEvent(&e);
    PushKey(SDL_KEYUP, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN);
    TestPumpUntilIdle();
    // The range ends at WM_KEYUP, so character messages are not counted here.
    auto keys = Only(TestTakeRecordedMessages(w), WM_KEYDOWN, WM_KEYUP);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].msg, WM_KEYDOWN);
    EXPECT_EQ(keys[1].msg, WM_KEYDOWN);
    EXPECT_EQ(keys[1].wp, WPARAM(34));
    EXPECT_EQ(keys[2].msg, WM_KEYUP);
}

TEST_F(BackendEvents, CtrlCGivesCharThree) {
    HWND w = MakeWindow("BackendCtrlWnd", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SetFocus(w);
    TestPumpUntilIdle();
    TestRecordMessages(true);
    // Ctrl goes down first and comes up last, so it is held when the C key is turned into a
    // character.
    PushKey(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL);
    PushKey(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
    PushKey(SDL_KEYUP, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
    PushKey(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL);
    TestPumpUntilIdle();
    auto all = TestTakeRecordedMessages(w);
    auto downs = Only(all, WM_KEYDOWN, WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    // VkFromSdlKey gives VK_LCONTROL for this key, yet the message must carry VK_CONTROL. The left
    // and right forms are seen through the key state, which the last check of this test asks for.
    EXPECT_EQ(downs[0].wp, WPARAM(VK_CONTROL)) << "messages carry the generic key";
    EXPECT_EQ(downs[1].wp, WPARAM('C'));
    auto chars = Only(all, WM_CHAR, WM_CHAR);
    ASSERT_EQ(chars.size(), 1u);
    // Ctrl with a letter gives the letter's place in the alphabet: 'C' is 67, and 67 - 64 = 3.
    EXPECT_EQ(chars[0].wp, WPARAM(3));
    // The high bit of GetAsyncKeyState means that the key is down now.
    EXPECT_FALSE(GetAsyncKeyState(VK_LCONTROL) & 0x8000) << "released again";
}

TEST_F(BackendEvents, HangulTextInputArrivesAsLeadAndTrailBytes) {
    HWND w = MakeWindow("BackendImeWnd", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SetFocus(w);
    TestPumpUntilIdle();
    TestRecordMessages(true);
    // No key event goes with this text, so the characters can come from the text event alone. That
    // is the opposite of the plain "a" case, where the text is dropped because the key already
    // gives the character.
    PushText("\xED\x95\x9C"); // U+D55C, 0xC7D1 in code page 949
    TestPumpUntilIdle();
    auto chars = Only(TestTakeRecordedMessages(w), WM_CHAR, WM_CHAR);
    // One character outside ASCII becomes two WM_CHAR messages, lead byte first. A program that
    // reads bytes joins them again, so the order must hold.
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wp, WPARAM(0xC7));
    EXPECT_EQ(chars[1].wp, WPARAM(0xD1));
}

TEST_F(BackendEvents, MouseButtonArrivesAtClientPoint) {
    // A WS_POPUP window without a border has its client area at the window's own corner, so client
    // point = screen point - (100,100).
    HWND w = MakeWindow("BackendMouseWnd", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
    TestPumpUntilIdle();
    TestRecordMessages(true);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 150, 130);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 130);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 160, 140);
    TestPumpUntilIdle();
    // The range starts just after WM_MOUSEMOVE, so moves caused by the clicks do not upset the
    // count.
    auto buttons = Only(TestTakeRecordedMessages(w), WM_LBUTTONDOWN, WM_MBUTTONDBLCLK);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].msg, WM_LBUTTONDOWN);
    // 150 - 100 = 50 across and 130 - 100 = 30 down. The right button below gives 160 - 100 = 60
    // and 140 - 100 = 40.
    EXPECT_EQ(GET_X_LPARAM(buttons[0].lp), 50);
    EXPECT_EQ(GET_Y_LPARAM(buttons[0].lp), 30);
    // Masked, so that other key or button bits in wParam do not matter.
    EXPECT_EQ(buttons[0].wp & MK_LBUTTON, WPARAM(MK_LBUTTON));
    EXPECT_EQ(buttons[1].msg, WM_LBUTTONUP);
    EXPECT_EQ(buttons[2].msg, WM_RBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(buttons[2].lp), 60);
    EXPECT_EQ(GET_Y_LPARAM(buttons[2].lp), 40);
}

TEST_F(BackendEvents, ScaledOsWindowMapsMouseBackToTheScreen) {
    HWND w = MakeWindow("BackendScaleWnd", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
    auto *os = static_cast<SDL_Window *>(plat::BackendOsWindow());
    ASSERT_NE(os, nullptr);
    plat::PresentNow();
    // Twice the screen's width but only 1.5 times its height: the picture is 1.5 times
    // as large and centred, with bars left and right.
    SDL_SetWindowSize(os, 2048, 1152);
    // The resize has to be handled before the clicks are pushed, as their mapping depends on the
    // new window size.
    TestPumpUntilIdle();
    TestRecordMessages(true);
    // Screen point (150,130) lands at (256 + 150 * 1.5, 130 * 1.5).
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 256 + 225, 195);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 256 + 225, 195);
    TestPumpUntilIdle();
    auto buttons = Only(TestTakeRecordedMessages(w), WM_LBUTTONDOWN, WM_LBUTTONDOWN);
    ASSERT_EQ(buttons.size(), 1u);
    // Back through the mapping: (481 - 256) / 1.5 = 150 and 195 / 1.5 = 130 on the screen, then
    // less the window's corner at (100,100).
    EXPECT_EQ(GET_X_LPARAM(buttons[0].lp), 50);
    EXPECT_EQ(GET_Y_LPARAM(buttons[0].lp), 30);
}

TEST_F(BackendEvents, ScreenSizeChangeResizesTheOsWindow) {
    auto *os = static_cast<SDL_Window *>(plat::BackendOsWindow());
    ASSERT_NE(os, nullptr);
    plat::PresentNow();
    int w = 0, h = 0;
    SDL_GetWindowSize(os, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    plat::ScreenSetSize(800, 600); // what a display mode change does
    // The OS window is looked at only after a present, both here and for the first size, so the
    // test does not demand that it changes at once.
    plat::PresentNow();
    SDL_GetWindowSize(os, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // Puts back the size that the other cases count on.
    plat::ScreenSetSize(1024, 768);
}

TEST_F(BackendEvents, OsCloseRequestClosesTheMainWindow) {
    // Created first and visible, so picking simply the first window would send the close to the
    // wrong one.
    HWND popup = MakeWindow("BackendPopupWnd", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    HWND main = MakeWindow("BackendMainWnd", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    ASSERT_NE(main, 0u);
    TestPumpUntilIdle();
    TestRecordMessages(true);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    TestPumpUntilIdle();
    // Called without a window, this takes the messages of all windows, so the count of one also
    // proves that the popup was not asked.
    auto closes = Only(TestTakeRecordedMessages(), WM_CLOSE, WM_CLOSE);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].hwnd, main);
    // The close must come through the message queue rather than as a direct call of the window
    // proc, so the program meets it in its own message loop.
    EXPECT_EQ(closes[0].path, plat::MsgPath::Posted);
    (void)popup;
}

TEST_F(BackendEvents, OsCloseRequestWhileAModalBoxHoldsTheMainWindowGoesToTheBox) {
    HWND main = MakeWindow("BackendHeldMainWnd", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    ASSERT_NE(main, 0u);
    TestPumpUntilIdle();
    TestRecordMessages(true);
    // Inside the box's own loop, the desktop asks to close.
    SetTimer(0, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        // A timer repeats until it is killed, so this makes it fire once. A second SDL_QUIT could
        // otherwise reach the main window after the box is gone.
        KillTimer(0, id);
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    });
    // Should the close go elsewhere, the box is answered OK later so the case ends.
    UINT_PTR last = SetTimer(
        0, 0, 500, [](HWND, UINT, UINT_PTR, DWORD) { PostMessageA(GetActiveWindow(), WM_COMMAND, IDOK, 0); });
    // MessageBoxA does not return until the box is answered, which is why the close request is
    // pushed from a timer. The fallback timer answers IDOK, so a close that misses the box shows
    // up here as a wrong result and not as a hang.
    EXPECT_EQ(MessageBoxA(main, "Quit?", "Held", MB_OKCANCEL), IDCANCEL) << "the close is the box's Cancel";
    // Left running, the fallback would post IDOK to whatever window is active at some later pump.
    KillTimer(0, last);
    auto closes = Only(TestTakeRecordedMessages(main), WM_CLOSE, WM_CLOSE);
    EXPECT_TRUE(closes.empty()) << "the held main window is not asked again";
}

TEST_F(BackendEvents, OsWindowTitleFollowsTheMainWindow) {
    auto *os = static_cast<SDL_Window *>(plat::BackendOsWindow());
    ASSERT_NE(os, nullptr);
    plat::PresentNow();
    // There is no main window yet, so the OS window shows the default title.
    EXPECT_STREQ(SDL_GetWindowTitle(os), "Orvane Tavirex");
    // The title is given in code page 949, as the program would give it. SDL wants UTF-8, so the
    // bytes C7 D1 must come out as ED 95 9C.
    HWND main = MakeWindow("BackendTitleWnd", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, QuietProc,
                           "Page \xC7\xD1");
    ASSERT_NE(main, 0u);
    plat::PresentNow();
    EXPECT_STREQ(SDL_GetWindowTitle(os), "Page \xED\x95\x9C");
    SetWindowTextA(main, "Second");
    plat::PresentNow();
    EXPECT_STREQ(SDL_GetWindowTitle(os), "Second");
}

// ---------------------------------------------------------------------------------
// The OS pointer follows the program's moves and confinement

namespace {

// Takes OS window coordinates. Pushing an event only queues it and leaves SDL's own mouse state
// alone, so OsPointer does not follow these moves; when it changes, a warp has happened.
void PushMotion(int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Takes the messages out of the recording, so a second call returns just the moves made since the
// first. The points are client points, which equal screen points for the windows at (0,0) used
// here.
std::vector<POINT> MovesOf(HWND w) {
    std::vector<POINT> out;
    for (const RecordedMsg &m : TestTakeRecordedMessages(w))
        if (m.msg == WM_MOUSEMOVE)
            out.push_back(POINT{GET_X_LPARAM(m.lp), GET_Y_LPARAM(m.lp)});
    return out;
}

std::string Describe(const std::vector<POINT> &pts) {
    std::string s;
    for (const POINT &p : pts)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

// Where SDL believes the pointer is, in OS window coordinates. Compare it with LayerPointer, which
// is in screen coordinates; in a scaled window the two differ for the same place.
POINT OsPointer() {
    int x = -1, y = -1;
    SDL_GetMouseState(&x, &y);
    return POINT{x, y};
}

// Where the Win32 side believes the pointer is, in screen coordinates.
POINT LayerPointer() {
    POINT p{-1, -1};
    GetCursorPos(&p);
    return p;
}

} // namespace

TEST_F(BackendEvents, HeadlessTheOsPointerStaysWhereItIs) {
    HWND w = MakeWindow("BackendStillWnd", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768);
    ASSERT_NE(w, 0u);
    plat::PresentNow();
    TestPumpUntilIdle();
    POINT before = OsPointer();
    SetCursorPos(300, 200);
    // Right and bottom are outside the rectangle, so the last allowed point is (199,149). The
    // pointer at (300,200) is past both edges and must be brought there.
    RECT clip{100, 100, 200, 150};
    ClipCursor(&clip);
    TestPumpUntilIdle();
    POINT p = LayerPointer();
    EXPECT_EQ(p.x, 199);
    EXPECT_EQ(p.y, 149);
    POINT os = OsPointer();
    EXPECT_EQ(os.x, before.x);
    EXPECT_EQ(os.y, before.y);
    // The release has to come before the next move, or (742,121) would be clamped to (199,121).
    ClipCursor(nullptr);
    SetCursorPos(742, 121);
    p = LayerPointer();
    EXPECT_EQ(p.x, 742);
    EXPECT_EQ(p.y, 121);
}

// With the offscreen driver standing in for a desktop: SDL answers a warp there with the
// motion event a desktop sends.
class BackendPointer : public BackendEvents {
  protected:
    // The base starts the backend first. The window covers the whole 1024 x 768 screen from (0,0),
    // so it receives moves at any point and their client points equal screen points.
    void SetUp() override {
        BackendEvents::SetUp();
        plat::BackendMovePointerHeadlessForTests(true);
        w = MakeWindow("BackendPointerWnd", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768);
        ASSERT_NE(w, 0u);
        plat::PresentNow();
        TestPumpUntilIdle();
    }
    // Drops the confinement and the pointer switch before the base tears down, so neither carries
    // over into the next case.
    void TearDown() override {
        ClipCursor(nullptr);
        plat::BackendMovePointerHeadlessForTests(false);
        BackendEvents::TearDown();
    }
    HWND w = 0;
};

TEST_F(BackendPointer, SetCursorPosMovesTheOsPointerWithoutAMoveBack) {
    // Puts the pointer away from both targets, so each SetCursorPos is a real move.
    PushMotion(700, 500);
    TestPumpUntilIdle();
    TestRecordMessages(true);
    // The user's motion from before the moves, not yet looked at; then two moves before
    // the next look at OS events: the first warp's motion comes when the pointer has
    // already gone on.
    PushMotion(10, 10);
    SetCursorPos(300, 200);
    SetCursorPos(310, 200);
    TestPumpUntilIdle();
    POINT os = OsPointer();
    EXPECT_EQ(os.x, 310);
    EXPECT_EQ(os.y, 200);
    POINT p = LayerPointer();
    EXPECT_EQ(p.x, 310);
    EXPECT_EQ(p.y, 200);
    std::vector<POINT> moves = MovesOf(w);
    // One move, to the final point. The stale motion to (10,10) and the first warp's echo at
    // (300,200) must both vanish, or the program would see its pointer jump back.
    ASSERT_EQ(moves.size(), 1u) << Describe(moves);
    EXPECT_EQ(moves[0].x, 310);
    EXPECT_EQ(moves[0].y, 200);
    // The user's moves after it, back onto the warp's point included, all arrive.
    PushMotion(400, 300);
    TestPumpUntilIdle();
    // The same point as the last warp. If the backend kept ignoring motion to that point after the
    // echo had come, this real move would be lost. The pump between the two pushes keeps them from
    // being merged into one WM_MOUSEMOVE.
    PushMotion(310, 200);
    TestPumpUntilIdle();
    moves = MovesOf(w);
    ASSERT_EQ(moves.size(), 2u) << Describe(moves);
    EXPECT_EQ(moves[0].x, 400);
    EXPECT_EQ(moves[1].x, 310);
    EXPECT_EQ(moves[1].y, 200);
}

TEST_F(BackendPointer, TheOsPointerLandsOnAPixelThatShowsThePoint) {
    auto *os = static_cast<SDL_Window *>(plat::BackendOsWindow());
    ASSERT_NE(os, nullptr);
    struct Case {
        int winW, winH; // the OS window (the screen is 1024 x 768)
        // The wanted values follow from rounding point times scale up to a whole pixel, then
        // adding the bar. At 1.5, column 1023 gives 1534.5, so 1535, and 1535 / 1.5 = 1023.3 falls
        // back in column 1023; pixel 1534 would show column 1022. In the 1126 wide window, column
        // 3 gives about 3.3, so 4.
        int x, y;       // SetCursorPos
        int wantX, wantY;
    } cases[] = {
        {1024, 768, 150, 130, 150, 130},
        // 1.5 times as large, bars left and right.
        {2048, 1152, 150, 130, 256 + 225, 195},
        {2048, 1152, 0, 0, 256, 0},
        {2048, 1152, 1023, 767, 256 + 1535, 1151},
        // 1126 / 1024 across, 844 / 768 down: rounding the pixel's middle would give 3,
        // which shows screen column 2.
        {1126, 844, 3, 3, 4, 4},
        {1126, 844, 1023, 767, 1125, 843},
        // Shrunk to half: no pixel shows column 301; the pointer stays at 301 all the same.
        {512, 384, 301, 201, 151, 101},
    };
    for (const Case &c : cases) {
        // The cases share one OS window, so each sets its own size and pumps before any point is
        // mapped.
        SDL_SetWindowSize(os, c.winW, c.winH);
        TestPumpUntilIdle();
        // Moves the pointer away from the target, and the pump after it uses up the resulting
        // message before recording starts.
        PushMotion(c.winW / 2, c.winH / 2); // the user's pointer, elsewhere
        TestPumpUntilIdle();
        TestRecordMessages(true);
        SetCursorPos(c.x, c.y);
        TestPumpUntilIdle();
        std::string name = std::to_string(c.winW) + "x" + std::to_string(c.winH) + " at " +
                           std::to_string(c.x) + "," + std::to_string(c.y);
        POINT got = OsPointer();
        EXPECT_EQ(got.x, c.wantX) << name;
        EXPECT_EQ(got.y, c.wantY) << name;
        // The layer must keep the exact point asked for, even where the pixel stands for another
        // one: at half size pixel 151 maps back to column 302, not 301.
        POINT p = LayerPointer();
        EXPECT_EQ(p.x, c.x) << name;
        EXPECT_EQ(p.y, c.y) << name;
        std::vector<POINT> moves = MovesOf(w);
        ASSERT_FALSE(moves.empty()) << name;
        // Only the last move is compared, because what counts is where the program ends up.
        EXPECT_EQ(moves.back().x, c.x) << name << Describe(moves);
        EXPECT_EQ(moves.back().y, c.y) << name << Describe(moves);
    }
}

TEST_F(BackendPointer, ClipCursorHoldsTheOsPointerUntilReleased) {
    // Starts outside the rectangle, so that setting the clip has to move the pointer: (20,20) goes
    // to the nearest corner, (100,100).
    PushMotion(20, 20);
    TestPumpUntilIdle();
    RECT clip{100, 100, 200, 150};
    ClipCursor(&clip);
    TestPumpUntilIdle();
    POINT os = OsPointer();
    EXPECT_EQ(os.x, 100) << "taken into the rectangle";
    EXPECT_EQ(os.y, 100);
    TestRecordMessages(true);
    // Where the desktop does not hold it, a move out is sent back.
    PushMotion(500, 400);
    TestPumpUntilIdle();
    os = OsPointer();
    EXPECT_EQ(os.x, 199);
    EXPECT_EQ(os.y, 149);
    std::vector<POINT> moves = MovesOf(w);
    // The move arrives once, already clamped. The warp that sends the OS pointer back must not
    // produce a second message.
    ASSERT_EQ(moves.size(), 1u) << Describe(moves);
    EXPECT_EQ(moves[0].x, 199);
    EXPECT_EQ(moves[0].y, 149);
    // Leaving the OS window anyway brings it back; the layer's pointer stays.
    SDL_Event leave;
    SDL_zero(leave);
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    // Queued before the leave event and handled in the same pump, so the pointer must come back to
    // this newest point and not to the earlier (199,149).
    PushMotion(150, 120);
    SDL_PushEvent(&leave);
    TestPumpUntilIdle();
    os = OsPointer();
    // A pushed motion does not change SDL's mouse state, so 150 here can only come from the warp
    // back after the leave event.
    EXPECT_EQ(os.x, 150);
    EXPECT_EQ(os.y, 120);
    POINT p = LayerPointer();
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 120);
    // Released: moves go where the user takes the pointer, and it is not sent back.
    ClipCursor(nullptr);
    PushMotion(500, 400);
    TestPumpUntilIdle();
    p = LayerPointer();
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(p.y, 400);
    os = OsPointer();
    // Still the place of the last warp. The push to (500,400) does not show in SDL's state, so a
    // change here would mean that the backend had warped without a clip.
    EXPECT_EQ(os.x, 150) << "no warp";
    EXPECT_EQ(os.y, 120);
}

TEST(BackendWait, WakeFromAnotherThreadEndsAWaitEarly) {
    // Waking must work both before the backend is started and while it runs, so both states are
    // tried.
    for (bool started : {false, true}) {
        if (started)
            TestStartHeadless();
        plat::WaitOsEvents(0); // take any wake-up left from before
        auto t0 = std::chrono::steady_clock::now();
        // The wake may come before or after the wait begins. Both orders must end the wait, so an
        // early wake has to be remembered.
        std::thread waker([] { plat::WakeOsWait(); });
        plat::WaitOsEvents(10000);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                      .count();
        waker.join();
        // Half of the full wait: far more than a wake needs on a slow machine, yet clearly less
        // than a wait that ran out.
        EXPECT_LT(ms, 5000) << (started ? "started" : "not started");
        if (started)
            TestStop();
    }
}

// ---------------------------------------------------------------------------------
// PlatMain

namespace {

// The entry is a plain function without a context argument, so what it sees is handed to the test
// through these globals.
std::string g_entryCwd;
std::string g_entryCmdLine;
HINSTANCE g_entryInstance = 0;
// Starts at a value different from SW_SHOWNORMAL, so an entry that never ran cannot pass the
// check.
int g_entryShow = -1;

// Reads the working folder while the program is running, since that is the moment the test is
// about. The 42 is there to be recognised as PlatMain's result.
int RecordingEntry(HINSTANCE inst, HINSTANCE, LPSTR cmd, int show) {
    char buf[PATH_MAX];
    g_entryCwd = getcwd(buf, sizeof(buf)) ? buf : "";
    g_entryCmdLine = cmd ? cmd : "(null)";
    g_entryInstance = inst;
    g_entryShow = show;
    return 42;
}

// The entry runs in the program folder, so the process's working folder changes. Restoring it in a
// destructor also covers an ASSERT that leaves the test early.
struct CwdRestorer {
    std::string saved;
    CwdRestorer() {
        char buf[PATH_MAX];
        saved = getcwd(buf, sizeof(buf)) ? buf : "/";
    }
    ~CwdRestorer() {
        // A destructor has no way to report a failure, so the result is looked at and dropped.
        if (chdir(saved.c_str()) != 0) {
        }
    }
};

// mkdtemp writes the chosen name into the pattern, so it must be a writable array. The path is
// resolved because getcwd returns one without symbolic links, and the test compares the two as
// strings. An empty result means failure.
std::string MakeTempDir() {
    char pattern[] = "/tmp/tavirex-main-XXXXXX";
    const char *d = mkdtemp(pattern);
    char real[PATH_MAX];
    return d && realpath(d, real) ? real : "";
}

} // namespace

TEST(PlatMain, EntryRunsInTheProgramFolderAndItsResultIsReturned) {
    CwdRestorer restore;
    std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    plat::LoadSettingsOnce();
    // Settings() gives access to one shared object. It is reset before being filled, and again at
    // the end, so values do not leak between cases.
    plat::Settings() = plat::PlatSettings{};
    plat::Settings().programDir = dir;
    plat::Settings().headless = true;
    plat::Settings().runtimeDir = dir;
    char arg0[] = "Tavirex", arg1[] = "-x", arg2[] = "two words";
    char *argv[] = {arg0, arg1, arg2, nullptr};
    int result = PlatMain(3, argv, RecordingEntry);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(g_entryCwd, dir);
    // As with a Win32 command line passed to WinMain, the program name is left out, and the
    // argument with a space is put in quotes so it can be split again.
    EXPECT_EQ(g_entryCmdLine, "-x \"two words\"");
    EXPECT_GT(g_entryInstance, 1024u);
    EXPECT_EQ(g_entryShow, SW_SHOWNORMAL);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the layer is stopped after the entry";
    plat::Settings() = plat::PlatSettings{};
    rmdir(dir.c_str());
}

namespace {

// These are atomic because the watchdog thread reads the window handle while the program's thread
// may be setting it.
std::atomic<int> g_closeCount{0};
std::atomic<bool> g_watchdogFired{false};
std::atomic<HWND> g_exitMain{0};

// The wanted path is WM_CLOSE, counted and passed on to the default handling, which destroys the
// window; WM_DESTROY then posts quit code 7. The watchdog's WM_APP also ends in WM_DESTROY and the
// same 7, so the result alone cannot tell them apart; the count and the flag do.
LRESULT CALLBACK ExitMainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CLOSE:
        g_closeCount++;
        break; // default: destroy
    case WM_APP:
        g_watchdogFired = true;
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(7);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Stands in for a program's main function: one window and an ordinary message loop. The clock is
// advanced after the window exists, so the close has a window to go to.
int ExitAfterEntry(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ExitMainProc;
    wc.hInstance = inst;
    wc.lpszClassName = "ExitAfterMain";
    RegisterClassA(&wc);
    g_exitMain = CreateWindowExA(0, "ExitAfterMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                 0, 0, inst, nullptr);
    if (!g_exitMain)
        return -1;
    plat::ClockAdvance(250); // the layer's clock passes the exit time
    MSG msg{};
    // GetMessageA gives 0 for WM_QUIT and can give -1 on an error; comparing with > 0 ends the
    // loop in both cases.
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // WM_QUIT carries the code given to PostQuitMessage in wParam, here 7.
    return static_cast<int>(msg.wParam);
}

} // namespace

TEST(PlatMain, ExitAfterHookClosesTheMainWindow) {
    CwdRestorer restore;
    plat::LoadSettingsOnce();
    plat::Settings() = plat::PlatSettings{};
    plat::Settings().programDir = "/tmp";
    plat::Settings().exitAfterMs = 200;
    plat::Settings().headless = true;
    std::string runtime = MakeTempDir();
    ASSERT_FALSE(runtime.empty());
    plat::Settings().runtimeDir = runtime;
    // The layer's clock moves only when told to. It starts at 1000 and the entry adds 250, which
    // is past the 200 ms limit without any real waiting.
    plat::ClockSetDriven(true, 1000);
    // If the hook never fires, a watchdog ends the loop so the test fails instead of hanging.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        // The wait returns false only if ten real seconds pass with done still false. The handle
        // is checked because there may be no window to post to.
        if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; }) && g_exitMain.load())
            PostMessageA(g_exitMain.load(), WM_APP, 0, 0);
    });
    int result = PlatMain(0, nullptr, ExitAfterEntry);
    {
        std::lock_guard<std::mutex> lock(m);
        // Set under the lock, so the watchdog cannot check the flag, miss the change and then
        // sleep through the notification.
        done = true;
    }
    cv.notify_all();
    // The thread uses m, cv and done by reference, so it must end before they go out of scope.
    watchdog.join();
    EXPECT_EQ(result, 7);
    EXPECT_EQ(g_closeCount.load(), 1);
    EXPECT_FALSE(g_watchdogFired.load());
    plat::ClockSetDriven(false);
    plat::Settings() = plat::PlatSettings{};
    // The class outlives its window, so it is removed by name to leave the name free for another
    // registration.
    UnregisterClassA("ExitAfterMain", PlatInstance());
    rmdir(runtime.c_str());
}

namespace {

// Shows whether PlatMain got as far as calling the entry, which its result alone does not prove.
bool g_entryRan = false;

int MarkingEntry(HINSTANCE, HINSTANCE, LPSTR, int) {
    g_entryRan = true;
    return 0;
}

// Sets an environment variable for one scope and puts the old value back.
struct EnvOverride {
    std::string name;
    // Tells a variable that was not set from one set to an empty string, so the destructor can
    // restore either state.
    bool had = false;
    std::string old;
    // A null value means that the variable is removed for the scope.
    EnvOverride(const char *n, const char *value) : name(n) {
        if (const char *v = getenv(n)) {
            had = true;
            // Copied into a string, since the pointer from getenv may no longer be valid once the
            // variable is changed.
            old = v;
        }
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~EnvOverride() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

} // namespace

TEST(PlatMain, WithoutADisplayTheProgramSaysSoAndFailsUnlessHeadlessIsAsked) {
    CwdRestorer restore;
    // All three are removed: the first two could lead SDL to a real display, and the third could
    // choose a driver that needs none. Their old values come back when the test ends, on an early
    // exit too.
    EnvOverride display("DISPLAY", nullptr);
    EnvOverride wayland("WAYLAND_DISPLAY", nullptr);
    EnvOverride driver("SDL_VIDEODRIVER", nullptr);
    plat::LoadSettingsOnce();
    plat::Settings() = plat::PlatSettings{};
    plat::Settings().programDir = "/tmp";
    // Reset here so that a value from an earlier run cannot hide or fake a call of the entry.
    g_entryRan = false;
    testing::internal::CaptureStderr();
    int result = PlatMain(0, nullptr, MarkingEntry);
    std::string said = testing::internal::GetCapturedStderr();
    // Refusing to start has to show in three ways: a result other than 0, an entry that was not
    // called, and a message that names the ways out. Parts of the text are searched for, so the
    // wording around them may change.
    EXPECT_NE(result, 0);
    EXPECT_FALSE(g_entryRan);
    EXPECT_NE(said.find("needs a display"), std::string::npos) << said;
    EXPECT_NE(said.find("xvfb-run"), std::string::npos) << said;
    EXPECT_NE(said.find("TAVIREX_HEADLESS=1"), std::string::npos) << said;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

    // Asked for, headless running starts quietly.
    plat::Settings().headless = true;
    // A new capture can begin because the first was ended by GetCapturedStderr; gtest allows one
    // at a time.
    testing::internal::CaptureStderr();
    result = PlatMain(0, nullptr, MarkingEntry);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(g_entryRan);
    // Compared with the empty string, so any output to stderr during a headless run fails the
    // test.
    EXPECT_EQ(said, "");
    plat::Settings() = plat::PlatSettings{};
}
