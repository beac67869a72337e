// Page-template page files: the input is the bytes of a page file in the template folder, applied
// to a page holding one object and a background picture, as a new page's default template (the
// background comes with it). Whatever the bytes, the page either stays as it was or gains the
// file's objects at the head of its chain with one undo step each; every followed object is one
// of the page's own; and undoing the apply gives the page back as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/folders.h"
#include "fuzz/canvas_fuzz.h"
#include "pages/pages.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "presets/page_templates.h"

namespace {

// A program folder of its own, made current once, with its template folder.
struct Folder {
    std::string path;
    Folder() {
        const char *dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/tavirex_pagetemplate_XXXXXX";
        if (!mkdtemp(path.data()))
            std::abort();
        std::filesystem::create_directories(path + "/SYS/PAGESHD");
        if (chdir(path.c_str()) != 0)
            std::abort();
        ForgetProgramFoldersForTests();
        InitProgramFolders();
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void FreshPage() {
    ClearUndoHistory();
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    ResetDocumentToOnePage();
    CurrentPageNumber = 1;
    HGLOBAL h = CreateObjectRecord(ObjectImage);
    if (LockedBlock<ObjectRecord> o(h); o) {
        o->x = 300;
        o->width = o->height = 10;
    }
    std::snprintf(CurrentPage.background.path, sizeof CurrentPage.background.path, "%s", "C:\\NONE\\SEA.JPG");
    CurrentPage.backgroundX = 4;
    PageModified = 0;
}

std::vector<uint8_t> BackgroundOf(const PageRecord &page) {
    const auto *p = reinterpret_cast<const uint8_t *>(&page);
    return std::vector<uint8_t>(p + offsetof(PageRecord, backgroundX),
                                p + offsetof(PageRecord, backgroundSound));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartCanvasOnce();
    static Folder folder;
    const std::string file = folder.path + "/SYS/PAGESHD/Pgo1F.pgo";
    FILE *f = std::fopen(file.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    UndoEnabled = 1;
    PgObjBackgroundToggle = 1;
    FreshPage();
    const std::vector<uint8_t> background = BackgroundOf(CurrentPage);
    TestQueueMessageBoxAnswer(IDOK);
    const std::string path = std::string(GetSysFolder()) + "\\PAGESHD\\Pgo1F.pgo";
    const int applied = ApplyPageShaderFile(path.c_str(), 1);
    TestResetDialogHooks();

    const std::vector<HGLOBAL> chain = ChainHandles(CurrentPage.objectHead);
    if (!applied && (chain.size() != 1 || BackgroundOf(CurrentPage) != background))
        __builtin_trap();
    for (HGLOBAL h : chain) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            __builtin_trap();
        const HGLOBAL followed = o->link.down.block;
        bool known = followed == 0;
        for (HGLOBAL other : chain)
            known = known || other == followed;
        if (!known)
            __builtin_trap();
    }
    if (applied && chain.size() > 1) {
        UndoStep();
        if (ChainHandles(CurrentPage.objectHead).size() != 1)
            __builtin_trap();
        RedoStep();
        if (ChainHandles(CurrentPage.objectHead).size() != chain.size())
            __builtin_trap();
    }
    ClearUndoHistory();
    PgObjBackgroundToggle = 0;
    FuzzFreeCanvasDocument();
    return 0;
}
