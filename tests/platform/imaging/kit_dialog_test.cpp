// The kit's picture Open dialog with its preview, and its clipboard and display-mode calls.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/commdlg/commdlg.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/file.h"
#include "platform/user/clipboard.h"
#include "tests/platform/imaging/imaging_test_util.h"
#include "tests/platform/kernel/file_reads.h"
#include "tests/platform/user/dialog_test_util.h"

using namespace dlgtest;
namespace fs = std::filesystem;

namespace {

// Drives L_DlgFileOpen with no user at the screen: a callback queued before the call runs inside
// the modal dialog, picks files by window messages and copies what the preview shows into locals,
// and the checks follow once the call has returned. The queued IDCANCEL ends a dialog that the
// callback itself has not closed with IDOK. Each fixture test gets a new folder of sample files
// and its own name buffer, which the dialog block points into. The later tests use the clipboard
// and the display mode, both of which outlive a single call. Colours are written blue, green, red,
// alpha, so {0, 0, 255, 255} is red.
constexpr Bgra kRed{0, 0, 255, 255}, kBlue{255, 0, 0, 255};

// A folder with a wide red PNG, a tall blue BMP, a damaged JPEG and a text file.
class KitDialogTest : public DialogTest {
  protected:
    // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of pattern and not a
    // constant. dir_ has to be set before the first Save, which builds its path from it.
    void SetUp() override {
        DialogTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "kitdlg-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        char full[MAX_PATH];
        ASSERT_GT(GetFullPathNameA(pattern.c_str(), MAX_PATH, full, nullptr), 0u);
        dir_ = full;
        Save("RED.PNG", FILE_PNG, 4, 2, kRed);
        Save("BLUE.BMP", FILE_BMP, 2, 4, kBlue);
        // The first four bytes are how a JPEG begins and the rest is text, so the file is
        // recognised by its start and then fails to decode. The stream is a temporary, so the file
        // is flushed and closed by the end of the statement.
        std::ofstream(dir_ + "/BROKEN.JPG", std::ios::binary) << "\xFF\xD8\xFF\xE0 no picture here";
        std::ofstream(dir_ + "/notes.txt") << "text";
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, cwd);
        cwd_ = cwd;
    }
    // The process leaves the folder before the folder is deleted, in case a dialog made it the
    // current directory. The error_code form of remove_all does not throw, so the base class is
    // torn down even if the deletion fails.
    void TearDown() override {
        SetCurrentDirectoryA(cwd_.c_str());
        std::error_code ec;
        fs::remove_all(dir_, ec);
        DialogTest::TearDown();
    }
    // A failed ASSERT leaves only this helper, not SetUp, which goes on with the next file but
    // leaves the test marked as failed.
    void Save(const char *name, int format, int w, int h, Bgra colour) {
        KitBitmap b = MakeBitmap(w, h, 24, [&](int, int) { return colour; });
        ASSERT_EQ(L_SaveBitmap((dir_ + "/" + name).c_str(), &b, format, 24, 0), KIT_SUCCESS);
        L_FreeBitmap(&b);
    }
    // The block borrows file_ and dir_ from the fixture, so it is valid only while the fixture
    // lives and dir_ is unchanged, and two blocks in one test would share one name buffer.
    OPENFILENAMEA Block() {
        OPENFILENAMEA o{};
        o.lStructSize = sizeof o;
        // The filter is a list of description and pattern pairs parted by null characters and
        // closed by an empty string. notes.txt matches only the second pair.
        o.lpstrFilter = "All Format\0*.BMP;*.PNG;*.JPG\0All files\0*.*\0\0";
        // Filters are counted from 1 here, while the combo box that shows them counts from 0.
        o.nFilterIndex = 1;
        // An empty name means that the dialog starts with no file chosen.
        file_[0] = 0;
        o.lpstrFile = file_;
        o.nMaxFile = sizeof file_;
        o.lpstrInitialDir = dir_.c_str();
        o.Flags = 0x1800;
        return o;
    }
    // Every switch starts on, and a test turns off what it does not want. The tests that pass null
    // for both pointers also clear loadOnOk, since nothing could then receive the picture.
    static KitOpenDialogParams Params(KitBitmap *bitmap, KitFileInfo *info) {
        KitOpenDialogParams p{};
        p.structSize = sizeof p;
        p.bitmap = bitmap;
        p.fileInfo = info;
        p.showPreview = 1;
        p.showFileInfo = 1;
        p.loadOnOk = 1;
        return p;
    }
    // The preview part: the child dialog of the Open dialog holding the preview control.
    static HWND PreviewPart(HWND dlg) {
        // Only direct children of the dialog are walked, and GetDlgItem looks only at direct
        // children of c, so the result is the window that holds the preview control and not the
        // control itself.
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (GetDlgItem(c, kKitPreviewId))
                return c;
        return 0;
    }
    // Acts as a click on a list entry would. LB_SETCURSEL sends the parent no notification, so
    // LBN_SELCHANGE is sent by hand; without it the dialog would not learn of the new selection.
    static void Select(HWND dlg, const char *name) {
        // A start index of -1 searches the whole list. A name that is not listed gives a negative
        // result, which the ASSERT below catches before it is used as an index.
        const LRESULT i = SendDlgItemMessageA(dlg, lst1, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name));
        ASSERT_GE(i, 0) << name;
        SendDlgItemMessageA(dlg, lst1, LB_SETCURSEL, WPARAM(i), 0);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), LPARAM(GetDlgItem(dlg, lst1)));
    }
    // The colour at the centre of the preview, as painted.
    static COLORREF PreviewCentre(HWND part) {
        HWND preview = GetDlgItem(part, kKitPreviewId);
        // Any pending paint is carried out now; otherwise GetPixel could read what the previous
        // selection left on the screen.
        UpdateWindow(preview);
        RECT r;
        GetClientRect(preview, &r);
        HDC dc = GetDC(preview);
        const COLORREF c = GetPixel(dc, r.right / 2, r.bottom / 2);
        ReleaseDC(preview, dc);
        return c;
    }

    std::string dir_, cwd_;
    char file_[MAX_PATH];
};

// The order of selections matters: the damaged file comes after a good one, so old text or an old
// picture left behind would show. The last choice, BLUE.BMP, is the one that must be loaded.
TEST_F(KitDialogTest, PreviewFollowsTheSelectionAndOkLoadsTheChosenPicture) {
    OPENFILENAMEA o = Block();
    KitBitmap bitmap{};
    KitFileInfo info{};
    KitOpenDialogParams params = Params(&bitmap, &info);
    std::string redText, brokenText, textFileText;
    COLORREF redCentre = 0, brokenCentre = 0;
    bool partFound = false;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        HWND part = PreviewPart(dlg);
        partFound = part != 0;
        if (!part)
            return;
        Select(dlg, "RED.PNG");
        redText = ItemText(part, kKitPreviewInfoId);
        redCentre = PreviewCentre(part);
        Select(dlg, "BROKEN.JPG");
        brokenText = ItemText(part, kKitPreviewInfoId);
        brokenCentre = PreviewCentre(part);
        // Index 1 is the second filter, all files, and notes.txt is listed only under it.
        // CB_SETCURSEL is as silent as LB_SETCURSEL, so the change is announced by hand. The
        // caller's block later reports this filter as 2.
        SendDlgItemMessageA(dlg, cmb1, CB_SETCURSEL, 1, 0);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), LPARAM(GetDlgItem(dlg, cmb1)));
        Select(dlg, "notes.txt");
        textFileText = ItemText(part, kKitPreviewInfoId);
        Select(dlg, "BLUE.BMP");
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    ASSERT_EQ(L_DlgFileOpen(0, &o, &params, 0x1E0, nullptr), KIT_SUCCESS);
    ASSERT_TRUE(partFound);
    EXPECT_EQ(redText, "4 x 2, 24 bits\nPNG");
    EXPECT_EQ(redCentre, RGB(255, 0, 0));
    EXPECT_EQ(brokenText, "No preview");
    EXPECT_EQ(brokenCentre, RGB(128, 128, 128)) << "the preview is emptied";
    EXPECT_EQ(textFileText, "No preview");
    EXPECT_EQ(std::string(file_), dir_ + "/BLUE.BMP");
    EXPECT_EQ(o.nFilterIndex, 2u);
    ASSERT_TRUE(bitmap.flags & KIT_BITMAP_ALLOCATED);
    EXPECT_EQ(bitmap.width, 2);
    EXPECT_EQ(bitmap.height, 4);
    // (1, 3) is the last pixel of the 2 x 4 picture.
    EXPECT_EQ(PixelAt(bitmap, 1, 3), kBlue);
    EXPECT_EQ(info.format, FILE_BMP);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.height, 4);
    // The caller's block is given back without the dialog's hook.
    EXPECT_EQ(o.lpfnHook, nullptr);
    EXPECT_EQ(o.lpTemplateName, nullptr);
    EXPECT_EQ(o.Flags, 0x1800u);
    L_FreeBitmap(&bitmap);
}

// Previewing a file must not touch the caller's structures. Both the old picture and RED.PNG are
// red, so the width tells them apart: 1 if untouched, 4 if the preview had leaked through. The 7
// in info serves the same end.
TEST_F(KitDialogTest, CancelAnswersZeroAndLeavesThePictureAlone) {
    OPENFILENAMEA o = Block();
    KitBitmap bitmap = MakeBitmap(1, 1, 24, [](int, int) { return kRed; });
    KitFileInfo info{};
    info.width = 7;
    KitOpenDialogParams params = Params(&bitmap, &info);
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) { Select(dlg, "RED.PNG"); });
    EXPECT_EQ(L_DlgFileOpen(0, &o, &params, 0x1E0, nullptr), 0);
    EXPECT_EQ(bitmap.width, 1);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), kRed);
    EXPECT_EQ(info.width, 7);
    L_FreeBitmap(&bitmap);
}

// The answer reports that a file was chosen, not that it was loaded. A caller has to look at
// KIT_BITMAP_ALLOCATED to learn whether there is a picture. The old one is already gone, so the
// test has nothing to free.
TEST_F(KitDialogTest, ChosenFileTheKitCannotReadLeavesThePictureEmpty) {
    OPENFILENAMEA o = Block();
    KitBitmap bitmap = MakeBitmap(3, 3, 24, [](int, int) { return kRed; });
    KitFileInfo info{};
    KitOpenDialogParams params = Params(&bitmap, &info);
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        Select(dlg, "BROKEN.JPG");
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    ASSERT_EQ(L_DlgFileOpen(0, &o, &params, 0x1E0, nullptr), KIT_SUCCESS);
    EXPECT_EQ(std::string(file_), dir_ + "/BROKEN.JPG");
    EXPECT_EQ(bitmap.flags & KIT_BITMAP_ALLOCATED, 0u) << "the old picture was freed";
    EXPECT_EQ(bitmap.width, 0);
    EXPECT_EQ(info.width, 0);
}

TEST_F(KitDialogTest, SwitchesOffHideThePreviewAndTheDetails) {
    OPENFILENAMEA o = Block();
    KitOpenDialogParams params = Params(nullptr, nullptr);
    params.showPreview = 0;
    params.showFileInfo = 0;
    params.loadOnOk = 0;
    // These start at values the checks reject, so a callback that never ran cannot pass for a
    // hidden preview and an empty text.
    bool previewShown = true;
    std::string text = "?";
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        HWND part = PreviewPart(dlg);
        // The part exists even with both switches off; only the control is hidden and the text
        // left empty. The ASSERT leaves the callback alone, and the queued cancel then closes the
        // dialog.
        ASSERT_NE(part, 0u);
        Select(dlg, "RED.PNG");
        previewShown = IsWindowVisible(GetDlgItem(part, kKitPreviewId));
        text = ItemText(part, kKitPreviewInfoId);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(L_DlgFileOpen(0, &o, &params, 0x1E0, nullptr), KIT_SUCCESS);
    EXPECT_FALSE(previewShown);
    EXPECT_EQ(text, "");
    EXPECT_EQ(std::string(file_), dir_ + "/RED.PNG");
}

// The preview reads the selected file once for its details and its picture, and a file the
// kit cannot show is read once too.
TEST_F(KitDialogTest, PreviewReadsEachSelectedFileOnce) {
    systest::FileReadCounter red(dir_ + "/RED.PNG"), broken(dir_ + "/BROKEN.JPG");
    if (!red.Available() || !broken.Available())
        GTEST_SKIP() << "no file events here";
    OPENFILENAMEA o = Block();
    KitOpenDialogParams params = Params(nullptr, nullptr);
    params.loadOnOk = 0;
    int redReads = -1, brokenReads = -1;
    std::string text;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        HWND part = PreviewPart(dlg);
        ASSERT_NE(part, 0u);
        // Called for its effect: reads made while the dialog was opening are dropped, so the next
        // Take counts only this selection. The other counter is not emptied, so its 1 also covers
        // everything before BROKEN.JPG is selected.
        red.Take();
        Select(dlg, "RED.PNG");
        text = ItemText(part, kKitPreviewInfoId);
        redReads = red.Take();
        Select(dlg, "BROKEN.JPG");
        brokenReads = broken.Take();
    });
    EXPECT_EQ(L_DlgFileOpen(0, &o, &params, 0x1E0, nullptr), 0);
    EXPECT_EQ(text, "4 x 2, 24 bits\nPNG");
    EXPECT_EQ(redReads, 1);
    EXPECT_EQ(brokenReads, 1);
}

// No dialog answer is queued here, so each refusal has to come before a dialog is shown.
TEST_F(KitDialogTest, BadParametersAreRefused) {
    OPENFILENAMEA o = Block();
    KitOpenDialogParams params = Params(nullptr, nullptr);
    EXPECT_EQ(L_DlgFileOpen(0, nullptr, &params, 0, nullptr), KIT_ERR_BAD_ARGUMENT);
    EXPECT_EQ(L_DlgFileOpen(0, &o, nullptr, 0, nullptr), KIT_ERR_BAD_ARGUMENT);
    params.structSize = 4;
    EXPECT_EQ(L_DlgFileOpen(0, &o, &params, 0, nullptr), KIT_ERR_BAD_ARGUMENT);
}

// ---- Clipboard and display mode ---------------------------------------------------------------

TEST_F(KitDialogTest, PictureCopiedToTheClipboardReadsBackAsTheSamePixels) {
    HWND owner = MakeOwner();
    // Blue grows with x and green with y, so a mirrored or upside-down result would differ: pixel
    // (2, 1) is {160, 90, 7}.
    KitBitmap b = MakeBitmap(3, 2, 24, [](int x, int y) { return Bgra{uint8_t(x * 80), uint8_t(y * 90), 7, 255}; });
    ASSERT_EQ(L_CopyToClipboard(owner, &b), KIT_SUCCESS);
    ASSERT_TRUE(OpenClipboard(owner));
    EXPECT_EQ(GetClipboardOwner(), owner);
    // The handle belongs to the clipboard. It has to be converted before CloseClipboard, and the
    // test must not delete it.
    HBITMAP device = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(device, 0u);
    KitBitmap back{};
    ASSERT_EQ(L_ConvertFromDDB(0, &back, device, 0), KIT_SUCCESS);
    CloseClipboard();
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(LargestDifference(b, back, false), 0);
    L_FreeBitmap(&back);
    L_FreeBitmap(&b);
    KitBitmap empty{};
    EXPECT_EQ(L_CopyToClipboard(owner, &empty), KIT_ERR_BAD_ARGUMENT);
}

// The new mode is (old & ~mask) | (value & mask), and the call returns the old one. From 0, (1, 1)
// gives 1, (2, 0xFF) gives 3 because only bit 2 is in the mask, and (1, 0) clears bit 1 and gives
// 2.
TEST(KitDisplayMode, BitsOfTheMaskTakeTheValueAndThePreviousBitsComeBack) {
    // Clears every bit to get a known start. The mode lasts beyond the test, so the last call puts
    // these bits back.
    const uint32_t start = L_SetDisplayMode(0xFFFFFFFFu, 0);
    EXPECT_EQ(L_SetDisplayMode(1, 1), 0u);
    EXPECT_EQ(L_SetDisplayMode(2, 0xFF), 1u);
    EXPECT_EQ(L_SetDisplayMode(1, 0), 3u);
    EXPECT_EQ(L_SetDisplayMode(0xFFFFFFFFu, start), 2u);
}

} // namespace
