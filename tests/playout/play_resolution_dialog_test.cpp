// "IDD_PLAY_RESOLUTION": the fields and radios it opens with from System.PSI, the clamping of
// typed numbers to the chosen mode, the centred place, and what OK or Cancel leave in the file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/settings/config.h"
#include "platform/controls/control.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "tests/core/config_test_util.h"

namespace {

// These ids must match the dialog's own, because each helper below finds its control by number.
enum : int {
    kCurrentMode = 4104,
    kMode640 = 4105,
    kMode800 = 4106,
    kMode1024 = 4107,
    kCenter = 4108,
    kDefine = 4109,
    kWidth = 4110,
    kHeight = 4111,
    kX = 4112,
    kY = 4113,
    kScreenWidth = 4114,
    kFillBlack = 4116,
};

bool On(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
void Click(HWND dialog, int id) {
    SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
}
// The buffer holds 31 characters and the terminator. Longer text comes back cut, which is ample
// for the numbers compared here.
std::string Text(HWND dialog, int id) {
    char text[32] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}
// Typing into a field: its text changes and it tells the dialog so.
void Type(HWND dialog, int id, const char *text) {
    SetDlgItemTextA(dialog, id, text);
    // The id and EN_CHANGE are packed into wParam and the control's handle goes in lParam, the
    // form in which an edit control notifies its parent.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), LPARAM(GetDlgItem(dialog, id)));
}

class PlayResolutionDialog : public ProgramFolderTest {
  protected:
    // The simulated screen is 1280 x 1024. The tests depend on it where the current mode is chosen
    // and where the screen width is read back.
    TestOptions Options() override {
        TestOptions opt;
        opt.mode = {1280, 1024, 32};
        return opt;
    }
    // System.PSI holding these play settings.
    static void Store(uint16_t modeWidth, int16_t x, int16_t y, uint16_t w, uint16_t h, uint16_t black) {
        DocFileHeader s{};
        // Defaults go in first so that header fields without a parameter hold usable values. The
        // caller's values then overwrite the ones under test.
        SetDefaultPlayResolution(&s);
        s.playScreenWidth = modeWidth;
        s.playWindowX = x;
        s.playWindowY = y;
        s.width = w;
        s.height = h;
        s.playBackgroundWindow = black;
        ASSERT_EQ(WritePlayResolutionInfo(&s), 1);
    }
    static DocFileHeader Stored() {
        DocFileHeader s{};
        EXPECT_EQ(ReadPlayResolutionInfo(&s), 1);
        return s;
    }
    // The answer has to be queued before the dialog opens, since fill runs while
    // OpenPlayResolutionDialog is still busy. The call gives 1 for OK and for Cancel alike, so a
    // test tells the two apart by what Stored() reads afterwards.
    static void Run(INT_PTR result, std::function<void(HWND)> fill) {
        TestQueueDialogAnswer("IDD_PLAY_RESOLUTION", result, std::move(fill));
        EXPECT_EQ(OpenPlayResolutionDialog(), 1);
    }
};

} // namespace

TEST_F(PlayResolutionDialog, OpensWithTheStoredSettings) {
    // A stored width of 0 means the current mode. 1152 matches none of the offered modes, and the
    // dialog then falls back to the 640 radio.
    struct Case {
        uint16_t mode;
        int radio;
    } cases[] = {{0, kCurrentMode}, {640, kMode640}, {800, kMode800}, {1024, kMode1024}, {1152, kMode640}};
    for (const Case &c : cases) {
        Store(c.mode, 12, 34, 320, 240, 1);
        Run(IDCANCEL, [&](HWND dialog) {
            EXPECT_TRUE(On(dialog, c.radio)) << c.mode;
            EXPECT_TRUE(On(dialog, kFillBlack));
            EXPECT_TRUE(On(dialog, kDefine));
            EXPECT_EQ(Text(dialog, kX), "12");
            EXPECT_EQ(Text(dialog, kY), "34");
            EXPECT_EQ(Text(dialog, kWidth), "320");
            EXPECT_EQ(Text(dialog, kScreenWidth), "1280");
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kX)));
        });
    }
}

TEST_F(PlayResolutionDialog, TypedSizesAreClampedToTheMode) {
    // The mode starts at 640, so 1200 is too wide at first. Choosing the 1024 mode applies that
    // mode's limit and leaves 1024 in the field.
    Store(640, 0, 0, 640, 480, 0);
    Run(IDCANCEL, [](HWND dialog) {
        Type(dialog, kWidth, "1200");
        Click(dialog, kMode1024);
        EXPECT_EQ(Text(dialog, kWidth), "1024");
        Type(dialog, kWidth, "5");
        Type(dialog, kHeight, "300");
        EXPECT_EQ(Text(dialog, kWidth), "10") << "clamped once another field is entered";
        // X is limited by the width of the mode, not by the room left beside the window: 5000
        // becomes 1024 once Y is typed.
        Type(dialog, kX, "5000");
        Type(dialog, kY, "20");
        EXPECT_EQ(Text(dialog, kX), "1024");
    });
}

TEST_F(PlayResolutionDialog, ACentredWindowShowsItsPlaceAndStoresMinusOne) {
    Store(800, 5, 5, 640, 480, 0);
    Run(IDOK, [](HWND dialog) {
        // The place is half of what the window leaves free: (800 - 640) / 2 = 80 across and (600 -
        // 480) / 2 = 60 down.
        Click(dialog, kCenter);
        EXPECT_EQ(Text(dialog, kX), "80");
        EXPECT_EQ(Text(dialog, kY), "60");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kX)));
        Click(dialog, kFillBlack);
        Click(dialog, IDOK);
    });
    const DocFileHeader s = Stored();
    EXPECT_EQ(s.playScreenWidth, 800);
    // Centring is stored as -1 in both fields, not as the 80 and 60 on display.
    EXPECT_EQ(s.playWindowX, -1);
    EXPECT_EQ(s.playWindowY, -1);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.playBackgroundWindow, 1);
}

TEST_F(PlayResolutionDialog, TheCurrentModeIsTheScreenButTheWindowStaysWithin1024By768) {
    Store(640, -1, -1, 640, 480, 1);
    Run(IDOK, [](HWND dialog) {
        Click(dialog, kCurrentMode);
        Type(dialog, kWidth, "1280");
        Type(dialog, kHeight, "1024");
        Click(dialog, kCenter);
        // The screen would have room for 1280 x 1024, but the window is held to 1024 x 768. The
        // place then follows from the clamped size: (1280 - 1024) / 2 and (1024 - 768) / 2 both
        // give 128.
        EXPECT_EQ(Text(dialog, kWidth), "1024");
        EXPECT_EQ(Text(dialog, kHeight), "768");
        EXPECT_EQ(Text(dialog, kX), "128") << "centred on the 1280 x 1024 screen";
        EXPECT_EQ(Text(dialog, kY), "128");
        Click(dialog, IDOK);
    });
    const DocFileHeader s = Stored();
    // The current mode goes into the file as 0, not as the screen's width of 1280.
    EXPECT_EQ(s.playScreenWidth, 0);
    EXPECT_EQ(s.width, 1024);
    EXPECT_EQ(s.height, 768);
}

TEST_F(PlayResolutionDialog, CancelLeavesTheFileAsItWas) {
    Store(640, 3, 4, 320, 200, 0);
    Run(IDCANCEL, [](HWND dialog) {
        // Mode and width are both changed before Cancel, so the values read back below can come
        // from the file alone.
        Click(dialog, kMode800);
        Type(dialog, kWidth, "700");
        Click(dialog, IDCANCEL);
    });
    const DocFileHeader s = Stored();
    EXPECT_EQ(s.playScreenWidth, 640);
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.playWindowX, 3);
}
// The colour requests of the disabled X and Y fields check the field under edit; a check that
// wrote the same number back would notify and repaint again for ever, and nothing else of
// the dialog would ever be drawn.
TEST_F(PlayResolutionDialog, ItsControlsAllGetDrawn) {
    // A place of -1, -1 opens the dialog centred, which is what disables X and Y.
    Store(640, -1, -1, 320, 240, 0);
    Run(IDCANCEL, [&](HWND dialog) {
        ShowWindow(dialog, SW_SHOW);
        TestRecordMessages(true);
        TestPumpUntilIdle();
        // The messages are counted while recording is still on. A dialog that settles stays far
        // below the bound of 2000; one that keeps repainting itself would pass it.
        const size_t handled = TestTakeRecordedMessages().size();
        TestRecordMessages(false);
        EXPECT_LT(handled, 2000u);
        for (int id : {kMode640, kCenter, kWidth}) {
            RECT r{};
            GetWindowRect(GetDlgItem(dialog, id), &r);
            // The sample lies 2 pixels inside the left edge at half height. The mask drops the top
            // byte, so a colour other than black shows that something was painted there.
            EXPECT_NE(TestScreenPixel(r.left + 2, (r.top + r.bottom) / 2) & 0xFFFFFF, 0u) << id;
        }
    });
}
