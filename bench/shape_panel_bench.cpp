// The shape panel. A width change of a bound 400 x 400 kind-B shape (rebuild from its
// definition, preview, the object's update and the repaint of the 640 x 480 page it asks for)
// as a share of a 60 Hz frame (goal: under one), against a memcpy of the page's bytes in the
// same iterations. The 100 x 100 preview of a 400 x 400 kind-A shape over its 56 x 56 ground
// picture against drawing the same instance, scaled to the preview's size, with
// DrawCompositeShape alone (goal: at most 1.5x).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/menu_pictures.h"
#include "bench/same_run.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "panels/shape_panel.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/composite_shapes.h"
#include "render/engine.h"
#include "render/surfaces.h"

namespace {

// One 60 Hz frame in nanoseconds, about 16,666,667, the unit in which RunAgainst keeps its totals.
constexpr double kFrameNs = 1e9 / 60;

// The rounding fields stay 0 here; Definition sets them for the frame part alone.
ShapePart Part(int type, int combine, int left, int top, int right, int bottom) {
    ShapePart p{};
    p.type = int16_t(type);
    p.combine = int16_t(combine);
    p.left = left, p.top = top, p.right = right, p.bottom = bottom;
    return p;
}

// Two stops at the ends of the 0 to 3600 range, a first and b last; rotation and centre stay 0.
ColorFillRecord Gradient(uint32_t a, uint32_t b) {
    ColorFillRecord f{};
    f.kind = 1;
    f.stopCount = 2;
    f.stops[0] = {0, 0, a};
    f.stops[1] = {3600, 0, b};
    return f;
}

// A rounded frame with a star: kind A in slot 1, kind B in slot 2 of a set.
ShapeDefinition Definition(bool kindB) {
    // The two kinds share their geometry and differ only in body.ID, which equals the slot
    // WriteSet stores them in, and in the last operation code.
    ShapeDefinition d{};
    d.orgW = 100, d.orgH = 100, d.defW = 100, d.defH = 100, d.totAdjust = 1;
    d.handles[0].adjIdx = -2, d.handles[0].adjXY = -1, d.handles[0].adjMin = 10, d.handles[0].adjMax = 45;
    d.handles[0].links[0] = {-2, -2, 1, 0};
    d.body.ID = int16_t(kindB ? 2 : 1);
    const int16_t codes[] = {1, 2, -1001, 9, int16_t(kindB ? -2001 : -1001)};
    std::memcpy(d.body.opr, codes, sizeof codes);
    d.body.parts[0] = Part(2, 2, 0, 0, 100, 100);
    d.body.parts[0].wRound = d.body.parts[0].hRound = 20;
    d.body.parts[1] = Part(1, 4, 20, 20, 80, 80);
    d.body.type9 = 9, d.body.combine9 = 2, d.body.totShape = 1, d.body.fillMode = 1;
    // Must match the number of star points copied below.
    d.body.pointCounts[0] = 10;
    const ShapePoint star[10] = {{50, 25}, {56, 42}, {75, 42}, {60, 53}, {66, 72},
                                 {50, 61}, {34, 72}, {40, 53}, {25, 42}, {44, 42}};
    for (int i = 0; i < 10; ++i)
        d.body.tail.points[i] = star[i];
    return d;
}

// Builds the whole set in memory and writes it in one go. After 4 leading bytes come slots of
// kShapeSetSlotBytes, each holding a 4-byte type id, the definition, a 56 x 56 picture at 4 bytes
// a pixel and the fills.
bool WriteSet(const std::string &path) {
    std::vector<uint8_t> file(kShapeSetBytes, 0);
    // All 90 slots first get the id 20000; the loop after this one overwrites it in slots 1 and 2
    // only.
    for (int i = 0; i < 90; ++i) {
        const uint32_t none = 20000;
        std::memcpy(file.data() + 4 + size_t(i) * kShapeSetSlotBytes, &none, 4);
    }
    for (int slot = 1; slot <= 2; ++slot) {
        const bool b = slot == 2;
        uint8_t *at = file.data() + 4 + size_t(slot) * kShapeSetSlotBytes;
        // Slot 1, kind A, gets the id 1; slot 2, kind B, gets 10000 + 2 = 10002.
        const uint32_t typeId = b ? 10000u + uint32_t(slot) : uint32_t(slot);
        const ShapeDefinition d = Definition(b);
        std::memcpy(at, &typeId, 4);
        // Only the leading bytes that the kind stores are copied, so the picture starts at a
        // different offset in each kind.
        std::memcpy(at + 4, &d, b ? kShapeDefinitionBytesB : kShapeDefinitionBytesA);
        const ColorFillRecord fills[2] = {Gradient(0x2040C0, 0x80E0FF), Gradient(0x20A040, 0xE0FF80)};
        // The 56 * 56 * 4 = 12,544 picture bytes are skipped and stay zero. Kind B stores two
        // fills after them, kind A only the first.
        std::memcpy(at + 4 + (b ? kShapeDefinitionBytesB : kShapeDefinitionBytesA) + 56 * 56 * 4, fills,
                    b ? sizeof fills : sizeof fills[0]);
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    std::fclose(f);
    return ok;
}

// A program folder of its own holding the set, made current for the benchmark's run.
struct SetFolder {
    // Construction changes the process's current folder and destruction changes it back, so an
    // instance has to outlive all use of the set. ok turns true only when every checked step, down
    // to writing the set, succeeded.
    std::string folder;
    char old[4096] = {};
    bool ok = false;
    SetFolder() {
        char pattern[] = "/tmp/shapbench_XXXXXX";
        // The old folder is recorded before chdir, as the destructor needs it to return.
        if (!mkdtemp(pattern) || !getcwd(old, sizeof old))
            return;
        folder = pattern;
        if (chdir(folder.c_str()) != 0)
            return;
        std::system("mkdir -p SYS");
        // The program folders are worked out again after the chdir, so earlier results do not stay
        // in use.
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        ok = WriteSet(folder + "/SYS/SYSTEM0.SET");
    }
    ~SetFolder() {
        // The process leaves the folder before deleting it, and if it cannot go back nothing is
        // deleted.
        if (chdir(old) != 0)
            return;
        ForgetProgramFoldersForTests();
        std::system(("rm -rf " + folder).c_str());
    }
};

// Makes a selected shape object and returns its handle. The record is locked while its fields are
// filled in, and the lock ends with the function.
HGLOBAL AddShape(bool kindB, int x, int y, int w, int h) {
    const ShapeDefinition d = Definition(kindB);
    HGLOBAL object = CreateObjectRecord(kindB ? ObjectShapeB : ObjectShapeA);
    LockedBlock<ObjectRecord> o(object);
    o->x = int16_t(x);
    o->y = int16_t(y);
    o->width = int16_t(w);
    o->height = int16_t(h);
    // Group bit 1 lies within the GroupViewMask of 2047 that BoundPanel sets.
    o->groupMask = 1;
    o->flags |= ObjectSelected;
    if (kindB) {
        // The instance is built twice from the same definition, with size 0 x 0 and then at the
        // wanted size; the second call works on what the first left.
        BuildShapeInstanceB(&d, &o->data.shape.instance, 0, 0);
        BuildShapeInstanceB(&d, &o->data.shape.instance, w, h);
        // fill1 sits in the kind-B tail of the instance, so it is set in this branch only, while
        // fill2 below is set for both kinds.
        o->data.shape.instance.tail.kindB.fill1 = Gradient(0x2040C0, 0x80E0FF);
    } else {
        BuildShapeInstanceA(&d, &o->data.shape.instance, 0, 0);
        BuildShapeInstanceA(&d, &o->data.shape.instance, w, h);
    }
    o->data.shape.fill2 = Gradient(0x20A040, 0xE0FF80);
    return object;
}

// Ties a shape object to a live panel and a visible canvas, as if the user had selected it. The
// constructor replaces the global canvas and panel windows and the destructor puts them back, so
// the object must stay alive as long as this does.
struct BoundPanel {
    HWND canvas = 0, host = 0, panel = 0, savedCanvas = 0, savedPanel = 0;
    explicit BoundPanel(HGLOBAL object) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PaintingCanvasProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "ShapLiveBench";
        RegisterClassA(&wc);
        canvas = CreateWindowExA(0, "ShapLiveBench", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                                 PlatInstance(), nullptr);
        // Created without WS_VISIBLE, so of the two top-level windows only the canvas shows.
        host = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterShapeWnd(0);
        panel = CreateShapeWnd(0, host);
        savedCanvas = EditCanvasWindow;
        savedPanel = PanelWindows[kPanelShapeWnd];
        EditCanvasWindow = canvas;
        PanelWindows[kPanelShapeWnd] = panel;
        GroupViewMask = 2047;
        // Messages left from creating the windows are handled now, outside the timed loop.
        TestPumpUntilIdle();
        InEffectsShownFlag = 1; // a later paint of the page: no effect is played
        UpdateSelectionBounds();
        // Emptied first so that the snapshot list holds this object alone.
        FreeObjectSnapshotList();
        AddObjectSnapshot(object, 0);
        // The object is bound before the panel is drawn, so the drawing already finds it.
        PanelObject = object;
        PanelObjectPanel = panel;
        DrawShapeWnd(panel);
        InvalidateRect(canvas, nullptr, FALSE);
        // The first full paint is forced here, so it does not fall into the first timed width
        // change.
        UpdateWindow(canvas);
    }
    ~BoundPanel() {
        // Unbound before the windows are destroyed, so messages sent during their destruction find
        // no bound object.
        PanelObject = 0;
        PanelObjectPanel = 0;
        FreeObjectSnapshotList();
        PanelWindows[kPanelShapeWnd] = savedPanel;
        EditCanvasWindow = savedCanvas;
        DestroyWindow(host);
        DestroyWindow(canvas);
    }
};

void BM_ShapeWidthLiveToRepaint(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    SetFolder set;
    if (!set.ok) {
        state.SkipWithError("no shape set");
        return;
    }
    PageSize = SIZE{640, 480};
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, 640, 480);
    InitPageRecord(&CurrentPage);
    HGLOBAL object = AddShape(true, 120, 40, 400, 400);
    {
        // The inner scope ends the binding before FreePageContents runs below, so PanelObject
        // never refers to a freed record.
        BoundPanel bound(object);
        int step = 0;
        std::vector<uint8_t> a(640 * 480 * 4, 1), b(640 * 480 * 4, 2);
        const SameRunTotals totals = RunAgainst(
            state,
            [&] {
                // The width alternates 400, 401, 400 and so on, so each call after the first asks
                // for a value other than the last one.
                ShapePanelSetValue(4, 400 + (step++ & 1));
                // UpdateWindow has the pending paint done before it returns, which puts the
                // repaint inside the timed operation.
                UpdateWindow(bound.canvas);
            },
            [&] { std::memcpy(b.data(), a.data(), a.size()); });
        // The mean time of one change, 0 if nothing ran. A change of 5 ms would give 5,000,000 /
        // 16,666,667, a frame_share of 0.3.
        const double perChange = state.iterations() ? totals.opNs / double(state.iterations()) : 0;
        state.counters["frame_share"] = perChange / kFrameNs;
        state.counters["ratio_to_memcpy"] = totals.Ratio();
    }
    FreePageContents(&CurrentPage);
    InitPageRecord(&CurrentPage);
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
}
BENCHMARK(BM_ShapeWidthLiveToRepaint)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ShapePreviewVsCompositeShape(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    SetFolder set;
    if (!set.ok) {
        state.SkipWithError("no shape set");
        return;
    }
    UseBenchMenuPictures("shap", {{"SHAP/BACK.BMP", 56, 56}});
    InitPageRecord(&CurrentPage);
    HGLOBAL object = AddShape(false, 0, 0, 400, 400);
    ShapeObjectData scaled{};
    {
        LockedBlock<ObjectRecord> o(object);
        ShapePanelRecords[0] = *o;
        // The panel's copy is cut loose from the object chain, so it stands alone.
        ShapePanelRecords[0].next = 0;
        // The full shape data is copied first to carry the fills over; then the instance is
        // rescaled from 400 x 400 to 100 x 100. Scaling happens once here, so the yardstick times
        // drawing only.
        scaled = o->data.shape;
        ScaleShapeInstanceA(&o->data.shape.instance, 400, 400, &scaled.instance, 100, 100);
    }
    // The same kind-A definition the object was built from, so panel and object agree.
    ShapePanelDefinition = Definition(false);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kShapePreviewSize, kShapePreviewSize);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Both sides draw into the same memory DC, so the surface is the same for the two timings.
    const SameRunTotals totals = RunAgainst(
        state, [&] { benchmark::DoNotOptimize(ShapePanelDrawPreview(dc)); },
        [&] { DrawCompositeShape(dc, kShapePreviewSize, kShapePreviewSize, &scaled); });
    state.counters["ratio_to_composite_alone"] = totals.Ratio();
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    // Clears the copied record so that a later benchmark does not start with this shape in the
    // panel.
    std::memset(&ShapePanelRecords[0], 0, sizeof ShapePanelRecords[0]);
    FreePageContents(&CurrentPage);
    InitPageRecord(&CurrentPage);
}
BENCHMARK(BM_ShapePreviewVsCompositeShape)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
