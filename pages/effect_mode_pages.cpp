// The effect-mode page table: raw copies of every stored page, made on entering the Effect task
// and written back or dropped when it is left; and the question asked before a page command
// while the effect editor is open.
//
// A raw copy shares its page's handles. The editor only changes the flow words, the background
// sound, the effect set, the timings and (for a page without a picture) the thumbnail, so each
// copy is made to own its four sound names and any new thumbnail block, and everything else it
// shares is never written back: Apply lays the edited fields over the stored page as it is then.
// Cancel frees only what the copies own, so the stored pages stay whole whatever was deleted
// or changed in the editor.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "media/sound_engine.h"
#include "pages/effect_editor.h"
#include "pages/pages.h"
#include "platform/kernel/memory.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

PageRecord *EffectModePages = nullptr;
int EffectModePageCount = 0;

namespace {

HGLOBAL TableBlock = 0;

// The handles of a stored page when it was copied.
struct StoredHandles {
    HGLOBAL thumbnail;
};
std::vector<StoredHandles> Stored;

SoundRecord *PageSound(PageRecord &page, int which) {
    switch (which) {
    case 0:
        return &page.backgroundSound;
    case 1:
        return &page.effects.in.sound;
    case 2:
        return &page.effects.active.sound;
    default:
        return &page.effects.out.sound;
    }
}
constexpr int kPageSoundCount = 4;

// The copy's own name for each sound it shares with the stored page; run-time words cleared.
void OwnSounds(PageRecord &copy, PageRecord &stored) {
    for (int s = 0; s < kPageSoundCount; ++s) {
        SoundRecord *mine = PageSound(copy, s);
        SoundRecord *theirs = PageSound(stored, s);
        mine->reader = mine->buffer = 0;
        if (mine->fileName && mine->fileName == theirs->fileName) {
            HGLOBAL source = theirs->fileName;
            if (!DuplicateStringHandle(&mine->fileName, &source))
                mine->fileName = 0;
        }
    }
}

// Frees what a copy owns: its sound names and a thumbnail block made for it.
void FreeOwned(PageRecord &copy, const StoredHandles &stored) {
    for (int s = 0; s < kPageSoundCount; ++s) {
        SoundRecord *sound = PageSound(copy, s);
        const uint16_t mode = sound->loaded;
        FreeSound(sound);
        sound->loaded = mode;
    }
    if (copy.thumbnail && copy.thumbnail != stored.thumbnail)
        GlobalFree(copy.thumbnail);
    copy.thumbnail = 0;
}

// Unlocks and frees the block; the handles its records held are someone else's by now.
void ReleaseTable() {
    if (TableBlock) {
        GlobalUnlock(TableBlock);
        GlobalFree(TableBlock);
    }
    TableBlock = 0;
    EffectModePages = nullptr;
    EffectModePageCount = 0;
    Stored.clear();
}

// The stored page with the editor's fields of the copy laid over it. The stored page's sound
// names, and its thumbnail when the copy has a new one, are freed: the copy's replace them.
void MergeInto(PageRecord &merged, PageRecord &copy, const StoredHandles &stored) {
    // The background sound's handle is a run-time one that stored pages do not own: only the
    // effect sounds' names are the stored page's to free.
    for (int s = 1; s < kPageSoundCount; ++s) {
        HGLOBAL old = PageSound(merged, s)->fileName;
        if (old && old != PageSound(copy, s)->fileName)
            GlobalFree(old);
    }
    if (copy.thumbnail != stored.thumbnail) {
        if (merged.thumbnail && merged.thumbnail != copy.thumbnail)
            GlobalFree(merged.thumbnail);
        merged.thumbnail = copy.thumbnail;
    }
    merged.flowMode = copy.flowMode;
    merged.flowJumpPage = copy.flowJumpPage;
    merged.flowRepeat = copy.flowRepeat;
    merged.flowPageNumber = copy.flowPageNumber;
    merged.backgroundSound = copy.backgroundSound;
    std::memcpy(merged.backgroundSoundName, copy.backgroundSoundName, sizeof merged.backgroundSoundName);
    merged.effects = copy.effects;
    std::memcpy(merged.timing, copy.timing, sizeof merged.timing);
}

} // namespace

// ---- The table -------------------------------------------------------------------------------
void LoadEffectModePages() {
    if (TableBlock)
        DiscardEffectModePages();
    EfftToggle = 0;
    const int count = GetPageCount();
    if (count >= 1) {
        TableBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(count) * sizeof(PageRecord));
        auto *table = TableBlock ? static_cast<PageRecord *>(GlobalLock(TableBlock)) : nullptr;
        const int copied = table ? PageListCopyOutRange(&PageStore, table, 1, count) : 0;
        if (copied < 1) {
            ReleaseTable();
        } else {
            EffectModePages = table;
            EffectModePageCount = copied;
            Stored.assign(size_t(copied), StoredHandles{});
            for (int i = 0; i < copied; ++i) {
                PageRecord stored;
                if (!PageListGetPageRaw(&PageStore, &stored, i + 1))
                    std::memset(&stored, 0, sizeof stored);
                Stored[size_t(i)].thumbnail = stored.thumbnail;
                OwnSounds(table[i], stored);
            }
        }
    }
    EfftSetScrollRange();
    EfftFirstPage = std::min(std::max(EfftFirstPage, 0), EfftScrollMaximum());
}

int ApplyEffectModePages() {
    int written = 0;
    const int count = EffectModePageCount;
    if (EffectModePages && count >= 1 && count == GetPageCount()) {
        for (int i = 0; i < count; ++i) {
            PageRecord merged;
            PageListGetPageRaw(&PageStore, &merged, i + 1);
            MergeInto(merged, EffectModePages[i], Stored[size_t(i)]);
            EffectModePages[i] = merged;
        }
        written = PageListCopyInRange(&PageStore, EffectModePages, 1, count);
        if (CurrentPageNumber >= 1 && CurrentPageNumber <= written) {
            CopyPageRecord(&CurrentPage, &EffectModePages[CurrentPageNumber - 1]);
            if (CurrentPage.backgroundSound.loaded == BackgroundSoundStart)
                CopyStringHandleOut(CurrentPage.backgroundSoundName, &CurrentPage.backgroundSound.fileName);
            else
                CurrentPage.backgroundSoundName[0] = 0;
            CurrentPage.backgroundSound.fileName = 0;
        }
        // The names are kept as text now; the copies' name handles are not needed any more
        // (the page's run-time handle is made from the text when the sound plays).
        for (int i = 0; i < written; ++i) {
            PageRecord stored;
            if (!PageListGetPageRaw(&PageStore, &stored, i + 1) || !stored.backgroundSound.fileName)
                continue;
            GlobalFree(stored.backgroundSound.fileName);
            stored.backgroundSound.fileName = 0;
            PageListPutPageRaw(&PageStore, &stored, i + 1);
        }
        if (written)
            DocumentModified = 1;
    } else if (EffectModePages) {
        // The pages moved under the table: writing by position would put each copy on another
        // page, so the copies are dropped.
        for (int i = 0; i < count; ++i)
            FreeOwned(EffectModePages[i], Stored[size_t(i)]);
    }
    ReleaseTable();
    return written;
}

HGLOBAL EffectModeThumbnail(int index) {
    if (!EffectModePages || index < 0 || index >= EffectModePageCount)
        return 0;
    PageRecord &copy = EffectModePages[index];
    const bool own = copy.thumbnail && copy.thumbnail != Stored[size_t(index)].thumbnail;
    if (!own && (!copy.thumbnail || (!copy.objectHead && !copy.background.path[0]))) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kThumbnailBytes);
        if (!block)
            return 0;
        copy.thumbnail = block;
    }
    return copy.thumbnail;
}

void DiscardEffectModePages() {
    for (int i = 0; EffectModePages && i < EffectModePageCount; ++i)
        FreeOwned(EffectModePages[i], Stored[size_t(i)]);
    ReleaseTable();
}

// ---- The question before a page command --------------------------------------------------------
int ConfirmLeaveEffectMode() {
    HWND editor = PanelWindows[kPanelEfftWnd];
    if (!editor || CanvasCoverWindow != editor)
        return 1;
    const int answer = ShowMessageEntry(MainWindow, 98, 99, MB_YESNO);
    if (answer == IDYES) {
        EfftPressCell(kEfftApplyId);
        EfftReleaseCell(kEfftApplyId);
        return 1;
    }
    // No: the author stays in effect mode, and the page command is not carried out, so the
    // table keeps matching the pages it was copied from.
    return 0;
}
