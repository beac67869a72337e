// The top-level windows of the user's other running copies: what this copy lists of its
// own, and what FindWindowA sees of the others, alive, crashed or with a recycled id.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/settings.h"
#include "tests/platform/user/window_list_util.h"
#include "tests/platform/user/window_test_util.h"

using namespace wintest;

namespace {

// Checks the file in the runtime folder that lists a copy's top-level windows, and how FindWindowA
// uses the files of other copies. OwnList reads the file of this process. Another copy is played
// by writing a file under the id of the parent process, which is alive during the test, with its
// start stamp. Such a list yields windows only if id, stamp and display scope all fit. Tests
// remove the lists they write, since a leftover one would still be found by later lookups in that
// folder.
class WindowRegistry : public WindowTest {
  protected:
    std::string Folder() { return plat::Settings().runtimeDir; }
    // Returns an empty string when there is no file, so a missing list and an empty one look alike
    // here; ListExists tells them apart.
    std::string OwnList() {
        std::string text;
        FILE *f = std::fopen(winlist::ListPath(Folder(), getpid()).c_str(), "rb");
        if (!f)
            return text;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
        return text;
    }
};

TEST_F(WindowRegistry, TopLevelWindowsAreListedWithTitlesAndLeaveTheListWhenDestroyed) {
    ASSERT_FALSE(Folder().empty());
    std::string cls = Class();
    HWND top = Top(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    HWND child =
        CreateWindowExA(0, cls.c_str(), "inner", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 0, 0, nullptr);
    ASSERT_NE(child, 0u);
    std::string list = OwnList();
    EXPECT_NE(list.find(cls + "\t"), std::string::npos) << list;
    EXPECT_EQ(list.find("inner"), std::string::npos) << "child windows are not top-level: " << list;

    // A tab divides class from title in the file, so a tab inside the title has to be written as a
    // backslash and a t, or the line could not be split again.
    SetWindowTextA(top, "Renamed\tcopy");
    list = OwnList();
    EXPECT_NE(list.find(cls + "\tRenamed\\tcopy\n"), std::string::npos) << list;

    DestroyWindow(top);
    EXPECT_FALSE(winlist::ListExists(Folder(), getpid())) << "no top-level window, no list";
}

TEST_F(WindowRegistry, TheListGoesWhenTheLayerStops) {
    // The test makes and removes this folder itself, so it can still look inside after the layer
    // has shut down.
    std::string folder = Folder() + "-kept";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    TestStop();
    TestOptions opt;
    opt.runtimeDir = folder;
    TestStartHeadless(opt);
    HWND top = Top(Class(), WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(top, 0u);
    EXPECT_TRUE(winlist::ListExists(folder, getpid()));
    // Shutting down with the window alive shows that the list is removed by the shutdown itself
    // and not by DestroyWindow.
    PlatShutdown(); // the windows are still there
    EXPECT_FALSE(winlist::ListExists(folder, getpid()));
    // The layer is brought up again so that TestStop has one to stop; the last line then leaves
    // the fixture a running headless layer, as it had at the start.
    PlatInit();
    TestStop();
    rmdir(folder.c_str());
    TestStartHeadless();
}

TEST_F(WindowRegistry, FindWindowSeesOnlyLiveCopiesAndForgetsTheOthers) {
    int live = winlist::LiveOtherProcess();
    unsigned long long stamp = plat::ProcessStartStamp(live);
    ASSERT_NE(stamp, 0u);
    // An ended process keeps its id until it is reaped, and this case writes the process's own
    // stamp into the list. An id that still exists is therefore not enough to count as a running
    // copy. It is reaped only after the loop, so the id stays taken throughout.
    int unreaped = winlist::UnreapedProcess();
    struct Case {
        const char *name;
        int pid;
        unsigned long long stamp;
        bool found;
    } cases[] = {
        {"running copy", live, stamp, true},
        {"process id taken by another process", live, stamp + 1, false},
        {"crashed copy", winlist::EndedProcess(), stamp, false},
        {"killed copy not yet collected", unreaped, plat::ProcessStartStamp(unreaped), false},
    };
    for (const Case &c : cases) {
        ASSERT_GT(c.pid, 0) << c.name;
        ASSERT_TRUE(
            winlist::WriteList(Folder(), c.pid, c.stamp, {{"OtherMain", "Orvane Tavirex"}, {"Panel", ""}}))
            << c.name;
        // Class and title match without regard to case, and a null title matches any window of the
        // class.
        HWND h = FindWindowA("othermain", nullptr);
        EXPECT_EQ(h != 0, c.found) << c.name;
        EXPECT_EQ(FindWindowA("OtherMain", "ORVANE TAVIREX") != 0, c.found) << c.name;
        EXPECT_EQ(FindWindowA("OtherMain", "another title"), 0u) << c.name;
        EXPECT_EQ(FindWindowA("NoSuchClass", nullptr), 0u) << c.name;
        // This has to follow the lookups, because FindWindowA is what drops the list of a dead
        // copy.
        EXPECT_EQ(winlist::ListExists(Folder(), c.pid), c.found) << c.name << ": a dead list is removed";
        if (h) {
            EXPECT_GT(h, 1024u);
            EXPECT_FALSE(IsWindow(h)) << "another copy's window is not this copy's to use";
            EXPECT_FALSE(SetForegroundWindow(h));
            EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        }
        // Clears the list of the live process, so the next case's lookups meet only their own
        // list. For a dead copy the file is already gone and the call just fails.
        std::remove(winlist::ListPath(Folder(), c.pid).c_str());
    }
    winlist::Reap(unreaped);
}

// Headless wins over any display. Otherwise the X display comes first, cut before its screen
// number, so ":7.0" and ":7" give the same scope. An empty display counts as unset and gives way
// to the Wayland name, and with neither the scope is "headless".
TEST(CopyScope, IsTheXDisplayWithoutItsScreenOrHeadless) {
    struct Case {
        bool headless;
        const char *display, *wayland, *scope;
    } cases[] = {
        {true, ":7", nullptr, "headless"},     {false, ":7", nullptr, ":7"},
        {false, ":7.0", nullptr, ":7"},        {false, "host:3.1", nullptr, "host:3"},
        {false, "", "wayland-0", "wayland-0"}, {false, ":1", "wayland-0", ":1"},
        {false, nullptr, nullptr, "headless"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::CopyScope(c.headless, c.display, c.wayland), c.scope)
            << (c.display ? c.display : "-") << (c.headless ? " headless" : "");
}

TEST_F(WindowRegistry, OnlyCopiesOnTheSameDisplayAreSeen) {
    // This copy runs headless; the other copy's list names where it runs.
    std::string cls = Class();
    // A copy has a list only while it has a top-level window, so one is needed to read the scope
    // line.
    HWND mine = Top(cls, WS_POPUP, 0, 0, 10, 10);
    EXPECT_NE(OwnList().find("\nscope headless\n"), std::string::npos) << OwnList();
    DestroyWindow(mine);
    int live = winlist::LiveOtherProcess();
    struct Case {
        const char *scope; // null: a list that names no display
        bool seen;
    } cases[] = {{":7", false}, {"wayland-0", false}, {"headless", true}, {nullptr, true}};
    // A list with another scope, such as ":7" against this copy's "headless", is passed over but
    // kept, unlike that of a dead copy. A list without a scope matches.
    for (const Case &c : cases) {
        ASSERT_TRUE(
            winlist::WriteList(Folder(), live, plat::ProcessStartStamp(live), {{cls, "other"}}, c.scope));
        EXPECT_EQ(FindWindowA(cls.c_str(), nullptr) != 0, c.seen) << (c.scope ? c.scope : "no scope");
        EXPECT_TRUE(winlist::ListExists(Folder(), live)) << "a live copy's list stays";
        std::remove(winlist::ListPath(Folder(), live).c_str());
    }
}

TEST_F(WindowRegistry, ALeavingCopySaysWhichCopyRunsAndWhere) {
    std::string cls = Class();
    int live = winlist::LiveOtherProcess();
    ASSERT_TRUE(winlist::WriteList(Folder(), live, plat::ProcessStartStamp(live), {{cls, "Orvane Tavirex"}},
                                   "headless"));
    HWND other = FindWindowA(cls.c_str(), nullptr);
    ASSERT_NE(other, 0u);
    int pid = 0;
    std::string scope;
    // The handle from FindWindowA leads back to the process id and scope of the list it came from.
    ASSERT_TRUE(plat::ForeignWindowCopy(other, pid, scope));
    EXPECT_EQ(pid, live);
    EXPECT_EQ(scope, "headless");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(SayAnotherCopyRuns(other));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("another copy is already running headless (process " + std::to_string(live) + ")"),
              std::string::npos)
        << said;
    // Handles that are not another copy's window say nothing.
    HWND mine = Top(cls, WS_POPUP, 0, 0, 10, 10);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SayAnotherCopyRuns(mine));
    EXPECT_FALSE(SayAnotherCopyRuns(0));
    // The list holds one window, so the next handle value belongs to no known window.
    EXPECT_FALSE(SayAnotherCopyRuns(other + 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::remove(winlist::ListPath(Folder(), live).c_str());
}

TEST_F(WindowRegistry, OwnWindowsComeFirstAndOtherFoldersStayOutOfSight) {
    std::string cls = Class();
    int live = winlist::LiveOtherProcess();
    ASSERT_TRUE(winlist::WriteList(Folder(), live, plat::ProcessStartStamp(live), {{cls, "there"}}));
    HWND mine = Top(cls, WS_POPUP, 0, 0, 10, 10);
    // Both copies have a window of this class here. Once this copy's own is destroyed, the same
    // lookup falls through to the listed one.
    EXPECT_EQ(FindWindowA(cls.c_str(), nullptr), mine);
    DestroyWindow(mine);
    EXPECT_NE(FindWindowA(cls.c_str(), nullptr), 0u);
    // Another runtime folder (another test process, another user) holds other copies.
    std::string saved = Folder();
    TestStop();
    TestStartHeadless();
    EXPECT_NE(Folder(), saved);
    EXPECT_EQ(FindWindowA(cls.c_str(), nullptr), 0u);
    // The list must go first, since rmdir removes only an empty folder.
    std::remove(winlist::ListPath(saved, live).c_str());
    rmdir(saved.c_str());
}

} // namespace
