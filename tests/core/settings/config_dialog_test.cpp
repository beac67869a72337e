// The Preferences and RS-232C dialogs driven as a user would: what they show, what Done,
// Save, Load, Cancel and closing do to the configuration, and the serial layer's codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/document/doc_file.h"
#include "core/document/record_ops.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/message_table.h"
#include "media/media.h"
#include "output/output.h"
#include "platform/controls/control.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/case_names.h"
#include "tests/core/config_test_util.h"
#include "tests/core/doc_test_util.h"

namespace {

// The buffer holds 511 characters and a zero, which is more than the 255 a folder field can keep.
// A control without text gives an empty string.
std::string ItemText(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Sends the button's command straight to the dialog, so the handler has finished when this returns
// and the caller can check its effect at once. The button itself sees no click, so cases about a
// box's own checked state use ClickControl.
void Press(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// A click of the mouse in the middle of a control.
void ClickControl(HWND dialog, int id) {
    // The rectangle is in screen coordinates, so its middle can go to TestClick as it is. The
    // pumping afterwards lets the click's messages run before the caller looks at the result.
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    TestClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    TestPumpDialogsUntilIdle();
}

class Preferences : public ProgramFolderTest {
  protected:
    // The base comes first because it makes the program folder that the configuration is read
    // from. The dialogs must be registered before a case opens one.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        RegisterProgramConfigDialogs();
        // A result of 0 means that no file was found, so the defaults were built and also written.
        // Each case thus starts from known values and has a KELMORA.CFG on disk for the Load
        // button to read again.
        ASSERT_EQ(LoadProgramConfig(), 0);
        // The print unit is a global outside the configuration record, so loading the defaults is
        // not relied on to reset it. 0 is millimetres and 1 is inches.
        PrintUnit = 0;
    }
    void TearDown() override {
        PrintUnit = 0;
        ProgramFolderTest::TearDown();
    }
    // The answer has to be queued before the dialog opens, because the open call returns only
    // after the dialog has closed. fill runs in between, so it may capture the caller's locals by
    // reference, and it must end by closing the dialog.
    static void Run(std::function<void(HWND)> fill) {
        TestQueueDialogAnswer("DLG_SETPROGCONFIG", -5, std::move(fill));
        OpenProgramConfigDialog(0);
    }
};

TEST_F(Preferences, ShowsTheConfigurationAndDoneKeepsWhatWasNotChanged) {
    // Both values differ from the defaults (9600 and 0), so a dialog that showed or stored
    // defaults would be noticed.
    ProgramConfig.serialBaud = 4800;
    ProgramConfig.document.option38 = 1;
    ProgramConfigRecord before = ProgramConfig;
    bool shown = false;
    Run([&](HWND dlg) {
        shown = true;
        // Stored as the program folder and "\EDIT", shown in the native form only.
        ASSERT_NE(std::string(ProgramConfig.document.editFolder).find('\\'), std::string::npos);
        EXPECT_EQ(ItemText(dlg, IDC_CONFIG_EDIT_FOLDER), std::string(GetProgramFolder()) + "/EDIT");
        EXPECT_EQ(ItemText(dlg, IDC_CONFIG_EFFECTS_FOLDER), std::string(GetProgramFolder()) + "/EFFECTS");
        EXPECT_EQ(ItemText(dlg, IDC_CONFIG_VIDEO_FOLDER), std::string(GetProgramFolder()) + "/VIDEO");
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CONFIG_UNIT_MM), UINT(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CONFIG_UNIT_INCH), UINT(BST_UNCHECKED));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_CONFIG_RIGHT_TO_LEFT)));
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CONFIG_PLAY_WORD28), UINT(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CONFIG_OPTION38), UINT(BST_CHECKED));
        // The box shows the stored number plus one: the default 6 appears as 7, and Done takes one
        // off again.
        EXPECT_EQ(ItemText(dlg, IDC_CONFIG_PLAY_WORD32), "7");
        Press(dlg, IDOK);
    });
    EXPECT_TRUE(shown);
    // Compares the whole record, so it also covers values this dialog does not show, such as the
    // baud rate. A folder shown as "/EDIT" but not edited must go back as the stored "\EDIT", not
    // as the text in the box.
    EXPECT_EQ(std::memcmp(&ProgramConfig, &before, sizeof before), 0)
        << "Done changed nothing it was not told to, the folders' stored form included";
}

TEST_F(Preferences, KeyboardTypesTheWorkFolderAndEnterIsDone) {
    Run([](HWND) {
        // The first edit has the focus with its text selected.
        TestDialogTypeText("C:\\NEWEDIT");
        // Tab has to lead from the work folder to the background folder, so this case also fixes
        // the order of these two edits.
        TestDialogKey(VK_TAB);
        TestDialogTypeText("C:\\PICTURES");
        // Enter is pressed while an edit has the focus, so it must reach the default button, Done.
        TestDialogKey(VK_RETURN);
    });
    EXPECT_STREQ(ProgramConfig.document.editFolder, "C:\\NEWEDIT");
    EXPECT_STREQ(ProgramConfig.document.backgroundFolder, "C:\\PICTURES");
}

TEST_F(Preferences, PrintUnitBoxesActAsAPairAndDoneSetsTheUnit) {
    Run([](HWND dlg) {
        // Real clicks are needed here, since the test is about how the two boxes change each
        // other's state.
        ClickControl(dlg, IDC_CONFIG_UNIT_INCH);
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CONFIG_UNIT_INCH), UINT(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CONFIG_UNIT_MM), UINT(BST_UNCHECKED));
        ClickControl(dlg, IDC_CONFIG_UNIT_INCH); // the checked one stays checked
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CONFIG_UNIT_INCH), UINT(BST_CHECKED));
        ClickControl(dlg, IDOK);
    });
    // The boxes changed only the dialog until Done; from there the choice reaches PrintUnit.
    EXPECT_EQ(PrintUnit, 1);
}

TEST_F(Preferences, NumbersReadBackOneBelowTheEntryAndOutOfRangeCountsAsSix) {
    Run([](HWND dlg) {
        // In range, so 3 is stored as 2. The 9 below is out of range, counts as 6 and is stored as
        // 5.
        SetDlgItemTextA(dlg, IDC_CONFIG_PLAY_WORD32, "3");
        SetDlgItemTextA(dlg, IDC_CONFIG_PLAY_WORD34, "9");
        CheckDlgButton(dlg, IDC_CONFIG_PLAY_WORD30, BST_UNCHECKED);
        Press(dlg, IDOK);
    });
    EXPECT_EQ(ProgramConfig.document.playWord32, 2);
    EXPECT_EQ(ProgramConfig.document.playWord34, 5);
    EXPECT_EQ(ProgramConfig.document.playWord30, 0);
}

TEST_F(Preferences, OverlongFolderIsCutToItsFieldNeverPastIt) {
    const std::string longFolder(300, 'F');
    Run([&](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_CONFIG_SOUND_FOLDER, longFolder.c_str());
        Press(dlg, IDOK);
    });
    // The field has 256 bytes, so 255 characters and the zero fit. Without that zero the string
    // would run on into the next folder and the comparison would fail.
    EXPECT_EQ(std::string(ProgramConfig.document.soundFolder), std::string(255, 'F'));
}

TEST_F(Preferences, SaveWritesTheFileWithTheEditedFolders) {
    Run([](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_CONFIG_CLIPART_FOLDER, "E:\\ART");
        Press(dlg, IDC_CONFIG_SAVE);
        // Shown again in the native form; the file keeps what was typed.
        const std::string shown = ItemText(dlg, IDC_CONFIG_CLIPART_FOLDER);
        EXPECT_EQ(shown.find('\\'), std::string::npos) << shown;
        // Only the end is compared, because the start depends on how the drive letter is shown.
        // The length test keeps substr from starting before the text when it has fewer than four
        // characters.
        EXPECT_EQ(shown.substr(shown.size() >= 4 ? shown.size() - 4 : 0), "/ART") << shown;
        // Cancel comes after Save on purpose: it affects the configuration in memory, while the
        // file already written must keep the new folder.
        Press(dlg, IDCANCEL);
    });
    const std::vector<uint8_t> file = ReadBytes(Sys("KELMORA.CFG"));
    // Stops the case if the file is too short for the read below, at 256 bytes of banner, 128 of
    // serial settings and 4584 into the document settings.
    ASSERT_GE(file.size(), 256u + 6248u);
    EXPECT_STREQ(reinterpret_cast<const char *>(file.data() + 256 + 128 + 4584), "E:\\ART");
}

// The button opens the picture dialog; cancelling it keeps the background and its path.
TEST_F(Preferences, ChangeMenuBackgroundImageCancelledKeepsThePath) {
    std::strcpy(MenuBackgroundPath, "Z:\\MENU.BMP");
    const int before = TestMessageBoxCount();
    int dialogs = 0;
    // Queued before the Preferences answer although this dialog opens second, so answers are found
    // by dialog name and not by their order.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND) { ++dialogs; });
    Run([&](HWND dlg) {
        Press(dlg, IDC_CONFIG_MENU_BACKGROUND);
        Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(TestMessageBoxCount(), before);
    EXPECT_STREQ(MenuBackgroundPath, "Z:\\MENU.BMP");
}

TEST_F(Preferences, CancelAfterLoadRestoresTheConfigurationAsOpened) {
    // These changes are made in memory only. The file still holds 9600 and the default folder,
    // which tells a value read by Load from one restored by Cancel.
    ProgramConfig.serialBaud = 2400;
    std::strcpy(ProgramConfig.document.editFolder, "Z:\\MINE");
    std::strcpy(MenuBackgroundPath, "Z:\\MENU.BMP");
    Run([](HWND dlg) {
        Press(dlg, IDC_CONFIG_LOAD);
        EXPECT_EQ(ProgramConfig.serialBaud, 9600) << "Load re-read the file";
        EXPECT_NE(ItemText(dlg, IDC_CONFIG_EDIT_FOLDER), "Z:\\MINE");
        Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(ProgramConfig.serialBaud, 2400);
    EXPECT_STREQ(ProgramConfig.document.editFolder, "Z:\\MINE");
    // The menu path lies outside the configuration record, so the backup taken at opening has to
    // include it separately.
    EXPECT_STREQ(MenuBackgroundPath, "Z:\\MENU.BMP");
}

TEST_F(Preferences, ClosingTheWindowNeitherReadsBackNorRestores) {
    Run([](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_CONFIG_EDIT_FOLDER, "Q:\\TYPED");
        SendMessageA(dlg, WM_CLOSE, 0, 0);
    });
    // The typed text was never read from the box, so the default folder set up by the fixture is
    // still there.
    EXPECT_STREQ(ProgramConfig.document.editFolder, ProgramPath("EDIT").c_str());
}

TEST_F(Preferences, MenuCommandEditsTheDocumentSettingsAndCancelKeepsItsSounds) {
    // The menu command works on the open document's settings, so the document gets a sound of its
    // own that the program configuration does not have.
    SetSoundSlotFileName(&DocumentSettings.defaultPage.effects.in.sound, "DOC.WAV");
    std::strcpy(DocumentSettings.editFolder, "D:\\DOCS");
    TestQueueDialogAnswer("DLG_SETPROGCONFIG", -5, [](HWND dlg) {
        EXPECT_EQ(ItemText(dlg, IDC_CONFIG_EDIT_FOLDER), PathForDisplay("D:\\DOCS"));
        Press(dlg, IDCANCEL);
    });
    PreferencesCommand();
    EXPECT_EQ(StringOf(DocumentSettings.defaultPage.effects.in.sound.fileName), "DOC.WAV");
    // The name is held through a handle. If both records held the same one, freeing the sounds of
    // one would take the name from the other.
    EXPECT_NE(DocumentSettings.defaultPage.effects.in.sound.fileName,
              ProgramConfig.document.defaultPage.effects.in.sound.fileName);

    TestQueueDialogAnswer("DLG_SETPROGCONFIG", -5, [](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_CONFIG_EDIT_FOLDER, "D:\\NEWDOCS");
        Press(dlg, IDOK);
    });
    PreferencesCommand();
    EXPECT_STREQ(DocumentSettings.editFolder, "D:\\NEWDOCS");
    EXPECT_EQ(StringOf(DocumentSettings.defaultPage.effects.in.sound.fileName), "DOC.WAV");
}

// ---- Serial settings -------------------------------------------------------------------------

struct CodeCase {
    const char *name;
    // A pointer to the conversion under test, so one table can cover baud, parity, data bits and
    // stop bits.
    uint16_t (*code)(uint16_t);
    uint16_t value;
    uint16_t expected;
};
// Each conversion has a row for a value it does not list, which must fall back to a fixed choice:
// 14400 baud gives 2048, the code of 9600.
const CodeCase kCodeCases[] = {
    {"baud 1200", SerialBaudCode, 1200, 64},
    {"baud 2400", SerialBaudCode, 2400, 256},
    {"baud 4800", SerialBaudCode, 4800, 512},
    {"baud 9600", SerialBaudCode, 9600, 2048},
    {"baud 19200", SerialBaudCode, 19200, 8192},
    {"baud 38400", SerialBaudCode, 38400, 16384},
    {"baud 14400 as 9600", SerialBaudCode, 14400, 2048},
    {"parity none", SerialParityCode, 0, 0},
    {"parity odd", SerialParityCode, 1, 1},
    {"parity even", SerialParityCode, 2, 2},
    {"parity other as even", SerialParityCode, 7, 2},
    {"data 7", SerialDataBitsCode, 7, 2},
    {"data 8", SerialDataBitsCode, 8, 3},
    {"data other as 8", SerialDataBitsCode, 5, 3},
    {"stop 1", SerialStopBitsCode, 1, 0},
    {"stop 2", SerialStopBitsCode, 2, 1},
    {"stop other as 2", SerialStopBitsCode, 0, 1},
};
class SerialCode : public ::testing::TestWithParam<CodeCase> {};
TEST_P(SerialCode, SettingBecomesTheSerialLayersCode) {
    EXPECT_EQ(GetParam().code(GetParam().value), GetParam().expected);
}
// Test names may hold only letters, digits and underscores, so CaseName has to turn names such as
// "baud 1200" into that form, and they must stay different from each other.
INSTANTIATE_TEST_SUITE_P(Config, SerialCode, ::testing::ValuesIn(kCodeCases),
                         [](const auto &info) { return CaseName(info.param.name); });

// Builds on Preferences for the registered dialogs and the default configuration, and keeps Run
// for the case that opens this dialog from the other one.
class SerialSettings : public Preferences {
  protected:
    static void RunSerial(std::function<void(HWND)> fill) {
        TestQueueDialogAnswer("DLG_RS232C_SETTING", -5, std::move(fill));
        OpenSerialSettingsDialog(0);
    }
};

TEST_F(SerialSettings, ChoicesBecomeTheConfigurationAndReachTheSerialLayer) {
    RunSerial([](HWND dlg) {
        EXPECT_EQ(ItemText(dlg, IDC_SERIAL_ADDRESS), "0x2F8");
        EXPECT_EQ(ItemText(dlg, IDC_SERIAL_BAUD), "9600");
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SERIAL_PARITY_NONE), UINT(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SERIAL_DATA_8), UINT(BST_CHECKED));
        ClickControl(dlg, IDC_SERIAL_PARITY_EVEN);
        ClickControl(dlg, IDC_SERIAL_STOP_2);
        ClickControl(dlg, IDC_SERIAL_DATA_7);
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SERIAL_PARITY_NONE), UINT(BST_UNCHECKED));
        // The numbers are typed after the choices are clicked, because a click on a choice fills
        // these boxes again from the stored values and would wipe out what was typed.
        SetDlgItemTextA(dlg, IDC_SERIAL_ADDRESS, "0x3E8");
        SetDlgItemTextA(dlg, IDC_SERIAL_IRQ, "4");
        SetDlgItemTextA(dlg, IDC_SERIAL_BAUD, "19200");
        ClickControl(dlg, IDOK);
    });
    EXPECT_EQ(ProgramConfig.serialAddress, 0x3E8);
    EXPECT_EQ(ProgramConfig.serialIrq, 4);
    EXPECT_EQ(ProgramConfig.serialBaud, 19200);
    EXPECT_EQ(ProgramConfig.serialParity, 2);
    EXPECT_EQ(ProgramConfig.serialStopBits, 2);
    EXPECT_EQ(ProgramConfig.serialDataBits, 7);
    // From here the serial layer is asked for its own codes, which differ from the stored
    // settings: 19200 baud becomes 8192, 7 data bits become 2 and 2 stop bits become 1.
    EXPECT_EQ(SerialGetIoAddress(), 0x3E8);
    EXPECT_EQ(SerialGetIrq(), 4);
    EXPECT_EQ(SerialGetBaudCode(), 8192);
    EXPECT_EQ(SerialGetParity(), 2);
    EXPECT_EQ(SerialGetDataLength(), 2);
    EXPECT_EQ(SerialGetStopBits(), 1);
    EXPECT_FALSE(SerialIsPortOpen()) << "the port is off in the configuration";
}

TEST_F(SerialSettings, UnlistedBaudIsStoredAs9600AndABadAddressKeepsTheStoredOne) {
    RunSerial([](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_SERIAL_BAUD, "14400");
        // Without the "0x" the text is not accepted as an address, so the stored 0x2F8 has to
        // stay.
        SetDlgItemTextA(dlg, IDC_SERIAL_ADDRESS, "3F8");
        Press(dlg, IDOK);
    });
    EXPECT_EQ(ProgramConfig.serialBaud, 9600);
    EXPECT_EQ(ProgramConfig.serialAddress, 0x2F8);
    EXPECT_EQ(SerialGetBaudCode(), 2048);
}

TEST_F(SerialSettings, ClickingAChoiceShowsTheStoredNumbersAgain) {
    RunSerial([](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_SERIAL_IRQ, "9");
        Press(dlg, IDC_SERIAL_PARITY_ODD);
        // Choosing the parity stores it and then shows the stored numbers again, so the typed 9
        // gives way to the default 3.
        EXPECT_EQ(ItemText(dlg, IDC_SERIAL_IRQ), "3");
        EXPECT_EQ(ProgramConfig.serialParity, 1) << "written at once";
        Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(ProgramConfig.serialParity, 0) << "Cancel restores the backup";
}

TEST_F(SerialSettings, ReachedFromPreferencesAndEscCancels) {
    bool reached = false;
    TestQueueDialogAnswer("DLG_RS232C_SETTING", -5, [&](HWND dlg) {
        reached = true;
        Press(dlg, IDC_SERIAL_STOP_2);
        // The stop bits are already stored as 2 when Esc arrives, so the final 1 proves that Esc
        // takes the same way back as Cancel.
        TestDialogKey(VK_ESCAPE);
    });
    Run([](HWND dlg) {
        // The serial dialog opens and closes within this click, so Done below runs afterwards and
        // must not bring the cancelled choice back.
        ClickControl(dlg, IDC_CONFIG_SERIAL_SETTINGS);
        Press(dlg, IDOK);
    });
    EXPECT_TRUE(reached);
    EXPECT_EQ(ProgramConfig.serialStopBits, 1);
}

TEST_F(SerialSettings, PortThatCannotBeOpenedIsReportedAfterTheLayersBox) {
    // One answer is for the serial layer's own box and one for the program's report that follows
    // it.
    TestQueueMessageBoxAnswer(IDOK);
    TestQueueMessageBoxAnswer(IDOK);
    const int before = TestMessageBoxCount();
    ProgramConfig.serialOn = 1;
    ProgramConfig.serialAddress = 0x123; // names no port
    ApplySerialSettings();
    EXPECT_FALSE(SerialIsPortOpen());
    ASSERT_EQ(TestMessageBoxCount(), before + 2);
    EXPECT_EQ(TestLastMessageBox().flags & MB_TYPEMASK, UINT(MB_OK));
}

} // namespace
