// Start-up and shut-down: the entry runs to its message loop and back, a single instance,
// the display check, the splash wait, the first-run question, the transition timing table
// and the resource pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/shell/main_window.h"
#include "core/document/doc_file.h"
#include "core/document/page_store.h"
#include "core/shell/resource_bitmaps.h"
#include "core/shell/startup.h"
#include "platform/gdi/gdi.h"
#include "platform/settings.h"
#include "platform/user/dialog.h"
#include "platform/user/display.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "core/files/image_file.h"
#include "platform/user/window_state.h"
#include "tests/core/program_run_fixture.h"
#include "tests/platform/user/window_list_util.h"

namespace {

// Each test calls Start, sets its actions with At, in milliseconds of the run, and then calls
// RunProgram, which returns when the program has ended. Whatever is to be seen of the running
// program must therefore be read inside an At action.
class Startup : public ProgramRunTest {};

TEST_F(Startup, RunsToItsLoopAndLeavesWithZeroWhenClosed) {
    Start();
    // Shows that the action really ran: an ASSERT inside the lambda leaves just the lambda, and an
    // action that never came would otherwise go unnoticed.
    bool sawWindow = false;
    At(2500, [&] {
        HWND main = Main();
        ASSERT_NE(main, 0u);
        sawWindow = true;
        char title[256] = {};
        GetWindowTextA(main, title, sizeof title);
        // The new document of the start is named Default.EDT in the edit folder.
        EXPECT_EQ(std::string(title), MainWindowTitle(DocumentPath));
        // The name has 11 letters, so finding it at length - 11 means that the path ends with it.
        EXPECT_EQ(std::string(DocumentPath).rfind("Default.EDT"), std::strlen(DocumentPath) - 11);
        EXPECT_TRUE(IsWindowVisible(main));
        EXPECT_TRUE(IsWindowVisible(EditCanvasWindow));
        EXPECT_EQ(MainWindowPainted, 1);
        // Without a close the message loop would go on and RunProgram would not return.
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(Main(), 0u);
    EXPECT_FALSE(IsWindow(EditCanvasWindow));
}

TEST_F(Startup, PictureFilterListsAreReadyOnceTheProgramRuns) {
    // The lists are globals and may still be filled from an earlier test in the same process;
    // cleared, they can only hold what this run writes.
    std::memset(PictureOpenFilterList, 0, sizeof PictureOpenFilterList);
    std::memset(PictureSaveFilterList, 0, sizeof PictureSaveFilterList);
    Start();
    std::string save, open;
    At(2500, [&] {
        save = PictureSaveFilterList;
        open = PictureOpenFilterList;
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(save, "BMP File|*.BMP|JPG File|*.JPG|PCX File|*.PCX|TGA File|*.TGA|TIF File|*.TIF|HDC File|*.HDC|");
    // Searching backwards from position 0 can match just at the start, so this compares the
    // beginning of the list and leaves the rest open.
    EXPECT_EQ(open.rfind("All Format|*.BMP;*.JPG;*.GIF;*.HDC;", 0), 0u);
}

TEST_F(Startup, SecondInstanceLeavesWithZeroAndLeavesTheFirstAlone) {
    Start();
    // A stand-in for the running copy: a top-level window of the main class.
    UnregisterClassA("Tavirex", PlatInstance());
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "Tavirex";
    // Registering a name that is already registered fails, which is why the class was unregistered
    // first.
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND first = CreateWindowExA(0, "Tavirex", "first", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, 0, 0,
                                 PlatInstance(), nullptr);
    ASSERT_NE(first, 0u);
    TestPumpUntilIdle();
    // Noted before the run, to show that the second instance leaves the activation as it was.
    HWND active = GetActiveWindow();
    // No close is scheduled: the run has to return by itself on finding the other window.
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(GetActiveWindow(), active);
    RECT r;
    GetWindowRect(first, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(FindWindowA("Tavirex", nullptr), first);
    // The window goes first, since a class with a living window cannot be unregistered.
    DestroyWindow(first);
    UnregisterClassA("Tavirex", PlatInstance());
}

// The running copy is another process: its main window is in the user's runtime folder.
TEST_F(Startup, CopyRunningInAnotherProcessMakesTheSecondLeaveAndACrashedOneDoesNot) {
    Start();
    TestResetDialogHooks();
    const std::string folder = plat::Settings().runtimeDir;
    int live = winlist::LiveOtherProcess();
    // The list stands for a running copy: it carries the id and start stamp of a process that is
    // alive and names a window of the main class.
    ASSERT_TRUE(
        winlist::WriteList(folder, live, plat::ProcessStartStamp(live), {{"Tavirex", "Orvane Tavirex"}}));
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_FALSE(IsWindow(Main())) << "no window of our own was made";
    EXPECT_EQ(TestMessageBoxCount(), 0);
    // Left in place, this list would make the second run leave as well.
    std::remove(winlist::ListPath(folder, live).c_str());

    // Same list, but under the id of a process that has ended. Its stamp is borrowed from the live
    // one. The run must start normally and clear the stale list away.
    int crashed = winlist::EndedProcess();
    ASSERT_TRUE(
        winlist::WriteList(folder, crashed, plat::ProcessStartStamp(live), {{"Tavirex", "Orvane Tavirex"}}));
    bool sawWindow = false;
    At(2500, [&] {
        sawWindow = Main() != 0;
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(sawWindow);
    EXPECT_FALSE(winlist::ListExists(folder, crashed));
}

TEST_F(Startup, UnreadableMessageTableIsReportedInPlainWordsAndStartGoesOn) {
    struct Case {
        const char *name;
        bool remove; // else emptied
        const char *reason;
    } cases[] = {
        {"missing", true, "No such file or directory"},
        {"empty", false, "holds no messages"},
    };
    // Every case is a whole run of its own: the table is spoilt before Start, and TestStop ends
    // the run so that the next can start.
    for (const Case &c : cases) {
        if (c.remove)
            std::filesystem::remove(folder_ + "/SYS/SYSMSG.TXT");
        else
            WriteTextFile(folder_ + "/SYS/SYSMSG.TXT", "");
        Start();
        TestResetDialogHooks();
        // The answer is queued before the run because nobody is there to press the button.
        TestQueueMessageBoxAnswer(IDOK);
        MessageBoxRecord report;
        bool started = false;
        At(2500, [&] {
            // Copied before the close, whose own question would take its place as the last message
            // box.
            report = TestLastMessageBox();
            started = IsWindowVisible(Main()) && IsWindowVisible(EditCanvasWindow);
            PostClose();
        });
        // The capture has to enclose the whole run; fetching the text below ends it, so the two
        // calls belong together in each pass.
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunProgram(), 0) << c.name;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(started) << c.name;
        EXPECT_NE(report.text.find("SYSMSG.TXT"), std::string::npos) << c.name << ": " << report.text;
        EXPECT_NE(report.text.find(c.reason), std::string::npos) << c.name << ": " << report.text;
        EXPECT_EQ(report.caption, "Orvane Tavirex") << c.name;
        // The same text must reach the error output too, not just the message box.
        EXPECT_NE(said.find(report.text), std::string::npos) << c.name << ": " << said;
        TestStop();
    }
    // With the table in place nothing is said.
    std::string messages;
    // Each line carries its own index, counted from 0, so a text such as "message 174" tells which
    // entry was used.
    for (int i = 0; i < 252; i++)
        messages += "message " + std::to_string(i) + "\r\n";
    WriteTextFile(folder_ + "/SYS/SYSMSG.TXT", messages);
    Start();
    TestResetDialogHooks();
    // Starts at -1, so an action that never ran cannot pass for a count of 0.
    int boxesBeforeClose = -1;
    At(2500, [&] {
        boxesBeforeClose = TestMessageBoxCount();
        PostClose(); // the close asks its own question
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(boxesBeforeClose, 0);
}

TEST_F(Startup, DisplayNarrowerThan640EndsWithItsMessageAndMinusOne) {
    // The mode is set before Start, so the program finds the narrow display from its beginning.
    options.mode = {600, 480, 32};
    Start();
    TestResetDialogHooks();
    TestQueueMessageBoxAnswer(IDOK);
    // The program gives up before its message loop, so no close is needed to get back here.
    EXPECT_EQ(RunProgram(), -1);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    MessageBoxRecord box = TestLastMessageBox();
    EXPECT_EQ(box.text, "message 174");
    EXPECT_EQ(box.caption, "message 175");
    // The check comes before the main window exists, so the box has no owner.
    EXPECT_EQ(box.owner, 0u);
    EXPECT_EQ(Main(), 0u);
}

TEST_F(Startup, DisplayOf800x600IsSwitchedTo1024AndRestoredAtExit) {
    options.mode = {800, 600, 32};
    Start();
    ASSERT_EQ(DisplayCurrentWidth(), 800);
    // The mode is restored before RunProgram returns, so the switched size has to be read during
    // the run.
    int widthWhileRunning = 0, heightWhileRunning = 0;
    At(2000, [&] {
        widthWhileRunning = DisplayCurrentWidth();
        heightWhileRunning = DisplayCurrentHeight();
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(widthWhileRunning, 1024);
    EXPECT_EQ(heightWhileRunning, 768);
    EXPECT_EQ(DisplayCurrentWidth(), 800);
    EXPECT_EQ(DisplayCurrentHeight(), 600);
}

// The splash ends after 1000 ms, or at once when a key or a mouse button is released;
// the canvas' start-up timer then shows the bars (once the main window repainted, which the
// canvas asks for 500 ms after its creation).
TEST_F(Startup, SplashEndsAtAReleaseOrAfterOneSecond) {
    struct Case {
        const char *what;
        std::function<void()> input; // given 300 ms after the start
        // At 700 ms the bars can be there only if the input ended the splash early; at 1100 ms the
        // 1000 ms limit has ended it in any case. A key that is pressed but held counts as no
        // input, hence false and then true.
        bool barsAt700;
        bool barsAt1100;
    };
    const Case cases[] = {
        {"no input", [] {}, false, true},
        {"a key pressed and released", [] { plat::InputKey('A', true), plat::InputKey('A', false); }, true,
         true},
        {"a right click",
         [] { plat::InputMouseButton(1, true, 300, 300), plat::InputMouseButton(1, false, 300, 300); }, true,
         true},
        {"a key pressed and held", [] { plat::InputKey('A', true); }, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        bool at700 = false, at1100 = false;
        At(300, c.input);
        // The visible panel window stands for the bars as a whole.
        At(700, [&] { at700 = IsWindowVisible(PanelWindows[kPanelProgWnd]); });
        At(1100, [&] {
            at1100 = IsWindowVisible(PanelWindows[kPanelProgWnd]);
            // Releases the key of the last case, so that no pass ends with it held down; for the
            // other cases it changes nothing.
            plat::InputKey('A', false);
            PostClose();
        });
        EXPECT_EQ(RunProgram(), 0);
        EXPECT_EQ(at700, c.barsAt700);
        EXPECT_EQ(at1100, c.barsAt1100);
        TestStop();
    }
    Start(); // the fixture stops what it started
}

TEST_F(Startup, WhatTheSplashCoveredIsRepaintedWhenTheBarsAppear) {
    Start();
    // Also what GetPixel returns on failure, so neither a failed read nor a missed action can pass
    // for black.
    COLORREF atLogo = CLR_INVALID;
    At(2500, [&] {
        // The main window's own pixels, wherever its children sit over them.
        HDC dc = GetDC(Main());
        // The middle of a 1016 x 722 area, the point (508, 361), where the logo stood during the
        // splash.
        atLogo = GetPixel(dc, 1016 / 2, 722 / 2);
        ReleaseDC(Main(), dc);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(atLogo, RGB(0, 0, 0)); // the class background, no longer the logo
}

TEST_F(Startup, SplashKeepsACloseAndAQuitThatArriveDuringItsWait) {
    struct Case {
        const char *what;
        std::function<void()> action;
        int exitCode;
        bool windowClosed; // a bare quit ends the loop and leaves the windows to the process end
    };
    const Case cases[] = {
        {"a close", [] { PostClose(); }, 0, true},
        {"a quit", [] { PostQuitMessage(7); }, 7, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        // 200 ms lies well inside the splash's wait of 1000 ms, so the wait itself meets the
        // message and has to pass it on instead of dropping it.
        At(200, c.action);
        EXPECT_EQ(RunProgram(), c.exitCode);
        // Compares two truths: after a close the main window must be gone, after a bare quit it
        // must still be there.
        EXPECT_EQ(Main() == 0, c.windowClosed);
        TestStop();
    }
    // Each pass has stopped its own run, so one more is started for the fixture to stop.
    Start();
}

TEST_F(Startup, FirstRunWithoutConfigurationOffersThePreferences) {
    // Without this file the program takes the start for its first one; it has to go before the run
    // begins.
    std::remove((folder_ + "/SYS/KELMORA.CFG").c_str());
    Start();
    TestResetDialogHooks();
    // Answering No leaves the preferences closed, so the question stays the one box before the
    // close.
    TestQueueMessageBoxAnswer(IDNO);
    int boxesBefore = -1;
    int boxesBeforeClose = -1;
    MessageBoxRecord box;
    // At 900 ms the splash still has 100 ms to go, and the question must not come up over it.
    At(900, [&] { boxesBefore = TestMessageBoxCount(); }); // still in the splash
    At(3000, [&] {
        boxesBeforeClose = TestMessageBoxCount();
        box = TestLastMessageBox();
        PostClose(); // the close asks its own questions
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(boxesBefore, 0);
    ASSERT_EQ(boxesBeforeClose, 1);
    EXPECT_EQ(box.text, "message 1");
    EXPECT_EQ(box.caption, "message 0");
    // The mask keeps the bits that choose the buttons, so an icon flag in the same value does not
    // disturb the comparison.
    EXPECT_EQ(box.flags & MB_TYPEMASK, UINT(MB_YESNO));
}

TEST_F(Startup, FirstStartWritesTheConfigurationAndPlayResolutionAndOpensPreferencesOnYes) {
    std::remove((folder_ + "/SYS/KELMORA.CFG").c_str());
    Start();
    TestResetDialogHooks();
    TestQueueMessageBoxAnswer(IDYES);
    bool preferencesShown = false;
    // The action runs with the dialog open and presses OK by sending the command the button would
    // send, so the preferences are accepted rather than cancelled.
    TestQueueDialogAnswer("DLG_SETPROGCONFIG", -5, [&](HWND dlg) {
        preferencesShown = true;
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    At(3000, [] { PostClose(); });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(preferencesShown);
    // 6760 bytes in three parts. The sizes are exact, so a field added to or dropped from what is
    // written fails here.
    EXPECT_EQ(std::filesystem::file_size(folder_ + "/SYS/KELMORA.CFG"), 256u + 6248u + 256u);
    EXPECT_EQ(std::filesystem::file_size(folder_ + "/SYS/System.PSI"), 572u);
    EXPECT_EQ(std::filesystem::file_size(folder_ + "/SYS/RCNT.LST"), 1024u);
}

TEST_F(Startup, WithAConfigurationNoQuestionIsAsked) {
    Start();
    TestResetDialogHooks();
    int boxesBeforeClose = -1;
    // 3000 ms is well past the splash, by which time a first run would have asked its question.
    At(3000, [&] {
        boxesBeforeClose = TestMessageBoxCount();
        PostClose(); // the close asks its own question
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(boxesBeforeClose, 0);
}

TEST_F(Startup, AFreshStartLeavesTheDocumentUnmodified) {
    Start();
    // Both flags are globals that an earlier test may have left set, so they are cleared before
    // the run; a 1 seen later comes from the start itself.
    PageModified = 0;
    DocumentModified = 0;
    bool checked = false;
    At(2500, [&] {
        checked = true;
        EXPECT_EQ(PageModified, 0) << "the next paint would store the page";
        EXPECT_EQ(DocumentModified, 0);
        // The radio groups still start at their first items.
        EXPECT_EQ(ViewGridMode, 0);
        EXPECT_EQ(AlignmentLineMode, 0);
        EXPECT_EQ(SelectObjectTypeMode, 0);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(checked);
}

// ---- Transition timing table ----------------------------------------------------------------

class StepDelayTableFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The table is a global shared by these tests. Zeroed, it tells three outcomes apart: 0
        // for entries left alone, 99 for entries the file did not reach, and other codes for
        // entries read.
        std::memset(&StepDelayTable, 0, sizeof StepDelayTable);
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tavirex_stepdlay_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/STEPDLAY.TXT";
    }
    void TearDown() override {
        std::error_code ec;
        // With an error code the removal reports a failure there instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(dir_, ec);
    }
    // Builds one line of the file: number, code, then ten pairs of step and delay. Line(1, 13, 30)
    // gives "001:013 30,0, 31,1," and so on up to "39,9". The differing values reveal a pair that
    // lands in the wrong place.
    static std::string Line(int n, int code, int base) {
        char text[256];
        std::snprintf(text, sizeof text, "%03d:%03d", n, code);
        std::string line = text;
        for (int s = 0; s < 10; s++)
            line += (s ? ", " : " ") + std::to_string(base + s) + "," + std::to_string(s);
        return line;
    }
    // The counterpart of Line: with the same code and base it expects exactly the values that Line
    // wrote.
    static void ExpectEntry(int i, uint32_t code, int base) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(StepDelayTable.code[i], code);
        for (int s = 0; s < 10; s++) {
            EXPECT_EQ(StepDelayTable.pairs[i][s].step, static_cast<uint32_t>(base + s));
            EXPECT_EQ(StepDelayTable.pairs[i][s].delay, static_cast<uint32_t>(s));
        }
    }
    // What an entry past the end of the file is given: code 99 and ten pairs of step 4 and delay
    // 0.
    static void ExpectMissing(int i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(StepDelayTable.code[i], 99u);
        for (int s = 0; s < 10; s++) {
            EXPECT_EQ(StepDelayTable.pairs[i][s].step, 4u);
            EXPECT_EQ(StepDelayTable.pairs[i][s].delay, 0u);
        }
    }
    std::string dir_, path_;
};

TEST_F(StepDelayTableFile, ShortFileGivesTheMissingEntriesCode99AndPairs4And0) {
    std::string text;
    // 150 lines for 200 entries, so 150 to 199 have to be filled in. The codes run from 0 to 53
    // and start over, and the steps reach 1499 in the last line.
    for (int i = 0; i < 150; i++)
        text += Line(i, i % 54, 10 * i) + "\n";
    WriteTextFile(path_, text);
    LoadStepDelayTableFile(path_.c_str());
    for (int i = 0; i < 150; i++)
        ExpectEntry(i, static_cast<uint32_t>(i % 54), 10 * i);
    for (int i = 150; i < 200; i++)
        ExpectMissing(i);
}

TEST_F(StepDelayTableFile, CrLfLinesReadAsPlainLines) {
    std::string text;
    // All 200 entries come from the file, so a carriage return that counted as a line of its own
    // would shift the entries, and 123 and 199 would not match.
    for (int i = 0; i < 200; i++)
        text += Line(i, 7, i) + "\r\n";
    WriteTextFile(path_, text);
    LoadStepDelayTableFile(path_.c_str());
    ExpectEntry(0, 7, 0);
    ExpectEntry(123, 7, 123);
    ExpectEntry(199, 7, 199);
}

TEST_F(StepDelayTableFile, LinesOf255FitAndLongerOnesGoOnAsTheNextLine) {
    std::string exact = Line(0, 12, 20);
    // Padded with blanks to 255 characters, the longest line that is still read in one piece.
    exact.append(255 - exact.size(), ' ');
    ASSERT_EQ(exact.size(), 255u);
    std::string longer = Line(1, 13, 30);
    // At 300 characters the line splits into 255, which hold all the values, and 45 blanks that
    // count as a line of their own.
    longer.append(300 - longer.size(), ' ');
    std::string tail = longer.substr(255);
    // Three lines in the file become four entries, which is why the last one is written as number
    // 3.
    std::string text = exact + "\n" + longer + "\n" + Line(3, 14, 40) + "\n";
    WriteTextFile(path_, text);
    LoadStepDelayTableFile(path_.c_str());
    ExpectEntry(0, 12, 20);
    ExpectEntry(1, 13, 30);
    // The rest of the long line (blanks only) is entry 2 and scans nothing.
    EXPECT_EQ(StepDelayTable.code[2], 0u);
    ExpectEntry(3, 14, 40);
    ExpectMissing(4);
}

TEST_F(StepDelayTableFile, RunningNumberIsIgnoredAndAMismatchKeepsWhatCameBefore) {
    // Entry 2 is given values beforehand, so that the ones its faulty line does not reach can be
    // recognised afterwards.
    StepDelayTable.code[2] = 5;
    StepDelayTable.pairs[2][1] = {77, 66};
    std::string text = "999:012 20,0, 18,0, 16,0, 14,0, 12,0, 10,0, 8,0, 6,0, 4,0, 2,0\n"
                       "\n"
                       "001:-03 9,1; 8,2\n"
                       "7:8 -1,+2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\n";
    WriteTextFile(path_, text);
    LoadStepDelayTableFile(path_.c_str());
    // Whatever number the line carries, it fills entry 0.
    EXPECT_EQ(StepDelayTable.code[0], 12u);
    // The steps fall from 20 to 2 by twos, just as the line lists them.
    for (int s = 0; s < 10; s++)
        EXPECT_EQ(StepDelayTable.pairs[0][s].step, static_cast<uint32_t>(20 - 2 * s));
    // An empty line changes nothing.
    EXPECT_EQ(StepDelayTable.code[1], 0u);
    // A ';' where a ',' belongs: code and the first pair are read, the rest stays.
    EXPECT_EQ(static_cast<int32_t>(StepDelayTable.code[2]), -3);
    EXPECT_EQ(StepDelayTable.pairs[2][0].step, 9u);
    EXPECT_EQ(StepDelayTable.pairs[2][0].delay, 1u);
    // The line breaks off at the ';' after "9,1", so the second pair still holds the 77 and 66
    // from above.
    EXPECT_EQ(StepDelayTable.pairs[2][1].step, 77u);
    EXPECT_EQ(StepDelayTable.pairs[2][1].delay, 66u);
    // Blanks may be missing; signs are read.
    EXPECT_EQ(StepDelayTable.code[3], 8u);
    // The fields are unsigned, so a negative step is kept as its bit pattern and has to be cast
    // back to read -1.
    EXPECT_EQ(static_cast<int32_t>(StepDelayTable.pairs[3][0].step), -1);
    EXPECT_EQ(StepDelayTable.pairs[3][0].delay, 2u);
    // The line holds exactly twenty values after its code, so the last delay is the final 20.
    EXPECT_EQ(StepDelayTable.pairs[3][9].delay, 20u);
}

TEST_F(StepDelayTableFile, MissingFileLeavesTheTableAsItIs) {
    StepDelayTable.code[5] = 42;
    LoadStepDelayTableFile((dir_ + "/NONE.TXT").c_str());
    EXPECT_EQ(StepDelayTable.code[5], 42u);
    // Still 0 and not 99: a short file has its missing entries filled in, but a file that cannot
    // be found touches nothing.
    EXPECT_EQ(StepDelayTable.code[150], 0u);
}

// ---- Resource pictures ----------------------------------------------------------------------

class ResourcePictures : public ProgramRunTest {
  protected:
    // These tests call the loaders directly and never RunProgram, so the program's folders are set
    // up here, after Start.
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        InitProgramFolders();
    }
    // Reads one pixel by selecting the bitmap into a memory context. The old bitmap is selected
    // back before the context goes, so the caller can delete its own. The result is 0xRRGGBB,
    // turned round from the COLORREF; a point outside the bitmap comes out as 0xFFFFFF.
    static uint32_t PixelOf(HBITMAP bitmap, int x, int y) {
        HDC screen = GetDC(0);
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(memory, bitmap);
        COLORREF c = GetPixel(memory, x, y);
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(0, screen);
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
};

TEST_F(ResourcePictures, ResourceNameLoadsTheFileOfTheResFolder) {
    HBITMAP logo = LoadResourceBitmap("PROGLOGO");
    ASSERT_NE(logo, 0u);
    BITMAP bm{};
    ASSERT_NE(GetObjectA(logo, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, kTestSplashWidth);
    EXPECT_EQ(bm.bmHeight, kTestSplashHeight);
    EXPECT_EQ(PixelOf(logo, 5, 5), kTestSplashColour);
    DeleteObject(logo);
    // An unknown name and a null name both give 0 rather than a bitmap, so callers have to test
    // the result.
    EXPECT_EQ(LoadResourceBitmap("NOSUCHPICTURE"), 0u);
    EXPECT_EQ(LoadResourceBitmap(nullptr), 0u);
}

TEST_F(ResourcePictures, RowsAreReadBottomUpOrTopDown) {
    // Three rows of one pixel each: red, green, blue from the file's first row.
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        std::string path = folder_ + "/RES/ROWS.BMP";
        WriteTestBmp(path, 3, 3, 0);
        // Opened for update, because opening for writing would empty the file just made.
        FILE *f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        const uint8_t rows[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}}; // B, G, R
        for (int r = 0; r < 3; r++) {
            // The pixels start after 14 + 40 bytes of headers. A row of three pixels takes 9 bytes
            // and is padded to 12, so the rows begin at 54, 66 and 78.
            std::fseek(f, 54 + r * 12, SEEK_SET);
            std::fwrite(rows[r], 1, 3, f);
        }
        int32_t height = topDown ? -3 : 3;
        // The height stands at byte 22 of the file. A negative one means that the first row in the
        // file is the top row of the picture.
        std::fseek(f, 22, SEEK_SET);
        std::fwrite(&height, 4, 1, f);
        std::fclose(f);
        HBITMAP bitmap = LoadBitmapFile(path.c_str());
        ASSERT_NE(bitmap, 0u);
        // Red is the file's first row: the bottom one, y = 2, with height 3, and the top one, y =
        // 0, with height -3. Green is in the middle either way.
        EXPECT_EQ(PixelOf(bitmap, 0, topDown ? 0 : 2), 0xFF0000u);
        EXPECT_EQ(PixelOf(bitmap, 0, 1), 0x00FF00u);
        EXPECT_EQ(PixelOf(bitmap, 0, topDown ? 2 : 0), 0x0000FFu);
        DeleteObject(bitmap);
    }
}

TEST_F(ResourcePictures, FilesThatAreNotUncompressed24BitPicturesAreRefused) {
    std::string good = folder_ + "/RES/GOOD.BMP";
    WriteTestBmp(good, 4, 4, 0x123456);
    FILE *f = std::fopen(good.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Four pixels of 3 bytes make 12, which needs no padding, so the whole file is 54 + 48 = 102
    // bytes.
    std::vector<uint8_t> bytes(54 + 12 * 4);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> damage;
    };
    // Each case spoils one thing. The huge height becomes 0x40000004, and 12 times that wraps to
    // 48 in 32 bits, just the size of the real pixels, so the size has to be worked out in more
    // bits. The pixel offset of 200 lies past the 102 bytes, and cutting one byte leaves the last
    // row short.
    const Case cases[] = {
        {"32 bits a pixel", [](std::vector<uint8_t> &b) { b[28] = 32; }},
        {"compressed", [](std::vector<uint8_t> &b) { b[30] = 1; }},
        {"not BM", [](std::vector<uint8_t> &b) { b[0] = 'X'; }},
        {"cut short", [](std::vector<uint8_t> &b) { b.resize(b.size() - 1); }},
        {"no width", [](std::vector<uint8_t> &b) { b[18] = 0; }},
        {"huge height", [](std::vector<uint8_t> &b) { b[25] = 0x40; }},
        {"pixels past the end", [](std::vector<uint8_t> &b) { b[10] = 200; }},
        {"header only", [](std::vector<uint8_t> &b) { b.resize(20); }},
        {"information size wrapping past the pixels",
         [](std::vector<uint8_t> &b) {
             b[14] = 0xF8; // 14 + 0xFFFFFFF8 is 6 in 32 bits
             b[15] = b[16] = b[17] = 0xFF;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for every case, so the damage does not add up and a refusal belongs to the
        // one change named.
        std::vector<uint8_t> damaged = bytes;
        c.damage(damaged);
        std::string path = folder_ + "/RES/BAD.BMP";
        // Built from a range and not from a C string, so the zero bytes in the headers do not end
        // the text early.
        WriteTextFile(path, std::string(damaged.begin(), damaged.end()));
        EXPECT_EQ(LoadBitmapFile(path.c_str()), 0u);
    }
    // The undamaged file loads, so the refusals above come from the damage and not from the way
    // the file was made.
    HBITMAP ok = LoadBitmapFile(good.c_str());
    EXPECT_NE(ok, 0u);
    DeleteObject(ok);
}

} // namespace
