// The picture panel: the value setter's clamps, typing, dragging, spinning and Tab in its
// fields, choosing a picture (size, crop and fitted preview), adding a new object, the live
// update of bound objects with Apply (undo steps) and Cancel, the reset and same-as-selected.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "panels/panels.h"
#include "panels/picture_panel.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "render/engine.h"
#include "render/surfaces.h"
#include "tests/core/program_run_fixture.h"

namespace {

// Runs the picture panel as a real window in a headless session and checks what its fields,
// buttons and file dialog do to the page. The fixture gives a test a temporary folder, a one-page
// document and a panel under a plain main window whose procedure only passes messages to the
// default one. Tests act through messages, queued dialog answers or the panel's own functions,
// then read three shared states: the working parameters ImgePanelWorkParams, the object chain of
// CurrentPage and the undo chain. Editing an existing object needs Bind first, because PanelObject
// decides whether Apply changes that object or adds a new one.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Gives the text on show, which may differ from the stored value: while a number is being typed
// the field can read 5000 when the panel already holds 2048. Text longer than 31 characters would
// be cut.
std::string FieldText(int field) {
    char text[32] = "";
    GetWindowTextA(ImgePanelField(field), text, sizeof text);
    return text;
}

// The document, undo chain, panel table and display depth are globals that outlive a test, so
// SetUp puts them in a known state and TearDown releases or restores what a test left there.
class PicturePanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tavirex_imge_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Remembered before the change of folder, since TearDown must step out of the temporary
        // folder before deleting it.
        ASSERT_NE(getcwd(oldFolder_, sizeof oldFolder_), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        TestStartHeadless(TestOptions());
        DisplayDepth = {32, 4};
        PageSize = SIZE{640, 480};
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        TestResetDialogHooks();
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        ResetDocumentToOnePage();
        CurrentPageNumber = 1;
        // Cleared after the document has been reset, so that Steps() counts only what the test
        // itself records.
        ClearUndoHistory();
        UndoEnabled = 1;
        KeepTypedText = 0;
        GroupViewMask = 2047;
        PanelObject = 0;
        PanelObjectPanel = 0;
        ImagePlacementMode = 0;
        // The tests run without an edit canvas; the former handle is kept and put back in
        // TearDown.
        savedCanvas_ = EditCanvasWindow;
        EditCanvasWindow = 0;
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "ImgeTestMain";
        RegisterClassA(&wc);
        main_ =
            CreateWindowExA(0, "ImgeTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterImgeWnd(0);
        panel_ = CreateImgeWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        // The table entry is saved before it is replaced, so code that finds the panel through
        // PanelWindows reaches this one during the test and the old one afterwards.
        saved_ = PanelWindows[kPanelImgeWnd];
        PanelWindows[kPanelImgeWnd] = panel_;
        ShowWindow(panel_, SW_SHOW);
        // The messages from creating and showing the panel are handled here, before the modified
        // flag is cleared, so nothing left over from the start can set the flag or disturb the
        // first step of a test.
        TestPumpUntilIdle();
        PageModified = 0;
    }
    // Undoes SetUp roughly in reverse: bindings and windows go first, then undo records, snapshots
    // and page contents, then the engine and brushes, and the headless session last.
    void TearDown() override {
        PanelObject = 0;
        PanelObjectPanel = 0;
        ImagePlacementMode = 0;
        HotObject = 0;
        PanelWindows[kPanelImgeWnd] = saved_;
        // Destroying the main window takes the panel with it, so panel_ needs no call of its own;
        // the table entry was restored just before and never names a destroyed window.
        DestroyWindow(main_);
        ClearUndoHistory();
        FreeObjectSnapshotList();
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        EditCanvasWindow = savedCanvas_;
        TestResetDialogHooks();
        TestStop();
        EXPECT_EQ(chdir(oldFolder_), 0);
        std::string command = "rm -rf " + folder_;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Writes a plain one-colour bitmap and returns its absolute path, which is the form the tests
    // later compare with the path stored in an object.
    std::string Picture(const char *name, int w, int h, uint32_t rgb = 0x3080C0) {
        const std::string path = folder_ + "/" + name;
        WriteTestBmp(path, w, h, rgb);
        return path;
    }
    static void AnswerFileDialog(const std::string &typed) {
        // Must be called before the dialog opens: the answer is only queued here and runs later,
        // which is why the lambda holds its own copy of the path. It fills the name field and
        // presses OK as a user would.
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [typed](HWND dlg) {
            SetDlgItemTextA(dlg, edt1, typed.c_str());
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    }
    // Counts undo records by following next from UndoHead; the loop condition ends the walk as
    // soon as a handle yields no record, so an empty history gives 0.
    static int Steps() {
        int n = 0;
        for (HGLOBAL h = UndoHead; UndoRecord *r = UndoRecordOf(h); h = r->next)
            ++n;
        return n;
    }
    // A selected picture object at the chain head.
    static HGLOBAL AddPicture(const std::string &path, int x, int y, int w, int h, bool selected = true) {
        HGLOBAL object = CreateObjectRecord(ObjectImage);
        LockedBlock<ObjectRecord> o(object);
        InitImageObjectParams(&o->data.image);
        std::snprintf(o->data.image.fill.path, sizeof o->data.image.fill.path, "%s", path.c_str());
        // Crop edges are inclusive, so a 120 x 80 object gets 119 and 79. The crop follows the
        // object's size and not the file's; an object smaller than its file therefore starts out
        // showing only the top left part.
        o->data.image.fill.cropRight = w - 1;
        o->data.image.fill.cropBottom = h - 1;
        o->x = int16_t(x);
        o->y = int16_t(y);
        o->width = int16_t(w);
        o->height = int16_t(h);
        o->groupMask = 1;
        if (selected)
            o->flags |= ObjectSelected;
        return object;
    }
    // What the canvas does when the author opens the first of the objects in the panel.
    void Bind(const std::vector<HGLOBAL> &objects) {
        // Refreshes the selection first, as tests read SelectionCount after binding, and drops the
        // snapshots of any earlier binding before new ones are taken.
        UpdateSelectionBounds();
        FreeObjectSnapshotList();
        const std::vector<HGLOBAL> chain = ChainHandles(CurrentPage.objectHead);
        // Each snapshot is stored with the object's position in the page chain, counted from 0 at
        // the head. A handle that is not on the page matches nothing and gets no snapshot.
        for (HGLOBAL h : objects)
            for (size_t i = 0; i < chain.size(); ++i)
                if (chain[i] == h)
                    AddObjectSnapshot(h, uint32_t(i));
        LockedBlock<ObjectRecord> o(objects[0]);
        // The order matters: the sounds the panel record held are freed while it still refers to
        // them, the assignment then overwrites the whole record, and the link sounds are copied
        // last because the assignment would write over them.
        FreeLinkRecordSounds(&ImgePanelRecords[0].link);
        ImgePanelRecords[0] = *o;
        CopyLinkSetSounds(&ImgePanelRecords[0].link, &o->link);
        ReplaceObjectKeepLinks(&ImgePanelRecords[1], o.get());
        ImgePanelRecords[2] = *o;
        // The first handle passed becomes the bound object. Both globals are set before the panel
        // is drawn, so the drawing already finds it bound.
        PanelObject = objects[0];
        PanelObjectPanel = panel_;
        DrawImgeWnd(panel_);
        TrimPanelLoadParams(&ImgePanelRecords[0].data.image);
    }
    std::string folder_;
    char oldFolder_[4096] = {};
    HWND main_ = 0, panel_ = 0, saved_ = 0, savedCanvas_ = 0;
};

TEST_F(PicturePanelTest, CreationLeavesTheAddButtonOnlyEnabled) {
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeApply), 0);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeCancel), 0);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeAdd), 1);
    EXPECT_EQ(ImgePanelWorkParams.fill.path[0], 0);
    EXPECT_EQ(ImgePanelWorkParams.bevel.width, 0);
}

// One call of the value setter: the field index, the number passed in, and the number expected
// back as well as in the field's text. Field 0 is the bevel width, 1 the width, 2 the height and 3
// the transparency.
struct ValueCase {
    int field, typed, stored;
};

// The cases share one panel, so their order counts. Width and height each end on their original
// 200 and 100 before the bevel is tried; its limit is then 100 / 2 + 1 = 51, and 80 is cut to
// that. Width stays within 10 to 2048, height within 10 to 1536 and transparency within 0 to 255.
TEST_F(PicturePanelTest, ValueSetterClampsEachField) {
    AnswerFileDialog(Picture("WIDE.BMP", 200, 100));
    ASSERT_EQ(ImgePanelChoosePicture(panel_), 1);
    ASSERT_EQ(ImgePanelWidth(), 200);
    // Bevel limit: half the height plus one for a picture wider than high.
    const ValueCase cases[] = {{1, 5000, 2048}, {1, 3, 10},    {1, 200, 200}, {2, 2000, 1536},
                               {2, 5, 10},      {2, 100, 100}, {0, 80, 51},   {0, -5, 0},
                               {0, 20, 20},     {3, 300, 255}, {3, -1, 0},    {3, 128, 128}};
    for (const ValueCase &c : cases) {
        EXPECT_EQ(SetImgePanelValue(c.field, c.typed), c.stored) << c.field << " " << c.typed;
        EXPECT_EQ(FieldText(c.field), std::to_string(c.stored)) << c.field << " " << c.typed;
    }
    // The last case set the transparency to 128, and the scroll bar and the working parameters
    // must have followed the field.
    EXPECT_EQ(GetScrollPos(ImgePanelScrollBar(), SB_CTL), 128);
    EXPECT_EQ(ImgePanelWorkParams.fill.transparency, 128);
    // A picture higher than wide: half the width plus one.
    AnswerFileDialog(Picture("TALL.BMP", 100, 200));
    ASSERT_EQ(ImgePanelChoosePicture(panel_), 1);
    EXPECT_EQ(SetImgePanelValue(0, 99), 51);
}

// The stored width is clamped at every key but the text is left alone until Enter. Rewriting it at
// once would spoil the typing: after the first 5 the field would jump to the minimum of 10 and the
// remaining digits would join the wrong number.
TEST_F(PicturePanelTest, TypedNumberStaysUntilEnterRewritesItClamped) {
    HWND w = ImgePanelField(1);
    SetFocus(w);
    SetWindowTextA(w, "");
    for (char c : std::string("5000")) {
        SendMessageA(w, WM_CHAR, WPARAM(uint8_t(c)), 0);
        // The clock is moved on and the queue emptied after each key, so anything the panel puts
        // off is done before the next digit arrives.
        TestAdvanceClock(20);
        TestPumpUntilIdle();
    }
    EXPECT_EQ(ImgePanelWidth(), 2048);
    EXPECT_EQ(FieldText(1), "5000");
    SendMessageA(w, WM_CHAR, 'a', 0); // swallowed
    EXPECT_EQ(FieldText(1), "5000");
    SendMessageA(w, WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(FieldText(1), "2048");
}

TEST_F(PicturePanelTest, TabWrapsFromTransparencyToBevelWidth) {
    for (int i = 0; i < kImgeFieldCount; ++i) {
        SetFocus(ImgePanelField(i));
        SendMessageA(ImgePanelField(i), WM_CHAR, VK_TAB, 0);
        // The remainder brings the last field round to index 0, the bevel width.
        EXPECT_EQ(GetFocus(), ImgePanelField((i + 1) % kImgeFieldCount)) << i;
    }
}

TEST_F(PicturePanelTest, DragRightAndUpRaisesTheValue) {
    SetImgePanelValue(1, 100);
    HWND w = ImgePanelField(1);
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    // The pointer moves 10 pixels right and 4 up from where the button went down. Both directions
    // add one per pixel, so 100 becomes 100 + 10 + 4 = 114.
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 6));
    SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(30, 6));
    EXPECT_EQ(ImgePanelWidth(), 114);
    EXPECT_EQ(FieldText(1), "114");
}

TEST_F(PicturePanelTest, OneSpinClickIsOneStep) {
    SetImgePanelValue(2, 100);
    RECT r;
    ASSERT_TRUE(GetWindowRect(ImgePanelSpin(2), &r));
    // TestClick is given the screen coordinates that GetWindowRect returns. Two pixels below the
    // top edge hits the upper half of the spin control, and two above the bottom edge the lower
    // half.
    TestClick((r.left + r.right) / 2, r.top + 2);
    TestPumpUntilIdle();
    EXPECT_EQ(ImgePanelHeight(), 101);
    EXPECT_EQ(FieldText(2), "101");
    TestClick((r.left + r.right) / 2, r.bottom - 2);
    TestPumpUntilIdle();
    EXPECT_EQ(ImgePanelHeight(), 100);
}

// Follows one picture from the file dialog to a reopened document: choosing fills the working
// parameters, Add creates the object and starts placement, ending the placement leaves a single
// undo step, and the saved file brings the object back.
TEST_F(PicturePanelTest, ChoosingSetsSizeCropAndAFittedPreviewThenApplyAddsAnObjectToPlace) {
    const std::string path = Picture("P800.BMP", 800, 600);
    AnswerFileDialog(path);
    ASSERT_EQ(ImgePanelChoosePicture(panel_), 1);
    EXPECT_EQ(ImgePanelWidth(), 800);
    EXPECT_EQ(ImgePanelHeight(), 600);
    const ImageFillRecord &f = ImgePanelWorkParams.fill;
    EXPECT_EQ(f.cropLeft, 0);
    EXPECT_EQ(f.cropTop, 0);
    EXPECT_EQ(f.cropRight, 799);
    EXPECT_EQ(f.cropBottom, 599);
    int rect[4];
    // The rectangle is left, top, width and height inside the 100 x 100 preview. The longer side
    // fills it, so 800 x 600 becomes 100 wide and 600 x 100 / 800 = 75 high, and the top is (100 -
    // 75) / 2 = 12 with the half dropped.
    ImgePanelPreviewRect(rect);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[1], 12);
    EXPECT_EQ(rect[2], 100);
    EXPECT_EQ(rect[3], 75);
    EXPECT_EQ(FieldText(1), "800");
    ImgePanelClick(kImgeAdd);
    EXPECT_EQ(ImagePlacementMode, 1);
    HGLOBAL added = CurrentPage.objectHead;
    ASSERT_NE(added, HGLOBAL(0));
    EXPECT_EQ(HotObject, added);
    {
        LockedBlock<ObjectRecord> o(added);
        EXPECT_EQ(o->kind, ObjectImage);
        EXPECT_EQ(o->width, 800);
        EXPECT_EQ(o->height, 600);
        // Reading at a fixed byte offset and not through the member also checks the record layout:
        // the path has to begin 504 bytes into the object record.
        const char *stored = reinterpret_cast<const char *>(o.get()) + 504;
        EXPECT_STREQ(stored, path.c_str());
    }
    // While it is being placed, Apply adds nothing more.
    ImgePanelApply();
    EXPECT_EQ(CountObjectChain(CurrentPage.objectHead), 1);
    EndImagePlacement();
    EXPECT_EQ(ImagePlacementMode, 0);
    EXPECT_EQ(Steps(), 1);
    // Saved and opened again, the object keeps its kind and picture path.
    CommitEditedPage(CurrentPageNumber);
    const std::string document = folder_ + "/SAVED.EDT";
    int fd = _open(document.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteDocumentFile(fd), 1);
    _close(fd);
    // The object HotObject names is about to be freed with the page, so the handle is cleared
    // first. Emptying page and store also ensures that what is found below came from the file.
    HotObject = 0;
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    ResetDocumentToOnePage();
    fd = _open(document.c_str(), O_RDONLY | O_BINARY);
    ASSERT_GE(fd, 0);
    // The header is read first and the document reader then goes on from the same descriptor, so
    // these two calls cannot change places.
    ASSERT_EQ(ReadDocumentHeader(fd), 1);
    EXPECT_EQ(ReadDocumentFile(0, fd), 1);
    _close(fd);
    LockedBlock<ObjectRecord> reopened(CurrentPage.objectHead);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->kind, ObjectImage);
    EXPECT_STREQ(reinterpret_cast<const char *>(reopened.get()) + 504, path.c_str());
}

// A 200 x 100 picture is fitted as 100 x 50 starting at row 25, so row 50 lies inside it while
// rows 10 and 90 lie above and below. The bevel is set to 0 to keep its shading out of the sampled
// colour.
TEST_F(PicturePanelTest, PreviewDrawsThePictureOnlyInsideTheFittedRectangle) {
    AnswerFileDialog(Picture("WIDE.BMP", 200, 100, 0x3080C0));
    ASSERT_EQ(ImgePanelChoosePicture(panel_), 1);
    SetImgePanelValue(0, 0);
    for (const int bits : {32, 24}) {
        DisplayDepth = {bits, bits / 8};
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, kImgePreviewSize, kImgePreviewSize);
        HGDIOBJ old = SelectObject(dc, bitmap);
        ASSERT_EQ(ImgePanelDrawPreview(dc), 1) << bits;
        int rect[4];
        ImgePanelPreviewRect(rect);
        EXPECT_EQ(rect[1], 25);
        EXPECT_EQ(rect[3], 50);
        const COLORREF inside = GetPixel(dc, 50, 50);
        EXPECT_NEAR(GetRValue(inside), 0x30, 2) << bits;
        EXPECT_NEAR(GetGValue(inside), 0x80, 2) << bits;
        EXPECT_NEAR(GetBValue(inside), 0xC0, 2) << bits;
        EXPECT_NE(GetPixel(dc, 50, 10), inside) << bits;
        EXPECT_NE(GetPixel(dc, 50, 90), inside) << bits;
        // The bitmap must be out of the device context before it is deleted, as GDI does not
        // delete a bitmap that is still selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(0, screen);
    }
    DisplayDepth = {32, 4};
}

TEST_F(PicturePanelTest, ApplyAddsNothingWithoutAPictureOrForOneThatDoesNotLoad) {
    ImgePanelApply();
    EXPECT_EQ(CurrentPage.objectHead, HGLOBAL(0));
    const std::string bad = folder_ + "/BAD.BMP";
    FILE *file = std::fopen(bad.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a picture", file);
    std::fclose(file);
    // Writes the path straight into the working parameters, bypassing the file dialog, so that
    // Apply itself is what meets the unreadable picture.
    std::snprintf(ImgePanelWorkParams.fill.path, sizeof ImgePanelWorkParams.fill.path, "%s", bad.c_str());
    // Two answers are queued although one box is expected: a second box would then be answered and
    // counted, and the count below would show it.
    TestQueueMessageBoxAnswer(IDOK);
    TestQueueMessageBoxAnswer(IDOK);
    ImgePanelApply();
    ImgePanelApply();
    EXPECT_EQ(TestMessageBoxCount(), 1); // said once
    EXPECT_EQ(CurrentPage.objectHead, HGLOBAL(0));
    EXPECT_EQ(ImagePlacementMode, 0);
}

// With an object bound, a path that does not load must leave everything as it was: the object
// keeps A.BMP, no undo step is recorded, and the message appears once for two tries.
TEST_F(PicturePanelTest, BoundApplyRefusesANewPictureThatDoesNotLoad) {
    const std::string a = Picture("A.BMP", 120, 80);
    HGLOBAL object = AddPicture(a, 10, 20, 120, 80);
    Bind({object});
    const std::string missing = folder_ + "/MISSING.BMP";
    std::snprintf(ImgePanelWorkParams.fill.path, sizeof ImgePanelWorkParams.fill.path, "%s", missing.c_str());
    TestQueueMessageBoxAnswer(IDOK);
    TestQueueMessageBoxAnswer(IDOK);
    ImgePanelApply();
    ImgePanelApply();
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(PanelObject, object); // still open: Cancel or another picture
    EXPECT_EQ(Steps(), 0);
    LockedBlock<ObjectRecord> o(object);
    EXPECT_STREQ(o->data.image.fill.path, a.c_str());
}

// An Apply that changes nothing still closes the binding, so PanelObject becomes 0 and the Add
// button returns, but the undo history stays empty.
TEST_F(PicturePanelTest, BoundApplyWithoutChangeRecordsNothing) {
    HGLOBAL object = AddPicture(Picture("A.BMP", 120, 80), 10, 20, 120, 80);
    Bind({object});
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeApply), 1);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeAdd), 0);
    ImgePanelApply();
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(PanelObject, HGLOBAL(0));
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeAdd), 1);
}

TEST_F(PicturePanelTest, TheFootRedrawnAfterAnOpeningShowsApplyAndCancel) {
    HGLOBAL object = AddPicture(Picture("A.BMP", 120, 80), 10, 20, 120, 80);
    Bind({object});
    // The canvas redraws the foot last, whatever state the buttons were left in.
    SetImgePanelBoundState(0);
    ImgePanelDrawAddButton(panel_, 201);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeApply), 1);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeCancel), 1);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeAdd), 0);
    ImgePanelCancel(panel_);
}

// The setter writes through to the bound object at once, before Apply. Apply then records the
// whole edit as one step, and undoing it brings back the transparency of 0 from before the
// binding.
TEST_F(PicturePanelTest, TransparencyShowsLiveAndApplyRecordsOneStepThatUndoes) {
    HGLOBAL object = AddPicture(Picture("A.BMP", 120, 80), 10, 20, 120, 80);
    Bind({object});
    SetImgePanelValue(3, 90);
    {
        LockedBlock<ObjectRecord> o(object);
        EXPECT_EQ(o->data.image.fill.transparency, 90); // live
    }
    ImgePanelApply();
    EXPECT_EQ(Steps(), 1);
    UndoStep();
    // Looked up again from the chain head and not through the old handle, so the check also holds
    // if undo puts back a different record.
    HGLOBAL restored = CurrentPage.objectHead;
    LockedBlock<ObjectRecord> o(restored);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->data.image.fill.transparency, 0);
}

TEST_F(PicturePanelTest, CancelRestoresEverySelectedPictureAndLiveUpdateKeepsTheirOwnFiles) {
    const std::string a = Picture("A.BMP", 120, 80), b = Picture("B.BMP", 60, 90);
    HGLOBAL first = AddPicture(b, 200, 20, 60, 90);
    HGLOBAL bound = AddPicture(a, 10, 20, 120, 80);
    // The object from A.BMP is the one bound and the other is merely selected with it. Both get
    // snapshots, which gives Cancel something to restore for each.
    Bind({bound, first});
    ASSERT_EQ(SelectionCount, 2);
    // Only the changed value may spread to the other selected picture. Its path and its crop, with
    // a right edge of 60 - 1 = 59, must not be replaced by those of the bound object.
    SetImgePanelValue(3, 70);
    {
        LockedBlock<ObjectRecord> o(first);
        EXPECT_EQ(o->data.image.fill.transparency, 70);
        EXPECT_STREQ(o->data.image.fill.path, b.c_str()); // its own file stays
        EXPECT_EQ(o->data.image.fill.cropRight, 59);
    }
    ImgePanelCancel(panel_);
    for (HGLOBAL h : {first, bound}) {
        LockedBlock<ObjectRecord> o(h);
        EXPECT_EQ(o->data.image.fill.transparency, 0);
    }
    LockedBlock<ObjectRecord> o(first);
    EXPECT_STREQ(o->data.image.fill.path, b.c_str());
    EXPECT_EQ(PanelObject, HGLOBAL(0));
    EXPECT_EQ(Steps(), 0);
}

TEST_F(PicturePanelTest, ResetKeepsPictureSizeAndPlaceButClearsTheRest) {
    const std::string a = Picture("A.BMP", 120, 80);
    // The object is 60 x 40 while its file is 120 x 80. Reset keeps the object's size but opens
    // the crop to the whole file, which is why the edges expected below are 119 and 79.
    HGLOBAL object = AddPicture(a, 10, 20, 60, 40);
    {
        LockedBlock<ObjectRecord> o(object);
        ImageFillRecord &f = o->data.image.fill;
        f.cropLeft = 5;
        f.trimMode = 1;
        f.trimCode = 9;
        f.maskPicture = 3;
        f.transparency = 40;
        f.intensity = 10;
        f.hue = -4;
        f.flags = 1;
        o->data.image.bevel.width = 7;
    }
    Bind({object});
    ImgePanelClick(kImgeReset);
    const ImageObjectParams &p = ImgePanelWorkParams;
    EXPECT_STREQ(p.fill.path, a.c_str());
    EXPECT_EQ(ImgePanelWidth(), 60);
    EXPECT_EQ(ImgePanelHeight(), 40);
    EXPECT_EQ(p.fill.cropLeft, 0);
    EXPECT_EQ(p.fill.cropRight, 119);
    EXPECT_EQ(p.fill.cropBottom, 79);
    // Joined with OR, the fields give 0 only if every one of them is 0; a negative value such as
    // the former hue of -4 would show as well.
    EXPECT_EQ(p.fill.trimMode | p.fill.maskPicture | p.fill.transparency | p.fill.intensity | p.fill.hue, 0);
    EXPECT_EQ(p.fill.trimCode, 0u);
    EXPECT_EQ(p.fill.flags, 0);
    BevelRecord initial;
    // Cleared before the initialiser runs, so bytes it may leave unset compare as zero in the
    // memcmp.
    std::memset(&initial, 0, sizeof initial);
    InitBevelRecord(&initial);
    EXPECT_EQ(std::memcmp(&p.bevel, &initial, sizeof initial), 0);
    LockedBlock<ObjectRecord> o(object);
    EXPECT_EQ(o->x, 10);
    EXPECT_EQ(o->y, 20);
    EXPECT_EQ(o->data.image.fill.transparency, 0); // live
}

// In this mode Apply compares files: with A.BMP still chosen it adds nothing. With B.BMP it adds
// an object that takes place and size from the selected one, so the 50 x 50 picture becomes 90 x
// 60 at 30, 40. The selection moves to the new object and no placement by hand follows.
TEST_F(PicturePanelTest, SameAsSelectedAddsOnlyAnotherFileInThePlaceOfTheSelected) {
    const std::string a = Picture("A.BMP", 120, 80);
    HGLOBAL selected = AddPicture(a, 30, 40, 90, 60);
    UpdateSelectionBounds();
    ASSERT_EQ(SelectionCount, 1);
    ImgePanelClick(kImgeSame);
    ASSERT_EQ(ImgePanelSameAsSelected(), 1);
    EXPECT_STREQ(ImgePanelWorkParams.fill.path, a.c_str());
    ImgePanelApply();
    EXPECT_EQ(CountObjectChain(CurrentPage.objectHead), 1);
    const std::string b = Picture("B.BMP", 50, 50);
    AnswerFileDialog(b);
    ASSERT_EQ(ImgePanelChoosePicture(panel_), 1);
    ImgePanelApply();
    ASSERT_EQ(CountObjectChain(CurrentPage.objectHead), 2);
    HGLOBAL added = CurrentPage.objectHead;
    ASSERT_NE(added, selected);
    LockedBlock<ObjectRecord> o(added);
    EXPECT_STREQ(o->data.image.fill.path, b.c_str());
    EXPECT_EQ(o->x, 30);
    EXPECT_EQ(o->y, 40);
    EXPECT_EQ(o->width, 90);
    EXPECT_EQ(o->height, 60);
    EXPECT_TRUE(o->flags & ObjectSelected);
    EXPECT_EQ(ImagePlacementMode, 0);
    LockedBlock<ObjectRecord> s(selected);
    EXPECT_FALSE(s->flags & ObjectSelected);
}

TEST_F(PicturePanelTest, EffectAndLinkButtonsShowNoNotAvailableBox) {
    for (int id : {11, 11, 16, 17}) {
        // Reset before each click so the box count belongs to that click alone. Button 11 comes
        // twice because it is a toggle, and the mode has to be off again at the end.
        TestResetDialogHooks();
        ImgePanelClick(id);
        EXPECT_EQ(TestMessageBoxCount(), 0) << id;
    }
    EXPECT_EQ(PanelFollowMode, 0) << "the second click turned the link-to-object mode off";
}

// The mask button opens the mask-picture strip for the picture panel's record, without a box.
TEST_F(PicturePanelTest, MaskButtonOpensThePickerForThePanel) {
    TestResetDialogHooks();
    ImgePanelClick(15);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    EXPECT_EQ(GraphicEffectPickerOwner, 1);
    // Cleared by hand because TearDown does not touch this global, and a later test would
    // otherwise start with the picker still owned by the panel.
    GraphicEffectPickerOwner = 0;
}

} // namespace
