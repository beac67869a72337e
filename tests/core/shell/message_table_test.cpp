// The message table loader, message formats, window centring, help pages, and the
// shipped SYSMSG.TXT, STEPDLAY.TXT and logo pictures.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/shell/message_table.h"
#include "platform/kernel/file.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/platform/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

// Goes two levels up from the fixtures folder: a value of /r/tests/fixtures gives /r. A trailing
// slash in the macro would use up one of the two steps, because parent_path() would then strip
// just the slash.
fs::path RepoRoot() {
    return fs::path(TAVIREX_FIXTURES).parent_path().parent_path();
}

// A file that can't be opened comes back as an empty string, not as an error, so callers check the
// size or line count before they index into the result.
std::string ReadBytes(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode keeps \r\n and zero bytes exactly as given, which the loader tests depend on. The
// stream closes on return, so the file is complete before anything reads it.
void WriteBytes(const fs::path &p, const std::string &bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A fresh folder for one test, removed afterwards; optionally the current directory
// while it lives (the SYS folder is looked up under the current directory).
class TempFolder {
  public:
    explicit TempFolder(bool enter = false) {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "msgtable-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        if (enter) {
            // previous_ is set just on this path; the destructor takes an empty previous_ to mean
            // that the current directory was left alone.
            previous_ = fs::current_path();
            fs::current_path(path_);
        }
    }
    ~TempFolder() {
        // Step out before deleting, so that the process isn't left with a current directory that
        // no longer exists.
        if (!previous_.empty())
            fs::current_path(previous_);
        // The error_code overload reports failure without throwing, which matters in a destructor:
        // an exception escaping from here would end the process.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path &path() const { return path_; }

  private:
    fs::path path_;
    fs::path previous_;
};

// A table of k slots, each pre-filled with "old<i>" so untouched slots can be told apart,
// plus one guard slot after the end.
struct Table {
    // Allocates k + 1 slots, and the loop runs to i <= k so the guard gets its text too. With k =
    // 4 the guard is slot 4 and reads "old4" until something writes past the end.
    explicit Table(int k) : k(k), bytes(static_cast<size_t>(k + 1) * kTextLineSlotSize, 'Z') {
        for (int i = 0; i <= k; ++i)
            std::snprintf(slot(i), kTextLineSlotSize, "old%d", i);
    }
    // The vector keeps its size after construction, so pointers handed to the loader stay valid as
    // long as the table does.
    char *slot(int i) { return bytes.data() + static_cast<size_t>(i) * kTextLineSlotSize; }
    std::string text(int i) { return std::string(slot(i)); }
    int k;
    std::vector<char> bytes;
};

// Runs the file loader on the given bytes and returns its result. It passes t.k, not k + 1, so the
// guard slot lies outside what the loader may write. The folder is gone on return, by which time
// the lines have been copied into the table.
int LoadBytes(const std::string &content, Table &t) {
    TempFolder dir;
    fs::path file = dir.path() / "TABLE.TXT";
    WriteBytes(file, content);
    return LoadTextLineTableFile(file.string().c_str(), t.slot(0), t.k);
}

} // namespace

// ---------------------------------------------------------------------------------
// The loader.

TEST(TextLineTable, ReadsOneLinePerSlotWithEitherLineEnd) {
    Table t(4);
    // The content mixes \r\n with a bare \n, and the last line has no line end at all. It still
    // counts as a line, so all four slots are filled and the result is 1.
    EXPECT_EQ(LoadBytes("one\r\ntwo\n\r\nfour", t), 1);
    EXPECT_EQ(t.text(0), "one");
    EXPECT_EQ(t.text(1), "two");
    EXPECT_EQ(t.text(2), ""); // a blank line is an empty entry, not the end
    EXPECT_EQ(t.text(3), "four");
    EXPECT_EQ(t.text(4), "old4");
}

// A \r is dropped as part of a line end when \n follows it; the one between a and b has no \n
// after it and is kept as ordinary text.
TEST(TextLineTable, LoneCarriageReturnStaysInTheText) {
    Table t(1);
    EXPECT_EQ(LoadBytes("a\rb\r\n", t), 1);
    EXPECT_EQ(t.text(0), "a\rb");
}

// A slot holds 127 characters plus the terminator. The rest of a longer line goes on in the next
// slot, so each later line moves down by one and the last may drop off: 130 characters become 127
// and 3, "next" lands in slot 2 and "last" finds no room.
TEST(TextLineTable, LongLinesSpillIntoTheNextSlotAndShiftTheRest) {
    struct Case {
        size_t length;
        std::vector<std::string> expected; // slots 0..2 after "<line>\r\nnext\r\nlast\r\n"
    };
    const std::string x130(130, 'x');
    const std::vector<Case> cases = {
        {126, {std::string(126, 'x'), "next", "last"}},
        // A full slot followed by its line end: the line end is not a line of its own.
        {127, {std::string(127, 'x'), "next", "last"}},
        {128, {std::string(127, 'x'), "x", "next"}},
        {130, {std::string(127, 'x'), "xxx", "next"}},
        {200, {std::string(127, 'x'), std::string(73, 'x'), "next"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        Table t(3);
        // The result is 1 even when "last" was pushed out, since it tells whether the slots were
        // filled, not whether the whole file was read.
        EXPECT_EQ(LoadBytes(std::string(c.length, 'x') + "\r\nnext\r\nlast\r\n", t), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t.text(i), c.expected[i]) << "slot " << i;
        EXPECT_EQ(t.text(3), "old3");
    }
}

TEST(TextLineTable, LineStartingWithZeroByteStopsReading) {
    Table t(4);
    // The explicit length of 13 is needed because the text contains a zero byte, at which a plain
    // C string would end. Line two begins with that zero: its slot becomes empty, reading stops,
    // and the result is 0 because slots 2 and 3 were not reached.
    EXPECT_EQ(LoadBytes(std::string("a\r\n\0b\r\nc\r\nd\r\n", 13), t), 0);
    EXPECT_EQ(t.text(0), "a");
    EXPECT_EQ(t.text(1), "");
    EXPECT_EQ(t.text(2), "old2");
    EXPECT_EQ(t.text(3), "old3");
}

// Two lines for five slots give 0, yet the lines that were read stay in the table. The raw loader
// does not clear the remaining slots; emptying them is left to LoadMessageTable.
TEST(TextLineTable, ShortFileFillsWhatItHasAndKeepsTheRest) {
    Table t(5);
    EXPECT_EQ(LoadBytes("a\nb\n", t), 0);
    EXPECT_EQ(t.text(0), "a");
    EXPECT_EQ(t.text(1), "b");
    EXPECT_EQ(t.text(2), "old2");
    EXPECT_EQ(t.text(4), "old4");
}

// With 300 lines for 252 entries, slot 251 is the last one written and the surplus lines are
// ignored. That counts as success, because every slot got a line.
TEST(TextLineTable, MoreLinesThanSlotsStopAtTheLastSlot) {
    std::string content;
    for (int i = 0; i < 300; ++i)
        content += "line " + std::to_string(i) + "\r\n";
    Table t(kMessageTableEntries);
    EXPECT_EQ(LoadBytes(content, t), 1);
    EXPECT_EQ(t.text(0), "line 0");
    EXPECT_EQ(t.text(251), "line 251");
    EXPECT_EQ(t.text(252), "old252"); // nothing written past the table
}

// Covers a missing file, a null path, a null table and a null name. Each gives 0, and the old
// texts must survive, so a caller can load over defaults.
TEST(TextLineTable, MissingFileOrBadArgumentsLeaveTheTableUntouched) {
    TempFolder dir;
    Table t(2);
    std::string missing = (dir.path() / "NOPE.TXT").string();
    EXPECT_EQ(LoadTextLineTableFile(missing.c_str(), t.slot(0), 2), 0);
    EXPECT_EQ(LoadTextLineTableFile(nullptr, t.slot(0), 2), 0);
    EXPECT_EQ(LoadTextLineTableFile(missing.c_str(), nullptr, 2), 0);
    EXPECT_EQ(LoadTextLineTable(nullptr, t.slot(0), 2), 0);
    EXPECT_EQ(t.text(0), "old0");
    EXPECT_EQ(t.text(1), "old1");
}

// The folder and file are written in lower case and asked for in upper case, which on a
// case-sensitive file system works just if the lookup compares names without regard to case.
TEST(TextLineTable, NameIsLookedUpInTheSysFolderWhateverItsCase) {
    TempFolder dir(true);
    WriteBytes(dir.path() / "sys" / "tooltip.txt", "first\r\nsecond\r\n");
    Table t(2);
    EXPECT_EQ(LoadTextLineTable("TOOLTIP.TXT", t.slot(0), 2), 1);
    EXPECT_EQ(t.text(1), "second");
}

TEST(MessageTable, ShortFileLeavesLaterEntriesEmptyAndMissingFileEmptiesAll) {
    TempFolder dir(true);
    std::string content;
    for (int i = 0; i < 200; ++i)
        content += "message " + std::to_string(i) + "\r\n";
    WriteBytes(dir.path() / "SYS" / "SYSMSG.TXT", content);
    // 200 lines for 252 entries give 0, but the entries that were read can still be used. The 0
    // therefore means an incomplete table, not an empty one.
    EXPECT_EQ(LoadMessageTable(), 0);
    EXPECT_STREQ(MessageEntry(199), "message 199");
    EXPECT_STREQ(MessageEntry(200), "");
    EXPECT_STREQ(MessageEntry(251), "");
    // Indexes on either side of the valid range 0 to 251 read as an empty text, so callers need no
    // range check of their own.
    EXPECT_STREQ(MessageEntry(-1), "");
    EXPECT_STREQ(MessageEntry(252), "");

    // The table is global and still holds the 200 messages of the first load. Finding every entry
    // empty afterwards shows that a failed load clears old texts too.
    fs::remove(dir.path() / "SYS" / "SYSMSG.TXT");
    EXPECT_EQ(LoadMessageTable(), 0);
    for (int n = 0; n < kMessageTableEntries; ++n)
        ASSERT_STREQ(MessageEntry(n), "") << n;
}

// ---------------------------------------------------------------------------------
// Entries used as formats.

TEST(MessageFormat, IntegerEntriesFormatOnlyWhenTheirConversionsFitTheValues) {
    struct Case {
        const char *entry;
        std::vector<int> values;
        const char *expected;
    };
    // An entry is used as a format if its conversions are plain integer ones and no more numerous
    // than the values. Otherwise its text is shown literally with the values appended, since
    // printf would read arguments that were not passed, or write through a pointer for %n. So "%d
    // to %d to %d" with 1 and 2 becomes "%d to %d to %d 1 2".
    const std::vector<Case> cases = {
        {"Page %d Cannot Be Read", {7}, "Page 7 Cannot Be Read"},
        {"pages %d to %d", {3, 9}, "pages 3 to 9"},
        {"error %d", {-5, -5}, "error -5"}, // fewer conversions than values
        {"%5d|%-3d|%03x", {7, 1, 10}, "    7|1  |00a"},
        {"100%% done", {}, "100% done"},
        {"no conversion", {4}, "no conversion"},
        // Anything else is shown as text with the values after it.
        {"%d to %d to %d", {1, 2}, "%d to %d to %d 1 2"},
        {"%s here", {5}, "%s here 5"},
        {"count %n", {5}, "count %n 5"},
        {"wide %*d", {5}, "wide %*d 5"},
        {"long %ld", {5}, "long %ld 5"},
        {"huge %1000d", {5}, "huge %1000d 5"},
        {"real %f", {5}, "real %f 5"},
        {"dangling %", {5}, "dangling % 5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // Writing through "%s" stores the entry's own percent signs unchanged; passing the entry
        // as the format would expand them here instead of in the function under test.
        std::snprintf(MessageTable[100], kTextLineSlotSize, "%s", c.entry);
        char out[256];
        // The count goes along with the pointer because the "100%% done" case has no values, and
        // data() of an empty vector may be null.
        int n =
            FormatMessageEntryInts(100, c.values.data(), static_cast<int>(c.values.size()), out, sizeof out);
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
    }
}

// The same rule with a single text value: one %s, with a precision if wanted, is formatted; two of
// them, or a %d, turn the entry into literal text followed by the value. A null value prints as
// nothing.
TEST(MessageFormat, TextEntriesTakeOnePathAtMost) {
    struct Case {
        const char *entry;
        const char *value;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"%s could not be started.", "C:\\A B\\x.exe", "C:\\A B\\x.exe could not be started."},
        {"%.3s!", "abcdef", "abc!"},
        {"no path", "p", "no path"},
        {"%s and %s", "p", "%s and %s p"},
        {"%d items", "p", "%d items p"},
        {"%s", nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // Uses the global table without restoring it, so tests that read an entry have to set it
        // or load the table first.
        std::snprintf(MessageTable[239], kTextLineSlotSize, "%s", c.entry);
        char out[256];
        FormatMessageEntryText(239, c.value, out, sizeof out);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(MessageFormat, OutputIsCutToTheBufferAndAlwaysTerminated) {
    // The doubled percent sign stores a single one, so the entry reads "Page %d is not in the
    // index."
    std::snprintf(MessageTable[185], kTextLineSlotSize, "Page %%d is not in the index.");
    char out[8];
    std::memset(out, 'Q', sizeof out);
    int v = 12345;
    FormatMessageEntryInts(185, &v, 1, out, sizeof out);
    // Eight bytes leave room for seven characters and the terminator, so "Page 12345 is..." is cut
    // to "Page 12", in the middle of the number.
    EXPECT_STREQ(out, "Page 12");
    std::snprintf(MessageTable[19], kTextLineSlotSize, "%%s is not a document.");
    FormatMessageEntryText(19, "a-long-path", out, sizeof out);
    EXPECT_STREQ(out, "a-long-");
    // A null buffer with a nonzero size, and below it a real address with size 0, must both give 0
    // and write nothing, not even a terminator.
    EXPECT_EQ(FormatMessageEntryInts(185, &v, 1, nullptr, 10), 0);
    char empty = 'Q';
    EXPECT_EQ(FormatMessageEntryInts(185, &v, 1, &empty, 0), 0);
    EXPECT_EQ(empty, 'Q');
    // The buffer still holds "a-long-" from the call before, so an empty result shows that it was
    // really written.
    FormatMessageEntryInts(999, &v, 1, out, sizeof out); // no such entry: an empty text
    EXPECT_STREQ(out, "");
}

// ---------------------------------------------------------------------------------
// Message boxes, centring and help: these need the layer running.

class MessageTableWindows : public HeadlessTest {
  protected:
    // The base SetUp comes first because registering a window class needs the layer running. The
    // dialog hooks are reset as well, so each test starts without queued answers or counted boxes.
    void SetUp() override {
        HeadlessTest::SetUp();
        TestResetDialogHooks();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
    }
    void TearDown() override {
        TestResetDialogHooks(); // answers a case did not use stay with it
        HeadlessTest::TearDown();
        UnregisterClassA(kClass, 0);
        // The viewer name is state shared by the whole process. Tests here replace it, and
        // HelpThatCannotBeOpenedNamesTheReason counts on finding xdg-open in place.
        SetHelpViewer("xdg-open");
    }
    // Each window is made visible and uses the class registered in SetUp. With WS_CHILD the last
    // argument is the parent, with WS_POPUP it is the owner.
    HWND Make(DWORD style, int x, int y, int w, int h, HWND parent = 0) {
        return CreateWindowExA(0, kClass, "", style | WS_VISIBLE, x, y, w, h, parent, 0, 0, nullptr);
    }
    // GetWindowRect reports screen coordinates for child windows too, so the expected positions in
    // these tests are all on-screen ones.
    static RECT Rect(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }
    static constexpr const char *kClass = "MessageTableTestWnd";
};

TEST_F(MessageTableWindows, ShowMessageEntryTakesTextAndCaptionFromTheTable) {
    std::snprintf(MessageTable[1], kTextLineSlotSize, "Open the Preferences now?");
    std::snprintf(MessageTable[0], kTextLineSlotSize, "Welcome");
    // The answer has to be queued before the call, because the box is answered while
    // ShowMessageEntry is still running.
    TestQueueMessageBoxAnswer(IDYES);
    // Text and caption come from different entries, 1 and 0, so swapping the two would show in the
    // checks below.
    EXPECT_EQ(ShowMessageEntry(0, 1, 0, MB_YESNO), IDYES);
    MessageBoxRecord box = TestLastMessageBox();
    EXPECT_EQ(box.text, "Open the Preferences now?");
    EXPECT_EQ(box.caption, "Welcome");
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_YESNO));
}

TEST_F(MessageTableWindows, CentringPlacesTheWindowOverItsReferenceKeepingItsSize) {
    struct Case {
        RECT reference; // left, top, right, bottom
        int w, h;
        POINT expected;
    };
    // The position is the reference's corner plus half the difference in size. In the second case
    // the reference is 301 by 201: 100 + (301 - 100) / 2 = 200 and 50 + (201 - 50) / 2 = 125. In
    // the third, 10 + (100 - 300) / 2 = -90, so the result is not clamped to the screen.
    const std::vector<Case> cases = {
        {{0, 0, 1024, 768}, 200, 100, {412, 334}},
        {{100, 50, 401, 251}, 100, 50, {200, 125}}, // odd sizes: integer division
        {{10, 10, 110, 110}, 300, 200, {-90, -40}}, // bigger than the reference
    };
    for (const Case &c : cases) {
        HWND owner = Make(WS_POPUP, c.reference.left, c.reference.top, c.reference.right - c.reference.left,
                          c.reference.bottom - c.reference.top);
        // box finds its reference through its owner, while other has none and is given the
        // reference explicitly; both routes must end at the same place.
        HWND box = Make(WS_POPUP | WS_CAPTION, 5, 5, c.w, c.h, owner);
        HWND other = Make(WS_POPUP, 3, 3, c.w, c.h);
        CenterWindowOnParent(box);
        CenterWindowOverWindow(owner, other);
        for (HWND h : {box, other}) {
            RECT r = Rect(h);
            EXPECT_EQ(r.left, c.expected.x);
            EXPECT_EQ(r.top, c.expected.y);
            EXPECT_EQ(r.right - r.left, c.w);
            EXPECT_EQ(r.bottom - r.top, c.h);
        }
        DestroyWindow(other);
        // Destroying an owner also destroys the windows it owns, so box goes first while its
        // handle is still valid.
        DestroyWindow(box);
        DestroyWindow(owner);
    }
}

// A child is positioned relative to its parent's client area, but the result is checked on screen:
// 100 + 180 = 280 across and 100 + 140 = 240 down. The caption sets the client area off from the
// window's corner, so a missed conversion would show up as a shift.
TEST_F(MessageTableWindows, ChildWindowIsCentredOverItsParentOnScreen) {
    HWND parent = Make(WS_POPUP | WS_CAPTION, 100, 100, 400, 300);
    HWND child = Make(WS_CHILD, 0, 0, 40, 20, parent);
    CenterWindowOnParent(child);
    RECT r = Rect(child);
    EXPECT_EQ(r.left, 100 + (400 - 40) / 2);
    EXPECT_EQ(r.top, 100 + (300 - 20) / 2);
    EXPECT_EQ(r.right - r.left, 40);
}

// Neither a missing parent nor a zero handle on either side may move the window; it has to stay at
// 7, 9 after all four calls.
TEST_F(MessageTableWindows, CentringWithoutParentOrWithBadHandlesChangesNothing) {
    HWND alone = Make(WS_POPUP, 7, 9, 50, 40);
    CenterWindowOnParent(alone);
    CenterWindowOverWindow(0, alone);
    CenterWindowOverWindow(alone, 0);
    CenterWindowOnParent(0);
    RECT r = Rect(alone);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 9);
}

TEST(HelpPages, EachCallEndsOnItsPageInTheSysHelpFolder) {
    TempFolder dir(true);
    // Built from the current directory rather than dir.path(), as the two can be spelled
    // differently if the temporary folder is reached through a symbolic link.
    const fs::path help = fs::current_path() / "SYS" / "HELP";
    struct Case {
        UINT command;
        DWORD data;
        const char *page;
    };
    // No page exists in this folder, so the paths come from the command and number alone. The same
    // number can lead to different pages: 1 is HELP001.HTM as a context but SEARCH.HTM as a topic,
    // while topic 5 is HELP005.HTM.
    const std::vector<Case> cases = {
        {HH_HELP_CONTEXT, 1, "HELP001.HTM"},   // contents (search page first)
        {HH_HELP_CONTEXT, 2, "HELP002.HTM"},   // shortcut keys
        {HH_HELP_CONTEXT, 117, "HELP117.HTM"}, // a panel's F1
        {HH_DISPLAY_INDEX, 0, "INDEX.HTM"},    {HH_DISPLAY_SEARCH, 1, "SEARCH.HTM"},
        {HH_DISPLAY_SEARCH, 3, "ASKBOOK.HTM"}, // the question-and-answer help
        {HH_DISPLAY_TOPIC, 1, "SEARCH.HTM"},   {HH_DISPLAY_TOPIC, 5, "HELP005.HTM"},
    };
    for (const Case &c : cases) {
        char out[1024];
        int n = ResolveHelpPage(c.command, c.data, out, sizeof out);
        EXPECT_EQ(std::string(out), (help / c.page).string()) << c.command << "," << c.data;
        EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
    }
    // A path that doesn't fit gives 0 and an empty string. Unlike a message text it is not cut,
    // since a shortened path would name some other file.
    char tiny[4];
    EXPECT_EQ(ResolveHelpPage(HH_HELP_CONTEXT, 1, tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "");
}

// When the page exists, the returned path carries the spelling found on disk, here
// sys/Help/help101.htm, so it can be opened on a case-sensitive file system.
TEST(HelpPages, ExistingPagesAreFoundWhateverTheirCase) {
    TempFolder dir(true);
    WriteBytes(fs::current_path() / "sys" / "Help" / "help101.htm", "<p>text panel</p>");
    char out[1024];
    ASSERT_GT(ResolveHelpPage(HH_HELP_CONTEXT, 101, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), (fs::current_path() / "sys" / "Help" / "help101.htm").string());
}

// With touch as the viewer, the argument it receives becomes a file. A file whose name contains
// the spaces and the semicolon shows that the path arrived in one piece.
TEST(HelpPages, ViewerGetsThePathAsOneArgumentWithoutAShell) {
    TempFolder dir;
    const fs::path page = dir.path() / "a page; touch injected.htm";
    int pid = StartHelpViewer("touch", page.string().c_str());
    ASSERT_GT(pid, 0);
    int status = 0;
    // StartHelpViewer returns the process id without waiting, so the test collects the child
    // itself before it looks for the file.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(page));
    EXPECT_FALSE(fs::exists(dir.path() / "injected.htm"));

    // A program that can't be found must give -1 at once rather than the id of a child that fails
    // later, so the caller can report it straight away.
    EXPECT_EQ(StartHelpViewer("no-such-help-viewer-here", page.string().c_str()), -1);
    EXPECT_EQ(StartHelpViewer(nullptr, "x"), -1);
    EXPECT_EQ(StartHelpViewer("touch", nullptr), -1);
}

TEST_F(MessageTableWindows, MissingHelpViewerIsReportedInAMessageBox) {
    TempFolder dir(true);
    WriteBytes(dir.path() / "SYS" / "HELP" / "INDEX.HTM", "<p>index</p>");
    // HELP001.HTM isn't written either, yet the box must name the viewer, so a missing viewer is
    // reported even if the page is absent as well.
    SetHelpViewer("no-such-help-viewer-here");
    TestQueueMessageBoxAnswer(IDOK);
    ShowHelp(HH_HELP_CONTEXT, 1);
    ASSERT_EQ(TestMessageBoxCount(), 1);
    MessageBoxRecord box = TestLastMessageBox();
    EXPECT_NE(box.text.find("no-such-help-viewer-here"), std::string::npos);
    EXPECT_NE(box.text.find("HELP001.HTM"), std::string::npos);

    // The command true accepts any argument and exits with 0, so this call for an existing page
    // must leave the box count at 1.
    SetHelpViewer("true");
    ShowHelp(HH_DISPLAY_INDEX, 0);
    EXPECT_EQ(TestMessageBoxCount(), 1);
}

// Help that cannot be opened says why, so the user knows what to install or restore.
TEST_F(MessageTableWindows, HelpThatCannotBeOpenedNamesTheReason) {
    TempFolder dir(true);
    const fs::path bin = dir.path() / "bin";
    fs::create_directories(bin);
    WriteBytes(bin / "xdg-open", "#!/bin/sh\nexit 0\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    struct Case {
        const char *name;
        const char *path; // PATH while the help is asked for
        const char *reason;
    } cases[] = {
        {"viewer not installed", "/nonexistent", "xdg-utils"},
        {"page missing", "", "No such file or directory"},
    };
    for (const Case &c : cases) {
        // An empty path in the case table stands for the bin folder, whose name isn't known until
        // the test runs.
        std::string path = *c.path ? std::string(c.path) : bin.string();
        setenv("PATH", path.c_str(), 1);
        TestQueueMessageBoxAnswer(IDOK);
        ShowHelp(HH_HELP_CONTEXT, 2);
        // Restored before the checks, so a failed expectation can't leave the rest of the run with
        // a changed PATH.
        setenv("PATH", savedPath.c_str(), 1);
        MessageBoxRecord box = TestLastMessageBox();
        EXPECT_NE(box.text.find("HELP002.HTM"), std::string::npos) << c.name << ": " << box.text;
        EXPECT_NE(box.text.find(c.reason), std::string::npos) << c.name << ": " << box.text;
    }
    EXPECT_EQ(TestMessageBoxCount(), 2);
}

// A viewer that starts but then fails (xdg-open finding no browser) is reported with its
// reason and its own words once it ends; every ended viewer is reaped, none left a zombie.
TEST_F(MessageTableWindows, ViewerThatEndsInFailureIsReportedAndReaped) {
    // The page exists here, so ShowHelp gets as far as starting the viewer. A failure then shows
    // up when the timer collects the ended process: its error output is quoted in the box or, if
    // it printed nothing, its exit status, as in "status 7".
    TempFolder dir(true);
    WriteBytes(dir.path() / "SYS" / "HELP" / "HELP002.HTM", "<p>keys</p>");
    const fs::path bin = dir.path() / "bin";
    fs::create_directories(bin);
    struct Case {
        const char *name;
        const char *script;
        const char *reported; // "" when no box is due
    } cases[] = {
        {"no browser", "echo 'xdg-open: no method available' >&2\nexit 3", "no method available"},
        {"other failure", "exit 7", "status 7"},
        {"shown", "exit 0", ""},
    };
    for (const Case &c : cases) {
        // c refers to an element of the array, so the pointer difference is its index and each
        // case gets its own script: viewer-0, viewer-1, viewer-2.
        const fs::path viewer = bin / (std::string("viewer-") + std::to_string(&c - cases));
        WriteBytes(viewer, std::string("#!/bin/sh\n") + c.script + "\n");
        fs::permissions(viewer, fs::perms::owner_all);
        SetHelpViewer(viewer.string().c_str());
        int before = TestMessageBoxCount();
        // An answer only where a box is due: one left over would answer the next test's box.
        if (*c.reported)
            TestQueueMessageBoxAnswer(IDOK);
        ShowHelp(HH_HELP_CONTEXT, 2);
        ASSERT_EQ(TestMessageBoxCount(), before) << c.name; // nothing said while it runs
        // Wait for the viewer to end without collecting it, then let the program's timer do so.
        std::vector<pid_t> children;
        // Finds the viewer through its parent process id. A child that has already ended is still
        // listed until it is collected, so a quick exit isn't missed. Entries without a readable
        // stat file are skipped.
        for (const auto &e : fs::directory_iterator("/proc")) {
            std::string stat;
            if (FILE *f = std::fopen((e.path() / "stat").c_str(), "r")) {
                char line[512] = {};
                if (std::fgets(line, sizeof line, f))
                    stat = line;
                std::fclose(f);
            }
            // The command name is in parentheses and may itself contain spaces or parentheses, so
            // parsing starts after the last one. From "812 (viewer-0) S 800" it reads state S and
            // parent 800.
            const char *close = std::strrchr(stat.c_str(), ')');
            int ppid = 0;
            char state = 0;
            if (close && std::sscanf(close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid())
                children.push_back(static_cast<pid_t>(std::stoi(e.path().filename().string())));
        }
        for (pid_t child : children) {
            siginfo_t info{};
            // WNOWAIT blocks until the child has ended but leaves it uncollected, so the program's
            // own collector still gets the exit status.
            waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
        }
        // The clock moves first so that the timer is due by the time messages are pumped.
        TestAdvanceClock(1000);
        TestPumpUntilIdle();
        EXPECT_EQ(CollectHelpViewers(), 0) << c.name;
        // The /proc entry of an ended process disappears once it has been collected; if it is
        // still there, the viewer was left as a zombie.
        for (pid_t child : children)
            EXPECT_NE(access(("/proc/" + std::to_string(child)).c_str(), F_OK), 0) << c.name << ": not reaped";
        if (*c.reported) {
            ASSERT_EQ(TestMessageBoxCount(), before + 1) << c.name;
            MessageBoxRecord box = TestLastMessageBox();
            EXPECT_NE(box.text.find("HELP002.HTM"), std::string::npos) << c.name << ": " << box.text;
            EXPECT_NE(box.text.find(c.reported), std::string::npos) << c.name << ": " << box.text;
        } else {
            EXPECT_EQ(TestMessageBoxCount(), before) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------------
// The shipped data files.

namespace {

// Entries the program shows, and the conversions of those it uses as formats.
const std::set<int> &UsedEntries() {
    // Built once, on first use. The shipped-table test checks it both ways: a listed entry must
    // have text and an unlisted one must be blank, so adding or dropping a message means changing
    // this set too.
    static const std::set<int> used = [] {
        std::set<int> s = {0,   1,   3,   4,   5,   6,   7,   8,   9,   10,  11,  18,  19,  20,
                           22,  23,  24,  26,  28,  30,  46,  49,  75,  76,  77,  78,  79,  80,
                           85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  96,  97,  98,  99,
                           100, 103, 104, 107, 108, 109, 110, 111, 113, 114, 115, 118, 174, 175,
                           188, 189, 190, 191, 192, 193, 195, 196, 197, 198, 199, 218, 219, 220,
                           221, 222, 223, 224, 225, 226, 227, 228, 230, 232, 235};
        for (int n = 163; n <= 171; ++n)
            s.insert(n);
        for (int n = 180; n <= 186; ++n)
            s.insert(n);
        for (int n = 206; n <= 215; ++n)
            s.insert(n);
        for (int n = 236; n <= 249; ++n)
            s.insert(n);
        return s;
    }();
    return used;
}

// Maps an entry to its conversion letters in order: "dd" for 192 means two %d. An entry not listed
// here must contain no percent sign at all.
const std::map<int, std::string> kFormats = {{19, "s"},   {46, "d"},  {100, "d"}, {185, "d"},
                                             {192, "dd"}, {208, "d"}, {239, "s"}, {248, "s"}};

// Splits strictly at \r\n, so a bare \n stays inside its line, where the printable-character check
// rejects it. "a\r\nb\r\n" gives two lines with no empty one after them, and an unterminated last
// line is marked so that it can't match.
std::vector<std::string> SplitCrLfLines(const std::string &bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace

TEST(ShippedMessageTable, HasOneFittingLinePerEntryAndFormatsOnlyWhereExpected) {
    const fs::path file = RepoRoot() / "data" / "SYS" / "SYSMSG.TXT";
    std::vector<std::string> lines = SplitCrLfLines(ReadBytes(file));
    // Has to stop the test on failure, as the loop indexes lines by entry number; a missing file
    // would give no lines at all.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kMessageTableEntries));
    for (int n = 0; n < kMessageTableEntries; ++n) {
        SCOPED_TRACE(n);
        const std::string &line = lines[n];
        // 126 at most: a reader that takes 127 characters a slot spills a 127-character line's end.
        EXPECT_LE(line.size(), 126u);
        for (unsigned char ch : line)
            EXPECT_TRUE(ch >= 32 && ch < 127) << "byte " << int(ch);
        EXPECT_EQ(!line.empty(), UsedEntries().count(n) == 1);
        std::string conversions;
        // Collects the character right after each percent sign, so "pages %d to %d" yields "dd". A
        // width as in "%5d" yields "5" and fails the comparison, which holds shipped entries to
        // bare conversions; a percent sign at the end yields "?".
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '%')
                conversions += i + 1 < line.size() ? line[i + 1] : '?';
        auto f = kFormats.find(n);
        EXPECT_EQ(conversions, f == kFormats.end() ? "" : f->second);
    }
    // The surrounding spaces are part of the entry, so an editor that trims line ends would break
    // it.
    EXPECT_EQ(lines[230], " - ");

    // Read the way start-up reads it: every line lands in its own entry.
    Table t(kMessageTableEntries);
    EXPECT_EQ(LoadTextLineTableFile(file.string().c_str(), t.slot(0), kMessageTableEntries), 1);
    for (int n = 0; n < kMessageTableEntries; ++n)
        ASSERT_EQ(t.text(n), lines[n]) << n;
}

// Each line holds its own index, a code and ten pairs of numbers. The index must equal the line's
// position counted from 0, and there must be exactly 200 lines.
TEST(ShippedTransitionTable, EveryLineParsesIntoAUsableEntry) {
    const fs::path file = RepoRoot() / "data" / "SYS" / "STEPDLAY.TXT";
    FILE *f = FileOpen(file.string().c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[256];
    int k = 0;
    while (std::fgets(line, sizeof line, f)) {
        SCOPED_TRACE(k);
        ASSERT_LT(k, 200);
        // fgets returns at most 255 characters here, and a longer line would come back in pieces
        // and throw off the count. A last line without a line end fails this check too.
        ASSERT_NE(std::strchr(line, '\n'), nullptr) << "line longer than 255 characters";
        int number = -1, code = -1, v[20];
        int got =
            std::sscanf(line,
                        "%03d:%03d %d,%d, %d,%d, %d,%d, %d,%d, %d,%d, %d,%d, %d,%d, %d,%d, %d,%d, "
                        "%d,%d\n",
                        &number, &code, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                        &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19]);
        // 22 is the index, the code and the 20 numbers; a smaller count means that parsing stopped
        // partway through the line.
        ASSERT_EQ(got, 22) << line;
        EXPECT_EQ(number, k);
        EXPECT_TRUE((code >= 0 && code <= 53 && code != 33) || (code >= 102 && code <= 193)) << code;
        for (int p = 0; p < 10; ++p) {
            // In each pair the first number must lie between 1 and 200, and the second must fit a
            // signed 16-bit integer.
            EXPECT_GE(v[2 * p], 1);
            EXPECT_LE(v[2 * p], 200);
            if (code == 35) {
                EXPECT_GE(v[2 * p], 2); // blinds of half the step: a step of 1 draws nothing
            }
            EXPECT_GE(v[2 * p + 1], -32768);
            EXPECT_LE(v[2 * p + 1], 32767);
        }
        if (k == 0 || k == 99 || k == 100 || k == 199) {
            EXPECT_TRUE(code == 0 || code == 1 || code == 36) << "index " << k << " should be a cut";
        }
        ++k;
    }
    std::fclose(f);
    EXPECT_EQ(k, 200);
}

TEST(ShippedLogoPictures, AreUncompressedBitmapsThatFitWhereTheyAreShown) {
    struct Case {
        const char *name;
        int w, h;
    };
    // The splash needs 112 pixels under the picture for the first-run notice.
    const std::vector<Case> cases = {{"PROGLOGO", 640, 400}, {"TAVIREXLOGO", 240, 80}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = ReadBytes(RepoRoot() / "data" / "RES" / (std::string(c.name) + ".BMP"));
        // 54 bytes are the 14-byte file header plus the 40-byte info header. Stopping here keeps
        // the fixed-offset reads below inside the data.
        ASSERT_GE(bytes.size(), 54u);
        // memcpy is used because fields such as the one at offset 2 aren't aligned for a direct
        // 32-bit read. Bytes are taken in the machine's order, which matches the little-endian
        // file format on a little-endian machine.
        auto u32 = [&](size_t at) {
            uint32_t v = 0;
            std::memcpy(&v, bytes.data() + at, 4);
            return v;
        };
        auto u16 = [&](size_t at) {
            uint16_t v = 0;
            std::memcpy(&v, bytes.data() + at, 2);
            return v;
        };
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(u32(2), bytes.size());
        // Pixels starting right after the headers leave no room for a palette, in keeping with the
        // 24 bits per pixel checked below.
        EXPECT_EQ(u32(10), 54u);
        EXPECT_EQ(u32(14), 40u);
        EXPECT_EQ(static_cast<int32_t>(u32(18)), c.w);
        // The height must be positive, which in a bitmap means that rows are stored from the
        // bottom up; a top-down file has a negative height and fails.
        EXPECT_EQ(static_cast<int32_t>(u32(22)), c.h);
        EXPECT_EQ(u16(28), 24);
        EXPECT_EQ(u32(30), 0u);
        // Rows are padded to a multiple of 4 bytes. 640 pixels take 1920 bytes and 240 take 720,
        // both already multiples, so the files must be 768054 and 57654 bytes long.
        EXPECT_EQ(bytes.size(), 54u + static_cast<size_t>((c.w * 3 + 3) / 4 * 4) * c.h);
    }
    // A 400-pixel picture centred in 722 starts at 161 and ends at 561; the 112 below it reach
    // 673, which fits. The numbers are literals, so a new picture height in the table above has to
    // be repeated here.
    EXPECT_LE((722 - 400) / 2 + 400 + 112, 722);
}

namespace {

// Every page the help calls of the menus and panels end on is shipped.
TEST(ShippedHelp, EveryHelpPageTheProgramOpensExists) {
    // Five fixed pages plus contexts 101 to 119 make 24 files. The names are checked in the
    // spelling given here, without the case-blind lookup the program uses.
    std::vector<std::string> pages = {"INDEX.HTM", "SEARCH.HTM", "ASKBOOK.HTM", "HELP001.HTM", "HELP002.HTM"};
    for (int context = 101; context <= 119; context++) {
        char name[16];
        std::snprintf(name, sizeof(name), "HELP%03d.HTM", context);
        pages.push_back(name);
    }
    for (const std::string &p : pages)
        EXPECT_TRUE(fs::exists(RepoRoot() / "data" / "SYS" / "HELP" / p)) << p;
}

} // namespace
