/*
 * Gathers the installed TrueType faces in two rounds of GDI enumeration and publishes them as one
 * sorted block of LOGFONTA records. The first round collects family names, the second asks for the
 * styles of each family, and both callbacks append to the growing blocks they reach through param.
 * BuildFontList sorts into a fresh block before it frees the old one and sets FontList and
 * FontListCount. A pointer locked from FontList therefore must not be kept across a rebuild.
 */
#include "render/font_list.h"

#include <cstring>

#include "core/document/record_ops.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/msgbox.h"
#include "render/engine.h"

HGLOBAL FontList = 0;
int32_t FontListCount = 0;
LOGFONTA DefaultFont{};

namespace {

constexpr size_t kFamilyNameBytes = 32;

// The growing blocks of one build.
struct FontGathering {
    HGLOBAL families;
    int familyCount;
    HGLOBAL fonts;
    int fontCount;
};

// Folds ASCII letters alone; bytes from 128 up compare as unsigned values and so come after ASCII.
// A name that is the start of another sorts first, since its closing 0 is less than the next byte.
int CompareFaceNoCase(const char *a, const char *b) {
    for (;; ++a, ++b) {
        int ca = (unsigned char)*a, cb = (unsigned char)*b;
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

void ShowFontError(HWND window, const char *text) {
    MessageBoxA(window, text, "Error!", MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}

// Grows a movable block to hold `bytes`; false when it cannot.
bool GrowBlock(HGLOBAL block, size_t bytes) {
    // The returned handle is just tested, and callers go on with the one they hold. A failed
    // GlobalReAlloc leaves the old block and its records in place.
    return block && GlobalReAlloc(block, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT) != 0;
}

int CALLBACK CollectFamily(const LOGFONTA *lf, const TEXTMETRICA *, DWORD type, LPARAM param) {
    FontGathering *g = (FontGathering *)param;
    // Names starting with '@' are the rotated variants for vertical writing. Returning 1 skips the
    // face and goes on; 0 ends the enumeration and becomes the result of EnumFontFamiliesA, which
    // BuildFontList reports.
    if (!(type & TRUETYPE_FONTTYPE) || lf->lfFaceName[0] == '@')
        return 1;
    if (!GrowBlock(g->families, (g->familyCount + 1) * kFamilyNameBytes))
        return 0;
    char *names = (char *)GlobalLock(g->families);
    char *slot = names + g->familyCount * kFamilyNameBytes;
    memcpy(slot, lf->lfFaceName, kFamilyNameBytes);
    slot[kFamilyNameBytes - 1] = 0;
    GlobalUnlock(g->families);
    ++g->familyCount;
    return 1;
}

int CALLBACK CollectStyle(const LOGFONTA *lf, const TEXTMETRICA *, DWORD type, LPARAM param) {
    FontGathering *g = (FontGathering *)param;
    if (!(type & TRUETYPE_FONTTYPE))
        return 1;
    if (g->fonts && g->fontCount > 0) {
        const LOGFONTA *listed = (const LOGFONTA *)GlobalLock(g->fonts);
        bool known = false;
        for (int i = 0; i < g->fontCount && !known; ++i)
            known = !LogFontsDiffer(&listed[i], lf);
        GlobalUnlock(g->fonts);
        if (known)
            return 1;
    }
    if (!GrowBlock(g->fonts, (g->fontCount + 1) * sizeof(LOGFONTA)))
        return 0;
    LOGFONTA *list = (LOGFONTA *)GlobalLock(g->fonts);
    list[g->fontCount] = *lf;
    GlobalUnlock(g->fonts);
    ++g->fontCount;
    return 1;
}

} // namespace

void SortFontEntries(const LOGFONTA *entries, int count, LOGFONTA *sorted) {
    for (int i = 0; i < count; ++i)
        sorted[i].lfFaceName[0] = 0;
    // Each entry's slot is the number of names that sort before it. For "b", "A", "a": "b" has two
    // smaller names and goes to 2, "A" goes to 0, and "a" also starts at 0 but moves on to 1. An
    // empty face name marks a free slot, hence the clearing above, and sorted must not overlap
    // entries.
    for (int i = 0; i < count; ++i) {
        int k = 0;
        for (int j = 0; j < count; ++j)
            if (j != i && CompareFaceNoCase(entries[j].lfFaceName, entries[i].lfFaceName) < 0)
                ++k;
        // Equal names share a starting slot: later ones take the next free one.
        while (k < count && sorted[k].lfFaceName[0] != 0)
            ++k;
        if (k < count)
            sorted[k] = entries[i];
    }
}

void AdoptDefaultFace(const LOGFONTA *entries, int count) {
    for (int i = 0; i < count; ++i) {
        // Tested on each pass, so the first adopted entry ends the scan on the next one.
        if (CompareFaceNoCase(EngineCharRecord.format.font.lfFaceName, "Arial") == 0)
            return;
        if (CompareFaceNoCase(entries[i].lfFaceName, "Arial") == 0) {
            EngineCharRecord.format.font = entries[i];
            DefaultFont = entries[i];
        }
    }
}

void BuildFontList(HWND window) {
    FontGathering g{};
    g.families = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0);
    g.fonts = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0);
    if (!g.families || !g.fonts)
        ShowFontError(window, "Insufficient memory1");

    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    if (ic) {
        if (!EnumFontFamiliesA(ic, nullptr, CollectFamily, (LPARAM)&g))
            ShowFontError(window, "Insufficient memory2");
        for (int f = 0; f < g.familyCount; ++f) {
            char family[kFamilyNameBytes];
            const char *names = (const char *)GlobalLock(g.families);
            // The name is copied out so that the block is not locked while the enumeration runs.
            memcpy(family, names + f * kFamilyNameBytes, kFamilyNameBytes);
            GlobalUnlock(g.families);
            if (!EnumFontFamiliesA(ic, family, CollectStyle, (LPARAM)&g))
                ShowFontError(window, "Insufficient memory3");
        }
        DeleteDC(ic);
    }
    if (g.families)
        GlobalFree(g.families);

    HGLOBAL sortedBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, g.fontCount * sizeof(LOGFONTA));
    if (sortedBlock && g.fonts) {
        const LOGFONTA *list = (const LOGFONTA *)GlobalLock(g.fonts);
        LOGFONTA *sorted = (LOGFONTA *)GlobalLock(sortedBlock);
        SortFontEntries(list, g.fontCount, sorted);
        AdoptDefaultFace(list, g.fontCount);
        GlobalUnlock(sortedBlock);
        GlobalUnlock(g.fonts);
    }
    if (g.fonts)
        GlobalFree(g.fonts);
    // When sortedBlock could not be allocated, the old list is still dropped and the list ends up
    // empty with count 0.
    FreeFontList();
    FontList = sortedBlock;
    FontListCount = sortedBlock ? g.fontCount : 0;
}

void FreeFontList() {
    if (FontList)
        GlobalFree(FontList);
    FontList = 0;
    FontListCount = 0;
}
