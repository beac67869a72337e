// Edit and animation documents: the header check with its password state, the whole-file
// check, the whole reader, every page's background in the background panel's preview,
// inserting a document's pages, each character's texture opened in the texture panel and
// cancelled, each picture object of the current page opened in the picture panel and
// cancelled, each shape object opened in the shape panel with its width and first adjust value
// changed and cancelled, and writing again whatever was read.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/settings/config.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "fuzz/fuzz_input.h"
#include "panels/background_panel.h"
#include "panels/color_panel.h"
#include "panels/picture_panel.h"
#include "panels/shape_panel.h"
#include "panels/texture_panel.h"
#include "platform/kernel/file.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/engine.h"

namespace {

void ClearDocument() {
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    ResetDocumentToOnePage();
}

// A character's texture opens in the texture panel, which keeps its values inside their
// ranges; Cancel puts the record back as it was.
void OpenTextureAndCancel(const FillSlot &slot) {
    const FillSlot held = CurrentCharFormat.format.face;
    CurrentCharFormat.format.face = slot;
    ColorPanel.colorSnapshot.stopCount = 0;
    TxturePanelOpenOnSlot(18, &slot.fill.image);
    TestQueueMessageBoxAnswer(IDOK); // a picture that cannot be loaded is reported
    TxturePanelUpdatePreview(0);
    const ImageFillRecord &w = TxturePanelWorkFill;
    if (w.path[0] && TxturePanelCachedPath()[0] &&
        (w.placement < 0 || w.placement > 2 || w.transparency < 0 || w.transparency > 255 || w.cropLeft < 0 ||
         w.cropTop < 0 || w.cropLeft >= w.cropRight || w.cropTop >= w.cropBottom))
        __builtin_trap();
    TxturePanelRevert();
    if (std::memcmp(&CurrentCharFormat.format.face.fill.image, &slot.fill.image, sizeof slot.fill.image) != 0)
        __builtin_trap();
    TestResetDialogHooks();
    CurrentCharFormat.format.face = held;
}

// Every character's colour fills load into the colour panel and rebuild into a record the
// fill engine takes: one to seven stops on the bar.
void LoadCharacterFills(HGLOBAL firstChar) {
    int guard = 0;
    for (HGLOBAL h = firstChar; h && guard < 100000; ++guard) {
        LockedBlock<CharAttrRecord> c(h);
        if (!c)
            break;
        for (const FillSlot *slot : {&c->format.face, &c->format.edge, &c->format.shadow}) {
            if (slot->fillKind != 0) {
                OpenTextureAndCancel(*slot);
                continue;
            }
            ColorFillRecord fill;
            std::memcpy(&fill, &slot->fill.color, sizeof fill);
            ColorPanelLoadFill(&fill);
            ColorPanelRebuildFill();
            const ColorFillRecord &w = ColorPanel.work;
            if (w.kind > 5 || w.stopCount < 1 || w.stopCount > 7)
                __builtin_trap();
            for (int i = 0; i < w.stopCount; ++i)
                if (w.stops[i].position < 0 || w.stops[i].position > 3600)
                    __builtin_trap();
        }
        h = c->next;
    }
}

// Every page in the store is whole: its chain can be walked, its strings and thumbnail are
// real blocks.
void CheckStore() {
    for (int i = 1; i <= static_cast<int>(PageStore.count); i++) {
        PageRecord page;
        if (!PageListGetPageRaw(&PageStore, &page, i))
            __builtin_trap();
        if (page.thumbnail && GlobalSize(page.thumbnail) < kThumbnailBytes)
            __builtin_trap();
        for (HGLOBAL h : ChainHandles(page.objectHead)) {
            LockedBlock<ObjectRecord> o(h);
            if (!o)
                __builtin_trap();
            // A followed object is another object of the same chain, or none.
            if (o->link.down.block && GetChainNumberOfObject(page.objectHead, o->link.down.block) <= 0)
                __builtin_trap();
            LoadCharacterFills(o->firstChar);
        }
    }
}

// Every page's background loads into the background panel, which redraws its preview: what
// it shows stays inside the fields' ranges and the picture.
void LoadBackgroundsIntoPanel() {
    static bool engine = [] {
        CreateSolidPatternBrushes();
        const bool started = StartRenderEngine() == 0;
        std::atexit([] {
            BkgrPanelReleasePictures();
            TxturePanelReleasePictures();
            FreeRenderEngine();
            DeleteSolidPatternBrushes();
        });
        return started;
    }();
    (void)engine;
    PageRecord held;
    CopyPageBackground(&held, &CurrentPage);
    for (int i = 1; i <= static_cast<int>(PageStore.count); i++) {
        PageRecord page;
        if (!PageListGetPageRaw(&PageStore, &page, i))
            continue;
        CopyPageBackground(&CurrentPage, &page);
        BkgrPanelLoadFromPage();
        TestQueueMessageBoxAnswer(IDOK); // a picture that cannot be loaded is reported
        BkgrPanelUpdatePreview(0);
        const int *p = BkgrPanelPlacement;
        if (BkgrPanelFill.placement < 0 || BkgrPanelFill.placement > 2 || p[2] < 0 || p[2] > 2048 ||
            p[3] < 0 || p[3] > 1536 || p[0] < -p[2] || p[1] < -p[3] || BkgrPanelFill.transparency < 0 ||
            BkgrPanelFill.transparency > 255)
            __builtin_trap();
        int w = 0, h = 0;
        BkgrPanelPictureSize(&w, &h);
        const ImageFillRecord &f = BkgrPanelFill;
        if (f.path[0] && w > 1 && h > 1 &&
            (f.cropLeft < 0 || f.cropTop < 0 || f.cropRight >= w || f.cropBottom >= h ||
             f.cropLeft >= f.cropRight || f.cropTop >= f.cropBottom))
            __builtin_trap();
    }
    TestResetDialogHooks();
    CopyPageBackground(&CurrentPage, &held);
}

// Each picture object of the current page is opened in the picture panel, which draws its
// preview inside the picture, and cancelled: the object is left as it was.
void BindPicturesToPanel() {
    ObjectRecord *records = ImgePanelRecords;
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
        HGLOBAL before = 0;
        {
            LockedBlock<ObjectRecord> o(h);
            if (!o || o->kind != ObjectImage)
                continue;
            o->flags |= ObjectSelected;
            FreeObjectRecordData(&records[0]);
            records[0] = *o;
            CopyLinkSetSounds(&records[0].link, &o->link);
            ReplaceObjectKeepLinks(&records[1], o.get());
            records[2] = *o;
        }
        before = DuplicateObjectRecord(h);
        UpdateSelectionBounds();
        PanelObject = h;
        PanelObjectPanel = ImgePanelWindow();
        TrimPanelLoadParams(&records[0].data.image);
        TestQueueMessageBoxAnswer(IDOK); // a picture that cannot be loaded is reported
        ImgePanelUpdatePreview(0);
        const ImageFillRecord &f = ImgePanelWorkParams.fill;
        const int w = ImgePanelPictureWidth, h2 = ImgePanelPictureHeight;
        if (f.path[0] && w > 1 && h2 > 1 &&
            (f.cropLeft < 0 || f.cropTop < 0 || f.cropRight >= w || f.cropBottom >= h2 ||
             f.cropLeft >= f.cropRight || f.cropTop >= f.cropBottom))
            __builtin_trap();
        ImgePanelCancel(0);
        PanelObject = 0;
        PanelObjectPanel = 0;
        if (before) {
            // Cancel puts back what the preview's clamps changed.
            if (ObjectRecordsDiffer(before, h))
                __builtin_trap();
            DeleteObjectRecord(&before);
        }
        TestResetDialogHooks();
    }
    for (int i = 0; i < 2; ++i) {
        FreeObjectRecordData(&records[i]);
        std::memset(&records[i], 0, sizeof records[i]);
    }
    ImgePanelReleasePictures();
}

// Each shape object of the current page is opened in the shape panel, its width and adjust
// value A changed (the page shows both at once) and cancelled: the object is left as it was.
void BindShapesToPanel() {
    bool any = false;
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
        LockedBlock<ObjectRecord> o(h);
        any = any || (o && (o->kind == ObjectShapeA || o->kind == ObjectShapeB));
    }
    if (!any)
        return;
    static bool registered = [] {
        RegisterShapeWnd(0);
        return true;
    }();
    (void)registered;
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1024, 768, 0, 0, 0, nullptr);
    HWND panel = parent ? CreateShapeWnd(0, parent) : HWND(0);
    if (!panel) {
        DestroyWindow(parent);
        return;
    }
    HWND savedPanel = PanelWindows[kPanelShapeWnd];
    PanelWindows[kPanelShapeWnd] = panel;
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
        {
            LockedBlock<ObjectRecord> o(h);
            if (!o || (o->kind != ObjectShapeA && o->kind != ObjectShapeB))
                continue;
            o->flags |= ObjectSelected;
        }
        HGLOBAL before = DuplicateObjectRecord(h);
        for (int i = 0; i < 8; ++i)
            TestQueueMessageBoxAnswer(IDOK); // a shape set that cannot be read is reported
        PanelObject = h;
        PanelObjectPanel = panel;
        ShapePanelShowValues(panel);
        const ObjectRecord &w = ShapePanelRecords[0];
        ShapePanelSetValue(4, w.width + 7);
        ShapePanelSetValue(0, ShapePanel.adjust[0][2] + 3);
        if (w.width < kShapeSizeMin || w.width > kShapeSizeMax || w.height < kShapeSizeMin ||
            w.height > kShapeSizeMax)
            __builtin_trap();
        ShapePanelCancel(panel);
        PanelObject = 0;
        PanelObjectPanel = 0;
        if (before) {
            if (ObjectRecordsDiffer(before, h))
                __builtin_trap();
            DeleteObjectRecord(&before);
        }
        TestResetDialogHooks();
    }
    PanelWindows[kPanelShapeWnd] = savedPanel;
    DestroyWindow(parent);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce();
    static FuzzTempFile written;
    ContentLimitDialogShown = 1; // a modal box would wait for ever
    const char *path = FuzzInputFile(data, size);
    (void)IsDocumentFile(path);
    // The whole-file check takes nothing from the file.
    (void)CheckDocumentFile(path, 0);
    (void)CheckDocumentFile(path, kAnimationPageLimit + 1);

    ClearDocument();
    int fd = _open(path, O_RDONLY | O_BINARY);
    if (fd < 0)
        return 0;
    if (ReadDocumentHeader(fd))
        ReadDocumentFile(0, fd);
    _close(fd);
    CheckStore();
    LoadBackgroundsIntoPanel();
    BindPicturesToPanel();
    BindShapesToPanel();

    // The same bytes inserted before the current page.
    fd = _open(path, O_RDONLY | O_BINARY);
    if (fd >= 0) {
        if (ReadDocumentHeader(fd))
            InsertDocumentPages(0, fd);
        _close(fd);
    }
    CheckStore();

    // Whatever was read can be written.
    DocumentOldLayout = 0;
    int out = _open(written.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    if (out >= 0) {
        WriteDocumentFile(out);
        _close(out);
    }

    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
    DocumentOldLayout = 0;
    return 0;
}
