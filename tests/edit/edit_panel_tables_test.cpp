// The button tables of the edit panels: every button inside its window, found by the hit
// test under its own id, with its own pictures in the program's menu-resource folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <strings.h>

#include "core/frame/panel_frame.h"
#include "edit/edit_panels.h"

namespace {

// The file of a name inside the built program's menu-resource folder, each part compared
// without case as the layer compares them; empty when there is none.
std::string FindInMenuRes(const std::string &name) {
    std::filesystem::path at = std::filesystem::path(TAVIREX_PROGRAM_FOLDER) / "SYS" / "MENURES";
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('\\', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        std::error_code ec;
        bool found = false;
        for (const auto &entry : std::filesystem::directory_iterator(at, ec)) {
            if (strcasecmp(entry.path().filename().c_str(), part.c_str()) == 0) {
                at = entry.path();
                found = true;
                break;
            }
        }
        if (!found)
            return {};
        start = end + 1;
    }
    return at.string();
}

class EditPanelTables : public ::testing::TestWithParam<int> {};

TEST_P(EditPanelTables, EveryButtonLiesInsideItsWindowAnswersToItsIdAndHasItsPictures) {
    const PanelButtonTableInfo *tables = nullptr;
    ASSERT_LT(GetParam(), GetEditPanelButtonTables(&tables));
    const PanelButtonTableInfo &t = tables[GetParam()];
    SCOPED_TRACE(t.panelClass);
    ASSERT_GT(t.count, 0);
    std::set<std::string> stems;
    for (int i = 0; i < t.count; i++) {
        const ButtonEntry &row = t.rows[i];
        SCOPED_TRACE(i);
        EXPECT_GE(row.x, 0);
        EXPECT_GE(row.y, 0);
        EXPECT_GT(row.width, 0);
        EXPECT_GT(row.height, 0);
        // The popup's buttons fill its client area, so a button may end on the window's edge.
        EXPECT_LE(row.x + row.width, t.windowWidth);
        EXPECT_LE(row.y + row.height, t.windowHeight);
        EXPECT_EQ(HitTestButtons(t.rows, row.x + row.width / 2, row.y + row.height / 2, t.count, t.firstId),
                  t.firstId + i);
        ASSERT_NE(t.pictureStems[i], nullptr);
        EXPECT_TRUE(stems.insert(t.pictureStems[i]).second) << t.pictureStems[i];
        // Buttons have normal, hover and pressed pictures; the tabs one picture each.
        const std::string stem = t.pictureStems[i];
        EXPECT_TRUE(!FindInMenuRes(stem + "N.BMP").empty() || !FindInMenuRes(stem + ".BMP").empty()) << stem;
    }
}

INSTANTIATE_TEST_SUITE_P(EditPanels, EditPanelTables, ::testing::Range(0, 5), [](const auto &info) {
    const PanelButtonTableInfo *tables = nullptr;
    GetEditPanelButtonTables(&tables);
    return std::string(tables[info.param].panelClass);
});

} // namespace
