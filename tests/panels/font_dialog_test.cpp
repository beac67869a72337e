// The font dialog: labels, the lists and where it opens, the recent list, previews on the page
// with Cancel putting the saved font back, OK and double-clicks, Esc ignored, and the preview's
// pixels, over a fixed font list of our own.
//
// Golden hashes: run with TAVIREX_REBLESS=1 to print the current hashes instead of comparing,
// then paste them below after checking the pictures (TAVIREX_DUMP_PREVIEW=dir writes them).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "panels/font_dialog.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "render/font_list.h"
#include "tests/render/engine_folder_fixture.h"
#include "tools/sample_objects.h"

namespace {

// "NanumGothic" in code page 949, and names of 31 bytes, one of them cut inside a
// double-byte character.
const char kHangulFace[] = "\xB3\xAA\xB4\xAE\xB0\xED\xB5\xF1";
const char kLongFace[] = "Abcdefghijklmnopqrstuvwxyz Sans";
// The 26 letters and " abc" take 30 bytes, so the double-byte character sits in bytes 31 and 32.
// Copying LF_FACESIZE - 1 = 31 bytes keeps its lead byte and loses the trail byte.
const char kCutFace[] = "Abcdefghijklmnopqrstuvwxyz abc\xB3\xAA";

// One row of the font list under test. MakeFont compares face by address, so a row with the Hangul
// name must point at kHangulFace itself to get the Hangul character set.
struct Entry {
    const char *face;
    int weight;
    bool italic;
};
// The tests name these rows by index, and the golden pictures do too, so a new font belongs at the
// end. Row 1 is the font in force when each dialog test starts.
const Entry kFonts[] = {
    {"Liberation Sans", 400, false}, {"Liberation Sans", 700, false}, {"Liberation Serif", 400, true},
    {"Liberation Mono", 400, false}, {"DejaVu Sans", 300, false},     {kHangulFace, 400, false},
    {kLongFace, 700, true},
};
constexpr int kFontCount = static_cast<int>(sizeof kFonts / sizeof kFonts[0]);

LOGFONTA MakeFont(const Entry &e) {
    LOGFONTA lf{};
    // Height 16 and width 7 differ on purpose from the -40 and 20 that SetUp puts in force, so a
    // pick that took its size from the list would show in the tests.
    lf.lfHeight = 16;
    lf.lfWidth = 7;
    lf.lfWeight = e.weight;
    lf.lfItalic = e.italic ? 0xFF : 0;
    lf.lfCharSet = e.face == kHangulFace ? HANGEUL_CHARSET : ANSI_CHARSET;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // The record starts zeroed and at most 31 bytes are copied, so the 32nd stays zero and ends
    // even a name that fills the field.
    std::strncpy(lf.lfFaceName, e.face, LF_FACESIZE - 1);
    return lf;
}

std::string Label(const LOGFONTA &lf) {
    char buffer[kFontLabelSize];
    // Filling the buffer with 'x' first means that a zero found afterwards was written by
    // FormatFontLabel and was not there by luck.
    std::memset(buffer, 'x', sizeof buffer);
    FormatFontLabel(buffer, &lf);
    EXPECT_NE(std::memchr(buffer, 0, sizeof buffer), nullptr);
    return buffer;
}

std::string ListText(HWND dialog, int list, int i) {
    // LB_GETTEXT takes no buffer size, so the buffer must hold the longest label; the 8 bytes are
    // room to spare.
    char text[kFontLabelSize + 8] = {};
    SendDlgItemMessageA(dialog, list, LB_GETTEXT, WPARAM(i), LPARAM(text));
    return text;
}
int ListCount(HWND dialog, int list) {
    return static_cast<int>(SendDlgItemMessageA(dialog, list, LB_GETCOUNT, 0, 0));
}
int ListSelection(HWND dialog, int list) {
    // With nothing selected this is LB_ERR, which is -1, so it cannot be mistaken for row 0.
    return static_cast<int>(SendDlgItemMessageA(dialog, list, LB_GETCURSEL, 0, 0));
}
std::string ItemText(HWND dialog, int id) {
    char text[128] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}
// A pick in a list as the author makes it: the selection moves and the dialog is told.
void Select(HWND dialog, int list, int i, WORD code = LBN_SELCHANGE) {
    // LB_SETCURSEL sends the parent no notification, so the WM_COMMAND below has to follow it, as
    // it would after a real click. Passing LBN_DBLCLK as the code turns the same steps into a
    // double-click.
    SendDlgItemMessageA(dialog, list, LB_SETCURSEL, WPARAM(i), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, code), LPARAM(GetDlgItem(dialog, list)));
}
void Press(HWND dialog, int id) {
    SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
}

std::vector<int> Recent() {
    int indexes[kFontDialogRecentMax] = {};
    // The call fills the array from the front and returns how many entries it wrote; only those go
    // into the vector, so an empty list gives an empty vector.
    const int n = FontDialogRecentFonts(indexes);
    return std::vector<int>(indexes, indexes + n);
}

// Hashes the three colour bytes of each pixel, lowest first, by xor and then multiply; the top
// byte is left out. The golden values depend on the start value, the multiplier and this order, so
// changing one of them means blessing the pictures again.
uint64_t Fnv(const std::vector<uint32_t> &pixels) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : pixels)
        for (int b = 0; b < 3; ++b) {
            h ^= (p >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

// The preview as shown: the 232 x 38 pixels at (8, 305) of the dialog's client area.
std::vector<uint32_t> PreviewPixels(HWND dialog) {
    HWND shown = GetDlgItem(dialog, kFontDialogPreview);
    POINT at{8, 305};
    // The pixels are read through the preview control's own device context, so the dialog's point
    // has to be turned into that control's coordinates first.
    MapWindowPoints(dialog, shown, &at, 1);
    HDC dc = GetDC(shown);
    std::vector<uint32_t> pixels;
    // Row by row from the top left: 232 x 38 gives 8816 values, and element 0 is the corner that
    // the golden test takes for background.
    for (int y = 0; y < kFontDialogPreviewHeight; ++y)
        for (int x = 0; x < kFontDialogPreviewWidth; ++x)
            pixels.push_back(GetPixel(dc, at.x + x, at.y + y));
    ReleaseDC(shown, dc);
    return pixels;
}

// Writes a picture for checking by eye. Without the variable, or when the file cannot be opened,
// it returns quietly, so dumping never decides whether a test passes.
void DumpPreview(const std::vector<uint32_t> &pixels, const char *name) {
    const char *dir = std::getenv("TAVIREX_DUMP_PREVIEW");
    if (!dir)
        return;
    std::string path = std::string(dir) + "/" + name + ".ppm";
    // Binary mode matters: text mode on Windows would put a carriage return before each byte of
    // value 10 and shift the pixels after it.
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6 %d %d 255\n", kFontDialogPreviewWidth, kFontDialogPreviewHeight);
    for (uint32_t p : pixels) {
        // A COLORREF holds red in its lowest byte, then green, then blue, which is the order a P6
        // file wants.
        const unsigned char rgb[3] = {static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p >> 16)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

// Gives each test a known current font, an empty recent list and its own seven-entry font list,
// all held in globals that the dialog reads. Run opens the dialog with a script, Choose is the
// shortest such script, and LoadTextObject with PageFaces shows what reached the page.
class FontDialogTest : public EngineFolderTest {
  protected:
    FontDialogTest() : EngineFolderTest("font_dialog") {}
    void SetUp() override {
        EngineFolderTest::SetUp();
        // A plain byte copy, taken before the record is initialised below, so TearDown can put
        // back the record along with whatever handles it held.
        std::memcpy(&savedFormat_, &CurrentCharFormat, sizeof savedFormat_);
        InitCharAttrRecord(&CurrentCharFormat);
        InitCharFormatDefaults(&CurrentCharFormat.format);
        // The face and weight match row 1 of the list but the size does not, which lets the tests
        // tell a match by font from a match by size.
        CurrentCharFormat.format.font = MakeFont(kFonts[1]);
        CurrentCharFormat.format.font.lfHeight = -40;
        CurrentCharFormat.format.font.lfWidth = 20;
        FontDialogSavedFont = CurrentCharFormat.format.font;
        savedCanvas_ = EditCanvasWindow;
        EditCanvasWindow = 0;
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PanelObject = 0;
        SelectionCount = 0;
        TextPanelDrawMode = CharApplyWholeLine;
        FontDialogOpen = 0;
        // The recent list outlives a dialog, so without this the choices of one test would show up
        // in the next.
        FontDialogResetForTests();
        // The old list goes before its handle is overwritten; afterwards nothing would be left to
        // free it by.
        FreeFontList();
        FontList = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kFontCount * sizeof(LOGFONTA));
        ASSERT_NE(FontList, HGLOBAL(0));
        auto *list = static_cast<LOGFONTA *>(GlobalLock(FontList));
        for (int i = 0; i < kFontCount; ++i)
            list[i] = MakeFont(kFonts[i]);
        GlobalUnlock(FontList);
        // The count has to agree with the entries allocated and filled above, since the handle
        // alone does not tell how many fonts there are.
        FontListCount = kFontCount;
    }
    void TearDown() override {
        TestResetDialogHooks();
        // The panel lets go of the object before the record is deleted, so PanelObject never names
        // a freed block. Only tests that called LoadTextObject have an object to delete.
        PanelObject = 0;
        if (object_)
            DeleteObjectRecord(&object_);
        SelectionCount = 0;
        FreeFontList();
        // This must come before the copy below: it frees sounds hanging on the test's format, and
        // after the copy it would free those of the saved one.
        FreeCharAttrSounds(&CurrentCharFormat);
        std::memcpy(&CurrentCharFormat, &savedFormat_, sizeof savedFormat_);
        EditCanvasWindow = savedCanvas_;
        TextPanelDrawMode = 0;
        FontDialogOpen = 0;
        EngineFolderTest::TearDown();
    }
    // Opens the dialog the way the text panel does; fill runs while it is open and should
    // close it (a dialog still open afterwards ends as Cancel's code without Cancel's work).
    static INT_PTR Run(std::function<void(HWND)> fill) {
        // Cancel restores from this global. Taking the font afresh on each run keeps Cancel from
        // bringing back the font of an earlier run in the same test.
        FontDialogSavedFont = CurrentCharFormat.format.font;
        // The script is queued before the dialog starts because the call below does not return
        // until the dialog has ended.
        TestQueueDialogAnswer("FONTLIST", -5, std::move(fill));
        return RunFontListDialog(0);
    }
    // Picks font-list entry i and presses OK.
    static void Choose(int i) {
        EXPECT_EQ(Run([i](HWND d) {
                      Select(d, kFontDialogAll, i);
                      Press(d, kFontDialogOk);
                  }),
                  IDOK);
    }
    // A text line on the page that the panel follows.
    void LoadTextObject() {
        // Three characters, so PageFaces gives three entries. The fixture owns the handle and
        // TearDown deletes it; PanelObject only borrows it.
        object_ = NewSampleTextLine("Abc", 100, 200, 12, 0x0000FF, 0);
        ASSERT_NE(object_, HGLOBAL(0));
        PanelObject = object_;
        SelectionCount = 1;
    }
    // The face of every character of the panel's object, with its height.
    std::vector<std::string> PageFaces() {
        // Walks the chain of character records and writes each as face/height/weight, for example
        // "Liberation Sans/-40/700". A null object gives an empty result, and the limit of 100
        // ends the walk if the chain loops.
        std::vector<std::string> out;
        LockedBlock<ObjectRecord> o(PanelObject);
        for (HGLOBAL h = o ? o->firstChar : 0; h && out.size() < 100;) {
            LockedBlock<CharAttrRecord> c(h);
            out.push_back(std::string(c->format.font.lfFaceName) + "/" +
                          std::to_string(c->format.font.lfHeight) + "/" +
                          std::to_string(c->format.font.lfWeight));
            // The next handle is read while this record is still locked; the lock ends with the
            // loop body.
            h = c->next;
        }
        return out;
    }

    CharAttrRecord savedFormat_;
    HWND savedCanvas_ = 0;
    HGLOBAL object_ = 0;
};

} // namespace

class FontLabel : public HeadlessTest {};

TEST_F(FontLabel, NamesWeightAndItalic) {
    // Weights 0 and 400 add nothing and 700 adds (B); others show the weight divided by 100 and
    // cut toward zero, so 950 gives 9 and the smallest LONG gives -21474836. A non-zero italic
    // byte adds (I), be it 1 or 0xFF. A lead byte left alone at the end of a name is dropped.
    struct Case {
        const char *face;
        LONG weight;
        BYTE italic;
        const char *label;
    } cases[] = {
        {"Arial", 0, 0, "Arial"},
        {"Arial", 400, 0, "Arial"},
        {"Arial", 700, 0, "Arial (B)"},
        {"Arial", 700, 1, "Arial (B) (I)"},
        {"Arial", 300, 0xFF, "Arial (3) (I)"},
        {"Arial", 950, 0, "Arial (9)"},
        {"Arial", -2147483647 - 1, 0, "Arial (-21474836)"},
        {kLongFace, 900, 1, "Abcdefghijklmnopqrstuvwxyz Sans (9) (I)"},
        {kCutFace, 700, 0, "Abcdefghijklmnopqrstuvwxyz abc (B)"},
        {kHangulFace, 700, 0, "\xB3\xAA\xB4\xAE\xB0\xED\xB5\xF1 (B)"},
        {"", 700, 0, " (B)"},
    };
    for (const Case &c : cases) {
        LOGFONTA lf{};
        std::strncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
        lf.lfWeight = c.weight;
        lf.lfItalic = c.italic;
        EXPECT_EQ(Label(lf), c.label) << c.face << " " << c.weight;
    }
    // A name that fills all 32 bytes without an end keeps 31 of them.
    LOGFONTA full{};
    std::memset(full.lfFaceName, 'W', LF_FACESIZE);
    full.lfWeight = 700;
    full.lfItalic = 1;
    EXPECT_EQ(Label(full), std::string(31, 'W') + " (B) (I)");
    char untouched[4] = "abc";
    // A null font still has to write an empty string, so the caller's buffer never keeps old text.
    FormatFontLabel(untouched, nullptr);
    EXPECT_EQ(untouched[0], 0);
}

// Works on the recent list alone, without fixture or window, so it resets the list itself at both
// ends.
TEST(FontDialogRecent, NewestFirstFourAtMostWithoutCopies) {
    FontDialogResetForTests();
    // With {0, 5, 3, 1} full, choosing 2 pushes out 1, the oldest. Choosing 3 from the last place
    // then moves it to the front and loses nothing, and choosing it again changes nothing.
    const struct Step {
        int chosen;
        std::vector<int> after;
    } steps[] = {
        {3, {3}},          {1, {1, 3}},       {3, {3, 1}},       {5, {5, 3, 1}},    {0, {0, 5, 3, 1}},
        {2, {2, 0, 5, 3}}, {3, {3, 2, 0, 5}}, {3, {3, 2, 0, 5}}, {5, {5, 3, 2, 0}},
    };
    for (const Step &s : steps) {
        FontDialogRememberRecent(s.chosen);
        EXPECT_EQ(Recent(), s.after) << "after " << s.chosen;
    }
    FontDialogResetForTests();
    EXPECT_TRUE(Recent().empty());
}

TEST_F(FontDialogTest, OpensBesideThePanelWithEveryFontAndTheCurrentOneSelected) {
    EXPECT_EQ(Run([](HWND d) {
                  char caption[32] = {};
                  GetWindowTextA(d, caption, sizeof caption);
                  EXPECT_STREQ(caption, "Select Font");
                  EXPECT_EQ(FontDialogOpen, 1);
                  RECT r{};
                  GetWindowRect(d, &r);
                  // The dialog is placed by its centre across and by its top edge down, so the
                  // check across holds whatever the frame's width.
                  EXPECT_EQ((r.left + r.right) / 2, GetScreenWidth() - 146);
                  EXPECT_EQ(r.top, GetScreenHeight() - 464);
                  RECT client{};
                  GetClientRect(d, &client);
                  // A dialog unit is a quarter of the base width and an eighth of the base height,
                  // so 252 x 400 pixels are 126 x 200 units.
                  EXPECT_EQ(client.right, 252); // base units 8 x 16
                  EXPECT_EQ(client.bottom, 400);
                  // A failed ASSERT leaves only this lambda; the queued answer then ends the
                  // dialog, so the test does not hang.
                  ASSERT_EQ(ListCount(d, kFontDialogAll), kFontCount);
                  for (int i = 0; i < kFontCount; ++i)
                      EXPECT_EQ(ListText(d, kFontDialogAll, i), Label(MakeFont(kFonts[i])));
                  EXPECT_EQ(ListCount(d, kFontDialogRecent), 0);
                  // Row 1 is found although the current font is -40 high and the list's is 16, so
                  // size plays no part in the match.
                  EXPECT_EQ(ListSelection(d, kFontDialogAll), 1);
                  EXPECT_EQ(ItemText(d, kFontDialogLabel), "Liberation Sans (B)");
                  Press(d, kFontDialogCancel);
              }),
              IDCANCEL);
    EXPECT_EQ(FontDialogOpen, 0);

    // A current font the list does not hold: nothing selected, no label.
    CurrentCharFormat.format.font.lfWeight = 600;
    Run([](HWND d) {
        EXPECT_EQ(ListSelection(d, kFontDialogAll), LB_ERR);
        EXPECT_EQ(ItemText(d, kFontDialogLabel), "");
        Press(d, kFontDialogCancel);
    });
}

TEST_F(FontDialogTest, ChosenFontsFillTheRecentListNewestFirst) {
    for (int i : {0, 2, 3, 4, 5})
        Choose(i);
    // Five choices into four places: font 0, the first chosen, has dropped out.
    EXPECT_EQ(Recent(), (std::vector<int>{5, 4, 3, 2}));
    Choose(3);
    EXPECT_EQ(Recent(), (std::vector<int>{3, 5, 4, 2}));
    Run([](HWND d) {
        ASSERT_EQ(ListCount(d, kFontDialogRecent), 4);
        const int order[] = {3, 5, 4, 2};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ListText(d, kFontDialogRecent, i), Label(MakeFont(kFonts[order[i]])));
        Press(d, kFontDialogCancel);
    });
    // The last choice is in force, at the panel's height and width.
    const LOGFONTA &f = CurrentCharFormat.format.font;
    EXPECT_STREQ(f.lfFaceName, "Liberation Mono");
    EXPECT_EQ(f.lfHeight, -40);
    EXPECT_EQ(f.lfWidth, 20);
}

TEST_F(FontDialogTest, PicksShowOnThePageAndCancelPutsTheSavedFontBack) {
    LoadTextObject();
    // Gives the line the panel's font first; otherwise the comparison after Cancel would start
    // from whatever font the sample line came with.
    ApplyCharFormatToTextObject(PanelObject, false, true);
    const std::vector<std::string> before = PageFaces();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0], "Liberation Sans/-40/700");
    EXPECT_EQ(Run([this](HWND d) {
                  Select(d, kFontDialogAll, 2);
                  EXPECT_EQ(ItemText(d, kFontDialogLabel), "Liberation Serif (I)");
                  // Face and weight come from the list while the height stays the panel's. Looking
                  // at another character after each pick shows that the whole line is changed, not
                  // just its start.
                  EXPECT_EQ(PageFaces()[1], "Liberation Serif/-40/400");
                  Select(d, kFontDialogAll, 3);
                  EXPECT_EQ(PageFaces()[2], "Liberation Mono/-40/400");
                  EXPECT_EQ(CurrentCharFormat.format.font.lfWidth, 20);
                  Press(d, kFontDialogCancel);
              }),
              IDCANCEL);
    EXPECT_EQ(PageFaces(), before);
    // Compares the whole structure, so the width, the character set and the bytes behind the face
    // name must come back too, not just what PageFaces shows.
    EXPECT_EQ(std::memcmp(&CurrentCharFormat.format.font, &FontDialogSavedFont, sizeof(LOGFONTA)), 0);
    EXPECT_TRUE(Recent().empty());
}

TEST_F(FontDialogTest, EscLeavesItOpen) {
    bool openAfterEsc = false;
    EXPECT_EQ(Run([&](HWND d) {
                  SetFocus(GetDlgItem(d, kFontDialogAll));
                  // Three roads to closing are tried in turn: the key itself, the command that Esc
                  // becomes in a dialog, and the close message.
                  TestDialogKey(VK_ESCAPE);
                  SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
                  SendMessageA(d, WM_CLOSE, 0, 0);
                  // Lets posted messages run first, so a close that was merely queued would be
                  // seen by the check below.
                  TestPumpDialogsUntilIdle();
                  openAfterEsc = IsWindowVisible(d) && FontDialogOpen == 1;
                  Select(d, kFontDialogAll, 0);
                  Press(d, kFontDialogOk);
              }),
              IDOK);
    EXPECT_TRUE(openAfterEsc);
    EXPECT_STREQ(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");
    EXPECT_EQ(CurrentCharFormat.format.font.lfWeight, 400);
}

TEST_F(FontDialogTest, OkTakesThePickEvenWhenThePreviousOkChoseIt) {
    LoadTextObject();
    Choose(2);
    // The font changes elsewhere (another object loaded into the panel).
    CurrentCharFormat.format.font = MakeFont(kFonts[4]);
    CurrentCharFormat.format.font.lfHeight = -30;
    ApplyCharFormatToTextObject(PanelObject, false, true);
    // The same row as the last OK, but the font in force is now another one. Skipping the pick
    // because the index had not changed would leave DejaVu Sans in place.
    Choose(2);
    EXPECT_STREQ(CurrentCharFormat.format.font.lfFaceName, "Liberation Serif");
    EXPECT_EQ(CurrentCharFormat.format.font.lfHeight, -30);
    EXPECT_EQ(PageFaces()[0], "Liberation Serif/-30/400");
    EXPECT_EQ(Recent(), (std::vector<int>{2}));
    // OK with nothing picked keeps the font in force.
    CurrentCharFormat.format.font = MakeFont(kFonts[4]);
    // A row selected by the dialog on opening does not count as a pick, so OK ends with IDCANCEL
    // and the recent list stays as it was.
    EXPECT_EQ(Run([](HWND d) { Press(d, kFontDialogOk); }), IDCANCEL);
    EXPECT_STREQ(CurrentCharFormat.format.font.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(Recent(), (std::vector<int>{2}));
}

TEST_F(FontDialogTest, DoubleClicks) {
    Choose(3);
    Choose(0);
    ASSERT_EQ(Recent(), (std::vector<int>{0, 3}));
    // In the recent list: that font, the list left as it is.
    EXPECT_EQ(Run([](HWND d) {
                  // The recent list is {0, 3}, so its row 1 stands for font 3; row numbers here
                  // are places in that list, not in the font list.
                  Select(d, kFontDialogRecent, 1);
                  EXPECT_EQ(ItemText(d, kFontDialogLabel), "Liberation Mono");
                  Select(d, kFontDialogRecent, 1, LBN_DBLCLK);
              }),
              IDOK);
    EXPECT_STREQ(CurrentCharFormat.format.font.lfFaceName, "Liberation Mono");
    EXPECT_EQ(Recent(), (std::vector<int>{0, 3}));
    EXPECT_EQ(FontDialogOpen, 0);
    // In the whole list: as OK.
    EXPECT_EQ(Run([](HWND d) {
                  Select(d, kFontDialogAll, 4);
                  Select(d, kFontDialogAll, 4, LBN_DBLCLK);
              }),
              IDOK);
    EXPECT_STREQ(CurrentCharFormat.format.font.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(Recent(), (std::vector<int>{4, 0, 3}));
}

TEST_F(FontDialogTest, ThePreviewMatchesItsGoldenPictures) {
    // Only the presence of the variable counts, so setting it to 0 also prints hashes instead of
    // comparing.
    const bool rebless = std::getenv("TAVIREX_REBLESS") != nullptr;
    struct Golden {
        int index;
        const char *name;
        uint64_t hash;
    } golden[] = {
        {0, "sans", 0x90e2b1174b50af81ull},
        {2, "serif_italic", 0xf7065f3a1f1d4db0ull},
        {3, "mono", 0x350489f34af4e3abull},
    };
    std::vector<std::vector<uint32_t>> seen;
    Run([&](HWND d) {
        TestPumpDialogsUntilIdle(); // painted, as before any pick of the author's
        HDC dc = GetDC(d);
        // x = 4 lies left of the preview, which starts at x = 8, so this is the dialog's bare
        // surface beside it.
        const COLORREF face = GetPixel(dc, 4, 305);
        ReleaseDC(d, dc);
        for (const Golden &g : golden) {
            Select(d, kFontDialogAll, g.index);
            const std::vector<uint32_t> pixels = PreviewPixels(d);
            DumpPreview(pixels, g.name);
            // The background is the dialog's own colour; both colours of the text show.
            EXPECT_EQ(pixels[0], face) << g.name;
            // Rules out black, which an unpainted surface could give on both sides of the
            // comparison above.
            EXPECT_NE(face, 0u);
            int shadow = 0, text = 0;
            for (uint32_t p : pixels) {
                // Read as blue, green, red from the top: 0x3C0000 is a dark blue for the shadow
                // and 0x80FFFF a light yellow for the letters. Only exact matches count, so
                // blended edge pixels are left out.
                shadow += p == 0x3C0000;
                text += p == 0x80FFFF;
            }
            // Loose lower limits that hold for each face; they also catch a blank preview while
            // hashes are being printed and not compared.
            EXPECT_GT(shadow, 20) << g.name;
            EXPECT_GT(text, 100) << g.name;
            if (rebless)
                std::printf("    {%d, \"%s\", 0x%016llxull},\n", g.index, g.name,
                            static_cast<unsigned long long>(Fnv(pixels)));
            else
                EXPECT_EQ(Fnv(pixels), g.hash) << g.name;
            seen.push_back(pixels);
        }
        // A double-byte face shows the Hangul syllable before "AaBb"; a long name is safe.
        Select(d, kFontDialogAll, 5);
        const std::vector<uint32_t> hangul = PreviewPixels(d);
        DumpPreview(hangul, "hangul");
        EXPECT_NE(hangul, seen[0]);
        Select(d, kFontDialogAll, 6);
        EXPECT_EQ(ItemText(d, kFontDialogLabel), "Abcdefghijklmnopqrstuvwxyz Sans (B) (I)");
        DumpPreview(PreviewPixels(d), "long");
        Press(d, kFontDialogCancel);
    });
    // Different faces must give different pictures, which would catch a preview that ignores the
    // pick.
    EXPECT_NE(seen[0], seen[1]);
}
