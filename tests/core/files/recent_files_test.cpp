// The Recent Files submenu and SYS\RCNT.LST: order and identifiers after openings, the
// list file's 1024 bytes, and what a long path or a damaged list does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/document/doc_file.h"
#include "core/shell/main_menu.h"
#include "core/shell/main_window.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"
#include "tests/case_names.h"
#include "tests/core/config_test_util.h"

namespace {

// The tests give a window the real main menu, fill its Recent Files submenu by opening paths or by
// loading RCNT.LST, and compare the items' texts and identifiers with what is expected. The menu
// runs from newest to oldest, while the file holds four slots of 256 bytes from oldest to newest.
// Saving and loading therefore each have to turn the order round. An identifier belongs to its
// entry and not to a position, so the expected numbers are often out of sequence.
struct Item {
    std::string text;
    UINT id;
    bool operator==(const Item &o) const { return text == o.text && id == o.id; }
};
// With this operator a failed comparison prints readable items such as A.EDT#121.
std::ostream &operator<<(std::ostream &os, const Item &i) {
    return os << i.text << "#" << i.id;
}

class RecentFiles : public ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        window_ = CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0,
                                  BuildMainMenu(), 0, nullptr);
        ASSERT_NE(window_, 0u);
        // SaveRecentFilesList and OpenRecentFileCommand are called without a window, unlike the
        // load and update calls, so the global has to be set too.
        MainWindow = window_;
    }
    void TearDown() override {
        // The global is cleared first, so it does not name a destroyed window.
        MainWindow = 0;
        DestroyWindow(window_);
        ProgramFolderTest::TearDown();
    }
    std::vector<Item> Items() const {
        std::vector<Item> items;
        HMENU menu = GetRecentFilesMenu(window_);
        for (int i = 0; i < GetMenuItemCount(menu); i++) {
            char text[512] = {};
            GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
            items.push_back({text, GetMenuItemID(menu, i)});
        }
        return items;
    }
    // The placeholder counts only when it is the sole item, has its own identifier and is grayed.
    bool ShowsNoneItem() const {
        HMENU menu = GetRecentFilesMenu(window_);
        return GetMenuItemCount(menu) == 1 && GetMenuItemID(menu, 0) == IDM_RECENT_NONE &&
               (GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    }
    HWND window_ = 0;
};

TEST_F(RecentFiles, FirstRunCreatesAnEmptyListAndKeepsTheNoneItem) {
    LoadRecentFilesMenu(window_);
    EXPECT_EQ(ReadBytes(Sys("RCNT.LST")), std::vector<uint8_t>(1024, 0));
    EXPECT_TRUE(ShowsNoneItem());
    // Saving while only the placeholder is shown must leave all the slots zero, so its text is not
    // stored as a path.
    SaveRecentFilesList();
    EXPECT_EQ(ReadBytes(Sys("RCNT.LST")), std::vector<uint8_t>(1024, 0));
}

// The opened paths are in order of opening, and the expected items run from the top of the menu
// down.
struct OpeningsCase {
    const char *name;
    std::vector<std::string> opened;
    std::vector<Item> expected;
};
// Identifiers are given out from 121 down to 118. After four openings A has 121, B 120, C 119 and
// D 118. The fifth drops A, and E takes the freed 121. Opening B again moves it to the top with
// its own 120. A path that differs only in letter case counts as the same entry: it keeps 121 and
// takes the new spelling.
const OpeningsCase kOpenings[] = {
    {"one file", {"A.EDT"}, {{"A.EDT", 121}}},
    {"five files keep the last four",
     {"A.EDT", "B.EDT", "C.EDT", "D.EDT", "E.EDT"},
     {{"E.EDT", 121}, {"D.EDT", 118}, {"C.EDT", 119}, {"B.EDT", 120}}},
    {"reopening moves to the top",
     {"A.EDT", "B.EDT", "C.EDT", "D.EDT", "E.EDT", "B.EDT"},
     {{"B.EDT", 120}, {"E.EDT", 121}, {"D.EDT", 118}, {"C.EDT", 119}}},
    {"letter case only replaces the entry",
     {"C:\\A.EDT", "X.EDT", "c:\\a.edt"},
     {{"c:\\a.edt", 121}, {"X.EDT", 120}}},
};

class RecentFileOpenings : public RecentFiles, public ::testing::WithParamInterface<OpeningsCase> {};

TEST_P(RecentFileOpenings, ListHasTheNewestFirstWithDistinctIds) {
    for (const std::string &path : GetParam().opened)
        UpdateRecentFilesMenu(window_, path.c_str());
    EXPECT_EQ(Items(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Config, RecentFileOpenings, ::testing::ValuesIn(kOpenings),
                         [](const auto &info) { return CaseName(info.param.name); });

// Builds the expected file. Each path starts at a multiple of 256, the rest stays zero, and an
// empty string leaves its slot empty. It takes at most four paths, each short enough to leave a
// zero at its slot's end.
std::vector<uint8_t> ListOf(const std::vector<std::string> &oldestFirst) {
    std::vector<uint8_t> bytes(1024, 0);
    for (size_t i = 0; i < oldestFirst.size(); i++)
        std::copy(oldestFirst[i].begin(), oldestFirst[i].end(), bytes.begin() + 256 * i);
    return bytes;
}

TEST_F(RecentFiles, SavedListHoldsTheOldestFirstAndLoadsBackInOrder) {
    UpdateRecentFilesMenu(window_, "C:\\WORK\\ONE.EDT");
    UpdateRecentFilesMenu(window_, "C:\\WORK\\TWO.EDT");
    SaveRecentFilesList();
    // Two entries fill the last two slots, with the empty ones in front.
    EXPECT_EQ(ReadBytes(Sys("RCNT.LST")), ListOf({"", "", "C:\\WORK\\ONE.EDT", "C:\\WORK\\TWO.EDT"}));

    // A new window with a fresh menu makes sure that the items checked below come from the file.
    // TearDown then destroys this second window.
    DestroyWindow(window_);
    window_ = CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, BuildMainMenu(), 0,
                              nullptr);
    MainWindow = window_;
    LoadRecentFilesMenu(window_);
    EXPECT_EQ(Items(), (std::vector<Item>{{"C:\\WORK\\TWO.EDT", 120}, {"C:\\WORK\\ONE.EDT", 121}}));
}

TEST_F(RecentFiles, PathLongerThanTheFileKeepsIsShownButNotSaved) {
    // The path has 3 + 200 + 4 = 207 characters. It would fit in 256 bytes, yet the save leaves
    // its slot zero, and the shorter path keeps the third slot instead of moving up.
    const std::string longPath = "C:\\" + std::string(200, 'L') + ".EDT";
    UpdateRecentFilesMenu(window_, "C:\\SHORT.EDT");
    UpdateRecentFilesMenu(window_, longPath.c_str());
    EXPECT_EQ(Items()[0].text, longPath);
    SaveRecentFilesList();
    EXPECT_EQ(ReadBytes(Sys("RCNT.LST")), ListOf({"", "", "C:\\SHORT.EDT", ""}));
}

TEST_F(RecentFiles, ListOfTheWrongSizeOrWithoutEndsLeavesTheNoneItem) {
    // The first list is too short. The second has the right size but no zero byte to end any path.
    for (std::vector<uint8_t> bytes : {std::vector<uint8_t>(1000, 0), std::vector<uint8_t>(1024, 'x')}) {
        WriteBytes(Sys("RCNT.LST"), bytes);
        LoadRecentFilesMenu(window_);
        EXPECT_TRUE(ShowsNoneItem());
        EXPECT_EQ(ReadBytes(Sys("RCNT.LST")), bytes) << "the list is only written at the close";
    }
}

TEST_F(RecentFiles, DocumentNotReplacedKeepsTheDocumentPath) {
    UpdateRecentFilesMenu(window_, "C:\\OTHER.EDT");
    std::strcpy(DocumentPath, "C:\\OPEN.EDT");
    // 121 is the identifier the first opened path gets. When that document does not replace the
    // open one, its path must not be left in DocumentPath.
    OpenRecentFileCommand(121);
    EXPECT_STREQ(DocumentPath, "C:\\OPEN.EDT");
    DocumentPath[0] = 0;
}

} // namespace
