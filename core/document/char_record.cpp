// Character records of text objects and their chains (linked through CharAttrRecord::next).
#include <cstring>
#include <strings.h>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "render/font_list.h"

// Initialises, copies, compares and frees character records, alone or as chains linked through
// global memory handles. A record owns its effect set's sounds, so a copy by memcpy is paired with
// CopyEffectSetSounds, and overwriting a record starts with freeing what it held. Chain functions
// lock one block at a time and follow the next handle until it is 0. InitCharFormatTemplate
// prepares the shared template from the font list.
void InitCharAttrRecord(CharAttrRecord *record) {
    if (!record)
        return;
    std::memset(record, 0, sizeof(*record));
    InitEffectSetDefaults(&record->effects);
}

void InitCharFormatDefaults(CharFormat *format) {
    if (!format)
        return;
    format->font.lfHeight = -60;
    format->font.lfWidth = 30;
    std::memset(format->formatWords, 0, sizeof(format->formatWords));
    format->formatWords[5] = 2;
    InitColorDescriptor(&format->face.fill.color);
    InitColorDescriptor(&format->edge.fill.color);
    InitColorDescriptor(&format->shadow.fill.color);
    format->face.fill.color.stops[0].color = 0xFFFFFF;
}

void CopyCharRecord(CharAttrRecord *target, const CharAttrRecord *source) {
    if (!target || !source || target == source)
        return;
    // The target's sounds must be released before the byte copy overwrites their handles, or they
    // would leak.
    FreeEffectSetSounds(&target->effects);
    std::memcpy(target, source, sizeof(*target));
    CopyEffectSetSounds(&target->effects, &source->effects);
}

void CopyCharFormat(CharAttrRecord *target, const CharAttrRecord *source) {
    if (!target || !source || target == source)
        return;
    // CopyCharRecord replaces the whole record, so the character and its link are saved around it;
    // losing the link would cut the chain behind the target.
    uint16_t code = target->charCode;
    HGLOBAL next = target->next;
    CopyCharRecord(target, source);
    target->charCode = code;
    target->next = next;
}

int FreeCharAttrSounds(CharAttrRecord *record) {
    if (!record)
        return 0;
    FreeEffectSetSounds(&record->effects);
    return 1;
}

int LogFontsDiffer(const LOGFONTA *a, const LOGFONTA *b) {
    if (!a || !b)
        return a != b;
    // Only these fields and the face name decide. The names are compared with case, so "arial" and
    // "Arial" differ here.
    if (a->lfHeight != b->lfHeight || a->lfWidth != b->lfWidth || a->lfWeight != b->lfWeight)
        return 1;
    if (a->lfItalic != b->lfItalic || a->lfUnderline != b->lfUnderline || a->lfStrikeOut != b->lfStrikeOut ||
        a->lfCharSet != b->lfCharSet)
        return 1;
    return std::strncmp(a->lfFaceName, b->lfFaceName, LF_FACESIZE) != 0 ? 1 : 0;
}

HGLOBAL DuplicateCharChain(HGLOBAL first) {
    HGLOBAL head = 0, last = 0;
    for (HGLOBAL h = first; h;) {
        LockedBlock<CharAttrRecord> src(h);
        if (!src)
            break;
        HGLOBAL copy = AllocRecordBlock<CharAttrRecord>();
        LockedBlock<CharAttrRecord> dst(copy);
        if (!dst) {
            // Memory is short: nothing half-made is handed out.
            GlobalFree(copy);
            FreeCharChain(head);
            return 0;
        }
        std::memcpy(dst.get(), src.get(), sizeof(CharAttrRecord));
        // The copied link still points into the source chain. Clearing it ends the new chain here,
        // so that FreeCharChain stops at the copies if a later block fails.
        dst->next = 0;
        CopyEffectSetSounds(&dst->effects, &src->effects);
        if (last) {
            LockedBlock<CharAttrRecord> prev(last);
            prev->next = copy;
        } else {
            head = copy;
        }
        last = copy;
        h = src->next;
    }
    return head;
}

void FreeCharChain(HGLOBAL first) {
    for (HGLOBAL h = first; h;) {
        HGLOBAL next = 0;
        {
            LockedBlock<CharAttrRecord> c(h);
            if (!c)
                break;
            FreeCharAttrSounds(c.get());
            // The link is read while the block is still locked; the scope then unlocks it before
            // the block is freed.
            next = c->next;
        }
        GlobalFree(h);
        h = next;
    }
}

// ---- Character-format template -----------------------------------------------------------

CharAttrRecord CharFormatTemplate;
CharAttrRecord WorkingCharRecord;

void InitCharFormatTemplate() {
    InitEffectSetDefaults(&CharFormatTemplate.effects);
    // New text starts in the first face of the font list unless the template already has
    // Arial; that face is the list's default as well.
    LOGFONTA &font = CharFormatTemplate.format.font;
    if (strncasecmp(font.lfFaceName, "Arial", sizeof font.lfFaceName) != 0 && FontListCount > 0) {
        LockedBlock<LOGFONTA> first(FontList);
        if (first) {
            font = *first;
            DefaultFont = *first;
        }
    }
    // This comes after the font copy because it sets height -60 and width 30 over the list entry's
    // own size, while the face name stays.
    InitCharFormatDefaults(&CharFormatTemplate.format);
}
