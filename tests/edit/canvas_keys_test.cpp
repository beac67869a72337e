// The canvas's keyboard: one table over every row of the key tables (key and modifier word in,
// the command reached or the state changed out), the number keys after Shift+Fn, the caret and
// nudge keys, fitting to the page, clearing effects, and the two pastes with what other
// programs leave on the clipboard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/folders.h"
#include "core/shell/main_menu.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/clipboard.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "tools/sample_objects.h"

namespace {

// One command as the spy saw it or as a test expects it. The flags default to -1, so an expected
// call written with just a name and an argument equals a recorded one for every command but
// ApplyGroupCommand, whose calls must carry real flags on both sides.
struct Call {
    std::string name;
    int argument = 0;
    int first = -1, last = -1; // the group flags, for ApplyGroupCommand
    bool operator==(const Call &o) const {
        return name == o.name && argument == o.argument && first == o.first && last == o.last;
    }
};
// The test library uses this to print both lists when an expectation on the calls fails. The flags
// are left out while they are still -1, so ordinary commands print as name(argument).
std::ostream &operator<<(std::ostream &out, const Call &c) {
    out << c.name << "(" << c.argument << ")";
    if (c.first >= 0)
        out << " first " << c.first << " last " << c.last;
    return out;
}

// Filled by RecordCommand and read by the tests. It keeps growing until someone clears it, so a
// test that checks step by step must clear it before each step.
std::vector<Call> g_calls;
std::set<std::string> g_allowed; // commands that run besides being recorded

// The spy that SetUp installs in front of the key commands. Its result decides whether the real
// command runs: with g_allowed empty, a test sees which command a key reaches while the page and
// its objects stay as they were.
bool RecordCommand(const char *name, int argument) {
    Call c{name, argument};
    if (c.name == "ApplyGroupCommand") {
        // The two flags are globals that change from one group to the next, so they are copied at
        // the moment of the call. Read after the run, they would show just the last group's
        // values.
        c.first = GroupCommandFirstGroup;
        c.last = GroupCommandLastGroup;
    }
    g_calls.push_back(c);
    return g_allowed.count(name) != 0;
}

// The window procedure of the test canvas. Timers go to RunCanvasTimer, which the Esc test needs
// to see EscConsumed fall back to 0; everything else takes the dispatcher's path, so sent
// characters and simulated keys meet the same code as real input.
LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        RunCanvasTimer(window, wParam);
        return 0;
    }
    return DispatchCanvasInput(window, message, wParam, lParam);
}

// A typed line of the letters, 10 pixels a character, at (x, 50).
HGLOBAL LineOf(const char *text, int x) {
    HGLOBAL line = NewSampleObject(ObjectText, x, 50, 0, 0);
    LockedBlock<ObjectRecord> o(line);
    o->drawMode = 0; // per-character
    // The link points at the field that must receive the next character's handle: first the
    // object's firstChar, then the next field of the character just added. The characters thus
    // stay in reading order and the first one needs no special case.
    HGLOBAL *link = &o->firstChar;
    for (int i = 0; text[i]; i++) {
        HGLOBAL c = AllocRecordBlock<CharAttrRecord>();
        LockedBlock<CharAttrRecord> ch(c);
        const int16_t metrics[6] = {0, 10, 8, 2, 10, 0};
        std::memcpy(ch->cellMetrics, metrics, sizeof metrics);
        ch->charCode = static_cast<uint16_t>(text[i]);
        *link = c;
        link = &ch->next;
    }
    // Ten pixels a character must agree with the metrics above, since the caret tests count on it:
    // "ABC" at x 100 is 30 wide, so its end is at 130.
    o->width = static_cast<int16_t>(10 * std::strlen(text));
    o->height = 8;
    o->descent = 2;
    return line;
}

// The handles of a line's characters from first to last. Tests compare them with CharBeforeCaret,
// so index 2 of "ABC" is the C; a line without characters gives an empty list.
std::vector<HGLOBAL> Chars(HGLOBAL line) {
    std::vector<HGLOBAL> out;
    LockedBlock<ObjectRecord> o(line);
    for (HGLOBAL h = o->firstChar; h;) {
        out.push_back(h);
        LockedBlock<CharAttrRecord> c(h);
        h = c->next;
    }
    return out;
}

// A bottom-up 24-bit packed DIB of w x h pixels of one colour.
HGLOBAL MakeDib(int w, int h) {
    // DIB rows are padded to a multiple of four bytes. A width of 100 gives 300 bytes and stays
    // 300; a width of 5 would give 15 and become 16.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + stride * size_t(h));
    auto *p = static_cast<uint8_t *>(GlobalLock(g));
    BITMAPINFOHEADER hdr{};
    hdr.biSize = sizeof hdr;
    hdr.biWidth = w;
    // A positive height is what makes the DIB bottom-up; a negative one would mean that the top
    // row comes first.
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = 24;
    hdr.biCompression = BI_RGB;
    std::memcpy(p, &hdr, sizeof hdr);
    // Sets one byte in three and leaves the others at the zero the allocation gave them. The
    // widths used here, 100 and 8, have rows of 300 and 24 bytes without padding, so each step
    // lands on the first byte of a pixel.
    for (size_t i = sizeof hdr; i < sizeof hdr + stride * size_t(h); i += 3)
        p[i] = 0xC0;
    GlobalUnlock(g);
    return g;
}

HGLOBAL MakeBlock(const void *bytes, size_t size) {
    // A movable block of size zero has no memory to lock, so at least one byte is asked for.
    // Nothing is added after the bytes, which the test of text without a terminating zero depends
    // on.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    std::memcpy(GlobalLock(g), bytes, size);
    GlobalUnlock(g);
    return g;
}

// The extra byte copies the string's terminating zero, which clipboard text is expected to end
// with.
HGLOBAL MakeText(const std::string &text) {
    return MakeBlock(text.c_str(), text.size() + 1);
}

// Gives each test a headless session, a temporary working folder, a visible focused canvas and an
// empty page of 640 by 480. The code under test keeps its state in globals that outlive a test, so
// they are set on the way in and put back on the way out.
class CanvasKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        TestStartHeadless();
        char pattern[] = "/tmp/tavirex_keys_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        savedDir_ = std::filesystem::current_path();
        // The working folder changes before the program folders are forgotten and initialised
        // again, so that they are worked out for this test's folder. ClipFiles looks for TempClip
        // under it, and TearDown removes the whole tree.
        std::filesystem::current_path(folder_);
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        WNDCLASSA wc{};
        wc.lpfnWndProc = CanvasProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "KeysCanvas";
        RegisterClassA(&wc);
        // A popup has no frame or caption, so its client area is the full 640 by 480, the same as
        // the page size set below.
        canvas_ = CreateWindowExA(0, "KeysCanvas", "", WS_POPUP | WS_VISIBLE, 45, 157, 640, 480, 0, 0,
                                  PlatInstance(), nullptr);
        savedCanvas_ = EditCanvasWindow;
        EditCanvasWindow = canvas_;
        // Keyboard input goes to the window with the focus; the test that presses simulated keys
        // would not reach this canvas without it.
        SetFocus(canvas_);
        ClearUndoHistory();
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PageSize = SIZE{640, 480};
        CurrentPageNumber = 1;
        ResetState();
        g_calls.clear();
        g_allowed.clear();
        // From here on the key commands pass through RecordCommand. The list of calls and the
        // allowed set were emptied just before, so a test starts with nothing recorded and every
        // command held back.
        SetCanvasKeyCommandSpyForTests(RecordCommand);
        savedFormat_ = CurrentCharFormat;
    }
    void TearDown() override {
        // The spy goes first, so that nothing the cleanup does is recorded or held back by it.
        SetCanvasKeyCommandSpyForTests(nullptr);
        EndTextEdit();
        CurrentCharFormat = savedFormat_;
        ResetState();
        ClearUndoHistory();
        PageListClear(&PageStore);
        // The contents must be freed before the page is zeroed, because the zeroing wipes the head
        // of the object chain. A test that makes an object without chaining it has to free that
        // object itself.
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        EditCanvasWindow = savedCanvas_;
        TestStop();
        // The process leaves the temporary folder before the folder is deleted, and the program
        // folders are forgotten so that the next user of them does not keep paths into it.
        std::filesystem::current_path(savedDir_);
        ForgetProgramFoldersForTests();
        std::filesystem::remove_all(folder_);
    }
    // Puts the input, caret, selection and group globals into their idle state: no typed line, no
    // selection, no modifier held, no number-key mode armed. It changes no object, so selected
    // flags on a page's objects would survive it.
    static void ResetState() {
        EditReady = 0;
        PlayingFlag = 0;
        CanvasInputHold = 0;
        DocumentLoading = 0;
        PanelObject = 0;
        HotObject = 0;
        ResizeMode = 0;
        AxisLockRequested = AxisLockHorizontal = AxisLockVertical = 0;
        CanvasModifierWord = 0;
        TextTypingActive = 0;
        TextCaretState = 0;
        TypedLine = 0;
        CharBeforeCaret = 0;
        // 2047 is the sum of bits 0 to 10, so all eleven groups are in view. A test that narrows
        // the mask hides the objects whose group bit is missing.
        GroupViewMask = 2047;
        GroupCommandNumber = 0;
        for (int &m : NumberKeyMode)
            m = 0;
        SelectionCount = 0;
        SelectionRect = RECT{0, 0, 0, 0};
        PageModified = 0;
        TabPosition = 0;
        EscConsumed = 0;
        CaretX = CaretBaseline = 0;
    }
    // Makes the given objects the page's whole chain in the given order: the first becomes the
    // head and the last gets a next of 0. An empty list empties the chain.
    void Chain(const std::vector<HGLOBAL> &objects) {
        for (size_t i = 0; i < objects.size(); i++) {
            LockedBlock<ObjectRecord> o(objects[i]);
            o->next = i + 1 < objects.size() ? objects[i + 1] : 0;
        }
        CurrentPage.objectHead = objects.empty() ? 0 : objects[0];
    }
    // Changes the object's flag and nothing else. The selection rectangle and count are kept apart
    // from it, so a test that goes on to use a selection command calls UpdateSelectionBounds
    // afterwards.
    static void SetSelected(HGLOBAL object, bool selected) {
        LockedBlock<ObjectRecord> o(object);
        o->flags =
            static_cast<uint16_t>(selected ? (o->flags | ObjectSelected) : (o->flags & ~ObjectSelected));
    }
    // The file names in the temporary clipboard folder, or an empty list while that folder does
    // not exist yet. A directory listing has no fixed order, so tests compare the count and
    // whether names differ, not positions.
    std::vector<std::string> ClipFiles() const {
        std::vector<std::string> out;
        const std::filesystem::path dir = std::filesystem::path(folder_) / "TempClip";
        if (std::filesystem::exists(dir))
            for (const auto &e : std::filesystem::directory_iterator(dir))
                out.push_back(e.path().filename().string());
        return out;
    }
    // Replaces the clipboard's contents with the given formats. A handle that SetClipboardData
    // accepts belongs to the clipboard, so callers must not free or reuse the blocks they pass in.
    void PutOnClipboard(std::vector<std::pair<UINT, HANDLE>> items) {
        ASSERT_TRUE(OpenClipboard(canvas_));
        EmptyClipboard();
        for (auto &[format, data] : items)
            SetClipboardData(format, data);
        CloseClipboard();
    }
    void PasteFromClipboardKeys() {
        // Shift and Ctrl together, 3 | 4 = 7, choose the paste from other programs; Ctrl alone
        // pastes the program's own objects. The handler takes a control code, so 'V', 86, goes in
        // as 22.
        CanvasModifierWord = 3 | 4;
        HandleEditCtrlKey('V' - 64);
    }

    HWND canvas_ = 0, savedCanvas_ = 0;
    std::string folder_;
    std::filesystem::path savedDir_;
    CharAttrRecord savedFormat_{};
};

// The bits of the modifier word. Shift takes two of them, so its key-up has to clear both: all
// three modifiers make 15, and releasing Shift leaves 12.
constexpr int S = 3, C = 4, A = 8;

// ---- One table over the key tables --------------------------------------------------------------
// via: 'K' key-down, 'U' key-up, 'A' Alt + key, 'C' Ctrl + letter (key is the letter).
struct Row {
    char via;
    int key;
    int word;
    std::vector<Call> calls;
    bool selected = false; // one object selected before
    // Zero is a real result, as when Ctrl+N starts with the Ctrl bit alone and ends with none, so
    // -1 is what marks a word that must stay as it was.
    int wordAfter = -1;    // the modifier word after, when it changes
};

// Builds the table that one test runs from top to bottom on the same page. The rows can follow one
// another, even those for deleting or inserting pages, because the commands are recorded and not
// run.
std::vector<Row> KeyRows() {
    const int pages = 5; // the document of the table has five pages, the third current
    // A Ctrl row that names a word after starts with the Ctrl bit set and expects the handler to
    // drop it while Shift stays: 3 | 4 = 7 becomes 3. The other Ctrl rows expect the word back
    // unchanged.
    std::vector<Row> rows = {
        // Key-down.
        {'K', VK_PRIOR, C, {{"SelectPageInStrip", 1}}},
        {'K', VK_PRIOR, 0, {{"PageStripSelectPrevious"}}},
        {'K', VK_NEXT, C, {{"SelectPageInStrip", pages}}},
        {'K', VK_NEXT, 0, {{"PageStripSelectNext"}}},
        {'K', VK_END, 0, {}},
        {'K', VK_HOME, 0, {}},
        {'K', VK_LEFT, C, {{"SelectNextObjectCommand"}}},
        {'K', VK_RIGHT, C, {{"SelectPreviousObjectCommand"}}},
        {'K', VK_UP, C, {{"SelectFrontObjectCommand"}}},
        {'K', VK_DOWN, C, {{"SelectBackObjectCommand"}}},
        {'K', VK_LEFT, A, {{"MoveSelectionBackwardCommand"}}, true},
        {'K', VK_RIGHT, A, {{"MoveSelectionForwardCommand"}}, true},
        {'K', VK_UP, A, {{"BringSelectionToFrontCommand"}}, true},
        {'K', VK_DOWN, A, {{"SendSelectionToBackCommand"}}, true},
        {'K', VK_INSERT, C, {{"PastePages", 3}}},
        {'K', VK_INSERT, 0, {}},
        {'K', VK_DELETE, C, {{"DeletePages"}}, true},
        {'K', VK_DELETE, 0, {{"DeleteSelectedObjects"}}, true},
        {'K', VK_DELETE, 0, {{"DeleteCharAfterCaret"}}},
        {'K', VK_OEM_COMMA, 0, {{"AlignSelectedTops"}}},
        {'K', VK_OEM_PERIOD, S | C, {{"AlignSelectedMiddles"}}},
        {'K', VK_OEM_2, C, {{"AlignSelectedBottoms"}}},
        {'K', VK_OEM_COMMA, A, {}},
        {'K', VK_OEM_PERIOD, A, {}},
        {'K', VK_OEM_2, A, {}},
        {'K', VK_F1, 0, {{"ShowHelp"}}},
        {'K', VK_F3, 0, {{"HideObjectsCommand"}}},
        {'K', VK_F4, 0, {{"ShowAllObjectsCommand"}}},
        {'K', VK_F5, 0, {{"LockObjectsCommand"}}},
        {'K', VK_F6, 0, {{"UnlockAllObjectsCommand"}}},
        {'K', VK_F7, 0, {}},
        {'K', VK_F8, 0, {}},
        {'K', VK_F9, 0, {{"Prepare"}}},
        {'K', VK_F10, 0, {{"Play"}}},
        {'K', VK_F11, 0, {}},
        {'K', VK_F12, 0, {}},
        {'K', 'Q', 0, {}},
        // Key-up.
        {'U', VK_SHIFT, S | C | A, {}, false, C | A},
        {'U', VK_CONTROL, S | C | A, {}, false, S | A},
        {'U', VK_MENU, S | C | A, {}, false, S | C},
        {'U', 'Q', S | C | A, {}, false, S | C | A},
        // Alt + key (the Alt bit set by the handler).
        {'A', VK_NEXT, 0, {{"CopyPageToNext"}}, false, A},
        {'A', VK_NEXT, S, {{"CopyPageToNext"}}, false, S | A},
        {'A', VK_DELETE, 0, {{"CutPagesCommand"}}, false, A},
        {'A', VK_DELETE, S, {{"CutPagesCommand"}}, false, S | A},
        {'A', VK_LEFT, 0, {{"MoveSelectionBackwardCommand"}}, true, A},
        {'A', VK_RIGHT, S, {{"MoveSelectionForwardCommand"}}, true, S | A},
        {'A', VK_UP, 0, {{"BringSelectionToFrontCommand"}}, true, A},
        {'A', VK_DOWN, 0, {{"SendSelectionToBackCommand"}}, true, A},
        {'A', VK_OEM_COMMA, 0, {{"AlignSelectedLefts"}}, false, A},
        {'A', VK_OEM_PERIOD, S, {{"AlignSelectedCentres"}}, false, S | A},
        {'A', VK_OEM_2, 0, {{"AlignSelectedRights"}}, false, A},
        {'A', VK_F3, 0, {{"HideObjectsCommand"}}, false, A},
        {'A', VK_F10, 0, {{"Play"}}, false, A},
        {'A', VK_F5, C, {{"OpenGroupCommandPanel", 5}}, false, C | A},
        {'A', 'Q', 0, {}, false, A},
        {'A', 'Q', S, {}, false, S | A},
        // Ctrl + letter.
        {'C', 'A', S, {{"AppendDefaultPage"}, {"SelectPageInStrip", 3}}},
        {'C', 'A', 0, {{"SelectAllCommand"}}},
        {'C', 'B', S, {{"ChooseMenuBackgroundImage"}}},
        {'C', 'B', 0, {{"ChooseMenuBackgroundImage"}}},
        {'C', 'C', S, {{"ShowImageSaveOptionDialog", 1}}},
        {'C', 'C', 0, {{"FreeObjectListData"}, {"CopySelectedObjects"}}},
        {'C', 'D', S, {{"DeselectAllCommand"}}},
        {'C', 'D', 0, {{"DeselectAllCommand"}}},
        {'C', 'H', S, {{"ShowHtmlExportDialog"}}},
        {'C', 'H', 0, {}},
        {'C', 'I', S, {{"InsertDefaultPage"}, {"SelectPageInStrip", 3}}},
        {'C', 'I', 0, {{"ToggleSelectionCommand"}}},
        {'C', 'J', S, {{"GotoPageByMenu", IDM_GOTO_PAGE}}},
        {'C', 'J', 0, {{"GotoPageByMenu", IDM_GOTO_PAGE}}},
        {'C', 'N', S | C, {{"FileNewCommand"}}, false, S},
        {'C', 'N', C, {{"FileNewCommand"}}, false, 0},
        {'C', 'O', S | C, {{"FileOpenCommand"}}, false, S},
        {'C', 'O', C, {{"FileOpenCommand"}}, false, 0},
        {'C', 'P', S, {{"ProgToolbarCommand", 4}}},
        {'C', 'P', 0, {{"ProgToolbarCommand", 4}}},
        {'C', 'R', S, {{"EnterResizeMode"}}},
        {'C', 'R', 0, {{"EnterResizeMode"}}},
        {'C', 'S', S, {{"ActivateImageTask"}, {"ScanImagesToFiles"}}},
        {'C', 'S', 0, {{"FileSaveCommand"}}},
        {'C', 'T', S, {{"ToggleTextMode"}}},
        {'C', 'T', 0, {{"ToggleTextMode"}}},
        {'C', 'V', S, {}}, // an empty clipboard
        {'C', 'V', C, {{"PasteObjectList"}}, false, 0},
        {'C', 'W', S, {}},
        {'C', 'W', 0, {}},
        {'C', 'X', S | C, {{"ShowAsciiImportFreeDialog"}}, false, S},
        {'C', 'X', 0, {{"FreeObjectListData"}, {"CopySelectedObjects"}, {"DeleteSelectedObjects"}}},
        {'C', 'Y', S | C, {{"ShowAsciiImportDialog"}}, false, S},
        {'C', 'Y', 0, {{"RedoStep"}}},
        {'C', 'Z', S | C, {{"ShowAsciiExportDialog"}}, false, S},
        {'C', 'Z', 0, {{"UndoStep"}}},
    };
    // F1..F12 with Ctrl open group command n; every letter without a row does nothing.
    for (int n = 1; n <= 12; n++)
        rows.push_back({'K', int(VK_F1) + n - 1, C, {{"OpenGroupCommandPanel", n}}});
    // These eight letters and the eighteen with rows above make up the alphabet, so a letter that
    // gains a command must leave this string and get rows of its own.
    for (char letter : std::string("EFGKLMQU")) {
        rows.push_back({'C', letter, S, {}});
        rows.push_back({'C', letter, 0, {}});
    }
    struct AltLetter {
        char letter;
        // A null plain name means that Alt with the letter alone reaches no command.
        const char *shifted, *plain;
    };
    const AltLetter alt[] = {
        {'A', "ActivateAnimationTask", "AutoMode"},
        {'B', "ActivateBackgroundTask", "ShowImageSaveOptionDialog"},
        {'C', "ActivateImageTask", "CopyPagesCommand"},
        {'D', "OpenDefaultPageProperties", nullptr},
        {'E', "ActivateEffectTask", nullptr},
        {'F', "ActivateTextTask", nullptr},
        {'G', "ShowLayerWnd", nullptr},
        {'I', "ClearEffectsOfSelected", "ClearEffectsOfSelected"},
        {'L', "ActivateOnAirTask", nullptr},
        {'M', "OpenPanelOfFirstSelected", "ManualMode"},
        {'N', "CopyPageToNext", "CopyPageToNext"},
        {'O', "ShowGridWnd", nullptr},
        {'P', "ActivatePageTask", nullptr},
        {'R', "RedrawCanvas", "RedrawCanvas"},
        {'S', "ActivateShapeTask", "FileSaveAsCommand"},
        {'T', "ActivateTemplateTask", nullptr},
        {'V', "ActivateVideoTask", nullptr},
        {'W', "GatherObjectsIntoArea", "GatherObjectsIntoArea"},
        {'X', "CloseMainWindow", "CloseMainWindow"},
    };
    for (const AltLetter &l : alt) {
        // The handler itself adds the Alt bit, so the word goes in as 3 and comes out as 11; for
        // the plain row below, 0 becomes 8.
        rows.push_back({'A', l.letter, S, {{l.shifted}}, false, S | A});
        // A null name cannot be turned into the string a Call holds, so it has to become an empty
        // list of calls before any Call is built.
        rows.push_back(
            {'A', l.letter, 0, l.plain ? std::vector<Call>{{l.plain}} : std::vector<Call>{}, false, A});
    }
    return rows;
}

// Names the row in a failure message. The key is printed as a number because many of the keys have
// no character: PgUp with Ctrl reads "K key 33 word 4".
std::string RowName(const Row &r) {
    std::string name(1, r.via);
    name += " key " + std::to_string(r.key) + " word " + std::to_string(r.word);
    return name;
}

TEST_F(CanvasKeys, EveryRowOfTheKeyTablesReachesItsCommand) {
    // The loop stops after ten tries even if inserting fails, and the check below then reports the
    // wrong count instead of the test running for ever.
    for (int i = 0; i < 10 && GetPageCount() < 5; i++)
        InsertBlankPage(&PageStore, GetPageCount());
    ASSERT_EQ(GetPageCount(), 5);
    // The rows whose argument depends on the current page, such as PastePages with 3, expect this
    // number. It has to change together with them.
    CurrentPageNumber = 3;
    HGLOBAL box = NewSampleObject(ObjectShapeA, 100, 100, 20, 20);
    Chain({box});
    for (const Row &r : KeyRows()) {
        SCOPED_TRACE(RowName(r));
        SetSelected(box, r.selected);
        // The flag was written directly into the object, so the selection's bounds are worked out
        // again before the key; otherwise the row would run on the selection of the row before it.
        UpdateSelectionBounds();
        CanvasModifierWord = r.word;
        g_calls.clear();
        // Each kind of row calls its own handler directly, with the modifier word set by hand. The
        // path through the dispatcher and the live key state is left to a test further down.
        switch (r.via) {
        case 'K':
            OnCanvasKeyDown(canvas_, r.key);
            break;
        case 'U':
            OnCanvasKeyUp(r.key);
            break;
        case 'A':
            HandleEditAltKey(r.key);
            break;
        default:
            HandleEditCtrlKey(r.key - 64);
            break;
        }
        EXPECT_EQ(g_calls, r.calls);
        EXPECT_EQ(CanvasModifierWord, r.wordAfter >= 0 ? r.wordAfter : r.word);
        // Just Shift with a function key may arm a number-key mode, and the table has no such row,
        // so after every row all twelve modes must still be off.
        for (int n = 1; n <= 12; n++)
            EXPECT_EQ(NumberKeyMode[n], 0);
    }
    // Objects are only moved, never removed or added, by a row that reaches no command.
    EXPECT_EQ(CurrentPage.objectHead, box);
}

// Covers the keys that change state instead of reaching a command, which is why the list of calls
// must still be empty at the end.
TEST_F(CanvasKeys, StateRowsTabEscF2AndTheShiftedFunctionKeysArmTheirModes) {
    CurrentPage.alignLine1 = 40;
    CurrentPage.alignLine2 = 200;
    CurrentPage.alignLine3 = 500;
    // Tab: from no line to the first, then round the three.
    TabPosition = 123;
    for (int expected : {40, 200, 500, 40}) {
        OnCanvasKeyDown(canvas_, VK_TAB);
        EXPECT_EQ(TabPosition, expected);
        EXPECT_EQ(CaretX, expected);
    }
    EndTextEdit();
    // Esc frees both axes, protects the repaint from the break poll, and the repaint timer
    // lifts the protection again.
    AxisLockHorizontal = AxisLockVertical = 1;
    // All three values are set to 1 first, so the zero sum below shows that Esc cleared each of
    // them and that they were not simply zero before.
    CanvasPaintBroken = 1;
    OnCanvasKeyDown(canvas_, VK_ESCAPE);
    EXPECT_EQ(AxisLockHorizontal + AxisLockVertical + CanvasPaintBroken, 0);
    EXPECT_EQ(EscConsumed, 1);
    // Moves the test's own clock on, so the repaint timer fires at once and the test does not have
    // to wait for it.
    TestAdvanceClock(5);
    EXPECT_EQ(EscConsumed, 0);
    // F2 alone asks for the axis lock while held; its key-up ends it.
    OnCanvasKeyDown(canvas_, VK_F2);
    EXPECT_EQ(AxisLockRequested, 1);
    // The lock is set by hand to show that releasing F2 ends both the request and an axis that was
    // already locked.
    AxisLockHorizontal = 1;
    OnCanvasKeyUp(VK_F2);
    EXPECT_EQ(AxisLockRequested + AxisLockHorizontal + AxisLockVertical, 0);
    // Shift+Fn arms mode n and nothing else.
    for (int n = 1; n <= 12; n++) {
        CanvasModifierWord = S;
        OnCanvasKeyDown(canvas_, int(VK_F1) + n - 1);
        EXPECT_EQ(NumberKeyMode[n], 1) << n;
        // No character follows to disarm the mode, so the test does it before going on to the next
        // key.
        NumberKeyMode[n] = 0;
    }
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(CanvasKeys, PageUpAndPageDownStepThroughThePagesToTheBlankPageAfterTheLast) {
    for (int i = 0; i < 10 && GetPageCount() < 3; i++)
        InsertBlankPage(&PageStore, GetPageCount());
    ASSERT_EQ(GetPageCount(), 3);
    CurrentPageNumber = 2;
    // The commands must really run here, since the test looks at the page number they lead to. All
    // three are let through because a step in the strip may itself go through the selection of a
    // page.
    g_allowed = {"PageStripSelectNext", "PageStripSelectPrevious", "SelectPageInStrip"};
    // PgDn on the last page goes on to the blank page after it, and stops there.
    const std::pair<int, int> steps[] = {{VK_NEXT, 3},  {VK_NEXT, 4},  {VK_NEXT, 4}, {VK_PRIOR, 3},
                                         {VK_PRIOR, 2}, {VK_PRIOR, 1}, {VK_PRIOR, 1}};
    for (const auto &[key, page] : steps) {
        OnCanvasKeyDown(canvas_, key);
        EXPECT_EQ(CurrentPageNumber, page) << key;
    }
    // With Ctrl the jump goes to the last real page, 3, and not to the blank page 4 that plain
    // PgDn can reach.
    CanvasModifierWord = C;
    OnCanvasKeyDown(canvas_, VK_NEXT);
    EXPECT_EQ(CurrentPageNumber, 3);
    OnCanvasKeyDown(canvas_, VK_PRIOR);
    EXPECT_EQ(CurrentPageNumber, 1);
}

// ---- The number keys -----------------------------------------------------------------------
TEST_F(CanvasKeys, NumberKeysAfterShiftFnHandTheGroupCommandItsMasksAndGroupFlags) {
    struct Case {
        char character;
        std::vector<int> masks; // -1: every group, 1 .. 1024
    };
    // A digit d stands for group d and the mask 1 << d, so '4' gives 16; '0' stands for group ten
    // and gives 1024, while the backquote gives group zero. '=' hands over an empty mask, '-' goes
    // through every group, and other characters give no command.
    const Case cases[] = {
        {'1', {2}}, {'4', {16}}, {'9', {512}}, {'0', {1024}}, {'`', {1}},
        {'=', {0}}, {'-', {-1}}, {'a', {}},    {' ', {}},
    };
    for (int mode = 1; mode <= 12; mode++) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(mode) + " then " + c.character);
            CanvasModifierWord = S;
            OnCanvasKeyDown(canvas_, int(VK_F1) + mode - 1);
            ASSERT_EQ(NumberKeyMode[mode], 1);
            CanvasModifierWord = 0;
            // Set to zero so that the check further down can tell a mode that was carried out from
            // a character that just disarmed it.
            GroupCommandNumber = 0;
            g_calls.clear();
            SendMessageA(canvas_, WM_CHAR, static_cast<WPARAM>(c.character), 1);
            EXPECT_EQ(NumberKeyMode[mode], 0) << "the character disarms the mode";
            std::vector<Call> expected;
            if (!c.masks.empty() && c.masks[0] == -1) {
                // For '-', modes 7 to 10 make no call at all, although the command number is still
                // set to the mode. The other modes make eleven calls with masks 1 to 1024, the
                // first flag on for group 0 alone and the last flag for group 10 alone.
                if (mode < 7 || mode > 10)
                    for (int g = 0; g <= 10; g++)
                        expected.push_back({"ApplyGroupCommand", 1 << g, g == 0, g == 10});
            } else {
                // A single mask is both the start and the end of its run, so both flags are 1.
                for (int m : c.masks)
                    expected.push_back({"ApplyGroupCommand", m, 1, 1});
            }
            EXPECT_EQ(g_calls, expected);
            EXPECT_EQ(GroupCommandNumber, c.masks.empty() ? 0 : mode);
            // The next character only types.
            g_calls.clear();
            SendMessageA(canvas_, WM_CHAR, '5', 1);
            EXPECT_TRUE(g_calls.empty());
        }
    }
}

// The keys arrive as simulated input here and the test never writes the modifier word, so this
// checks that the dispatcher sets the Alt and Ctrl bits on key-down, sends Alt+Left to the Alt
// handler and clears the bits on key-up.
TEST_F(CanvasKeys, RealKeysThroughTheDispatcherReadTheLiveModifiers) {
    HGLOBAL box = NewSampleObject(ObjectShapeA, 100, 100, 20, 20);
    Chain({box});
    SetSelected(box, true);
    UpdateSelectionBounds();
    TestKey(VK_F3);
    TestKeyDown(VK_MENU);
    TestKey(VK_LEFT);
    TestKeyUp(VK_MENU);
    TestKeyDown(VK_CONTROL);
    TestKey(VK_NEXT);
    TestKeyUp(VK_CONTROL);
    EXPECT_EQ(g_calls, (std::vector<Call>{{"HideObjectsCommand"},
                                          {"MoveSelectionBackwardCommand"},
                                          {"SelectPageInStrip", GetPageCount()}}));
    EXPECT_EQ(CanvasModifierWord, 0) << "the key-ups cleared their bits";
}

// ---- Arrows, Home and End ------------------------------------------------------------------
TEST_F(CanvasKeys, ArrowsNudgeTheSelectionByOneOrTenAndMoveAFreeCaret) {
    HGLOBAL box = NewSampleObject(ObjectShapeA, 100, 100, 20, 20);
    Chain({box});
    SetSelected(box, true);
    UpdateSelectionBounds();
    struct Case {
        int key, word, x, y;
    };
    // The steps add up, each starting where the one before left the box: x goes from 100 to 99 and
    // then by ten to 109, y from 100 to 99 and then by ten to 109. Reordering the cases changes
    // the expected numbers.
    const Case cases[] = {
        {VK_LEFT, 0, 99, 100},
        {VK_RIGHT, S, 109, 100},
        {VK_UP, 0, 109, 99},
        {VK_DOWN, S, 109, 109},
    };
    for (const Case &c : cases) {
        CanvasModifierWord = c.word;
        OnCanvasKeyDown(canvas_, c.key);
        LockedBlock<ObjectRecord> o(box);
        EXPECT_EQ(o->x, c.x) << c.key;
        EXPECT_EQ(o->y, c.y) << c.key;
    }
    // Resize mode holds the selection still.
    ResizeMode = 1;
    // The word still holds Shift from the last case, so without resize mode this key would have
    // moved the box ten pixels to 99.
    HandleLeftKey(canvas_);
    ResizeMode = 0;
    EXPECT_EQ(LockedBlock<ObjectRecord>(box)->x, 109);

    // Without a selection the free caret moves.
    SetSelected(box, false);
    UpdateSelectionBounds();
    // A caret without a typed line is free: the arrows move it over the page by the same steps as
    // a selection, ten with Shift, 50 to 60, and one without, 60 to 59.
    TextCaretState = 2;
    CaretX = 50;
    CaretBaseline = 60;
    CanvasModifierWord = S;
    HandleRightKey(canvas_);
    CanvasModifierWord = 0;
    HandleUpKey(canvas_);
    EXPECT_EQ(CaretX, 60);
    EXPECT_EQ(CaretBaseline, 59);
    TextCaretState = 0;
}

// The caret's x and the character before it must move together. In "ABC" at 100 the stops are 100,
// 110, 120 and 130, and at 100 there is no character before the caret, so the handle is 0.
TEST_F(CanvasKeys, HomeEndLeftAndRightWalkTheCaretThroughATypedLine) {
    HGLOBAL line = LineOf("ABC", 100);
    Chain({line});
    const std::vector<HGLOBAL> chars = Chars(line);
    TypedLine = line;
    TextCaretState = 2;
    CaretBaseline = 50;
    HandleEndKey(canvas_);
    EXPECT_EQ(CaretX, 130);
    EXPECT_EQ(CharBeforeCaret, chars[2]);
    HandleLeftKey(canvas_);
    EXPECT_EQ(CaretX, 120);
    EXPECT_EQ(CharBeforeCaret, chars[1]);
    HandleRightKey(canvas_);
    HandleRightKey(canvas_); // at the end: nothing
    EXPECT_EQ(CaretX, 130);
    EXPECT_EQ(CharBeforeCaret, chars[2]);
    HandleHomeKey(canvas_);
    EXPECT_EQ(CaretX, 100);
    EXPECT_EQ(CharBeforeCaret, HGLOBAL(0));
    HandleLeftKey(canvas_); // at the start: nothing
    EXPECT_EQ(CaretX, 100);
    // Up and Down leave a typed line alone.
    HandleUpKey(canvas_);
    EXPECT_EQ(CaretBaseline, 50);
    EndTextEdit();
    // Without a line and without a hot text line, Home and End do nothing.
    TextCaretState = 0;
    // Just a recognisable value: if End moved the caret, it would no longer be 7.
    CaretX = 7;
    HandleEndKey(canvas_);
    EXPECT_EQ(CaretX, 7);
}

// ---- Fitting, clearing effects, finding the previous selected ------------------------------------
TEST_F(CanvasKeys, CtrlWMakesTheFirstSelectedObjectExactlyPageSized) {
    HGLOBAL first = NewSampleObject(ObjectImage, 10, 60, 20, 20);
    HGLOBAL second = NewSampleObject(ObjectShapeA, 300, 300, 20, 20);
    Chain({first, second});
    SetSelected(first, true);
    SetSelected(second, true);
    UpdateSelectionBounds();
    CanvasModifierWord = C;
    HandleEditCtrlKey('W' - 64);
    RECT r;
    GetObjectRectOfHandle(first, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // The rectangle holds the last pixel inside the object, so a width of 640 from 0 ends at 639
    // and a height of 480 at 479.
    EXPECT_EQ(r.right, 639);
    EXPECT_EQ(r.bottom, 479);
    LockedBlock<ObjectRecord> o(first);
    EXPECT_EQ(o->width, 640);
    EXPECT_EQ(o->height, 480);
    // The second object is selected too but must keep its place; fitting to the page works on the
    // first selected one alone.
    EXPECT_EQ(LockedBlock<ObjectRecord>(second)->x, 300);
    EXPECT_EQ(PageModified, 1);
}

TEST_F(CanvasKeys, AltIClearsTheEffectsOfTheSelectedObjectsAndOfTheirCharacters) {
    HGLOBAL line = LineOf("AB", 10);
    HGLOBAL other = NewSampleObject(ObjectShapeA, 300, 300, 20, 20);
    Chain({line, other});
    // Both objects get the same effects and sound, though just the line is selected, so the second
    // one shows what the command must leave alone.
    for (HGLOBAL h : {line, other}) {
        LockedBlock<ObjectRecord> o(h);
        o->effects.in.code = 3;
        o->effects.active.code = 5;
        o->effects.out.code = 7;
        SetSoundSlotFileName(&o->effects.in.sound, "in.wav");
    }
    for (HGLOBAL c : Chars(line)) {
        LockedBlock<CharAttrRecord> ch(c);
        ch->effects.out.code = 9;
        SetSoundSlotFileName(&ch->effects.out.sound, "out.wav");
    }
    SetSelected(line, true);
    UpdateSelectionBounds();
    // The command has to run for real here, as the test checks its result in the records and not
    // merely that the key reached it.
    g_allowed = {"ClearEffectsOfSelected"};
    HandleEditAltKey('I');
    {
        LockedBlock<ObjectRecord> o(line);
        EXPECT_EQ(o->effects.in.code + o->effects.active.code + o->effects.out.code, 0);
        // The slot keeps its file name in a block of its own, so clearing must reset this handle
        // as well as the effect code.
        EXPECT_EQ(o->effects.in.sound.fileName, HGLOBAL(0));
    }
    for (HGLOBAL c : Chars(line)) {
        LockedBlock<CharAttrRecord> ch(c);
        EXPECT_EQ(ch->effects.out.code, 0);
        EXPECT_EQ(ch->effects.out.sound.fileName, HGLOBAL(0));
    }
    LockedBlock<ObjectRecord> o(other);
    EXPECT_EQ(o->effects.active.code, 5) << "an object not selected keeps its effects";
    EXPECT_EQ(PageModified, 1);
}

TEST_F(CanvasKeys, ThePreviousSelectedObjectIsTheLastVisibleSelectedBeforeIt) {
    std::vector<HGLOBAL> objects;
    for (int i = 0; i < 5; i++)
        objects.push_back(NewSampleObject(ObjectShapeA, 10 * i, 0, 5, 5));
    Chain(objects);
    for (int i : {0, 2, 4})
        SetSelected(objects[i], true);
    // This object stays selected but its group bit is not in the view mask of 1, so the search has
    // to pass over it.
    LockedBlock<ObjectRecord>(objects[4])->groupMask = 2; // out of view
    GroupViewMask = 1;
    // The object given need not be selected itself; it just marks where the search ends.
    EXPECT_EQ(FindPrevSelectedObject(objects[3]), objects[2]);
    EXPECT_EQ(FindPrevSelectedObject(objects[2]), objects[0]);
    EXPECT_EQ(FindPrevSelectedObject(objects[0]), HGLOBAL(0));
    EXPECT_EQ(FindPrevSelectedObject(0), objects[2]) << "the last visible selected one";
    HGLOBAL stranger = NewSampleObject(ObjectShapeA, 0, 0, 5, 5);
    // An object that is not in the chain never ends the walk, so the answer is the same as for 0:
    // the last visible selected object of the page.
    EXPECT_EQ(FindPrevSelectedObject(stranger), objects[2]);
    GlobalFree(stranger);
    GroupViewMask = 2047;
}

// ---- The clipboard ---------------------------------------------------------------------------
TEST_F(CanvasKeys, PictureWithTextGivesACentredPictureObjectAndTheTypedText) {
    // "Hi", CR LF, a Hangul pair, "!", with a backspace and a bell from the other program.
    PutOnClipboard({{CF_DIB, MakeDib(100, 60)}, {CF_TEXT, MakeText("H\bi\r\n\xB0\xA1\a!")}});
    PasteFromClipboardKeys();
    HGLOBAL object = CurrentPage.objectHead;
    ASSERT_NE(object, HGLOBAL(0));
    {
        LockedBlock<ObjectRecord> o(object);
        EXPECT_EQ(o->kind, ObjectImage);
        EXPECT_EQ(o->width, 100);
        EXPECT_EQ(o->height, 60);
        // Centred on the page: (640 - 100) / 2 = 270. Vertically the top is at (480 - 60) / 2 =
        // 210, and since y is the bottom, the 60 rows bring it to 270 as well.
        EXPECT_EQ(o->x, 270);
        EXPECT_EQ(o->y, 270); // its bottom row
        EXPECT_EQ(o->data.image.fill.cropRight, 100);
        EXPECT_EQ(o->data.image.fill.cropBottom, 60);
        const std::vector<std::string> files = ClipFiles();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_NE(std::string(o->data.image.fill.path).find(files[0]), std::string::npos);
        EXPECT_EQ(files[0].substr(files[0].size() - 4), ".jpg");
    }
    // CR LF counts as one break, the two Hangul bytes arrive as the single code 0xB0A1 with the
    // lead byte on top, and the backspace and the bell are dropped.
    EXPECT_EQ(g_calls, (std::vector<Call>{{"InsertCharAtCaret", 'H'},
                                          {"InsertCharAtCaret", 'i'},
                                          {"BreakLineAtCaret"},
                                          {"InsertCharAtCaret", 0xB0A1},
                                          {"InsertCharAtCaret", '!'}}));
    EXPECT_EQ(PageModified, 1);
}

TEST_F(CanvasKeys, PastedTextIsTypedIntoLinesOneLineABreak) {
    // Both typing commands run, so that the text ends up in real line objects that can be read
    // back.
    g_allowed = {"InsertCharAtCaret", "BreakLineAtCaret"};
    CaretX = 100;
    CaretBaseline = 100;
    // The string is split because C is a hexadecimal digit: written in one piece, it would be read
    // as part of the \x01 escape. The control byte must not show up in the second line.
    PutOnClipboard({{CF_TEXT, MakeText("AB\r\n\x01"
                                       "C")}});
    PasteFromClipboardKeys();
    std::vector<std::string> lines;
    for (HGLOBAL h = CurrentPage.objectHead; h;) {
        LockedBlock<ObjectRecord> o(h);
        if (o->kind == ObjectText) {
            std::string text;
            for (HGLOBAL c : Chars(h))
                text += static_cast<char>(LockedBlock<CharAttrRecord>(c)->charCode);
            lines.push_back(text);
        }
        h = o->next;
    }
    // The newer line is at the chain head.
    EXPECT_EQ(lines, (std::vector<std::string>{"C", "AB"}));
}

TEST_F(CanvasKeys, TwoPicturePastesLeaveTwoFiles) {
    PutOnClipboard({{CF_DIB, MakeDib(8, 8)}});
    PasteFromClipboardKeys();
    PasteFromClipboardKeys();
    std::vector<std::string> files = ClipFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0], files[1]);
    int pictures = 0;
    std::set<std::string> paths;
    for (HGLOBAL h = CurrentPage.objectHead; h;) {
        LockedBlock<ObjectRecord> o(h);
        pictures += o->kind == ObjectImage;
        // The set drops equal paths, so a size of 2 means that the two objects name different
        // files.
        paths.insert(o->data.image.fill.path);
        h = o->next;
    }
    EXPECT_EQ(pictures, 2);
    EXPECT_EQ(paths.size(), 2u) << "each picture object has a file of its own";
    // A name is never handed out twice, even with the earlier files still there.
    char a[kPathBufferSize], b[kPathBufferSize];
    // Asking for a name also creates the file, which is why two pictures and two names make four
    // files in the folder at the end.
    ASSERT_EQ(MakeTempClipFileName(a), 1);
    ASSERT_EQ(MakeTempClipFileName(b), 1);
    EXPECT_STRNE(a, b);
    EXPECT_EQ(ClipFiles().size(), 4u);
}

TEST_F(CanvasKeys, ClipboardBytesFromOtherProgramsNeverCrashOverrunOrHang) {
    // Text: control bytes only, a lead byte before a line break and at the end, a lead byte
    // before a byte that cannot trail, and far more text than a page holds.
    struct Case {
        std::string text;
        std::vector<Call> calls;
    };
    // In order: control bytes, the tab among them, type nothing; a lead byte is dropped before a
    // line break, at the end of the text, and together with a byte that cannot trail; and CR, CR
    // LF, LF make three breaks, since just a CR directly followed by LF is joined.
    const std::vector<Case> cases = {
        {std::string("\x01\x02\x08\x1B\x7F\t", 6), {}},
        {"\xB0\n", {{"BreakLineAtCaret"}}},
        {"A\xB0", {{"InsertCharAtCaret", 'A'}}},
        {"\xB0\x01Z", {{"InsertCharAtCaret", 'Z'}}},
        {"\r\r\n\n", {{"BreakLineAtCaret"}, {"BreakLineAtCaret"}, {"BreakLineAtCaret"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        g_calls.clear();
        PutOnClipboard({{CF_TEXT, MakeText(c.text)}});
        PasteFromClipboardKeys();
        EXPECT_EQ(g_calls, c.calls);
    }
    // Text without its terminating zero is read only as far as its block goes.
    const std::string unterminated(100, 'x');
    PutOnClipboard({{CF_TEXT, MakeBlock(unterminated.data(), unterminated.size())}});
    g_calls.clear();
    PasteFromClipboardKeys();
    // An upper bound and not an exact count: what matters is that reading ends with the block.
    EXPECT_LE(g_calls.size(), 100u);
    // A long text is read up to the cap; with the caret at the page edge nothing is typed.
    PutOnClipboard({{CF_TEXT, MakeText(std::string(1 << 20, 'A'))}});
    g_calls.clear();
    PasteFromClipboardKeys();
    // Of 1,048,576 characters, 65,536 are handed on. The calls are recorded but not run, so the
    // caret stays at 0 and the page edge does not end the paste sooner.
    EXPECT_EQ(g_calls.size(), size_t(64 * 1024));
    // The page is 640 wide, so this caret stands at its right edge, and the same text, still on
    // the clipboard, must give no call at all.
    CaretX = 640;
    g_calls.clear();
    PasteFromClipboardKeys();
    EXPECT_TRUE(g_calls.empty());
    CaretX = 0;

    // Pictures: absurd or lying headers give no object.
    auto header = [](int w, int h, int bits, uint32_t size, uint32_t compression) {
        // Each block is a header with 64 bytes after it, whatever the header claims, so a reader
        // that believes the stated sizes would run past its end.
        std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + 64, 0);
        BITMAPINFOHEADER hdr{};
        hdr.biSize = size;
        hdr.biWidth = w;
        hdr.biHeight = h;
        hdr.biPlanes = 1;
        hdr.biBitCount = static_cast<WORD>(bits);
        hdr.biCompression = compression;
        // This colour count would mean a palette of several gigabytes, so it must not be used for
        // an offset or a size before it is checked.
        hdr.biClrUsed = 0xFFFFFFFF;
        std::memcpy(dib.data(), &hdr, sizeof hdr);
        return dib;
    };
    // The first needs about 30 GB of pixels, the second exactly 1 GiB. Then come a negative width,
    // a height that has no positive counterpart in 32 bits, a header size far beyond the block,
    // formats that do not fit the 64 bytes or are unknown, and a block shorter than a header.
    const std::vector<std::vector<uint8_t>> pictures = {
        header(100000, 100000, 24, 40, BI_RGB),
        header(16384, 16384, 32, 40, BI_RGB),
        header(-5, 5, 24, 40, BI_RGB),
        header(5, int(0x80000000u), 24, 40, BI_RGB),
        header(5, 5, 24, 0xFFFFFFFF, BI_RGB),
        header(5, 5, 8, 40, BI_RGB),
        header(5, 5, 16, 40, 3),
        header(5, 5, 24, 40, 99),
        std::vector<uint8_t>(3, 0x28),
    };
    const size_t before = ClipFiles().size();
    for (const std::vector<uint8_t> &p : pictures) {
        PutOnClipboard({{CF_DIB, MakeBlock(p.data(), p.size())}});
        PasteFromClipboardKeys();
        KitBitmap bitmap{};
        // The paste reports nothing to the test, so the reading step is also called directly to
        // see that it refuses the picture.
        EXPECT_NE(L_CopyFromClipboard(canvas_, &bitmap), KIT_SUCCESS);
    }
    // Holds for the whole test: the text cases had their commands held back, so an object here
    // could come just from one of the pictures.
    EXPECT_EQ(CurrentPage.objectHead, HGLOBAL(0));
    EXPECT_EQ(ClipFiles().size(), before) << "a picture that cannot be read leaves no file";
}

// A failed load returns 0 and leaves the page's chain empty, so no object without a picture stays
// behind on the page.
TEST_F(CanvasKeys, APictureFileThatCannotBeLoadedMakesNoObject) {
    EXPECT_EQ(CreateImageObjectFromFile(canvas_, "no such picture.bmp"), HGLOBAL(0));
    EXPECT_EQ(CreateImageObjectFromFile(canvas_, ""), HGLOBAL(0));
    EXPECT_EQ(CurrentPage.objectHead, HGLOBAL(0));
}

} // namespace
