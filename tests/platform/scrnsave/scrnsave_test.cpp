// The screen-saver library: its switches, the saver window and how input ends it, the
// preview and the settings dialog, with stand-in saver functions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "platform/lifecycle.h"
#include "platform/scrnsave/scrnsave.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "platform/user/window_state.h"
#include "tests/platform/headless_fixture.h"

// Each line is parsed on its own and both halves of the answer are compared, with the quoted line
// printed on a mismatch so that blanks show. A switch letter counts only when nothing more of a
// word follows it: "/s more" runs the saver, while "/save" falls back to the settings.
TEST(ScreenSaverSwitches, ParseAsTheStandardSwitches) {
    struct Case {
        const char *line;
        ScreenSaverMode mode;
        HWND window;
    };
    // The window number may follow a blank or a colon, and becomes 0 when its digits are absent or
    // do not fit 32 bits. 4294967295 is the largest value kept; 4294967296 is one more and gives
    // 0. Lines with no known switch, empty ones included, mean the settings dialog.
    const Case cases[] = {
        {"/s", ScreenSaverMode::Run, 0},
        {"-s", ScreenSaverMode::Run, 0},
        {"/S", ScreenSaverMode::Run, 0},
        {"  \t/s", ScreenSaverMode::Run, 0},
        {"/s more", ScreenSaverMode::Run, 0},
        {"/c", ScreenSaverMode::Settings, 0},
        {"/c:1234", ScreenSaverMode::Settings, 1234},
        {"-C:77", ScreenSaverMode::Settings, 77},
        {"/c 99", ScreenSaverMode::Settings, 99},
        {"/c:", ScreenSaverMode::Settings, 0},
        {"/c:x", ScreenSaverMode::Settings, 0},
        {"/p 4321", ScreenSaverMode::Preview, 4321},
        {"/P:5", ScreenSaverMode::Preview, 5},
        {"/p", ScreenSaverMode::Preview, 0},
        {"/p 4294967295", ScreenSaverMode::Preview, 4294967295u},
        {"/p 4294967296", ScreenSaverMode::Preview, 0},
        {"/p 99999999999999999999999", ScreenSaverMode::Preview, 0},
        {"/a", ScreenSaverMode::Password, 0},
        {"/a 12", ScreenSaverMode::Password, 12},
        {"", ScreenSaverMode::Settings, 0},
        {"   ", ScreenSaverMode::Settings, 0},
        {"s", ScreenSaverMode::Settings, 0},
        {"/", ScreenSaverMode::Settings, 0},
        {"/save", ScreenSaverMode::Settings, 0},
        {"/x", ScreenSaverMode::Settings, 0},
        {"//s", ScreenSaverMode::Settings, 0},
    };
    for (const Case &c : cases) {
        ScreenSaverSwitches s = ParseScreenSaverSwitches(c.line);
        EXPECT_EQ(s.mode, c.mode) << '"' << c.line << '"';
        EXPECT_EQ(s.window, c.window) << '"' << c.line << '"';
    }
    // A null line takes the same way as an empty one.
    EXPECT_EQ(ParseScreenSaverSwitches(nullptr).mode, ScreenSaverMode::Settings);
}

namespace {

// What the stand-in saver functions saw.
struct Seen {
    // The counters add up over the runs of one test, since SetUp alone resets them; a second run
    // therefore expects 2.
    int creates = 0;
    int destroys = 0;
    int dialogInits = 0;
    int registerCalls = 0;
    // This one is an input, not an observation: a test sets it to FALSE to make StandInRegister
    // refuse.
    BOOL registerAnswer = TRUE;
    // Copied while the window is being created, because fChildPreview is FALSE again once a
    // preview run has returned.
    BOOL previewAtCreate = FALSE;
    HWND dialogOwner = 0;
    RECT createdRect{};
    DWORD createdExStyle = 0;
    std::string createdClass;
};
Seen g_seen;

// Records creation and destruction and then hands every message on, those two included, so the
// library's default handling decides how the saver reacts to input and how the run ends.
LRESULT StandInSaverProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CREATE) {
        g_seen.creates++;
        g_seen.previewAtCreate = fChildPreview;
        GetWindowRect(w, &g_seen.createdRect);
        g_seen.createdExStyle = static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE));
        // FindWindowA looks through top-level windows by class name, so getting w back shows that
        // the full-screen saver was made with this class.
        g_seen.createdClass =
            FindWindowA("WindowsScreenSaverClass", nullptr) == w ? "WindowsScreenSaverClass" : "";
    } else if (m == WM_DESTROY) {
        g_seen.destroys++;
    }
    return DefScreenSaverProc(w, m, wp, lp);
}

// Answers TRUE to every message, as a saver's settings dialog may: the dialog must still
// be made (the creation messages do not reach a dialog procedure).
INT_PTR StandInDialog(HWND d, UINT m, WPARAM, LPARAM) {
    if (m == WM_INITDIALOG) {
        g_seen.dialogInits++;
        g_seen.dialogOwner = GetParent(d);
        // Ending the dialog during its initialisation closes it before it waits for input, so a
        // settings run returns without steps or a timer.
        EndDialog(d, 1);
    }
    return TRUE;
}

BOOL StandInRegister(HINSTANCE) {
    g_seen.registerCalls++;
    return g_seen.registerAnswer;
}

// Run hands this set to RunScreenSaver, which takes the window procedure, the dialog procedure and
// the class registration from it.
const ScreenSaverFunctions kStandIns{StandInSaverProc, StandInDialog, StandInRegister};

const DialogItemTemplate kItems[] = {
    {"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 10, 50, 14, IDOK}};
// Registered by address in SetUp, so it has static storage. The name made from
// DLG_SCRNSAVECONFIGURE is the key TearDown uses to remove it.
const DialogTemplateDef kSettings = {MAKEINTRESOURCEA(DLG_SCRNSAVECONFIGURE),
                                     DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION,
                                     0,
                                     0,
                                     0,
                                     100,
                                     40,
                                     "Settings",
                                     nullptr,
                                     0,
                                     kItems,
                                     1};

// The steps sit in globals because a timer callback carries no pointer to the fixture.
std::vector<std::function<void()>> g_steps;
size_t g_next = 0;
void OnStep(HWND, UINT, UINT_PTR, DWORD) {
    // The index moves on before the step's body runs, so a tick that arrives while a step handles
    // messages takes the next step instead of repeating this one. Ticks after the last step do
    // nothing.
    if (g_next < g_steps.size())
        g_steps[g_next++]();
}

// Runs the saver inside the test's own thread. Run does not return until the saver's loop is over,
// so whatever has to happen meanwhile is queued with RunSteps beforehand.
class ScreenSaverTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // A fresh record for each test, which also puts registerAnswer back to TRUE.
        g_seen = Seen();
        RegisterDialogTemplate(&kSettings);
    }
    void TearDown() override {
        if (timer_)
            KillTimer(0, timer_);
        // Dropped after the timer is killed. Steps may hold references to locals of the finished
        // test body, so they must not run from here on.
        g_steps.clear();
        UnregisterDialogTemplate(MAKEINTRESOURCEA(DLG_SCRNSAVECONFIGURE));
        HeadlessTest::TearDown();
    }
    // Each step runs on its own tick of a 50 ms timer, inside the saver's loop.
    void RunSteps(std::vector<std::function<void()>> steps) {
        g_steps = std::move(steps);
        g_next = 0;
        // With no window given, the timer gets an id of its own and its callback is called from
        // the message loop that dispatches the tick. Closing the saver window does not stop it.
        timer_ = SetTimer(0, 0, 50, OnStep);
    }
    int Run(const std::string &line) { return RunScreenSaver(PlatInstance(), line.c_str(), kStandIns); }
    UINT_PTR timer_ = 0;
};

} // namespace

TEST_F(ScreenSaverTest, RunCoversTheScreenWithTheSaverClassOnTop) {
    // Destroying the window from a step ends the loop without relying on input handling, which has
    // its own tests.
    RunSteps({[] { DestroyWindow(hMainWindow); }});
    EXPECT_EQ(Run("/s"), 0);
    EXPECT_EQ(g_seen.creates, 1);
    EXPECT_EQ(g_seen.destroys, 1);
    EXPECT_FALSE(g_seen.previewAtCreate);
    EXPECT_EQ(g_seen.createdClass, "WindowsScreenSaverClass");
    EXPECT_EQ(g_seen.createdRect.left, 0);
    EXPECT_EQ(g_seen.createdRect.top, 0);
    EXPECT_EQ(g_seen.createdRect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(g_seen.createdRect.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_TRUE(g_seen.createdExStyle & WS_EX_TOPMOST);
    EXPECT_EQ(hMainWindow, HWND(0));
    // The class goes with the run, so another run can register it again.
    RunSteps({[] { DestroyWindow(hMainWindow); }});
    EXPECT_EQ(Run("/s"), 0);
    EXPECT_EQ(g_seen.creates, 2);
}

// Input that ends a running saver, and input that does not. Each input is a step of its
// own: pointer moves queued together arrive as one move to the last position.
namespace {

using Step = std::function<void()>;
// The inputs are played one per tick; ends says whether the saver should be gone after the last of
// them.
struct InputCase {
    const char *name;
    std::vector<Step> inputs;
    bool ends;
};

class ScreenSaverInputTest : public ScreenSaverTest, public ::testing::WithParamInterface<InputCase> {};

} // namespace

TEST_P(ScreenSaverInputTest, EndsOnAKeyAClickOrAMoveBeyondTheThreshold) {
    // The check runs only when the saver is still there: an ended saver ends the loop.
    bool alive = false;
    std::vector<Step> steps = GetParam().inputs;
    // This closing step comes after all inputs. It captures alive by reference, which is valid
    // because Run returns before the test's locals go away. If the saver survived, it must be
    // destroyed here or the loop would go on.
    steps.push_back([&] {
        alive = IsWindow(hMainWindow) != FALSE;
        if (alive)
            DestroyWindow(hMainWindow);
    });
    RunSteps(steps);
    EXPECT_EQ(Run("/s"), 0);
    EXPECT_EQ(!alive, GetParam().ends);
    // One destruction is expected on both paths, by the input or by the closing step.
    EXPECT_EQ(g_seen.destroys, 1);
}

namespace {

constexpr int T = kScreenSaverMoveThreshold;

Step MoveTo(int x, int y) {
    // The coordinates are captured by value because the step runs long after MoveTo has returned.
    return [x, y] { plat::InputMouseMove(x, y); };
}

// Moves one pixel at a time from 300 to 300 + T + 1. No single step passes the threshold, but the
// last position is T + 1 from the first, so the saver ends only if it measures from where the
// pointer started.
std::vector<Step> SmallSteps() {
    std::vector<Step> v;
    for (int i = 0; i <= T + 1; i++)
        v.push_back(MoveTo(300 + i, 300));
    return v;
}

} // namespace

// The first move merely sets the reference point, however far it goes. A distance of exactly T on
// both axes is still within the threshold: the third move there lies 2T from the second but T from
// the first. One pixel more on a single axis ends the saver.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ScreenSaverInputTest,
    ::testing::Values(InputCase{"Key", {[] { plat::InputKey('A', true); }}, true},
                      InputCase{"SystemKey", {[] { plat::InputKey(VK_MENU, true); }}, true},
                      InputCase{"LeftButton", {[] { plat::InputMouseButton(0, true, 300, 300); }}, true},
                      InputCase{"RightButton", {[] { plat::InputMouseButton(1, true, 300, 300); }}, true},
                      InputCase{"MiddleButton", {[] { plat::InputMouseButton(2, true, 300, 300); }}, true},
                      InputCase{"FirstMoveOnly", {MoveTo(600, 500)}, false},
                      InputCase{"MoveWithinThreshold",
                                {MoveTo(300, 300), MoveTo(300 + T, 300 - T), MoveTo(300 - T, 300 + T)},
                                false},
                      InputCase{
                          "MoveBeyondThresholdAcross", {MoveTo(300, 300), MoveTo(300 + T + 1, 300)}, true},
                      InputCase{"MoveBeyondThresholdUp", {MoveTo(300, 300), MoveTo(300, 300 - T - 1)}, true},
                      InputCase{"SmallStepsAddUp", SmallSteps(), true},
                      InputCase{"KeyRelease", {[] { plat::InputKey('A', false); }}, false}),
    [](const ::testing::TestParamInfo<InputCase> &i) { return std::string(i.param.name); });

TEST_F(ScreenSaverTest, PreviewFillsItsWindowIgnoresInputAndEndsWithIt) {
    HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 100, 50, 152, 112, 0, 0,
                                PlatInstance(), nullptr);
    ASSERT_NE(host, HWND(0));
    bool aliveAfterInput = false;
    HWND parent = 0;
    // The inputs and the check are separate steps, so the loop can deliver the input before the
    // second tick looks at the window.
    RunSteps({[] {
                  plat::InputKey('A', true);
                  plat::InputMouseButton(0, true, 120, 60);
                  plat::InputMouseMove(200, 120);
              },
              [&] {
                  aliveAfterInput = IsWindow(hMainWindow) != FALSE;
                  parent = GetParent(hMainWindow);
                  // Destroying the host takes its child, the saver, along, and that has to end the
                  // run.
                  DestroyWindow(host);
              }});
    EXPECT_EQ(Run("/p " + std::to_string(host)), 0);
    EXPECT_TRUE(g_seen.previewAtCreate);
    EXPECT_TRUE(aliveAfterInput);
    EXPECT_EQ(parent, host);
    EXPECT_EQ(g_seen.createdRect.left, 100);
    EXPECT_EQ(g_seen.createdRect.top, 50);
    // Screen coordinates: left 100 plus width 152 is 252, and top 50 plus height 112 is 162. The
    // host is a borderless popup, so its client area is the whole window.
    EXPECT_EQ(g_seen.createdRect.right, 252);
    EXPECT_EQ(g_seen.createdRect.bottom, 162);
    EXPECT_EQ(g_seen.destroys, 1);
    EXPECT_FALSE(fChildPreview);
}

// No steps are queued: with an unknown or absent host window the run must return 1 at once,
// without entering a loop.
TEST_F(ScreenSaverTest, PreviewWithoutItsWindowMakesNothing) {
    EXPECT_EQ(Run("/p 123456"), 1);
    EXPECT_EQ(Run("/p"), 1);
    EXPECT_EQ(g_seen.creates, 0);
}

TEST_F(ScreenSaverTest, SettingsRegisterDialogClassesThenShowTheDialog) {
    HWND owner =
        CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, PlatInstance(), nullptr);
    ASSERT_NE(owner, HWND(0));
    struct Case {
        std::string line;
        HWND owner;
    };
    // A number that names no window gives a dialog without an owner, where the same number would
    // make a preview fail.
    const Case cases[] = {{"/c", 0}, {"", 0}, {"/c:" + std::to_string(owner), owner}, {"/c:123456", 0}};
    int n = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(Run(c.line), 0) << c.line;
        n++;
        // Both counts rise by exactly one per run, so the classes are registered and the dialog is
        // shown once each time.
        EXPECT_EQ(g_seen.registerCalls, n) << c.line;
        EXPECT_EQ(g_seen.dialogInits, n) << c.line;
        EXPECT_EQ(g_seen.dialogOwner, c.owner) << c.line;
    }
    EXPECT_EQ(g_seen.creates, 0);
    // A refusal from RegisterDialogClasses leaves the dialog out.
    g_seen.registerAnswer = FALSE;
    EXPECT_EQ(Run("/c"), 1);
    EXPECT_EQ(g_seen.dialogInits, n);
}

TEST_F(ScreenSaverTest, PasswordDoesNothing) {
    EXPECT_EQ(Run("/a"), 0);
    EXPECT_EQ(Run("/a 1234"), 0);
    EXPECT_EQ(g_seen.creates, 0);
    EXPECT_EQ(g_seen.registerCalls, 0);
    EXPECT_EQ(g_seen.dialogInits, 0);
}
