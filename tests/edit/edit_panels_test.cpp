// The rules the top-right panels share, on a two-button test panel: hover and press looks,
// which release runs a button, panel drags, forwarding of a canvas drag, key routing, focus
// loss and the pending modes a release clears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "edit/edit.h"
#include "edit/edit_panels.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Button 1 at (10, 10), button 2 at (40, 10), both 20 x 20.
ButtonEntry TestButtons[2] = {{0, 0, 10, 10, 20, 20, 0}, {0, 0, 40, 10, 20, 20, 0}};

// One log for the draw callback and the window procedure, so a test sees looks and events in the
// order they happened. SetUp empties it.
std::string &Trace() {
    static std::string trace;
    return trace;
}

// Logs a look instead of painting it: button 1 in the focus look adds "1F ". Whatever is neither
// normal nor focus counts as selected.
void DrawTestButton(HWND, int id, int look) {
    const char c = look == kEditPanelLookNormal ? 'N' : look == kEditPanelLookFocus ? 'F' : 'S';
    Trace() += std::to_string(id) + c + " ";
}

// Global because the window procedure has to reach it. It carries state such as the lit button
// between messages, so SetUp builds it anew for every test.
EditPanelRules Rules;

// Plays the part of a real panel: the shared rules see each message first, and only what they
// decline goes to DefWindowProcA. The events they hand back are logged with the button's id.
LRESULT CALLBACK RulesPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EditPanelEvent event;
    int id;
    if (EditPanelMessage(&Rules, window, message, wParam, lParam, &event, &id)) {
        // Indexed by the event value, so the order must match the event constants.
        static const char *const kNames[] = {"", "press", "click", "away"};
        if (event != kEditPanelNothing)
            Trace() += std::string(kNames[event]) + std::to_string(id) + " ";
        // After a click or a release elsewhere the panel has to finish the release itself, once it
        // has done its own work for the event.
        if (event == kEditPanelClick || event == kEditPanelReleaseAway)
            EditPanelEndRelease();
        return message == WM_SETCURSOR ? 1 : 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<MSG> &Received() {
    static std::vector<MSG> received;
    return received;
}

// Serves both the canvas and the control panel; the stored hwnd tells which of them a message
// reached. Recorded messages stop here and get no default handling.
LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP || message == WM_KEYDOWN || message == WM_CHAR) {
        MSG m{};
        m.hwnd = window;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        Received().push_back(m);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The casts keep the low 16 bits, so coordinates outside the window pack as they do in real mouse
// messages: 65530 reads back as -6.
LPARAM At(int x, int y) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// One message to the panel: kind m move, M move with the left button, d down, u up, r right.
struct Step {
    char kind;
    int x, y;
};

struct RulesCase {
    const char *name;
    std::vector<Step> steps;
    const char *trace; // the looks drawn and the events left for the panel, in order
};

// Builds a frame with the test panel, a canvas and a control panel as children, and points the
// program's globals at the last two so that forwarded messages land in the recorders.
class EditPanelRulesTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = RulesPanelProc;
        wc.lpszClassName = "RulesTestPanel";
        RegisterClassA(&wc);
        WNDCLASSA rc{};
        rc.lpfnWndProc = RecorderProc;
        rc.lpszClassName = "RulesRecorder";
        RegisterClassA(&rc);
        frame = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, 0, 0, 0, nullptr);
        // Must be filled before the panel is created, since the window procedure passes it the
        // messages sent during creation.
        Rules = EditPanelRules{TestButtons, 2, 117, 1, DrawTestButton, 0, 0, 0, 0, 0, POINT{0, 0}};
        panel = CreateWindowExA(0, "RulesTestPanel", "", WS_CHILD | WS_VISIBLE, 100, 0, 286, 72, frame, 0, 0,
                                nullptr);
        canvas = CreateWindowExA(0, "RulesRecorder", "", WS_CHILD | WS_VISIBLE, 0, 100, 200, 100, frame, 0, 0,
                                 nullptr);
        control = CreateWindowExA(0, "RulesRecorder", "", WS_CHILD, 0, 250, 10, 10, frame, 0, 0, nullptr);
        savedCanvas = EditCanvasWindow;
        savedControl = PanelWindows[kPanelOAControlWnd];
        EditCanvasWindow = canvas;
        PanelWindows[kPanelOAControlWnd] = control;
        CanvasButtonDown = 0;
        PlayingFlag = 0;
        ClearPendingModes();
        Trace().clear();
        Received().clear();
    }
    // The hover is ended while the panel still exists. Destroying the frame then takes its child
    // windows with it.
    void TearDown() override {
        EndPanelHover();
        EditCanvasWindow = savedCanvas;
        PanelWindows[kPanelOAControlWnd] = savedControl;
        CanvasButtonDown = 0;
        PlayingFlag = 0;
        DestroyWindow(frame);
        HeadlessTest::TearDown();
    }
    // SendMessageA returns only after the window procedure is done, so the trace is complete when
    // this returns. The button state in wParam is what separates a held move from a plain one.
    void Run(const std::vector<Step> &steps) {
        for (const Step &s : steps) {
            switch (s.kind) {
            case 'm':
                SendMessageA(panel, WM_MOUSEMOVE, 0, At(s.x, s.y));
                break;
            case 'M':
                SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, At(s.x, s.y));
                break;
            case 'd':
                SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, At(s.x, s.y));
                break;
            case 'u':
                SendMessageA(panel, WM_LBUTTONUP, 0, At(s.x, s.y));
                break;
            default:
                SendMessageA(panel, WM_RBUTTONDOWN, MK_RBUTTON, At(s.x, s.y));
                break;
            }
        }
    }
    HWND frame = 0, panel = 0, canvas = 0, control = 0;
    HWND savedCanvas = 0, savedControl = 0;
};

// A press logs only "press1", as drawing the selected look at that moment is left to the panel;
// the rules draw it when a held pointer comes back. The right and bottom edges are inclusive:
// button 1 spans 10 to 30, so x 30 hits and 31 misses. An "away" event names the button that was
// pressed, not the one under the release.
const RulesCase kRulesCases[] = {
    {"HoverLightsTheButtonUnderThePointerAndPutsThePreviousOneBack",
     {{'m', 15, 15}, {'m', 16, 15}, {'m', 45, 15}, {'m', 80, 50}},
     "1F 1N 2F 2N "},
    {"ButtonEdgesBelongToTheButton", {{'m', 30, 30}, {'m', 31, 30}}, "1F 1N "},
    {"ReleaseOnThePressedButtonRunsIt", {{'d', 15, 15}, {'u', 16, 16}}, "press1 1F click1 "},
    {"LeavingThePressedButtonDrawsItNormalOnceAndComingBackSelectedOnce",
     {{'d', 15, 15}, {'M', 80, 50}, {'M', 81, 50}, {'M', 15, 15}, {'M', 16, 15}, {'u', 15, 15}},
     "press1 1N 1S 1F click1 "},
    {"ReleaseOnAnotherButtonRunsNothingAndLightsThatButton",
     {{'d', 15, 15}, {'M', 45, 15}, {'u', 45, 15}},
     "press1 1N 1N 2F away1 "},
    {"ReleaseOutsideTheButtonsRunsNothing", {{'d', 15, 15}, {'u', 80, 50}}, "press1 1N away1 "},
    {"PressOutsideTheButtonsStartsADragWhoseReleaseRunsNoButton",
     {{'d', 80, 50}, {'M', 15, 15}, {'u', 15, 15}},
     ""},
    {"RightButtonDoesNothingElse", {{'r', 15, 15}}, ""},
};

class EditPanelRulesCases : public EditPanelRulesTest, public ::testing::WithParamInterface<RulesCase> {};

TEST_P(EditPanelRulesCases, LooksAndEvents) {
    Run(GetParam().steps);
    EXPECT_EQ(Trace(), GetParam().trace);
}

INSTANTIATE_TEST_SUITE_P(Rules, EditPanelRulesCases, ::testing::ValuesIn(kRulesCases),
                         [](const ::testing::TestParamInfo<RulesCase> &info) { return info.param.name; });

// Moving from panel to canvas coordinates adds 100 to x and takes 100 from y: (15, 15) becomes
// (115, -85). In the second step 65530 is y -6, which gives (120, -106). The empty trace shows
// that the panel's own buttons stay out of it.
TEST_F(EditPanelRulesTest, ACanvasDragGoesOnToTheCanvasInItsCoordinates) {
    CanvasButtonDown = 1;
    // The panel lies 100 right of and 100 above the canvas.
    Run({{'M', 15, 15}, {'u', 20, 65530}});
    EXPECT_EQ(Trace(), "");
    ASSERT_EQ(Received().size(), 2u);
    EXPECT_EQ(Received()[0].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(static_cast<short>(LOWORD(Received()[0].lParam)), 115);
    EXPECT_EQ(static_cast<short>(HIWORD(Received()[0].lParam)), -85);
    EXPECT_EQ(Received()[1].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(static_cast<short>(LOWORD(Received()[1].lParam)), 120);
    EXPECT_EQ(static_cast<short>(HIWORD(Received()[1].lParam)), -106);
}

// With forwarding off, the same global drag flag must not keep the panel from lighting its button.
TEST_F(EditPanelRulesTest, APanelThatDoesNotForwardKeepsACanvasDragToItself) {
    Rules.forwardCanvasDrag = 0;
    CanvasButtonDown = 1;
    Run({{'m', 15, 15}});
    EXPECT_EQ(Trace(), "1F ");
    EXPECT_TRUE(Received().empty());
}

// The viewer is set to the command "true", which does nothing, so that no F1 press can open a real
// browser. While playing, F1 goes to the control panel like any other key.
TEST_F(EditPanelRulesTest, KeysGoToTheCanvasOrWhilePlayingToTheLiveControlPanel) {
    SetHelpViewer("true");
    SendMessageA(panel, WM_KEYDOWN, 'A', 0);
    SendMessageA(panel, WM_CHAR, 'a', 0);
    ASSERT_EQ(Received().size(), 2u);
    EXPECT_EQ(Received()[0].hwnd, canvas);
    EXPECT_EQ(Received()[1].hwnd, canvas);
    Received().clear();
    PlayingFlag = 1;
    SendMessageA(panel, WM_KEYDOWN, 'A', 0);
    SendMessageA(panel, WM_KEYDOWN, VK_F1, 0);
    ASSERT_EQ(Received().size(), 2u);
    EXPECT_EQ(Received()[0].hwnd, control);
    EXPECT_EQ(Received()[1].hwnd, control);
    SetHelpViewer("xdg-open");
}

TEST_F(EditPanelRulesTest, F1OpensHelpInsteadOfReachingTheCanvas) {
    SetHelpViewer("true");
    TestQueueMessageBoxAnswer(IDOK); // a missing help page says so in a box
    SendMessageA(panel, WM_KEYDOWN, VK_F1, 0);
    EXPECT_TRUE(Received().empty());
    SetHelpViewer("xdg-open");
}

// Both buttons are redrawn, although only the first was lit, and the lit button is forgotten so
// that a later move starts afresh.
TEST_F(EditPanelRulesTest, LosingTheFocusDrawsEveryButtonNormal) {
    Run({{'m', 15, 15}});
    Trace().clear();
    SendMessageA(panel, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Trace(), "1N 2N ");
    EXPECT_EQ(Rules.hot, 0);
}

TEST_F(EditPanelRulesTest, HoverEndPutsTheLitButtonBack) {
    Run({{'m', 45, 15}});
    EXPECT_EQ(PanelHoverWindow(), panel);
    EndPanelHover();
    EXPECT_EQ(Trace(), "2F 2N ");
}

// Ending the hover draws the button normal but must not forget the press. The held move back
// therefore draws it selected, and the release still counts as a click.
TEST_F(EditPanelRulesTest, APressedButtonLeftThroughTheWindowEdgeIsSelectedAgainOnReturn) {
    Run({{'m', 15, 15}, {'d', 15, 15}});
    EndPanelHover(); // the pointer went over another window
    Run({{'M', 15, 15}, {'u', 15, 15}});
    EXPECT_EQ(Trace(), "1F press1 1N 1S 1F click1 ");
}

// Covers a click, a drag begun outside the buttons and a release with no press before it. The mode
// is set again in each round because the previous release cleared it.
TEST_F(EditPanelRulesTest, EveryReleaseClearsThePendingModes) {
    for (const std::vector<Step> &steps : std::vector<std::vector<Step>>{
             {{'d', 15, 15}, {'u', 15, 15}}, {{'d', 80, 50}, {'u', 80, 50}}, {{'u', 15, 15}}}) {
        PendingModes[kPendingImagePick] = 1;
        Run(steps);
        EXPECT_EQ(IsPendingModeActive(), 0);
    }
}

// Without the pending mode this held move would log "1N" for leaving the button, as in the cases
// above.
TEST_F(EditPanelRulesTest, WithAPendingModeAHeldMoveKeepsThePressedLook) {
    Run({{'d', 15, 15}});
    PendingModes[kPendingColorPick] = 1;
    Run({{'M', 80, 50}});
    EXPECT_EQ(Trace(), "press1 ");
    ClearPendingModes();
}

// The 1 is returned by the test procedure only when the shared rules took the message, so it shows
// that default cursor handling was not reached.
TEST_F(EditPanelRulesTest, TheCursorOverThePanelIsTheArrow) {
    EXPECT_EQ(SendMessageA(panel, WM_SETCURSOR, static_cast<WPARAM>(panel), HTCLIENT), 1);
}

} // namespace
