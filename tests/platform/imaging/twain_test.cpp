// Scanning through SANE's test backend: the source dialog, flatbed and feeder acquisitions,
// every page form the backend can send, Cancel in the progress box, device errors, and a
// machine without scanners (in a child process of its own, since SANE reads its
// configuration once per process). The page conversion is checked without a device too.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/twain_page.h"
#include "platform/kernel/memory.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/platform/headless_fixture.h"
#include "tests/sane_test_config.h"

// Runs the scanner layer's select and acquire calls against simulated devices and checks status,
// pages, windows and message boxes. A test sets device options, queues answers for the dialogs or
// boxes it expects, then starts an acquisition, which blocks while a callback records each page.
// Answers must be queued before the call that needs them. The case with no scanner starts this
// same program again with a changed environment, and the child reports through a mark file. The
// last tests need no device: they pass hand-made frames to ScanFramesToBitmap and check pixels or
// the refusal.
extern char **environ;

TAVIREX_SANE_TEST_BACKEND_SUPPRESSIONS()

namespace {

// Before any SANE call of this process.
const std::string &kSaneFolder = UseSaneTestBackend();

using namespace plat::imaging;

// What one acquisition handed over: each page's size and its first pixel (blue, green, red).
struct Pages {
    std::vector<int> widths, heights;
    std::vector<uint32_t> firstPixels;
    std::vector<uint64_t> hashes;                     // of every pixel
    // Gets the page number counted from 1 and the bitmap before it is freed. A result of 0 stops
    // the acquisition, and 1 asks for the next page.
    std::function<int(int page, KitBitmap *)> answer; // default: go on
};

// Page callback for most tests: it measures the page, asks the test's own answer, then frees the
// bitmap, so no page outlives its call.
int CollectPage(KitBitmap *bitmap, void *user) {
    auto *pages = static_cast<Pages *>(user);
    pages->widths.push_back(bitmap->width);
    pages->heights.push_back(bitmap->height);
    // Stays so if the pixels cannot be locked. No real pixel can equal it, because a packed colour
    // uses only the low 24 bits.
    uint32_t first = 0xFFFFFFFF;
    if (const auto *p = static_cast<const uint8_t *>(GlobalLock(bitmap->pixels))) {
        first = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        // Each byte is XORed in and the result multiplied, so the order of the bytes counts; the
        // unsigned overflow simply wraps. Only width * 3 bytes of each line go in, which keeps the
        // padding at line ends out of the comparison.
        uint64_t hash = 1469598103934665603ull;
        for (int y = 0; y < bitmap->height; y++)
            for (int i = 0; i < bitmap->width * 3; i++)
                hash = (hash ^ p[size_t(y) * size_t(bitmap->bytesPerLine) + size_t(i)]) * 1099511628211ull;
        pages->hashes.push_back(hash);
        GlobalUnlock(bitmap->pixels);
    }
    pages->firstPixels.push_back(first);
    // The size was recorded above, so the first page is number 1 here. The answer runs inside the
    // acquisition, while the owner is disabled and the progress box is up.
    const int go = pages->answer ? pages->answer(int(pages->widths.size()), bitmap) : 1;
    L_FreeBitmap(bitmap);
    return go;
}

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

// Gives every test a visible owner window, clean dialog hooks and the page-size options. Tests
// that need more device options call Options again.
class TwainTest : public HeadlessTest {
  protected:
    void SetUp() override {
        // The base class goes first, since the window calls below need its headless environment.
        HeadlessTest::SetUp();
        TestResetDialogHooks();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "TwainTestOwner";
        RegisterClassA(&wc);
        owner_ = CreateWindowExA(0, "TwainTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                 300, 0, 0, 0, nullptr);
        // Without this, tests that set no options of their own would scan without the page-size
        // options.
        Options({});
    }
    void TearDown() override {
        TwainTestSetOptions(nullptr, 0);
        TestResetDialogHooks();
        HeadlessTest::TearDown();
    }
    // The page-size options plus the test's own.
    void Options(std::vector<const char *> more) {
        options_.assign(std::begin(kSaneTestPageOptions), std::end(kSaneTestPageOptions));
        options_.insert(options_.end(), more.begin(), more.end());
        // Names and values alternate in the list, so the count passed on is half its length:
        // source and Flatbed make one option. The list is a member so that the array stays in
        // place after this call returns.
        TwainTestSetOptions(options_.data(), int(options_.size() / 2));
    }
    // Runs one acquisition with CollectPage and returns its status; the pages themselves are known
    // only through what the callback recorded.
    int Acquire(Pages *pages) {
        KitBitmap bitmap{};
        const int status = L_TwainAcquireExt(owner_, &bitmap, 3, CollectPage, pages);
        L_FreeBitmap(&bitmap);
        return status;
    }
    HWND owner_ = 0;
    std::vector<const char *> options_;
};

// Reads the names back from the list box itself, so it sees what a user would. If the count fails
// it is negative, the loop does not run and the list is empty.
std::vector<std::string> ListedSources(HWND dlg) {
    std::vector<std::string> out;
    const LRESULT n = SendDlgItemMessageA(dlg, kKitScannerListId, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++) {
        // LB_GETTEXT is given no buffer size, so this must be longer than any device name listed.
        char text[256] = {};
        SendDlgItemMessageA(dlg, kKitScannerListId, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

TEST_F(TwainTest, SelectDialogListsTheTestDevicesAndKeepsTheChoice) {
    std::vector<std::string> listed;
    // The function runs while the dialog is open. It picks the second entry and sends the OK
    // command itself, and the success expected below shows that this ended the dialog and not the
    // queued Cancel.
    TestQueueDialogAnswer(kKitScannerSelectTemplate, IDCANCEL, [&](HWND dlg) {
        listed = ListedSources(dlg);
        SendDlgItemMessageA(dlg, kKitScannerListId, LB_SETCURSEL, 1, 0);
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(L_TwainSelect(owner_), KIT_SUCCESS);
    EXPECT_EQ(listed, (std::vector<std::string>{"Noname frontend-tester (test:0)",
                                                "Noname frontend-tester (test:1)"}));

    // Opened again, the kept choice is the one selected; Cancel keeps it.
    LRESULT selected = -1;
    // This one only reads the selection, so the queued Cancel closes the dialog and the call
    // reports an abort.
    TestQueueDialogAnswer(kKitScannerSelectTemplate, IDCANCEL, [&](HWND dlg) {
        selected = SendDlgItemMessageA(dlg, kKitScannerListId, LB_GETCURSEL, 0, 0);
    });
    EXPECT_EQ(L_TwainSelect(owner_), KIT_ERR_USER_ABORT);
    EXPECT_EQ(selected, 1);
    // Opened a third time, to show that the Cancel before it did not lose the choice.
    TestQueueDialogAnswer(kKitScannerSelectTemplate, IDCANCEL, [&](HWND dlg) {
        selected = SendDlgItemMessageA(dlg, kKitScannerListId, LB_GETCURSEL, 0, 0);
    });
    L_TwainSelect(owner_);
    EXPECT_EQ(selected, 1);

    // The chosen scanner scans, from its feeder.
    Pages pages;
    // No source option is set, so the scan uses the feeder and its ten pages arrive.
    EXPECT_EQ(Acquire(&pages), KIT_SUCCESS);
    EXPECT_EQ(pages.widths.size(), 10u);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(TwainTest, FlatbedScanHandsOverOnePageWithTheOwnerDisabledMeanwhile) {
    Options({"source", "Flatbed"});
    Pages pages;
    bool ownerEnabledDuringScan = true;
    bool progressShown = false;
    // Window states are noted from inside the callback, because the owner is enabled again and the
    // box is gone once Acquire returns.
    pages.answer = [&](int, KitBitmap *) {
        ownerEnabledDuringScan = IsWindowEnabled(owner_) != FALSE;
        HWND progress = FindWindowA(nullptr, "Scanning");
        progressShown = progress && IsWindowVisible(progress);
        return 1;
    };
    EXPECT_EQ(Acquire(&pages), KIT_SUCCESS);
    ASSERT_EQ(pages.widths.size(), 1u);
    // The size follows from the page-size options that the fixture sets for every scan.
    EXPECT_EQ(pages.widths[0], 157);
    EXPECT_EQ(pages.heights[0], 196);
    EXPECT_EQ(pages.firstPixels[0], 0u); // the backend's solid black
    EXPECT_EQ(TwainTestPagesDelivered(), 1);
    EXPECT_FALSE(ownerEnabledDuringScan);
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(FindWindowA(nullptr, "Scanning"), HWND(0));
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(TwainTest, FeederScanHandsOverPagesUntilTheFeederIsEmptyOrTheCallbackStops) {
    Pages all;
    EXPECT_EQ(Acquire(&all), KIT_SUCCESS);
    EXPECT_EQ(all.widths.size(), 10u); // the backend's feeder holds ten
    EXPECT_EQ(TestMessageBoxCount(), 0);

    Pages three;
    // Answers 1, 1 and 0, so the third page is still handed over before the scan stops. Stopping
    // this way counts as success, unlike Cancel in the progress box.
    three.answer = [](int page, KitBitmap *) { return page < 3 ? 1 : 0; };
    EXPECT_EQ(Acquire(&three), KIT_SUCCESS);
    EXPECT_EQ(three.widths.size(), 3u);
}

TEST_F(TwainTest, PagesTheCallbackKeepsAreFreedBeforeTheNext) {
    int pages = 0;
    HGLOBAL previous = 0;
    bool previousFreed = true;
    // The callback is a plain function pointer, so the lambda may capture nothing and its state
    // travels through the user pointer. Unlike CollectPage it does not free the page, which leaves
    // that to the layer.
    auto keep = [](KitBitmap *bitmap, void *user) {
        auto *state = static_cast<std::tuple<int *, HGLOBAL *, bool *> *>(user);
        auto [count, prev, freed] = *state;
        // A size of 0 tells that the previous page's handle has been freed by the time the next
        // page arrives. The first call has no previous page and skips the check.
        if (*prev && GlobalSize(*prev) != 0)
            *freed = false;
        *prev = bitmap->pixels;
        // Asks for more after pages 1 to 3 and stops at the fourth.
        return ++*count < 4 ? 1 : 0;
    };
    std::tuple<int *, HGLOBAL *, bool *> state{&pages, &previous, &previousFreed};
    KitBitmap bitmap{};
    EXPECT_EQ(L_TwainAcquireExt(owner_, &bitmap, 3, keep, &state), KIT_SUCCESS);
    EXPECT_EQ(pages, 4);
    EXPECT_TRUE(previousFreed);
    // The last page stays the caller's.
    EXPECT_EQ(bitmap.pixels, previous);
    EXPECT_GT(GlobalSize(bitmap.pixels), 0u);
    L_FreeBitmap(&bitmap);
}

TEST_F(TwainTest, CancelInTheProgressBoxEndsTheScan) {
    Pages pages;
    pages.answer = [](int page, KitBitmap *) {
        // The click comes during the second page and the callback still asks to go on, so only the
        // button can be what ends the scan. The status is then an abort, and no third page
        // arrives.
        if (page == 2) {
            // A click on the box's Cancel button, while the owner is disabled.
            RECT r{};
            GetWindowRect(GetDlgItem(FindWindowA(nullptr, "Scanning"), IDCANCEL), &r);
            // GetWindowRect gives screen coordinates, so the middle of the button can be clicked
            // directly.
            TestClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        return 1;
    };
    EXPECT_EQ(Acquire(&pages), KIT_ERR_USER_ABORT);
    EXPECT_EQ(pages.widths.size(), 2u);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(TwainTest, CallsWhileAnAcquisitionRunsAreRefused) {
    Pages pages;
    int nestedAcquire = 0, nestedSelect = 0;
    pages.answer = [&](int, KitBitmap *) {
        Pages inner;
        KitBitmap other{};
        // Both calls are made from inside the running acquisition and their results are checked
        // after it ends. No dialog answer is queued, since a refused selection must not open its
        // dialog.
        nestedAcquire = L_TwainAcquireExt(owner_, &other, 3, CollectPage, &inner);
        nestedSelect = L_TwainSelect(owner_);
        // One page is enough, and the outer scan must still end with success after the two
        // refusals.
        return 0;
    };
    EXPECT_EQ(Acquire(&pages), KIT_SUCCESS);
    EXPECT_EQ(nestedAcquire, KIT_ERR_TWAIN_BUSY);
    EXPECT_EQ(nestedSelect, KIT_ERR_TWAIN_BUSY);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

// Every form of page the backend sends: its size and its first pixel.
struct FormCase {
    const char *name;
    std::vector<const char *> options;
    int width, height; // height 0: not announced, any
    // Packed as CollectPage does it, blue in the low byte. Black and white read the same in either
    // byte order.
    uint32_t firstPixel;
};

class TwainPageFormTest : public TwainTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(TwainPageFormTest, ArrivesAsA24BitPicture) {
    const FormCase &c = GetParam();
    std::vector<const char *> options = {"source", "Flatbed"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    Options(options);
    Pages pages;
    EXPECT_EQ(Acquire(&pages), KIT_SUCCESS);
    // Must hold before the first page is looked at, because the vectors are empty when the scan
    // failed.
    ASSERT_GE(pages.widths.size(), 1u);
    EXPECT_EQ(pages.widths[0], c.width);
    if (c.height)
        EXPECT_EQ(pages.heights[0], c.height);
    else
        EXPECT_GT(pages.heights[0], 0);
    EXPECT_EQ(pages.firstPixels[0], c.firstPixel);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

// Most rows keep the page of 157 by 196 and change depth, mode or picture. Losing 7 pixels per
// line leaves 157 - 7 = 150, and the hand scanner has its own width and no height in advance. The
// names go to googletest unchanged, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, TwainPageFormTest,
    ::testing::Values(
        FormCase{"Grey8", {}, 157, 196, 0},
        FormCase{"Grey8White", {"test-picture", "Solid white"}, 157, 196, 0xFFFFFF},
        FormCase{"Grey1", {"depth", "1"}, 157, 196, 0},
        FormCase{"Grey1White", {"depth", "1", "test-picture", "Solid white"}, 157, 196, 0xFFFFFF},
        FormCase{"Grey16White", {"depth", "16", "test-picture", "Solid white"}, 157, 196, 0xFFFFFF},
        FormCase{"Colour8White", {"mode", "Color", "test-picture", "Solid white"}, 157, 196, 0xFFFFFF},
        FormCase{"Colour1White",
                 {"mode", "Color", "depth", "1", "test-picture", "Solid white"},
                 157,
                 196,
                 0xFFFFFF},
        FormCase{"Colour16", {"mode", "Color", "depth", "16"}, 157, 196, 0},
        FormCase{"ThreePass", {"mode", "Color", "three-pass", "1"}, 157, 196, 0},
        FormCase{"HandScanner", {"hand-scanner", "1"}, 216, 0, 0},
        FormCase{"PixelsLostAtLineEnds", {"ppl-loss", "7"}, 150, 196, 0}),
    [](const ::testing::TestParamInfo<FormCase> &info) { return std::string(info.param.name); });

// (The test backend itself loses memory when a three-pass page of any picture but black or
// the grid is read from its flatbed, so those are the pictures used.)
TEST_F(TwainTest, ThreeColourPassesMakeTheSamePictureAsOne) {
    Pages one, three;
    Options({"source", "Flatbed", "mode", "Color", "test-picture", "Grid"});
    EXPECT_EQ(Acquire(&one), KIT_SUCCESS);
    // The same settings as the first scan apart from the three passes, so any difference in the
    // hash comes from joining the colours.
    Options({"source", "Flatbed", "mode", "Color", "three-pass", "1", "test-picture", "Grid"});
    EXPECT_EQ(Acquire(&three), KIT_SUCCESS);
    ASSERT_EQ(one.hashes.size(), 1u);
    ASSERT_EQ(three.hashes.size(), 1u);
    EXPECT_EQ(one.hashes[0], three.hashes[0]);
    // The hash takes in pixel bytes only, not the dimensions, so the sizes are compared
    // separately.
    EXPECT_EQ(one.widths, three.widths);
    EXPECT_EQ(one.heights, three.heights);
}

// Device errors are said plainly, in the layer's own box.
struct ErrorCase {
    const char *name;
    const char *status;
    const char *said;
};

class TwainDeviceErrorTest : public TwainTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(TwainDeviceErrorTest, IsSaidInAMessageBox) {
    Options({"source", "Flatbed", "read-return-value", GetParam().status});
    // Queued first, because the box opens inside Acquire and the call cannot return until it is
    // answered.
    TestQueueMessageBoxAnswer(IDOK);
    Pages pages;
    EXPECT_EQ(Acquire(&pages), KIT_ERR_TWAIN_IO);
    // The device fails on reading, so the callback must never have been called with a partial
    // page.
    EXPECT_TRUE(pages.widths.empty());
    ASSERT_EQ(TestMessageBoxCount(), 1);
    const MessageBoxRecord box = TestLastMessageBox();
    EXPECT_EQ(box.caption, "Scanner");
    EXPECT_NE(box.text.find("The scanner stopped with an error."), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(GetParam().said), std::string::npos) << box.text;
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, TwainDeviceErrorTest,
    ::testing::Values(ErrorCase{"IoError", "SANE_STATUS_IO_ERROR", "Error during device I/O"},
                      ErrorCase{"Jammed", "SANE_STATUS_JAMMED", "jammed"},
                      ErrorCase{"CoverOpen", "SANE_STATUS_COVER_OPEN", "cover"}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

TEST_F(TwainTest, AScannerThatCannotBeOpenedIsSaidPlainly) {
    TwainTestChooseSource("test:7"); // gone since it was chosen
    TestQueueMessageBoxAnswer(IDOK);
    Pages pages;
    EXPECT_EQ(Acquire(&pages), KIT_ERR_TWAIN_OPEN);
    // Done before the ASSERT below, which could leave the test early and skip it.
    TwainTestChooseSource("");
    EXPECT_TRUE(pages.widths.empty());
    ASSERT_EQ(TestMessageBoxCount(), 1);
    // A search from the end limited to position 0 tests for a prefix, so what follows the first
    // line of the message may vary.
    EXPECT_EQ(TestLastMessageBox().text.rfind("The scanner \"test:7\" could not be opened.\n", 0), 0u)
        << TestLastMessageBox().text;
    EXPECT_EQ(TestLastMessageBox().caption, "Scanner");
}

TEST_F(TwainTest, APageEndingBeforeItsAnnouncedSizeIsRefusedPlainly) {
    // The device reports the end of data when first read, so the page holds fewer bytes than its
    // announced size. That is reported as corrupt, not as a device error.
    Options({"source", "Flatbed", "read-return-value", "SANE_STATUS_EOF"});
    TestQueueMessageBoxAnswer(IDOK);
    Pages pages;
    EXPECT_EQ(Acquire(&pages), KIT_ERR_CORRUPT);
    EXPECT_TRUE(pages.widths.empty());
    ASSERT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text,
              "The scanner sent a page that cannot be read: its size does not match the data sent.");
}

// ---- A machine without scanners ----------------------------------------------------------------

TEST(TwainNoDeviceTest, NoScannerIsSaidPlainly) {
    const std::string mark = kSaneFolder + "/child-passed";
    std::vector<std::string> env;
    for (char **e = environ; *e; e++)
        if (std::strncmp(*e, "SANE_CONFIG_DIR=", 16) != 0)
            env.push_back(*e);
    env.push_back("TAVIREX_SANE_NO_DEVICES=1");
    env.push_back("TAVIREX_SANE_CHILD_MARK=" + mark);
    // Pointers are taken only once env is complete, because adding a string could move the others
    // and leave the pointers dangling.
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    // posix_spawn finds the end of the environment by this null entry.
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    // Runs just the one test in the child. Its DISABLED_ prefix keeps it out of ordinary runs,
    // which is why the next argument is needed as well.
    char filter[] = "--gtest_filter=TwainNoDeviceTest.DISABLED_InChildProcess";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char *argv[] = {self, filter, disabled, nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()), 0);
    // A child that hangs is stopped after a minute rather than holding the suite.
    int status = 0;
    pid_t ended = 0;
    // Looks every 10 ms, at most 6000 times, which makes the 60 seconds. waitpid gives 0 while the
    // child still runs; the child's id or -1 ends the loop.
    for (int waited = 0; waited < 6000 && (ended = waitpid(pid, &status, WNOHANG)) == 0; waited++)
        usleep(10000);
    if (ended == 0) {
        kill(pid, SIGKILL);
        // Collects the killed child, so it does not stay behind as a zombie.
        waitpid(pid, &status, 0);
        FAIL() << "the child did not end";
    }
    ASSERT_EQ(ended, pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The exit status alone is not enough, as googletest also returns 0 when the filter matches no
    // test. The mark shows that the body ran to its end.
    std::ifstream in(mark);
    std::string passed;
    std::getline(in, passed);
    EXPECT_EQ(passed, "passed");
}

// Run by the test above in a child whose SANE configuration names no backend.
TEST(TwainNoDeviceTest, DISABLED_InChildProcess) {
    const char *mark = std::getenv("TAVIREX_SANE_CHILD_MARK");
    ASSERT_NE(mark, nullptr);
    // This test has no fixture, so it starts the headless environment itself and stops it at the
    // end.
    TestStartHeadless();
    TestResetDialogHooks();
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(L_TwainSelect(0), KIT_ERR_TWAIN_NO_SOURCE);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_NE(TestLastMessageBox().text.find("No scanner was found."), std::string::npos);
    TestQueueMessageBoxAnswer(IDOK);
    Pages pages;
    KitBitmap bitmap{};
    EXPECT_EQ(L_TwainAcquireExt(0, &bitmap, 3, CollectPage, &pages), KIT_ERR_TWAIN_NO_SOURCE);
    EXPECT_TRUE(pages.widths.empty());
    // The box count runs on from the selection above, so 2 means that the acquisition showed
    // exactly one more.
    EXPECT_EQ(TestMessageBoxCount(), 2);
    EXPECT_NE(TestLastMessageBox().text.find("No scanner was found."), std::string::npos);
    EXPECT_EQ(TestLastMessageBox().caption, "Scanner");
    TestStop();
    // Written only when no check has failed; otherwise the parent finds no passing line.
    if (!HasFailure())
        std::ofstream(mark) << "passed\n";
}

// ---- Pages without a device ------------------------------------------------------------------

ScanFrame Frame(int format, int depth, int ppl, int bpl, int lines, const std::vector<uint8_t> &bytes) {
    ScanFrame f;
    f.format = format;
    f.depth = depth;
    f.pixelsPerLine = ppl;
    f.bytesPerLine = bpl;
    f.lines = lines;
    // The frame only points at the bytes, so the vector must outlive it. The tests below therefore
    // keep their data in named variables.
    f.data = bytes.data();
    f.size = bytes.size();
    return f;
}

// Pixel x, y of a converted bitmap as 0x00RRGGBB.
uint32_t PixelAt(const KitBitmap &b, int x, int y) {
    const auto *p = static_cast<const uint8_t *>(GlobalLock(b.pixels));
    // Lines are bytesPerLine apart, which may be more than width * 3 because of padding.
    const uint8_t *px = p + size_t(y) * size_t(b.bytesPerLine) + size_t(x) * 3;
    // Memory holds blue, green, red, so the bytes are put together in reverse. This is the
    // opposite order to the first pixel kept by CollectPage.
    const uint32_t v = uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
    GlobalUnlock(b.pixels);
    return v;
}

TEST(ScanPageTest, SamplesBecomeBgrPixels) {
    struct Case {
        const char *name;
        ScanFrame frame;
        int width, height;
        uint32_t expect[2]; // pixels (0,0) and (1,0)
    };
    // Two pixels need one byte, so the second byte of each line is padding. A set bit is black in
    // 1-bit grey, which makes 0x80 black then white.
    const std::vector<uint8_t> grey1 = {0x80, 0x00, 0x40, 0x00}; // 2 lines of 2 bytes: black, white...
    const std::vector<uint8_t> grey8 = {0x10, 0x20};
    // Copied as they lie in memory, since 16-bit samples are in host order. The high byte becomes
    // the level: 0x1234 gives 0x12 and 0xABCD gives 0xAB.
    const uint16_t g16[2] = {0x1234, 0xABCD};
    std::vector<uint8_t> grey16(4);
    std::memcpy(grey16.data(), g16, 4);
    const std::vector<uint8_t> rgb8 = {1, 2, 3, 4, 5, 6, 0xEE}; // one padding byte
    // In colour a set bit means full intensity, the other way round from 1-bit grey. The six bits
    // in use are 101 and 000, so magenta, then black.
    const std::vector<uint8_t> rgb1 = {0xA0};                   // R on, G off, B on; then 0
    // Passed with -1 lines, meaning not known in advance. The height comes from the data: 5 bytes
    // at 2 per line make 2 lines, and the odd byte is dropped.
    const std::vector<uint8_t> hand = {7, 8, 9, 10, 11};        // two lines of 2 and a partial one
    const Case cases[] = {
        {"grey1", Frame(kScanFrameGray, 1, 2, 2, 2, grey1), 2, 2, {0x000000, 0xFFFFFF}},
        {"grey8", Frame(kScanFrameGray, 8, 2, 2, 1, grey8), 2, 1, {0x101010, 0x202020}},
        {"grey16", Frame(kScanFrameGray, 16, 2, 4, 1, grey16), 2, 1, {0x121212, 0xABABAB}},
        {"rgb8", Frame(kScanFrameRgb, 8, 2, 7, 1, rgb8), 2, 1, {0x010203, 0x040506}},
        {"rgb1", Frame(kScanFrameRgb, 1, 2, 1, 1, rgb1), 2, 1, {0xFF00FF, 0x000000}},
        {"unknownLines", Frame(kScanFrameGray, 8, 2, 2, -1, hand), 2, 2, {0x070707, 0x080808}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KitBitmap b{};
        ASSERT_EQ(ScanFramesToBitmap(&c.frame, 1, &b), KIT_SUCCESS);
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.height, c.height);
        EXPECT_EQ(b.bitsPerPixel, 24);
        // Lines of the bitmap are padded to 4 bytes, so two pixels take 8 bytes and not 6.
        EXPECT_EQ(b.bytesPerLine % 4, 0);
        EXPECT_EQ(PixelAt(b, 0, 0), c.expect[0]);
        EXPECT_EQ(PixelAt(b, 1, 0), c.expect[1]);
        L_FreeBitmap(&b);
    }
}

TEST(ScanPageTest, ThreeColourFramesComeTogetherInAnyOrder) {
    const std::vector<uint8_t> red = {0x11, 0x12}, green = {0x21, 0x22}, blue = {0x31, 0x32};
    // Passed as blue, red, green, so the result is right only if each frame is placed by its kind
    // and not by its position.
    const ScanFrame frames[3] = {Frame(kScanFrameBlue, 8, 2, 2, 1, blue),
                                 Frame(kScanFrameRed, 8, 2, 2, 1, red),
                                 Frame(kScanFrameGreen, 8, 2, 2, 1, green)};
    KitBitmap b{};
    ASSERT_EQ(ScanFramesToBitmap(frames, 3, &b), KIT_SUCCESS);
    EXPECT_EQ(PixelAt(b, 0, 0), 0x112131u);
    EXPECT_EQ(PixelAt(b, 1, 0), 0x122232u);
    L_FreeBitmap(&b);
}

// Each row breaks one rule and names the status expected for it, so a refusal for the wrong reason
// fails as well.
TEST(ScanPageTest, PagesThatContradictThemselvesAreRefused) {
    const std::vector<uint8_t> four(4, 0), three(3, 0), two(2, 0), none;
    struct Case {
        const char *name;
        std::vector<ScanFrame> frames;
        int status;
    };
    // The frame for two RGB pixels, for instance, gives 5 bytes per line where 6 are needed. Only
    // -1 means an unknown height, so -5 is refused. The oversized frames carry just two bytes yet
    // must be reported as too large, so the size limit has to be tested before the byte count.
    const Case cases[] = {
        {"fewer bytes than announced", {Frame(kScanFrameGray, 8, 2, 2, 2, three)}, KIT_ERR_CORRUPT},
        {"more bytes than announced", {Frame(kScanFrameGray, 8, 2, 2, 1, three)}, KIT_ERR_CORRUPT},
        {"line shorter than its pixels", {Frame(kScanFrameRgb, 8, 2, 5, 1, four)}, KIT_ERR_CORRUPT},
        {"no whole line", {Frame(kScanFrameGray, 8, 4, 4, -1, three)}, KIT_ERR_CORRUPT},
        {"no bytes", {Frame(kScanFrameGray, 8, 1, 1, -1, none)}, KIT_ERR_CORRUPT},
        {"zero lines", {Frame(kScanFrameGray, 8, 2, 2, 0, none)}, KIT_ERR_CORRUPT},
        {"negative lines", {Frame(kScanFrameGray, 8, 2, 2, -5, four)}, KIT_ERR_CORRUPT},
        {"zero pixels", {Frame(kScanFrameGray, 8, 0, 2, 1, two)}, KIT_ERR_CORRUPT},
        {"depth 4", {Frame(kScanFrameGray, 4, 4, 2, 1, two)}, KIT_ERR_FORMAT_UNSUPPORTED},
        {"unknown frame kind", {Frame(5, 8, 2, 2, 1, two)}, KIT_ERR_FORMAT_UNSUPPORTED},
        {"one colour alone", {Frame(kScanFrameRed, 8, 2, 2, 1, two)}, KIT_ERR_FORMAT_UNSUPPORTED},
        {"too wide", {Frame(kScanFrameGray, 8, kKitMaxSide + 1, kKitMaxSide + 1, 1, two)}, KIT_ERR_TOO_LARGE},
        {"too many lines", {Frame(kScanFrameGray, 8, 2, 2, kKitMaxSide + 1, two)}, KIT_ERR_TOO_LARGE},
        {"colour twice",
         {Frame(kScanFrameRed, 8, 2, 2, 1, two), Frame(kScanFrameRed, 8, 2, 2, 1, two),
          Frame(kScanFrameBlue, 8, 2, 2, 1, two)},
         KIT_ERR_CORRUPT},
        {"colours of different widths",
         {Frame(kScanFrameRed, 8, 2, 2, 1, two), Frame(kScanFrameGreen, 8, 1, 2, 1, two),
          Frame(kScanFrameBlue, 8, 2, 2, 1, two)},
         KIT_ERR_CORRUPT},
        {"colours of different heights",
         {Frame(kScanFrameRed, 8, 2, 2, 1, two), Frame(kScanFrameGreen, 8, 2, 2, 2, four),
          Frame(kScanFrameBlue, 8, 2, 2, 1, two)},
         KIT_ERR_CORRUPT},
        {"grey among colours",
         {Frame(kScanFrameRed, 8, 2, 2, 1, two), Frame(kScanFrameGray, 8, 2, 2, 1, two),
          Frame(kScanFrameBlue, 8, 2, 2, 1, two)},
         KIT_ERR_FORMAT_UNSUPPORTED},
        {"two frames",
         {Frame(kScanFrameRed, 8, 2, 2, 1, two), Frame(kScanFrameBlue, 8, 2, 2, 1, two)},
         KIT_ERR_BAD_ARGUMENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KitBitmap b{};
        // A recognisable value, to show that a refused page leaves the caller's bitmap untouched.
        b.width = 77; // left as it was
        EXPECT_EQ(ScanFramesToBitmap(c.frames.data(), int(c.frames.size()), &b), c.status);
        EXPECT_EQ(b.width, 77);
        EXPECT_EQ(b.pixels, HGLOBAL(0));
    }
}

} // namespace
