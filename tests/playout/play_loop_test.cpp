// The play loop on the driven clock: scripted plays of prepared dumps (range, repeats and
// their delay, advance mode, flow modes, timings, keys and clicks at given times) give the
// pages shown with their times and the close; damaged dumps end play with one message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "core/document/doc_file_format.h"
#include "core/document/page_store.h"
#include "core/files/file_commands.h"
#include "core/settings/config.h"
#include "core/settings/data_files.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "platform/gdi/gdi.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/play_dump.h"
#include "playout/play_loop.h"
#include "playout/playout.h"
#include "render/surfaces.h"
#include "tests/case_names.h"

namespace fs = std::filesystem;

namespace {

// One page of a test dump.
struct PagePlan {
    int flow = 3; // 0 Skip, 1 Repeat, 2 Jump, 3 Move
    int back = 0; // Repeat: back-to page (1-based)
    int repeat = 0;
    int next = 0;                  // Jump, and Repeat once done: page number (1-based)
    int16_t inMode = TimingDefine; // in timing
    int16_t inValue = 20;          // tenths
    // With code 0 the out wait is skipped, whatever outMode and outValue say.
    int16_t outCode = 0;
    int16_t outMode = TimingDefault;
    int16_t outValue = 0;
};

// A key (or a left click) at a time after play started; held for 20 ms.
struct Input {
    // Milliseconds from g_start. A list of inputs must be in rising order, since OnWait looks at
    // its front entry alone.
    DWORD at;
    UINT vk;           // 0: a left click
    bool post = false; // queued for the display window, for play's own loops to take
};

// page counts from 0 here, while PagePlan and the play range count from 1.
struct Shown {
    int page;
    DWORD at;
};

std::vector<Input> g_inputs;
std::vector<std::pair<DWORD, UINT>> g_releases;
std::vector<Shown> g_shown;
DWORD g_start = 0;
bool g_inHook = false;
// A plain function pointer, so the tests' lambdas can't capture and keep what they observe in
// statics.
void (*g_extra)(DWORD now) = nullptr;

// Runs inside play's own waits, through the hook the fixture installs, since the test can't act
// while play sits in the handling of Enter. It sends the inputs that are due, lets go of keys held
// for 20 ms, then runs the test's own step.
void OnWait() {
    // Sending a key can lead play into another wait and back here; without the guard the lists
    // would be changed in the middle of a pass.
    if (g_inHook)
        return;
    g_inHook = true;
    const DWORD now = GetTickCount() - g_start;
    while (!g_inputs.empty() && g_inputs.front().at <= now) {
        const Input in = g_inputs.front();
        // The entry is copied and removed before it is sent, so it can't be sent twice.
        g_inputs.erase(g_inputs.begin());
        if (in.post) {
            PostMessageA(DisplayWindowHandle, WM_KEYDOWN, in.vk, 0);
        } else if (in.vk == 0) {
            TestClick(100, 100);
        } else {
            TestKeyDown(in.vk);
            g_releases.emplace_back(now + 20, in.vk);
        }
    }
    for (size_t i = 0; i < g_releases.size();) {
        if (g_releases[i].first <= now) {
            const UINT vk = g_releases[i].second;
            g_releases.erase(g_releases.begin() + static_cast<long>(i));
            TestKeyUp(vk);
        } else {
            i++;
        }
    }
    if (g_extra)
        g_extra(now);
    // A play that never ends is a failure, not a hang.
    if (now > 120000 && !PlayStopRequested) {
        ADD_FAILURE() << "play still running after two minutes";
        // PlayStopRequested also keeps this block from running again while play unwinds; 27 is the
        // Esc key.
        PlayStopRequested = 1;
        BreakPending = 1;
        BreakKey = 27;
    }
    g_inHook = false;
}

void OnShown(int page) {
    g_shown.push_back({page, GetTickCount() - g_start});
}

// Sets up a headless platform, a window class that uses DisplayWindowProc and a folder for the
// dump. A test writes the files with WritePlay, may damage them, opens them with Open, sets the
// range and then calls Play or Create. The order matters: damage is done to closed files, and the
// settings must stand before Enter is pressed, because that call returns after play is over.
class PlayLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        TestStartHeadless();
        TestResetDialogHooks();
        PageSize = {640, 480};
        screen_ = GetDC(0);
        CreateOffscreenDCs(screen_, PageSize.cx, PageSize.cy);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DisplayWindowProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "PlayLoopDisplay";
        RegisterClassA(&wc);
        dir_ = fs::temp_directory_path() / ("play_loop_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // These globals outlive a test, so what the last one set is cleared here.
        DocumentPlaySettings = DocPlaySettings{};
        DocumentSettings.defaultPage.effects = EffectSet{};
        PlayResolutionSettings = DocFileHeader{};
        ManualAdvance = 0;
        g_inputs.clear();
        g_releases.clear();
        g_shown.clear();
        g_extra = nullptr;
        SetPlayWaitHookForTests(OnWait);
        SetPlayPageShownHookForTests(OnShown);
        // A message box comes up while the test is still inside Play and can't answer it, so the
        // answers wait in a queue.
        for (int i = 0; i < 8; i++)
            TestQueueMessageBoxAnswer(IDOK);
    }
    void TearDown() override {
        // The hooks go first, so that nothing in the clean-up calls back into the test.
        SetPlayWaitHookForTests(nullptr);
        SetPlayPageShownHookForTests(nullptr);
        // Play closes the dump when it ends; it is still open here if play didn't get that far or
        // never began.
        if (PlayDumpStream)
            std::fclose(PlayDumpStream);
        if (PlayIndexStream)
            std::fclose(PlayIndexStream);
        PlayDumpStream = PlayIndexStream = nullptr;
        FreeOffscreenDCs();
        ReleaseDC(0, screen_);
        TestStop();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string Path(const char *name) const { return (dir_ / name).string(); }

    // Writes DUMP.DMP and DUMP.DMI for the pages (the index counting them all) and opens them.
    void WritePlay(const std::vector<PagePlan> &pages) {
        FILE *dump = std::fopen(Path("DUMP.DMP").c_str(), "wb");
        FILE *index = std::fopen(Path("DUMP.DMI").c_str(), "wb");
        ASSERT_TRUE(dump && index);
        // Tests that hand play its streams directly get by with 316 zero bytes in place of the
        // header; the play command needs one it accepts, written from PlayResolutionSettings.
        if (header_) {
            ASSERT_EQ(WritePlayDumpHeader(dump, 1, 1, 0, static_cast<uint32_t>(pages.size())), 1);
        } else {
            const std::vector<char> header(316, 0);
            std::fwrite(header.data(), 1, header.size(), dump);
        }
        char banner[256] = {};
        std::snprintf(banner, sizeof banner, kPlayIndexBannerFormat, "Orvane Tavirex");
        std::fwrite(banner, 1, sizeof banner, index);
        const uint32_t count = static_cast<uint32_t>(pages.size()), first = 1;
        std::fwrite(&count, 4, 1, index);
        std::fwrite(&first, 4, 1, index);
        DocPlaySettings settings{};
        std::fwrite(&settings, 1, sizeof settings, index);
        for (const PagePlan &p : pages) {
            PageRecord page{};
            page.flowMode = static_cast<uint16_t>(p.flow);
            page.flowJumpPage = static_cast<uint16_t>(p.back);
            page.flowRepeat = static_cast<uint16_t>(p.repeat);
            page.flowPageNumber = static_cast<uint16_t>(p.next);
            // Slot 0 of timing holds the in wait and slot 2 the out wait; slot 1 stays zero.
            page.timing[0].mode = p.inMode;
            page.timing[0].value = p.inValue;
            page.effects.out.code = p.outCode;
            page.timing[2].mode = p.outMode;
            page.timing[2].value = p.outValue;
            // One call adds the page to the dump and its entry to the index. The pages go in
            // order, so entry n belongs to page index n, which PatchOffset relies on.
            ASSERT_EQ(WritePlayPageBlock(dump, index, &page, nullptr), 1);
        }
        std::fclose(dump);
        std::fclose(index);
    }
    void Open() {
        PlayDumpStream = std::fopen(Path("DUMP.DMP").c_str(), "rb");
        PlayIndexStream = std::fopen(Path("DUMP.DMI").c_str(), "rb");
        ASSERT_TRUE(PlayDumpStream && PlayIndexStream);
    }
    // first and last count from 1 and are included. delay is in seconds between passes, and a
    // repeat of 1001 plays for ever.
    void SetRange(int first, int last, int repeat, int delay) {
        DocumentPlaySettings.firstPage = static_cast<uint32_t>(first);
        DocumentPlaySettings.lastPage = static_cast<uint32_t>(last);
        DocumentPlaySettings.repeatCount = static_cast<uint16_t>(repeat);
        DocumentPlaySettings.repeatParam = static_cast<uint16_t>(delay);
    }
    // Creation already puts the display into its playing state: PlayActive is 1 before any key,
    // and a first page that can't be read is reported here.
    HWND Create() {
        return CreateWindowExA(0, "PlayLoopDisplay", "", WS_POPUP | WS_VISIBLE, 0, 0, PageSize.cx,
                               PageSize.cy, 0, 0, PlatInstance(), nullptr);
    }
    // Creates the display window, starts play with Enter and returns once the key's handling
    // has returned (the play runs inside it).
    HWND Play(const std::vector<Input> &inputs) {
        g_inputs = inputs;
        HWND window = Create();
        // Taken after creation, so the first page is due at 0.
        g_start = GetTickCount();
        TestKeyDown(VK_RETURN);
        TestKeyUp(VK_RETURN);
        return window;
    }

    HDC screen_ = 0;
    fs::path dir_;
    bool header_ = false; // a dump header the play command accepts
};

std::string Describe(const std::vector<Shown> &shown) {
    std::string text;
    for (const Shown &s : shown)
        text += std::to_string(s.page) + "@" + std::to_string(s.at) + " ";
    return text;
}

void ExpectShown(const std::vector<Shown> &want) {
    ASSERT_EQ(g_shown.size(), want.size()) << Describe(g_shown);
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(g_shown[i].page, want[i].page) << i << ": " << Describe(g_shown);
        // Waits end on a step of the clock, so 3 ms of slack is allowed: a key sent at 1000 may
        // bring the next page at 1001.
        EXPECT_NEAR(static_cast<double>(g_shown[i].at), static_cast<double>(want[i].at), 3.0)
            << i << ": " << Describe(g_shown);
    }
}

struct PlayCase {
    const char *name;
    std::vector<PagePlan> pages;
    int first, last, repeat, delay;
    int manual;
    int16_t defaultInMode, defaultInValue; // the document's default in timing
    std::vector<Input> inputs;
    std::vector<Shown> shown;
};

PagePlan Jump(int next) {
    PagePlan p;
    p.flow = 2;
    p.next = next;
    return p;
}
PagePlan Skip() {
    PagePlan p;
    p.flow = 0;
    return p;
}
// count is the number of times play goes back, so the stretch is shown count + 1 times; next is
// the page to go to afterwards, and 0 goes on by index.
PagePlan RepeatBack(int back, int count, int next) {
    PagePlan p;
    p.flow = 1;
    p.back = back;
    p.repeat = count;
    p.next = next;
    return p;
}
PagePlan Timed(int16_t mode, int16_t value) {
    PagePlan p;
    p.inMode = mode;
    p.inValue = value;
    return p;
}
// The in wait stays at 20 tenths, so with a code other than 0 and 10 tenths of out wait the next
// page comes at 2000 + 1000 = 3000 ms.
PagePlan WithOut(int16_t code, int16_t tenths) {
    PagePlan p;
    p.outCode = code;
    p.outMode = TimingDefine;
    p.outValue = tenths;
    return p;
}

const PagePlan M; // a Move page shown for 2 seconds

// Pages count from 1 in the range and the jumps, from 0 in shown. With RepeatBack(2, 2, 5) the
// page at index 3 sends play back to index 1 at 8000 and 14000 and, its two repeats used up, on to
// index 4 at 20000. The two-second repeat delay comes after the last page's own time: 4000 + 2000
// = 6000. In manual mode Enter or a click goes on, while PgDn and PgUp step by index.
const PlayCase kPlays[] = {
    {"three pages automatic", {M, M, M}, 1, 3, 1, 0, 0, 0, 0, {}, {{0, 0}, {1, 2000}, {2, 4000}}},
    {"range 3 to 5 twice",
     {M, M, M, M, M},
     3,
     5,
     2,
     0,
     0,
     0,
     0,
     {},
     {{2, 0}, {3, 2000}, {4, 4000}, {2, 6000}, {3, 8000}, {4, 10000}}},
    {"repeat delay of two seconds",
     {M, M},
     1,
     2,
     2,
     2,
     0,
     0,
     0,
     {},
     {{0, 0}, {1, 2000}, {0, 6000}, {1, 8000}}},
    {"for ever until Esc",
     {M, M},
     1,
     2,
     1001,
     0,
     0,
     0,
     0,
     {{7000, VK_ESCAPE}},
     {{0, 0}, {1, 2000}, {0, 4000}, {1, 6000}}},
    {"repeat page goes back twice then on",
     {M, M, M, RepeatBack(2, 2, 5), M},
     1,
     5,
     1,
     0,
     0,
     0,
     0,
     {},
     {{0, 0},
      {1, 2000},
      {2, 4000},
      {3, 6000},
      {1, 8000},
      {2, 10000},
      {3, 12000},
      {1, 14000},
      {2, 16000},
      {3, 18000},
      {4, 20000}}},
    {"done repeat page without a next page goes on by index",
     {M, M, RepeatBack(1, 1, 0), M},
     1,
     4,
     1,
     0,
     0,
     0,
     0,
     {},
     {{0, 0}, {1, 2000}, {2, 4000}, {0, 6000}, {1, 8000}, {2, 10000}, {3, 12000}}},
    {"done repeat page goes to its next page even when it equals the count",
     {M, RepeatBack(1, 4, 4), M, M},
     1,
     4,
     1,
     0,
     0,
     0,
     0,
     {},
     {{0, 0},
      {1, 2000},
      {0, 4000},
      {1, 6000},
      {0, 8000},
      {1, 10000},
      {0, 12000},
      {1, 14000},
      {0, 16000},
      {1, 18000},
      {3, 20000}}},
    {"skipped page is never shown", {M, Skip(), M}, 1, 3, 1, 0, 0, 0, 0, {}, {{0, 0}, {2, 2000}}},
    {"jump to a later page", {Jump(3), M, M}, 1, 3, 1, 0, 0, 0, 0, {}, {{0, 0}, {2, 2000}}},
    {"jump to a skipped page takes the next",
     {Jump(2), Skip(), M},
     1,
     3,
     1,
     0,
     0,
     0,
     0,
     {},
     {{0, 0}, {2, 2000}}},
    {"jump beyond the dump ends the pass", {Jump(9), M, M}, 1, 3, 1, 0, 0, 0, 0, {}, {{0, 0}}},
    {"default timing takes the document's",
     {Timed(TimingDefault, 0), Timed(TimingDefault, 0)},
     1,
     2,
     1,
     0,
     0,
     TimingDefine,
     30,
     {},
     {{0, 0}, {1, 3000}}},
    {"zero defined time does not wait",
     {Timed(TimingDefine, 0), M},
     1,
     2,
     1,
     0,
     0,
     0,
     0,
     {},
     {{0, 0}, {1, 0}}},
    {"out wait after the leave effect", {WithOut(5, 10), M}, 1, 2, 1, 0, 0, 0, 0, {}, {{0, 0}, {1, 3000}}},
    {"no leave code skips the out wait", {WithOut(0, 10), M}, 1, 2, 1, 0, 0, 0, 0, {}, {{0, 0}, {1, 2000}}},
    {"KeyIn ends on PgDn not on Enter or a click",
     {Timed(TimingKeyIn, 0), M},
     1,
     2,
     1,
     0,
     0,
     0,
     0,
     {{500, VK_RETURN}, {700, 0}, {1000, VK_NEXT}},
     {{0, 0}, {1, 1001}}},
    {"Esc in a timed wait ends play", {M, M}, 1, 2, 1, 0, 0, 0, 0, {{1000, VK_ESCAPE}}, {{0, 0}}},
    {"manual advance by keys and clicks",
     {M, M, M},
     1,
     3,
     1,
     0,
     1,
     0,
     0,
     {{500, VK_RETURN}, {1000, VK_NEXT}, {1500, VK_PRIOR}, {2000, 0}, {2500, VK_ESCAPE}},
     {{0, 0}, {1, 500}, {2, 1000}, {1, 1500}, {2, 2000}}},
    {"manual PgDn goes by index past a jump",
     {Jump(3), M, M},
     1,
     3,
     1,
     0,
     1,
     0,
     0,
     {{500, VK_NEXT}, {1000, VK_ESCAPE}},
     {{0, 0}, {1, 500}}},
    {"manual PgUp at the first page stays",
     {M, M},
     1,
     2,
     1,
     0,
     1,
     0,
     0,
     {{500, VK_PRIOR}, {1000, VK_RETURN}, {1500, VK_RETURN}},
     {{0, 0}, {1, 1000}}},
};

class PlayLoopPlays : public PlayLoop, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayLoopPlays, ShowThePagesAtTheirTimesAndClose) {
    const PlayCase &c = GetParam();
    WritePlay(c.pages);
    Open();
    SetRange(c.first, c.last, c.repeat, c.delay);
    ManualAdvance = c.manual;
    DocumentPlaySettings.defaultTiming[0].mode = c.defaultInMode;
    DocumentPlaySettings.defaultTiming[0].value = c.defaultInValue;
    HWND window = Play(c.inputs);
    ExpectShown(c.shown);
    // Play has already finished inside the call above, so the window, the flags and the dump
    // stream must be given up without any messages being pumped here.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(PlayActive, 0);
    EXPECT_EQ(PlayingFlag, 0);
    EXPECT_EQ(PlayDumpStream, nullptr);
    EXPECT_EQ(DisplayWindowHandle, HWND(0));
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scripts, PlayLoopPlays, ::testing::ValuesIn(kPlays),
                         [](const ::testing::TestParamInfo<PlayCase> &info) {
                             return CaseName(info.param.name);
                         });

// ---- Damaged dumps ------------------------------------------------------------------------
struct DamageCase {
    const char *name;
    void (*damage)(const std::string &dump, const std::string &index);
    std::vector<Shown> shown;
};

void PatchOffset(const std::string &index, int entry, uint32_t offset) {
    // "r+b" overwrites in place, where "wb" would empty the index. entry counts from 0, and its
    // offset is its first four bytes.
    FILE *f = std::fopen(index.c_str(), "r+b");
    ASSERT_TRUE(f);
    std::fseek(f, static_cast<long>(kPlayIndexHeaderBytes + entry * kPlayIndexEntryBytes), SEEK_SET);
    std::fwrite(&offset, 4, 1, f);
    std::fclose(f);
}

// Pages are reached in order, so shown lists those before the damage. The index cut to its head
// and one entry loses page 2; the dump shortened by 100 bytes loses the end of its last page, so
// two pages are shown first.
const DamageCase kDamage[] = {
    {"index shorter than the range",
     [](const std::string &, const std::string &index) {
         fs::resize_file(index, kPlayIndexHeaderBytes + kPlayIndexEntryBytes);
     },
     {{0, 0}}},
    {"offset past the dump",
     [](const std::string &, const std::string &index) { PatchOffset(index, 1, 0x7fff0000); },
     {{0, 0}}},
    {"page record cut short",
     [](const std::string &dump, const std::string &) { fs::resize_file(dump, fs::file_size(dump) - 100); },
     {{0, 0}, {1, 2000}}},
};

class PlayLoopDamage : public PlayLoop, public ::testing::WithParamInterface<DamageCase> {};

// Played for ever, a damaged page tells of itself once and ends play.
TEST_P(PlayLoopDamage, TellsOnceAndEndsPlay) {
    const DamageCase &c = GetParam();
    WritePlay({M, M, M});
    c.damage(Path("DUMP.DMP"), Path("DUMP.DMI"));
    Open();
    SetRange(1, 3, 1001, 0);
    HWND window = Play({});
    ExpectShown(c.shown);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(184));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(PlayActive, 0);
}

INSTANTIATE_TEST_SUITE_P(Dumps, PlayLoopDamage, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase> &info) {
                             return CaseName(info.param.name);
                         });

// A first page that cannot be read: told at creation, nothing plays, Esc closes.
TEST_F(PlayLoop, ADamagedFirstPageLeavesTheBlackDisplayUntilEsc) {
    WritePlay({M, M});
    PatchOffset(Path("DUMP.DMI"), 0, 0x7fff0000);
    Open();
    SetRange(1, 2, 1001, 0);
    // The Enter sent by Play must neither start anything nor bring up a second box.
    HWND window = Play({});
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(TestMessageBoxCount(), 1);
    ASSERT_TRUE(IsWindow(window));
    TestKey(VK_ESCAPE);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(PlayActive, 0);
}

// The window is created without Enter, so this covers the way out before play: the flags are
// already set, and Esc has to clear PlayActive and close the window.
TEST_F(PlayLoop, EscBeforePlayStartsClosesTheDisplay) {
    WritePlay({M});
    Open();
    SetRange(1, 1, 1, 0);
    HWND window = Create();
    EXPECT_EQ(PlayActive, 1);
    EXPECT_EQ(PlayingFlag, 1);
    TestKey(VK_ESCAPE);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(PlayActive, 0);
}

// More Repeat pages than any fixed table holds all count their repeats.
TEST_F(PlayLoop, EveryRepeatPageKeepsItsOwnCount) {
    ClearPageRepeats();
    // page % 7 gives some pages a count of 0, which has to stay apart from the -1 of a page
    // without one.
    for (int page = 0; page < 150; page++)
        SetPageRepeats(page, page % 7);
    for (int page = 0; page < 150; page++)
        EXPECT_EQ(GetPageRepeats(page), page % 7);
    ClearPageRepeat(120);
    EXPECT_EQ(GetPageRepeats(120), -1);
    ClearPageRepeats();
    EXPECT_EQ(GetPageRepeats(3), -1);
}

TEST_F(PlayLoop, ManyRepeatPagesEachGoBackTheirCount) {
    // 120 pages, each a Repeat page going back to itself once: every page is shown twice.
    std::vector<PagePlan> pages;
    for (int i = 0; i < 120; i++) {
        // Page numbers count from 1: i + 1 is the page itself and i + 2 the following one. The
        // last page's next is 121, beyond the dump, which ends the pass.
        PagePlan p = RepeatBack(i + 1, 1, i + 2);
        // Without an in wait the 240 showings stay far from OnWait's two-minute limit.
        p.inValue = 0;
        pages.push_back(p);
    }
    WritePlay(pages);
    Open();
    SetRange(1, 120, 1, 0);
    Play({});
    ASSERT_EQ(g_shown.size(), 240u);
    for (int i = 0; i < 120; i++) {
        EXPECT_EQ(g_shown[2 * i].page, i);
        EXPECT_EQ(g_shown[2 * i + 1].page, i);
    }
}

// The document's default entries replace the page's where it asks for them.
TEST_F(PlayLoop, DefaultEntriesFillWhatThePageLeavesToTheDocument) {
    EffectSet &d = DocumentSettings.defaultPage.effects;
    // The values differ from one another so that a field copied into the wrong place shows.
    d.in.code = 7;
    d.in.param = 2;
    d.in.startValue = 3;
    d.in.endValue = 1;
    d.in.step = 9;
    d.in.delay = 4;
    d.active.code = 12;
    d.active.repeat = 5;
    d.out.code = 8;
    DocumentPlaySettings.defaultTiming[1].mode = TimingDefine;
    DocumentPlaySettings.defaultTiming[1].value = 15;
    PageRecord page{};
    // -1 as the in code and 1 as the active code ask for the document's entry; the 4 in out must
    // win over the default 8. speed isn't among the fields replaced and keeps -3.
    page.effects.in.code = -1;
    page.effects.in.speed = -3;
    page.effects.active.code = 1;
    page.effects.out.code = 4; // its own
    page.timing[0].mode = TimingKeyIn;
    ApplyDefaultEntries(&page);
    EXPECT_EQ(page.effects.in.code, 7);
    EXPECT_EQ(page.effects.in.param, 2);
    EXPECT_EQ(page.effects.in.startValue, 3);
    EXPECT_EQ(page.effects.in.endValue, 1);
    EXPECT_EQ(page.effects.in.step, 9);
    EXPECT_EQ(page.effects.in.delay, 4);
    EXPECT_EQ(page.effects.in.speed, -3);
    EXPECT_EQ(page.effects.active.code, 12);
    EXPECT_EQ(page.effects.active.repeat, 5);
    EXPECT_EQ(page.effects.out.code, 4);
    EXPECT_EQ(page.timing[0].mode, TimingKeyIn);
    // The page's slot 1 was left zero and is filled from the document, while slot 0 with its KeyIn
    // mode was kept.
    EXPECT_EQ(page.timing[1].mode, TimingDefine);
    EXPECT_EQ(page.timing[1].value, 15);
}

// The main window's close while play waits: its procedure asks play to stop (as the real one
// does) and closes once play has unwound and posted the close again.
int g_mainCloses = 0;
LRESULT CALLBACK FakeMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        g_mainCloses++;
        // Play is still on the call stack here, so this branch sets flags and returns without
        // destroying the window. 27 is Esc, which makes the wait end as if the key had been
        // pressed.
        if (PlayingFlag) {
            BreakPending = 1;
            BreakKey = 27;
            AdvanceKey = 27;
            PlayStopRequested = 1;
            CloseWhenPlayEnds = 1;
            return 0;
        }
        CloseWhenPlayEnds = 0;
        DestroyWindow(window);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(PlayLoop, ClosingTheMainWindowInAWaitEndsPlayThenTheProgram) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = FakeMainProc;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "PlayLoopMain";
    RegisterClassA(&wc);
    HWND main = CreateWindowExA(0, "PlayLoopMain", "", WS_POPUP, 0, 0, 10, 10, 0, 0, PlatInstance(), nullptr);
    HWND savedMain = MainWindow;
    MainWindow = main;
    g_mainCloses = 0;
    // SendMessageA calls the procedure straight from inside play's wait. The test of g_mainCloses
    // keeps it to one close sent by the test.
    g_extra = [](DWORD now) {
        if (now >= 1000 && g_mainCloses == 0)
            SendMessageA(MainWindow, WM_CLOSE, 0, 0);
    };
    WritePlay({M, M});
    Open();
    SetRange(1, 2, 1001, 0);
    HWND window = Play({});
    // The close comes at 1000 and the second page was due at 2000, so one page is shown.
    ExpectShown({{0, 0}});
    EXPECT_FALSE(IsWindow(window));
    // The second close was posted, not sent, and arrives when the queue is pumped: that makes the
    // count 2 below.
    TestPumpUntilIdle();
    EXPECT_EQ(g_mainCloses, 2);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_TRUE(TestQuitPosted());
    MainWindow = savedMain;
    CloseWhenPlayEnds = 0;
}

// Play > Play: the play command opens the dump, the play display opens the display window
// and Enter plays the play panel's range in it; the end closes every play window.
TEST_F(PlayLoop, ThePlayCommandPlaysThePanelsRangeOfTheDump) {
    // The dump header is written from these settings, so they must be filled in before WritePlay.
    PlayResolutionSettings.width = 640;
    PlayResolutionSettings.height = 480;
    PlayResolutionSettings.playWindowX = -1;
    PlayResolutionSettings.playWindowY = -1;
    header_ = true;
    // Display mode state is shared by the process; it is zeroed so that CheckStartDisplayMode
    // works from a known start.
    std::memset(&StartDisplayMode, 0, sizeof StartDisplayMode);
    std::memset(&EditDisplayMode, 0, sizeof EditDisplayMode);
    std::memset(&PlayDisplayMode, 0, sizeof PlayDisplayMode);
    std::memset(&WidestDisplayMode, 0, sizeof WidestDisplayMode);
    DisplayModeChosen = 0;
    DisplayDepth = {32, 4};
    DetectWindowsNT();
    ASSERT_NE(CheckStartDisplayMode(), 0);
    for (auto [name, proc] : {std::pair<const char *, WNDPROC>{"DisplayWindow", DisplayWindowProc},
                              {"DisplayBackgrndWindow", DisplayBackgrndWindowProc},
                              {"DisplayNavigatorWindow", DisplayNavigatorWindowProc}}) {
        // Registering a name that is taken fails, and a class left from earlier might carry
        // another procedure, so the name is freed first.
        UnregisterClassA(name, 0);
        WNDCLASSA wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }
    WritePlay({M, M, M});
    std::snprintf(PlayDumpPath, sizeof PlayDumpPath, "%s", Path("DUMP.DMP").c_str());
    // These are the panel's page numbers, from 1, so pages 2 and 3 are shown as indexes 1 and 2.
    PlayRangeFrom = 2;
    PlayRangeTo = 3;
    PlayDocumentDump();
    HWND window = DisplayWindowHandle;
    ASSERT_TRUE(window && IsWindow(window)) << TestLastMessageBox().text;
    EXPECT_EQ(PlayActive, 1);
    g_start = GetTickCount();
    TestKeyDown(VK_RETURN);
    TestKeyUp(VK_RETURN);
    ExpectShown({{1, 0}, {2, 2000}});
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(DisplayWindowHandle, HWND(0));
    EXPECT_EQ(PlayDumpStream, nullptr);
    EXPECT_EQ(PlayActive, 0);
    PlayDumpPath[0] = 0;
    PlayRangeFrom = PlayRangeTo = 1;
}

// F9 opens the navigator over a waiting page, Esc closes it, and the wait goes on.
TEST_F(PlayLoop, TheNavigatorOpensOverAManualWaitAndClosesOnEsc) {
    static int shownAt700 = -1;
    static HWND focusAt900 = 0;
    shownAt700 = -1;
    focusAt900 = 0;
    g_extra = [](DWORD now) {
        // Sampled once, in the first wait from 700 on: after F9 at 500 and before Esc at 800.
        if (now >= 700 && shownAt700 < 0)
            shownAt700 = NavigatorShown;
        // 0 means not sampled yet, so a missing focus is noted as 1.
        if (now >= 900 && !focusAt900)
            focusAt900 = GetFocus() ? GetFocus() : HWND(1);
    };
    WritePlay({M, M});
    Open();
    SetRange(1, 2, 1, 0);
    ManualAdvance = 1;
    // The keys are posted so that play's own message loops take them; the Enter at 1000 leaves the
    // first page and the one at 1500 the last, which ends play.
    HWND window =
        Play({{500, VK_F9, true}, {800, VK_ESCAPE, true}, {1000, VK_RETURN, true}, {1500, VK_RETURN, true}});
    EXPECT_EQ(shownAt700, 1);
    EXPECT_EQ(focusAt900, window) << "the keys go to the display window once the navigator is closed";
    EXPECT_EQ(NavigatorShown, 0);
    EXPECT_EQ(NavigatorRequested, 0);
    ExpectShown({{0, 0}, {1, 1000}});
    EXPECT_FALSE(IsWindow(window));
}

// A page chosen in the navigator (the go-to popup accepted in automatic advance, which sends
// no Enter) ends the manual wait of a click-action page.
TEST_F(PlayLoop, ANavigatorJumpEndsTheManualWait) {
    static DWORD endedAt = 0;
    g_extra = [](DWORD now) {
        if (now >= 300)
            NavigatorJump = 1;
    };
    // WaitManualAdvance is called directly, with no dump or window, so the start that OnWait
    // measures from has to be set here.
    g_start = GetTickCount();
    NavigatorJump = 0;
    EXPECT_EQ(WaitManualAdvance(), 0);
    endedAt = GetTickCount() - g_start;
    EXPECT_GE(endedAt, 300u);
    // 5000 lies far below OnWait's two-minute limit, so the jump ended the wait and not the
    // emergency stop.
    EXPECT_LT(endedAt, 5000u);
    NavigatorJump = 0;
}

// A right click before play starts opens the navigator before the first page; its Enter
// goes on with play.
TEST_F(PlayLoop, ARightClickBeforePlayOpensTheNavigatorFirst) {
    WritePlay({M, M});
    Open();
    SetRange(1, 2, 1, 0);
    // Play isn't used because its Enter would start play at once; the posted Enter at 300 is meant
    // for the navigator.
    g_inputs = {{300, VK_RETURN, true}};
    HWND window = Create();
    g_start = GetTickCount();
    TestMouseDown(50, 50, 1);
    TestMouseUp(50, 50, 1);
    ExpectShown({{0, 300}, {1, 2300}});
    EXPECT_FALSE(IsWindow(window));
}

// A repaint while playing draws the page from the background cache, not the black of the
// display before play.
TEST_F(PlayLoop, ARepaintInPlayDrawsThePage) {
    static uint32_t before = 0, after = 0;
    // 1 is neither black nor white, so it tells that no pixel was read, and as the value of after
    // it lets the step below run once.
    before = after = 1;
    g_extra = [](DWORD now) {
        if (now >= 300 && after == 1) {
            before = TestScreenPixel(10, 10);
            // The test page is black like the display before play, so the cache is painted white
            // to tell the two apart.
            PatBlt(BackgroundCacheSurface.dc, 0, 0, PageSize.cx, PageSize.cy, WHITENESS);
            InvalidateRect(DisplayWindowHandle, nullptr, FALSE);
            UpdateWindow(DisplayWindowHandle);
            after = TestScreenPixel(10, 10);
        }
    };
    WritePlay({M});
    Open();
    SetRange(1, 1, 1, 0);
    ManualAdvance = 1;
    Play({{500, VK_ESCAPE, true}});
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(after, 0xFFFFFFu);
}

// A packaged dump plays with its resources beside it, wherever the package lies; the base
// folder and package mode are given back when play ends.
TEST_F(PlayLoop, APackagedDumpTakesItsOwnFolderAsTheBase) {
    WritePlay({M});
    Open();
    SetRange(1, 1, 1, 0);
    // Both the flag and the dump path have to be set before Create, which is where the base folder
    // is switched.
    PlayResolutionSettings.packageFlag = 1;
    std::snprintf(PlayDumpPath, sizeof PlayDumpPath, "%s", Path("DUMP.DMP").c_str());
    SetPlaybackBaseFolder(nullptr);
    const std::string before = PlaybackBaseFolder;
    const int modeBefore = PackageMode;
    HWND window = Create();
    EXPECT_EQ(std::string(PlaybackBaseFolder), dir_.string());
    EXPECT_EQ(PackageMode, 1);
    TestKey(VK_ESCAPE);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(std::string(PlaybackBaseFolder), before);
    EXPECT_EQ(PackageMode, modeBefore);
    PlayDumpPath[0] = 0;
}

// A quit taken by the manual wait still reaches the main loop.
TEST_F(PlayLoop, AQuitInTheManualWaitEndsPlayAndIsPostedAgain) {
    g_extra = [](DWORD now) {
        static bool posted = false;
        if (now >= 300 && !posted) {
            posted = true;
            PostQuitMessage(3);
        }
    };
    WritePlay({M, M});
    Open();
    SetRange(1, 2, 1, 0);
    ManualAdvance = 1;
    // No key is given and the advance is manual, so the quit alone can end the wait.
    HWND window = Play({});
    ExpectShown({{0, 0}});
    EXPECT_FALSE(IsWindow(window));
    int code = 0;
    // The wait has removed the quit from the queue; posting it again must keep its exit code 3, or
    // the program would end with another.
    TestPumpUntilIdle();
    EXPECT_TRUE(TestQuitPosted(&code));
    EXPECT_EQ(code, 3);
}

} // namespace
