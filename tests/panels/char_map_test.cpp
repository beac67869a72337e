// The character map and its glyph cache: the file's header, length and pictures, when it is
// rewritten, damaged files, the size and width fields, scrolling, picking a character and
// going back to the text panel.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/timing_popup.h"
#include "panels/char_map.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/codepage.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/char_raster.h"
#include "tests/render/engine_folder_fixture.h"

namespace {

// Screen position of the panel inside the main window, which itself stands at 0, 0. Cell and
// button positions are relative to the panel, so mouse positions are made by adding these.
constexpr int kPanelX = 730, kPanelY = 73;

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The characters the canvas got, each with the single-byte flag as it was on arrival.
struct TypedChar {
    unsigned code;
    int whole;
};
std::vector<TypedChar> Typed;
// Set: the characters go on to the canvas's own input handling and are typed into the page.
bool CanvasTypes = false;

// Records each character that reaches the canvas. Normally the character stops here; with
// CanvasTypes set, it goes on to DispatchCanvasInput together with the other messages.
LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) {
        // The flag has to be read while the message is being handled, since it is back at 0 once
        // the pick is over.
        Typed.push_back({unsigned(wParam), WholeCharacterFlag});
        if (!CanvasTypes)
            return 0;
    }
    if (CanvasTypes)
        return DispatchCanvasInput(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// A file that can't be opened gives an empty list, so the tests check the length before reading a
// header or a picture from it.
std::vector<uint8_t> ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string &path, const std::vector<uint8_t> &bytes) {
    // Truncating matters for the damaged-file cases: a shorter content must not keep the tail of
    // the longer file before it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Picture k of the file as 0x00RRGGBB words.
std::vector<uint32_t> Picture(const std::vector<uint8_t> &file, int k) {
    std::vector<uint32_t> out(kGlyphSide * kGlyphSide);
    // Pictures follow the 4-byte header without gaps, 10000 bytes each. Picture 33, the letter A,
    // therefore starts at byte 330004. The file must be long enough for picture k, which callers
    // make sure of by checking its size first.
    const size_t at = size_t(kGlyphCacheHeaderBytes + k * kGlyphPictureBytes);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t *p = file.data() + at + 4 * i;
        // Puts the word together with the lowest byte first, so the result doesn't depend on the
        // byte order of the machine.
        out[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    return out;
}

// Counts the pixels that are not black. Zero therefore means a blank cell.
int Lit(const std::vector<uint32_t> &pixels) {
    int n = 0;
    for (uint32_t p : pixels)
        n += p != 0;
    return n;
}

class CharMapTest : public EngineFolderTest {
  protected:
    CharMapTest() : EngineFolderTest("tavirex_charmap") {}
    void SetUp() override {
        EngineFolderTest::SetUp();
        const char *old = std::getenv("XDG_CONFIG_HOME");
        // Keeps "not set" apart from "set but empty", so that TearDown can either unset the
        // variable or give it back its old value. The text is copied because setenv may invalidate
        // the pointer that getenv returned.
        hadConfig_ = old != nullptr;
        if (old)
            savedConfig_ = old;
        config_ = folder_ + "/config";
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);

        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "FmapTestMain";
        RegisterClassA(&wc);
        wc.lpfnWndProc = CanvasProc;
        wc.lpszClassName = "FmapTestCanvas";
        RegisterClassA(&wc);
        main_ =
            CreateWindowExA(0, "FmapTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        fontPanel_ = CreateWindowExA(0, "FmapTestMain", "", WS_CHILD, kPanelX, kPanelY, 286, 649, main_, 0, 0,
                                     nullptr);
        canvas_ = CreateWindowExA(0, "FmapTestCanvas", "", WS_CHILD | WS_VISIBLE, 0, 73, 700, 600, main_, 0,
                                  0, nullptr);
        // The shared window handles are saved before they are replaced. Other code finds the
        // canvas, the text panel and the map through these globals.
        savedCanvas_ = EditCanvasWindow;
        EditCanvasWindow = canvas_;
        savedFont_ = PanelWindows[kPanelFontWnd];
        savedMap_ = PanelWindows[kPanelFmapWnd];
        PanelWindows[kPanelFontWnd] = fontPanel_;
        RegisterFmapWnd(0);
        panel_ = CreateFmapWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        PanelWindows[kPanelFmapWnd] = panel_;
        GlyphCacheRewrites = 0;
        Typed.clear();
        SetFace("Liberation Sans");
        char path[MAX_PATH];
        ASSERT_EQ(GlyphCachePath(path, sizeof path), 1);
        path_ = path;
        // rfind with start position 0 matches only at the beginning, so this checks that the path
        // starts with the test's folder.
        ASSERT_EQ(path_.rfind(config_, 0), 0u) << "the cache lives in the user's data folder: " << path_;
    }
    void TearDown() override {
        EditCanvasWindow = savedCanvas_;
        PanelWindows[kPanelFontWnd] = savedFont_;
        PanelWindows[kPanelFmapWnd] = savedMap_;
        CurrentMainPanel = 0;
        // Destroying the main window also destroys its children: the panel, the text panel and the
        // canvas. The globals were put back just before, so none of them still names a dead
        // window.
        DestroyWindow(main_);
        FreeCharAttrSounds(&CurrentCharFormat);
        std::memset(&CurrentCharFormat, 0, sizeof CurrentCharFormat);
        std::filesystem::remove_all(config_);
        if (hadConfig_)
            setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EngineFolderTest::TearDown();
    }
    static void SetFace(const char *face) {
        InitCharAttrRecord(&CurrentCharFormat);
        InitCharFormatDefaults(&CurrentCharFormat.format);
        CurrentCharFormat.format.font.lfWeight = 400;
        // Cuts a name that is too long for the field and always ends it with a zero.
        std::snprintf(CurrentCharFormat.format.font.lfFaceName,
                      sizeof CurrentCharFormat.format.font.lfFaceName, "%s", face);
        // A format of its own that the cache must not take over.
        CurrentCharFormat.format.formatWords[5] = 6;
        CurrentCharFormat.format.face.fill.color.stops[0].color = 0x00FF00;
    }
    // Pumping lets the panel paint, and painting makes the cache file if it is missing or doesn't
    // match. Tests can therefore read the file straight after this.
    void Show() {
        ShowMainPanel(panel_);
        TestPumpUntilIdle();
    }
    // A click on an item of the panel, in screen coordinates, through the input path.
    void Click(const ButtonEntry &item) {
        // Aims at the middle of the item: one that starts at x 10 and is 40 wide is clicked at 730
        // + 10 + 20 = 760. Press and release fall on the same point, as a pick requires.
        const int x = kPanelX + item.x + item.width / 2, y = kPanelY + item.y + item.height / 2;
        TestMouseMove(x, y);
        TestMouseDown(x, y);
        TestMouseUp(x, y);
        TestPumpUntilIdle();
    }
    // The pixels of cell c as the window shows them.
    std::vector<uint32_t> CellPixels(int c) {
        const ButtonEntry &cell = FmapCells()[c];
        std::vector<uint32_t> out(kGlyphSide * kGlyphSide);
        HDC dc = GetDC(panel_);
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateBitmap(kGlyphSide, kGlyphSide, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(mem, bitmap);
        BitBlt(mem, 0, 0, kGlyphSide, kGlyphSide, dc, cell.x, cell.y, SRCCOPY);
        // The bitmap is taken out of the DC before its bits are read and before it is deleted,
        // since a bitmap that is still selected can't be deleted properly.
        SelectObject(mem, old);
        GetBitmapBits(bitmap, LONG(out.size() * 4), out.data());
        for (uint32_t &p : out)
            p &= 0x00FFFFFF;
        DeleteObject(bitmap);
        DeleteDC(mem);
        ReleaseDC(panel_, dc);
        return out;
    }
    std::string config_, savedConfig_, path_;
    bool hadConfig_ = false;
    HWND main_ = 0, fontPanel_ = 0, canvas_ = 0, panel_ = 0;
    HWND savedCanvas_ = 0, savedFont_ = 0, savedMap_ = 0;
};

TEST_F(CharMapTest, FirstBuildWritesHeaderAndExactLengthOncePerFaceSizeAndWidth) {
    EXPECT_EQ(FmapGlyphSize, 40);
    EXPECT_EQ(FmapGlyphWidth, 20);
    FmapRefreshGlyphCache();
    std::vector<uint8_t> file = ReadAll(path_);
    // 4 header bytes plus 224 pictures, for codes 32 to 255, of 10000 bytes each.
    ASSERT_EQ(file.size(), size_t(2240004));
    // The header holds two 16-bit words, low byte first. D8 FF is 0xFFD8, or -40 as a signed
    // number, the font height for size 40. 14 00 is the width, 20.
    EXPECT_EQ(file[0], 0xD8);
    EXPECT_EQ(file[1], 0xFF);
    EXPECT_EQ(file[2], 0x14);
    EXPECT_EQ(file[3], 0x00);
    EXPECT_EQ(GlyphCacheRewrites, 1);
    EXPECT_STREQ(GlyphCacheLastBuild.faceName, "Liberation Sans");
    EXPECT_EQ(GlyphCacheLastBuild.size, 40);
    EXPECT_EQ(GlyphCacheLastBuild.width, 20);
    // Pictures are numbered from code 32, so A, code 65, is picture 33 and the space is picture 0.
    EXPECT_GT(Lit(Picture(file, 'A' - 32)), 50) << "a letter is drawn";
    EXPECT_EQ(Lit(Picture(file, 0)), 0) << "a space is black";

    // The same face, size and width again: nothing is written.
    FmapRefreshGlyphCache();
    EXPECT_EQ(GlyphCacheRewrites, 1);
    EXPECT_EQ(CurrentCharFormat.format.formatWords[5], 6) << "the current format is left alone";
    EXPECT_EQ(CurrentCharFormat.format.face.fill.color.stops[0].color, 0x00FF00u);

    // Another face: rewritten.
    SetFace("DejaVu Sans");
    FmapRefreshGlyphCache();
    EXPECT_EQ(GlyphCacheRewrites, 2);
    EXPECT_STREQ(GlyphCacheLastBuild.faceName, "DejaVu Sans");
    // The cache is written under a second name first, and that file must be gone once the build is
    // done.
    EXPECT_FALSE(std::filesystem::exists(path_ + ".new")) << "no work file is left";
}

TEST_F(CharMapTest, CellPixelsAreThoseOfTheCharacterPreviewAtBothDepths) {
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        StartAt(bits);
        // Without removing the file and clearing the record of the last build, the second depth
        // would find face, size and width unchanged. It would then be checked against the pictures
        // of the first.
        std::filesystem::remove(path_);
        std::memset(&GlyphCacheLastBuild, 0, sizeof GlyphCacheLastBuild);
        FmapRefreshGlyphCache();
        const std::vector<uint8_t> file = ReadAll(path_);
        ASSERT_EQ(file.size(), size_t(kGlyphCacheBytes));
        for (int code : {int('A'), int('g'), int('@'), 0xB0}) {
            CharAttrRecord format;
            MakeGlyphFormat(&format, 40, 20);
            // The current format has 6 here and a green fill. Finding 2 and white shows that
            // MakeGlyphFormat starts from the defaults and doesn't take over the panel's settings.
            EXPECT_EQ(format.format.formatWords[5], 2) << "format values are the defaults";
            EXPECT_EQ(format.format.face.fill.color.stops[0].color, 0xFFFFFFu);
            EXPECT_EQ(format.format.font.lfHeight, -40);
            format.charCode = uint16_t(code);
            HDC mem = CreateCompatibleDC(0);
            HBITMAP bitmap = CreateBitmap(kGlyphSide, kGlyphSide, 1, UINT(bits), nullptr);
            HGDIOBJ old = SelectObject(mem, bitmap);
            // The preview draws onto what is already there, so the bitmap is made black first,
            // like the empty parts of the cached pictures.
            PatBlt(mem, 0, 0, kGlyphSide, kGlyphSide, BLACKNESS);
            DrawCharPreview(mem, &format, kGlyphSide, kGlyphSide);
            SelectObject(mem, old);
            std::vector<uint32_t> expected(kGlyphSide * kGlyphSide);
            // At 32 bits the pixels can be read as they are, with the unused byte masked. At 24
            // bits they have to be widened first, because the file holds 32-bit pixels at either
            // depth.
            if (bits == 32) {
                GetBitmapBits(bitmap, LONG(expected.size() * 4), expected.data());
                for (uint32_t &p : expected)
                    p &= 0x00FFFFFF;
            } else {
                ASSERT_NE(BitmapTo32BitPixels(bitmap, kGlyphSide, kGlyphSide, expected.data()), 0);
            }
            DeleteObject(bitmap);
            DeleteDC(mem);
            FreeCharAttrSounds(&format);
            const std::vector<uint32_t> cached = Picture(file, code - 32);
            EXPECT_EQ(cached, expected) << "code " << code;
            // The least number of lit pixels is asked only of the other three characters, which
            // guards against two blank pictures counting as equal. For 0xB0 the match alone is
            // enough.
            if (code != 0xB0) {
                EXPECT_GT(Lit(cached), 20) << "code " << code;
            }
        }
    }
}

TEST_F(CharMapTest, WidthChangeAndRemakeRewriteTheFile) {
    Show();
    FmapRefreshGlyphCache();
    ASSERT_EQ(GlyphCacheRewrites, 1);
    // Button numbers start at 1 and the table at 0, hence the - 1.
    Click(FmapButtons()[kFmapRemake - 1]);
    EXPECT_EQ(GlyphCacheRewrites, 1) << "nothing changed: REMAKE leaves the file";

    // Field 0 is the size and field 1 the width. Changing a value only stores it; the file is
    // rewritten by the click on REMAKE that follows.
    FmapSetEditValue(1, 30);
    EXPECT_EQ(GlyphCacheRewrites, 1) << "a new value alone does not rebuild";
    Click(FmapButtons()[kFmapRemake - 1]);
    EXPECT_EQ(GlyphCacheRewrites, 2);
    const std::vector<uint8_t> file = ReadAll(path_);
    ASSERT_EQ(file.size(), size_t(kGlyphCacheBytes));
    EXPECT_EQ(file[0] | file[1] << 8, 0xFFD8);
    EXPECT_EQ(file[2] | file[3] << 8, 30);
    EXPECT_EQ(GlyphCacheLastBuild.width, 30);
}

// Each case starts from the fields' start (40, 20).
struct SizeCase {
    const char *name;
    std::vector<std::pair<int, int>> steps; // (field, value)
    int size, width;
};

TEST_F(CharMapTest, SizeRescalesTheWidthAndAllValuesAreClamped) {
    // A new size scales the width by new / old, rounding a half up for odd sizes and cutting the
    // fraction off for even ones. From 40 x 20, size 41 gives 20.5 and so 21; 42 then gives 21.51
    // and also 21. Sizes are kept within 20 to 80 and widths within 10 to 40. The size is limited
    // before scaling: 5 becomes 20, which gives width 20 * 20 / 40 = 10.
    const SizeCase cases[] = {
        {"odd size rounds", {{0, 41}}, 41, 21},              // 20.5
        {"even size truncates", {{0, 41}, {0, 42}}, 42, 21}, // 21.51
        {"21 from 20 x 10 rounds", {{0, 20}, {0, 21}}, 21, 11},
        {"22 from 20 x 10 is exact", {{0, 20}, {0, 22}}, 22, 11},
        {"rescaled width kept to 40", {{0, 20}, {1, 20}, {0, 80}}, 80, 40},
        {"rescaled width kept to 10", {{0, 80}, {1, 10}, {0, 20}}, 20, 10},
        {"size below range", {{0, 5}}, 20, 10},
        {"size above range", {{0, 500}}, 80, 40},
        {"width below range", {{1, 3}}, 40, 10},
        {"width above range", {{1, 99}}, 40, 40},
    };
    for (const SizeCase &k : cases) {
        SCOPED_TRACE(k.name);
        // Both the values and the texts of the fields are set back, because each step scales from
        // the size and width before it. A case would otherwise start from the end of the previous
        // one.
        FmapGlyphSize = 40;
        FmapGlyphWidth = 20;
        SetWindowTextA(FmapField(0), "40");
        SetWindowTextA(FmapField(1), "20");
        for (auto [field, value] : k.steps)
            FmapSetEditValue(field, value);
        EXPECT_EQ(FmapGlyphSize, k.size);
        EXPECT_EQ(FmapGlyphWidth, k.width);
        char text[16] = {};
        GetWindowTextA(FmapField(0), text, sizeof text);
        // The fields must show the value that was kept and not the one asked for: 500 comes back
        // as 80.
        EXPECT_EQ(std::atoi(text), k.size);
        GetWindowTextA(FmapField(1), text, sizeof text);
        EXPECT_EQ(std::atoi(text), k.width);
    }
}

TEST_F(CharMapTest, FieldsStartAtTheGlyphSizeAndOneSpinStepActsOnce) {
    char text[16] = {};
    GetWindowTextA(FmapField(0), text, sizeof text);
    EXPECT_STREQ(text, "40");
    GetWindowTextA(FmapField(1), text, sizeof text);
    EXPECT_STREQ(text, "20");
    // The up-down has written 41 into its field; a click brings a position and an end.
    SetWindowTextA(FmapField(0), "41");
    // One click on the spin button sends both messages. The first takes the size to 41 and the
    // width from 20 to 21; after the second, the values must still be the same.
    SendMessageA(panel_, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 41), LPARAM(FmapSpin(0)));
    SendMessageA(panel_, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 41), LPARAM(FmapSpin(0)));
    EXPECT_EQ(FmapGlyphSize, 41);
    EXPECT_EQ(FmapGlyphWidth, 21);
    // A typed value keeps the caret's text and clears the typed flag.
    KeepTypedText = 1;
    SetWindowTextA(FmapField(1), "7");
    // The 7 is below the range, so the stored width becomes 10 while the field goes on showing
    // "7". Writing the limited value back would disturb someone who is still typing.
    FmapSetEditValue(1, 7);
    EXPECT_EQ(FmapGlyphWidth, 10);
    EXPECT_EQ(KeepTypedText, 0);
    GetWindowTextA(FmapField(1), text, sizeof text);
    EXPECT_STREQ(text, "7");
}

TEST_F(CharMapTest, ScrollingKeepsTheTopRowInRangeAndTheLastRowShows216To255) {
    Show();
    // 224 characters in rows of four make 56 rows, of which ten are visible, so the top row runs
    // from 0 to 46. The steps build on one another: a page down from 1 gives 11, a page up from 30
    // gives 20, and position 60 is held at 46.
    struct Step {
        UINT code;
        int position;
        int top;
    } steps[] = {
        {SB_LINEUP, 0, 0},  {SB_LINEDOWN, 0, 1},        {SB_PAGEDOWN, 0, 11}, {SB_THUMBTRACK, 30, 30},
        {SB_PAGEUP, 0, 20}, {SB_THUMBPOSITION, 60, 46}, {SB_LINEDOWN, 0, 46}, {SB_THUMBPOSITION, 46, 46},
    };
    for (const Step &s : steps) {
        SendMessageA(panel_, WM_VSCROLL, MAKEWPARAM(s.code, s.position), LPARAM(FmapScrollBar()));
        EXPECT_EQ(FmapTopRow(), s.top) << s.code << " " << s.position;
        EXPECT_EQ(GetScrollPos(FmapScrollBar(), SB_CTL), s.top);
    }
    const std::vector<uint8_t> file = ReadAll(path_);
    ASSERT_EQ(file.size(), size_t(kGlyphCacheBytes));
    // With 46 as the top row, the first cell is code 4 * 46 + 32 = 216, and the fortieth is 255,
    // the last character of the set.
    EXPECT_EQ(CellPixels(0), Picture(file, 216 - 32));
    EXPECT_EQ(CellPixels(39), Picture(file, 255 - 32));
    EXPECT_EQ(CellPixels(1), Picture(file, 217 - 32));
}

TEST_F(CharMapTest, CellOfB0TypesTheSingleByte) {
    Show();
    // 0xB0 leads a double-byte character in code page 949; the map sends it whole.
    ASSERT_TRUE(IsDBCSLeadByte(0xB0));
    SendMessageA(panel_, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 36), LPARAM(FmapScrollBar()));
    ASSERT_EQ(FmapTopRow(), 36);
    Click(FmapCells()[0]); // 4 x 36 + 0 + 32 = 0xB0
    ASSERT_EQ(Typed.size(), 1u);
    EXPECT_EQ(Typed[0].code, 0xB0u);
    EXPECT_EQ(Typed[0].whole, 1);
    // If the flag stayed set, characters typed on the keyboard afterwards would be taken as whole
    // ones as well, and double-byte input would break.
    EXPECT_EQ(WholeCharacterFlag, 0) << "the flag does not outlive the pick";
    // Pressed on one cell, released on another: nothing is typed.
    const ButtonEntry &a = FmapCells()[1], &b = FmapCells()[2];
    TestMouseDown(kPanelX + a.x + 5, kPanelY + a.y + 5);
    TestMouseMove(kPanelX + b.x + 5, kPanelY + b.y + 5);
    TestMouseUp(kPanelX + b.x + 5, kPanelY + b.y + 5);
    TestPumpUntilIdle();
    // The count is still 1 from the pick above, so the press and release on two different cells
    // added nothing.
    EXPECT_EQ(Typed.size(), 1u);
}

TEST_F(CharMapTest, DoneAndEscReturnToTheTextPanel) {
    Show();
    ASSERT_EQ(CurrentMainPanel, panel_);
    Click(FmapButtons()[kFmapDone - 1]);
    EXPECT_EQ(CurrentMainPanel, fontPanel_);
    Show();
    SetFocus(panel_);
    SendMessageA(panel_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(CurrentMainPanel, fontPanel_);
    Show();
    SetFocus(FmapField(0));
    // Esc has to work from inside a number field too, where the key message goes to the field and
    // not to the panel.
    SendMessageA(FmapField(0), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(CurrentMainPanel, fontPanel_);
    EXPECT_TRUE(Typed.empty()) << "Esc is not typed";
}

// A damaged file is never read as pictures: its cells are black, and the map makes the file
// again before it shows it.
TEST_F(CharMapTest, DamagedFilesGiveBlackCellsAndAreRebuilt) {
    FmapRefreshGlyphCache();
    const std::vector<uint8_t> good = ReadAll(path_);
    ASSERT_EQ(good.size(), size_t(kGlyphCacheBytes));
    std::vector<uint8_t> wrongHeader = good;
    // Turns the height word 0xFFD8 (-40) into 0xFF10 (-240). The file has its full length, so the
    // header alone must be enough to reject it.
    wrongHeader[0] = 0x10; // size -0xFF10: out of range
    std::vector<uint8_t> otherBuild = good;
    // A valid header for values the fields don't show. DrawGlyphCells alone accepts such a file
    // and draws all 40 cells, but the map compares the header with its fields and rebuilds.
    otherBuild[2] = 30; // a whole file of another width
    std::vector<uint8_t> oversized = good;
    oversized.push_back(0);
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        // The file cut after ten and a half pictures gives 10: whole pictures are used, and the
        // half one at the end is not.
        int drawn; // pictures DrawGlyphCells takes from the file for the first 40 cells
    } cases[] = {
        {"empty", {}, 0},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 4), 0},
        {"ten and a half pictures",
         std::vector<uint8_t>(good.begin(), good.begin() + 4 + 10 * kGlyphPictureBytes + 5000), 10},
        {"wrong header", wrongHeader, 0},
        {"oversized", oversized, 0},
        {"another build", otherBuild, 40},
    };
    ShowWindow(panel_, SW_SHOW);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        WriteAll(path_, k.bytes);
        // Called directly, this draws from the damaged file and leaves it as it is. The repaint
        // further down goes through the panel's own painting, which is what makes the file again.
        EXPECT_EQ(DrawGlyphCells(panel_, path_.c_str(), 0, kFmapCellCount, FmapCells()), k.drawn);
        if (k.drawn < kFmapCellCount) {
            EXPECT_EQ(Lit(CellPixels(kFmapCellCount - 1)), 0);
        }
        if (k.drawn < 1) {
            EXPECT_EQ(Lit(CellPixels(33)), 0) << "A's cell is black";
        }
        const int before = GlyphCacheRewrites;
        InvalidateRect(panel_, nullptr, FALSE);
        TestPumpUntilIdle();
        // Exactly one rewrite per case. More would mean that painting doesn't recognise the file
        // it has just made.
        EXPECT_EQ(GlyphCacheRewrites, before + 1);
        // The rebuilt file must equal the first one byte for byte, so the same face, size and
        // width always give the same pictures.
        EXPECT_EQ(ReadAll(path_), good);
        EXPECT_EQ(CellPixels(33), Picture(good, 33));
    }
}

TEST_F(CharMapTest, NoFileMeansBlackCellsOrAFileAtTheFieldsValues) {
    ShowWindow(panel_, SW_SHOW);
    // A path that cannot be made: the cells are black, nothing breaks.
    const std::string nowhere = folder_ + "/missing/KELMORA.MAP";
    // The folder doesn't exist, so there is no file to read and none can be made, and the call
    // reports 0 pictures.
    EXPECT_EQ(DrawGlyphCells(panel_, nowhere.c_str(), 0, kFmapCellCount, FmapCells()), 0);
    EXPECT_EQ(Lit(CellPixels(33)), 0);
    // No file where one can be made: it is written at the size and width the fields show.
    std::filesystem::remove(path_);
    // For a missing file, DrawGlyphCells makes one itself and then draws from it. It does so
    // without touching the rewrite counter or the record of the last build, as the last two checks
    // show.
    EXPECT_EQ(DrawGlyphCells(panel_, path_.c_str(), 0, kFmapCellCount, FmapCells()), kFmapCellCount);
    const std::vector<uint8_t> file = ReadAll(path_);
    ASSERT_EQ(file.size(), size_t(kGlyphCacheBytes));
    EXPECT_EQ(file[0] | file[1] << 8, 0xFFD8);
    EXPECT_EQ(file[2] | file[3] << 8, 20);
    EXPECT_EQ(GlyphCacheRewrites, 0) << "the last build is not changed";
    EXPECT_EQ(GlyphCacheLastBuild.size, 0);
}

TEST_F(CharMapTest, NoDataFolderLeavesTheMapBlankWithoutABuild) {
    // The configuration folder cannot be made: a file stands where it would go.
    std::filesystem::remove_all(config_);
    // A plain file under the folder's name makes creating the folder fail, so GlyphCachePath has
    // no path to give and returns 0.
    WriteAll(config_, {1, 2, 3});
    char path[MAX_PATH];
    EXPECT_EQ(GlyphCachePath(path, sizeof path), 0);
    FmapRefreshGlyphCache();
    EXPECT_EQ(GlyphCacheRewrites, 0);
    EXPECT_EQ(GlyphCacheLastBuild.size, 0);
    // Painting needs the cache as well and can't make it here either. It must leave the cells
    // black and return.
    Show();
    EXPECT_EQ(Lit(CellPixels(33)), 0);
    // Removes the blocking file itself, which stands outside the tree that the other tests build.
    std::filesystem::remove(config_);
}

} // namespace

namespace {

TEST_F(CharMapTest, PicturesAreShippedAndTooltipsNameTheButtons) {
    for (const char *name : {"DONEN", "DONEF", "DONES", "REMAKEN", "REMAKEF", "REMAKES", "SIZE", "WIDTH"}) {
        const std::string path = std::string(TAVIREX_PROGRAM_FOLDER) + "/SYS/MENURES/COMMON/" + name + ".BMP";
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
    // The tooltip texts are shared by the whole program. They are emptied before loading, so that
    // no older text can pass the checks, and again afterwards, so that later tests don't see
    // these.
    ClearTooltipTexts();
    LoadTooltipTextsFrom(0, (std::string(TAVIREX_FIXTURES) + "/../../data/SYS/TOOLTIP.TXT").c_str());
    EXPECT_STREQ(TooltipSlotText(kTooltipFmap, 0), " Back to the text panel");
    EXPECT_STREQ(TooltipSlotText(kTooltipFmap, 1), " Draw the characters again at this size and width");
    ClearTooltipTexts();
}

} // namespace

namespace {

// The map's characters typed into a line on the canvas: 0xB0 and 0xA1 would pair into one
// double-byte character in code page 949 if typed as keys; from the map each stays one byte.
class CharMapTypingTest : public CharMapTest {
  protected:
    void SetUp() override {
        // The base has to run first: it creates the canvas and sets the current format anew, which
        // would undo the font height set below.
        CharMapTest::SetUp();
        ClearUndoHistory();
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        CurrentPage.lineSpacing = 32769;
        PageSize = SIZE{640, 480};
        CurrentPageNumber = 1;
        EditReady = 0;
        HotObject = PanelObject = 0;
        PlayingFlag = 0;
        CanvasInputHold = 0;
        CanvasCoverWindow = 0;
        for (int &mode : NumberKeyMode)
            mode = 0;
        CanvasModifierWord = 0;
        TextCaretState = 0;
        TextTypingActive = 0;
        // A lead byte left over from an earlier test would join with the first character picked
        // here.
        PendingLeadByte = 0;
        WholeCharacterFlag = 0;
        CurrentCharFormat.format.font.lfHeight = -20;
        // Set last, so that the messages sent while the windows are being created still get the
        // plain handling and don't reach the canvas input before its state is ready.
        CanvasTypes = true;
    }
    void TearDown() override {
        // Switched off first, so that the messages of the windows being destroyed no longer reach
        // the canvas input. The edit is ended before the page is freed, because it works on a line
        // of that page.
        CanvasTypes = false;
        EndTextEdit();
        ClearUndoHistory();
        PageListClear(&PageStore);
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PageModified = 0;
        CharMapTest::TearDown();
    }
    // Scrolls the character's row to the top and clicks its column. 0xB0 is picture 144, so row 36
    // and cell 0; 0xA1 is picture 129, so row 32 and cell 1. Since the top row ends at 46, this
    // works only up to code 219. A failed check leaves this function only, and the calling test
    // goes on.
    void Pick(int code) {
        const int k = code - kGlyphFirstCode;
        SendMessageA(panel_, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, k / 4), LPARAM(FmapScrollBar()));
        ASSERT_EQ(FmapTopRow(), k / 4);
        Click(FmapCells()[k % 4]);
    }
};

TEST_F(CharMapTypingTest, PickedHighCodesGoIntoTheLineAsSingleBytes) {
    Show();
    StartTextLineAt(canvas_, 20, 100);
    // The line must be open for typing before the first pick, otherwise the characters would have
    // nowhere to go.
    ASSERT_EQ(TextCaretState, 2);
    Pick(0xB0);
    Pick(0xA1);
    Pick('A');
    ASSERT_TRUE(CurrentPage.objectHead);
    std::vector<uint16_t> codes;
    {
        LockedBlock<ObjectRecord> line(CurrentPage.objectHead);
        // The limit of ten keeps a broken chain from running on without end; three characters are
        // expected.
        for (HGLOBAL h = line ? line->firstChar : 0; h && codes.size() < 10;) {
            LockedBlock<CharAttrRecord> c(h);
            codes.push_back(c->charCode);
            h = c->next;
        }
    }
    // Had the first two bytes been paired, the list would hold two entries instead of three.
    EXPECT_EQ(codes, (std::vector<uint16_t>{0xB0, 0xA1, 'A'}));
    // No half of a pair may be left waiting, or the next key typed would be joined to it.
    EXPECT_EQ(PendingLeadByte, 0);
    EXPECT_EQ(WholeCharacterFlag, 0);
}

} // namespace
