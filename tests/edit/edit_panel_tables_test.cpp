// The button tables of the edit panels: every button inside its window, found by the hit
// test under its own id, with its own pictures in the program's menu-resource folder.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/frame/panel_frame.h"
#include "edit/edit_panels.h"
#include "tests/program_folder.h"

namespace {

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
        EXPECT_TRUE(!FindInProgramMenuRes(stem + "N.BMP").empty() ||
                    !FindInProgramMenuRes(stem + ".BMP").empty())
            << stem;
    }
}

INSTANTIATE_TEST_SUITE_P(EditPanels, EditPanelTables, ::testing::Range(0, 5), [](const auto &info) {
    const PanelButtonTableInfo *tables = nullptr;
    GetEditPanelButtonTables(&tables);
    return std::string(tables[info.param].panelClass);
});

} // namespace
