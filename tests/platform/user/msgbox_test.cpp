// Message boxes: queued answers, keyboard answers, layout, icons and beeps.
#include <string>

#include "platform/gdi/gdi_state.h"
#include "platform/user/window_state.h"
#include "tests/platform/user/dialog_test_util.h"

using namespace dlgtest;

namespace {

// MessageBoxA does not return until the box is answered, so each test arranges the answer first. A
// queued box answer returns without showing anything, a queued dialog answer runs a callback on
// the open box, and steps given to RunLater act from inside the box's own loop. Callbacks write to
// locals captured by reference, which the test checks after MessageBoxA returns. Tests that show
// several boxes with RunLater clear LaterSteps() between them, so a step left over cannot act on
// the next box.
class MsgBox : public DialogTest {};

TEST_F(MsgBox, QueuedAnswerReturnsAtOnceAndRecordsTheBox) {
    HWND owner = MakeOwner();
    // Answers are used in the order they were queued: the first box gets IDNO, the second
    // IDCANCEL.
    TestQueueMessageBoxAnswer(IDNO);
    TestQueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxA(owner, "Save changes?", "Tavirex", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    MessageBoxRecord r = TestLastMessageBox();
    EXPECT_EQ(r.text, "Save changes?");
    EXPECT_EQ(r.caption, "Tavirex");
    EXPECT_EQ(r.flags, UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(r.owner, owner);
    EXPECT_EQ(r.result, IDNO);
    EXPECT_TRUE(r.answeredByQueue);
    EXPECT_EQ(MessageBoxA(0, "second", nullptr, MB_OKCANCEL), IDCANCEL);
    // Boxes answered from the queue count as well, even though no window was created.
    EXPECT_EQ(TestMessageBoxCount(), 2);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(FindWindowA("#32770", nullptr), HWND(0)); // never shown
}

// Keys pressed inside the box's own loop, one step each.
struct KeyCase {
    const char *name;
    UINT type;
    std::vector<std::vector<UINT>> steps; // keys held together in one step (modifier first)
    int result;
};

TEST_F(MsgBox, KeysAnswerTheBox) {
    // Esc answers an OK box with OK and picks Cancel where there is one. Yes/No and
    // Abort/Retry/Ignore have no Cancel, so Esc does nothing there and a second step must give the
    // answer. Tab moves from the default Yes to No before Enter.
    const KeyCase cases[] = {
        {"ok-enter", MB_OK, {{VK_RETURN}}, IDOK},
        {"ok-esc", MB_OK, {{VK_ESCAPE}}, IDOK},
        {"okcancel-esc", MB_OKCANCEL, {{VK_ESCAPE}}, IDCANCEL},
        {"okcancel-enter", MB_OKCANCEL, {{VK_RETURN}}, IDOK},
        {"yesno-enter", MB_YESNO, {{VK_RETURN}}, IDYES},
        {"yesno-def2-enter", MB_YESNO | MB_DEFBUTTON2, {{VK_RETURN}}, IDNO},
        {"yesno-n", MB_YESNO, {{'N'}}, IDNO},
        {"yesno-alt-n", MB_YESNO, {{VK_MENU, 'N'}}, IDNO},
        {"yesno-esc-ignored", MB_YESNO, {{VK_ESCAPE}, {'Y'}}, IDYES},
        {"yesnocancel-esc", MB_YESNOCANCEL, {{VK_ESCAPE}}, IDCANCEL},
        {"yesnocancel-tab-enter", MB_YESNOCANCEL, {{VK_TAB}, {VK_RETURN}}, IDNO},
        {"retrycancel-r", MB_RETRYCANCEL, {{'R'}}, IDRETRY},
        {"abort-i", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {{VK_ESCAPE}, {'I'}}, IDIGNORE},
    };
    HWND owner = MakeOwner();
    for (const KeyCase &c : cases) {
        for (size_t i = 0; i < c.steps.size(); i++) {
            // The step runs after this loop has finished, so the lambda keeps its own copy of the
            // keys.
            std::vector<UINT> keys = c.steps[i];
            RunLater(
                [keys] {
                    // Holds down everything but the last key, which is then pressed and released
                    // while the others are down.
                    for (size_t k = 0; k + 1 < keys.size(); k++)
                        TestDialogKeyDown(keys[k]);
                    TestDialogKey(keys.back());
                    // Releases in reverse order. With Alt and N, k starts at 1, drops to 0 and
                    // releases Alt; with a single key the test 0 > 0 fails at once.
                    for (size_t k = keys.size() - 1; k-- > 0;)
                        TestDialogKeyUp(keys[k]);
                },
                UINT(10 * (i + 1)));
        }
        // The first step is due at 10 and the second at 20, so a box that Esc leaves open still
        // gets its answer.
        EXPECT_EQ(MessageBoxA(owner, "Question", "Box", c.type), c.result) << c.name;
        // Proves that the keys gave the answer and not a queued one.
        EXPECT_FALSE(TestLastMessageBox().answeredByQueue);
        EXPECT_TRUE(IsWindowEnabled(owner)) << c.name;
        LaterSteps().clear();
    }
}

TEST_F(MsgBox, ClickingAButtonAnswersAndTheOwnerIsHeldMeanwhile) {
    HWND owner = MakeOwner(50, 50, 700, 500);
    bool ownerEnabled = true;
    RECT box{}, ownerRect{};
    // This runs while MessageBoxA is waiting, the only time when the box exists and the owner is
    // disabled.
    RunLater([&] {
        HWND dlg = GetActiveWindow();
        ownerEnabled = IsWindowEnabled(owner);
        GetWindowRect(dlg, &box);
        GetWindowRect(owner, &ownerRect);
        ClickItem(dlg, IDNO);
    });
    EXPECT_EQ(MessageBoxA(owner, "Delete it?", "Confirm", MB_YESNO), IDNO);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Halving in whole pixels can shift either centre, hence the tolerance of 1.
    EXPECT_NEAR((box.left + box.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
    EXPECT_NEAR((box.top + box.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
}

// A timer of the owner that moves the focus to one of its children while the box is up
// must not take the keyboard from the box.
TEST_F(MsgBox, TheHeldOwnerAndItsChildrenCannotTakeTheFocus) {
    HWND owner = MakeOwner();
    HWND canvas = CreateWindowExA(0, "DlgTestOwner", "canvas", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, owner,
                                  0, 0, nullptr);
    ASSERT_NE(canvas, 0u);
    // Each of these keys must answer the OK box by itself: Enter, Esc, and Space on the focused
    // button.
    const UINT keys[] = {VK_RETURN, VK_ESCAPE, VK_SPACE};
    for (UINT key : keys) {
        // Starts as a value other than 0, so a refusal can be told from a step that never ran.
        HWND refusedChild = HWND(1), refusedOwner = HWND(1);
        bool focusInBox = false;
        RunLater([&] {
            HWND box = GetActiveWindow();
            refusedChild = SetFocus(canvas);
            refusedOwner = SetFocus(owner);
            // The focus may be on the box itself or on a control inside it.
            focusInBox = GetFocus() == box || IsChild(box, GetFocus());
        });
        // Runs after the focus attempts, so the key reaches the box only if it kept the keyboard.
        RunLater([key] { TestDialogKey(key); }, 20);
        EXPECT_EQ(MessageBoxA(owner, "That page number is beyond the last page", "Box", MB_OK), IDOK) << key;
        EXPECT_EQ(refusedChild, 0u) << key;
        EXPECT_EQ(refusedOwner, 0u) << key;
        EXPECT_TRUE(focusInBox) << key;
        LaterSteps().clear();
    }
    // With the box gone the canvas takes the focus again.
    SetFocus(canvas);
    EXPECT_EQ(GetFocus(), canvas);
}

// Input goes into the queue without the harness pumping it, so the box's own loops take it.
void PressAt(int x, int y, bool down) {
    plat::InputMouseButton(0, down, x, y);
}

TEST_F(MsgBox, DraggingTheCaptionMovesTheBoxAndAClientDragDoesNot) {
    HWND owner = MakeOwner(50, 50, 700, 500);
    struct Case {
        const char *name;
        int grabX, grabY; // from the box's top left corner
        bool moves;
    } cases[] = {
        {"caption", 40, 10, true},
        {"client area", 40, 60, false},
    };
    for (const Case &c : cases) {
        RECT before{}, after{};
        POINT grab{};
        RunLater([&] {
            // Press, move and release are separate steps with growing delays, so that they reach
            // whichever loop the box is running at that moment. The grab point is taken from the
            // real position here, and the later steps read it by reference.
            GetWindowRect(GetActiveWindow(), &before);
            grab = POINT{before.left + c.grabX, before.top + c.grabY};
            PressAt(grab.x, grab.y, true);
        });
        RunLater([&] { plat::InputMouseMove(grab.x + 50, grab.y + 40); }, 20);
        RunLater([&] { PressAt(grab.x + 50, grab.y + 40, false); }, 30);
        RunLater(
            [&] {
                // The box must be measured before Enter, because it is gone once MessageBoxA
                // returns.
                GetWindowRect(GetActiveWindow(), &after);
                TestDialogKey(VK_RETURN);
            },
            40);
        EXPECT_EQ(MessageBoxA(owner, "Move me", "Box", MB_OK), IDOK) << c.name;
        // The mouse moves by 50 and 40 in both cases; only the grab on the caption passes that on
        // to the box.
        int dx = c.moves ? 50 : 0, dy = c.moves ? 40 : 0;
        EXPECT_EQ(after.left, before.left + dx) << c.name;
        EXPECT_EQ(after.top, before.top + dy) << c.name;
        // An unchanged width shows that the box was moved and not stretched.
        EXPECT_EQ(after.right - after.left, before.right - before.left) << c.name;
        // The drag must have given up the mouse capture by the time the box closes.
        EXPECT_EQ(GetCapture(), 0u) << c.name;
        LaterSteps().clear();
    }
}

TEST_F(MsgBox, LongTextWrapsAndTheBoxSizesToIt) {
    std::string longText;
    // Makes 270 characters: ten words of 6 and thirty of 7, counting the spaces.
    for (int i = 0; i < 40; i++)
        longText += "word" + std::to_string(i) + " ";
    struct Seen {
        RECT box{};
        RECT ok{};
        RECT client{};
    };
    auto measure = [](const char *text, UINT type) {
        Seen s;
        // The callback measures the open box before IDOK closes it. It may write to s by reference
        // because MessageBoxA below returns before s goes out of scope.
        TestQueueDialogAnswer("MessageBox", IDOK, [&s](HWND dlg) {
            GetWindowRect(dlg, &s.box);
            GetClientRect(dlg, &s.client);
            GetWindowRect(GetDlgItem(dlg, IDOK), &s.ok);
        });
        EXPECT_EQ(MessageBoxA(0, text, "Size", type), IDOK);
        return s;
    };
    Seen shortBox = measure("Hi", MB_OK);
    Seen longBox = measure(longText.c_str(), MB_OK | MB_ICONINFORMATION);
    int shortW = shortBox.box.right - shortBox.box.left;
    int longW = longBox.box.right - longBox.box.left;
    EXPECT_GT(longW, shortW);
    // The limit comes to 496 pixels.
    EXPECT_LE(longW, 420 + 3 * 12 + 32 + 8); // wrapped: text at most 420 px wide
    // The box must be taller than 79 pixels.
    EXPECT_GT(longBox.box.bottom - longBox.box.top, 3 * 13 + 40);
    // The screen centre, and the button centred at the bottom.
    EXPECT_NEAR((longBox.box.left + longBox.box.right) / 2, 512, 1);
    EXPECT_NEAR((longBox.ok.left + longBox.ok.right) / 2, (longBox.box.left + longBox.box.right) / 2, 2);
    // The top of the button lies in the lower half of the box.
    EXPECT_GT(longBox.ok.top, longBox.box.top + (longBox.box.bottom - longBox.box.top) / 2);
}

TEST_F(MsgBox, IconsAreDrawnInTheirColours) {
    struct Case {
        UINT icon;
        int x, y; // inside the icon, off its glyph
        // Tests a pixel laid out as red, green and blue from the high byte down. 0xFF0000 passes
        // for the stop icon, since red is 0xFF and green 0; the exclamation icon needs both red
        // and green high, which is yellow.
        bool (*ok)(uint32_t);
    } cases[] = {
        {MB_ICONSTOP, 16, 3, [](uint32_t p) { return (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) < 0x40; }},
        {MB_ICONINFORMATION, 4, 16, [](uint32_t p) { return (p & 0xFF) > 0xC0 && (p >> 16) < 0x40; }},
        {MB_ICONQUESTION, 4, 16, [](uint32_t p) { return (p & 0xFF) > 0xC0 && (p >> 16) < 0x40; }},
        {MB_ICONEXCLAMATION, 10, 26, [](uint32_t p) { return (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0; }},
    };
    for (const Case &c : cases) {
        uint32_t pixel = 0;
        TestQueueDialogAnswer("MessageBox", IDOK, [&](HWND dlg) {
            // The box has to be painted before its pixel is read from the screen.
            TestPumpUntilIdle();
            // Adding 12 turns a point in the icon into one in the client area, so the stop icon is
            // read at (28, 15).
            POINT p{12 + c.x, 12 + c.y};
            ClientToScreen(dlg, &p);
            pixel = TestScreenPixel(p.x, p.y);
        });
        MessageBoxA(0, "Icon", "Icon", MB_OK | c.icon);
        EXPECT_TRUE(c.ok(pixel)) << std::hex << c.icon << " " << pixel;
    }
}

TEST_F(MsgBox, TaskModalBoxWithoutOwnerHoldsEveryWindow) {
    HWND a = MakeOwner(10, 10, 200, 200);
    HWND b = MakeOwner(300, 10, 200, 200);
    // Both start as true, so the test fails if the callback never runs.
    bool aEnabled = true, bEnabled = true;
    TestQueueDialogAnswer("MessageBox", IDOK, [&](HWND) {
        aEnabled = IsWindowEnabled(a);
        bEnabled = IsWindowEnabled(b);
    });
    // There is no owner to disable, so the system-modal flag has to hold both windows, and both
    // must be enabled again afterwards.
    EXPECT_EQ(MessageBoxA(0, "Insufficient memory1", "Error!", MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL), IDOK);
    EXPECT_FALSE(aEnabled);
    EXPECT_FALSE(bEnabled);
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_TRUE(IsWindowEnabled(b));
}

TEST_F(MsgBox, CodePageTextIsKeptAndStaleOwnerFails) {
    // Every byte but the space is above 0x7F, and the recorded text must match byte for byte.
    const char korean[] = "\xC7\xD1\xB1\xDB \xC5\xD8\xBD\xBA\xC6\xAE"; // CP949
    // Pumping paints the box, so the text also goes through drawing.
    TestQueueDialogAnswer("MessageBox", IDOK, [](HWND) { TestPumpUntilIdle(); });
    EXPECT_EQ(MessageBoxA(0, korean, korean, MB_OK), IDOK);
    EXPECT_EQ(TestLastMessageBox().text, korean);
    HWND gone = MakeOwner();
    DestroyWindow(gone);
    // A destroyed owner makes the call fail with 0 instead of showing a box without an owner.
    EXPECT_EQ(MessageBoxA(gone, "x", "y", MB_OK), 0);
    // No text, no caption and unknown bits: an OK box titled "Error".
    std::string caption;
    // The queued answer is IDCANCEL, but the WM_CLOSE sent by the callback ends the box first; the
    // IDOK below can come only from that close.
    TestQueueDialogAnswer("MessageBox", IDCANCEL, [&caption](HWND dlg) {
        char buf[64];
        GetWindowTextA(dlg, buf, sizeof buf);
        caption = buf;
        SendMessageA(dlg, WM_CLOSE, 0, 0); // Esc/close on an OK box answers OK
    });
    // The low four bits of 0xFF are 15, which names no set of buttons.
    EXPECT_EQ(MessageBoxA(0, nullptr, nullptr, 0xFF), IDOK);
    EXPECT_EQ(caption, "Error");
}

TEST_F(MsgBox, BoxesLeaveNoGdiObjectsBehind) {
    // The lock is held across all four counts, so the sum describes a single moment.
    auto live = [] {
        plat::PlatLock lock(plat::PlatMutex());
        return plat::Fonts().LiveCount() + plat::Brushes().LiveCount() + plat::Pens().LiveCount() +
               plat::DCs().LiveCount();
    };
    auto show = [](UINT icon) {
        // The box is fully painted before it closes, so objects made for drawing are included in
        // the comparison.
        TestQueueDialogAnswer("MessageBox", IDOK, [](HWND) { TestPumpUntilIdle(); });
        MessageBoxA(0, "Counting", "Count", MB_OKCANCEL | icon);
    };
    show(MB_ICONSTOP); // the controls make their shared brushes and fonts once
    size_t before = live();
    for (UINT icon : {MB_ICONSTOP, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONINFORMATION})
        show(icon);
    // Four more boxes, one for each icon, must add nothing to the total.
    EXPECT_EQ(live(), before);
}

TEST_F(MsgBox, OpeningABoxSoundsItsIconsBeepOrTheDefaultOne) {
    struct Case {
        UINT flags;
        // The expected sound is the icon part of the flags alone; button, default-button and
        // modality bits must not reach it. Without an icon it is MB_OK.
        UINT beep;
    } cases[] = {
        {MB_OK, MB_OK},
        {MB_YESNO, MB_OK},
        {MB_OK | MB_ICONHAND, MB_ICONHAND},
        {MB_YESNOCANCEL | MB_ICONQUESTION, MB_ICONQUESTION},
        {MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, MB_ICONEXCLAMATION},
        {MB_OK | MB_ICONASTERISK | MB_SYSTEMMODAL, MB_ICONASTERISK},
    };
    for (const Case &c : cases) {
        // The counter keeps running from case to case, so each one compares against its own start.
        int before = TestBeeps().messageBeeps;
        BeepRecord whenShown;
        // Copies the record while the box is still open, which ties the beep to the opening.
        TestQueueDialogAnswer("MessageBox", IDOK, [&whenShown](HWND) { whenShown = TestBeeps(); });
        MessageBoxA(0, "Sound", "Sound", c.flags);
        EXPECT_EQ(whenShown.messageBeeps, before + 1)
            << std::hex << c.flags << ": one beep, as the box opens";
        EXPECT_EQ(whenShown.lastType, c.beep) << std::hex << c.flags;
        // The total has not changed since then, so closing the box makes no sound.
        EXPECT_EQ(TestBeeps().messageBeeps, before + 1) << std::hex << c.flags;
    }
    // A box answered from the queue never opens, and stays silent.
    int before = TestBeeps().messageBeeps;
    TestQueueMessageBoxAnswer(IDOK);
    MessageBoxA(0, "Quiet", "Quiet", MB_OK | MB_ICONHAND);
    EXPECT_EQ(TestBeeps().messageBeeps, before);
}

TEST_F(MsgBox, BeepsAreCounted) {
    // 0xFFFFFFFF is counted like any other type.
    MessageBeep(0xFFFFFFFFu);
    MessageBeep(MB_ICONEXCLAMATION);
    // A tone has its own counter and fields, so the message beeps stay at 2 and the last type
    // stays that of the exclamation.
    Beep(440, 100);
    BeepRecord b = TestBeeps();
    EXPECT_EQ(b.messageBeeps, 2);
    EXPECT_EQ(b.lastType, UINT(MB_ICONEXCLAMATION));
    EXPECT_EQ(b.tones, 1);
    EXPECT_EQ(b.lastFrequency, 440u);
    EXPECT_EQ(b.lastMilliseconds, 100u);
}

} // namespace
