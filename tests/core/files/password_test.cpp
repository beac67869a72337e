// Password protection: the stored forms, the dialogs and every way of opening a protected
// document.
#include <gtest/gtest.h>

#include "tests/case_names.h"
#include "tests/core/document_file_fixture.h"

namespace {

// ---- Stored forms ---------------------------------------------------------------------------------
struct ValidCase {
    // A text and the result ValidatePassword must give for it, 1 or 0.
    const char *name;
    const char *text;
    int valid;
};
class PasswordRules : public ::testing::TestWithParam<ValidCase> {};
TEST_P(PasswordRules, LettersAndDigitsOnly) {
    EXPECT_EQ(ValidatePassword(GetParam().text), GetParam().valid);
}
// An empty text is refused, so there is no such thing as an empty password. The last case has a
// byte above 0x7f, which is negative where char is signed and must not pass as a letter.
const ValidCase kValidCases[] = {
    {"Letters", "abcXYZ", 1}, {"Digits", "0123456", 1}, {"OneCharacter", "a", 1},
    {"Empty", "", 0},         {"Blank", "ab cd", 0},   {"Punctuation", "ab.cd", 0},
    {"HighByte", "ab\xb0", 0},
};
INSTANTIATE_TEST_SUITE_P(Texts, PasswordRules, ::testing::ValuesIn(kValidCases),
                         [](const ::testing::TestParamInfo<ValidCase> &info) { return CaseName(info.param.name); });

// The digest cost is a global setting. It is set before each test and reset with zeros, so that it
// does not carry over into other tests.
class StoredForms : public ::testing::Test {
  protected:
    void SetUp() override { SetPasswordDigestCostForTests(1, 8192); }
    void TearDown() override { SetPasswordDigestCostForTests(0, 0); }
};

// Covers the layout of the digest form as well as the matching. A prefix, another letter case and
// the empty text must all fail.
TEST_F(StoredForms, DigestMatchesOnlyTheExactPassword) {
    DocFileHeader h{};
    ASSERT_EQ(StorePasswordDigest(&h, "Secret7"), 1);
    EXPECT_EQ(h.flags, kDocFlagPassword);
    EXPECT_EQ(StoredPasswordFormOf(&h), kPasswordDigest);
    // A scrambled password starts with a shifted letter or digit, so the zero in front is what
    // sets the two forms apart. The mark follows in bytes 1 to 6.
    EXPECT_EQ(h.password[0], 0) << "the digest form starts with a zero byte";
    EXPECT_EQ(std::string(h.password + 1, 6), "TVXPWD");
    EXPECT_EQ(StoredPasswordMatches(&h, "Secret7"), 1);
    EXPECT_EQ(StoredPasswordMatches(&h, "secret7"), 0) << "letter case counts";
    EXPECT_EQ(StoredPasswordMatches(&h, "Secret"), 0);
    EXPECT_EQ(StoredPasswordMatches(&h, ""), 0);
    // Nothing of the password is in the header in the clear.
    const std::string bytes(reinterpret_cast<const char *>(&h), sizeof h);
    // The string was built with an explicit length, so the search goes past the zero bytes in the
    // header.
    EXPECT_EQ(bytes.find("Secret7"), std::string::npos);
}

// Password and cost are the same for both headers, so bytes that differ in this area come from the
// salt. The match then shows that the salt is read back from the header.
TEST_F(StoredForms, EachDigestHasItsOwnSalt) {
    DocFileHeader a{}, b{};
    ASSERT_EQ(StorePasswordDigest(&a, "abc"), 1);
    ASSERT_EQ(StorePasswordDigest(&b, "abc"), 1);
    EXPECT_NE(std::memcmp(a.unused, b.unused, sizeof a.unused), 0);
    EXPECT_EQ(StoredPasswordMatches(&b, "abc"), 1);
}

// Seven characters is the longest password. A refused one leaves the flag clear, so the header
// does not become protected by half.
TEST_F(StoredForms, InvalidPasswordsAreNotStored) {
    DocFileHeader h{};
    EXPECT_EQ(StorePasswordDigest(&h, "a b"), 0);
    EXPECT_EQ(StorePasswordDigest(&h, "abcdefgh"), 0) << "eight characters are too many";
    EXPECT_EQ(h.flags, 0);
}

// The older form holds each character lowered by a fixed offset. That can be undone, which is why
// the upgrade needs only the header and does not ask for the password.
TEST_F(StoredForms, ScrambledFormIsReadAndUpgradedToTheDigest) {
    DocFileHeader h{};
    StoreScrambledPassword(&h, "Old1");
    EXPECT_EQ(StoredPasswordFormOf(&h), kPasswordScrambled);
    EXPECT_EQ(static_cast<unsigned char>(h.password[0]), 'O' - kPasswordScrambleOffset);
    EXPECT_EQ(StoredPasswordMatches(&h, "Old1"), 1);
    EXPECT_EQ(StoredPasswordMatches(&h, "old1"), 0);
    ASSERT_EQ(UpgradeStoredPassword(&h), 1);
    EXPECT_EQ(StoredPasswordFormOf(&h), kPasswordDigest);
    EXPECT_EQ(StoredPasswordMatches(&h, "Old1"), 1);
    // The return value says whether the header was changed, so a second call gives 0.
    EXPECT_EQ(UpgradeStoredPassword(&h), 0) << "a digest stays as it is";
}

// A way of spoiling a header that was valid until then.
struct DamagedCase {
    const char *name;
    void (*damage)(DocFileHeader *);
};
// Takes the lowered digest cost from StoredForms, since each case first stores a real digest.
class DamagedForm : public StoredForms, public ::testing::WithParamInterface<DamagedCase> {};
// A protected header whose stored form cannot be checked never opens.
TEST_P(DamagedForm, NeverMatches) {
    DocFileHeader h{};
    // Storing the digest sets the password flag, and the damage leaves it set. The header still
    // counts as protected, so bad contents must not be taken for no password.
    ASSERT_EQ(StorePasswordDigest(&h, "abc"), 1);
    GetParam().damage(&h);
    EXPECT_EQ(StoredPasswordFormOf(&h), kPasswordDamaged);
    EXPECT_EQ(StoredPasswordMatches(&h, "abc"), 0);
    EXPECT_EQ(UpgradeStoredPassword(&h), 0);
}
// The first three spoil the settings of the digest with values that must be refused before any
// digest is worked out. The others replace the zero at the start, so the header is read as
// scrambled. Eight characters are one too many, a full stop is not allowed in a password, and in
// the last case a character follows the zero that ends the text.
const DamagedCase kDamagedCases[] = {
    {"HugeMemory", [](DocFileHeader *h) { std::memset(h->unused + 4, 0xff, 4); }},
    {"ManyPasses", [](DocFileHeader *h) { std::memset(h->unused, 0x7f, 4); }},
    {"OtherAlgorithm", [](DocFileHeader *h) { h->unused[8] = 1; }},
    {"ScrambledTooLong", [](DocFileHeader *h) { std::memset(h->password, 'A' - 16, 8); }},
    {"ScrambledPunctuation", [](DocFileHeader *h) {
         // Clearing all eight bytes removes the digest mark, leaving a one-character password
         // whose only fault is the full stop.
         std::memset(h->password, 0, 8);
         h->password[0] = '.' - 16;
     }},
    {"ScrambledGap", [](DocFileHeader *h) {
         std::memset(h->password, 0, 8);
         h->password[0] = 'A' - 16;
         // Byte 1 stays zero, so the text would end after the A, yet there is a B behind it.
         h->password[2] = 'B' - 16;
     }},
};
INSTANTIATE_TEST_SUITE_P(Forms, DamagedForm, ::testing::ValuesIn(kDamagedCases),
                         [](const ::testing::TestParamInfo<DamagedCase> &info) { return CaseName(info.param.name); });

// ---- Opening protected documents ------------------------------------------------------------------
class Passwords : public DocumentFileTest {
  protected:
    // A document of pages pages at path protected by password in the stored form given.
    void WriteProtected(const std::string &path, int pages, const char *password, bool scrambled) {
        // The document is written without a password first. Then only its header is read, changed
        // and put back, so the pages are the same with either form.
        WriteDocument(path, pages);
        DocFileHeader h = HeaderOf(path);
        if (scrambled)
            StoreScrambledPassword(&h, password);
        else
            ASSERT_EQ(StorePasswordDigest(&h, password), 1);
        PutHeader(path, h);
    }
    // Answers the next confirm dialog: each text typed and OK pressed in turn (a wrong one is
    // answered by a queued message box; only the last may be right); a dialog still open
    // afterwards ends as cancelled.
    void AnswerConfirm(std::vector<std::string> typed, std::string *shownName = nullptr) {
        // The texts are captured by value because the callback runs after this function has
        // returned. The string behind shownName belongs to the test and must live until the dialog
        // has ended.
        TestQueueDialogAnswer(kConfirmPasswordTemplate, 0, [typed, shownName](HWND dlg) {
            if (shownName) {
                char name[256] = {};
                GetDlgItemTextA(dlg, IDC_PASSWORD_TARGET_NAME, name, sizeof name);
                *shownName = name;
            }
            // An empty list types nothing, which is how the tests cancel the question.
            for (const std::string &t : typed) {
                TestQueueMessageBoxAnswer(IDOK);
                SetDlgItemTextA(dlg, IDC_PASSWORD_CONFIRM_ENTRY, t.c_str());
                SendMessageA(dlg, WM_COMMAND, IDOK, 0);
            }
        });
    }
    // Sets only the path and reads no file. OpenDocumentDialog with a second argument of 0 then
    // opens this path without showing the file dialog.
    void OpenedDocumentIs(const std::string &path) {
        std::snprintf(DocumentPath, sizeof DocumentPath, "%s", path.c_str());
    }
};

// The file has three pages and the open document one, so a document replaced by mistake shows in
// the page marks.
TEST_F(Passwords, WrongPasswordIsRefusedAndTheOpenDocumentStays) {
    const std::string path = At("A Rather Long Document Name.EDT");
    WriteProtected(path, 3, "Key42", false);
    MakeDocument(1);
    OpenedDocumentIs(path);
    std::string shown;
    // One try has the wrong letter case and the other lacks the last character. Neither ends the
    // dialog, which is then cancelled.
    AnswerConfirm({"key42", "Key4"}, &shown);
    EXPECT_EQ(OpenDocumentDialog(0, 0), 0);
    EXPECT_EQ(PageMarks(), std::vector<int>({1})) << "the open document is unchanged";
    EXPECT_EQ(TestMessageBoxCount(), 2) << "one message per wrong try";
    EXPECT_EQ(TestLastMessageBox().text, "Wrong password");
    EXPECT_EQ(shown.size(), 32u) << "the path is shortened to 32 characters";
    // The first 3 characters, two dots and the last 27 make 3 + 2 + 27 = 32, so the drive or root
    // and the end of the file name stay visible.
    EXPECT_EQ(shown, path.substr(0, 3) + ".." + path.substr(path.size() - 27));
}

// A wrong try does not use up the question: the same dialog takes the right password next.
TEST_F(Passwords, RightPasswordOpens) {
    WriteProtected(At("Locked.EDT"), 3, "Key42", false);
    MakeDocument(1);
    OpenedDocumentIs(At("Locked.EDT"));
    AnswerConfirm({"wrong", "Key42"});
    ASSERT_EQ(OpenDocumentDialog(0, 0), 1);
    EXPECT_EQ(PageMarks(), std::vector<int>({1, 2, 3}));
    // The header of the file becomes the header of the open document, so a later save keeps the
    // protection.
    EXPECT_EQ(StoredPasswordMatches(&OpenDocumentHeader, "Key42"), 1) << "the document keeps its password";
}

// With a second argument of 1 the file dialog comes first and the password question second. The
// file has already been chosen when the question is cancelled, and even then DocumentPath must
// still name the old document.
TEST_F(Passwords, OpenFromTheDialogAsksTooAndItsCancelLeavesTheDocument) {
    WriteProtected(At("Locked.EDT"), 2, "Key42", false);
    MakeDocument(1);
    OpenedDocumentIs(At("Current.EDT"));
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [](HWND dlg) {
        SetDlgItemTextA(dlg, edt1, "Locked.EDT");
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    AnswerConfirm({});
    EXPECT_EQ(OpenDocumentDialog(0, 1), 0);
    EXPECT_EQ(std::string(DocumentPath), At("Current.EDT"));
    EXPECT_EQ(PageMarks(), std::vector<int>({1}));
}

// Opening keeps the scrambled form in memory; saving replaces it with the digest. The user goes on
// using the same password.
TEST_F(Passwords, LegacyScrambledDocumentOpensAndIsSavedWithTheDigest) {
    WriteProtected(At("Legacy.EDT"), 2, "Abc12", true);
    // Writing the file must not have put its password into the open document's header, or the
    // checks after opening would prove nothing.
    ASSERT_EQ(StoredPasswordFormOf(&OpenDocumentHeader), kPasswordNone);
    OpenedDocumentIs(At("Legacy.EDT"));
    AnswerConfirm({"Abc12"});
    ASSERT_EQ(OpenDocumentDialog(0, 0), 1);
    EXPECT_EQ(StoredPasswordFormOf(&OpenDocumentHeader), kPasswordScrambled);
    ASSERT_EQ(SaveDocument(0, DocumentPath), 1);
    // Read back from disk, since the point is what the save wrote and not what is in memory.
    const DocFileHeader saved = HeaderOf(At("Legacy.EDT"));
    EXPECT_EQ(StoredPasswordFormOf(&saved), kPasswordDigest);
    EXPECT_EQ(StoredPasswordMatches(&saved, "Abc12"), 1);
    EXPECT_EQ(StoredPasswordMatches(&saved, "abc12"), 0);
}

// The question is about the inserted file's password, not about "Mine". The pages add up to 1 + 2
// = 3, and the open document's header must stay the same byte for byte.
TEST_F(Passwords, InsertingAProtectedDocumentAsksAndKeepsTheOpenDocumentsPassword) {
    WriteProtected(At("Locked.EDT"), 2, "Key42", false);
    MakeDocument(1);
    ASSERT_EQ(StorePasswordDigest(&OpenDocumentHeader, "Mine"), 1);
    const DocFileHeader mine = OpenDocumentHeader;
    OpenedDocumentIs(At("Locked.EDT"));
    AnswerConfirm({"Key42"});
    ASSERT_EQ(InsertDocumentDialog(0, 0), 1);
    EXPECT_EQ(GetPageCount(), 3);
    EXPECT_EQ(std::memcmp(&OpenDocumentHeader, &mine, sizeof mine), 0);
    EXPECT_EQ(DocumentModified, 1);
}

// The same file is opened three times. The cancelled question does not count as a password given,
// so the second call asks again; the third one relies on the answer to the second.
TEST_F(Passwords, OpeningByPathAsksUnlessThePasswordWasGivenInThisRun) {
    WriteProtected(At("Locked.EDT"), 2, "Key42", false);
    MakeDocument(1);
    AnswerConfirm({});
    EXPECT_EQ(OpenDocumentFile(0, At("Locked.EDT").c_str(), 1), 0) << "cancelled";
    EXPECT_EQ(PageMarks(), std::vector<int>({1}));
    AnswerConfirm({"Key42"});
    ASSERT_EQ(OpenDocumentFile(0, At("Locked.EDT").c_str(), 1), 1);
    EXPECT_EQ(PageMarks(), std::vector<int>({1, 2}));
    // Read again by the program itself: no question.
    TestResetDialogHooks();
    ASSERT_EQ(OpenDocumentFile(0, At("Locked.EDT").c_str(), 1), 1);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

// No answer is queued, so the open must succeed without any dialog.
TEST_F(Passwords, AnUnprotectedDocumentOpensWithoutAQuestion) {
    WriteDocument(At("Open.EDT"), 2);
    OpenedDocumentIs(At("Open.EDT"));
    ASSERT_EQ(OpenDocumentDialog(0, 0), 1);
    EXPECT_EQ(PageMarks(), std::vector<int>({1, 2}));
}

// With an empty path the program falls back to DEFAULT.EDT. Cancelling its question still returns
// 0, but there is no earlier document to stay with, so the path becomes that of a new untitled
// one.
TEST_F(Passwords, CancelWhileOpeningDefaultAtStartStartsANewDocument) {
    WriteProtected(At("DEFAULT.EDT"), 2, "Key42", false);
    MakeDocument(1);
    DocumentPath[0] = 0; // start-up: the document path is not known yet
    AnswerConfirm({});
    EXPECT_EQ(OpenDocumentDialog(0, 0), 0);
    EXPECT_EQ(std::string(DocumentPath), root_.string() + "\\Untitled1.EDT");
}

// ---- Setting, changing and removing ---------------------------------------------------------------
TEST_F(Passwords, SetDialogRefusesDifferentOrInvalidEntriesOnceEachAndClearsThem) {
    // The first pair differs. The other two agree but contain a blank or a full stop, so they pass
    // the comparison and fail the character check.
    MakeDocument(1);
    OpenedDocumentIs(At("Current.EDT"));
    // The dialog works on the file named in PasswordTarget. When that equals DocumentPath, the
    // password goes into the header in memory and not to disk.
    std::snprintf(PasswordTarget, sizeof PasswordTarget, "%s", DocumentPath);
    std::vector<std::string> afterRefusal;
    // Stays at -1 if the dialog never runs, so the check for 3 cannot pass by accident.
    int boxes = -1;
    TestQueueDialogAnswer(kSetPasswordTemplate, 0, [&](HWND dlg) {
        const std::pair<const char *, const char *> tries[] = {{"abc", "abd"}, {"ab c", "ab c"}, {"ab.c", "ab.c"}};
        for (const auto &[a, b] : tries) {
            TestQueueMessageBoxAnswer(IDOK);
            SetDlgItemTextA(dlg, IDC_PASSWORD_ENTRY, a);
            SetDlgItemTextA(dlg, IDC_PASSWORD_VERIFY, b);
            SendMessageA(dlg, WM_COMMAND, IDOK, 0);
            char x[16], y[16];
            GetDlgItemTextA(dlg, IDC_PASSWORD_ENTRY, x, sizeof x);
            GetDlgItemTextA(dlg, IDC_PASSWORD_VERIFY, y, sizeof y);
            // Two empty fields give just "|", so one string shows that both were cleared.
            afterRefusal.push_back(std::string(x) + "|" + y);
        }
        // Counted before the valid entry, so the three boxes belong to the three refusals.
        boxes = TestMessageBoxCount();
        SetDlgItemTextA(dlg, IDC_PASSWORD_ENTRY, "Good1");
        SetDlgItemTextA(dlg, IDC_PASSWORD_VERIFY, "Good1");
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunSetPasswordDialog(0), 1);
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(afterRefusal, std::vector<std::string>({"|", "|", "|"}));
    EXPECT_EQ(StoredPasswordMatches(&OpenDocumentHeader, "Good1"), 1);
    EXPECT_EQ(DocumentModified, 1) << "the next save writes the header";
}

// The text is typed key by key because an edit control's limit applies to typing, while
// SetDlgItemTextA would get past it. Of ten characters seven remain. The dialog's result does not
// matter here.
TEST_F(Passwords, SetFieldsStopAtSevenCharacters) {
    std::snprintf(PasswordTarget, sizeof PasswordTarget, "%s", At("x.EDT").c_str());
    LRESULT limit = 0;
    TestQueueDialogAnswer(kSetPasswordTemplate, 0, [&](HWND dlg) {
        SetFocus(GetDlgItem(dlg, IDC_PASSWORD_ENTRY));
        TestDialogTypeText("abcdefghij");
        limit = SendDlgItemMessageA(dlg, IDC_PASSWORD_ENTRY, WM_GETTEXTLENGTH, 0, 0);
    });
    RunSetPasswordDialog(0);
    EXPECT_EQ(limit, 7);
}

// The target is not the open document, so the password is written straight into the file. The size
// and every byte after the header must stay as they were.
TEST_F(Passwords, SetOnAFileOnDiskRewritesItsHeaderOnly) {
    WriteDocument(At("Other.EDT"), 2);
    const std::vector<char> before = FileBytes(At("Other.EDT"));
    MakeDocument(1);
    OpenedDocumentIs(At("Current.EDT"));
    std::snprintf(PasswordTarget, sizeof PasswordTarget, "%s", At("Other.EDT").c_str());
    TestQueueDialogAnswer(kSetPasswordTemplate, 0, [](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_PASSWORD_ENTRY, "Pw1");
        SetDlgItemTextA(dlg, IDC_PASSWORD_VERIFY, "Pw1");
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(RunSetPasswordDialog(0), 1);
    const std::vector<char> after = FileBytes(At("Other.EDT"));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(after.begin() + sizeof(DocFileHeader), after.end(), before.begin() + sizeof(DocFileHeader)));
    const DocFileHeader h = HeaderOf(At("Other.EDT"));
    EXPECT_EQ(StoredPasswordMatches(&h, "Pw1"), 1);
    // The open document is neither given the password nor marked as modified, because the change
    // is already on disk.
    EXPECT_EQ(OpenDocumentHeader.flags, 0) << "the open document is not touched";
    EXPECT_EQ(DocumentModified, 0);
}

// There is no header to rewrite yet, so the open document is saved under the new name first. The
// page count of 2 in the file shows that it holds that document and not just a header.
TEST_F(Passwords, SetOnAFileThatDoesNotExistSavesTheOpenDocumentThereFirst) {
    MakeDocument(2);
    OpenedDocumentIs(At("Current.EDT"));
    std::snprintf(PasswordTarget, sizeof PasswordTarget, "%s", At("New.EDT").c_str());
    TestQueueDialogAnswer(kSetPasswordTemplate, 0, [](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_PASSWORD_ENTRY, "Pw1");
        SetDlgItemTextA(dlg, IDC_PASSWORD_VERIFY, "Pw1");
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(RunSetPasswordDialog(0), 1);
    const DocFileHeader h = HeaderOf(At("New.EDT"));
    EXPECT_EQ(h.pageCount, 2u);
    EXPECT_EQ(StoredPasswordMatches(&h, "Pw1"), 1);
}

// The header passed in is a valid one, so the refusal can only be due to the contents of the file.
TEST_F(Passwords, AFileThatIsNotADocumentIsNeverRewritten) {
    WriteBytes(At("notes.EDT"), std::string(400, 'n'));
    DocFileHeader h{};
    ASSERT_EQ(StorePasswordDigest(&h, "Pw1"), 1);
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(RewriteFileHeaderOf(At("notes.EDT").c_str(), &h), 0);
    // All 400 bytes are compared, so even a partly written header would be noticed.
    EXPECT_EQ(FileBytes(At("notes.EDT")), std::vector<char>(400, 'n'));
    EXPECT_EQ(TestLastMessageBox().text, "Not a document");
    EXPECT_EQ(TestLastMessageBox().caption, "Cannot update");
}

// An empty document has nothing to save, so removing its password does not mark it as modified;
// with one page it does.
TEST_F(Passwords, RemoveFromTheOpenDocumentMarksItModifiedOnlyWithPages) {
    for (int pages : {0, 1}) {
        MakeDocument(pages);
        OpenedDocumentIs(At("Current.EDT"));
        // Cleared in each round, so the flag checked below can only have been set by the removal.
        DocumentModified = 0;
        ASSERT_EQ(StorePasswordDigest(&OpenDocumentHeader, "Key42"), 1);
        std::snprintf(PasswordTarget, sizeof PasswordTarget, "%s", DocumentPath);
        AnswerConfirm({"Key42"});
        // In this mode the right password does not open anything: it clears the flag and the
        // stored form in the header.
        EXPECT_EQ(RunConfirmPasswordDialog(0, kConfirmRemove), 1);
        EXPECT_EQ(OpenDocumentHeader.flags, 0);
        EXPECT_EQ(StoredPasswordFormOf(&OpenDocumentHeader), kPasswordNone);
        EXPECT_EQ(DocumentModified, pages ? 1 : 0) << pages << " pages";
    }
}

// Without a password only Set can be chosen, and with one only Change and Remove. The choice
// checked at the start must be an enabled one, which is Set first and Change afterwards.
TEST_F(Passwords, SelectDialogOffersWhatTheTargetAllows) {
    MakeDocument(1);
    OpenedDocumentIs(At("Current.EDT"));
    std::snprintf(PasswordTarget, sizeof PasswordTarget, "%s", DocumentPath);
    struct Seen {
        BOOL set, change, remove;
        UINT changeChecked, setChecked;
    } seen{};
    // Used for both runs. It notes the state of the buttons in seen and then cancels, so looking
    // at the dialog changes nothing.
    auto look = [&seen](HWND dlg) {
        seen = {IsWindowEnabled(GetDlgItem(dlg, IDC_PASSWORD_SET)), IsWindowEnabled(GetDlgItem(dlg, IDC_PASSWORD_CHANGE)),
                IsWindowEnabled(GetDlgItem(dlg, IDC_PASSWORD_REMOVE)), IsDlgButtonChecked(dlg, IDC_PASSWORD_CHANGE),
                IsDlgButtonChecked(dlg, IDC_PASSWORD_SET)};
        SendMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    };
    TestQueueDialogAnswer(kSelectPasswordTemplate, 0, look);
    EXPECT_EQ(RunSelectPasswordDialog(0), 0);
    EXPECT_TRUE(seen.set && !seen.change && !seen.remove);
    EXPECT_EQ(seen.setChecked, static_cast<UINT>(BST_CHECKED));
    ASSERT_EQ(StorePasswordDigest(&OpenDocumentHeader, "Key42"), 1);
    TestQueueDialogAnswer(kSelectPasswordTemplate, 0, look);
    RunSelectPasswordDialog(0);
    EXPECT_TRUE(!seen.set && seen.change && seen.remove);
    EXPECT_EQ(seen.changeChecked, static_cast<UINT>(BST_CHECKED));
}

// Three dialogs follow one another, and their answers are queued in that order. OK in the first
// one is enough, because Change is already checked for a protected document. The old password is
// asked for before the new one can be entered.
TEST_F(Passwords, ChangeAsksTheOldPasswordThenSetsTheNewOne) {
    MakeDocument(1);
    OpenedDocumentIs(At("Current.EDT"));
    ASSERT_EQ(StorePasswordDigest(&OpenDocumentHeader, "Old1"), 1);
    std::snprintf(PasswordTarget, sizeof PasswordTarget, "%s", DocumentPath);
    TestQueueDialogAnswer(kSelectPasswordTemplate, 0, [](HWND dlg) { SendMessageA(dlg, WM_COMMAND, IDOK, 0); });
    AnswerConfirm({"Old1"});
    TestQueueDialogAnswer(kSetPasswordTemplate, 0, [](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_PASSWORD_ENTRY, "New2");
        SetDlgItemTextA(dlg, IDC_PASSWORD_VERIFY, "New2");
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunSelectPasswordDialog(0), 1);
    EXPECT_EQ(StoredPasswordMatches(&OpenDocumentHeader, "New2"), 1);
    // The new digest replaces the old one, so the header never accepts both passwords.
    EXPECT_EQ(StoredPasswordMatches(&OpenDocumentHeader, "Old1"), 0);
}

} // namespace
