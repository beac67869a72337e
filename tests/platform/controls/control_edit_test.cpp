// EDIT: typing, limits, number-only and password fields, selection, double-byte text,
// notifications, text truncation and subclassing.
#include <cstring>

#include "tests/platform/controls/control_test_util.h"
#include "platform/user/clipboard.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/memory.h"

using namespace ctltest;

namespace {

// Types into EDIT controls and checks their text, selection, notifications and pixels. Most tests
// take a focused field with an empty log from Field, send characters with TestTypeText or keys
// with TestKey, and read the result back with Text and Sel. Positions are byte offsets, so a
// double-byte character counts as two and a line break as CR plus LF. Control characters stand for
// editing commands in typed text: \b is Backspace and \x01, \x03, \x16 and \x18 are Ctrl+A, C, V
// and X.
class Edit : public ControlTest {
  protected:
    // The focus must be set before typing, since keys go to the focused window. Gaining it sends
    // EN_SETFOCUS, which the closing Take throws away so that tests see only what they cause.
    HWND Field(DWORD style = ES_AUTOHSCROLL, const char *text = "", int id = 11) {
        HWND e = Make(WC_EDITA, text, style, 10, 10, 150, 22, id, WS_EX_CLIENTEDGE);
        SetFocus(e);
        TestPumpUntilIdle();
        Take();
        return e;
    }
    // Returns the start and the end, which is one past the last selected byte; equal values mean a
    // bare caret. The 99s are no offset these tests expect, so a message that stored nothing would
    // show up.
    std::pair<DWORD, DWORD> Sel(HWND e) {
        DWORD a = 99, b = 99;
        SendMessageA(e, EM_GETSEL, WPARAM(&a), LPARAM(&b));
        return {a, b};
    }
};

TEST_F(Edit, TypingInsertsAtTheCaretAndKeysMoveIt) {
    HWND e = Field();
    TestTypeText("helo");
    // The caret goes from 4 back to 3, between the "l" and the "o", so the next letter makes
    // "hello".
    TestKey(VK_LEFT);
    TestTypeText("l");
    EXPECT_EQ(Text(e), "hello");
    TestKey(VK_HOME);
    TestKey(VK_DELETE);
    EXPECT_EQ(Text(e), "ello");
    TestKey(VK_END);
    TestTypeText("\b");
    EXPECT_EQ(Text(e), "ell");
    TestTypeKeys("Ab");
    EXPECT_EQ(Text(e), "ellAb");
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(5), DWORD(5)));
}

TEST_F(Edit, EveryUserChangeSendsUpdateThenChange) {
    // Made by hand instead of with Field, which would have thrown away the EN_SETFOCUS checked
    // here.
    HWND e = Make(WC_EDITA, "", ES_AUTOHSCROLL, 10, 10, 150, 22, 11);
    SetFocus(e);
    EXPECT_EQ(CodesOf(WM_COMMAND), std::vector<int>({EN_SETFOCUS}));
    TestTypeText("a");
    EXPECT_EQ(Take(), std::vector<Note>({{WM_COMMAND, EN_UPDATE, 11, e}, {WM_COMMAND, EN_CHANGE, 11, e}}));
    TestTypeText("\b");
    EXPECT_EQ(CodesOf(WM_COMMAND), std::vector<int>({EN_UPDATE, EN_CHANGE}));
    TestTypeText("\b"); // nothing left to delete: no change
    EXPECT_TRUE(Take().empty());
    SetFocus(parent);
    EXPECT_EQ(CodesOf(WM_COMMAND), std::vector<int>({EN_KILLFOCUS}));
}

TEST_F(Edit, SetTextReportsAChangeOnlyForSingleLineEdits) {
    HWND single = Make(WC_EDITA, "", 0, 10, 10, 150, 22, 1);
    HWND multi = Make(WC_EDITA, "", ES_MULTILINE, 10, 40, 150, 60, 2);
    Take();
    SetWindowTextA(single, "12");
    EXPECT_EQ(CodesOf(WM_COMMAND), std::vector<int>({EN_UPDATE, EN_CHANGE}));
    // The multi-line field takes the text in the same way but keeps silent about it.
    SetWindowTextA(multi, "12");
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(SendMessageA(single, EM_GETMODIFY, 0, 0)); // not a user change
    EXPECT_EQ(Text(multi), "12");
}

TEST_F(Edit, TypingPastTheLimitBeepsAndSendsMaxText) {
    HWND e = Field();
    SendMessageA(e, EM_LIMITTEXT, 3, 0);
    // The beep count is a running total, so only the difference from here on says anything.
    unsigned beeps = plat::ControlBeepCount();
    TestTypeText("abcd");
    EXPECT_EQ(Text(e), "abc");
    EXPECT_EQ(plat::ControlBeepCount(), beeps + 1);
    std::vector<int> codes = CodesOf(WM_COMMAND);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), int(EN_MAXTEXT)), 1);
    EXPECT_EQ(codes.back(), int(EN_MAXTEXT));
    // A double-byte character that does not fit whole is refused whole.
    SendMessageA(e, EM_LIMITTEXT, 4, 0);
    // Three of four bytes are used, and this character needs two. Taking its first byte alone
    // would leave half a character in the text.
    TestTypeText("\xC7\xD1");
    EXPECT_EQ(Text(e), "abc");
    // Replacing a selection makes room.
    SendMessageA(e, EM_SETSEL, 0, -1);
    TestTypeText("\xC7\xD1");
    // The three selected bytes go first, so the two new ones are well within the limit of 4.
    EXPECT_EQ(Text(e), "\xC7\xD1");
    EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 4);
}

TEST_F(Edit, NumberFieldsTakeDigitsOnly) {
    HWND e = Field(ES_NUMBER | ES_RIGHT);
    unsigned beeps = plat::ControlBeepCount();
    TestTypeText("1a-2 3\xC7\xD1");
    EXPECT_EQ(Text(e), "123");
    EXPECT_EQ(plat::ControlBeepCount(), beeps + 4); // a, -, space and the double-byte character
}

TEST_F(Edit, PasswordFieldsKeepTheTextAndShowStars) {
    HWND pw = Make(WC_EDITA, "", ES_PASSWORD, 10, 10, 150, 22, 1);
    // The reference picture: a plain field of the same size, 40 pixels lower, that really contains
    // three stars.
    HWND plain = Make(WC_EDITA, "***", 0, 10, 50, 150, 22, 2);
    SetFocus(pw);
    TestTypeText("abc");
    SetFocus(plain); // no caret in the password field when comparing
    SetFocus(parent);
    TestPumpUntilIdle();
    EXPECT_EQ(Text(pw), "abc");
    EXPECT_EQ(SendMessageA(pw, EM_GETPASSWORDCHAR, 0, 0), '*');
    // These rectangles cover the two fields exactly, so equal hashes mean that both look the same.
    RECT a{10, 10, 160, 32}, b{10, 50, 160, 72};
    EXPECT_EQ(TestScreenHash(&a), TestScreenHash(&b));
    // The counter-check: with "abc" showing in the plain field the hashes must differ, or the
    // equality above would prove nothing.
    SetWindowTextA(plain, "abc");
    TestPumpUntilIdle();
    EXPECT_NE(TestScreenHash(&a), TestScreenHash(&b));
}

TEST_F(Edit, SelectionBySetSelShiftArrowsAndReplacement) {
    HWND e = Field(ES_AUTOHSCROLL, "hello world");
    SendMessageA(e, EM_SETSEL, 0, -1);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(0), DWORD(11)));
    // With null pointers the range comes back only in the result, start in the low word and end in
    // the high word.
    EXPECT_EQ(SendMessageA(e, EM_GETSEL, 0, 0), MAKELRESULT(0, 11));
    SendMessageA(e, EM_SETSEL, 6, 11);
    SendMessageA(e, EM_REPLACESEL, TRUE, LPARAM("there"));
    EXPECT_EQ(Text(e), "hello there");
    EXPECT_EQ(CodesOf(WM_COMMAND), std::vector<int>({EN_UPDATE, EN_CHANGE}));
    TestKey(VK_END);
    TestKeyDown(VK_SHIFT);
    // Shift keeps the far end of the selection at 11 while the caret walks left to 6. EM_GETSEL
    // still reports the smaller offset first.
    for (int i = 0; i < 5; i++)
        TestKey(VK_LEFT);
    TestKeyUp(VK_SHIFT);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(6), DWORD(11)));
    TestTypeText("X");
    EXPECT_EQ(Text(e), "hello X");
    // Ctrl+A selects all (character code 1), Backspace then clears it.
    TestTypeText("\x01\b");
    EXPECT_EQ(Text(e), "");
    EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
    SendMessageA(e, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
}

TEST_F(Edit, MouseDragSelects) {
    HWND e = Field(ES_AUTOHSCROLL, "abcdefgh");
    // The drag starts at the left edge of the text and ends beyond its last letter, so the
    // selection stops at 8, the text length.
    POINT from = Screen(e, 1, 8), to = Screen(e, 140, 8);
    TestMouseDown(from.x, from.y);
    TestMouseMove(to.x, to.y);
    TestMouseUp(to.x, to.y);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(0), DWORD(8)));
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(Edit, DoubleByteCharactersMoveAndDeleteAsOneUnit) {
    // The bytes C7 D1 form one character only in a double-byte code page such as 949; elsewhere
    // they would count as two and the steps below would fail.
    ASSERT_EQ(GetACP(), 949u);
    HWND e = Field();
    TestTypeText("\xC7\xD1");
    EXPECT_EQ(Text(e), "\xC7\xD1");
    TestTypeText("\b");
    EXPECT_EQ(Text(e), "");
    // The literal is split because "b" is also a hex digit: written together, the escape would run
    // on as \xD1b.
    TestTypeText("a\xC7\xD1"
                 "b");
    TestKey(VK_LEFT);
    TestKey(VK_LEFT); // over the two bytes at once
    // The text is four bytes long. The first Left goes from 4 to 3 and the second from 3 to 1,
    // never stopping at 2 inside the character.
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(1), DWORD(1)));
    TestKey(VK_DELETE);
    EXPECT_EQ(Text(e), "ab");
    // A selection end inside a character snaps to its start.
    SetWindowTextA(e, "\xC7\xD1\xC7\xD1");
    // Characters start at 0 and 2, so 1 falls back to 0 and 3 to 2.
    SendMessageA(e, EM_SETSEL, 1, 3);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(0), DWORD(2)));
}

TEST_F(Edit, GetTextTruncatesWithATerminatorAndNeverOverruns) {
    HWND e = Field(ES_AUTOHSCROLL, "0123456789");
    // The size includes the terminator and the returned count does not: a size of 4 gives "012"
    // and 3.
    struct Case {
        int size;
        const char *expect;
        LRESULT count;
    } cases[] = {{1, "", 0}, {4, "012", 3}, {11, "0123456789", 10}, {50, "0123456789", 10}};
    for (const Case &c : cases) {
        // Eight spare bytes follow the size that the control is told, and they must still hold '#'
        // afterwards.
        std::vector<char> buf(size_t(c.size) + 8, '#');
        LRESULT n = SendMessageA(e, WM_GETTEXT, WPARAM(c.size), LPARAM(buf.data()));
        EXPECT_EQ(n, c.count);
        EXPECT_STREQ(buf.data(), c.expect);
        for (size_t i = size_t(c.size); i < buf.size(); i++)
            EXPECT_EQ(buf[i], '#') << "written past the buffer at " << i;
    }
    char one = '#';
    // With a size of 0 there is no room even for the terminator, so nothing may be written.
    EXPECT_EQ(SendMessageA(e, WM_GETTEXT, 0, LPARAM(&one)), 0);
    EXPECT_EQ(one, '#');
    EXPECT_EQ(SendMessageA(e, WM_GETTEXTLENGTH, 0, 0), 10);
    char small[4];
    EXPECT_EQ(GetWindowTextA(e, small, sizeof small), 3);
    EXPECT_STREQ(small, "012");
}

// The procedure that SwallowDigits passes messages on to. A window procedure has no parameter for
// it, so it is kept here and filled in when the subclass is installed.
WNDPROC g_oldProc = nullptr;
// Drops typed digits by returning 0 without telling the old procedure. Everything else goes on
// through CallWindowProcA, because the value got from SetWindowLongPtrA need not be a plain
// function address.
LRESULT CALLBACK SwallowDigits(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CHAR && wp >= '0' && wp <= '9')
        return 0;
    return CallWindowProcA(g_oldProc, h, m, wp, lp);
}

TEST_F(Edit, SubclassSeesEveryMessageAndPassesTheRestOn) {
    HWND e = Field();
    g_oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(e, GWLP_WNDPROC, LONG_PTR(&SwallowDigits)));
    ASSERT_NE(g_oldProc, nullptr);
    TestTypeText("a1b2c3");
    EXPECT_EQ(Text(e), "abc");
    SendMessageA(e, EM_SETSEL, 0, -1);
    SendMessageA(e, EM_REPLACESEL, 0, LPARAM("42"));
    EXPECT_EQ(Text(e), "42"); // only typed digits were filtered
}

TEST_F(Edit, CtrlKeysCutCopyAndPasteThroughTheClipboard) {
    HWND e = Field(ES_AUTOHSCROLL, "hello");
    TestTypeText("\x01\x03"); // Ctrl+A, Ctrl+C
    // End drops the selection; otherwise the paste would replace "hello" with itself and not
    // double it.
    TestKey(VK_END);
    TestTypeText("\x16"); // Ctrl+V
    EXPECT_EQ(Text(e), "hellohello");
    SendMessageA(e, EM_SETSEL, 0, 4);
    TestTypeText("\x18"); // Ctrl+X
    EXPECT_EQ(Text(e), "ohello");
    ASSERT_TRUE(OpenClipboard(parent));
    HANDLE mem = GetClipboardData(CF_TEXT);
    ASSERT_NE(mem, 0u);
    EXPECT_STREQ(static_cast<const char *>(GlobalLock(mem)), "hell");
    // The memory belongs to the clipboard, so it is unlocked but not freed.
    GlobalUnlock(mem);
    CloseClipboard();
    // A password field never gives its text away.
    HWND pw = Make(WC_EDITA, "secret", ES_PASSWORD, 10, 50, 150, 22, 12);
    SetFocus(pw);
    TestTypeText("\x01\x03\x18");
    EXPECT_EQ(Text(pw), "secret");
    ASSERT_TRUE(OpenClipboard(parent));
    // Still the "hell" cut from the first field: neither Ctrl+C nor Ctrl+X in the password field
    // replaced it.
    EXPECT_STREQ(static_cast<const char *>(GlobalLock(GetClipboardData(CF_TEXT))), "hell");
    GlobalUnlock(GetClipboardData(CF_TEXT));
    CloseClipboard();
}

TEST_F(Edit, MultiLineEnterBreaksLinesAndKeysCrossThem) {
    HWND e = Make(WC_EDITA, "", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 10, 10, 200, 80, 5);
    EXPECT_EQ(SendMessageA(e, WM_GETDLGCODE, 0, 0),
              DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS);
    SetFocus(e);
    TestTypeText("ab");
    TestKey(VK_RETURN);
    TestTypeText("cd");
    EXPECT_EQ(Text(e), "ab\r\ncd");
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 2);
    // "ab" takes offsets 0 and 1 and CR LF takes 2 and 3, so the second line starts at 4. Lines
    // count from 0, and asking for one that does not exist gives -1.
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 1, 0), 4);
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 2, 0), -1);
    // The caret stood after "cd", in column 2 of its line, and keeps that column going up: offset
    // 2, just before the line break.
    TestKey(VK_UP);
    DWORD a = 0, b = 0;
    SendMessageA(e, EM_GETSEL, WPARAM(&a), LPARAM(&b));
    EXPECT_EQ(a, 2u);
    TestKey(VK_RIGHT); // over CR LF at once
    SendMessageA(e, EM_GETSEL, WPARAM(&a), LPARAM(&b));
    EXPECT_EQ(a, 4u);
    // At the start of a line Backspace removes CR and LF together and joins the lines; taking only
    // one would leave a stray byte.
    TestTypeText("\b");
    EXPECT_EQ(Text(e), "abcd");
    HWND single = Make(WC_EDITA, "", 0, 10, 100, 100, 22, 6);
    // Without DLGC_WANTALLKEYS a dialog keeps Enter for its default button, and the field itself
    // drops a typed CR.
    EXPECT_EQ(SendMessageA(single, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    SetFocus(single);
    TestTypeText("x\ry");
    EXPECT_EQ(Text(single), "xy");
}

TEST_F(Edit, ReadOnlyRefusesTypingButTakesProgramChanges) {
    HWND e = Field(ES_READONLY, "abc");
    TestTypeText("x\b");
    TestKey(VK_DELETE);
    EXPECT_EQ(Text(e), "abc");
    SendMessageA(e, EM_SETREADONLY, FALSE, 0);
    // The read-only state is kept as a style bit, so the message has to change the window's style
    // as well.
    EXPECT_FALSE(GetWindowLongA(e, GWL_STYLE) & ES_READONLY);
    TestKey(VK_END);
    TestTypeText("d");
    EXPECT_EQ(Text(e), "abcd");
    SendMessageA(e, EM_SETREADONLY, TRUE, 0);
    TestTypeText("e");
    EXPECT_EQ(Text(e), "abcd");
}

TEST_F(Edit, CaretFollowsTheFocusAndLongTextScrolls) {
    HWND e = Field();
    POINT p{};
    ASSERT_TRUE(GetCaretPos(&p));
    int startX = p.x;
    // Far too wide for a field of 150 pixels, so the caret can stay inside only if the text
    // scrolls. Home must then scroll back to the exact starting place.
    TestTypeText("wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww");
    ASSERT_TRUE(GetCaretPos(&p));
    RECT rc;
    GetClientRect(e, &rc);
    EXPECT_GT(p.x, startX);
    EXPECT_LT(p.x, rc.right); // kept in view by scrolling
    TestKey(VK_HOME);
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, startX);
    SetFocus(parent);
    EXPECT_FALSE(GetCaretPos(&p)); // the caret went with the focus
}

TEST_F(Edit, RightAlignedTextEndsAtTheRightEdge) {
    HWND e = Make(WC_EDITA, "8", ES_RIGHT, 10, 10, 100, 22, 1);
    // Dark pixels of the digit lie only in the right part of the field.
    int darkLeft = 0, darkRight = 0;
    for (int y = 10; y < 32; y++)
        for (int x = 10; x < 110; x++) {
            uint32_t px = TestScreenPixel(x, y);
            // Tests the low byte, which is blue: black digit pixels fall below 0x80 and a white
            // background does not. The split at x 80 leaves the last 30 columns as the right part.
            if ((px & 0xFF) < 0x80)
                (x < 80 ? darkLeft : darkRight)++;
        }
    EXPECT_EQ(darkLeft, 0);
    EXPECT_GT(darkRight, 0);
    (void)e;
}

TEST_F(Edit, StaleHandlesAreRefused) {
    HWND e = Make(WC_EDITA, "x", 0, 0, 0, 50, 20, 1);
    DestroyWindow(e);
    char buf[8] = "#";
    EXPECT_EQ(SendMessageA(e, WM_GETTEXT, sizeof buf, LPARAM(buf)), 0);
    EXPECT_EQ(SendMessageA(e, EM_SETSEL, 0, -1), 0);
    EXPECT_EQ(GetWindowTextA(e, buf, sizeof buf), 0);
    // GetWindowTextA reports 0 characters, yet the '#' must be gone: a caller that ignores the
    // count still finds an empty string.
    EXPECT_STREQ(buf, "");
}

} // namespace
