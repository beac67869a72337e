// Showing and leaving pages in play on a display window with its page image and black back
// image: the leave transition's frames by the leaving page's out code, mask effects whose
// picture is missing, the show order of static and in-effect objects, and animation data
// files played from their bytes (whole, cut short and damaged).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/startup.h"
#include "effects/effects.h"
#include "effects/page_transitions.h"
#include "platform/gdi/gdi.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/anim_data.h"
#include "playout/play_dump.h"
#include "playout/play_loop.h"
#include "playout/playout.h"
#include "render/engine.h"
#include "render/surfaces.h"
#include "tests/case_names.h"
#include "tools/sample_objects.h"

namespace {

// The window, the page image and the back image all have this size, so a point has the same
// coordinates in each of them and the centre is (320, 240).
constexpr int kW = 640, kH = 480;
// kOld is painted on the window and kNew into the page image. Neither is black, so a black sample
// can only come from a transition passing through black.
constexpr COLORREF kOld = RGB(200, 30, 30), kNew = RGB(30, 200, 30);

// The colours the window showed at each frame delay of the transitions played.
std::vector<COLORREF> g_frames;
// The hook is a plain function without access to the fixture, so it reads the window through this
// global. SetUp fills it and TearDown clears it after removing the hook.
HDC g_windowDc = 0;

// Called by the transition code through SetTransitionFrameHook. Only Delay events are sampled,
// when a finished step stands on the window; other events leave the list alone.
int SampleFrame(TransitionFrameEvent event, void *) {
    if (event == TransitionFrameEvent::Delay)
        g_frames.push_back(GetPixel(g_windowDc, kW / 2, kH / 2));
    return 0;
}

// Keeps window messages from touching the pixels the tests read. A paint request is validated
// without drawing, which also stops WM_PAINT from being sent again, and the erase is reported as
// done.
LRESULT CALLBACK Quiet(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_PAINT) {
        ValidateRect(w, nullptr);
        return 0;
    }
    if (m == WM_ERASEBKGND)
        return 1;
    return DefWindowProcA(w, m, wp, lp);
}

// A shape filled grey 5 pixels inside its rectangle.
HGLOBAL Shape(int x, int y, int w, int h, int16_t inCode, int16_t action) {
    // An in code of 0 makes a static object, any other code one with an in effect. The lock ends
    // when the function returns, and the caller must put the handle in a list that gets freed.
    HGLOBAL handle = NewSampleShape(ObjectShapeA, x, y, w, h, RGB(128, 128, 128));
    LockedBlock<ObjectRecord> o(handle);
    o->effects.in.code = inCode;
    o->effects.in.speed = 1;
    o->link.up.uType = action;
    return handle;
}

// Builds by hand the state that playing a page relies on: the engine, the surfaces, a window, the
// two page images and the play globals. Each test then changes just the entries it is about.
class PageShow : public ::testing::Test {
  protected:
    void SetUp() override {
        TestStartHeadless();
        PageSize = {kW, kH};
        // In numbers: 640, 480, last column 639, last row 479, centre 320 and 240. It must agree
        // with PageSize above.
        PageGeometry = {kW, kH, kW - 1, kH - 1, kW / 2, kH / 2};
        DisplayDepth = {32, 4};
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        HDC screen = GetDC(0);
        CreateOffscreenDCs(screen, kW, kH);
        ReleaseDC(0, screen);
        WNDCLASSA wc{};
        wc.lpfnWndProc = Quiet;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "PageShowTest";
        RegisterClassA(&wc);
        // A popup without frame or caption has a client area equal to the window, so the window's
        // DC covers exactly the 640x480 page.
        window_ = CreateWindowExA(0, "PageShowTest", "", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, 0, 0,
                                  PlatInstance(), nullptr);
        // Messages left from creating the window are handled before any colour is painted, so they
        // cannot disturb the pixels later.
        TestPumpUntilIdle();
        g_windowDc = GetDC(window_);
        PlayPageImageDc = CreateCompatibleDC(g_windowDc);
        PlayPageBitmap = CreateCompatibleBitmap(g_windowDc, kW, kH);
        // SelectObject returns the bitmap the DC held before. It is kept because a bitmap must be
        // out of its DC before it can be deleted.
        keptPage_ = SelectObject(PlayPageImageDc, PlayPageBitmap);
        DisplayBackDc = CreateCompatibleDC(g_windowDc);
        backBitmap_ = CreateCompatibleBitmap(g_windowDc, kW, kH);
        keptBack_ = SelectObject(DisplayBackDc, backBitmap_);
        Fill(PlayPageImageDc, kNew);
        Fill(DisplayBackDc, RGB(0, 0, 0));
        Fill(g_windowDc, kOld);
        std::memset(&StepDelayTable, 0, sizeof StepDelayTable);
        // Every transition index the tests use plays the push across in eight steps.
        for (int index : {0, 5, 61, 62, 63}) {
            // Index 0 keeps code 0, and the others get the same push. A step of 640 / 8 = 80
            // pixels crosses the window in eight steps, so the centre is sampled several times on
            // the way.
            StepDelayTable.code[index] = index == 0 ? 0 : 102;
            for (auto &pair : StepDelayTable.pairs[index])
                pair = {uint32_t(kW / 8), 0u};
        }
        std::memset(&PlayPage, 0, sizeof PlayPage);
        std::memset(&PreviousPlayPage, 0, sizeof PreviousPlayPage);
        // Index 0 against an end of 2 means another page follows. The test of the last page sets
        // both to the same value instead.
        CurrentPageIndex = 0;
        EndPageIndex = 2;
        BreakPending = 0;
        PlayStopRequested = 0;
        PlayActive = 1;
        g_frames.clear();
        SetTransitionFrameHook(SampleFrame, nullptr);
    }
    // Undoes SetUp roughly backwards. The hook goes first so that no frame is sampled from a DC
    // about to be released, and the bitmaps leave their DCs before they are deleted.
    void TearDown() override {
        SetTransitionFrameHook(nullptr, nullptr);
        PlayActive = 0;
        // ShowPlayPage moves the chain from the loaded list to the shown list, so a test may end
        // with its objects in either. Both are checked, and both are zeroed afterwards.
        if (LoadedObjectList)
            FreeObjectChain(LoadedObjectList);
        if (ShownObjectList)
            FreeObjectChain(ShownObjectList);
        LoadedObjectList = ShownObjectList = 0;
        SelectObject(PlayPageImageDc, keptPage_);
        DeleteObject(PlayPageBitmap);
        DeleteDC(PlayPageImageDc);
        SelectObject(DisplayBackDc, keptBack_);
        DeleteObject(backBitmap_);
        DeleteDC(DisplayBackDc);
        PlayPageImageDc = DisplayBackDc = 0;
        PlayPageBitmap = 0;
        ReleaseDC(window_, g_windowDc);
        g_windowDc = 0;
        DestroyWindow(window_);
        FreeOffscreenDCs();
        std::memset(&StepDelayTable, 0, sizeof StepDelayTable);
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        TestStop();
    }
    static void Fill(HDC dc, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, kW, kH};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    // The same pixel that SampleFrame records, read here after the effect has returned.
    COLORREF Centre() const { return GetPixel(g_windowDc, kW / 2, kH / 2); }
    COLORREF At(int x, int y) const { return GetPixel(g_windowDc, x, y); }

    HWND window_ = 0;
    HGDIOBJ keptPage_ = 0, keptBack_ = 0;
    HBITMAP backBitmap_ = 0;
};

// The leaving page's out code decides where the screen goes: indexes 61 to 63 straight to
// the new page, any other transition and every mask effect through black, and a missing
// mask picture as the cut to black.
struct LeaveCase {
    // The sampled frames and the final pixel are judged separately: a leave may end on black
    // without any sampled frame having shown it, as the cut does.
    const char *name;
    // Negative codes choose a transition by its index, so -62 is index 62; positive codes choose a
    // mask effect.
    int16_t outCode;
    bool passesBlack;
    COLORREF ends;
    int16_t codeAfter; // the out code once played (a missing picture makes it 0)
};

class LeaveTransition : public PageShow, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTransition, GoesWhereTheOutCodeSays) {
    const LeaveCase &c = GetParam();
    // A page follows in this fixture, so the effect is taken from the page being left,
    // PreviousPlayPage.
    PreviousPlayPage.effects.out.code = c.outCode;
    PreviousPlayPage.effects.out.speed = 1;
    MaskTargetIsPage = 0;
    PlayPageLeaveEffect(window_);
    EXPECT_EQ(Centre(), c.ends);
    // Repeated colours collapse in the set, so the count of black is 0 or 1 however many frames
    // were sampled. The number of frames is printed on failure, since an empty list would also
    // give 0.
    std::set<COLORREF> seen(g_frames.begin(), g_frames.end());
    EXPECT_EQ(seen.count(RGB(0, 0, 0)) == 1, c.passesBlack) << g_frames.size() << " frames";
    // The effect may write to the page's descriptor: a missing picture turns 5 into 0, while the
    // random code 1099 stays as it was.
    EXPECT_EQ(PreviousPlayPage.effects.out.code, c.codeAfter);
}

// For code -62 the centre starts as kOld and ends as kNew with no black sample. For -5 black is
// sampled and also stays at the end, because leaving stops at black and the new page's arrival is
// a separate step.
INSTANTIATE_TEST_SUITE_P(
    Indexes, LeaveTransition,
    ::testing::Values(LeaveCase{"Index62GoesStraightToTheNewPage", -62, false, kNew, -62},
                      LeaveCase{"Index61Too", -61, false, kNew, -61},
                      LeaveCase{"Index5GoesToBlack", -5, true, RGB(0, 0, 0), -5},
                      LeaveCase{"MissingMaskPictureCutsToBlack", 5, false, RGB(0, 0, 0), 0},
                      LeaveCase{"MissingRandomMaskPictureCutsToBlack", 1099, false, RGB(0, 0, 0), 1099}),
    [](const auto &info) { return CaseName(info.param.name); });

// With both indexes equal there is no page to come, and PlayPage's own entry must be used.
// PreviousPlayPage gets -62 as a decoy: had it been taken, the centre would end as kNew.
TEST_F(PageShow, WithoutANewPageTheLastPageLeavesByItsOwnOutEntry) {
    CurrentPageIndex = EndPageIndex = 2;
    PlayPage.effects.out.code = -5;
    PlayPage.effects.out.speed = 1;
    PreviousPlayPage.effects.out.code = -62;
    PlayPageLeaveEffect(window_);
    EXPECT_EQ(Centre(), RGB(0, 0, 0));
}

TEST_F(PageShow, AnInEffectWithoutItsMaskPictureArrivesByTheCut) {
    EffectDescriptor in{};
    in.code = 7;
    in.speed = 3;
    MaskTargetIsPage = 1;
    // The descriptor is passed by pointer and changed: code 7 comes back as 0, and the page
    // appears at once. The same descriptor then serves for the random code below.
    PlayPageEffect(g_windowDc, PlayPageImageDc, &in);
    EXPECT_EQ(in.code, 0);
    EXPECT_EQ(Centre(), kNew);
    // A random pick ends on the page too, whatever it drew.
    in.code = 199;
    PlayPageEffect(g_windowDc, PlayPageImageDc, &in);
    EXPECT_EQ(Centre(), kNew);
}

TEST_F(PageShow, StaticObjectsGoIntoThePageImageAndInEffectObjectsOntoTheScreen) {
    const HGLOBAL still = Shape(20, 20, 60, 40, 0, 0);
    // The in code of -1 is what separates this shape from the first; it also carries action 2.
    const HGLOBAL moving = Shape(200, 200, 60, 40, -1, 2);
    {
        // The chain is linked by hand, static shape first. The inner scope releases the lock
        // before the page is shown.
        LockedBlock<ObjectRecord> o(still);
        o->next = moving;
    }
    LoadedObjectList = still;
    PlayPage.animationWord = kPlayPageHasObjects;
    HWND display = window_;
    ShowPlayPage(display, &PlayPage.timing[0]);
    // The whole chain changes lists with its head unchanged, so the loaded list must be empty or
    // TearDown would free the objects twice.
    EXPECT_EQ(LoadedObjectList, 0u);
    EXPECT_EQ(ShownObjectList, still);
    EXPECT_EQ(ClickActionsArmed, 1);
    // The page image has the static shape only; the screen has both.
    EXPECT_NE(GetPixel(PlayPageImageDc, 40, 30), kNew);
    // (220, 210) lies inside the grey of the moving shape, which spans 205 to 255 across and 205
    // to 235 down. Finding kNew there proves the shape was not drawn into the page image.
    EXPECT_EQ(GetPixel(PlayPageImageDc, 220, 210), kNew);
    EXPECT_NE(At(40, 30), kNew);
    EXPECT_NE(At(220, 210), kNew);
    // A corner outside both shapes shows that the page itself reached the window.
    EXPECT_EQ(At(kW - 5, kH - 5), kNew);
    EXPECT_EQ(PlayStopRequested, 0);
}

TEST_F(PageShow, APageWithoutInEffectsArmsNoClickActions) {
    // The shape has action 2 as in the test above but an in code of 0, so the action alone does
    // not arm clicks.
    LoadedObjectList = Shape(20, 20, 60, 40, 0, 2);
    PlayPage.animationWord = kPlayPageHasObjects;
    ShowPlayPage(window_, &PlayPage.timing[0]);
    EXPECT_EQ(ClickActionsArmed, 0);
    EXPECT_EQ(At(kW - 5, kH - 5), kNew);
}

// The page effects strip's previews play on the edit window from a copy of the current page
// and leave the window showing the page again; an entry of code 0 plays nothing.
TEST_F(PageShow, PreviewsPlayOnTheWindowAndLeaveThePageShowing) {
    // The fixture does not reset CurrentPage, so it is saved here and put back at the end. The
    // checks are EXPECTs, which do not leave the test early, so the restore is reached.
    const PageRecord saved = CurrentPage;
    const int savedNumber = CurrentPageNumber;
    std::memset(&CurrentPage, 0, sizeof CurrentPage);
    CurrentPageNumber = 1;
    CurrentPage.effects.in = EffectDescriptor{};
    CurrentPage.effects.in.code = -5;
    CurrentPage.effects.in.speed = 1;
    CurrentPage.effects.out = CurrentPage.effects.in;
    for (void (*preview)(HWND) : {PreviewPageInEffect, PreviewPageOutEffect}) {
        g_frames.clear();
        preview(window_);
        std::set<COLORREF> seen(g_frames.begin(), g_frames.end());
        EXPECT_EQ(seen.count(RGB(0, 0, 0)), 1u) << "the first page comes from black, and leaves to it";
        // kOld is what the window showed before the preview. kNew here would mean the play page
        // image had been left on it.
        EXPECT_EQ(Centre(), kOld);
        EXPECT_EQ(PreviewEffectRunning, 0);
    }
    // The act entry is already 0 from the memset, so after this neither preview has anything to
    // play and no frame may be sampled.
    CurrentPage.effects.in.code = 0;
    g_frames.clear();
    PreviewPageInEffect(window_);
    PreviewPageActEffect(window_);
    EXPECT_TRUE(g_frames.empty());
    CurrentPage = saved;
    CurrentPageNumber = savedNumber;
}

// ---- Animation data files --------------------------------------------------------------------
struct DmaBuilder {
    // The file grows here in reading order: Head once, then frames, then End. Leaving out a part
    // or cutting the vector gives a damaged file.
    std::vector<uint8_t> bytes;
    void U32(uint32_t v) {
        const uint8_t *p = reinterpret_cast<const uint8_t *>(&v);
        bytes.insert(bytes.end(), p, p + 4);
    }
    void Head(uint32_t w, uint32_t h, uint32_t background, uint32_t first) {
        // The text line has a fixed length, so the bytes behind the text stay zero, and the
        // numbers start at the same offset whatever the text is.
        std::vector<uint8_t> line(kAnimationDataLineBytes, 0);
        std::snprintf(reinterpret_cast<char *>(line.data()), line.size(), kAnimationDataLineFormat,
                      "Orvane Tavirex");
        bytes.insert(bytes.end(), line.begin(), line.end());
        U32(w);
        U32(h);
        U32(4);
        U32(0);
        // Two full images follow, the background and then the first image. At 640x480 each has
        // 307,200 words, or 1,228,800 bytes.
        for (uint32_t i = 0; i < w * h; i++)
            U32(background);
        for (uint32_t i = 0; i < w * h; i++)
            U32(first);
    }
    // A frame of marker 0 with one rectangle of colour (inclusive corners).
    void Frame(uint32_t number, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour,
               uint32_t rows = ~0u) {
        // After the number and the marker comes 0 for no object block, then 1 before a rectangle.
        // The closing 0 ends the rectangle list, so a frame without rectangles has just that 0.
        U32(number);
        U32(0);
        U32(0);
        U32(1);
        for (int32_t v : {l, t, r, b})
            U32(uint32_t(v));
        // Both corners belong to the rectangle: rows 10 to 19 give 19 - 10 + 1 = 10. A smaller
        // count passed in rows writes fewer pixels than the corners promise.
        const uint32_t count = rows == ~0u ? uint32_t(b - t + 1) : rows;
        for (uint32_t y = 0; y < count; y++)
            for (int32_t x = l; x <= r; x++)
                U32(colour);
        U32(0);
    }
    void End() {
        // These words stand where the next frame's number and marker would be, and the marker 1
        // instead of 0 ends the file.
        U32(0);
        U32(1);
    }
    // Writes the bytes to a temporary file and plays it from the start; without the rewind,
    // reading would begin at the end. The file is closed here, after the player returns.
    int Play(HDC dc) const {
        FILE *file = std::tmpfile();
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        const int played = PlayAnimationFile(dc, file);
        std::fclose(file);
        return played;
    }
};

// The words hold red in the high byte while COLORREF holds it in the low one, so 0x0000FF in the
// file is expected on screen as RGB(0, 0, 255).
constexpr uint32_t kFirst = 0x0000FF, kPatch = 0xFFFF00; // 0x00RRGGBB: blue, yellow

TEST_F(PageShow, AnAnimationFilePlaysItsFramesOverItsFirstImage) {
    DmaBuilder dma;
    dma.Head(kW, kH, 0x123456, kFirst);
    dma.Frame(1, 10, 10, 19, 19, kPatch);
    dma.Frame(2, 100, 100, 109, 109, kPatch);
    dma.End();
    EXPECT_EQ(dma.Play(g_windowDc), 1);
    // Each frame starts from the first image: only the last frame's rectangle shows.
    EXPECT_EQ(At(105, 105), RGB(255, 255, 0));
    // This point was yellow in frame 1, and blue again shows that the first image was put back
    // before frame 2.
    EXPECT_EQ(At(15, 15), RGB(0, 0, 255));
    EXPECT_EQ(At(300, 300), RGB(0, 0, 255));
}

// Objects a frame draws over the screen are gone at the next frame, which shows the first
// image with its own rectangles only.
TEST_F(PageShow, ObjectsOfAFrameAreGoneAtTheNextFrame) {
    DmaBuilder dma;
    dma.Head(kW, kH, 0x123456, kFirst);
    dma.Frame(1, 10, 10, 19, 19, kPatch);
    // Frame 2: an object block with one shape (drawn over the screen), no rectangles.
    dma.U32(2);
    dma.U32(0);
    // A non-zero word here announces the object block, where Frame writes 0.
    dma.U32(2);
    {
        PageRecord page{};
        // The page record serves only to hand the chain to WritePageObjectBlock, so the block is
        // in the format the program itself writes.
        page.objectHead = Shape(300, 200, 80, 60, -1, 0);
        FILE *block = std::tmpfile();
        ASSERT_EQ(WritePageObjectBlock(block, &page), 1);
        const long size = std::ftell(block);
        std::rewind(block);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), block), bytes.size());
        std::fclose(block);
        // The bytes are copied by now. This chain is in neither of the lists TearDown frees, so it
        // must be freed here.
        FreeObjectChain(page.objectHead);
        dma.bytes.insert(dma.bytes.end(), bytes.begin(), bytes.end());
    }
    dma.U32(0);
    dma.Frame(3, 100, 100, 109, 109, kPatch);
    dma.End();
    EXPECT_EQ(dma.Play(g_windowDc), 1);
    EXPECT_EQ(At(105, 105), RGB(255, 255, 0));
    EXPECT_EQ(At(15, 15), RGB(0, 0, 255));
    // The middle of the shape, 300 + 40 and 200 + 30, must be back to the first image's blue.
    EXPECT_EQ(At(340, 230), RGB(0, 0, 255)) << "the shape of frame 2 stayed";
}

struct DamagedDma {
    const char *name;
    void (*build)(DmaBuilder &);
    COLORREF centre; // what the screen's centre shows afterwards
};

class DamagedAnimationFile : public PageShow, public ::testing::WithParamInterface<DamagedDma> {};

TEST_P(DamagedAnimationFile, ShowsWhatWasReadAndEnds) {
    DmaBuilder dma;
    GetParam().build(dma);
    // Playing returns 1 even for damaged files, so the centre pixel tells how far it got: kOld for
    // no image shown, blue for the first image, yellow for a frame's rectangle.
    EXPECT_EQ(dma.Play(g_windowDc), 1);
    EXPECT_EQ(Centre(), GetParam().centre);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedAnimationFile,
                         ::testing::Values(DamagedDma{"EmptyFile", [](DmaBuilder &) {}, kOld},
                                           DamagedDma{"AbsurdSize",
                                                      [](DmaBuilder &d) {
                                                          d.bytes.assign(kAnimationDataLineBytes, 0);
                                                          // 100000 x 100000 pixels of 4 bytes are
                                                          // 40,000,000,000 bytes, more than 32 bits can hold,
                                                          // and no image data follows. The window must stay
                                                          // untouched.
                                                          d.U32(100000);
                                                          d.U32(100000);
                                                          d.U32(4);
                                                          d.U32(0);
                                                      },
                                                      kOld},
                                           DamagedDma{"ImagesCutShort",
                                                      [](DmaBuilder &d) {
                                                          d.Head(kW, kH, 0, kFirst);
                                                          // Takes 100 bytes off the end of the first image. A
                                                          // partly read image is not shown, so the old colour
                                                          // stays.
                                                          d.bytes.resize(d.bytes.size() - 100);
                                                      },
                                                      kOld},
                                           DamagedDma{"NoEndWords",
                                                      [](DmaBuilder &d) {
                                                          d.Head(kW, kH, 0, kFirst);
                                                          // Columns 300 to 339 and rows 220 to 259 cover the
                                                          // centre, so a complete frame shows even when the
                                                          // file stops right behind it.
                                                          d.Frame(1, 300, 220, 339, 259, kPatch);
                                                      },
                                                      RGB(255, 255, 0)},
                                           DamagedDma{"RectangleOutsideTheFrame",
                                                      [](DmaBuilder &d) {
                                                          d.Head(kW, kH, 0, kFirst);
                                                          // Columns 636 to 700 run past the last column, 639.
                                                          // The centre keeps the first image.
                                                          d.Frame(1, kW - 4, 10, kW + 60, 12, kPatch);
                                                          d.End();
                                                      },
                                                      RGB(0, 0, 255)},
                                           DamagedDma{"RowsCutShort",
                                                      [](DmaBuilder &d) {
                                                          d.Head(kW, kH, 0, kFirst);
                                                          // The corners promise 40 rows but 3 are written, 220
                                                          // to 222. Row 240 was never supplied and must stay
                                                          // blue.
                                                          d.Frame(1, 300, 220, 339, 259, kPatch, 3);
                                                      },
                                                      RGB(0, 0, 255)},
                                           DamagedDma{"RectangleAboveTheFrameHasNoRows",
                                                      [](DmaBuilder &d) {
                                                          d.Head(kW, kH, 0, kFirst);
                                                          d.U32(1);
                                                          d.U32(0);
                                                          d.U32(0);
                                                          d.U32(1);
                                                          // A top of 0 and a bottom of -1 give -1 - 0 + 1 = 0
                                                          // rows, so no pixel words follow the corners and the
                                                          // next word closes the list.
                                                          for (int32_t v : {10, 0, 20, -1})
                                                              d.U32(uint32_t(v));
                                                          d.U32(0);
                                                          d.End();
                                                      },
                                                      RGB(0, 0, 255)}),
                         [](const auto &info) { return CaseName(info.param.name); });

} // namespace
