// The dialog manager: templates in dialog units, modal loops, the keyboard interface,
// item helpers and the test hooks that answer dialogs.
#include <cstring>
#include <vector>

#include "tests/platform/user/dialog_test_util.h"
#include "platform/user/rect.h"

using namespace dlgtest;

namespace {

// Runs one form, modal and modeless, through the dialog manager and checks focus, commands,
// results and item helpers. FormProc writes what it sees to the global g_form, and the tests read
// that after the dialog has ended. A modal call does not return until the dialog ends, so the
// input for it must be queued beforehand with RunLater or TestQueueDialogAnswer; keyboard tests
// use the modeless copy and drive it directly. SetUp clears the log and registers both templates,
// which the tests then open by name.
enum { kName = 101, kCheck = 102, kRadio1 = 103, kRadio2 = 104, kLabel = 105 };

// The order of the items is the tab order, and the tests depend on it. The label stands right
// before the edit so that its mnemonic leads there. WS_GROUP on radio 1 and on OK closes the radio
// group after radio 2, which has no tab stop of its own.
const DialogItemTemplate kFormItems[] = {
    {"STATIC", "&Name:", WS_VISIBLE, 0, 7, 8, 30, 8, kLabel},
    {"EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 0, 40, 6, 100, 12, kName},
    {"BUTTON", "&Check", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 24, 80, 10, kCheck},
    {"BUTTON", "Radio &1", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 7, 38, 60, 10,
     kRadio1},
    {"BUTTON", "Radio &2", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 7, 50, 60, 10, kRadio2},
    {"BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 40, 75, 50, 14, IDOK},
    {"BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 100, 75, 50, 14, IDCANCEL},
};
// There is no WS_VISIBLE here: the modal loop shows the dialog itself after WM_INITDIALOG, which
// lets a dialog that ends there stay unseen.
const DialogTemplateDef kForm = {"TestForm",
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                 0,
                                 10,
                                 10,
                                 180,
                                 100,
                                 "Form",
                                 "MS Sans Serif",
                                 8,
                                 kFormItems,
                                 int(std::size(kFormItems))};
// Same items, but visible from the start, since nothing shows a modeless dialog later, and without
// DS_SETFONT, so it is laid out in the default dialog font.
const DialogTemplateDef kFormModeless = {"TestFormModeless",
                                         WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME,
                                         0,
                                         10,
                                         10,
                                         180,
                                         100,
                                         "Form",
                                         nullptr,
                                         0,
                                         kFormItems,
                                         int(std::size(kFormItems))};

// What the form's procedure saw.
struct FormLog {
    std::string name;
    UINT check = 0;
    UINT radio2 = 0;
    // Starts as true so that the test's check for false passes only if WM_INITDIALOG really ran
    // and found the owner disabled.
    bool ownerEnabledInside = true;
    // Set by the test before it opens the dialog; while it is 0 the procedure skips the check of
    // the owner.
    HWND owner = 0;
    int initDialogs = 0;
    // The wParam of WM_INITDIALOG, the control that is to get the focus.
    WPARAM initFocus = 0;
    std::vector<int> commands;
};
// Global because a dialog procedure is a plain function without a context of its own. It must be
// reset between dialogs, or commands from an earlier one would still be in the list.
FormLog g_form;

INT_PTR CALLBACK FormProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        g_form.initDialogs++;
        g_form.initFocus = wp;
        // With radio 1 checked from the start, Tab has a checked button to land on when it enters
        // the group.
        CheckRadioButton(dlg, kRadio1, kRadio2, kRadio1);
        if (g_form.owner)
            g_form.ownerEnabledInside = IsWindowEnabled(g_form.owner) != 0;
        // TRUE leaves it to the dialog manager to focus the control named in wParam; FALSE would
        // mean the procedure had set the focus itself.
        return TRUE;
    case WM_COMMAND:
        // Controls also send other notifications as WM_COMMAND, such as an edit reporting a
        // change. Without this filter they would land in the list and break the tests that expect
        // exactly one command.
        if (HIWORD(wp) != BN_CLICKED)
            return FALSE;
        g_form.commands.push_back(LOWORD(wp));
        if (LOWORD(wp) == IDOK) {
            char buf[64];
            // The controls are read before EndDialog, while the dialog certainly still exists.
            GetDlgItemTextA(dlg, kName, buf, sizeof buf);
            g_form.name = buf;
            g_form.check = IsDlgButtonChecked(dlg, kCheck);
            g_form.radio2 = IsDlgButtonChecked(dlg, kRadio2);
            // 42 for OK and 7 for Cancel differ from each other, from 0 and from -1, so the return
            // value of a modal call tells which way it ended.
            EndDialog(dlg, 42);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, 7);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

class Dialog : public DialogTest {
  protected:
    void SetUp() override {
        // The base fixture comes first, as registering templates needs the platform to be up.
        DialogTest::SetUp();
        g_form = FormLog{};
        RegisterDialogTemplate(&kForm);
        RegisterDialogTemplate(&kFormModeless);
    }
    // A modeless copy of the form, shown, for keyboard tables.
    HWND Modeless() {
        // The pump lets activation and first paint finish, so that a test finds the focus already
        // on the edit. The caller destroys the window.
        HWND d = CreateDialogParamA(0, "TestFormModeless", 0, FormProc, 0);
        TestPumpUntilIdle();
        return d;
    }
};

TEST_F(Dialog, ModalFormFilledByInputIsReadBackOnOk) {
    HWND owner = MakeOwner();
    g_form.owner = owner;
    // Queued before the blocking call below and run inside its modal loop. A failed ASSERT leaves
    // only this lambda, in which case the dialog is not ended by it.
    RunLater([] {
        HWND dlg = GetActiveWindow();
        ASSERT_EQ(GetFocus(), GetDlgItem(dlg, kName)); // WM_INITDIALOG returned TRUE
        ClickItem(dlg, kName);
        TestDialogTypeText("hello");
        TestDialogKey(VK_TAB); // to the check box
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kCheck);
        TestDialogKey(VK_SPACE);
        TestDialogKey(VK_TAB); // into the radio group, on its checked button
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadio1);
        // An arrow key moves within the radio group, and an auto radio button reached that way
        // becomes checked, which radio2 confirms after OK.
        TestDialogKey(VK_DOWN);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadio2);
        // The focus is on a radio button, so Enter presses the default button, OK; the procedure
        // then reads the controls and ends with 42.
        TestDialogKey(VK_RETURN);
    });
    INT_PTR r = DialogBoxParamA(0, "TestForm", owner, FormProc, 0);
    EXPECT_EQ(r, 42);
    EXPECT_EQ(g_form.name, "hello");
    EXPECT_EQ(g_form.check, UINT(BST_CHECKED));
    EXPECT_EQ(g_form.radio2, UINT(BST_CHECKED));
    EXPECT_FALSE(g_form.ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    // #32770 is the window class of dialogs, so this looks for a form left behind after the call
    // returned.
    EXPECT_EQ(FindWindowA("#32770", "Form"), HWND(0)); // destroyed
}

TEST_F(Dialog, InitDialogNamesTheFirstTabStopAndFocusSelectsTheEditText) {
    TestQueueDialogAnswer("testform", 3, [](HWND dlg) {
        EXPECT_EQ(g_form.initDialogs, 1);
        EXPECT_EQ(g_form.initFocus, WPARAM(GetDlgItem(dlg, kName)));
        SetDlgItemTextA(dlg, kName, "abcd");
        TestDialogKey(VK_TAB);
        TestDialogKey(VK_TAB);
        TestDialogKey(VK_TAB);
        TestDialogKey(VK_TAB);
        // Five tabs make a full round: check box, radio 1, OK, Cancel and back to the edit.
        // Arriving by Tab selects its whole text, so the selection runs from 0 to 4.
        TestDialogKey(VK_TAB); // round to the edit again
        ASSERT_EQ(GetFocus(), GetDlgItem(dlg, kName));
        DWORD from = 0, to = 0;
        SendDlgItemMessageA(dlg, kName, EM_GETSEL, WPARAM(&from), LPARAM(&to));
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(to, 4u);
    });
    // The fill ends nothing itself, so the queued result 3 is what the modal call returns.
    EXPECT_EQ(DialogBoxParamA(0, "TestForm", 0, FormProc, 0), 3);
}

TEST_F(Dialog, TabAndShiftTabFollowTheTemplateOrder) {
    HWND dlg = Modeless();
    ASSERT_NE(dlg, HWND(0));
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), kName);
    // The label and radio 2 have no tab stop and do not appear. After Cancel the order wraps to
    // the edit, and the final check box shows that it goes on from there.
    const int forward[] = {kCheck, kRadio1, IDOK, IDCANCEL, kName, kCheck};
    for (int id : forward) {
        TestDialogKey(VK_TAB);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
    const int backward[] = {kName, IDCANCEL, IDOK, kRadio1, kCheck};
    // Shift stays down for the whole loop, which starts from the check box the forward pass ended
    // on.
    TestDialogKeyDown(VK_SHIFT);
    for (int id : backward) {
        TestDialogKey(VK_TAB);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
    TestDialogKeyUp(VK_SHIFT);
    // Disabled and hidden controls are skipped.
    EnableWindow(GetDlgItem(dlg, kRadio1), FALSE);
    // With the focus on the check box, radio 1 is disabled, radio 2 has no tab stop and OK is
    // hidden, so a single Tab must reach Cancel.
    ShowWindow(GetDlgItem(dlg, IDOK), SW_HIDE);
    TestDialogKey(VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
    DestroyWindow(dlg);
}

TEST_F(Dialog, EnterPressesTheDefaultButtonAndEscCancels) {
    struct Case {
        int focusId;
        UINT key;
        int command;
    } cases[] = {
        {kName, VK_RETURN, IDOK},        // an edit does not want Enter: the default button
        {kCheck, VK_RETURN, IDOK},       // nor does a check box
        {IDCANCEL, VK_RETURN, IDCANCEL}, // a focused push button is the default
        {kName, VK_ESCAPE, IDCANCEL},    {IDOK, VK_ESCAPE, IDCANCEL},
    };
    for (const Case &c : cases) {
        // A fresh log for each case; otherwise the check for exactly one command would fail from
        // the second case on.
        g_form = FormLog{};
        HWND dlg = Modeless();
        SetFocus(GetDlgItem(dlg, c.focusId));
        TestDialogKey(c.key);
        ASSERT_EQ(g_form.commands.size(), 1u) << c.focusId << " " << c.key;
        EXPECT_EQ(g_form.commands[0], c.command) << c.focusId << " " << c.key;
        DestroyWindow(dlg);
    }
}

TEST_F(Dialog, DefaultButtonLookFollowsTheFocusAndDmSetDefIdMovesIt) {
    HWND dlg = Modeless();
    // The low four bits of a button's style hold its type, and 1 is BS_DEFPUSHBUTTON. The look is
    // thus read from the style, not from the screen.
    auto isDefault = [&](int id) { return (GetWindowLongA(GetDlgItem(dlg, id), GWL_STYLE) & 0xF) == 1; };
    // The low word carries the id and the high word DC_HASDEFID, which tells a real default from
    // an answer of 0.
    EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    EXPECT_TRUE(isDefault(IDOK));
    SetFocus(GetDlgItem(dlg, IDOK));
    TestDialogKey(VK_TAB); // onto Cancel
    EXPECT_TRUE(isDefault(IDCANCEL));
    EXPECT_FALSE(isDefault(IDOK));
    TestDialogKey(VK_TAB); // onto the edit: the dialog's default comes back
    EXPECT_TRUE(isDefault(IDOK));
    EXPECT_FALSE(isDefault(IDCANCEL));
    // The focus is on the edit, so no push button overrides the dialog's default. The look moves
    // at once, and the Enter below follows it to Cancel.
    SendMessageA(dlg, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_TRUE(isDefault(IDCANCEL));
    EXPECT_FALSE(isDefault(IDOK));
    TestDialogKey(VK_RETURN);
    ASSERT_EQ(g_form.commands.size(), 1u);
    EXPECT_EQ(g_form.commands[0], IDCANCEL);
    DestroyWindow(dlg);
}

TEST_F(Dialog, MnemonicsPressButtonsAndLabelsMoveToTheirControl) {
    HWND dlg = Modeless();
    SetFocus(GetDlgItem(dlg, IDOK));
    TestDialogKeyDown(VK_MENU);
    // The Cancel button's text has no ampersand, so C matches only "&Check". The mnemonic moves
    // the focus there and also clicks it.
    TestDialogKey('C'); // Alt+C: the check box
    TestDialogKeyUp(VK_MENU);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kCheck);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), UINT(BST_CHECKED));
    // The focused check box has no use for characters, so a mnemonic works without Alt. Checking
    // radio 2 clears radio 1, as both are in one group.
    TestDialogKey('2'); // plain key on a button: radio 2
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), UINT(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio1), UINT(BST_UNCHECKED));
    TestDialogKeyDown(VK_MENU);
    TestDialogKey('N'); // the label "&Name:" leads to the edit
    TestDialogKeyUp(VK_MENU);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kName);
    // The edit wants characters itself, so the same letter is no longer a mnemonic. Shift is not
    // held, which is why the text is a small n.
    TestDialogKey('N'); // in the edit a plain key is text
    EXPECT_EQ(ItemText(dlg, kName), "n");
    DestroyWindow(dlg);
}

TEST_F(Dialog, DialogUnitsMapWithTheFontsBaseUnits) {
    LONG units = GetDialogBaseUnits();
    // The base width is in the low word and the base height in the high word.
    int bx = LOWORD(units), by = HIWORD(units);
    // The default dialog font stands in for MS Sans Serif 8 pt, whose units are 6 x 13.
    EXPECT_EQ(bx, 6);
    EXPECT_EQ(by, 13);
    HWND dlg = Modeless();
    // Horizontal units scale by 6 / 4 and vertical ones by 13 / 8: 4 becomes 6, 40 becomes 60, 8
    // becomes 13 and 16 becomes 26.
    RECT r{4, 8, 40, 16};
    ASSERT_TRUE(MapDialogRect(dlg, &r));
    EXPECT_EQ(r.left, bx);
    EXPECT_EQ(r.top, by);
    EXPECT_EQ(r.right, 10 * bx);
    EXPECT_EQ(r.bottom, 2 * by);
    RECT client;
    GetClientRect(dlg, &client);
    // The template's size is that of the client area; the caption and frame come on top of it, so
    // GetClientRect is compared and not the window rectangle.
    RECT want{0, 0, 180, 100};
    MapDialogRect(dlg, &want);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
    // Items sit where their template puts them.
    RECT item;
    GetWindowRect(GetDlgItem(dlg, IDOK), &item);
    POINT o{0, 0};
    // Item rectangles come in screen coordinates. Subtracting the client origin leaves out the
    // caption and frame and gives the position the template speaks of.
    ClientToScreen(dlg, &o);
    // The OK button's template position and size as corners: 40 + 50 = 90 and 75 + 14 = 89.
    RECT okRect{40, 75, 90, 89};
    MapDialogRect(dlg, &okRect);
    EXPECT_EQ(item.left - o.x, okRect.left);
    EXPECT_EQ(item.top - o.y, okRect.top);
    EXPECT_EQ(item.right - item.left, MulDiv(50, bx, 4));
    RECT rs{0, 0, 1, 1};
    EXPECT_FALSE(MapDialogRect(GetDlgItem(dlg, IDOK), &rs)); // not a dialog
    DestroyWindow(dlg);
}

TEST_F(Dialog, QueuedAnswerRunsTheFillAndEndsWithItsResultUnlessTheFillEnded) {
    // Both answers match the same template without regard to case and are used up in the order
    // they were queued, one for each dialog opened.
    TestQueueDialogAnswer("TESTFORM", 5, [](HWND dlg) { SetDlgItemTextA(dlg, kName, "queued"); });
    TestQueueDialogAnswer("testForm", 5, [](HWND dlg) {
        SetDlgItemTextA(dlg, kName, "pressed");
        // This presses OK as a user would, so the procedure ends the dialog with 42 and the queued
        // result 5 is not used.
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(DialogBoxParamA(0, "TestForm", 0, FormProc, 0), 5);
    EXPECT_EQ(g_form.initDialogs, 1);
    // The first fill typed a name but pressed nothing. The dialog ended from outside, so the
    // procedure never read the edit.
    EXPECT_TRUE(g_form.name.empty());
    EXPECT_EQ(DialogBoxParamA(0, "TestForm", 0, FormProc, 0), 42);
    EXPECT_EQ(g_form.name, "pressed");
}

// Kept because the dialog is already gone when the recorded messages are searched; the handle
// picks out its own among those of all windows.
HWND g_endedDialog = 0;

// Ends the dialog before its loop has begun. lp is the last argument of DialogBoxParamA, passed on
// as the result, so the 33 given there comes back from the call.
INT_PTR CALLBACK EndsAtOnceProc(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        g_endedDialog = dlg;
        EndDialog(dlg, lp);
        return TRUE;
    }
    return FALSE;
}

TEST_F(Dialog, DialogEndedInInitDialogReturnsWithoutShowing) {
    HWND owner = MakeOwner();
    TestRecordMessages(true);
    EXPECT_EQ(DialogBoxParamA(0, "TestForm", owner, EndsAtOnceProc, 33), 33);
    bool shown = false;
    // WM_SHOWWINDOW with a wParam other than zero means the window is being shown; with zero it is
    // being hidden, which would not count.
    for (const RecordedMsg &m : TestTakeRecordedMessages())
        if (m.msg == WM_SHOWWINDOW && m.wp && m.hwnd == g_endedDialog)
            shown = true;
    TestRecordMessages(false);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(Dialog, WmQuitEndsTheModalLoopAndIsPostedAgain) {
    // The quit request arrives while the modal loop is running. That loop cannot act on it for the
    // whole program, so it ends the dialog and posts it again with the same code for the loop
    // outside.
    RunLater([] { PostQuitMessage(9); });
    EXPECT_EQ(DialogBoxParamA(0, "TestForm", 0, FormProc, 0), 0);
    MSG m;
    // If the dialog had swallowed the message the queue would be empty here, and the program's
    // main loop would never learn that it should stop.
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, 9u);
}

TEST_F(Dialog, CloseAsksForCancelAndDestroyWithoutEndDialogGivesMinusOne) {
    // WM_CLOSE does not end the dialog by itself: it becomes a Cancel command, and FormProc
    // answers that with EndDialog and 7.
    RunLater([] { SendMessageA(GetActiveWindow(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(DialogBoxParamA(0, "TestForm", 0, FormProc, 0), 7);
    ASSERT_EQ(g_form.commands.size(), 1u);
    EXPECT_EQ(g_form.commands[0], IDCANCEL);
    // Here the window goes away without EndDialog, so there is no result to return and the call
    // reports -1 instead of waiting on a dead window.
    RunLater([] { DestroyWindow(GetActiveWindow()); });
    EXPECT_EQ(DialogBoxParamA(0, "TestForm", 0, FormProc, 0), -1);
}

// A dialog procedure's return value says only whether it handled the message. The real answer goes
// through the window's result slot, except for a few messages such as WM_CTLCOLORSTATIC, whose
// return value is passed on directly.
INT_PTR CALLBACK ResultProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_USER + 5) {
        SetWindowLongA(dlg, DWL_MSGRESULT, -7);
        return TRUE;
    }
    if (msg == WM_USER + 6) {
        // The value needs 33 bits, so it comes through whole only if the slot is as wide as a
        // pointer. The 32-bit call above must instead extend the sign of -7.
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, LONG_PTR(0x123456789));
        return TRUE;
    }
    if (msg == WM_USER + 7)
        return TRUE; // handled, no result set
    if (msg == WM_CTLCOLORSTATIC)
        return INT_PTR(GetStockObject(BLACK_BRUSH)); // returned as it is
    (void)wp;
    return FALSE;
}

TEST_F(Dialog, HandledMessagesReturnTheStoredResult) {
    HWND dlg = CreateDialogParamA(0, "TestFormModeless", 0, ResultProc, 0);
    ASSERT_NE(dlg, HWND(0));
    EXPECT_EQ(SendMessageA(dlg, WM_USER + 5, 0, 0), -7);
    EXPECT_EQ(SendMessageA(dlg, WM_USER + 6, 0, 0), LRESULT(0x123456789));
    // The message before left 0x123456789 in the slot. Getting 0 here shows that the result is
    // cleared for each message and does not leak into the next.
    EXPECT_EQ(SendMessageA(dlg, WM_USER + 7, 0, 0), 0);
    EXPECT_EQ(SendMessageA(dlg, WM_CTLCOLORSTATIC, 0, 0), LRESULT(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(SendMessageA(dlg, WM_CTLCOLOREDIT, 0, 0), LRESULT(GetStockObject(WHITE_BRUSH))); // default
    DestroyWindow(dlg);
}

TEST_F(Dialog, TemplatesAreFoundByNameWithoutCaseAndByNumber) {
    // Static because the lookups below return this very address: the registry keeps the pointer
    // and makes no copy, so a template must live as long as it is registered.
    static const DialogTemplateDef numbered = {
        MAKEINTRESOURCEA(161), WS_CHILD, 0, 0, 0, 50, 20, nullptr, nullptr, 0, nullptr, 0};
    RegisterDialogTemplate(&numbered);
    EXPECT_EQ(FindDialogTemplate("testform"), &kForm);
    EXPECT_EQ(FindDialogTemplate("TESTFORM"), &kForm);
    EXPECT_EQ(FindDialogTemplate(MAKEINTRESOURCEA(161)), &numbered);
    // "#161" is the text form of number 161. Without the # the string is an ordinary name, and no
    // template is called that.
    EXPECT_EQ(FindDialogTemplate("#161"), &numbered);
    EXPECT_EQ(FindDialogTemplate("161"), nullptr);
    EXPECT_EQ(FindDialogTemplate(nullptr), nullptr);
    EXPECT_TRUE(UnregisterDialogTemplate("#161"));
    EXPECT_EQ(FindDialogTemplate(MAKEINTRESOURCEA(161)), nullptr);
}

TEST_F(Dialog, BadInputFailsCleanly) {
    HWND owner = MakeOwner();
    EXPECT_EQ(DialogBoxParamA(0, "NoSuchDialog", owner, FormProc, 0), -1);
    // The owner is disabled for a modal dialog, so a call that fails must leave it enabled or the
    // user could not reach it any more.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(DialogBoxIndirectParamA(0, nullptr, owner, FormProc, 0), -1);
    EXPECT_EQ(CreateDialogParamA(0, "NoSuchDialog", 0, FormProc, 0), HWND(0));
    // A handle that was valid once, to show that an owner destroyed earlier is refused and not
    // treated as having no owner.
    HWND stale = MakeOwner();
    DestroyWindow(stale);
    EXPECT_EQ(DialogBoxParamA(0, "TestForm", stale, FormProc, 0), -1);
    // A control class that does not exist fails the whole dialog.
    static const DialogItemTemplate badItems[] = {{"NoSuchClass", "", WS_VISIBLE, 0, 0, 0, 10, 10, 1}};
    static const DialogTemplateDef bad = {"Bad", WS_POPUP, 0, 0, 0, 50, 50, "", nullptr, 0, badItems, 1};
    // Creation fails only at the item, after the dialog window's own part, so this also covers
    // undoing a dialog that was half made.
    EXPECT_EQ(DialogBoxIndirectParamA(0, &bad, owner, FormProc, 0), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(EndDialog(owner, 1));
    EXPECT_FALSE(EndDialog(0, 1));
    EXPECT_EQ(GetNextDlgTabItem(stale, 0, FALSE), HWND(0));
    EXPECT_EQ(SendDlgItemMessageA(owner, 999, WM_USER, 0, 0), 0);
    EXPECT_FALSE(SetDlgItemTextA(owner, 999, "x"));
    EXPECT_FALSE(CheckDlgButton(owner, 999, BST_CHECKED));
    EXPECT_FALSE(IsDialogMessageA(owner, nullptr));
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetDlgItemTextA(owner, 999, buf, 4), 0u);
    // The control does not exist, yet the buffer becomes an empty string, so a caller that ignores
    // the 0 does not read what was there before.
    EXPECT_EQ(buf[0], 0);
}

TEST_F(Dialog, GetDlgItemTextTruncatesWithATerminatingZero) {
    HWND dlg = Modeless();
    SetDlgItemTextA(dlg, kName, "abcdef");
    char buf[8];
    // The filler shows which bytes are written: with size 4 there are three letters and the zero
    // in buf[3], and buf[4] must still be '#'.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(GetDlgItemTextA(dlg, kName, buf, 4), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], '#');
    // A size of 1 has room for the terminating zero alone, so nothing is copied and the length is
    // 0.
    EXPECT_EQ(GetDlgItemTextA(dlg, kName, buf, 1), 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(GetDlgItemTextA(dlg, kName, nullptr, 4), 0u);
    DestroyWindow(dlg);
}

TEST_F(Dialog, GetDlgItemIntTranslatesOnlyWholeNumbers) {
    HWND dlg = Modeless();
    // Blanks around a number are accepted, but anything else beside it fails the whole text, so
    // "12abc" gives 0 and not 12. The limits depend on the sign flag: 4294967295 is the largest
    // unsigned value and 2147483647 the largest signed one, while -2147483648 still fits and comes
    // back as 0x80000000.
    struct Case {
        const char *text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    } cases[] = {
        {"123", FALSE, 123, TRUE},
        {"  -45 ", TRUE, UINT(-45), TRUE},
        {"-45", FALSE, 0, FALSE},
        {"12abc", TRUE, 0, FALSE},
        {"", TRUE, 0, FALSE},
        {"abc", FALSE, 0, FALSE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
        {"2147483647", TRUE, 2147483647u, TRUE},
        {"2147483648", TRUE, 0, FALSE},
        {"-2147483648", TRUE, 0x80000000u, TRUE},
        {"- 5", TRUE, 0, FALSE},
    };
    for (const Case &c : cases) {
        SetDlgItemTextA(dlg, kName, c.text);
        // Neither TRUE nor FALSE, so the comparison below fails if the call does not write the
        // flag.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, kName, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // The flag decides how the same 32 bits are printed: as signed they give -17, while 4000000000
    // below is above the signed range and needs the unsigned form.
    SetDlgItemInt(dlg, kName, UINT(-17), TRUE);
    EXPECT_EQ(ItemText(dlg, kName), "-17");
    SetDlgItemInt(dlg, kName, 4000000000u, FALSE);
    EXPECT_EQ(ItemText(dlg, kName), "4000000000");
    // Set to TRUE first so that the missing control has to change it. The returned 0 alone could
    // also be a real number.
    BOOL ok = TRUE;
    EXPECT_EQ(GetDlgItemInt(dlg, 999, &ok, TRUE), 0u);
    EXPECT_FALSE(ok);
    // The flag pointer may be null when the caller does not need to tell a failure from 0.
    EXPECT_EQ(GetDlgItemInt(dlg, kName, nullptr, FALSE), 4000000000u);
    DestroyWindow(dlg);
}

TEST_F(Dialog, CheckRadioButtonChecksOneOfTheRange) {
    HWND dlg = Modeless();
    CheckDlgButton(dlg, kCheck, BST_CHECKED);
    EXPECT_TRUE(CheckRadioButton(dlg, kRadio1, kRadio2, kRadio2));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio1), UINT(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), UINT(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), UINT(BST_CHECKED)); // outside the range
    // First and last are given the wrong way round, which is refused as an empty range.
    EXPECT_FALSE(CheckRadioButton(dlg, kRadio2, kRadio1, kRadio1));
    // The search wraps inside the group: after radio 2 comes radio 1 again, since OK starts the
    // next group. TRUE as the last argument searches backwards.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, kRadio2), FALSE), GetDlgItem(dlg, kRadio1));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, kRadio1), TRUE), GetDlgItem(dlg, kRadio2));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, IDOK), FALSE), GetDlgItem(dlg, IDCANCEL));
    DestroyWindow(dlg);
}

TEST_F(Dialog, CentredDialogSitsInTheMiddleOfItsOwner) {
    HWND owner = MakeOwner(200, 100, 500, 400);
    // No items and no font: only the placement matters. DS_CENTER makes the position 0,0 in the
    // template irrelevant.
    static const DialogTemplateDef centred = {"Centred", WS_POPUP | WS_CAPTION | DS_CENTER | DS_MODALFRAME,
                                              0,         0,
                                              0,         100,
                                              50,        "c",
                                              nullptr,   0,
                                              nullptr,   0};
    TestQueueDialogAnswer("Centred", 1, [owner](HWND dlg) {
        RECT d, o;
        GetWindowRect(dlg, &d);
        GetWindowRect(owner, &o);
        // Centres are computed with integer halves on both sides, so an odd width or height can
        // shift them by a pixel.
        EXPECT_NEAR((d.left + d.right) / 2, (o.left + o.right) / 2, 1);
        EXPECT_NEAR((d.top + d.bottom) / 2, (o.top + o.bottom) / 2, 1);
        EXPECT_EQ(GetParent(dlg), owner);
    });
    // There is no dialog procedure at all; the dialog runs on default handling and the queued
    // answer ends it with 1.
    EXPECT_EQ(DialogBoxIndirectParamA(0, &centred, owner, nullptr, 0), 1);
}

} // namespace
