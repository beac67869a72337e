// The text panel's character format put onto text objects, and the comparisons by which the
// property panels decide whether an edit changed an object (and an undo step is due).
#include <cstring>
#include <unordered_set>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/kernel/memory.h"
#include "render/surfaces.h"

// Writes the text panel's current format, alignment, anchor and link into text objects, and
// compares records to tell whether an edit changed them. ApplyCharFormatToSelection walks the
// page's objects and hands each selected text object to ApplyCharFormatToTextObject, which goes
// through ApplyCharFormatToLine down to the character records. The variable below keeps the mode
// of the last apply. ApplyCharFormatToLine compares it with the new mode to choose between all
// characters and the flagged ones, so it has to be updated after an apply.
// RecordPanelApplyUndoSteps belongs after the change, as it pairs earlier snapshots with the
// objects as they then stand.
uint16_t TextPanelLastApplyMode = CharApplyPerCharacter;
// While this is nonzero an apply leaves TextPanelLastApplyMode as it was, so repeated applies are
// all judged against the mode in force before the first of them.
int FontDialogOpen = 0;
// PanelObjectRecordsDiffer holds this against CurrentCharFormat when both records are text; the
// objects' own characters are not read for that test.
CharAttrRecord FontPanelPrecedingFormat;

namespace {

// A sound's name as text; null for none (or a handle that does not lock). The caller unlocks
// through NameText's destructor.
class NameText {
  public:
    // The block's size is kept with the pointer because it bounds the string scan in Equals: a
    // name without a terminator is not read past its block.
    explicit NameText(HGLOBAL h) : h_(h) {
        if (h_) {
            text_ = static_cast<const char *>(GlobalLock(h_));
            size_ = text_ ? GlobalSize(h_) : 0;
        }
    }
    ~NameText() {
        // Unlocks just when the lock succeeded, which keeps the block's lock count balanced.
        if (text_)
            GlobalUnlock(h_);
    }
    // A copy would unlock the block a second time for one lock.
    NameText(const NameText &) = delete;
    NameText &operator=(const NameText &) = delete;
    bool Present() const { return text_ != nullptr; }
    // Both names must be Present. The text up to the terminator counts, not the block size:
    // "a.wav" in a block of 6 bytes equals "a.wav" in a block of 16, as both lengths are 5.
    bool Equals(const NameText &o) const {
        const size_t a = strnlen(text_, size_), b = strnlen(o.text_, o.size_);
        return a == b && std::memcmp(text_, o.text_, a) == 0;
    }

  private:
    HGLOBAL h_ = 0;
    const char *text_ = nullptr;
    size_t size_ = 0;
};

// Effect entries compared by what they say: each copy owns its sound name under another
// handle, and the sound's run-time words belong to the player.
template <class Entry> bool EntriesEqual(const Entry &a, const Entry &b) {
    // Working on copies lets the handles and run-time words be cleared for one memcmp over the
    // whole entry while the real records stay untouched. The names are then read from the
    // originals.
    Entry ca = a, cb = b;
    ca.sound.fileName = cb.sound.fileName = 0;
    ca.sound.reader = cb.sound.reader = ca.sound.buffer = cb.sound.buffer = 0;
    if (std::memcmp(&ca, &cb, sizeof ca) != 0)
        return false;
    NameText na(a.sound.fileName), nb(b.sound.fileName);
    if (na.Present() != nb.Present())
        return false;
    return !na.Present() || na.Equals(nb);
}

// The character's entry becomes the format's with a sound name of its own; the name the
// character held goes first so that it is not lost.
template <class Entry> void ReplaceEntry(Entry *target, const Entry &source) {
    FreeSound(&target->sound);
    std::memcpy(target, &source, sizeof *target);
    // The memcpy brought the source's handle along. Clearing it keeps the two entries from sharing
    // one name block before CopySoundSlot fills the slot.
    target->sound.fileName = 0;
    CopySoundSlot(&target->sound, &source.sound);
}

// Compares group by group and writes where there is a difference, so an effect entry that already
// matches keeps its own sound block. A null character, or the format passed as its own target,
// returns 0 at once.
int CopyFormatToChar(CharAttrRecord *c, const CharAttrRecord &f) {
    if (!c || c == &f)
        return 0;
    int copied = 0;
    CharFormat &cf = c->format;
    const CharFormat &ff = f.format;
    // Size and face go over together: one application gives the character the whole font.
    if (cf.font.lfHeight != ff.font.lfHeight || cf.font.lfWidth != ff.font.lfWidth) {
        cf.font.lfHeight = ff.font.lfHeight;
        cf.font.lfWidth = ff.font.lfWidth;
        copied = 1;
    }
    // Height and width agree by now, so a difference found here lies in the other font fields.
    if (std::memcmp(&cf.font, &ff.font, sizeof cf.font) != 0) {
        const LONG height = cf.font.lfHeight, width = cf.font.lfWidth;
        cf.font = ff.font;
        cf.font.lfHeight = height;
        cf.font.lfWidth = width;
    }
    // Spacing.
    if (c->cellMetrics[5] != f.cellMetrics[5]) {
        c->cellMetrics[5] = f.cellMetrics[5];
        copied = 1;
    }
    // The two helpers capture by reference: each writes its target on a difference and raises
    // copied for the whole function.
    auto word = [&](int index) {
        if (cf.formatWords[index] != ff.formatWords[index]) {
            cf.formatWords[index] = ff.formatWords[index];
            copied = 1;
        }
    };
    auto slot = [&](FillSlot *target, const FillSlot &source) {
        if (std::memcmp(target, &source, sizeof *target) != 0) {
            std::memcpy(target, &source, sizeof *target);
            copied = 1;
        }
    };
    // Face: style and fill.
    word(8);
    slot(&cf.face, ff.face);
    // Edge: style, fill and width.
    word(9);
    slot(&cf.edge, ff.edge);
    word(5);
    // Shadow: style, fill and the offsets as one pair.
    word(10);
    slot(&cf.shadow, ff.shadow);
    if (cf.formatWords[3] != ff.formatWords[3] || cf.formatWords[4] != ff.formatWords[4]) {
        cf.formatWords[3] = ff.formatWords[3];
        cf.formatWords[4] = ff.formatWords[4];
        copied = 1;
    }
    // Bevel style and depth as one pair.
    if (cf.formatWords[6] != ff.formatWords[6] || cf.formatWords[7] != ff.formatWords[7]) {
        cf.formatWords[6] = ff.formatWords[6];
        cf.formatWords[7] = ff.formatWords[7];
        copied = 1;
    }
    // The three effect entries with their sounds.
    if (!EntriesEqual(c->effects.in, f.effects.in)) {
        ReplaceEntry(&c->effects.in, f.effects.in);
        copied = 1;
    }
    if (!EntriesEqual(c->effects.active, f.effects.active)) {
        ReplaceEntry(&c->effects.active, f.effects.active);
        copied = 1;
    }
    if (!EntriesEqual(c->effects.out, f.effects.out)) {
        ReplaceEntry(&c->effects.out, f.effects.out);
        copied = 1;
    }
    return copied;
}

// The panel's link record (the initial one while the panel has none) becomes the object's,
// which keeps the object it follows.
void CopyPanelLinkInto(ObjectRecord *object) {
    ObjectLinkRecord initial;
    const ObjectLinkRecord *source = TextPanelLinkRecord;
    if (!source) {
        InitObjectLinkRecord(&initial);
        source = &initial;
    }
    // Read before CopyLinkSet and written back after it; otherwise the object would lose the
    // handle it follows to the one in the source record.
    const HGLOBAL followed = object->link.down.block;
    CopyLinkSet(&object->link, source);
    object->link.down.block = followed;
}

// Calls f on each character record of the line; a broken link or a loop ends the walk.
template <class F> void ForEachChar(const ObjectRecord *line, F f) {
    std::unordered_set<HGLOBAL> seen;
    // insert reports false for a handle met before, so a chain A, B, A visits A and B once and
    // stops.
    for (HGLOBAL h = line->firstChar; h && seen.insert(h).second;) {
        LockedBlock<CharAttrRecord> c(h);
        if (!c)
            break;
        f(c.get());
        // The next handle is read after f has run, with the record still locked, so f must not
        // free or relink the record it is given.
        h = c->next;
    }
}

// Compares the raw bytes, sound handles included: unlike EntriesEqual, it finds a difference where
// the same name sits under two handles.
bool CharFormatsEqual(const CharAttrRecord &a, const CharAttrRecord &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

int CopyCurrentFormatToChar(CharAttrRecord *character) {
    return CopyFormatToChar(character, CurrentCharFormat);
}

// Returns 1 when the line was formatted per character in the same mode as the last apply. The
// whole-line path, a change of mode and a line without characters return 0.
int ApplyCharFormatToLine(ObjectRecord *line, const CharAttrRecord *format, CharApplyMode mode) {
    if (!line || !format || !line->firstChar)
        return 0;
    int result = 0;
    if (mode & CharApplyWholeLine) {
        // Bit 0 of drawMode marks the line as formatted whole. Bit 0 of each character's flags is
        // cleared below to match, so a per-character apply with an unchanged mode passes these
        // characters by.
        line->drawMode = static_cast<uint16_t>(line->drawMode | 1u);
        CopyEffectSet(&line->effects, &format->effects);
        CopyPanelLinkInto(line);
        ForEachChar(line, [&](CharAttrRecord *c) {
            CopyFormatToChar(c, *format);
            c->charFlags = static_cast<uint16_t>(c->charFlags & ~1u);
            MeasureCharRecord(c);
        });
    } else {
        // After a change of mode every character reached takes the format and has bit 0 set. With
        // the mode unchanged, those that already have bit 0 set take it: of five characters with
        // two flagged, two are formatted and all five measured.
        const bool same = TextPanelLastApplyMode == mode;
        line->drawMode = static_cast<uint16_t>(line->drawMode & ~1u);
        // The line keeps the effect settings; the characters carry the sounds.
        CopyEffectSet(&line->effects, &format->effects);
        FreeEffectSetSounds(&line->effects);
        CopyPanelLinkInto(line);
        ForEachChar(line, [&](CharAttrRecord *c) {
            if (!same) {
                CopyFormatToChar(c, *format);
                c->charFlags = static_cast<uint16_t>(c->charFlags | 1u);
            } else if (c->charFlags & 1u) {
                CopyFormatToChar(c, *format);
            }
            MeasureCharRecord(c);
        });
        result = same ? 1 : 0;
    }
    // Comes after the loop, so that the characters have been measured with their new format before
    // the line's metrics are worked out.
    RecalcTextLineMetrics(line);
    return result;
}

// With invalidate false nothing here realigns or redraws the object, and with remember false the
// last mode stays as it was. A null handle or an object of another kind is left unchanged.
void ApplyCharFormatToTextObject(HGLOBAL object, bool invalidate, bool remember) {
    if (!object)
        return;
    {
        LockedBlock<ObjectRecord> o(object);
        if (!o || o->kind != ObjectText)
            return;
        o->alignment = TextPanelAlignment;
        o->anchorX = TextPanelAnchorX;
        CopyPanelLinkInto(o.get());
        // Invalidated before the characters are reformatted, to cover the area they occupied; the
        // second call below covers the object after realignment.
        if (invalidate)
            InvalidateObjectArea(EditCanvasWindow, o.get());
        ApplyCharFormatToLine(o.get(), &CurrentCharFormat,
                              static_cast<CharApplyMode>(TextPanelDrawMode & 1u));
    }
    if (invalidate) {
        RealignTextLine(EditCanvasWindow, object);
        InvalidateObjectHandle(EditCanvasWindow, object);
    }
    // Set for each text object that gets this far, even if its characters already had the format,
    // since the result of ApplyCharFormatToLine is not used.
    PageModified = 1;
    CanvasSnapshotValid = 0;
    if (remember && !FontDialogOpen)
        TextPanelLastApplyMode = static_cast<uint16_t>(TextPanelDrawMode & 1u);
}

int ApplyCharFormatToSelection(bool addDirty) {
    if (addDirty)
        AddDirtyRect(EditCanvasWindow, &SelectionRect, 0);
    int count = 0;
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = CurrentPage.objectHead; h && seen.insert(h).second;) {
        bool apply = false;
        HGLOBAL next = 0;
        {
            LockedBlock<ObjectRecord> o(h);
            if (!o)
                break;
            apply = o->kind == ObjectText && (o->groupMask & GroupViewMask) && (o->flags & ObjectSelected);
            // Taken under the same lock as the test. The lock ends before the apply, which locks
            // the object again by its handle.
            next = o->next;
        }
        if (apply) {
            // The mode is not remembered here, so all objects are judged against the same earlier
            // one. If the first of two objects stored a new per-character mode, the second would
            // find it unchanged and have just its flagged characters formatted.
            ApplyCharFormatToTextObject(h, false, false);
            count++;
        }
        h = next;
    }
    UpdateSelectionBounds();
    // The rectangle added at the start covered the selection's old bounds; this one covers the
    // bounds after the text may have changed size.
    if (addDirty && count > 0)
        AddDirtyRect(EditCanvasWindow, &SelectionRect, 0);
    if (!FontDialogOpen)
        TextPanelLastApplyMode = static_cast<uint16_t>(TextPanelDrawMode & 1u);
    return count;
}

// The first snapshot alone is compared with panelObject. If those two agree, no step is recorded
// for any object.
int RecordPanelApplyUndoSteps(HGLOBAL panelObject) {
    if (!UndoEnabled || !ObjectSnapshotList ||
        !PanelObjectRecordsDiffer(ObjectSnapshotList->copy, panelObject))
        return 0;
    int recorded = 0, i = 0;
    // The index advances even when no step could be made, so numbering follows the snapshot list.
    // With three objects selected the last argument runs 2, 1, 0 while i runs 0, 1, 2.
    for (ObjectSnapshotNode *node = ObjectSnapshotList; node; node = node->next, i++) {
        const int position = static_cast<int>(node->position);
        UndoRecord *step = RecordUndoStep(10, CurrentPageNumber, position, i, 10, CurrentPageNumber, position,
                                          SelectionCount - 1 - i);
        if (!step)
            continue;
        // Undo gets a duplicate of the snapshot and redo a duplicate of the object as it is on the
        // page now, which is why the change must already have been made.
        step->undo.heldHandle = DuplicateObjectRecord(node->copy);
        step->redo.heldHandle = DuplicateObjectRecord(CurrentPageObjectAt(position));
        recorded++;
    }
    return recorded;
}

// The records come by value but their name handles are borrowed: they are locked for the
// comparison and not freed. The reader and buffer words are left out, so run-time state is no
// difference.
int SoundRecordsDiffer(SoundRecord a, SoundRecord b) {
    if (a.loaded != b.loaded || a.spare != b.spare || a.startDelay != b.startDelay || a.repeat != b.repeat ||
        a.pan != b.pan || a.volume != b.volume || a.duration != b.duration || a.frequency != b.frequency)
        return 1;
    NameText na(a.fileName), nb(b.fileName);
    // A sound added where there was none is a change.
    if (na.Present() != nb.Present())
        return 1;
    if (!na.Present())
        return 0;
    return na.Equals(nb) ? 0 : 1;
}

int EffectSetsDiffer(EffectSet a, EffectSet b) {
    auto entryDiffers = [](const EffectDescriptor &x, const EffectDescriptor &y) {
        return x.code != y.code || x.speed != y.speed || x.step != y.step || x.delay != y.delay ||
               x.startValue != y.startValue || x.param != y.param || x.endValue != y.endValue ||
               SoundRecordsDiffer(x.sound, y.sound) || x.trigger.kind != y.trigger.kind ||
               x.trigger.tenths != y.trigger.tenths || x.trigger.startTime != y.trigger.startTime ||
               x.trigger.endTime != y.trigger.endTime;
    };
    if (entryDiffers(a.in, b.in) || entryDiffers(a.out, b.out))
        return 1;
    // The active effect has a type of its own, with a repeat count in place of the start, end and
    // param values, so the lambda above cannot serve it.
    const ActEffectDescriptor &x = a.active, &y = b.active;
    return x.code != y.code || x.speed != y.speed || x.step != y.step || x.delay != y.delay ||
                   x.repeat != y.repeat || SoundRecordsDiffer(x.sound, y.sound) ||
                   x.trigger.kind != y.trigger.kind || x.trigger.tenths != y.trigger.tenths ||
                   x.trigger.startTime != y.trigger.startTime || x.trigger.endTime != y.trigger.endTime
               ? 1
               : 0;
}

// A null b counts as a change, while a record that cannot be locked counts as none; in that case
// RecordPanelApplyUndoSteps records nothing.
int PanelObjectRecordsDiffer(HGLOBAL a, HGLOBAL b) {
    if (!b)
        return 1;
    LockedBlock<ObjectRecord> la(a), lb(b);
    if (!la || !lb)
        return 0;
    const ObjectRecord &x = *la, &y = *lb;
    if (x.flags != y.flags || x.groupMask != y.groupMask || x.drawMode != y.drawMode || x.kind != y.kind)
        return 1;
    if (EffectSetsDiffer(x.effects, y.effects))
        return 1;
    if (x.kind == ObjectText && y.kind == ObjectText &&
        !CharFormatsEqual(CurrentCharFormat, FontPanelPrecedingFormat))
        return 1;
    const ObjectLinkRecord &p = x.link, &q = y.link;
    if (p.focus.dType != q.focus.dType || p.focus.dDraw != q.focus.dDraw ||
        SoundRecordsDiffer(p.focus.sound, q.focus.sound) || p.reserved.dType != q.reserved.dType ||
        p.reserved.dDraw != q.reserved.dDraw || SoundRecordsDiffer(p.reserved.sound, q.reserved.sound) ||
        p.down.dType != q.down.dType || SoundRecordsDiffer(p.down.sound, q.down.sound) ||
        p.up.uType != q.up.uType || p.up.grp != q.up.grp || p.up.pageNum != q.up.pageNum ||
        p.up.Total != q.up.Total)
        return 1;
    if (x.x != y.x || x.y != y.y || x.width != y.width || x.height != y.height || x.descent != y.descent ||
        x.alignment != y.alignment || x.anchorX != y.anchorX || x.reserved450 != y.reserved450)
        return 1;
    return std::memcmp(x.data.bytes, y.data.bytes, sizeof x.data.bytes) != 0 ? 1 : 0;
}
