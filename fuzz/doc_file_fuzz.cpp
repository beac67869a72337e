// Edit and animation documents: the header check with its password state, the whole-file
// check, the whole reader, inserting a document's pages, and writing again whatever was read.
#include <cstdint>
#include <cstring>

#include "core/settings/config.h"
#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "fuzz/fuzz_input.h"
#include "platform/kernel/file.h"

namespace {

void ResetDocument() {
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    ResetDocumentToOnePage();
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
        }
    }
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

    ResetDocument();
    int fd = _open(path, O_RDONLY | O_BINARY);
    if (fd < 0)
        return 0;
    if (ReadDocumentHeader(fd))
        ReadDocumentFile(0, fd);
    _close(fd);
    CheckStore();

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
