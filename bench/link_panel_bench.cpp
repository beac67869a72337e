// Repainting the click-action panel on a Go-to-page record: the texture, four labels, two
// frames, the page stamp (a stored 98 x 74 thumbnail stretched into 110 x 83), the sixteen
// picture buttons and the two sound strips, against a memcpy of the panel's 286 x 522 x 32 area
// in the same iterations. Goal: at most 4 times the copy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench/headless_layer.h"
#include "bench/menu_pictures.h"
#include "bench/same_run.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "pages/link_panel.h"
#include "pages/pages.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"

namespace {

// Repaints an open link panel synchronously and compares the time with a memory copy of the
// panel's area. The scene is built on first use and shared by later calls: headless layer,
// pictures, a three-page store, the windows, then a filled link record on which the panel is
// opened. The benchmark itself only invalidates and redraws, so the cost of building the scene
// stays out of the timed step.
struct LinkScene {
    HWND host = 0, panel = 0;
    ObjectLinkRecord link{};
    EffectSet effects{};
};

LinkScene &SetUpLinkScene() {
    // A static local runs its initialiser once, so repeated calls by the benchmark library reuse
    // the same windows and pages.
    static LinkScene scene = [] {
        LinkScene s;
        EnsureHeadlessLayer();
        UseBenchMenuPictures("linkwnd", {{"OBJLINK/NONEN.BMP", 44, 34},
                                         {"OBJLINK/NEXTN.BMP", 44, 34},
                                         {"OBJLINK/GOTOS.BMP", 44, 34},
                                         {"OBJLINK/OBJPLAYN.BMP", 44, 34},
                                         {"OBJLINK/ENDN.BMP", 44, 34},
                                         {"OBJLINK/EXECN.BMP", 44, 34},
                                         {"OBJLINK/GRPN.BMP", 44, 34},
                                         {"OBJLINK/SOUNDN.BMP", 44, 34},
                                         {"OBJLINK/FNONEN.BMP", 80, 30},
                                         {"OBJLINK/NORMALN.BMP", 80, 30},
                                         {"OBJLINK/OBJLINK.BMP", 118, 22},
                                         {"OBJLINK/FOCUS.BMP", 60, 16},
                                         {"OBJLINK/CLICK.BMP", 60, 16},
                                         {"PGCT/PAGENO.BMP", 80, 16},
                                         {"COMMON/PLAYN.BMP", 24, 24},
                                         {"COMMON/DELEN.BMP", 24, 24},
                                         {"COMMON/APLY1N.BMP", 120, 30},
                                         {"COMMON/CACL1N.BMP", 120, 30},
                                         {"COMMON/D_BACK3N.BMP", 250, 26}});
        // Three pages; the second has a thumbnail.
        FreePageContents(&CurrentPage);
        // Starting from an empty store makes the pages appended below numbers 1 to 3, which the
        // link's page number relies on.
        PageListClear(&PageStore);
        for (int n = 1; n <= 3; ++n) {
            PageRecord page;
            InitPageRecord(&page);
            if (n == 2) {
                // GHND asks for a movable, zeroed block, so the result is a handle that must be
                // locked to reach the pixels.
                page.thumbnail = GlobalAlloc(GHND, kThumbnailBytes);
                if (auto *pixels = static_cast<uint32_t *>(GlobalLock(page.thumbnail))) {
                    // The unsigned product wraps at 32 bits and the mask keeps the low 24: i = 1
                    // gives 0x9E3779B1, stored as 0x3779B1. Neighbouring pixels thus get unrelated
                    // colours.
                    for (int i = 0; i < kThumbnailWidth * kThumbnailHeight; ++i)
                        pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
                    GlobalUnlock(page.thumbnail);
                }
            }
            PageListAppend(&PageStore, &page);
            FreePageContents(&page);
        }
        CurrentPageNumber = 1;
        PanelObject = 0;
        s.host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        // The window class has to be registered before the panel is created, and the host must
        // already exist because it is passed as the parent.
        RegisterLinkWnd(0);
        s.panel = CreateLinkWnd(0, s.host);
        // Initialising comes first so that it cannot reset the action, page number and sounds set
        // below.
        InitObjectLinkRecord(&s.link);
        s.link.up.uType = LinkGotoPage;
        // Page 2 is the one given a thumbnail above, so the page stamp has a stored picture to
        // stretch.
        s.link.up.pageNum = 2;
        // Both sound slots get a name, for the two strips; no code here creates the files.
        SetSoundSlotFileName(&s.link.focus.sound, "/home/author/sounds/pointer over.wav");
        SetSoundSlotFileName(&s.link.down.sound, "/home/author/sounds/click.wav");
        OpenLinkPanel(&s.link, &s.effects);
        // Messages left over from creating and opening the windows are handled here, so they do
        // not add to the first timed repaint.
        TestPumpUntilIdle();
        return s;
    }();
    return scene;
}

void BM_RepaintLinkPanel(benchmark::State &state) {
    LinkScene &scene = SetUpLinkScene();
    // Without an open panel the loop would time a redraw that paints none of it, so the run is
    // skipped with an error.
    if (!scene.panel || !LinkPanelIsOpen()) {
        state.SkipWithError("panel not opened");
        return;
    }
    // The copy is 286 * 522 * 4 = 597168 bytes. RDW_UPDATENOW makes the paint happen before
    // RedrawWindow returns; with invalidation alone it would wait in the message queue, outside
    // the timed call.
    RunAgainstMemcpy(state, size_t(286) * 522 * 4,
                     [&] { RedrawWindow(scene.panel, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW); });
}

// With manual time the library reports the durations handed to it per iteration, so the copy need
// not count towards the panel's figure.
BENCHMARK(BM_RepaintLinkPanel)->UseManualTime();

} // namespace
