// The picture panel's preview: a 2048 x 1536 picture fitted into the 100 x 100 preview with
// a bevel and a colour-key trim, against the imaging layer painting the same picture alone
// into the fitted 100 x 75 rectangle (L_PaintDC) in the same iterations.
// A live transparency change of a bound picture, with its preview, up to the repainted
// 640 x 480 page, as a share of a 60 Hz frame (goal: under one), against a memcpy of the
// page's bytes in the same iterations.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/image_file.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "panels/picture_panel.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "render/engine.h"
#include "render/surfaces.h"

namespace {

// Times two paths of the picture panel on pictures generated in a temporary folder. The first
// fills the panel's global work parameters, lets the panel load the picture, and draws the preview
// into a memory bitmap. The second builds a page with one picture object, binds that object to a
// real panel window and a canvas, and then drives value changes through to the canvas paint. Both
// work on globals shared with the panel code, so each has to release the panel's pictures at its
// end, and the second also unbinds the object and puts the window globals back.
constexpr int kW = 2048, kH = 1536;
// One frame is about 16666667 ns, so a change that takes 8333333 ns gives a frame share of 0.5.
constexpr double kFrameNs = 1e9 / 60;

// The outcome is kept in a static, so a failed start is not tried again and later calls return
// false at once. An engine state of 2 counts as already started and skips both the start and the
// exit handler.
bool EnsureRenderer() {
    static bool ready = [] {
        if (RenderEngineState == 2)
            return true;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TestStartHeadless();
        DisplayDepth = {32, 4};
        if (StartRenderEngine() != 0)
            return false;
        // Registered only after a successful start, so the engine is freed once at exit, after the
        // sounds of its character record.
        std::atexit([] {
            FreeCharAttrSounds(&EngineCharRecord);
            FreeRenderEngine();
        });
        return true;
    }();
    return ready;
}

// Draws the pattern into a 32-bit bitmap, captures it into an imaging bitmap and saves that as a
// 24-bit BMP. The caller gets the path and has to delete the file.
std::string MakePicture(const std::string &folder, int w = kW, int h = kH, const char *name = "BIG.BMP") {
    std::vector<uint32_t> bits(size_t(w) * h);
    // Red grows from left to right, green from top to bottom, and blue is the low byte of x ^ y.
    // In the 2048 x 1536 picture the pixel at (1024, 768) gets red 127, green 127 and blue 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[size_t(y) * w + x] = uint32_t((x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x ^ y) & 0xFF));
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(w, h, 1, 32, bits.data());
    HGDIOBJ old = SelectObject(dc, bitmap);
    KitBitmap kit{};
    RECT r{0, 0, w, h};
    L_ScreenCaptureBitmap(dc, &kit, &r);
    // The bitmap has to leave the DC before it is deleted, as GDI does not delete a bitmap that is
    // still selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    const std::string path = folder + "/" + name;
    L_SaveBitmap(path.c_str(), &kit, FILE_BMP, 24, 0);
    L_FreeBitmap(&kit);
    return path;
}

void BM_PicturePreview2048x1536(benchmark::State &state) {
    if (!EnsureRenderer()) {
        state.SkipWithError("render engine did not start");
        return;
    }
    char pattern[] = "/tmp/imgebench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    const std::string picture = MakePicture(folder);
    ImageObjectParams &p = ImgePanelWorkParams;
    InitImageObjectParams(&p);
    std::snprintf(p.fill.path, sizeof p.fill.path, "%s", picture.c_str());
    p.fill.cropRight = kW - 1;
    p.fill.cropBottom = kH - 1;
    p.fill.trimMode = 2;
    p.fill.trimCode = 0;
    p.bevel.width = 40;
    ImgePanelRecords[0].width = kW;
    ImgePanelRecords[0].height = kH;
    ImgePanelUpdatePreview(0); // loads and holds the picture
    // The yardstick paints its own loaded copy, so it does not depend on the picture the panel
    // holds.
    ImageRecord alone{};
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", picture.c_str());
    LoadImageFile(0, path, &alone, ImageLookupPicture);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kImgePreviewSize, kImgePreviewSize);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The picture is 4:3, so a width of 100 gives a height of 75; the 25 rows left over are split
    // as 12 above and 13 below, hence top 12 and bottom 87.
    const RECT fitted{0, 12, 100, 87};
    const SameRunTotals totals = RunAgainst(
        state, [&] { benchmark::DoNotOptimize(ImgePanelDrawPreview(dc)); },
        [&] { L_PaintDC(dc, &alone, nullptr, nullptr, &fitted, nullptr, SRCCOPY); });
    state.counters["ratio_to_paint_alone"] = totals.Ratio();
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    FreeImageRecord(&alone);
    // p refers to the global work parameters, so the path is emptied here to keep them from naming
    // a file that is about to be deleted.
    p.fill.path[0] = 0;
    ImgePanelReleasePictures();
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(picture.c_str());
    rmdir(folder.c_str());
}

BENCHMARK(BM_PicturePreview2048x1536)->UseManualTime()->Unit(benchmark::kMicrosecond);

// An 800 x 600 picture with a bevel shown at 400 x 300 on a 640 x 480 page, bound to the panel
// as the canvas binds it; each change is one transparency step, its preview, the object's
// update and the canvas repaint it asks for.
void BM_PictureTransparencyLiveToRepaint(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    char pattern[] = "/tmp/imgebench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    const std::string picture = MakePicture(folder, 800, 600, "LIVE.BMP");
    PageSize = SIZE{640, 480};
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, 640, 480);
    // The current page is initialised before the object is created, since CreateObjectRecord links
    // new objects into the chain of CurrentPage.
    InitPageRecord(&CurrentPage);
    HGLOBAL object = CreateObjectRecord(ObjectImage);
    {
        LockedBlock<ObjectRecord> o(object);
        InitImageObjectParams(&o->data.image);
        std::snprintf(o->data.image.fill.path, sizeof o->data.image.fill.path, "%s", picture.c_str());
        o->data.image.fill.cropRight = 799;
        o->data.image.fill.cropBottom = 599;
        o->data.image.bevel.width = 12;
        o->x = 120;
        o->y = 390;
        o->width = 400;
        o->height = 300;
        o->groupMask = 1;
        o->flags |= ObjectSelected;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintingCanvasProc;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "ImgeLiveBench";
    RegisterClassA(&wc);
    HWND canvas = CreateWindowExA(0, "ImgeLiveBench", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                                  PlatInstance(), nullptr);
    HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1024, 768, 0, 0, 0, nullptr);
    RegisterImgeWnd(0);
    HWND panel = CreateImgeWnd(0, host);
    // Both globals are kept here and put back at the end, as the windows that replace them are
    // destroyed with this run.
    const HWND savedCanvas = EditCanvasWindow, savedPanel = PanelWindows[kPanelImgeWnd];
    EditCanvasWindow = canvas;
    PanelWindows[kPanelImgeWnd] = panel;
    GroupViewMask = 2047;
    TestPumpUntilIdle();
    InEffectsShownFlag = 1; // a later paint of the page: no effect is played
    UpdateSelectionBounds();
    FreeObjectSnapshotList();
    AddObjectSnapshot(object, 0);
    {
        LockedBlock<ObjectRecord> o(object);
        // The sounds record 0 still holds are freed before the assignment overwrites their
        // handles. The assignment itself copies handle values only, so the link sounds get a
        // separate step after it.
        FreeLinkRecordSounds(&ImgePanelRecords[0].link);
        ImgePanelRecords[0] = *o;
        CopyLinkSetSounds(&ImgePanelRecords[0].link, &o->link);
        ReplaceObjectKeepLinks(&ImgePanelRecords[1], o.get());
        ImgePanelRecords[2] = *o;
    }
    // Binds the object to the panel; both globals are cleared again before the page that owns the
    // object is freed.
    PanelObject = object;
    PanelObjectPanel = panel;
    DrawImgeWnd(panel);
    // UpdateWindow paints only if some area is invalid, so the whole canvas is invalidated first.
    // This first full paint stays outside the measured time.
    InvalidateRect(canvas, nullptr, FALSE);
    UpdateWindow(canvas);

    int step = 0;
    // The buffers hold 640 * 480 * 4 = 1228800 bytes each; filling them here touches their memory
    // before the first timed memcpy.
    std::vector<uint8_t> a(640 * 480 * 4, 1), b(640 * 480 * 4, 2);
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            // The value alternates between 100 and 101, so every call is a real change from the
            // one before. UpdateWindow then forces the pending canvas paint inside the timed part.
            SetImgePanelValue(3, 100 + (step++ & 1));
            UpdateWindow(canvas);
        },
        [&] { std::memcpy(b.data(), a.data(), a.size()); });
    // opNs is a sum over the iterations, so it is divided by their count; the test avoids a
    // division by zero when none ran.
    const double perChange = state.iterations() ? totals.opNs / double(state.iterations()) : 0;
    state.counters["frame_share"] = perChange / kFrameNs;
    state.counters["ratio_to_memcpy"] = totals.Ratio();

    PanelObject = 0;
    PanelObjectPanel = 0;
    FreeObjectSnapshotList();
    ImgePanelReleasePictures();
    PanelWindows[kPanelImgeWnd] = savedPanel;
    EditCanvasWindow = savedCanvas;
    // The panel was created under the host window and goes away with it, so it has no
    // DestroyWindow of its own.
    DestroyWindow(host);
    DestroyWindow(canvas);
    FreePageContents(&CurrentPage);
    // Initialised again after the free, so the global page keeps no handles to freed blocks.
    InitPageRecord(&CurrentPage);
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
    std::remove(picture.c_str());
    rmdir(folder.c_str());
}
BENCHMARK(BM_PictureTransparencyLiveToRepaint)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
