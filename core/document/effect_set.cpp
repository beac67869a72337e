// Effect entries and effect sets (in, active and out entries with their sounds).
#include <cstdio>
#include <cstring>

#include "core/document/record_ops.h"
#include "core/settings/config.h"

namespace {

// The open document's default effect set, as its settings hold it.
EffectSet DocumentDefaultSet() {
    // Returned by value: the copy's sound name handles are still the ones DocumentSettings owns,
    // so callers duplicate the names and never free them through this copy.
    return DocumentSettings.defaultPage.effects;
}

// Touches neither the trigger nor the sound, which lets the two reset functions below keep an
// entry's sound name.
void SetEntryWords(EffectDescriptor *e, int16_t speed, int16_t start, int16_t end) {
    e->code = 0;
    e->speed = speed;
    e->step = 16;
    e->delay = 50;
    e->param = 1;
    e->startValue = start;
    e->endValue = end;
}

} // namespace

void InitEffectTrigger(EffectTrigger *trigger) {
    if (trigger)
        std::memset(trigger, 0, sizeof(*trigger));
}

void InitEffectEntry(EffectDescriptor *entry) {
    if (!entry)
        return;
    // Overwrites a sound name handle without releasing it, so an entry that owns a name must have
    // it freed first.
    std::memset(entry, 0, sizeof(*entry));
    SetEntryWords(entry, 0, 28, 1);
}

void ResetEffectEntryForObjectEffect(EffectDescriptor *entry) {
    if (!entry)
        return;
    SetEntryWords(entry, 5, 0, 0);
    InitEffectTrigger(&entry->trigger);
}

void ResetEffectEntryForTransition(EffectDescriptor *entry) {
    if (!entry)
        return;
    SetEntryWords(entry, 5, 28, 1);
    InitEffectTrigger(&entry->trigger);
}

void InitEffectSetDefaults(EffectSet *set) {
    if (!set)
        return;
    // Taken before the set is cleared, in case it is the default set itself.
    const ActEffectDescriptor active = DocumentDefaultSet().active;
    std::memset(set, 0, sizeof(*set));
    InitEffectEntry(&set->in);
    InitEffectEntry(&set->out);
    set->active = active;
    // The assignment above left the document's own name handle in the slot; this gives the set a
    // separate copy, so freeing the set's sounds cannot take the document's name away.
    CopySoundSlot(&set->active.sound, &active.sound);
}

void InitEffectSetFromDocDefaults(EffectSet *set) {
    if (!set)
        return;
    const EffectSet defaults = DocumentDefaultSet();
    std::memset(set, 0, sizeof(*set));
    *set = defaults;
    CopyEffectSetSounds(set, &defaults);
}

void CopyEffectSet(EffectSet *target, const EffectSet *source) {
    if (!target || !source || target == source)
        return;
    // Must come before the memcpy, which overwrites the only handles to the target's old names.
    // Copying a set onto itself is refused above because this step would release the names about
    // to be copied.
    FreeEffectSetSounds(target);
    std::memcpy(target, source, sizeof(*target));
    // After the raw copy both sets hold the same handles; here the target gets names of its own.
    CopyEffectSetSounds(target, source);
}

void CopyEffectSetSounds(EffectSet *target, const EffectSet *source) {
    if (!target || !source || target == source)
        return;
    CopySoundSlot(&target->in.sound, &source->in.sound);
    CopySoundSlot(&target->active.sound, &source->active.sound);
    CopySoundSlot(&target->out.sound, &source->out.sound);
}

// Forgets the names without releasing them, for a set whose handles belong to another record; on a
// set that owns its names they would leak.
void ClearEffectSetSoundNames(EffectSet *set) {
    if (!set)
        return;
    set->in.sound.fileName = 0;
    set->active.sound.fileName = 0;
    set->out.sound.fileName = 0;
}

void FreeEffectSetSounds(EffectSet *set) {
    if (!set)
        return;
    FreeSound(&set->in.sound);
    FreeSound(&set->active.sound);
    FreeSound(&set->out.sound);
}

void FormatTimingMode(const EffectTimingRecord *record, char *text, size_t size) {
    if (!text || size == 0)
        return;
    const char *label = "";
    char number[16];
    // A null record is looked up as mode -1; a mode without a case leaves the label empty.
    switch (record ? record->mode : -1) {
    case TimingDefault:
        label = "Default";
        break;
    case TimingDefine:
        std::snprintf(number, sizeof number, "%d", record->value);
        label = number;
        break;
    case TimingKeyIn:
        label = "KeyIn";
        break;
    case TimingTimer:
        label = "Timer";
        break;
    default:
        break;
    }
    // Cuts the label to fit and still terminates it: with size 4, "Timer" becomes "Tim".
    std::snprintf(text, size, "%s", label);
}
