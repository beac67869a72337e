// The TrueType font list: what the enumeration keeps, the order, and the default face.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <vector>

#include "core/document/record_ops.h"
#include "platform/platform.h"
#include "render/engine.h"
#include "render/font_list.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Checks the font list in three stages: a case-blind sort, the choice of the default face, and the
// full enumeration on the headless platform. The first two run on small arrays of faces built from
// a name and a weight, while the last reads the movable block behind FontList between GlobalLock
// and GlobalUnlock. DefaultFont and EngineCharRecord are shared globals, so the adoption test
// saves both before it changes them and puts them back at its end.
LOGFONTA Face(const char *name, int weight = 400) {
    LOGFONTA lf{};
    strncpy(lf.lfFaceName, name, sizeof(lf.lfFaceName) - 1);
    lf.lfWeight = weight;
    return lf;
}

TEST(FontSortTest, OrdersWithoutCaseAndKeepsEqualNamesInListOrder) {
    const LOGFONTA in[] = {Face("arial", 700), Face("Tahoma"),     Face("Arial", 400),
                           Face("batang"),     Face("ARIAL", 100), Face("Zed")};
    LOGFONTA out[6];
    SortFontEntries(in, 6, out);
    const char *names[] = {"arial", "Arial", "ARIAL", "batang", "Tahoma", "Zed"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(out[i].lfFaceName, names[i]) << i;
    // The weights show that whole records move with their names; 700, 400, 100 is the input order
    // of the three equal names.
    EXPECT_EQ(out[0].lfWeight, 700);
    EXPECT_EQ(out[1].lfWeight, 400);
    EXPECT_EQ(out[2].lfWeight, 100);
}

TEST(FontDefaultFaceTest, FirstArialWinsAndStays) {
    LOGFONTA savedDefault = DefaultFont;
    CharAttrRecord savedRecord = EngineCharRecord;
    // Both globals start on a face other than Arial, because adoption does nothing once the
    // default is Arial.
    EngineCharRecord.format.font = Face("Gulim");
    DefaultFont = Face("Gulim");

    const LOGFONTA none[] = {Face("Batang"), Face("Dotum")};
    AdoptDefaultFace(none, 2);
    EXPECT_STREQ(DefaultFont.lfFaceName, "Gulim") << "no Arial leaves the default alone";

    const LOGFONTA list[] = {Face("Batang"), Face("Arial", 700), Face("Arial", 400)};
    AdoptDefaultFace(list, 3);
    EXPECT_STREQ(DefaultFont.lfFaceName, "Arial");
    EXPECT_EQ(DefaultFont.lfWeight, 700);
    EXPECT_EQ(EngineCharRecord.format.font.lfWeight, 700);

    const LOGFONTA later[] = {Face("Arial", 100)};
    AdoptDefaultFace(later, 1);
    EXPECT_EQ(DefaultFont.lfWeight, 700) << "once the face is Arial nothing changes";

    DefaultFont = savedDefault;
    EngineCharRecord = savedRecord;
}

class FontListTest : public HeadlessTest {};

TEST_F(FontListTest, ListsDistinctTrueTypeFacesSortedWithoutVerticalNames) {
    BuildFontList(0);
    ASSERT_GT(FontListCount, 0);
    ASSERT_NE(FontList, 0u);
    const LOGFONTA *list = (const LOGFONTA *)GlobalLock(FontList);
    for (int i = 0; i < FontListCount; ++i) {
        EXPECT_NE(list[i].lfFaceName[0], '@') << list[i].lfFaceName;
        if (i > 0) {
            EXPECT_LE(strcasecmp(list[i - 1].lfFaceName, list[i].lfFaceName), 0) << i;
        }
        // Each entry is held against all earlier ones, not just its neighbour, since faces of
        // equal name may stand between two identical records.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(LogFontsDiffer(&list[i], &list[j]), 0) << list[i].lfFaceName;
    }
    // Whenever the system offers Arial, the default face is the first of them.
    for (int i = 0; i < FontListCount; ++i)
        if (strcasecmp(list[i].lfFaceName, "Arial") == 0) {
            EXPECT_STREQ(DefaultFont.lfFaceName, list[i].lfFaceName);
            EXPECT_EQ(memcmp(&DefaultFont, &list[i], sizeof(LOGFONTA)), 0);
            break;
        }
    GlobalUnlock(FontList);

    // No FreeFontList comes between the two builds, so a build that appended would show a larger
    // count here.
    int count = FontListCount;
    BuildFontList(0);
    EXPECT_EQ(FontListCount, count) << "a rebuild replaces the list";
    FreeFontList();
    EXPECT_EQ(FontList, 0u);
    EXPECT_EQ(FontListCount, 0);
}

} // namespace
