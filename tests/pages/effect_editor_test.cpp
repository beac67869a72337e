// The effect mode and its editor: scrolling, the columns past the last page, the enabling of
// the sound buttons, the tooltip numbering, and the table's life: Cancel leaves the document as
// it was, Apply writes the copies back, and neither hands a freed handle to the page store when
// the pages changed or the leave question was answered.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/settings/config.h"
#include "core/shell/main_menu.h"
#include "core/shell/main_window.h"
#include "core/shell/menu_commands.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "core/shell/window_classes.h"
#include "media/sound_engine.h"
#include "pages/effect_editor.h"
#include "pages/effect_popups.h"
#include "pages/effect_speed_popup.h"
#include "pages/page_effects_strip.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "platform/controls/control.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/core/named_pages.h"
#include "tests/core/program_run_fixture.h"

namespace {

// Turns a column and a cell into the id the editor's functions take. Columns count from 0 and are
// places on the screen, not pages: with EfftFirstPage at 2, column 0 shows page 3.
int Id(int column, int cell) {
    return column * kEfftCellsPerColumn + cell;
}

// Gives each test an editor window of its own, entered in PanelWindows in place of the program's.
// Tests follow one pattern: MakeDocument fills the page store, LoadEffectModePages copies the
// pages into the EffectModePages table, the test edits the copies, and Apply or Discard ends the
// table. Copies and stored pages share handles, so the table has to go before the pages do.
class EffectEditor : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        RegisterProgramResources();
        ClearUndoHistory();
        UndoEnabled = 0;
        AnimationMode = 0;
        // Catalogues with base 0, so picks keep their numbers and no file is missing.
        for (const char *name : {"SYS/SYSTEM0.EFG", "SYS/SYSTEM0.EFP", "SYS/SYSTEM0.EFT"}) {
            std::ofstream out(name, std::ios::binary);
            out << std::string(kEffectCatalogBytes, '\0');
        }
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "EfftTestHost";
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "EfftTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                PlatInstance(), nullptr);
        ASSERT_TRUE(host_);
        RegisterEfftWnd(PlatInstance());
        editor_ = CreateEfftWnd(PlatInstance(), host_);
        ASSERT_TRUE(editor_);
        // The program's entry is kept and replaced, so code that looks the editor up by
        // kPanelEfftWnd finds the window made here.
        savedEditor_ = PanelWindows[kPanelEfftWnd];
        PanelWindows[kPanelEfftWnd] = editor_;
        ShowWindow(editor_, SW_SHOW);
        EfftFirstPage = EfftClickedPageNumber = 0;
    }
    void TearDown() override {
        // This comes first because the table shares handles with the page store: discarding it
        // after the lists are freed would work on dead handles.
        DiscardEffectModePages();
        CanvasCoverWindow = 0;
        PanelWindows[kPanelEfftWnd] = savedEditor_;
        if (editor_)
            DestroyWindow(editor_);
        if (host_)
            DestroyWindow(host_);
        EfftFirstPage = EfftClickedCell = EfftPickingEffect = EfftPickingAct = 0;
        ClearPendingModes();
        FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
        std::memset(&DocumentSettings, 0, sizeof DocumentSettings);
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        FreeDocumentPageLists();
        PageModified = DocumentModified = 0;
        UndoEnabled = 1;
        ProgramRunTest::TearDown();
    }
    // Pages p1..pcount; the working page is page current.
    static void MakeDocument(int count, int current) {
        MakeNamedPages(count);
        // The current page may be one past the count, as in the scrolling case with 10 pages and
        // page 11. No page is read then, and CurrentPage keeps what MakeNamedPages left in it.
        CurrentPageNumber = current;
        if (current <= count)
            PageListGetPage(&PageStore, &CurrentPage, current);
        PageModified = DocumentModified = 0;
    }
    // Changes stored page n through a deep copy.
    static void EditStored(int n, const std::function<void(PageRecord &)> &edit) {
        PageRecord page;
        ASSERT_TRUE(PageListGetPage(&PageStore, &page, n));
        edit(page);
        // The copy owns its handles, so it is freed after the put, and the stored page ends up
        // with handles other than those it had before. One test uses that to change a page behind
        // the editor's back.
        ASSERT_TRUE(PageListPutPage(&PageStore, &page, n));
        FreePageContents(&page);
    }
    // Stored pages with sounds, a background sound (by its name, as documents keep it), a
    // thumbnail and flow words of their own.
    static void GiveStoredPagesContent(int count) {
        for (int n = 1; n <= count; ++n)
            EditStored(n, [n](PageRecord &p) {
                const std::string stem = "C:\\snd\\p" + std::to_string(n);
                SetSoundSlotFileName(&p.effects.in.sound, (stem + "in.wav").c_str());
                SetSoundSlotFileName(&p.effects.out.sound, (stem + "out.wav").c_str());
                p.effects.in.speed = 4;
                // Names and codes are made from the page number, so a check can tell whose data it
                // sees: page 3 gets code 13 and p3in.wav.
                p.effects.in.code = int16_t(10 + n);
                p.backgroundSound.loaded = BackgroundSoundStart;
                std::snprintf(p.backgroundSoundName, sizeof p.backgroundSoundName, "%sbg.wav", stem.c_str());
                p.thumbnail = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kThumbnailBytes);
                p.flowMode = 3;
            });
    }
    // Brings the state that is not under test to fixed values before saving: page 1 as the working
    // page, read afresh from the store, and currentPage 1. Two results then differ only if the
    // document itself does. The caller loses the working page that was loaded before.
    std::vector<char> SavedBytes() {
        FreePageContents(&CurrentPage);
        CurrentPageNumber = 1;
        PageListGetPage(&PageStore, &CurrentPage, 1);
        PageModified = 0;
        DocumentSettings.currentPage = 1;
        const std::string path = folder_ + "/saved.edt";
        const int fd = _open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(WriteDocumentFile(fd), 1);
        _close(fd);
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Click(int id) {
        EfftPressCell(id);
        EfftReleaseCell(id);
    }
    static std::string SoundName(SoundRecord &sound) {
        char text[kStringFieldBytes];
        // CopyStringHandleOut is given the address of a local copy, so the record's own handle
        // cannot be changed by the read. A missing handle and a failed copy both give an empty
        // name.
        HGLOBAL handle = sound.fileName;
        return handle && CopyStringHandleOut(text, &handle) ? text : "";
    }
    // Edits in several columns: effects, sounds, timings and flow.
    static void EditCopies() {
        // Needs at least four pages, with the first column on page 1, since the ids name columns
        // while the direct edits index the table by page number minus one. A failed ASSERT leaves
        // only this helper, not the test.
        ASSERT_TRUE(EffectModePages);
        Click(Id(0, 19)); // the in sound of page 1 deleted
        Click(Id(1, 8));  // the background sound of page 2 deleted
        EfftClickedCell = 0;
        Click(Id(2, 9)); // page 3's in cell opens the pick
        EXPECT_EQ(EfftPickingEffect, 1);
        // With base 0 in the catalogue, pick 7 is stored as code 7. It goes to page 3, whose in
        // cell was the last one clicked, and ends the picking.
        EshdWndPictureMode = 1;
        EfftSetEffectFromGallery(0, 7);
        EXPECT_EQ(EfftPickingEffect, 0);
        EXPECT_EQ(EffectModePages[2].effects.in.code, 7);
        EffectModePages[3].timing[0].mode = TimingDefine;
        EffectModePages[3].timing[0].value = 25;
        EffectModePages[1].flowMode = 2;
        EffectModePages[1].flowPageNumber = 4;
        EffectModePages[0].effects.out.speed = 9;
    }
    HWND host_ = 0, editor_ = 0, savedEditor_ = 0;
};

// ---- Scrolling -----------------------------------------------------------------------------------
struct ScrollCase {
    int count;
    int current;
    int first;
    UINT code;
    int thumb;
    int expected;
};
// A line moves by 1 and a page by 3, between 0 and a limit. Ten pages give the limit 6, so 5 + 3
// is cut to 6. With the working page one past the last, the limit grows by one: 5 + 3 is then cut
// to 7, and three pages may scroll to 1. SB_ENDSCROLL leaves the position as it is.
const ScrollCase kScrollCases[] = {
    {10, 1, 0, SB_LINERIGHT, 0, 1},  {10, 1, 5, SB_LINERIGHT, 0, 6},     {10, 1, 6, SB_LINERIGHT, 0, 6},
    {10, 1, 0, SB_PAGERIGHT, 0, 3},  {10, 1, 5, SB_PAGERIGHT, 0, 6},     {10, 1, 0, SB_LINELEFT, 0, 0},
    {10, 1, 3, SB_LINELEFT, 0, 2},   {10, 1, 2, SB_PAGELEFT, 0, 0},      {10, 1, 6, SB_PAGELEFT, 0, 3},
    {10, 1, 1, SB_THUMBTRACK, 4, 4}, {10, 1, 1, SB_THUMBPOSITION, 2, 2}, {10, 1, 3, SB_ENDSCROLL, 0, 3},
    {10, 11, 5, SB_PAGERIGHT, 0, 7}, {3, 1, 0, SB_LINERIGHT, 0, 0},      {3, 4, 0, SB_LINERIGHT, 0, 1},
    {4, 1, 0, SB_PAGERIGHT, 0, 0},   {0, 1, 0, SB_LINERIGHT, 0, 0},
};

TEST_F(EffectEditor, ScrollingFollowsTheNotificationsAsATable) {
    for (const ScrollCase &c : kScrollCases) {
        SCOPED_TRACE(testing::Message() << c.count << " pages, current " << c.current << ", first " << c.first
                                        << ", code " << c.code);
        MakeDocument(c.count, c.current);
        LoadEffectModePages();
        EXPECT_EQ(EffectModePageCount, c.count);
        EfftFirstPage = c.first;
        // EfftScrollTarget only computes the position, so it is asked first, while EfftFirstPage
        // still holds the start; EfftScroll then has to arrive at the same one.
        EXPECT_EQ(EfftScrollTarget(c.code, c.thumb), c.expected);
        EfftScroll(c.code, c.thumb);
        EXPECT_EQ(EfftFirstPage, c.expected);
        DiscardEffectModePages();
    }
    MakeDocument(10, 1);
    LoadEffectModePages();
    EXPECT_EQ(EfftScrollMaximum(), 6);
    // The scroll bar's own notification reaches the editor.
    EfftFirstPage = 0;
    SendMessageA(editor_, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), 0);
    EXPECT_EQ(EfftFirstPage, 5);
}

// ---- Columns past the last page --------------------------------------------------------------------
TEST_F(EffectEditor, ColumnsPastTheLastPageShowTheDefaultsAndIgnoreClicks) {
    MakeDocument(3, 1);
    DocumentSettings.defaultPage.effects.in.speed = 6;
    DocumentSettings.defaultPage.effects.in.code = 42;
    DocumentSettings.defaultPage.flowMode = 1;
    DocumentSettings.defaultPage.flowJumpPage = 2;
    // flowJumpPage is 2 and flowPageNumber 5, so the text 5 below shows which of them the column
    // prints.
    DocumentSettings.defaultPage.flowPageNumber = 5;
    LoadEffectModePages();
    EfftDrawAllColumns();
    // An empty column hands out the document defaults themselves, not a copy. A click that got
    // through there would change the defaults, which is why the code 42 is checked again after the
    // clicks.
    EXPECT_EQ(EfftColumnRecord(3), &DocumentSettings.defaultPage);
    EXPECT_EQ(EfftColumnRecord(2), &EffectModePages[2]);
    EXPECT_EQ(EffectModeThumbnail(3), HGLOBAL(0));
    char text[32];
    EfftLabelText(Id(3, 12), text, sizeof text);
    EXPECT_STREQ(text, "6");
    // A negative speed means that the entry follows the document default, so the label shows a
    // word instead of a number.
    EffectModePages[0].effects.in.speed = -1;
    EfftLabelText(Id(0, 12), text, sizeof text);
    EXPECT_STREQ(text, "Default");
    EXPECT_EQ(EfftStaticShown(3, 0), 1);
    EfftStaticText(3, 1, text, sizeof text);
    EXPECT_STREQ(text, "5");
    for (int cell = 9; cell <= 17; ++cell) {
        EXPECT_EQ(EfftShownFlag(Id(2, cell)), 1) << cell;
        EXPECT_EQ(EfftShownFlag(Id(3, cell)), 0) << cell;
    }
    // A press on the empty column is forgotten, so its release does nothing.
    for (int cell : {3, 6, 9, 10, 12, 13}) {
        Click(Id(3, cell));
        EXPECT_EQ(EfftClickedPageNumber, 0);
        EXPECT_EQ(EfftPickingEffect, 0);
        EXPECT_EQ(EfftPickingAct, 0);
    }
    EXPECT_EQ(DocumentSettings.defaultPage.effects.in.code, 42);
    // The page number and the stamp: the fourth column numbers page 4.
    EfftFirstPage = 0;
    EXPECT_EQ(EfftScrollMaximum(), 0);
}

// ---- Enabling --------------------------------------------------------------------------------------
struct EnablingCase {
    uint16_t backgroundMode;
    int16_t speed;          // of all three entries
    uint16_t ownLoaded;     // the entries' own sounds
    uint16_t defaultLoaded; // the document default entries' sounds
    int expected[8];        // cells 7, 8, 18..23
};
// Cells 7 and 8 are on only for background mode 1. With a speed of 0 or more, Play and Delete of
// an entry follow its own sound. With -1, Play follows the document default's sound and Delete is
// off: in the last row both sounds are loaded, yet each pair reads 1, 0.
const EnablingCase kEnablingCases[] = {
    {0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},  {1, 0, 0, 0, {1, 1, 0, 0, 0, 0, 0, 0}},
    {2, 0, 1, 0, {0, 0, 1, 1, 1, 1, 1, 1}},  {3, 5, 1, 1, {0, 0, 1, 1, 1, 1, 1, 1}},
    {1, -1, 1, 0, {1, 1, 0, 0, 0, 0, 0, 0}}, {0, -1, 0, 1, {0, 0, 1, 0, 1, 0, 1, 0}},
    {0, -1, 1, 1, {0, 0, 1, 0, 1, 0, 1, 0}},
};

TEST_F(EffectEditor, PlayAndDeleteFollowTheModesSpeedsAndSoundsAsATable) {
    for (const EnablingCase &c : kEnablingCases) {
        SCOPED_TRACE(testing::Message()
                     << c.backgroundMode << " " << c.speed << " " << c.ownLoaded << " " << c.defaultLoaded);
        PageRecord record;
        std::memset(&record, 0, sizeof record);
        record.backgroundSound.loaded = c.backgroundMode;
        for (EffectDescriptor *e : {&record.effects.in, &record.effects.out})
            e->speed = c.speed;
        record.effects.active.speed = c.speed;
        record.effects.in.sound.loaded = record.effects.active.sound.loaded =
            record.effects.out.sound.loaded = c.ownLoaded;
        EffectSet &d = DocumentSettings.defaultPage.effects;
        d.in.sound.loaded = d.active.sound.loaded = d.out.sound.loaded = c.defaultLoaded;
        int enabled[8];
        EfftRecordEnabling(&record, enabled);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(enabled[k], c.expected[k]) << k;
    }
    EffectSet &d = DocumentSettings.defaultPage.effects;
    // The loop set these flags without a sound behind them. They are cleared so that the second
    // part, and the freeing in TearDown, start from defaults without sounds.
    d.in.sound.loaded = d.active.sound.loaded = d.out.sound.loaded = 0;
    // In the editor: a page with a looping background sound and an in sound; deleting the in
    // sound of a page with a negative in speed empties its own sound and disables both.
    MakeDocument(2, 1);
    GiveStoredPagesContent(2);
    LoadEffectModePages();
    EffectModePages[1].effects.in.speed = -1;
    EfftScroll(SB_THUMBPOSITION, 0);
    EXPECT_EQ(EfftHitFlag(Id(0, 7)), 1);
    EXPECT_EQ(EfftHitFlag(Id(0, 18)), 1);
    EXPECT_EQ(EfftHitFlag(Id(0, 19)), 1);
    EXPECT_EQ(EfftHitFlag(Id(1, 19)), 0);
    EXPECT_EQ(EfftHitFlag(Id(2, 7)), 0);
    EfftPressCell(Id(1, 19));
    EfftReleaseCell(Id(1, 19)); // not hit: a disabled cell never gets the press
    EXPECT_TRUE(EffectModePages[1].effects.in.sound.loaded);
    EXPECT_EQ(EfftHitFlag(Id(0, 8)), 1);
    Click(Id(0, 8));
    EXPECT_EQ(EffectModePages[0].backgroundSound.loaded, 0);
    EXPECT_EQ(EffectModePages[0].backgroundSound.fileName, HGLOBAL(0));
    EXPECT_EQ(EfftHitFlag(Id(0, 7)), 0);
    EXPECT_EQ(EfftHitFlag(Id(0, 8)), 0);
}

TEST_F(EffectEditor, TooltipsAreNumberedInCellOrderInEveryColumn) {
    // The slot is the cell's place in this list, whatever the column: cell 3 gives 0 and cell 23
    // gives 18. Apply and Cancel go on with 19 and 20. Cells 1, 2, 4 and 5 and the toggle have no
    // tooltip and give -1.
    const int cells[19] = {3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    for (int c = 0; c < kEfftColumnCount; ++c)
        for (int k = 0; k < 19; ++k)
            EXPECT_EQ(EfftTooltipSlot(Id(c, cells[k])), k) << c << " " << cells[k];
    for (int cell : {1, 2, 4, 5})
        EXPECT_EQ(EfftTooltipSlot(Id(0, cell)), -1);
    EXPECT_EQ(EfftTooltipSlot(kEfftApplyId), 19);
    EXPECT_EQ(EfftTooltipSlot(kEfftCancelId), 20);
    EXPECT_EQ(EfftTooltipSlot(kEfftToggleId), -1);
}

// ---- Cancel and Apply ------------------------------------------------------------------------------
TEST_F(EffectEditor, CancelLeavesTheSavedDocumentByteIdentical) {
    MakeDocument(6, 1);
    GiveStoredPagesContent(6);
    EditStored(5, [](PageRecord &p) { p.background.path[0] = 0; }); // a page without picture
    // Taken after page 5 lost its picture, so that this change is not mistaken for one made by the
    // editor.
    const std::vector<char> before = SavedBytes();
    LoadEffectModePages();
    EfftDrawAllColumns(); // page 5 gets its black block when shown
    // Position 2 brings pages 3 to 6 into the four columns, so page 5, at index 4 of the table, is
    // drawn. Its block must not reach the store on Cancel, or the saved bytes would differ.
    EfftScroll(SB_THUMBPOSITION, 2);
    EXPECT_NE(EffectModeThumbnail(4), HGLOBAL(0));
    EfftScroll(SB_THUMBPOSITION, 0);
    EditCopies();
    Click(kEfftCancelId);
    EXPECT_EQ(EffectModePages, nullptr);
    EXPECT_EQ(SavedBytes(), before);
    PageRecord stored;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 1));
    EXPECT_EQ(SoundName(stored.effects.in.sound), "C:\\snd\\p1in.wav");
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 2));
    EXPECT_EQ(stored.backgroundSound.loaded, BackgroundSoundStart);
    EXPECT_EQ(std::string(stored.backgroundSoundName), "C:\\snd\\p2bg.wav");
}

TEST_F(EffectEditor, EscCancelsLikeTheCancelButton) {
    MakeDocument(3, 1);
    GiveStoredPagesContent(3);
    const std::vector<char> before = SavedBytes();
    LoadEffectModePages();
    EffectModePages[0].effects.in.code = 77;
    SendMessageA(editor_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(EffectModePages, nullptr);
    EXPECT_FALSE(IsWindowVisible(editor_));
    EXPECT_EQ(SavedBytes(), before);
}

TEST_F(EffectEditor, ApplyMakesTheStoreAndTheWorkingPageEqualTheCopies) {
    MakeDocument(6, 3);
    GiveStoredPagesContent(6);
    EditStored(5, [](PageRecord &p) { p.background.path[0] = 0; });
    // The working page was read before the stored pages got their content, so it is read again;
    // otherwise Apply would meet an outdated page 3 there.
    FreePageContents(&CurrentPage);
    PageListGetPage(&PageStore, &CurrentPage, 3);
    LoadEffectModePages();
    EfftScroll(SB_THUMBPOSITION, 2);
    HGLOBAL black = EffectModeThumbnail(4);
    ASSERT_NE(black, HGLOBAL(0));
    EfftScroll(SB_THUMBPOSITION, 0);
    EditCopies();
    // A plain copy of the records, taken because Apply frees the table. The handles in it are only
    // compared, not owned, so nothing here is freed.
    std::vector<PageRecord> expected(EffectModePages, EffectModePages + EffectModePageCount);
    Click(kEfftApplyId);
    EXPECT_EQ(EffectModePages, nullptr);
    EXPECT_EQ(DocumentModified, 1);
    ASSERT_EQ(GetPageCount(), 6);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        PageRecord stored;
        ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, n));
        const PageRecord &copy = expected[size_t(n - 1)];
        // memcmp compares the handle values as well: the store must hold the very handles of the
        // copies, and equal names behind new handles would not pass.
        EXPECT_EQ(std::memcmp(&stored.effects, &copy.effects, sizeof stored.effects), 0);
        EXPECT_EQ(std::memcmp(stored.timing, copy.timing, sizeof stored.timing), 0);
        EXPECT_EQ(stored.flowMode, copy.flowMode);
        EXPECT_EQ(stored.flowPageNumber, copy.flowPageNumber);
        EXPECT_EQ(stored.backgroundSound.loaded, copy.backgroundSound.loaded);
        // The name lives on as text; the run-time handle is made again when the sound plays.
        EXPECT_EQ(stored.backgroundSound.fileName, HGLOBAL(0));
        EXPECT_EQ(std::string(stored.backgroundSoundName),
                  n == 2 ? "" : "C:\\snd\\p" + std::to_string(n) + "bg.wav");
    }
    PageRecord stored;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 1));
    EXPECT_FALSE(stored.effects.in.sound.loaded);
    EXPECT_EQ(SoundName(stored.effects.out.sound), "C:\\snd\\p1out.wav");
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 2));
    EXPECT_EQ(stored.backgroundSound.loaded, 0);
    EXPECT_EQ(stored.backgroundSoundName[0], 0);
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 3));
    EXPECT_EQ(stored.backgroundSoundName, std::string("C:\\snd\\p3bg.wav"));
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 5));
    EXPECT_EQ(stored.thumbnail, black);
    // The working page is page 3 with the new effect.
    EXPECT_EQ(CurrentPage.effects.in.code, 7);
    EXPECT_EQ(std::string(CurrentPage.backgroundSoundName), "C:\\snd\\p3bg.wav");
    EXPECT_EQ(SoundName(CurrentPage.effects.in.sound), "C:\\snd\\p3in.wav");
}

TEST_F(EffectEditor, ApplyWithoutPagesWritesNothingAndFreesTheTable) {
    MakeDocument(0, 1);
    LoadEffectModePages();
    EXPECT_EQ(EffectModePages, nullptr);
    EXPECT_EQ(ApplyEffectModePages(), 0);
    MakeDocument(2, 1);
    LoadEffectModePages();
    ASSERT_TRUE(EffectModePages);
    // A page more than the table holds: nothing is written, the table is gone all the same.
    InsertBlankPage(&PageStore, 2);
    EditStored(3, [](PageRecord &p) { p.background.path[0] = 'x'; });
    EXPECT_EQ(ApplyEffectModePages(), 0);
    EXPECT_EQ(EffectModePages, nullptr);
    EXPECT_EQ(EffectModePageCount, 0);
}

// ---- The leave question ----------------------------------------------------------------------------
struct LeaveCase {
    UINT command;
    bool apply;
};
const LeaveCase kLeaveCases[] = {
    {IDM_PAGE_DELETE, true}, {IDM_PAGE_DELETE, false}, {IDM_PAGE_PASTE, true},
    {IDM_PAGE_PASTE, false}, {IDM_PAGE_CUT, true},     {IDM_PAGE_CUT, false},
};

TEST_F(EffectEditor, NoToTheLeaveQuestionKeepsEffectModeAndThePagesAsTheyWere) {
    for (const LeaveCase &c : kLeaveCases) {
        SCOPED_TRACE(testing::Message() << c.command << (c.apply ? " apply" : " cancel"));
        MakeDocument(5, 2);
        GiveStoredPagesContent(5);
        // Without a page on the clipboard Paste would have nothing to insert, and the unchanged
        // page list would prove nothing.
        CopyPageToPageClipboard(4);
        LoadEffectModePages();
        // The leave question depends on the editor being the cover window; with 0 there,
        // ConfirmLeaveEffectMode asks nothing.
        CanvasCoverWindow = editor_;
        EffectModePages[2].effects.in.code = 55;
        const int boxes = TestMessageBoxCount();
        TestQueueMessageBoxAnswer(IDNO);
        RunMenuCommand(host_, c.command);
        ASSERT_EQ(TestMessageBoxCount(), boxes + 1);
        EXPECT_EQ(TestLastMessageBox().text, MessageEntry(98));
        EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(99));
        // The command was not carried out: the table still matches the pages.
        EXPECT_EQ(NamedPages(), "p1 p2 p3 p4 p5");
        ASSERT_TRUE(EffectModePages);
        EXPECT_EQ(EffectModePageCount, 5);
        if (c.apply)
            Click(kEfftApplyId);
        else
            Click(kEfftCancelId);
        EXPECT_EQ(EffectModePages, nullptr);
        PageRecord stored;
        ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 3));
        // 13 is the 10 + 3 that GiveStoredPagesContent gave to page 3; 55 is the edit, which only
        // Apply may write.
        EXPECT_EQ(stored.effects.in.code, c.apply ? 55 : 13);
        EXPECT_EQ(SoundName(stored.effects.in.sound), "C:\\snd\\p3in.wav");
        CanvasCoverWindow = 0;
        PageListClear(&PageClipboard);
    }
}

TEST_F(EffectEditor, YesToTheLeaveQuestionAppliesFirst) {
    MakeDocument(3, 1);
    LoadEffectModePages();
    CanvasCoverWindow = editor_;
    EffectModePages[1].effects.out.code = 21;
    TestQueueMessageBoxAnswer(IDYES);
    // The result 1 tells the caller to go on. The table has been applied by then, so the edit is
    // in the store and EffectModePages is null.
    EXPECT_EQ(ConfirmLeaveEffectMode(), 1);
    EXPECT_EQ(EffectModePages, nullptr);
    PageRecord stored;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 2));
    EXPECT_EQ(stored.effects.out.code, 21);
    // Outside the editor nothing is asked.
    CanvasCoverWindow = 0;
    const int boxes = TestMessageBoxCount();
    EXPECT_EQ(ConfirmLeaveEffectMode(), 1);
    EXPECT_EQ(TestMessageBoxCount(), boxes);
}

// Pages changed under the table by another path: the shared handles of a deleted or replaced
// page are never written back nor freed twice (the sanitizers watch).
TEST_F(EffectEditor, PagesChangedUnderTheTableNeverGetFreedHandles) {
    for (bool apply : {true, false}) {
        SCOPED_TRACE(apply);
        MakeDocument(4, 1);
        GiveStoredPagesContent(4);
        LoadEffectModePages();
        // 66 belongs to the page about to be deleted and 67 to the one that moves into its place.
        // Neither may appear afterwards: page 2 of the store must be the old page 3 with its code
        // 13.
        EffectModePages[1].effects.in.code = 66;
        EffectModePages[2].effects.in.code = 67;
        ASSERT_TRUE(PageListDelete(&PageStore, 2));
        if (apply)
            EXPECT_EQ(ApplyEffectModePages(), 0);
        else
            DiscardEffectModePages();
        EXPECT_EQ(NamedPages(), "p1 p3 p4");
        PageRecord stored;
        ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 2));
        EXPECT_EQ(stored.effects.in.code, 13);
        EXPECT_EQ(SoundName(stored.effects.in.sound), "C:\\snd\\p3in.wav");
    }
    // A page stored again meanwhile (new handles): Apply lays the edits over it and keeps them.
    MakeDocument(3, 1);
    GiveStoredPagesContent(3);
    LoadEffectModePages();
    EffectModePages[1].effects.in.code = 68;
    // The page count stays the same here, so Apply goes ahead and reports 3 pages, yet the handles
    // the table took from page 2 are gone. The new picture q2 and the sound name have to stay,
    // while the code 68 is laid on top.
    EditStored(2, [](PageRecord &p) { std::snprintf(p.background.path, sizeof p.background.path, "q2"); });
    EXPECT_EQ(ApplyEffectModePages(), 3);
    EXPECT_EQ(NamedPages(), "p1 q2 p3");
    PageRecord stored;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 2));
    EXPECT_EQ(stored.effects.in.code, 68);
    EXPECT_EQ(SoundName(stored.effects.in.sound), "C:\\snd\\p2in.wav");
}

// The label cells open the popups on the copy of their column, owned by the editor; the speed
// popup's Cancel puts the copy's sounds back without touching the stored page's.
TEST_F(EffectEditor, LabelsOpenTheTimingAndSpeedPopupsOnTheCopy) {
    RegisterEdtmWnd(PlatInstance());
    HWND timing = CreateEdtmWnd(PlatInstance(), host_);
    RegisterEspdWnd(PlatInstance());
    HWND speed = CreateEspdWnd(PlatInstance(), host_);
    ASSERT_TRUE(timing && speed);
    MakeDocument(3, 1);
    GiveStoredPagesContent(3);
    const std::vector<char> before = SavedBytes();
    LoadEffectModePages();
    EfftDrawAllColumns();
    // Column 1 is page 2 and cell 15 its act timing, hence timing[1] of table entry 1 and a
    // clicked page number of 2.
    Click(Id(1, 15));
    EXPECT_EQ(TimingPopupIsOpen(), 1);
    EXPECT_EQ(TimingPopupTarget, static_cast<void *>(&EffectModePages[1].timing[1]));
    EXPECT_EQ(TimingPopupOwner, kTimingOwnerEffectEditor);
    EXPECT_EQ(PopupOwnerPanel, editor_);
    EXPECT_EQ(EfftClickedPageNumber, 2);
    EffectModePages[1].timing[1].mode = TimingDefine;
    EfftRestoreTiming();
    EXPECT_EQ(EffectModePages[1].timing[1].mode, TimingDefault);
    HideTimingPopup(timing);
    Click(Id(2, 12));
    EXPECT_EQ(EspdIsOpen(), 1);
    EXPECT_EQ(EspdEditedEntry(), kEspdIn);
    EXPECT_EQ(EditedEffectSet, &EffectModePages[2].effects);
    // Frees the copy's sound while the popup is open. Closing must bring back the name p3in.wav
    // and the speed 4, and the byte comparison at the end shows that the stored page kept its own
    // sound throughout.
    FreeSound(&EffectModePages[2].effects.in.sound);
    EffectModePages[2].effects.in.speed = 8;
    CloseEffectSpeedPanel();
    FreeEffectSetSounds(&EditedEffectSetSnapshot); // the popup keeps its snapshot until reopened
    EXPECT_EQ(EffectModePages[2].effects.in.speed, 4);
    EXPECT_EQ(SoundName(EffectModePages[2].effects.in.sound), "C:\\snd\\p3in.wav");
    Click(kEfftCancelId);
    EXPECT_EQ(SavedBytes(), before);
    DestroyWindow(speed);
    DestroyWindow(timing);
}

// ---- Sounds, picks and the toggle --------------------------------------------------------------------
TEST_F(EffectEditor, ASoundEndPutsPlayBackAndTheToggleFlips) {
    EXPECT_STREQ(EfftCellPicture(Id(1, 18)), "COMMON\\PLAYN.BMP");
    EXPECT_STREQ(EfftCellPicture(Id(1, 19)), "COMMON\\DELEN.BMP");
    DispatchSoundEndNotify(SoundNotifyEffectPanel, Id(1, 18));
    EXPECT_STREQ(EfftCellPicture(Id(1, 18)), "COMMON\\PLAYN.BMP");
    EXPECT_EQ(SoundEndTargetOf(501), &EfftPanelSoundEnded);
    MakeDocument(2, 1);
    LoadEffectModePages();
    EXPECT_EQ(EfftToggle, 0);
    Click(kEfftToggleId);
    EXPECT_EQ(EfftToggle, 1);
    ResetEffectEditorToggle();
    EXPECT_EQ(EfftToggle, 0);
    // The toggle is set again so that the load that follows can be seen to clear it too.
    Click(kEfftToggleId);
    LoadEffectModePages();
    EXPECT_EQ(EfftToggle, 0);
}

TEST_F(EffectEditor, DropsFromTheStripsSetTheCellsOfPagesOnly) {
    MakeDocument(3, 1);
    LoadEffectModePages();
    EshdWndPictureMode = 1;
    EfftPickingEffect = 1;
    // The flag and the slot stand for a drag from the strip, and the release over the cell
    // finishes it. With base 0, slot 12 becomes code 12 in the out entry of page 2, and the drop
    // ends both the pending mode and the picking.
    PendingModes[kPendingEffectPreset] = 1;
    EshdDraggedSlot = 12;
    const ButtonEntry *cell = EfftCellRow(Id(1, 11));
    SendMessageA(editor_, WM_LBUTTONUP, 0, MAKELPARAM(cell->x + 5, cell->y + 5));
    EXPECT_EQ(EffectModePages[1].effects.out.code, 12);
    EXPECT_EQ(EfftPickingEffect, 0);
    EXPECT_EQ(PendingModes[kPendingEffectPreset], 0);
    PendingModes[kPendingPageTemplate] = 1;
    PgtpDraggedSlot = 4;
    cell = EfftCellRow(Id(2, 10));
    SendMessageA(editor_, WM_LBUTTONUP, 0, MAKELPARAM(cell->x + 5, cell->y + 5));
    EXPECT_EQ(EffectModePages[2].effects.active.code, 4);
    // The empty fourth column takes no drop.
    PendingModes[kPendingPageTemplate] = 1;
    // An empty column's record is the document default, so a drop that was taken would show up
    // there as 4, the slot still set from before.
    const int16_t before = DocumentSettings.defaultPage.effects.active.code;
    cell = EfftCellRow(Id(3, 10));
    SendMessageA(editor_, WM_LBUTTONUP, 0, MAKELPARAM(cell->x + 5, cell->y + 5));
    EXPECT_EQ(DocumentSettings.defaultPage.effects.active.code, before);
}

} // namespace
