// Page records and the document's play settings.
#include <cstring>

#include "core/settings/config.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "platform/kernel/memory.h"

// Fills page records with defaults, empties them and makes deep copies of them. InitPageRecord
// overwrites the record without releasing its handles, so a page that owns something must go
// through FreePageContents first. A copy frees the target's contents, takes the source's bytes and
// then duplicates the path, the effect sounds and the objects. The variant with a thumbnail also
// duplicates the picture and points followed references at the new objects.
void InitPageRecord(PageRecord *page) {
    if (!page)
        return;
    const int16_t w = static_cast<int16_t>(PageSize.cx), h = static_cast<int16_t>(PageSize.cy);
    std::memset(page, 0, sizeof(*page));
    page->flowMode = 3;
    page->flowJumpPage = 1;
    page->flowRepeat = 1;
    page->flowPageNumber = 1;
    page->alignLine1 = 50;
    // For a page 640 wide the three lines lie at 50, 320 and 590.
    page->alignLine2 = static_cast<int16_t>(w / 2);
    page->alignLine3 = static_cast<int16_t>(w - 50);
    page->gridX = 50;
    page->gridY = 50;
    page->lineSpacing = 32769;
    page->attr36 = 1;
    page->attr38 = 2;
    page->backgroundX = 0;
    page->backgroundY = 0;
    page->backgroundWidth = w;
    page->backgroundHeight = h;
    InitEffectSetFromDocDefaults(&page->effects);
    if (AnimationMode)
        MarkAnimationPage(page);
}

// Unlike ClearPageAnimationState, this leaves the animation path as it is.
void MarkAnimationPage(PageRecord *page) {
    if (!page)
        return;
    page->pageKind = 1;
    page->animationWord = 0;
}

void ClearPageAnimationState(PageRecord *page) {
    if (!page)
        return;
    page->pageKind = 0;
    page->animationWord = 0;
    if (page->animationPath)
        GlobalFree(page->animationPath);
    page->animationPath = 0;
}

void InitDocPlaySettings(DocPlaySettings *settings) {
    if (!settings)
        return;
    settings->firstPage = 1;
    settings->lastPage = 1;
    const DocSettingsRecord &config = ProgramConfig.document;
    for (int i = 0; i < 3; i++)
        std::memcpy(&settings->defaultTiming[i], &config.defaultPage.timing[i], sizeof(EffectTimingRecord));
    // The config words go in as 28, 32, 30, 34 and not by rising number, so a block copy would
    // swap the middle two.
    settings->playWords[0] = config.playWord28;
    settings->playWords[1] = config.playWord32;
    settings->playWords[2] = config.playWord30;
    settings->playWords[3] = config.playWord34;
    settings->repeatCount = 1;
    settings->repeatParam = 0;
}

// Releases handles and sets them to 0, so calling it twice does no harm. The record itself and its
// plain settings stay.
void FreePageContents(PageRecord *page) {
    if (!page)
        return;
    if (page->animationPath)
        GlobalFree(page->animationPath);
    page->animationPath = 0;
    FreeEffectSetSounds(&page->effects);
    if (page->thumbnail)
        GlobalFree(page->thumbnail);
    page->thumbnail = 0;
    FreeObjectChain(page->objectHead);
    page->objectHead = 0;
    page->background.path[0] = 0;
}

HGLOBAL DuplicatePageThumbnail(HGLOBAL thumbnail) {
    if (!thumbnail)
        return 0;
    size_t bytes = GlobalSize(thumbnail);
    const void *src = bytes ? GlobalLock(thumbnail) : nullptr;
    if (!src)
        return 0;
    // The copy has the fixed thumbnail size whatever the source's size, and GHND fills it with
    // zeros first.
    HGLOBAL copy = GlobalAlloc(GHND, kThumbnailBytes);
    void *dst = copy ? GlobalLock(copy) : nullptr;
    if (dst) {
        // A short block leaves the rest of the copy black rather than reading past it.
        std::memcpy(dst, src, bytes < kThumbnailBytes ? bytes : kThumbnailBytes);
        GlobalUnlock(copy);
    } else if (copy) {
        GlobalFree(copy);
        copy = 0;
    }
    GlobalUnlock(thumbnail);
    return copy;
}

namespace {

void CopyPageRecordCore(PageRecord *target, const PageRecord *source, bool withThumbnail) {
    if (!target || !source || target == source)
        return;
    // The target must already be a valid record, since its handles are freed here. The test for
    // target == source above matters for the same reason: the source would be emptied before it is
    // read.
    FreePageContents(target);
    std::memcpy(target, source, sizeof(*target));
    HGLOBAL path = source->animationPath;
    // After the memcpy this is still the source's handle, so it is dropped before a copy is made.
    target->animationPath = 0;
    if (path)
        DuplicateStringHandle(&target->animationPath, &path);
    CopyEffectSetSounds(&target->effects, &source->effects);
    HGLOBAL sourceHead = source->objectHead;
    DuplicateObjectChain(&target->objectHead, &sourceHead);
    if (withThumbnail) {
        target->thumbnail = DuplicatePageThumbnail(source->thumbnail);
        // Needs both chains in place: the old one to find a followed object's position, the new
        // one to find its copy.
        RemapFollowedObjects(target->objectHead, source->objectHead);
    } else {
        target->thumbnail = 0;
    }
}

} // namespace

void CopyPageRecord(PageRecord *target, const PageRecord *source) {
    CopyPageRecordCore(target, source, true);
}

// Followed references stay as copied, so they go on naming the source page's objects.
void CopyPageRecordNoThumbnail(PageRecord *target, const PageRecord *source) {
    CopyPageRecordCore(target, source, false);
}
