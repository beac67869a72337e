// The canvas paint: a page of every object kind shows the pixels of the page drawn off screen
// at both depths, on its first paint (in-effects played) and on repaints from the snapshot
// (only the in-effect layer drawn again, once, giving the same pixels); a changed object
// redraws only what meets its area; a broken paint leaves the window and the snapshot alone;
// the visible region clips; a page commit request is served after the paint; damaged pages
// paint without hanging or overrunning; and the chain queries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/files/image_file.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/engine.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"
#include "tests/core/program_run_fixture.h"
#include "tools/sample_objects.h"

namespace {

// What the renderers were asked to draw, by the name each test object carries.
std::string g_drawn;
int g_showEffects = 0;
int g_breakAnswer = 0;

char NameOf(const ObjectRecord *o) {
    return static_cast<char>(o->reserved8[0]);
}
void WatchText(HDC dc, HGLOBAL l, ObjectRecord *o, int x, int y, int w, int h, int e) {
    g_drawn += NameOf(o);
    RenderTextObject(dc, l, o, x, y, w, h, e);
}
void WatchImage(HDC dc, HGLOBAL l, ObjectRecord *o, int x, int y, int w, int h, int e) {
    g_drawn += NameOf(o);
    RenderImageObject(dc, l, o, x, y, w, h, e);
}
void WatchVideo(HDC dc, HGLOBAL l, ObjectRecord *o, int x, int y, int w, int h, int e) {
    g_drawn += NameOf(o);
    RenderVideoObject(dc, l, o, x, y, w, h, e);
}
void WatchShape(HDC dc, HGLOBAL l, ObjectRecord *o, int x, int y, int w, int h, int e) {
    g_drawn += NameOf(o);
    RenderShapeObject(dc, l, o, x, y, w, h, e);
}
// A show effect that ends where every effect ends: the block in place.
int ShowAtOnce(HDC dc, HDC sourceDc, HBITMAP, EffectDescriptor *, int x, int y, int w, int h, long) {
    ++g_showEffects;
    BitBlt(dc, x, y, w, h, sourceDc, 0, 0, SRCCOPY);
    return 1;
}
int AnswerBreak() {
    return g_breakAnswer;
}

LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PaintEditCanvas(window);
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

// 0x00RRGGBB, rows top first, of a w x h area of dc.
std::vector<uint32_t> PixelsOf(HDC dc, int w, int h) {
    HDC copy = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ keep = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    SelectObject(copy, keep);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    GetDIBits(dc, bitmap, 0, h, pixels.data(), &bmi, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(copy);
    for (uint32_t &p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

// Where two pictures first differ, for the failure message.
std::string FirstDifference(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int w) {
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "first difference at (%d, %d): %06x against %06x", int(i % w),
                          int(i / w), a[i], b[i]);
            return text;
        }
    return a.size() == b.size() ? "none" : "sizes differ";
}

class CanvasPaint : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavirex_canvas_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_NE(getcwd(oldFolder_, sizeof oldFolder_), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        savedDepth_ = DisplayDepth;
        PageSize = SIZE{640, 480};
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        g_drawn.clear();
        g_showEffects = 0;
        g_breakAnswer = 0;
    }
    void TearDown() override {
        Close();
        DisplayDepth = savedDepth_;
        PageSize = SIZE{640, 480};
        EXPECT_EQ(chdir(oldFolder_), 0);
        std::string command = "rm -rf " + folder_;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    void OpenAt(int bits) {
        Close();
        TestOptions options;
        options.mode = {1024, 768, bits};
        TestStartHeadless(options);
        started_ = true;
        DisplayDepth = {bits, bits / 8};
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        screen_ = GetDC(0);
        CreateOffscreenDCs(screen_, PageSize.cx, PageSize.cy);
        ObjectRenderHooks hooks{};
        hooks.renderText = WatchText;
        hooks.renderImage = WatchImage;
        hooks.renderVideo = WatchVideo;
        hooks.renderShape = WatchShape;
        hooks.playShowEffect = ShowAtOnce;
        hooks.pollUserBreak = AnswerBreak;
        SetObjectRenderHooks(&hooks);
        WNDCLASSA wc{};
        wc.lpfnWndProc = CanvasProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "CanvasPaintTest";
        RegisterClassA(&wc);
        savedCanvas_ = EditCanvasWindow;
        canvas_ = CreateWindowExA(0, "CanvasPaintTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                                  PlatInstance(), nullptr);
        EditCanvasWindow = canvas_;
        ValidateRect(canvas_, nullptr);
        g_drawn.clear();
        g_showEffects = 0;
        // A page is entered: its in-effects play on its first paint.
        EditAnimationSwitch = 1;
        InEffectsShownFlag = 0;
        CanvasSnapshotValid = 0;
        PageCommitRequest = 0;
        DirtyRects.count = 0;
        DirtyRects.fullRedraw = 0;
    }
    void Close() {
        if (!started_)
            return;
        SetObjectRenderHooks(nullptr);
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        EditCanvasWindow = savedCanvas_;
        DestroyWindow(canvas_);
        if (CanvasClipRegion)
            DeleteObject(CanvasClipRegion);
        CanvasClipRegion = 0;
        FreeOffscreenDCs();
        ReleaseDC(0, screen_);
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        TestStop();
        InEffectsShownFlag = 0;
        started_ = false;
    }

    static HGLOBAL Tagged(char name, HGLOBAL block) {
        LockedBlock<ObjectRecord> o(block);
        o->reserved8[0] = static_cast<uint8_t>(name);
        return block;
    }
    HGLOBAL NewObject(char name, int16_t kind, int x, int y, int w, int h) {
        return Tagged(name, NewSampleObject(kind, x, y, w, h));
    }
    // A line of measured characters; inCode gives it and each character an in-effect.
    HGLOBAL NewTextLine(char name, const char *text, int x, int y, int16_t inCode) {
        bool measured = true;
        HGLOBAL line = NewSampleTextLine(text, x, y, 48, RGB(250, 250, 40), inCode, &measured);
        EXPECT_TRUE(measured) << text;
        return Tagged(name, line);
    }
    HGLOBAL NewShape(char name, int16_t kind, int x, int y, int w, int h, COLORREF colour) {
        return Tagged(name, NewSampleShape(kind, x, y, w, h, colour));
    }
    HGLOBAL NewVideoWithPoster(char name, int x, int y, int w, int h) {
        return Tagged(name, NewSampleVideoWithPoster(x, y, w, h));
    }
    // Each object's next is the one after it; the last keeps its own (so {a, b, a} loops).
    static void Link(const std::vector<HGLOBAL> &headFirst) {
        for (size_t i = 0; i + 1 < headFirst.size(); i++) {
            LockedBlock<ObjectRecord> o(headFirst[i]);
            o->next = headFirst[i + 1];
        }
    }

    // Every kind over a picture background: T text, P picture, A and B shapes, V video, and
    // E, a text line lying over the A shape (its glyph edges blend with it). The in-effect is
    // E's (and its characters') or, with inEffect 'B', the B shape's.
    void MakeCurrentPage(char inEffect = 'E') {
        const std::string background = folder_ + "/BACK.BMP", picture = folder_ + "/PIC.BMP";
        WriteTestBmp(background, 64, 48, 0x204060);
        WriteTestBmp(picture, 30, 20, 0xE0A020);
        InitPageRecord(&CurrentPage);
        std::snprintf(CurrentPage.background.path, sizeof CurrentPage.background.path, "%s",
                      background.c_str());
        HGLOBAL image = NewObject('P', ObjectImage, 300, 200, 120, 100);
        {
            LockedBlock<ObjectRecord> o(image);
            InitImageObjectParams(&o->data.image);
            std::snprintf(o->data.image.fill.path, sizeof o->data.image.fill.path, "%s", picture.c_str());
            o->data.image.fill.cropRight = 29;
            o->data.image.fill.cropBottom = 19;
        }
        // Head first: E is on top.
        const std::vector<HGLOBAL> chain{NewTextLine('E', "Ok", 60, 330, inEffect == 'E'),
                                         NewTextLine('T', "Hi", 20, 80, 0),
                                         image,
                                         NewShape('A', ObjectShapeA, 40, 260, 150, 100, RGB(30, 200, 90)),
                                         NewShape('B', ObjectShapeB, 250, 300, 120, 90, RGB(40, 40, 220)),
                                         NewVideoWithPoster('V', 450, 300, 160, 120)};
        Link(chain);
        CurrentPage.objectHead = chain.front();
        if (inEffect == 'B') {
            LockedBlock<ObjectRecord> o(Named('B'));
            o->effects.in.code = 1;
        }
    }
    HGLOBAL Named(char name) {
        for (HGLOBAL h = CurrentPage.objectHead; h;) {
            LockedBlock<ObjectRecord> o(h);
            if (NameOf(o.get()) == name)
                return h;
            h = o->next;
        }
        return 0;
    }

    // So that a paint that leaves out some of the page shows it.
    void WipeCanvas() {
        HDC dc = GetDC(canvas_);
        PatBlt(dc, 0, 0, 640, 480, BLACKNESS);
        ReleaseDC(canvas_, dc);
    }
    void Paint() {
        InvalidateRect(canvas_, nullptr, FALSE);
        UpdateWindow(canvas_);
    }
    std::vector<uint32_t> Canvas() {
        HDC dc = GetDC(canvas_);
        std::vector<uint32_t> pixels = PixelsOf(dc, 640, 480);
        ReleaseDC(canvas_, dc);
        return pixels;
    }
    std::vector<uint32_t> Page() {
        int w = 0, h = 0;
        HBITMAP previous = 0;
        HDC dc = RenderPageToMemoryDC(screen_, &w, &h, &previous, &CurrentPage);
        EXPECT_NE(dc, static_cast<HDC>(0));
        if (!dc)
            return {};
        std::vector<uint32_t> pixels = PixelsOf(dc, w, h);
        HGDIOBJ bitmap = SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return pixels;
    }

    std::string folder_;
    char oldFolder_[4096] = {};
    DisplayDepthWords savedDepth_{};
    HDC screen_ = 0;
    HWND canvas_ = 0, savedCanvas_ = 0;
    bool started_ = false;
};

// The in-effect on a text line (anti-aliased glyphs over a shape) and on a shape.
TEST_F(CanvasPaint, EveryKindShowsThePageDrawnOffScreenAtBothDepthsAndRepaintsGiveTheSamePixels) {
    struct Case {
        char inEffect;
        int shows;         // show effects of the first paint
        const char *order; // objects drawn by a full paint
    };
    const Case kCases[] = {{'E', 2, "VBAPTE"}, {'B', 1, "VAPTEB"}};
    for (const Case &c : kCases)
        for (int bits : {32, 24}) {
            SCOPED_TRACE(testing::Message() << c.inEffect << " " << bits);
            OpenAt(bits);
            MakeCurrentPage(c.inEffect);

            Paint();
            EXPECT_EQ(g_showEffects, c.shows);
            EXPECT_EQ(g_drawn, c.order) << "tail to head, the in-effect layer last";
            EXPECT_EQ(InEffectsShownFlag, 1);
            EXPECT_EQ(CanvasSnapshotValid, 1);
            const std::vector<uint32_t> page = Page();
            std::vector<uint32_t> first = Canvas();
            EXPECT_TRUE(first == page) << FirstDifference(first, page, 640);

            // Composed anew (in the past the snapshot then held the in-effect layer too), then
            // from the snapshot: no static object, the in-effect object once, no effect played.
            g_drawn.clear();
            RedrawCanvas();
            EXPECT_EQ(g_drawn, c.order);
            EXPECT_EQ(g_showEffects, c.shows) << "played on the first paint only";
            std::vector<uint32_t> composed = Canvas();
            EXPECT_TRUE(composed == page) << FirstDifference(composed, page, 640);
            for (int repaint = 0; repaint < 2; repaint++) {
                g_drawn.clear();
                g_showEffects = 0;
                WipeCanvas();
                Paint();
                EXPECT_EQ(g_drawn, std::string(1, c.inEffect));
                EXPECT_EQ(g_showEffects, 0);
                std::vector<uint32_t> again = Canvas();
                EXPECT_TRUE(again == page) << FirstDifference(again, page, 640);
            }
            Close();
        }
}

TEST_F(CanvasPaint, AChangedObjectRedrawsOnlyWhatMeetsItsDirtyArea) {
    OpenAt(32);
    MakeCurrentPage();
    Paint();
    g_drawn.clear();
    // The picture moves left by 200: its old and new areas are dirtied.
    HGLOBAL picture = Named('P');
    RECT before, after;
    GetObjectRectOfHandle(picture, &before);
    {
        LockedBlock<ObjectRecord> o(picture);
        o->x = 100;
        o->y = 190;
    }
    GetObjectRectOfHandle(picture, &after);
    CanvasSnapshotValid = 0;
    AddDirtyRect(canvas_, &before, 0);
    AddDirtyRect(canvas_, &after, 0);
    UpdateWindow(canvas_);
    // The new place (100..219, 91..190) meets the T line's cell; nothing else is near.
    std::string drawn = g_drawn;
    EXPECT_NE(drawn.find('P'), std::string::npos);
    for (char untouched : {'A', 'B', 'V', 'E'})
        EXPECT_EQ(drawn.find(untouched), std::string::npos) << untouched << " in " << drawn;
    EXPECT_EQ(DirtyRects.count, 0) << "the list is emptied by the paint";
    const std::vector<uint32_t> page = Page(), canvas = Canvas();
    EXPECT_TRUE(canvas == page) << FirstDifference(canvas, page, 640);

    // And the snapshot kept up: a full repaint from it gives the same pixels.
    g_drawn.clear();
    Paint();
    EXPECT_EQ(g_drawn, "E");
    const std::vector<uint32_t> again = Canvas();
    EXPECT_TRUE(again == page) << FirstDifference(again, page, 640);
}

TEST_F(CanvasPaint, ABrokenPaintLeavesTheWindowAndTheSnapshotAsTheyWere) {
    OpenAt(32);
    MakeCurrentPage();
    InEffectsShownFlag = 1; // a later paint of the page
    const std::vector<uint32_t> blank = Canvas();
    g_breakAnswer = 1;
    Paint();
    EXPECT_EQ(CanvasPaintBroken, 1);
    EXPECT_EQ(CanvasPaintingFlag, 0);
    EXPECT_EQ(CanvasSnapshotValid, 0);
    EXPECT_TRUE(Canvas() == blank);
    g_breakAnswer = 0;
    Paint();
    EXPECT_EQ(CanvasPaintBroken, 0);
    EXPECT_EQ(CanvasSnapshotValid, 1);
    const std::vector<uint32_t> page = Page(), canvas = Canvas();
    EXPECT_TRUE(canvas == page) << FirstDifference(canvas, page, 640);
}

TEST_F(CanvasPaint, TheVisibleRegionClipsThePaint) {
    OpenAt(32);
    MakeCurrentPage();
    const std::vector<uint32_t> blank = Canvas();
    CanvasClipRegion = CreateRectRgn(0, 0, 320, 480);
    Paint();
    EXPECT_EQ(g_showEffects, 0) << "no effect is played through the region";
    const std::vector<uint32_t> page = Page(), canvas = Canvas();
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 5) {
            const size_t i = static_cast<size_t>(y) * 640 + x;
            ASSERT_EQ(canvas[i], x < 320 ? page[i] : blank[i]) << x << ", " << y;
        }
}

TEST_F(CanvasPaint, APageCommitRequestIsServedAfterThePaint) {
    OpenAt(32);
    MakeCurrentPage();
    PageListInit(&PageStore);
    ASSERT_NE(InsertBlankPage(&PageStore, 0), 0);
    CurrentPageNumber = 1;
    PageModified = 1;
    PageCommitRequest = 1;
    Paint();
    EXPECT_EQ(PageCommitRequest, 0);
    EXPECT_EQ(PageModified, 0) << "the page was stored";
    EXPECT_EQ(PageListObjectCount(&PageStore, 1), 6);
    PageListClear(&PageStore);
    DocumentModified = 0;
}

// Pages no editor makes: painting and the queries end, read nothing outside their blocks and
// never divide by zero.
TEST_F(CanvasPaint, DamagedPagesPaintWithoutHangingOrOverrunning) {
    OpenAt(24);
    struct Geometry {
        int x, y, w, h;
    };
    const Geometry kCases[] = {
        {0, 0, 0, 0},     {-32768, -32768, 32767, 32767}, {32767, 32767, 32767, 32767}, {-5, -5, -100, -100},
        {639, 479, 1, 1}, {100, 100, -32768, 1},          {-32768, 240, 65535, 1},
    };
    for (const Geometry &g : kCases) {
        SCOPED_TRACE(testing::Message() << g.x << "," << g.y << " " << g.w << "x" << g.h);
        InitPageRecord(&CurrentPage);
        std::vector<HGLOBAL> chain;
        for (int16_t kind : {ObjectText, ObjectImage, ObjectShapeA, ObjectShapeB, ObjectVideo}) {
            HGLOBAL h = NewObject('x', kind, g.x, g.y, g.w, g.h);
            LockedBlock<ObjectRecord> o(h);
            o->effects.in.code = kind == ObjectShapeB ? 3 : 0;
            if (kind == ObjectText) {
                // Characters without metrics.
                HGLOBAL c = AllocRecordBlock<CharAttrRecord>();
                {
                    LockedBlock<CharAttrRecord> ch(c);
                    InitCharAttrRecord(ch.get());
                    ch->charCode = 'W';
                }
                o->firstChar = c;
            }
            chain.push_back(h);
        }
        Link(chain);
        CurrentPage.objectHead = chain.front();
        InEffectsShownFlag = 0;
        CanvasSnapshotValid = 0;
        Paint();
        Paint();
        EXPECT_EQ(ChainHasInEffect(CurrentPage.objectHead), 1);
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
    }

    // A chain that loops back on itself.
    InitPageRecord(&CurrentPage);
    HGLOBAL a = NewShape('a', ObjectShapeA, 10, 10, 50, 50, RGB(1, 2, 3));
    HGLOBAL b = NewShape('b', ObjectShapeA, 30, 30, 50, 50, RGB(4, 5, 6));
    Link({a, b, a});
    CurrentPage.objectHead = a;
    CanvasSnapshotValid = 0;
    g_drawn.clear();
    Paint();
    EXPECT_EQ(g_drawn, "ba");
    EXPECT_EQ(ChainHasInEffect(a), 0);
    EXPECT_EQ(ChainHasOutEffect(a), 0);
    EXPECT_EQ(ChainHasLinkAction(a), 0);
    int w = 0, h = 0;
    HBITMAP previous = 0;
    HDC dc = RenderPageToMemoryDC(screen_, &w, &h, &previous, &CurrentPage);
    ASSERT_NE(dc, static_cast<HDC>(0));
    DeleteObject(SelectObject(dc, previous));
    DeleteDC(dc);
    {
        LockedBlock<ObjectRecord> o(b);
        o->next = 0; // so that the page frees
    }
}

TEST_F(CanvasPaint, ChainQueriesAnswerForTheWholeChain) {
    OpenAt(32);
    HGLOBAL a = NewObject('a', ObjectShapeA, 10, 20, 30, 40);
    HGLOBAL b = NewObject('b', ObjectImage, 10, 20, 30, 40);
    Link({a, b});
    EXPECT_EQ(ChainHasInEffect(a), 0);
    EXPECT_EQ(ChainHasOutEffect(a), 0);
    EXPECT_EQ(ChainHasLinkAction(a), 0);
    {
        LockedBlock<ObjectRecord> o(b);
        o->effects.in.code = 4;
        o->effects.out.code = 5;
        o->link.up.uType = 1;
    }
    EXPECT_EQ(ChainHasInEffect(a), 1);
    EXPECT_EQ(ChainHasOutEffect(a), 1);
    EXPECT_EQ(ChainHasLinkAction(a), 1);
    EXPECT_EQ(ChainHasInEffect(0), 0);

    EXPECT_EQ(GetObjectKindOfHandle(a), ObjectShapeA);
    EXPECT_EQ(GetObjectKindOfHandle(0), 0);
    RECT r{9, 9, 9, 9};
    GetObjectRectOfHandle(a, &r);
    EXPECT_TRUE(r.left == 10 && r.top == 20 && r.right == 39 && r.bottom == 59);
    GetObjectRectOfHandle(b, &r);
    EXPECT_TRUE(r.left == 10 && r.top == -19 && r.right == 39 && r.bottom == 20) << "its y is the bottom row";
    GetObjectRectOfHandle(0, &r);
    EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0);
    PageSize = SIZE{800, 600};
    GetPageRect(nullptr, &r);
    EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 799 && r.bottom == 599);
    PageSize = SIZE{640, 480};
    FreeObjectChain(a);
}

} // namespace
