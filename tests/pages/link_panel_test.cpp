// The click-action panel: the actions chosen by their buttons (Next refused on the last page,
// the program and sound dialogs, the group panel), the page number limited from typing, the
// spin, the bar and a drag, Apply's in-effect rule, Cancel putting every byte back with no
// block left over, the state sounds' buttons and strips, and the frame-type list.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/link_panel.h"
#include "pages/pages.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/kernel/memory.h"
#include "platform/sound/capture.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/core/named_pages.h"
#include "tests/media/wave_builder.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Drives the click-action panel through synthetic mouse, key and scroll messages and checks what
// ends up in the link record, the effect set and on the screen. The fixture owns both records; the
// panel edits them in place from Open until Apply or Cancel closes it. Dialog answers are queued
// before the click that opens the dialog, because the click does not return until the dialog is
// done. Many tests also compare the count of live memory blocks, which shows whether replaced,
// released and copied handles balance out. The two constants are the screen position of the open
// panel, to which button table coordinates are added.
constexpr int kPanelX = 730;
constexpr int kPanelY = 200;

// Packs x into the low word and y into the high word. The narrowing to 16 bits keeps a negative x
// from spilling into y: Point(-90, 10), which a drag of -100 produces, has 0xFFA6 as its low word.
LPARAM Point(int x, int y) {
    return LPARAM(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16));
}

// Copies the text out before unlocking, so the result does not depend on the block staying alive.
// A null handle and a failed lock both read as an empty string.
std::string NameOf(HGLOBAL name) {
    if (!name)
        return "";
    const char *text = static_cast<const char *>(GlobalLock(name));
    std::string out = text ? text : "";
    GlobalUnlock(name);
    return out;
}

// The action block's kind and path (0 and "" when there is none).
std::pair<int, std::string> BlockOf(const ObjectLinkRecord &link) {
    LockedBlock<LinkBlock> block(link.up.hObj);
    if (!block)
        return {0, ""};
    // The length is bounded by the array, so a path that fills it without a terminator is not read
    // past its end.
    return {block->kind, std::string(block->path, strnlen(block->path, sizeof block->path))};
}

// Releases what the record's handles refer to, not the record itself. Call InitObjectLinkRecord
// before using the record again, as the action loop does.
void FreeLink(ObjectLinkRecord *link) {
    FreeLinkRecordSounds(link);
    FreeLinkTailBlock(&link->up);
    FreeLinkPartBlocks(link);
}

class LinkPanel : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The file dialogs make the chosen file's folder the current one.
        savedFolder = std::filesystem::current_path();
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("tavirex_link_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterLinkWnd(0);
        panel = CreateLinkWnd(0, host);
        ASSERT_NE(panel, HWND(0));
        savedLink = PanelWindows[kPanelLinkWnd];
        savedGroup = PanelWindows[kPanelObjListWnd];
        PanelWindows[kPanelLinkWnd] = panel;
        group = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, host, 0, 0, nullptr);
        PanelWindows[kPanelObjListWnd] = group;
        // Twelve pages with page 3 current are the base for the expected numbers: Next gives 4,
        // and page numbers stop at 12.
        MakeNamedPages(12);
        CurrentPageNumber = 3;
        PanelObject = 0;
        PageModified = 0;
        InitObjectLinkRecord(&link);
        std::memset(&effects, 0, sizeof effects);
        TestResetDialogHooks();
    }
    // Order matters here. Cancel writes the saved state back into the link record, so it has to
    // run before the record's blocks are freed. The old current folder is restored before the
    // temporary one is removed, so the process does not stay in a deleted folder; the error code
    // keeps a failure there from throwing.
    void TearDown() override {
        if (LinkPanelIsOpen())
            LinkPanelCancel();
        FreeLink(&link);
        FreeEffectSetSounds(&effects);
        PanelWindows[kPanelLinkWnd] = savedLink;
        PanelWindows[kPanelObjListWnd] = savedGroup;
        FreePageContents(&CurrentPage);
        FreeDocumentPageLists();
        TestResetDialogHooks();
        DestroyWindow(host);
        std::error_code ec;
        std::filesystem::current_path(savedFolder, ec);
        std::filesystem::remove_all(folder, ec);
        HeadlessTest::TearDown();
    }
    void Open() {
        ASSERT_EQ(OpenLinkPanel(&link, &effects), 1);
        TestPumpUntilIdle();
    }
    // Presses the middle of the button as the table places it. Button 1 lies at 40, 47 and
    // measures 44 by 34, so the click lands on 730 + 40 + 22 = 792 and 200 + 47 + 17 = 264. This
    // only hits when the panel is open at its fixed position.
    void Click(int id) {
        const ButtonEntry *row = LinkPanelButtonRow(id);
        TestClick(kPanelX + row->x + row->width / 2, kPanelY + row->y + row->height / 2);
        TestPumpUntilIdle();
    }
    std::string File(const std::string &name, const std::string &bytes = "x") {
        const std::string path = (folder / name).string();
        // Creates the parent folders too, because a name may carry subfolders, as the overlong
        // program path does.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(wavetest::Write(path, bytes));
        return path;
    }
    std::string Wave(const std::string &name) {
        // 800 one-byte samples at 8000 a second make a tenth of a second of sound.
        return File(name, wavetest::PcmWave(1, 8000, 8, std::string(800, '\x90')));
    }
    // The next file dialog answers with the path typed into its name field, or is cancelled.
    static void AnswerFileDialog(const std::string &path) {
        if (path.empty()) {
            TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
            return;
        }
        // The path is captured by value because the callback runs later, when the dialog opens,
        // and the caller's string may be gone by then. It fills in the name field and presses OK,
        // so the dialog goes through its own acceptance code.
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [path](HWND dlg) {
            SetDlgItemTextA(dlg, edt1, path.c_str());
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    }
    static std::string Text(HWND w) {
        char text[300] = {};
        GetWindowTextA(w, text, sizeof text);
        return text;
    }
    void Type(const char *text) {
        HWND f = LinkPanelField();
        SetFocus(f);
        // Selecting the whole text first makes the typed characters replace the old number instead
        // of being added to it.
        SendMessageA(f, EM_SETSEL, 0, -1);
        for (const char *c = text; *c; ++c)
            SendMessageA(f, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 1);
        TestAdvanceClock(20);
        TestPumpUntilIdle();
    }
    // The whole distance arrives in a single move message, measured from a press at 10, 10 inside
    // the field.
    void Drag(int dx, int dy) {
        HWND f = LinkPanelField();
        SendMessageA(f, WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 10));
        SendMessageA(f, WM_MOUSEMOVE, MK_LBUTTON, Point(10 + dx, 10 + dy));
        SendMessageA(f, WM_LBUTTONUP, 0, Point(10 + dx, 10 + dy));
        TestPumpUntilIdle();
    }
    void Scroll(WORD code, int thumb = 0) {
        // Built like the message of a scroll bar control: code in the low word, thumb position in
        // the high word, the bar's handle in lParam. The thumb has only 16 bits, which matters for
        // positions above 32767.
        SendMessageA(panel, WM_HSCROLL, WPARAM(code | (uint32_t(uint16_t(thumb)) << 16)),
                     LPARAM(LinkPanelBar()));
        TestPumpUntilIdle();
    }
    // A press on the spin's upper (up) or lower half.
    void SpinClick(bool up) {
        RECT r{};
        GetWindowRect(LinkPanelSpin(), &r);
        const int x = (r.left + r.right) / 2;
        const int y = up ? r.top + 2 : r.bottom - 3;
        TestClick(x, y);
        TestPumpUntilIdle();
    }

    std::filesystem::path folder, savedFolder;
    HWND host = 0, panel = 0, group = 0, savedLink = 0, savedGroup = 0;
    ObjectLinkRecord link{};
    EffectSet effects{};
};

TEST_F(LinkPanel, TheTableAndWhatTakesClicks) {
    const int expected[kLinkButtonCount][4] = {
        {40, 47, 44, 34},    {94, 47, 44, 34},   {148, 47, 44, 34},  {202, 47, 44, 34},  {202, 85, 44, 34},
        {148, 85, 44, 34},   {94, 85, 44, 34},   {40, 85, 44, 34},   {82, 300, 80, 30},  {82, 386, 80, 30},
        {211, 306, 24, 24},  {211, 392, 24, 24}, {244, 306, 24, 24}, {244, 392, 24, 24}, {18, 472, 120, 30},
        {147, 472, 120, 30}, {18, 337, 250, 26}, {18, 423, 250, 26}, {54, 225, 60, 24},  {22, 260, 244, 18},
        {145, 163, 110, 83}, {18, 127, 250, 20},
    };
    for (int id = 1; id <= kLinkButtonCount; ++id) {
        // Button ids start at 1 and the table at 0, hence the id - 1 below.
        const ButtonEntry *row = LinkPanelButtonRow(id);
        EXPECT_EQ((std::vector<int>{row->x, row->y, row->width, row->height}),
                  (std::vector<int>(expected[id - 1], expected[id - 1] + 4)))
            << id;
        // Ids 11 to 14 are the Play and Delete buttons of the two state sounds, which take clicks
        // only while their state has a sound. Ids 19 to 22 take none. The tooltip flag has to
        // agree with this in each case.
        const int clickable = id <= 18 && (id < 11 || id > 14);
        EXPECT_EQ(LinkPanelButtonClickable(id), clickable) << id;
        EXPECT_EQ(LinkPanelTooltipFlag(id), clickable) << id;
    }
    EXPECT_EQ(Text(LinkPanelPathLine()), "External Program was not linked");
    EXPECT_FALSE(IsWindowVisible(panel));
    Open();
    RECT r{};
    GetWindowRect(panel, &r);
    EXPECT_EQ((std::vector<int>{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)}),
              (std::vector<int>{kPanelX, kPanelY, 286, 522}));
    EXPECT_TRUE(IsWindowVisible(panel));
    EXPECT_EQ(LinkPanelRecord, &link);
    // A state without a sound: nothing at Play's and Delete's places.
    for (int id : {11, 12, 13, 14}) {
        const ButtonEntry *row = LinkPanelButtonRow(id);
        EXPECT_EQ(LinkPanelHitTest(row->x + 5, row->y + 5), 0) << id;
    }
    // A freshly initialised record has no action that takes a page number, so the field and the
    // bar are disabled.
    EXPECT_FALSE(IsWindowEnabled(LinkPanelField()));
    EXPECT_FALSE(IsWindowEnabled(LinkPanelBar()));
}

// Each row: pages, current page, the button, what the dialog answers ("" cancel, "-" no dialog,
// "long" a path that does not fit the block), and what the record then holds.
struct ActionCase {
    int pages;
    int current;
    int button;
    const char *answer;
    int uType;
    int pageNum;
    // Zero stands for no block, matching what BlockOf returns for a record without one.
    int blockKind;
    bool blockHoldsAnswer;
    bool lastPageBox;
};

TEST_F(LinkPanel, ActionsByTheirButtons) {
    // Each row starts from LinkExit, so a refused or cancelled choice is seen by that action
    // surviving. Next is refused both on the last page, 12 of 12, and past it, 13 of 12.
    const ActionCase cases[] = {
        {12, 3, kLinkNone, "-", LinkNone, 0, 0, false, false},
        {12, 3, kLinkNext, "-", LinkNextPage, 4, 0, false, false},
        {12, 12, kLinkNext, "-", LinkExit, 0, 0, false, true},
        {12, 13, kLinkNext, "-", LinkExit, 0, 0, false, true},
        {12, 3, kLinkGoto, "-", LinkGotoPage, 1, 0, false, false},
        {12, 3, kLinkPlayPage, "-", LinkPlayObject, 1, 0, false, false},
        {12, 3, kLinkEnd, "-", LinkExit, 0, 0, false, false},
        {12, 3, kLinkExec, "", LinkExit, 0, 0, false, false},
        {12, 3, kLinkExec, "prog.exe", LinkExternalProgram, 0, LinkBlockProgram, true, false},
        {12, 3, kLinkExec, "long", LinkExit, 0, 0, false, false},
        {12, 3, kLinkSoundAction, "", LinkExit, 0, 0, false, false},
        {12, 3, kLinkSoundAction, "click.wav", LinkSound, 0, LinkBlockSound, true, false},
    };
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    // Stays selected for the whole loop and is switched off after it, so that later tests do not
    // inherit the device.
    SoundTestSelectCapture(true, {format}, {1, 2, 3});
    // The relative part alone is 120 + 1 + 120 + 8 = 249 characters, and the temporary folder
    // comes on top. It is split into two folders because a single file name of that length could
    // exceed the file system's limit.
    const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/run.exe";
    for (const ActionCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " " + c.answer + " on page " + std::to_string(c.current));
        MakeNamedPages(c.pages);
        CurrentPageNumber = c.current;
        // Frees the previous row's blocks before the record is initialised again; the other way
        // round their handles would be lost and the counts would drift.
        FreeLink(&link);
        InitObjectLinkRecord(&link);
        link.up.uType = LinkExit;
        // Taken while the panel is closed and compared after Apply has closed it again, so blocks
        // the panel holds only while open must be gone by then.
        const size_t blocksBefore = PlatLiveMemoryBlocks();
        Open();
        std::string answer = c.answer;
        if (answer == "long")
            answer = File(deep);
        else if (answer.find(".wav") != std::string::npos)
            answer = Wave(answer);
        else if (!answer.empty() && answer != "-")
            answer = File(answer);
        if (answer != "-")
            AnswerFileDialog(answer);
        if (c.lastPageBox)
            TestQueueMessageBoxAnswer(IDOK);
        const int boxes = TestMessageBoxCount();
        Click(c.button);
        EXPECT_EQ(link.up.uType, c.uType);
        EXPECT_EQ(link.up.pageNum, c.pageNum);
        const auto [kind, path] = BlockOf(link);
        EXPECT_EQ(kind, c.blockKind);
        EXPECT_EQ(path, c.blockHoldsAnswer ? answer : "");
        EXPECT_EQ(TestMessageBoxCount(), boxes + (c.lastPageBox ? 1 : 0));
        if (c.lastPageBox) {
            EXPECT_EQ(TestLastMessageBox().text, "This is the last page.");
            EXPECT_EQ(TestLastMessageBox().caption, "Next page does not exist!");
        }
        if (c.blockHoldsAnswer) {
            // The path line shows at most 33 characters. A longer path is shortened but keeps its
            // beginning, which is why only the first three characters are compared.
            EXPECT_EQ(Text(LinkPanelPathLine()).size(), std::min<size_t>(answer.size(), 33));
            EXPECT_EQ(Text(LinkPanelPathLine()).substr(0, 3), answer.substr(0, 3));
        }
        // Only the two actions that name a page enable the number field and the bar; the others
        // leave both disabled.
        const bool pages = c.uType == LinkGotoPage || c.uType == LinkPlayObject;
        EXPECT_EQ(IsWindowEnabled(LinkPanelField()), pages);
        EXPECT_EQ(IsWindowEnabled(LinkPanelBar()), pages);
        LinkPanelApply();
        // A program block; a sound block with the sound's own copy of its name.
        const size_t made = c.blockKind == LinkBlockProgram ? 1 : c.blockKind == LinkBlockSound ? 2 : 0;
        EXPECT_EQ(PlatLiveMemoryBlocks(), blocksBefore + made);
    }
    SoundTestSelectCapture(false);
}

TEST_F(LinkPanel, AProgramChosenTwiceLeavesOneBlockWithTheSecondPath) {
    const std::string first = File("first.exe"), second = File("second.exe");
    Open();
    // Counted with the panel already open, so what opening allocates is included. After two
    // choices the count may be only one higher: the first path's block has to be released when the
    // second replaces it.
    const size_t blocks = PlatLiveMemoryBlocks();
    AnswerFileDialog(first);
    Click(kLinkExec);
    AnswerFileDialog(second);
    Click(kLinkExec);
    EXPECT_EQ(BlockOf(link), std::make_pair(int(LinkBlockProgram), second));
    EXPECT_EQ(PlatLiveMemoryBlocks(), blocks + 1);
    // Cancelling the dialog leaves the action and its block.
    AnswerFileDialog("");
    Click(kLinkExec);
    EXPECT_EQ(link.up.uType, LinkExternalProgram);
    EXPECT_EQ(BlockOf(link), std::make_pair(int(LinkBlockProgram), second));
}

TEST_F(LinkPanel, GroupOpensTheGroupPanelOverThePanel) {
    Open();
    Click(kLinkGroup);
    EXPECT_EQ(link.up.uType, LinkGroup);
    EXPECT_TRUE(IsWindowVisible(group));
    RECT r{};
    // The group panel shares the link panel's left edge, width and bottom: 162 + 560 and 200 + 522
    // both give 722. It reaches 38 pixels higher.
    GetWindowRect(group, &r);
    EXPECT_EQ((std::vector<int>{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)}),
              (std::vector<int>{730, 162, 286, 560}));
    EXPECT_TRUE(IsWindowVisible(panel)) << "the link panel stays open under it";
}

// ---- Page number ---------------------------------------------------------------------------
TEST_F(LinkPanel, PageNumbersAreLimitedFromEverySource) {
    link.up.uType = LinkGotoPage;
    link.up.pageNum = 5;
    Open();
    ASSERT_TRUE(IsWindowEnabled(LinkPanelField()));
    EXPECT_EQ(Text(LinkPanelField()), "5");
    EXPECT_EQ(GetScrollPos(LinkPanelBar(), SB_CTL), 5);
    int minimum = 0, maximum = 0;
    GetScrollRange(LinkPanelBar(), SB_CTL, &minimum, &maximum);
    EXPECT_EQ(maximum, 12);

    struct Typed {
        const char *text;
        int stored;
    };
    // The record gets the limited number at once, 250 becoming 12 and 0 becoming 1, while the
    // field keeps the user's text. Rewriting it on each key would disturb a number that is still
    // being typed.
    for (const Typed &t : {Typed{"250", 12}, Typed{"0", 1}, Typed{"7", 7}}) {
        Type(t.text);
        EXPECT_EQ(link.up.pageNum, t.stored) << t.text;
        EXPECT_EQ(Text(LinkPanelField()), t.text) << "typing keeps the typed text";
    }
    // Enter and losing the focus apply and write the limited number back.
    Type("99");
    SendMessageA(LinkPanelField(), WM_CHAR, VK_RETURN, 1);
    EXPECT_EQ(Text(LinkPanelField()), "12");
    SetFocus(panel);

    struct Barred {
        WORD code;
        int thumb;
        int stored;
    };
    // The rows build on each other, starting from 12. A thumb of 40000 read as a signed 16-bit
    // value is -25536, so it is limited to 1 and not to 12. Page right from 11 stops at 12, as do
    // line right and a thumb of 400.
    for (const Barred &b :
         {Barred{SB_THUMBPOSITION, 40000, 1}, Barred{SB_LINELEFT, 0, 1}, Barred{SB_THUMBTRACK, 11, 11},
          Barred{SB_PAGERIGHT, 0, 12}, Barred{SB_LINERIGHT, 0, 12}, Barred{SB_THUMBTRACK, 400, 12}}) {
        Scroll(b.code, b.thumb);
        EXPECT_EQ(link.up.pageNum, b.stored) << b.code << " " << b.thumb;
        EXPECT_EQ(Text(LinkPanelField()), std::to_string(b.stored));
        EXPECT_EQ(GetScrollPos(LinkPanelBar(), SB_CTL), b.stored);
    }

    // The upper half on the last page must not go past 12; the lower half then goes to 11, where
    // the drags below start.
    SpinClick(true);
    EXPECT_EQ(link.up.pageNum, 12);
    EXPECT_EQ(Text(LinkPanelField()), "12");
    SpinClick(false);
    EXPECT_EQ(link.up.pageNum, 11) << "one step for the pair of notifications";

    struct Dragged {
        int dx, dy, stored;
    };
    // Right and up raise the number by one per pixel, left and down lower it, and each drag starts
    // from the previous result. From 11, three to the right is limited to 12; four down gives 8; a
    // hundred left is limited to 1; two right and three up give 1 + 2 + 3 = 6.
    for (const Dragged &d :
         {Dragged{3, 0, 12}, Dragged{0, 4, 8}, Dragged{-100, 0, 1}, Dragged{2, -3, 6}, Dragged{500, 0, 12}}) {
        Drag(d.dx, d.dy);
        EXPECT_EQ(link.up.pageNum, d.stored) << d.dx << "," << d.dy;
        EXPECT_EQ(Text(LinkPanelField()), std::to_string(d.stored));
    }
}

TEST_F(LinkPanel, NextHoldsThePageAfterTheOneItWasEditedOn) {
    link.up.uType = LinkNextPage;
    link.up.pageNum = 9;
    // Opening replaces the stored 9 with 6 + 1 = 7, so a Next action follows the page it is edited
    // on, not the one it was last saved with.
    CurrentPageNumber = 6;
    Open();
    EXPECT_EQ(link.up.pageNum, 7);
    EXPECT_FALSE(IsWindowEnabled(LinkPanelBar()));
    EXPECT_EQ(SetLinkPageNumber(0, 99), 12);
}

TEST_F(LinkPanel, TheStampShowsTheStoredThumbnailOfThePage) {
    PageRecord stored;
    // Works on a copy of the page record. The new thumbnail handle reaches the store only through
    // PageListPutPageRaw further down, which must therefore come before Open.
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 5));
    ASSERT_EQ(stored.thumbnail, HGLOBAL(0));
    stored.thumbnail = GlobalAlloc(GHND, kThumbnailBytes);
    auto *pixels = static_cast<uint32_t *>(GlobalLock(stored.thumbnail));
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < kThumbnailWidth * kThumbnailHeight; ++i)
        pixels[i] = 0x123456;
    GlobalUnlock(stored.thumbnail);
    ASSERT_TRUE(PageListPutPageRaw(&PageStore, &stored, 5));
    link.up.uType = LinkPlayObject;
    link.up.pageNum = 5;
    Open();
    const ButtonEntry *stamp = LinkPanelButtonRow(kLinkStamp);
    // One point near the top left, one near the middle and one near the bottom right show that the
    // picture fills the stamp and is not just drawn somewhere in it.
    for (const POINT p : {POINT{1, 1}, POINT{55, 41}, POINT{108, 81}})
        EXPECT_EQ(TestScreenPixel(kPanelX + stamp->x + p.x, kPanelY + stamp->y + p.y), 0x123456u) << p.x;
    // A page without a thumbnail leaves the stamp empty.
    EXPECT_EQ(SetLinkPageNumber(0, 6), 6);
    TestPumpUntilIdle();
    EXPECT_NE(TestScreenPixel(kPanelX + stamp->x + 55, kPanelY + stamp->y + 41), 0x123456u);
}

// ---- Apply and Cancel ----------------------------------------------------------------------
TEST_F(LinkPanel, ApplyGivesAnObjectWithAnActionAnInEffect) {
    struct Case {
        int button;
        int inCode;
        int expectedCode;
    };
    // An object with an action but no in effect, code 0, has its entry reset and gets code -1. A
    // code that is already set, 5 or -12, is kept, and so is the entry of an object without an
    // action.
    for (const Case &c : {Case{kLinkNone, 0, 0}, Case{kLinkEnd, 0, -1}, Case{kLinkGoto, 0, -1},
                          Case{kLinkEnd, 5, 5}, Case{kLinkEnd, -12, -12}}) {
        SCOPED_TRACE(std::to_string(c.button) + " " + std::to_string(c.inCode));
        // Must come before the memset, which would wipe the handle of the sound name without
        // freeing it.
        FreeEffectSetSounds(&effects);
        std::memset(&effects, 0, sizeof effects);
        effects.in.code = static_cast<int16_t>(c.inCode);
        // Speed, delay and sound are given recognisable values, so that a full reset can be told
        // from a change of the code alone.
        effects.in.speed = 9;
        effects.in.delay = 33;
        SetSoundSlotFileName(&effects.in.sound, "in.wav");
        const size_t blocks = PlatLiveMemoryBlocks();
        Open();
        Click(c.button);
        Click(kLinkApply);
        EXPECT_FALSE(LinkPanelIsOpen());
        EXPECT_FALSE(IsWindowVisible(panel));
        EXPECT_EQ(LinkPanelRecord, nullptr);
        EXPECT_EQ(effects.in.code, c.expectedCode);
        const bool reset = c.expectedCode != c.inCode;
        EffectDescriptor fresh;
        // The expected defaults come from the initialiser itself, so the test still holds if those
        // values change.
        InitEffectEntry(&fresh);
        EXPECT_EQ(effects.in.speed, reset ? fresh.speed : 9);
        EXPECT_EQ(effects.in.delay, reset ? fresh.delay : 33);
        EXPECT_EQ(effects.in.sound.fileName == 0, reset);
        // The reset entry's sound name is released, not lost; the snapshot goes with the panel.
        EXPECT_EQ(PlatLiveMemoryBlocks(), blocks - (reset ? 1 : 0));
    }
}

TEST_F(LinkPanel, CancelPutsEveryByteBackAndLeavesNoBlock) {
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    SoundTestSelectCapture(true, {format}, {1, 2, 3});
    const std::string program = File("old.exe"), chosen = File("new.exe");
    link.up.uType = LinkExternalProgram;
    ASSERT_EQ(SetLinkProgramBlock(&link, program.c_str()), 1);
    SetSoundSlotFileName(&link.focus.sound, "over.wav");
    SetSoundSlotFileName(&link.down.sound, "down.wav");
    link.focus.dType = 1;
    link.down.grpHop = 4;
    link.down.moveX = -30;
    link.up.grp = 8;
    link.up.Dir = 7;
    link.up.pageNum = 5;
    // A plain copy that shares the handles of the original. Cancel may replace those blocks, so
    // the copy serves only for the other fields, and names and paths are checked by their
    // contents.
    const ObjectLinkRecord before = link;
    const size_t blocks = PlatLiveMemoryBlocks();
    Open();
    // The edits cover three cases Cancel has to undo: a released sound name, a replaced program
    // block and fields changed by another panel.
    Click(kLinkFocusDelete);
    EXPECT_EQ(link.focus.sound.fileName, HGLOBAL(0));
    AnswerFileDialog(chosen);
    Click(kLinkExec);
    ASSERT_EQ(BlockOf(link).second, chosen);
    Click(kLinkGroup);
    // What the group panel writes while it is open.
    link.up.cmd = 1;
    link.up.Dir = 8;
    link.down.grpStart = 2;
    link.down.moveY = 77;
    LinkPanelCancel();
    EXPECT_FALSE(LinkPanelIsOpen());
    EXPECT_EQ(LinkPanelRecord, nullptr);
    // Every byte but the handles, which are the copies' own.
    ObjectLinkRecord a = before, b = link;
    for (ObjectLinkRecord *r : {&a, &b}) {
        r->focus.sound.fileName = r->down.sound.fileName = 0;
        r->up.hObj = 0;
    }
    // Comparing raw memory covers each field of the record, including one added later.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(NameOf(link.focus.sound.fileName), "over.wav");
    EXPECT_EQ(NameOf(link.down.sound.fileName), "down.wav");
    EXPECT_EQ(BlockOf(link), std::make_pair(int(LinkBlockProgram), program));
    // An equal count means the blocks made while editing were freed and the saved copies took the
    // place of the originals.
    EXPECT_EQ(PlatLiveMemoryBlocks(), blocks);
    SoundTestSelectCapture(false);
}

TEST_F(LinkPanel, EscCancels) {
    link.up.uType = LinkExit;
    Open();
    Click(kLinkNone);
    ASSERT_EQ(link.up.uType, LinkNone);
    // A key goes to the window with the focus, so the panel has to have it for Esc to arrive
    // there.
    SetFocus(panel);
    TestKey(VK_ESCAPE);
    EXPECT_FALSE(LinkPanelIsOpen());
    EXPECT_EQ(link.up.uType, LinkExit);
}

// ---- State sounds --------------------------------------------------------------------------
TEST_F(LinkPanel, SoundButtonsFollowTheStatesSounds) {
    // Only the down state gets a sound. In the caption calls below, 0 is the focus state and 1 the
    // down state.
    SetSoundSlotFileName(&link.down.sound, "/sounds/a/very/long/folder/name/click.wav");
    Open();
    EXPECT_EQ((std::vector<int>{LinkPanelButtonClickable(11), LinkPanelButtonClickable(13),
                                LinkPanelButtonClickable(12), LinkPanelButtonClickable(14)}),
              (std::vector<int>{0, 0, 1, 1}));
    char text[64];
    LinkPanelSoundCaption(0, text, sizeof text);
    EXPECT_STREQ(text, "Sound is not selected.");
    LinkPanelSoundCaption(1, text, sizeof text);
    // The name has 41 characters and is shortened to 28: the first three, two dots and 23 more.
    EXPECT_EQ(std::string(text).size(), 28u);
    EXPECT_EQ(std::string(text).substr(0, 5), "/so..");

    Click(kLinkClickPlay);
    EXPECT_STREQ(LinkPanelButtonPicture(kLinkClickPlay), "COMMON\\STOPN.BMP");
    // Stands in for the end of playback. The button id passed along tells the panel which picture
    // to turn from Stop back to Play.
    DispatchSoundEndNotify(SoundNotifyLinkPanel, kLinkClickPlay);
    EXPECT_STREQ(LinkPanelButtonPicture(kLinkClickPlay), "COMMON\\PLAYN.BMP");

    Click(kLinkClickDelete);
    EXPECT_EQ(link.down.sound.fileName, HGLOBAL(0));
    EXPECT_EQ((std::vector<int>{LinkPanelButtonClickable(12), LinkPanelButtonClickable(14),
                                LinkPanelTooltipFlag(12), LinkPanelTooltipFlag(14)}),
              (std::vector<int>{0, 0, 0, 0}));
    LinkPanelSoundCaption(1, text, sizeof text);
    EXPECT_STREQ(text, "Sound is not selected.");
    // Clicking where they were does nothing.
    Click(kLinkClickDelete);
    EXPECT_EQ(link.down.sound.fileName, HGLOBAL(0));
}

TEST_F(LinkPanel, AnUnreadableNameShowsLoadFailed) {
    Open();
    // A freed handle is not zero, yet its text cannot be read, which separates this caption from
    // the one for a state without a sound.
    HGLOBAL stale = GlobalAlloc(GMEM_MOVEABLE, 8);
    GlobalFree(stale);
    link.focus.sound.fileName = stale;
    char text[64];
    LinkPanelSoundCaption(0, text, sizeof text);
    EXPECT_STREQ(text, "load failed!");
    // Cleared before TearDown, which would otherwise hand the dead handle to the functions that
    // free sound names.
    link.focus.sound.fileName = 0;
}

TEST_F(LinkPanel, TheStripChoosesAStatesSound) {
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    SoundTestSelectCapture(true, {format}, {1, 2, 3});
    const std::string wave = Wave("over.wav");
    Open();
    // The cancelled dialog comes first, while the state is still silent, to show that it neither
    // stores a name nor turns on Play.
    AnswerFileDialog("");
    Click(kLinkFocusSound);
    EXPECT_EQ(link.focus.sound.fileName, HGLOBAL(0));
    EXPECT_EQ(LinkPanelButtonClickable(kLinkFocusPlay), 0);
    AnswerFileDialog(wave);
    Click(kLinkFocusSound);
    EXPECT_EQ(NameOf(link.focus.sound.fileName), wave);
    EXPECT_EQ(LinkPanelButtonClickable(kLinkFocusPlay), 1);
    EXPECT_EQ(LinkPanelButtonClickable(kLinkFocusDelete), 1);
    EXPECT_EQ(EditedSoundRecord, nullptr);
    SoundTestSelectCapture(false);
}

// ---- Frame types ---------------------------------------------------------------------------
TEST_F(LinkPanel, TheFrameTypeListWritesThePartsFrame) {
    Open();
    Click(kLinkClickFrame);
    HWND list = LinkDropListWindow();
    ASSERT_NE(list, HWND(0));
    RECT r{};
    GetWindowRect(list, &r);
    // The list hangs directly below its button: the button starts at 386 and is 30 high, so the
    // list starts at 200 + 416 = 616, with the same left edge and width.
    EXPECT_EQ((std::vector<int>{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)}),
              (std::vector<int>{kPanelX + 82, kPanelY + 386 + 30, 80, 60}));
    WNDCLASSA wc{};
    EXPECT_TRUE(GetClassInfoA(0, "LinkDropBtnWnd", &wc));
    // Pressed on one item and released on the other: nothing.
    TestMouseDown(r.left + 40, r.top + 10);
    TestMouseUp(r.left + 40, r.top + 45);
    EXPECT_EQ(link.down.dType, 0);
    ASSERT_EQ(LinkDropListWindow(), list);
    TestClick(r.left + 40, r.top + 45);
    EXPECT_EQ(link.down.dType, 1);
    EXPECT_EQ(link.focus.dType, 0);
    EXPECT_EQ(LinkDropListWindow(), HWND(0));
    EXPECT_FALSE(GetClassInfoA(0, "LinkDropBtnWnd", &wc)) << "registered only while open";
    EXPECT_STREQ(LinkPanelButtonPicture(kLinkClickFrame), "OBJLINK\\NORMALN.BMP");

    // Esc and the right button close it unchanged.
    for (int how = 0; how < 2; ++how) {
        // This is the other state's button, so the list opens at a different height and its
        // rectangle has to be read again.
        Click(kLinkFocusFrame);
        list = LinkDropListWindow();
        ASSERT_NE(list, HWND(0));
        GetWindowRect(list, &r);
        // The list holds the focus, so Esc reaches it and closes only the list; the panel has to
        // stay open.
        EXPECT_EQ(GetFocus(), list);
        if (how == 0)
            TestKey(VK_ESCAPE);
        else
            TestClick(r.left + 40, r.top + 45, 1);
        EXPECT_EQ(LinkDropListWindow(), HWND(0));
        // The right click lands on the second item, which a left click would store as 1, so 0
        // shows that nothing was chosen.
        EXPECT_EQ(link.focus.dType, 0);
        EXPECT_TRUE(LinkPanelIsOpen());
    }
}

} // namespace
