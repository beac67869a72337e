// Services the document records need from subsystems that sit above them (sound engine, edit
// canvas, text panel, picture files, renderer, tasks, settings). Each subsystem
// fills its entries once at start-up; an empty entry gives the plain behaviour noted beside it.
#pragma once

#include <cstdint>

#include "core/records.h"

// Where a new text object starts and what it takes over from the text panel.
struct TextObjectDefaults {
    int16_t x;
    int16_t y;
    uint16_t drawMode;
    int16_t alignment;
    int16_t anchorX;              // used when alignment is non-zero
    const ObjectLinkRecord *link; // deep-copied into the object; null = initial link record
};

struct DocumentModelHooks {
    // Stops a slot's sound when it is playing (before its name is released). Empty: nothing.
    void (*stopSound)(SoundRecord *slot);
    // The object open in a property panel, which DeleteObjectRecord leaves alone. Empty: none.
    HGLOBAL (*panelObject)();
    // Placement and text-panel settings for a new text object. Empty: all 0, initial link.
    void (*textObjectDefaults)(TextObjectDefaults *out);
    // A new copy of a video poster block (an ImageRecord with its picture). Empty: the block's
    // bytes are copied.
    HGLOBAL (*duplicatePoster)(HGLOBAL poster);
    // Releases the picture held inside a locked poster block (the block itself is released by
    // the caller). Empty: nothing.
    void (*freePosterPicture)(void *imageRecord, size_t bytes);
    // Bounding rectangle of a text line measured from its characters; returns 0 when it cannot
    // measure. Empty: the line's own box (x .. x + width, y - ascent .. y + descent).
    int (*measureTextLine)(const ObjectRecord *object, RECT *out);
    // Applies the open panel's pending values before a page is stored. Empty: nothing.
    int (*commitSelectedObject)();
    // The open document's default effect set. Empty: a set of zeros.
    const EffectSet *(*documentDefaultEffects)();
    // The configuration's document part (kDocSettingsBytes bytes). Empty: none.
    const uint8_t *(*configDocSettings)();
};

// Installs the hooks (copied); null restores the empty set.
void SetDocumentModelHooks(const DocumentModelHooks *hooks);
const DocumentModelHooks &GetDocumentModelHooks();
