// The XOR figures of selection and dragging: each drawn once gives the recorded picture at
// both depths, drawn twice gives back the picture it was drawn on, and leaves the device
// context's mix, pen, brush and pen position as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/gdi_test_util.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Draws each selection and dragging figure on a small memory bitmap and checks the pixels. The
// figures are XORed onto the picture, so the same call both shows and erases them, and showing or
// hiding twice must not draw twice. Globals choose the style (PanelObject, ResizeMode) and
// remember what is on screen (BandShown, GhostFramesShown), so tests set them before drawing and
// the fixture clears them. Table-driven tests cover pictures, colours and grip sizes; the others
// cover clipping and the shown flags.
constexpr int kWidth = 64, kHeight = 48;

// Clears the style and shown flags both before and after a test, because a flag left set would
// change the next figure or suppress it.
class XorFigures : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        PanelObject = 0;
        ResizeMode = 0;
        BandShown = 0;
        GhostFramesShown = 0;
    }
    void TearDown() override {
        PanelObject = 0;
        ResizeMode = 0;
        BandShown = 0;
        GhostFramesShown = 0;
        FreePageContents(&CurrentPage);
        CurrentPage.objectHead = 0;
        HeadlessTest::TearDown();
    }
};

// A picture to check: the globals to set, the call that draws it and one hash for each depth,
// since the bitmap's bytes differ between 32 and 24 bits.
struct Figure {
    const char *name;
    int panelObject; // draws the selection frame in the panel style
    int resizeMode;
    std::function<void(HDC)> draw;
    uint64_t golden32, golden24; // recorded from the reviewed pictures
};

// Leaves room inside the 64 by 48 bitmap for the offsets used below: moved by (-2, 4) it covers 3
// to 38 across and 10 to 34 down.
const RECT kFrame{5, 6, 40, 30};

// Several rows make the same call with the same rectangle and differ only in the two style
// globals, so their different hashes show that the style is obeyed.
std::vector<Figure> Figures() {
    return {
        {"selection frame with grip", 0, 0, [](HDC dc) { DrawSelectionFrame(dc, &kFrame); },
         0xd19685c9074ed908ull, 0x84d0e1ea63faf4e5ull},
        {"selection frame in resize mode", 0, 1, [](HDC dc) { DrawSelectionFrame(dc, &kFrame); },
         0x085a1c45f144e089ull, 0xf1a3c99f54c93f2aull},
        {"selection frame panel style", 1, 0, [](HDC dc) { DrawSelectionFrame(dc, &kFrame); },
         0x05f6da33ad051c89ull, 0x880b4fe39f0ce1e4ull},
        {"link-target frame", 0, 0, [](HDC dc) { DrawLinkTargetFrame(dc, &kFrame); }, 0x68ca3d8b8e09c5bcull,
         0x9c2af4b1abe63717ull},
        {"ghost outline", 0, 0, [](HDC dc) { DrawGhostOutline(dc, &kFrame, 3, -2); }, 0xc3a5160145e2df05ull,
         0x300b5133e07c0c3aull},
        {"rubber band", 0, 0, [](HDC dc) { DrawBand(dc, &kFrame, -2, 4); }, 0xf43452b14a3b29e9ull,
         0x61b1be2b7723d4d4ull},
        {"resize band", 0, 1, [](HDC dc) { DrawBand(dc, &kFrame, -2, 4); }, 0x28c253a0e69fd245ull,
         0x9cffed1d2b011490ull},
    };
}

TEST_F(XorFigures, EachFigureMatchesItsGoldenAndDrawnTwiceLeavesThePicture) {
    for (int depth : {32, 24}) {
        for (const Figure &f : Figures()) {
            SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(depth) + " bits");
            MemDc mem(kWidth, kHeight, depth);
            mem.FillIndexed(7);
            const std::vector<uint8_t> before = mem.Bytes();
            PanelObject = f.panelObject ? 1 : 0;
            ResizeMode = f.resizeMode;

            // Pen, brush, mix and position are given known values here, so that any one the figure
            // fails to restore shows up in the checks after drawing.
            HPEN ownPen = CreatePen(PS_SOLID, 1, 0x123456);
            HGDIOBJ oldPen = SelectObject(mem.dc, ownPen);
            HGDIOBJ brush = SelectObject(mem.dc, GetStockObject(WHITE_BRUSH));
            SetROP2(mem.dc, R2_COPYPEN);
            MoveToEx(mem.dc, 11, 12, nullptr);

            f.draw(mem.dc);
            const uint64_t once = mem.Hash();
            EXPECT_NE(mem.Bytes(), before) << "the figure draws something";
            const uint64_t golden = depth == 32 ? f.golden32 : f.golden24;
            EXPECT_EQ(once, golden) << "hash 0x" << std::hex << once;

            EXPECT_EQ(GetROP2(mem.dc), R2_COPYPEN);
            EXPECT_EQ(GetCurrentObject(mem.dc, OBJ_PEN), static_cast<HGDIOBJ>(ownPen));
            EXPECT_EQ(GetCurrentObject(mem.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
            POINT at{};
            // MoveToEx hands back the previous position, which is how the pen position is read;
            // moving to the same point leaves the state ready for the second drawing.
            MoveToEx(mem.dc, 11, 12, &at);
            EXPECT_EQ(at.x, 11);
            EXPECT_EQ(at.y, 12);

            // XOR with the same colour twice cancels out, p ^ c ^ c = p, so every byte must match
            // the picture from before.
            f.draw(mem.dc);
            EXPECT_EQ(mem.Bytes(), before) << "drawn twice, the picture is back";

            // The old objects go back into the device context first, because a pen must not be
            // deleted while it is selected.
            SelectObject(mem.dc, brush);
            SelectObject(mem.dc, oldPen);
            DeleteObject(ownPen);
        }
    }
}

TEST_F(XorFigures, FramesUseTheirColoursOnABlackPicture) {
    // On black the XOR pen leaves its own colour: device pixels 0x00RRGGBB.
    struct Case {
        const char *name;
        int panelObject, resizeMode;
        std::function<void(HDC)> draw;
        int x, y;
        uint32_t pixel;
    };
    // The ghost outline's corner is kFrame's (5, 6) moved by (3, -2), so (8, 4). The panel frame's
    // pixel carries two colours over each other: 0x8000FF ^ 0x00FF80 = 0x80FF7F.
    const Case cases[] = {
        {"plain frame corner", 0, 0, [](HDC dc) { DrawSelectionFrame(dc, &kFrame); }, 5, 6, 0xFF0080},
        {"panel frame dashes", 1, 0, [](HDC dc) { DrawSelectionFrame(dc, &kFrame); }, 20, 7,
         0x8000FF ^ 0x00FF80},
        {"ghost outline corner", 0, 0, [](HDC dc) { DrawGhostOutline(dc, &kFrame, 3, -2); }, 8, 4, 0x00FF80},
        {"rubber band corner", 0, 0, [](HDC dc) { DrawBand(dc, &kFrame, 0, 0); }, 6, 7, 0xFFFF00},
        {"resize band corner", 0, 1, [](HDC dc) { DrawBand(dc, &kFrame, 0, 0); }, 20, 8, 0x40C0A0},
    };
    for (const Case &k : cases) {
        MemDc mem(kWidth, kHeight, 32);
        mem.Fill(0);
        PanelObject = k.panelObject ? 1 : 0;
        ResizeMode = k.resizeMode;
        k.draw(mem.dc);
        // The mask drops the top byte, which is not part of the colour.
        EXPECT_EQ(mem.Px(k.x, k.y) & 0xFFFFFF, k.pixel) << k.name;
    }
}

TEST_F(XorFigures, BandKeepsInsideTheCanvasClipAndLeavesNoClipBehind) {
    MemDc mem(kWidth, kHeight, 32);
    mem.Fill(0);
    // The band runs from x 5 to 40, so an edge at 20 cuts through it and leaves something to draw
    // on one side and to hold back on the other.
    CanvasClipRegion = CreateRectRgn(0, 0, 20, kHeight); // the strip covers the rest
    DrawBand(mem.dc, &kFrame, 0, 0);
    bool drawnLeft = false, drawnRight = false;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            if (mem.Px(x, y) & 0xFFFFFF)
                (x < 20 ? drawnLeft : drawnRight) = true;
    EXPECT_TRUE(drawnLeft);
    EXPECT_FALSE(drawnRight) << "nothing beyond the clip";
    RECT box{};
    GetClipBox(mem.dc, &box);
    // The clip box covers the full width again, so a later drawing on the same device context is
    // not cut at 20.
    EXPECT_EQ(box.right, kWidth) << "the clip was taken off again";
    // The test made the region, so it deletes it and clears the global, which would otherwise name
    // a deleted region in the next drawing.
    DeleteObject(CanvasClipRegion);
    CanvasClipRegion = 0;
}

TEST_F(XorFigures, GripIsTwoFifthsOfEachSideClampedToTwoAndTwenty) {
    struct Case {
        RECT rect;
        int width, height;
    };
    // Fractions are cut: a side of 49 gives 19.6 and so 19, while 99 gives 39 and is held at 20.
    // Empty and reversed rectangles give 2. The widest row spans 4294967294, more than an int
    // holds; wrapped round to -2 it would give 2 instead of 20.
    const Case cases[] = {
        {{10, 10, 10, 10}, 2, 2},       {{10, 10, 11, 11}, 2, 2},
        {{0, 0, 99, 49}, 20, 19},       {{0, 0, 10, 5}, 4, 2},
        {{0, 0, 50, 60}, 20, 20},       {{5, 5, 0, 0}, 2, 2},
        {{-32768, 0, 32767, 1}, 20, 2}, {{-2147483647, 0, 2147483647, 12}, 20, 4},
    };
    for (const Case &k : cases) {
        // Both start at 0, outside the range 2 to 20, so a size that is never written fails the
        // check.
        int w = 0, h = 0;
        SelectionGripSize(&k.rect, &w, &h);
        EXPECT_EQ(w, k.width) << k.rect.left << ".." << k.rect.right;
        EXPECT_EQ(h, k.height) << k.rect.top << ".." << k.rect.bottom;
    }
}

TEST_F(XorFigures, ShowAndHideDrawOnceEachWhateverTheirCallCount) {
    // The ghost frames are drawn from the page's selected objects, so one selected object is
    // enough to give them something to draw.
    HGLOBAL h = AllocRecordBlock<ObjectRecord>();
    {
        LockedBlock<ObjectRecord> o(h);
        o->kind = ObjectShapeA;
        o->groupMask = 1;
        o->flags = ObjectSelected;
        o->x = 10;
        o->y = 8;
        o->width = 20;
        o->height = 15;
    }
    // From here the page holds the record, and TearDown frees it with the page's contents.
    CurrentPage.objectHead = h;
    MemDc mem(kWidth, kHeight, 32);
    mem.FillIndexed(3);
    const std::vector<uint8_t> before = mem.Bytes();

    ShowMoveGhostFrames(mem.dc, 4, 4);
    const std::vector<uint8_t> shown = mem.Bytes();
    EXPECT_NE(shown, before);
    // Drawing again would XOR the frames away, so GhostFramesShown has to stop the second call.
    ShowMoveGhostFrames(mem.dc, 4, 4);
    EXPECT_EQ(mem.Bytes(), shown) << "a second show draws nothing";
    EXPECT_EQ(GhostFramesShown, 1);
    HideMoveGhostFrames(mem.dc, 4, 4);
    // The second hide must do nothing, since another XOR would bring the frames back.
    HideMoveGhostFrames(mem.dc, 4, 4);
    EXPECT_EQ(mem.Bytes(), before);
    EXPECT_EQ(GhostFramesShown, 0);

    const RECT band{2, 3, 30, 20};
    // With BandShown at 0 there is no band to erase, and drawing one anyway would leave it in the
    // picture.
    HideRubberBandOnDc(mem.dc, &band, 0, 0);
    EXPECT_EQ(mem.Bytes(), before) << "nothing shown, nothing erased";
    // Flag and drawing are set up together by hand, so that the hide below finds a band it can
    // erase and then clears the flag.
    BandShown = 1;
    DrawBand(mem.dc, &band, 0, 0); // what ShowBandOnWindow draws
    HideRubberBandOnDc(mem.dc, &band, 0, 0);
    EXPECT_EQ(mem.Bytes(), before);
    EXPECT_EQ(BandShown, 0);
}

} // namespace
