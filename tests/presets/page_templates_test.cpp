// The page-template library: storing a selection, applying a template with and without the
// page background (and undoing it), copies between slots, the template clipboard, the whole
// library commands, damaged libraries and page files, and a template kept across a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/file_dialogs.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/commdlg/commdlg.h"
#include "platform/kernel/file.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/page_templates.h"
#include "render/engine.h"
#include "tests/case_names.h"
#include "tests/presets/shader_library_fixture.h"

namespace fs = std::filesystem;

namespace {

// What a test needs of an object: where it is, whether it is selected and its group.
struct Obj {
    int x;
    bool selected;
    // A bit mask that is tested against GroupViewMask; the default 1 is in view under the
    // fixture's mask 2047.
    uint16_t group = 1;
};

// A program folder with the blank picture, an empty default page-template library, the render
// engine and a one-page document with undo recording on.
class PageTemplateTest : public ShaderLibraryFolderTest {
  protected:
    // Saves the globals it changes, starts the render engine that thumbnails need, and writes a
    // fresh empty library. The blank picture has to be copied in before that library is written,
    // because an empty slot carries it.
    void SetUp() override {
        ShaderLibraryFolderTest::SetUp();
        fs::create_directories(folder_ + "/SYS/MENURES");
        fs::copy_file(TAVIREX_PROGRAM_FOLDER "/SYS/MENURES/PgObjBk.JPG", Sys("MENURES/PgObjBk.JPG"));
        PageSize = SIZE{640, 480};
        // Frees an engine that an earlier test may have left running, so that the start below
        // begins from nothing and can be checked for 0.
        FreeRenderEngine();
        ASSERT_EQ(StartRenderEngine(), 0);
        savedCanvas_ = EditCanvasWindow;
        // The library code is run without a canvas window here; the handle is put back in
        // TearDown.
        EditCanvasWindow = 0;
        savedUndo_ = UndoEnabled;
        savedMask_ = GroupViewMask;
        GroupViewMask = 2047;
        NewDocument();
        ForgetPageShaderClipboard();
        PgObjBackgroundToggle = 0;
        SetDefaultPageShaderPath();
        FILE *stream = std::fopen(Library().c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        WriteEmptyPageShaderFile(0, stream);
        std::fclose(stream);
    }
    void TearDown() override {
        ForgetPageShaderClipboard();
        PgObjBackgroundToggle = 0;
        PageTemplateLibraryPath[0] = 0;
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        PageModified = 0;
        UndoEnabled = savedUndo_;
        GroupViewMask = savedMask_;
        EditCanvasWindow = savedCanvas_;
        FreeRenderEngine();
        ShaderLibraryFolderTest::TearDown();
    }

    // Replaces the document but leaves the library and its page files alone, so a template stored
    // before the call can be applied to the new page after it. The undo history goes first, so
    // that no step can reach back into the freed page.
    static void NewDocument() {
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        ResetDocumentToOnePage();
        CurrentPageNumber = 1;
        UndoEnabled = 1;
        PageModified = 0;
    }
    std::string Library() const { return Sys("KELMORA.SHP"); }
    std::string PageFolder() const { return folder_ + "/SYS/PAGESHD"; }
    // The page files of the template folder.
    std::set<std::string> PageFiles() const {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator(PageFolder(), ec))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Expects the read to succeed, so it is for slots that should name a page file; a read that
    // leaves the buffer alone shows up as "?".
    static std::string SlotPath(int slot) {
        char path[256] = "?";
        EXPECT_EQ(ReadPageShaderPath(slot, path), 1);
        return path;
    }
    // Slot paths are written with backslashes, while the tests reach files with slashes, so both
    // count as separators. Without a separator the search gives npos, npos + 1 is 0, and the whole
    // string is returned. The tests join the name to PageFolder().
    static std::string FileName(const std::string &path) { return path.substr(path.find_last_of("\\/") + 1); }

    // The objects pushed at the head of the working page in the order given, so that the chain
    // runs in that order.
    static void PutObjects(const std::vector<Obj> &objects) {
        // A new record goes to the head of the chain, so the list is walked backwards: for 10, 20,
        // 30 the record at 30 is made first and the one at 10 last. Objects already on the page
        // end up behind the new ones.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            HGLOBAL h = CreateObjectRecord(ObjectImage);
            LockedBlock<ObjectRecord> o(h);
            ASSERT_TRUE(o);
            o->x = int16_t(it->x);
            o->y = 20;
            o->width = 30;
            o->height = 20;
            o->groupMask = it->group;
            o->flags = it->selected ? ObjectSelected : 0;
        }
    }
    // Copies out the compared fields, so the result stays valid after the page is freed or
    // changed.
    static std::vector<Obj> ChainOf(const PageRecord &page) {
        std::vector<Obj> objects;
        for (HGLOBAL h : ChainHandles(page.objectHead)) {
            LockedBlock<ObjectRecord> o(h);
            objects.push_back({o->x, (o->flags & ObjectSelected) != 0, o->groupMask});
        }
        return objects;
    }
    static std::vector<int> Xs(const PageRecord &page) {
        std::vector<int> xs;
        for (const Obj &o : ChainOf(page))
            xs.push_back(o.x);
        return xs;
    }
    // Reads a page file back through the library's own reader. The objects it brings are new ones
    // owned by the local page, so they are freed before returning.
    static std::vector<int> StoredXs(const std::string &path) {
        PageRecord page;
        EXPECT_EQ(ReadPageShaderPage(path.c_str(), &page), 1) << path;
        std::vector<int> xs = Xs(page);
        FreePageContents(&page);
        return xs;
    }
    static void SetBackground(PageRecord *page, const char *path, int16_t x, int16_t y, int16_t w,
                              int16_t h) {
        // The record is set to its defaults first, so the members not given here have known values
        // when the tests compare backgrounds byte by byte.
        InitTextureFillRecord(&page->background);
        std::snprintf(page->background.path, sizeof page->background.path, "%s", path);
        page->background.intensity = 7;
        page->backgroundX = x;
        page->backgroundY = y;
        page->backgroundWidth = w;
        page->backgroundHeight = h;
    }
    // The background block of a page, for comparing.
    static std::vector<uint8_t> BackgroundOf(const PageRecord &page) {
        const auto *p = reinterpret_cast<const uint8_t *>(&page);
        return std::vector<uint8_t>(p + offsetof(PageRecord, backgroundX),
                                    p + offsetof(PageRecord, backgroundSound));
    }
    // A template of three objects (x 10, 20, 30) stored into slot from a page of its own; the
    // working page is then a new empty one.
    void StoreThree(int slot) {
        NewDocument();
        PutObjects({{10, true}, {20, true}, {30, true}});
        ASSERT_EQ(StoreSelectionAsPageShader(0, slot), 1);
        NewDocument();
    }
    // Counts the records from UndoHead on; the walk ends at the first handle that gives no record.
    static int Steps() {
        int n = 0;
        for (HGLOBAL h = UndoHead; UndoRecord *r = UndoRecordOf(h); h = r->next)
            ++n;
        return n;
    }

  private:
    HWND savedCanvas_ = 0;
    int savedUndo_ = 0;
    uint16_t savedMask_ = 0;
};

TEST_F(PageTemplateTest, AnEmptyLibraryHasOneHundredFreeSlotsWithTheBlankPicture) {
    const std::vector<uint8_t> bytes = ReadAll(Library());
    // The size is asserted first, so the reads at offset 0 and 256 below stay inside the buffer.
    ASSERT_EQ(bytes.size(), kPageShaderFileBytes);
    EXPECT_STREQ(reinterpret_cast<const char *>(bytes.data()), "KELMORA Orvane Tavirex Page Shader File");
    // The slot count follows the 256 bytes kept for the title.
    EXPECT_EQ(bytes[256], 100);
    std::vector<uint32_t> blank(kPageShaderThumbBytes / 4);
    ASSERT_EQ(MakeBlankPageShaderThumbnail(blank.data()), 1);
    // A blank picture of zeros alone would also match a gallery buffer that was never filled, so
    // the comparison below needs some picture in it.
    EXPECT_TRUE(std::any_of(blank.begin(), blank.end(), [](uint32_t p) { return p != 0; }));
    std::vector<uint32_t> gallery(14 * blank.size());
    // Fourteen slots from 86 on are the last screenful, up to slot 99, so this also covers the end
    // of the file.
    ASSERT_EQ(ReadPageShaderGallery(0, 86, 14, gallery.data()), 1);
    for (int k = 0; k < 14; ++k) {
        EXPECT_TRUE(std::equal(blank.begin(), blank.end(), gallery.begin() + k * long(blank.size()))) << k;
        EXPECT_EQ(IsPageShaderSlotUsed(86 + k), 0);
    }
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(PageTemplateTest, TheGalleryMakesAMissingLibraryAndSaysOnceThatACutOneCannotBeRead) {
    fs::remove(Library());
    std::vector<uint32_t> gallery(14 * kPageShaderThumbBytes / 4);
    ASSERT_EQ(ReadPageShaderGallery(0, 0, 14, gallery.data()), 1);
    EXPECT_EQ(fs::file_size(Library()), kPageShaderFileBytes);
    // One byte short is enough to make the library unreadable: the size is expected to match
    // exactly.
    fs::resize_file(Library(), kPageShaderFileBytes - 1);
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(ReadPageShaderGallery(0, 0, 14, gallery.data()), 0);
    EXPECT_EQ(TestMessageBoxCount(), 1) << "one message for the whole gallery";
}

TEST_F(PageTemplateTest, StoringTakesTheSelectedObjectsInViewInChainOrder) {
    // Mask 5 shows the groups with bits 1 and 4. The object at 40 is in group 2, and 2 & 5 is 0,
    // so it is left out although selected; the one at 20 is in view but not selected. That leaves
    // 10, 30 and 50.
    GroupViewMask = 1 | 4;
    PutObjects({{10, true}, {20, false}, {30, true}, {40, true, 2}, {50, true, 4}});
    ASSERT_EQ(StoreSelectionAsPageShader(0, 4), 1);
    const std::string path = SlotPath(4);
    EXPECT_EQ(IsPageShaderPageFile(path.c_str()), 1) << path;
    EXPECT_EQ(FileName(path).substr(0, 3), "Pgo");
    EXPECT_EQ(StoredXs(path), (std::vector<int>{10, 30, 50}));
    EXPECT_EQ(fs::file_size(Library()), kPageShaderFileBytes);
    // The slots on both sides are still free, so the write touched no neighbour.
    EXPECT_EQ(IsPageShaderSlotUsed(3), 0);
    EXPECT_EQ(IsPageShaderSlotUsed(5), 0);
    EXPECT_EQ(PageFiles().size(), 1u);
    // The working page is not changed by a store.
    EXPECT_EQ(Xs(CurrentPage), (std::vector<int>{10, 20, 30, 40, 50}));

    // Storing again into the slot replaces its page file.
    ASSERT_EQ(StoreSelectionAsPageShader(0, 4), 1);
    // The new page file gets another name and the old one is removed, so one file remains however
    // often a slot is stored.
    EXPECT_NE(SlotPath(4), path);
    EXPECT_FALSE(fs::exists(PageFolder() + "/" + FileName(path)));
    EXPECT_EQ(PageFiles().size(), 1u);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(PageTemplateTest, WithTheToggleOnAStoreKeepsThePageFillButNotItsPlacement) {
    PutObjects({{10, true}});
    SetBackground(&CurrentPage, "C:\\PICTURES\\SEA.JPG", 5, 6, 70, 80);
    // The toggle value doubles as the slot: with it off the page goes to slot 0 and must carry a
    // fresh page's fill, with it on it goes to slot 1 and must carry the sea picture.
    for (int toggle : {0, 1}) {
        PgObjBackgroundToggle = toggle;
        ASSERT_EQ(StoreSelectionAsPageShader(0, toggle), 1);
        PageRecord stored, fresh;
        ASSERT_EQ(ReadPageShaderPage(SlotPath(toggle).c_str(), &stored), 1);
        InitPageRecord(&fresh);
        const ImageFillRecord &expected = toggle ? CurrentPage.background : fresh.background;
        EXPECT_EQ(std::memcmp(&stored.background, &expected, sizeof expected), 0) << toggle;
        // The page was placed at 5, 6, 70, 80, yet the stored page must show a fresh record's
        // placement in both passes.
        EXPECT_EQ(stored.backgroundX, fresh.backgroundX);
        EXPECT_EQ(stored.backgroundY, fresh.backgroundY);
        EXPECT_EQ(stored.backgroundWidth, fresh.backgroundWidth);
        EXPECT_EQ(stored.backgroundHeight, fresh.backgroundHeight);
        FreePageContents(&stored);
        FreePageContents(&fresh);
    }
}

TEST_F(PageTemplateTest, WithTheToggleOffTheTemplateGoesSelectedBeforeThePageObjects) {
    StoreThree(0);
    // One of the page's own objects is selected and the other is not, which shows that applying
    // leaves their selection flags as they were.
    PutObjects({{100, false}, {200, true}});
    SetBackground(&CurrentPage, "C:\\PICTURES\\SEA.JPG", 5, 6, 70, 80);
    const std::vector<uint8_t> background = BackgroundOf(CurrentPage);
    ApplyPageShader(0, 0);
    const std::vector<Obj> chain = ChainOf(CurrentPage);
    ASSERT_EQ(chain.size(), 5u);
    const int xs[] = {10, 20, 30, 100, 200};
    const bool selected[] = {true, true, true, false, true};
    for (size_t i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(chain[i].x, xs[i]) << i;
        EXPECT_EQ(chain[i].selected, selected[i]) << i;
    }
    EXPECT_EQ(BackgroundOf(CurrentPage), background);
    // Three steps are recorded, yet the single UndoStep below takes all three objects away again:
    // the steps of one apply are undone together.
    EXPECT_EQ(Steps(), 3) << "one undo step per object";
    PageRecord stored;
    // Looks at the page in the store instead of the working copy, to show that the apply has
    // written it back.
    ASSERT_EQ(PageListGetPageRaw(&PageStore, &stored, 1), 1);
    EXPECT_EQ(Xs(stored), (std::vector<int>{10, 20, 30, 100, 200})) << "the page is stored";
    UndoStep();
    EXPECT_EQ(Xs(CurrentPage), (std::vector<int>{100, 200}));
    EXPECT_EQ(BackgroundOf(CurrentPage), background);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

struct BackgroundCase {
    const char *name;
    const char *picture; // the page's own background picture, "" for none
};

class ToggleOn : public PageTemplateTest, public ::testing::WithParamInterface<BackgroundCase> {};

// Stores a template with a background, applies it to a page with or without one, and then goes one
// step back and one forward. The apply changes both the chain and the background, and a single
// undo must return both.
TEST_P(ToggleOn, TheBackgroundIsReplacedAndUndoingTheApplyBringsItBack) {
    NewDocument();
    PutObjects({{10, true}, {20, true}});
    SetBackground(&CurrentPage, "C:\\PICTURES\\TEMPLATE.JPG", 1, 2, 3, 4);
    PgObjBackgroundToggle = 1;
    ASSERT_EQ(StoreSelectionAsPageShader(0, 0), 1);
    PageRecord templatePage;
    ASSERT_EQ(ReadPageShaderPage(SlotPath(0).c_str(), &templatePage), 1);
    // The expected bytes come from the template's page file and not from the page it was stored
    // from, because the placement 1, 2, 3, 4 is not kept in the store.
    const std::vector<uint8_t> expected = BackgroundOf(templatePage);
    FreePageContents(&templatePage);

    NewDocument();
    PutObjects({{100, false}});
    if (GetParam().picture[0])
        SetBackground(&CurrentPage, GetParam().picture, 9, 8, 7, 6);
    const std::vector<uint8_t> before = BackgroundOf(CurrentPage);
    ApplyPageShader(0, 0);
    EXPECT_EQ(Xs(CurrentPage), (std::vector<int>{10, 20, 100}));
    EXPECT_EQ(BackgroundOf(CurrentPage), expected);

    UndoStep();
    EXPECT_EQ(Xs(CurrentPage), (std::vector<int>{100}));
    // With a picture of its own, the page must get back its whole background block, placement
    // included. Without one, just the empty picture path is checked.
    if (GetParam().picture[0])
        EXPECT_EQ(BackgroundOf(CurrentPage), before);
    else
        EXPECT_EQ(CurrentPage.background.path[0], 0) << "no picture again";
    RedoStep();
    EXPECT_EQ(Xs(CurrentPage), (std::vector<int>{10, 20, 100}));
    EXPECT_EQ(std::string(CurrentPage.background.path), "C:\\PICTURES\\TEMPLATE.JPG");
}

// GoogleTest accepts only letters, digits and underscores in a case name, so the readable names
// with spaces go through CaseName.
INSTANTIATE_TEST_SUITE_P(Backgrounds, ToggleOn,
                         ::testing::Values(BackgroundCase{"page with picture", "C:\\PICTURES\\SEA.JPG"},
                                           BackgroundCase{"page without picture", ""}),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(PageTemplateTest, ObjectsFollowingEachOtherFollowTheAppliedCopiesOrNothing) {
    NewDocument();
    PutObjects({{10, true}, {20, true}, {30, true}});
    // The braces end the locks before the store reads the same records.
    std::vector<HGLOBAL> chain = ChainHandles(CurrentPage.objectHead);
    {
        // 10 follows itself, 20 follows 30 and 30 follows 20: loops the reader must not chase.
        LockedBlock<ObjectRecord> a(chain[0]), b(chain[1]), c(chain[2]);
        a->link.down.block = chain[0];
        b->link.down.block = chain[2];
        c->link.down.block = chain[1];
    }
    ASSERT_EQ(StoreSelectionAsPageShader(0, 0), 1);
    NewDocument();
    ApplyPageShader(0, 0);
    // The applied objects are new records with new handles. The links must hold those handles,
    // matched by place in the chain: the first follows itself, and the second and third follow
    // each other.
    chain = ChainHandles(CurrentPage.objectHead);
    ASSERT_EQ(chain.size(), 3u);
    LockedBlock<ObjectRecord> a(chain[0]), b(chain[1]), c(chain[2]);
    EXPECT_EQ(a->link.down.block, chain[0]);
    EXPECT_EQ(b->link.down.block, chain[2]);
    EXPECT_EQ(c->link.down.block, chain[1]);
}

TEST_F(PageTemplateTest, CopyingBetweenSlotsMakesANewPageFileAndKeepsTheSource) {
    StoreThree(0);
    ASSERT_EQ(CopyPageShaderToSlot(0, 0, 7), 1);
    const std::string source = SlotPath(0), copy = SlotPath(7);
    EXPECT_NE(source, copy);
    EXPECT_EQ(StoredXs(source), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(StoredXs(copy), (std::vector<int>{10, 20, 30}));
    const std::vector<uint8_t> bytes = ReadAll(Library());
    // A slot is a 256-byte path followed by its thumbnail. The picture of slot 0 therefore starts
    // 256 bytes after the file head, and that of slot 7 lies seven whole slots further on.
    const size_t thumb0 = kPageShaderHeadBytes + 256, thumb7 = thumb0 + 7 * kPageShaderSlotBytes;
    EXPECT_TRUE(std::equal(bytes.begin() + long(thumb0), bytes.begin() + long(thumb0 + kPageShaderThumbBytes),
                           bytes.begin() + long(thumb7)));
    EXPECT_EQ(PageFiles().size(), 2u);
    // An empty source copies nothing and leaves the target alone.
    EXPECT_EQ(CopyPageShaderToSlot(0, 3, 7), 0);
    EXPECT_EQ(SlotPath(7), copy);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(PageTemplateTest, TheClipboardPastesTwiceIntoPageFilesOfTheirOwn) {
    StoreThree(0);
    const std::vector<uint8_t> before = ReadAll(Library());
    EXPECT_EQ(PastePageShaderFromClipboard(5), 0) << "nothing to paste";
    EXPECT_EQ(ReadAll(Library()), before);
    EXPECT_EQ(PageFiles().size(), 1u);

    ASSERT_EQ(CopyPageShaderToClipboard(0), 1);
    // Each paste writes a page file of its own, so the slots can later be changed or deleted
    // without affecting one another. With the source that makes three files.
    ASSERT_EQ(PastePageShaderFromClipboard(5), 1);
    ASSERT_EQ(PastePageShaderFromClipboard(6), 1);
    const std::set<std::string> paths = {SlotPath(0), SlotPath(5), SlotPath(6)};
    EXPECT_EQ(paths.size(), 3u);
    EXPECT_EQ(PageFiles().size(), 3u);
    EXPECT_EQ(StoredXs(SlotPath(6)), (std::vector<int>{10, 20, 30}));
    // Pasting over a used slot takes its page file away.
    const std::string old = SlotPath(5);
    // Slot 5 is already used. Its old file goes and a new one comes, so the count stays at three.
    ASSERT_EQ(PastePageShaderFromClipboard(5), 1);
    EXPECT_FALSE(fs::exists(PageFolder() + "/" + FileName(old)));
    EXPECT_EQ(PageFiles().size(), 3u);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(PageTemplateTest, ACopyWhosePageFileIsGoneTakesNothingSoACutKeepsTheSlot) {
    StoreThree(0);
    // This first copy fills the clipboard. The failing copy below must empty it again, or the
    // paste into slot 9 would bring back the earlier template.
    ASSERT_EQ(CopyPageShaderToClipboard(0), 1);
    fs::remove(PageFolder() + "/" + FileName(SlotPath(0)));
    EXPECT_EQ(CopyPageShaderToClipboard(0), 0);
    EXPECT_EQ(PastePageShaderFromClipboard(9), 0) << "the clipboard was emptied";
    EXPECT_EQ(IsPageShaderSlotUsed(9), 0);
    EXPECT_EQ(TestMessageBoxCount(), 0) << "a missing page file is not reported on copy";
    // The slot can still be freed although the page file it names has gone.
    ASSERT_EQ(DeletePageShader(0), 1);
    EXPECT_EQ(IsPageShaderSlotUsed(0), 0);
}

TEST_F(PageTemplateTest, DeletingNeverTouchesAFileOutsideTheTemplateFolder) {
    const std::string outside = Sys("Pgo1.pgo");
    std::fclose(std::fopen(outside.c_str(), "wb"));
    // The template folder has to exist for the climbing path, PAGESHD\..\Pgo1.pgo, to lead to the
    // real file beside it.
    fs::create_directories(PageFolder());
    const std::string climbing = std::string(GetSysFolder()) + "\\PAGESHD\\..\\Pgo1.pgo";
    for (const std::string &path : {std::string(GetSysFolder()) + "\\Pgo1.pgo", climbing}) {
        // The slot is written directly, past the store code, which is how it comes to name a file
        // in another folder.
        ASSERT_EQ(WritePageShaderSlot(0, path.c_str(), nullptr), 1);
        TestQueueMessageBoxAnswer(IDOK);
        // The message count runs on through the loop, so each pass compares with the count at its
        // own start.
        const int boxes = TestMessageBoxCount();
        EXPECT_EQ(DeletePageShader(0), 1);
        EXPECT_EQ(TestMessageBoxCount(), boxes + 1) << path;
        EXPECT_TRUE(fs::exists(outside)) << path;
        EXPECT_EQ(IsPageShaderSlotUsed(0), 0) << "the slot no longer names it";
    }
}

// ---- Whole libraries ---------------------------------------------------------------------------
class PageLibraryCommandsTest : public PageTemplateTest {
  protected:
    // Queues what is to be done in the next file dialog. The work happens later, when the dialog
    // opens, so the typed text is captured by value, while seen must still exist then. With
    // nothing typed, Enter accepts the name the dialog proposes.
    static void QueueDialog(const std::string &typed, std::string *seen = nullptr) {
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [typed, seen](HWND dialog) {
            if (seen) {
                char name[256] = "";
                GetDlgItemTextA(dialog, edt1, name, sizeof name);
                *seen = name;
            }
            SetFocus(GetDlgItem(dialog, edt1));
            if (!typed.empty()) {
                // Selects the proposed name first, so that the typed text replaces it and is not
                // added to it.
                SendDlgItemMessageA(dialog, edt1, EM_SETSEL, 0, -1);
                TestDialogTypeText(typed.c_str());
            }
            TestDialogKey(VK_RETURN);
        });
    }
    static std::string Current() { return PageTemplateLibraryPath; }
    // Switches the current library by setting the path alone, with no dialog. SlotPath and the
    // other slot functions then read that file.
    void UseLibrary(const std::string &name) {
        std::snprintf(PageTemplateLibraryPath, 256, "%s\\%s", GetSysFolder(), name.c_str());
    }
};

TEST_F(PageLibraryCommandsTest, NewProposesUntitled1AndMakesItCurrent) {
    const std::string before = Current();
    std::string seen;
    QueueDialog("", &seen);
    ASSERT_EQ(NewPageShaderLibrary(0), 1);
    EXPECT_EQ(seen, "Untitled1.SHP");
    EXPECT_EQ(fs::file_size(Sys("Untitled1.SHP")), kPageShaderFileBytes);
    EXPECT_NE(Current(), before);
    EXPECT_EQ(IsPageShaderLibraryFile(Current().c_str()), 1);
}

TEST_F(PageLibraryCommandsTest, SavingACopyOntoTheCurrentLibraryDoesNothing) {
    StoreThree(0);
    const std::vector<uint8_t> before = ReadAll(Library());
    const std::set<std::string> files = PageFiles();
    QueueDialog("KELMORA.SHP");
    // The name typed is that of the library in use. The command gives 0 without asking anything,
    // and leaves the library and its page files byte for byte and name for name as they were.
    EXPECT_EQ(SavePageShaderLibraryAs(0), 0);
    EXPECT_EQ(ReadAll(Library()), before);
    EXPECT_EQ(PageFiles(), files);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(PageLibraryCommandsTest, SavingACopyOntoAnotherLibraryReplacesItAndItsPageFilesOnly) {
    // OTHER.SHP holds a template of its own in slot 9.
    QueueDialog("OTHER.SHP");
    // Making a new library also makes it current, so the store below goes into OTHER.SHP. The
    // default path is set again afterwards.
    ASSERT_EQ(NewPageShaderLibrary(0), 1);
    PutObjects({{99, true}});
    ASSERT_EQ(StoreSelectionAsPageShader(0, 9), 1);
    const std::string otherFile = SlotPath(9);
    SetDefaultPageShaderPath();
    StoreThree(0);
    StoreThree(1);
    const std::string current = Current();
    const std::string mine[] = {SlotPath(0), SlotPath(1)};

    QueueDialog("OTHER.SHP");
    TestQueueMessageBoxAnswer(IDOK); // replace it
    ASSERT_EQ(SavePageShaderLibraryAs(0), 1);
    EXPECT_EQ(Current(), current);
    EXPECT_FALSE(fs::exists(PageFolder() + "/" + FileName(otherFile))) << "the replaced library's page file";
    for (const std::string &path : mine)
        EXPECT_TRUE(fs::exists(PageFolder() + "/" + FileName(path))) << "the current library's page files";
    EXPECT_EQ(SlotPath(0), mine[0]);

    UseLibrary("OTHER.SHP");
    // Slot 9 belonged to the replaced library and is free now: the save replaces the whole file
    // and does not merge the two.
    EXPECT_EQ(IsPageShaderSlotUsed(9), 0);
    for (int slot : {0, 1}) {
        const std::string copy = SlotPath(slot);
        EXPECT_NE(copy, mine[slot]) << "a page file of its own";
        EXPECT_EQ(StoredXs(copy), (std::vector<int>{10, 20, 30}));
    }
    // Two files of the current library and two copies for OTHER.SHP; the one from the old slot 9
    // is gone.
    EXPECT_EQ(PageFiles().size(), 4u);
}

TEST_F(PageLibraryCommandsTest, ClearEmptiesTheLibraryAndDeletesItsPageFilesAfterAsking) {
    StoreThree(0);
    StoreThree(50);
    // Refusing the question must leave both page files; the same command is then run again and
    // accepted.
    TestQueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(ClearPageShaderLibrary(0), 0);
    EXPECT_EQ(PageFiles().size(), 2u);
    TestQueueMessageBoxAnswer(IDOK);
    ASSERT_EQ(ClearPageShaderLibrary(0), 1);
    EXPECT_TRUE(PageFiles().empty());
    EXPECT_EQ(IsPageShaderSlotUsed(0), 0);
    EXPECT_EQ(IsPageShaderSlotUsed(50), 0);
    EXPECT_EQ(fs::file_size(Library()), kPageShaderFileBytes);
}

// ---- Damaged input -------------------------------------------------------------------------------
struct BadInput {
    const char *name;
    // Damages the library or the page file of slot 0 (its path given); returns the path
    // slot 0 is to name, or "" to keep it.
    std::string (*damage)(const std::string &library, const std::string &pageFile, const std::string &sys);
};

void Cut(const std::string &path, size_t keep) {
    fs::resize_file(path, keep);
}

// A file that cannot be opened leaves zeros and a short read gives an empty vector. A missing file
// already throws in file_size.
std::vector<uint8_t> FileBytes(const std::string &path) {
    std::vector<uint8_t> bytes(fs::file_size(path));
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        bytes.clear();
    if (f)
        std::fclose(f);
    return bytes;
}

void PatchFile(const std::string &path, size_t offset, const void *bytes, size_t count) {
    // Mode r+b writes over the bytes in place and keeps the rest of the file; a w mode would cut
    // it to nothing first.
    FILE *f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, long(offset), SEEK_SET);
    std::fwrite(bytes, 1, count, f);
    std::fclose(f);
}

// The offset of the first object record in a page file: after the page record, its effect
// names (none here) and the thumbnail.
constexpr size_t kChainStart = sizeof(PageRecord) + kThumbnailBytes;

const BadInput kBadInputs[] = {
    {"library cut short",
     [](const std::string &library, const std::string &, const std::string &) {
         Cut(library, kPageShaderFileBytes - 100);
         return std::string();
     }},
    {"foreign library header",
     [](const std::string &library, const std::string &, const std::string &) {
         FILE *f = std::fopen(library.c_str(), "r+b");
         // Five characters replace the start of the title, so it begins OTHERRA instead of
         // KELMORA. The length of the file is unchanged, which leaves the header as the one thing
         // wrong.
         std::fputs("OTHER", f);
         std::fclose(f);
         return std::string();
     }},
    {"slot path outside the template folder",
     [](const std::string &, const std::string &page, const std::string &sys) {
         // The file put there is an intact page file, so the path is the sole reason to refuse it.
         fs::copy_file(page, sys + "/Pgo1.pgo");
         return std::string(GetSysFolder()) + "\\Pgo1.pgo";
     }},
    {"slot path climbing out",
     [](const std::string &, const std::string &page, const std::string &sys) {
         fs::copy_file(page, sys + "/Pgo1.pgo");
         return std::string(GetSysFolder()) + "\\PAGESHD\\..\\Pgo1.pgo";
     }},
    {"slot path climbing out and back",
     [](const std::string &, const std::string &page, const std::string &) {
         // This path leads back to the real page file inside the template folder. It is refused
         // for the climb in it, not for where it ends.
         return std::string(GetSysFolder()) + "\\PAGESHD\\..\\PAGESHD\\" +
                page.substr(page.find_last_of('/') + 1);
     }},
    {"page file cut in the thumbnail",
     [](const std::string &, const std::string &page, const std::string &) {
         Cut(page, sizeof(PageRecord) + 100);
         return std::string();
     }},
    {"page file cut in the objects",
     [](const std::string &, const std::string &page, const std::string &) {
         // Ends the file 1500 bytes into the object records, so the page record and the thumbnail
         // are still whole.
         Cut(page, kChainStart + 1500);
         return std::string();
     }},
    {"page file of no page",
     [](const std::string &, const std::string &page, const std::string &) {
         // Ten bytes are too few for even the page record.
         Cut(page, 10);
         return std::string();
     }},
    {"a chain that claims more objects than it holds",
     [](const std::string &, const std::string &page, const std::string &) {
         // The last record written (the chain's head) says more follow.
         const std::vector<uint8_t> bytes = FileBytes(page);
         size_t at = bytes.size();
         // Tries each offset for an image record with x 10, which is the chain's head. There is no
         // break, so the last match wins, as the head is written last.
         for (size_t offset = kChainStart; offset + 1000 <= bytes.size(); ++offset) {
             int16_t kind;
             // Copied with memcpy because an arbitrary offset need not be aligned for the type.
             std::memcpy(&kind, bytes.data() + offset + offsetof(ObjectRecord, kind), 2);
             int16_t x;
             std::memcpy(&x, bytes.data() + offset + offsetof(ObjectRecord, x), 2);
             if (kind == ObjectImage && x == 10)
                 at = offset;
         }
         // In the file, a next value other than zero says that another record follows; here the
         // file ends instead.
         const uint32_t more = 1;
         PatchFile(page, at + offsetof(ObjectRecord, next), &more, 4);
         return std::string();
     }},
    {"an object of an unknown kind",
     [](const std::string &, const std::string &page, const std::string &) {
         const int16_t kind = 1234;
         PatchFile(page, kChainStart + offsetof(ObjectRecord, kind), &kind, 2);
         return std::string();
     }},
};

class DamagedInput : public PageTemplateTest, public ::testing::WithParamInterface<BadInput> {};

// Runs the same checks over each kind of damage: one message, and the page, its background, the
// undo history and the library bytes unchanged. The damage is done before the library is read for
// comparison, so the comparison shows what the operations themselves change.
TEST_P(DamagedInput, OneMessageNothingAppliedNothingDeleted) {
    StoreThree(0);
    const std::string page = PageFolder() + "/" + FileName(SlotPath(0));
    const std::string named = GetParam().damage(Library(), page, folder_ + "/SYS");
    if (!named.empty()) {
        ASSERT_EQ(WritePageShaderSlot(0, named.c_str(), nullptr), 1);
    }
    PutObjects({{100, true}});
    SetBackground(&CurrentPage, "C:\\PICTURES\\SEA.JPG", 5, 6, 70, 80);
    const std::vector<uint8_t> background = BackgroundOf(CurrentPage);
    const std::vector<uint8_t> library = ReadAll(Library());
    std::set<std::string> outside;
    // Notes what lies outside the template folder, including the copies some cases put in SYS, to
    // check at the end that it is still there.
    for (const auto &entry : fs::recursive_directory_iterator(folder_))
        if (entry.path().string().find("/PAGESHD") == std::string::npos)
            outside.insert(entry.path().string());
    // With the toggle on, an apply would also replace the background, so a half-done one would
    // show in the bytes compared below.
    PgObjBackgroundToggle = 1;

    // Two answers are queued although one message is expected: a second message would then be
    // answered and counted, and not left waiting.
    TestQueueMessageBoxAnswer(IDOK);
    TestQueueMessageBoxAnswer(IDOK);
    ApplyPageShader(0, 0);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(ChainOf(CurrentPage).size(), 1u);
    EXPECT_EQ(BackgroundOf(CurrentPage), background);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(ReadAll(Library()), library);

    // Nor is anything copied from it or deleted by the other operations.
    EXPECT_EQ(CopyPageShaderToClipboard(0), 0);
    // The failed copy left nothing on the clipboard, so there is nothing to paste.
    EXPECT_EQ(PastePageShaderFromClipboard(3), 0);
    for (int i = 0; i < 4; ++i)
        TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(CopyPageShaderToSlot(0, 0, 3), 0);
    DeletePageShaderPageFiles();
    for (const std::string &path : outside)
        EXPECT_TRUE(fs::exists(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedInput, ::testing::ValuesIn(kBadInputs),
                         [](const auto &info) { return CaseName(info.param.name); });

// ---- Across a restart ------------------------------------------------------------------------
TEST_F(PageTemplateTest, AStoredTemplateAppliedAfterARestartSavesAndReopensAsStored) {
    PutObjects({{10, true}, {20, true, 2}, {30, true}});
    {
        // Two values other than the defaults, one in the common part of the record and one in the
        // image part, so that a loss in either would show at the end.
        LockedBlock<ObjectRecord> o(CurrentPage.objectHead);
        o->drawMode = 3;
        o->data.image.fill.intensity = 12;
    }
    HGLOBAL originals = 0;
    // The chain is duplicated because NewDocument frees the page it came from. The test owns the
    // duplicate and frees it at the end.
    DuplicateObjectChain(&originals, &CurrentPage.objectHead);
    ASSERT_EQ(StoreSelectionAsPageShader(0, 0), 1);

    // What a restart drops.
    ForgetPageShaderClipboard();
    PageTemplateLibraryPath[0] = 0;
    PgObjBackgroundToggle = 0;
    NewDocument();
    SetDefaultPageShaderPath();

    ApplyPageShader(0, 0);
    const std::string document = folder_ + "/round.EDT";
    int fd = _open(document.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(WriteDocumentFile(fd), 1);
    _close(fd);
    // Drops the document just written, so what is compared below can have come from the file
    // alone.
    NewDocument();
    fd = _open(document.c_str(), O_RDONLY | O_BINARY);
    ASSERT_GE(fd, 0);
    // The header has to be read first: it leaves the file position where the document's body
    // begins.
    ASSERT_EQ(ReadDocumentHeader(fd), 1);
    ASSERT_EQ(ReadDocumentFile(0, fd), 1);
    _close(fd);

    PageRecord page;
    ASSERT_EQ(PageListGetPageRaw(&PageStore, &page, 1), 1);
    const std::vector<HGLOBAL> read = ChainHandles(page.objectHead);
    const std::vector<HGLOBAL> stored = ChainHandles(originals);
    // The sizes are asserted equal, so the loop can index both chains by the same number.
    ASSERT_EQ(read.size(), stored.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(ObjectRecordsDiffer(read[i], stored[i]), 0) << i;
    FreeObjectChain(originals);
}

} // namespace
