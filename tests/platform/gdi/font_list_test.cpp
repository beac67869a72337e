// The enumerated font list: every entry is a whole LOGFONTA that a font made from it reports
// back (face, weight, italic, height, width), and the list comes in the same order each time,
// also after the list of installed faces was read anew.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/settings.h"

namespace {

// Enumerates the installed fonts and checks that each entry describes a real font and that the
// order is stable. ListAll first gathers the families, then asks for the styles of each by name,
// with Gather appending to a Listed at every callback. One test makes a font from each TrueType
// entry and compares its metrics with the entry; the other compares whole listings byte by byte.
// Both run under every code page the suite is instantiated with.
struct Listed {
    std::vector<LOGFONTA> fonts;
    std::vector<DWORD> types;
};

// lp carries the Listed to fill. Both vectors grow together, so index i means the same font in
// each; returning 0 would end the enumeration early.
int CALLBACK Gather(const LOGFONTA *lf, const TEXTMETRICA *, DWORD type, LPARAM lp) {
    auto *l = reinterpret_cast<Listed *>(lp);
    l->fonts.push_back(*lf);
    l->types.push_back(type);
    return 1;
}

// Every family, then every style of each, as the program's font list gathers them.
Listed ListAll() {
    Listed families, all;
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_NE(ic, HDC(0));
    EnumFontFamiliesA(ic, nullptr, Gather, LPARAM(&families));
    for (const LOGFONTA &f : families.fonts) {
        char name[LF_FACESIZE] = {};
        // The buffer is zeroed and one byte is left out of the copy, so the name is terminated
        // even if it fills the field.
        std::memcpy(name, f.lfFaceName, LF_FACESIZE - 1);
        EnumFontFamiliesA(ic, name, Gather, LPARAM(&all));
    }
    DeleteDC(ic);
    return all;
}

class FontListTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        // The code page is a process-wide setting, so the old value is kept here and put back in
        // TearDown.
        saved_ = plat::Settings().codePage;
        plat::Settings().codePage = GetParam();
    }
    void TearDown() override { plat::Settings().codePage = saved_; }
    int saved_ = 0;
};

} // namespace

TEST_P(FontListTest, EveryEntryIsAWholeFontThatReportsItselfBack) {
    const Listed all = ListAll();
    // Keeps the loop below from passing on an empty list.
    ASSERT_GT(all.fonts.size(), 4u);
    for (size_t i = 0; i < all.fonts.size(); ++i) {
        const LOGFONTA &lf = all.fonts[i];
        const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
        // strnlen stops at LF_FACESIZE, so a size equal to it means that no terminator was found.
        ASSERT_LT(face.size(), size_t(LF_FACESIZE)) << "terminated";
        // A positive height means the cell height, which is what lets it be compared with tmHeight
        // further down; a negative one would leave out the internal leading.
        EXPECT_GT(lf.lfHeight, 0) << face;
        EXPECT_GT(lf.lfWidth, 0) << face;
        EXPECT_GE(lf.lfWeight, 1) << face;
        EXPECT_LE(lf.lfWeight, 1000) << face;
        EXPECT_EQ(lf.lfEscapement, 0);
        EXPECT_EQ(lf.lfOrientation, 0);
        EXPECT_EQ(lf.lfUnderline, 0);
        EXPECT_EQ(lf.lfStrikeOut, 0);
        EXPECT_NE(lf.lfPitchAndFamily & 3, 0) << face;
        // Only TrueType entries go through the round trip below; others end with the general
        // checks above.
        if (!(all.types[i] & TRUETYPE_FONTTYPE))
            continue;
        EXPECT_EQ(lf.lfOutPrecision, 3) << face;
        EXPECT_EQ(lf.lfClipPrecision, 2) << face;
        EXPECT_EQ(lf.lfQuality, DRAFT_QUALITY) << face;

        HFONT font = CreateFontIndirectA(&lf);
        ASSERT_NE(font, HFONT(0)) << face;
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        // Larger than a face name may be, so an overlong name would show up as a mismatch instead
        // of being cut to fit.
        char shown[LF_FACESIZE + 8] = {};
        GetTextFaceA(dc, sizeof shown, shown);
        EXPECT_EQ(std::string(shown), face);
        EXPECT_EQ(tm.tmWeight, lf.lfWeight) << face;
        EXPECT_EQ(tm.tmItalic != 0, lf.lfItalic != 0) << face;
        EXPECT_EQ(tm.tmHeight, lf.lfHeight) << face;
        EXPECT_EQ(tm.tmAveCharWidth, lf.lfWidth) << face;
        // The font must be out of the context before it can be deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(font);
    }
}

TEST_P(FontListTest, TheListComesInTheSameOrderEachTime) {
    const Listed first = ListAll();
    const Listed again = ListAll();
    ASSERT_EQ(first.fonts.size(), again.fonts.size());
    // This compares every byte, including those after the name's terminator, so the enumeration
    // must fill these the same way each time.
    EXPECT_EQ(std::memcmp(first.fonts.data(), again.fonts.data(), first.fonts.size() * sizeof(LOGFONTA)), 0);
    // Adding a face that is already installed reads the installed list anew.
    HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Liberation Sans");
    ASSERT_NE(font, HFONT(0));
    DeleteObject(font);
    const char *known[] = {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"};
    // AddFontResourceA returns the number of fonts added, so the loop stops at the first path that
    // loads.
    for (const char *path : known)
        if (AddFontResourceA(path) > 0)
            break;
    const Listed reread = ListAll();
    ASSERT_EQ(first.fonts.size(), reread.fonts.size());
    // Compared entry by entry so that a failure names the position and both faces.
    for (size_t i = 0; i < first.fonts.size(); ++i)
        EXPECT_EQ(std::memcmp(&first.fonts[i], &reread.fonts[i], sizeof(LOGFONTA)), 0)
            << i << " " << first.fonts[i].lfFaceName << " / " << reread.fonts[i].lfFaceName;
}

// Runs both tests with a single-byte code page, 1252, and a double-byte one, 949.
INSTANTIATE_TEST_SUITE_P(CodePages, FontListTest, ::testing::Values(1252, 949));
