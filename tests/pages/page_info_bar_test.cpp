// The page information bar: a typed number and Enter go to that page (the page after the last
// one is a new blank page), anything out of range is refused with message 96 and the field
// reset; only digits and Backspace are typed; and the texts it draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/message_table.h"
#include "core/shell/window_classes.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/core/named_pages.h"
#include "tests/core/program_run_fixture.h"

namespace {

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class PageInfoBar : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        RegisterProgramResources();
        ClearUndoHistory();
        for (int n : {96, 108})
            std::snprintf(MessageTable[n], sizeof MessageTable[n], "message %d", n);
        UndoEnabled = 0;
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "PgifTestHost";
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "PgifTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0,
                                PlatInstance(), nullptr);
        ASSERT_TRUE(host_);
        RegisterPgifWnd(PlatInstance());
        bar_ = CreatePgifWnd(PlatInstance(), host_);
        ASSERT_TRUE(bar_);
        field_ = GetWindow(bar_, GW_CHILD);
        ASSERT_TRUE(field_);
        MakeNamedPages(5);
        CurrentPageNumber = 2;
        StripClickedPage = 2;
        PageListGetPage(&PageStore, &CurrentPage, 2);
        PageModified = DocumentModified = 0;
    }
    void TearDown() override {
        if (bar_)
            DestroyWindow(bar_);
        if (host_)
            DestroyWindow(host_);
        StripClickedPage = 0;
        PgifCursorPos = POINT{0, 0};
        PgifObjectSize = SIZE{0, 0};
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        FreeDocumentPageLists();
        PageModified = DocumentModified = 0;
        UndoEnabled = 1;
        std::memset(MessageTable, 0, sizeof MessageTable);
        ProgramRunTest::TearDown();
    }
    std::string FieldText() {
        char text[64] = {};
        GetWindowTextA(field_, text, sizeof text);
        return text;
    }
    // Types into the cleared field and presses Enter; the message box (answered) as
    // "text / caption", or "no box".
    std::string TypeAndEnter(const char *typed) {
        SetFocus(field_);
        SetWindowTextA(field_, "");
        const int before = TestMessageBoxCount();
        TestQueueMessageBoxAnswer(IDOK);
        TestTypeText(typed);
        TestTypeText("\r");
        TestPumpUntilIdle();
        if (TestMessageBoxCount() != before + 1) {
            TestResetDialogHooks();
            return "no box";
        }
        return TestLastMessageBox().text + " / " + TestLastMessageBox().caption;
    }
    // White pixels of the composed screen in a rectangle of the bar.
    int WhitePixels(int x, int y, int w, int h) {
        POINT origin{0, 0};
        ClientToScreen(bar_, &origin);
        int count = 0;
        for (int py = y; py < y + h; py++)
            for (int px = x; px < x + w; px++)
                count += TestScreenPixel(origin.x + px, origin.y + py) == 0xFFFFFF;
        return count;
    }
    HWND host_ = 0, bar_ = 0, field_ = 0;
};

TEST_F(PageInfoBar, TypedNumbersGoToThatPageOrAreRefusedWithTheFieldReset) {
    struct Case {
        const char *typed;
        const char *box;
        int page;  // current page afterwards
        int count; // page count afterwards
        const char *field;
    };
    const Case cases[] = {
        {"4", "no box", 4, 5, "4"},
        {"1", "no box", 1, 5, "1"},
        // The page after the last one: a new blank page, stored only once it is edited, so
        // the count stays and the next one is still out of range.
        {"6", "no box", 6, 5, "6"},
        {"7", "message 96 / message 108", 6, 5, "6"},
        {"0", "message 96 / message 108", 6, 5, "6"},
        {"", "message 96 / message 108", 6, 5, "6"},
        {"5", "no box", 5, 5, "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        EXPECT_EQ(TypeAndEnter(c.typed), c.box);
        if (std::string(c.box) != "no box") {
            EXPECT_EQ(TestLastMessageBox().flags & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
        }
        EXPECT_EQ(CurrentPageNumber, c.page);
        EXPECT_EQ(GetPageCount(), c.count);
        EXPECT_EQ(FieldText(), c.field);
    }
}

TEST_F(PageInfoBar, OnlyDigitsAndBackspaceAreTyped) {
    SetFocus(field_);
    SetWindowTextA(field_, "");
    TestTypeText("1a2-b\b3 ");
    EXPECT_EQ(FieldText(), "13");
}

TEST_F(PageInfoBar, LosingTheFocusPutsTheStripsPageBack) {
    SetFocus(field_);
    SetWindowTextA(field_, "");
    TestTypeText("45");
    SetFocus(bar_);
    TestPumpUntilIdle();
    EXPECT_EQ(FieldText(), "2");
}

TEST_F(PageInfoBar, PointerPositionWaitsForThePageNumberThenTextsAreDrawn) {
    ShowWindow(host_, SW_SHOW);
    ShowWindow(bar_, SW_SHOW);
    ValidateRect(bar_, nullptr);
    TestPumpUntilIdle();
    // Before the page number is drawn a move draws no position.
    PgifCursorPos = POINT{123, 45};
    PgifDrawCursorPos();
    TestPumpUntilIdle();
    const int before = WhitePixels(57, 27, 82, 22);
    EXPECT_EQ(before, 0) << "no position before the page number";

    PgifRefreshPageNumber();
    PgifDrawCursorPos();
    PgifObjectSize = SIZE{60, 40};
    PgifDrawObjectSize();
    TestPumpUntilIdle();
    EXPECT_EQ(FieldText(), "2");
    EXPECT_GT(WhitePixels(57, 27, 82, 22), before) << "position";
    EXPECT_GT(WhitePixels(57, 6, 82, 20), 0) << "total";
    EXPECT_GT(WhitePixels(57, 50, 82, 20), 0) << "size";
}

} // namespace
