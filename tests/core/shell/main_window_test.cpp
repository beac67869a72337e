// The main frame window: its frame, menu bar and client area, the window classes, the panels
// and the canvas it creates, the splash, and how it forwards input and closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "core/shell/window_classes.h"
#include "pages/pages.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/handles.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"
#include "platform/user/window_state.h"
#include "tests/core/program_run_fixture.h"

namespace {

class MainWindowRun : public ProgramRunTest {
  protected:
    // These are program globals that outlive a test. A play flag or selection left behind would
    // change how the next run handles keys, clicks and its close, so they are put back before the
    // base class tears down.
    void TearDown() override {
        PlayingFlag = 0;
        BreakPending = AdvanceKey = PlayStopRequested = 0;
        BreakKey = 27;
        SelectionCount = 0;
        ProgramRunTest::TearDown();
    }
    // The window object is read directly, not through an API call, so the platform lock is held
    // while it is in use. A handle without a window gives an empty string.
    static std::string ClassOf(HWND h) {
        plat::PlatLock lock(plat::PlatMutex());
        plat::WindowObj *w = plat::Wnd(h);
        return w ? w->className : std::string();
    }
    static RECT RectInMain(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        // GetWindowRect answers in screen coordinates. The rectangle is passed as its two corner
        // points, hence the count of 2, and is mapped from the screen (window 0) to the main
        // window's client area.
        MapWindowPoints(0, MainWindow, reinterpret_cast<POINT *>(&r), 2);
        return r;
    }
    // The flags decide whether item is a position or a command identifier. The zeroed buffer reads
    // as an empty text if nothing is written to it.
    static std::string MenuText(HMENU menu, UINT item, UINT flags) {
        char text[128] = {};
        GetMenuStringA(menu, item, text, sizeof text, flags);
        return text;
    }
};

TEST_F(MainWindowRun, HasAFixedFrameTheMenuBarAndAClientAreaOf1016x722) {
    Start();
    // The checks run inside the program's message loop, so they must be scheduled before
    // RunProgram is called. The PostClose at their end is what lets that call return.
    At(2000, [] {
        HWND main = Main();
        RECT outer, client;
        ASSERT_TRUE(GetWindowRect(main, &outer));
        ASSERT_TRUE(GetClientRect(main, &client));
        EXPECT_EQ(outer.left, 0);
        EXPECT_EQ(outer.top, 0);
        // The frame is larger than the client area by 1024 - 1016 = 8 pixels across and 768 - 722
        // = 46 down, which hold the borders, the caption and the menu bar. The panel positions
        // rely on this client size.
        EXPECT_EQ(outer.right - outer.left, 1024);
        EXPECT_EQ(outer.bottom - outer.top, 768);
        EXPECT_EQ(client.right, 1016);
        EXPECT_EQ(client.bottom, 722);
        DWORD style = static_cast<DWORD>(GetWindowLongA(main, GWL_STYLE));
        DWORD wanted =
            WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        EXPECT_EQ(style & wanted, wanted);
        // Without a sizing border and a maximize box the user cannot resize the window, so the
        // fixed panel layout always fits.
        EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);

        HMENU bar = GetMenu(main);
        ASSERT_NE(bar, 0u);
        const char *const titles[] = {"&File", "&Edit", "&View", "&Group", "&Page", "P&lay", "&Help"};
        ASSERT_EQ(GetMenuItemCount(bar), 7);
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(MenuText(bar, i, MF_BYPOSITION), titles[i]);
        HMENU file = GetSubMenu(bar, 0);
        // Positions count from 0 and include the separators, so adding or removing any entry above
        // shifts these numbers.
        EXPECT_EQ(MenuText(file, 11, MF_BYPOSITION), "Export");
        EXPECT_EQ(MenuText(file, 18, MF_BYPOSITION), "Recent Files");
        HMENU recent = GetSubMenu(file, 18);
        EXPECT_EQ(GetMenuItemID(recent, 0), 133u);
        // A lookup by command also searches the submenus, so the bar's handle finds an item two
        // levels down. With no recent files the list holds only this grayed entry.
        EXPECT_EQ(GetMenuState(bar, 133, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
        // The tab divides the label from the shortcut text, which is only displayed; changing it
        // here does not change the key.
        EXPECT_EQ(MenuText(bar, 122, MF_BYCOMMAND), "Exit(&E)\tAlt + X");
        EXPECT_EQ(MenuText(bar, 112, MF_BYCOMMAND), "Text File with Templete\tShift + Ctrl + Y");
        EXPECT_EQ(MenuText(bar, 505, MF_BYCOMMAND), "&Last\tCtrl + Page Up");
        EXPECT_EQ(MenuText(bar, 393, MF_BYCOMMAND), "&Group Object Navigation\tCtrl + F12");
        EXPECT_EQ(MenuText(GetSubMenu(bar, 5), 0, MF_BYPOSITION), "P&repare And Play");
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(MainWindowRun, TitleShowsTheDocumentPathWithSlashesOnly) {
    Start();
    At(2000, [] {
        // The program's own form of a new document's path: the folder and "\EDIT\...".
        const std::string stored = std::string(GetProgramFolder()) + "\\EDIT\\Default.EDT";
        // The stored path mixes the folder's native slashes with backslashes; the title must show
        // one form while the stored path stays as it is.
        SetMainWindowTitle(stored.c_str());
        char title[512] = {};
        GetWindowTextA(MainWindow, title, sizeof title);
        const std::string shown = title;
        EXPECT_EQ(shown, std::string("Orvane Tavirex") + MessageEntry(230) + GetProgramFolder() +
                             "/EDIT/Default.EDT");
        EXPECT_EQ(shown.find('\\'), std::string::npos) << shown;
        // This ends the loop directly with exit code 0, without going through the window's close
        // handling.
        PostQuitMessage(0);
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(MainWindowRun, EveryWindowClassIsRegistered) {
    Start();
    // The classes are registered by a direct call, so this test needs neither a message loop nor a
    // main window.
    RegisterWindowClasses(PlatInstance());
    std::vector<std::string> names = {"Tavirex", "MainEdit", "DisplayWindow", "DisplayBackgrndWindow",
                                      "DisplayNavigatorWindow"};
    for (const char *panel : kPanelRegistrationOrder)
        names.push_back(panel);
    // Five names above and 51 panels. A panel added to the registration order has to be counted
    // here as well.
    ASSERT_EQ(names.size(), 56u);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        WNDCLASSA wc{};
        EXPECT_TRUE(GetClassInfoA(PlatInstance(), name.c_str(), &wc));
    }
    WNDCLASSA main{};
    ASSERT_TRUE(GetClassInfoA(PlatInstance(), "Tavirex", &main));
    EXPECT_STREQ(main.lpszMenuName, "MainMenu");
    EXPECT_EQ(main.hbrBackground, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Both bits are masked but only one is expected, so the double-click style must be off: a fast
    // second click arrives as an ordinary button press.
    EXPECT_EQ(main.style & (CS_DBLCLKS | CS_BYTEALIGNWINDOW), UINT(CS_BYTEALIGNWINDOW));
    // Without a class cursor the system has no shape to set, which leaves the pointer to the
    // window's own code.
    EXPECT_EQ(main.hCursor, 0u);
    struct Brush {
        const char *name;
        int brush;
    };
    // The background is what shows before a window paints itself; these four classes cover the
    // four different stock brushes.
    for (Brush b : {Brush{"MainEdit", BLACK_BRUSH}, Brush{"ProgWnd", GRAY_BRUSH},
                    Brush{"DeftWnd", LTGRAY_BRUSH}, Brush{"RBEditWnd", WHITE_BRUSH}}) {
        SCOPED_TRACE(b.name);
        WNDCLASSA wc{};
        ASSERT_TRUE(GetClassInfoA(PlatInstance(), b.name, &wc));
        EXPECT_EQ(wc.hbrBackground, static_cast<HBRUSH>(GetStockObject(b.brush)));
    }
}

TEST_F(MainWindowRun, PanelsAndCanvasAreCreatedHiddenInTheirPlacesAndTheBarsShowAfterTheSplash) {
    Start();
    // This early the windows exist but the main window has not painted yet, as the
    // MainWindowPainted check at the end confirms. It is the moment to see everything created and
    // still hidden.
    At(100, [] {
        // The list follows the slots of PanelWindows, which the PanelIndex constants address. A
        // panel created in another slot would make those constants name the wrong window.
        const char *const order[kPanelCount] = {
            "OAControlWnd", "ProgWnd",    "FshdWnd",    "TaskWnd",      "PgifWnd",  "PageAttrWnd",
            "ClipWnd",      "PgefWnd",    "PgtpWnd",    "ShapeWnd",     "SshdWnd",  "CshdWnd",
            "LayerWnd",     "GrupSubWnd", "GridWnd",    "RBEditWnd",    "EshdWnd",  "ImshWnd",
            "PageWnd",      "PgObjWnd",   "ColorWnd",   "TxtureWnd",    "ImgeWnd",  "TrimWnd",
            "EdtmWnd",      "EspdWnd",    "FontWnd",    "EfftWnd",      "BevelWnd", "OnAirWnd",
            "ImgAdjWnd",    "FontSubWnd", "OutAniWnd",  "ShapeTypeWnd", "AnimWnd",  "TshdWnd",
            "BkgrWnd",      "BshdWnd",    "FmapWnd",    "ObjAnimWnd",   "PgctWnd",  "VideoWnd",
            "VshdWnd",      "DeftWnd",    "BsndWnd",    "LinkWnd",      "PrintWnd", "GifAdjWnd",
            "PrtPrevWnd",   "GrupNavWnd", "ObjListWnd",
        };
        for (int i = 0; i < kPanelCount; i++) {
            SCOPED_TRACE(order[i]);
            ASSERT_NE(PanelWindows[i], 0u);
            EXPECT_EQ(ClassOf(PanelWindows[i]), order[i]);
            EXPECT_FALSE(IsWindowVisible(PanelWindows[i]));
        }
        // The toolbar is no window of its own but a second name for this slot.
        EXPECT_EQ(ToolbarWindow, PanelWindows[kPanelProgWnd]);
        struct Place {
            PanelIndex panel;
            RECT rect;
        };
        // The rectangles are in main client coordinates with right and bottom one past the last
        // pixel. PgtpWnd covers the same strip as PgifWnd and PageAttrWnd together, from 0 to 729
        // across and 73 to 145 down, so overlapping entries are intended.
        const Place places[] = {
            {kPanelProgWnd, {0, 0, 729, 36}},         {kPanelTaskWnd, {0, 36, 729, 72}},
            {kPanelLayerWnd, {730, 0, 1016, 72}},     {kPanelPgifWnd, {0, 73, 145, 145}},
            {kPanelPageAttrWnd, {146, 73, 729, 145}}, {kPanelPgtpWnd, {0, 73, 729, 145}},
            {kPanelPageWnd, {730, 73, 1016, 722}},    {kPanelEfftWnd, {0, 146, 730, 648}},
            {kPanelFshdWnd, {0, 650, 729, 722}},      {kPanelBevelWnd, {730, 271, 1016, 721}},
        };
        for (const Place &p : places) {
            SCOPED_TRACE(ClassOf(PanelWindows[p.panel]));
            RECT r = RectInMain(PanelWindows[p.panel]);
            EXPECT_EQ(r.left, p.rect.left);
            EXPECT_EQ(r.top, p.rect.top);
            EXPECT_EQ(r.right, p.rect.right);
            EXPECT_EQ(r.bottom, p.rect.bottom);
        }
        // Pop-ups are owned by the main window.
        EXPECT_EQ(GetParent(PanelWindows[kPanelRBEditWnd]), MainWindow);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(PanelWindows[kPanelRBEditWnd], GWL_STYLE)) & WS_CHILD,
                  0u);

        ASSERT_NE(EditCanvasWindow, 0u);
        EXPECT_EQ(ClassOf(EditCanvasWindow), "MainEdit");
        char title[32] = {};
        GetWindowTextA(EditCanvasWindow, title, sizeof title);
        EXPECT_STREQ(title, "Edit Window");
        RECT canvas = RectInMain(EditCanvasWindow);
        // The canvas covers 45 to 685 across and 157 to 637 down. The mouse test below subtracts
        // this same corner from the forwarded positions.
        EXPECT_EQ(canvas.left, 45);
        EXPECT_EQ(canvas.top, 157);
        EXPECT_EQ(canvas.right - canvas.left, 640);
        EXPECT_EQ(canvas.bottom - canvas.top, 480);
        EXPECT_FALSE(IsWindowVisible(EditCanvasWindow));
        EXPECT_EQ(MainWindowPainted, 0);
    });
    At(2000, [] {
        // By now the splash is over and these four are visible, while the page panel waits until
        // it is needed.
        for (PanelIndex shown : {kPanelProgWnd, kPanelTaskWnd, kPanelPgifWnd, kPanelLayerWnd})
            EXPECT_TRUE(IsWindowVisible(PanelWindows[shown]));
        EXPECT_FALSE(IsWindowVisible(PanelWindows[kPanelPageWnd]));
        EXPECT_TRUE(IsWindowVisible(EditCanvasWindow));
        // The canvas paints black.
        POINT centre{320, 240};
        // The pixel is read from the screen, so the canvas position has to be converted first.
        ClientToScreen(EditCanvasWindow, &centre);
        EXPECT_EQ(TestScreenPixel(centre.x, centre.y), 0u);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(MainWindowRun, SplashIsBlackWithTheLogoInTheMiddle) {
    Start();
    // This time lies between the unpainted window at 100 and the visible bars at 2000, while the
    // splash is up.
    At(500, [] {
        auto pixel = [](int x, int y) {
            POINT p{x, y};
            ClientToScreen(MainWindow, &p);
            return TestScreenPixel(p.x, p.y);
        };
        // The logo is centred in the client area of 1016 by 722, not on the screen or in the outer
        // frame.
        int left = (1016 - kTestSplashWidth) / 2, top = (722 - kTestSplashHeight) / 2;
        EXPECT_EQ(pixel(left, top), kTestSplashColour);
        // The last pixel inside is at width - 1 and height - 1. Together with the black pixels one
        // step outside to the left and right, this fixes both the width and the horizontal place
        // of the logo.
        EXPECT_EQ(pixel(left + kTestSplashWidth - 1, top + kTestSplashHeight - 1), kTestSplashColour);
        EXPECT_EQ(pixel(left - 1, top), 0u);
        EXPECT_EQ(pixel(left + kTestSplashWidth, top), 0u);
        EXPECT_EQ(pixel(3, 3), 0u);
        EXPECT_EQ(pixel(1012, 718), 0u);
        // The notice is placed relative to the logo, so it moves along when the logo's size
        // changes.
        EXPECT_EQ(DataCreationNoticeX, left + 88);
        EXPECT_EQ(DataCreationNoticeBottom, top + kTestSplashHeight + 112);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(MainWindowRun, MouseGoesToTheCanvasWithNegativePositionsKeptAndAFreeClickDeselects) {
    Start();
    At(2000, [] {
        HWND main = Main();
        TestRecordMessages(true);
        // 65535 is one pixel left of the client area.
        SendMessageA(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(65535, 200));
        std::vector<RecordedMsg> got = TestTakeRecordedMessages(EditCanvasWindow);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].msg, UINT(WM_LBUTTONDOWN));
        // The canvas gets the position relative to its own corner: -1 - 45 = -46 and 200 - 157 =
        // 43. The cast to short brings the sign back.
        EXPECT_EQ(static_cast<short>(LOWORD(got[0].lp)), -1 - 45);
        EXPECT_EQ(static_cast<short>(HIWORD(got[0].lp)), 200 - 157);
        // The remembered press is in canvas coordinates too, with the sign kept.
        EXPECT_EQ(LastButtonDownPoint.x, -46);
        EXPECT_EQ(MainLeftButtonDown, 1);
        // The canvas took the press, so its release would be relayed there; the releases below
        // are free ones, outside a canvas press.
        EXPECT_EQ(CanvasButtonDown, 1);
        CanvasButtonDown = 0;

        SelectionCount = 2;
        CurrentMainPanel = PanelWindows[kPanelColorWnd];
        // The point (900, 700) lies outside the canvas, which ends at 685 and 637, so this is a
        // click on free space. Whether it drops the selection depends on the current panel alone,
        // as the same release is sent twice.
        SendMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(900, 700));
        EXPECT_EQ(SelectionCount, 2); // the colour panel keeps its selection
        CurrentMainPanel = PanelWindows[kPanelPageWnd];
        SendMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(900, 700));
        EXPECT_EQ(SelectionCount, 0);
        EXPECT_EQ(MainLeftButtonDown, 0);
        // The panel was set by hand, so it is cleared before the program closes.
        CurrentMainPanel = 0;
        TestRecordMessages(false);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(MainWindowRun, KeysGoToTheCanvasOrWhilePlayingToTheLiveControlPanel) {
    Start();
    // "true" is a command that exits at once with success, so pressing F1 starts no real viewer.
    // The usual one is set again after the run.
    SetHelpViewer("true");
    At(2000, [] {
        HWND main = Main();
        TestRecordMessages(true);
        SendMessageA(main, WM_KEYDOWN, 'A', 0);
        SendMessageA(main, WM_KEYDOWN, VK_F1, 0); // opens help instead
        std::vector<RecordedMsg> canvas = TestTakeRecordedMessages(EditCanvasWindow);
        // Two keys were sent and one arrived: the main window handles F1 itself and does not pass
        // it on.
        ASSERT_EQ(canvas.size(), 1u);
        EXPECT_EQ(canvas[0].wp, WPARAM('A'));

        TestRecordMessages(true);
        // The flag is on only for the two sends. F1 now goes to the control panel like any other
        // key, so playing is tested before help. It must be off again before PostClose, or the
        // close would be put off.
        PlayingFlag = 1;
        SendMessageA(main, WM_KEYDOWN, VK_F1, 0);
        SendMessageA(main, WM_CHAR, 'b', 0);
        PlayingFlag = 0;
        // Called without a window this returns the messages of all windows, so they are counted by
        // handle. Each comparison adds 1 or 0.
        std::vector<RecordedMsg> all = TestTakeRecordedMessages();
        int toCanvas = 0, toControl = 0;
        for (const RecordedMsg &m : all) {
            toCanvas += m.hwnd == EditCanvasWindow;
            toControl += m.hwnd == PanelWindows[kPanelOAControlWnd];
        }
        EXPECT_EQ(toCanvas, 0);
        EXPECT_EQ(toControl, 2);
        TestRecordMessages(false);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    SetHelpViewer("xdg-open");
}

// Closing while a document plays must not pull the windows from under the nested play loop:
// the close asks the loop to stop and happens when the loop posts it again.
TEST_F(MainWindowRun, CloseWhilePlayingStopsThePlayFirstAndClosesWhenItEnds) {
    Start();
    At(2000, [] {
        HWND main = Main();
        PlayingFlag = 1;
        AnswerCloseQuestions();
        // SendMessage returns only after the close has been handled, so the flags can be read on
        // the next line.
        SendMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_TRUE(IsWindow(main));
        // The stop is requested as if key 27 had been pressed, through the same variables a play
        // loop watches. CloseWhenPlayEnds keeps the close itself for later.
        EXPECT_EQ(BreakPending, 1);
        EXPECT_EQ(BreakKey, 27);
        EXPECT_EQ(AdvanceKey, 27);
        EXPECT_EQ(PlayStopRequested, 1);
        EXPECT_EQ(CloseWhenPlayEnds, 1);
        // The play loop has unwound.
        PlayingFlag = 0;
        // This stands in for the close that the play loop posts when it ends. With the playing
        // flag off it now goes through.
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(Main(), 0u);
    // The request is used up by the close; if it stayed set, the end of a later play would close
    // the program.
    EXPECT_EQ(CloseWhenPlayEnds, 0);
}

} // namespace
