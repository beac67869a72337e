// The text-style preset strip ("FshdWnd"): its apply, store and copy operations and the hooks
// the tests use. Internal to presets/ (and its tests). User-interface thread only.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

constexpr int kFontThumbWidth = 59;
constexpr int kFontThumbHeight = 56;
constexpr int kFontThumbPixels = kFontThumbWidth * kFontThumbHeight;
constexpr size_t kFontThumbBytes = size_t{kFontThumbPixels} * 4; // 13216
constexpr int kFontSlots = 500;

// 1 when the record's measured cell width (+224) is at least 1.
int IsFontPresetFull(const CharAttrRecord &record);
// Applies text style slot 0..499 by the right-column panel and the modifier word
// (CanvasModifierWord). 1 when the slot was read with a width above 0 and reached a panel.
int ApplyFontPreset(int slot);
// The 59 x 56 thumbnail of the record's character at a 50-pixel font height over the cell
// backdrop, 0x00RRGGBB pixels. The record is left scaled and measured as drawn.
void RenderFontThumbnail(CharAttrRecord *record, uint32_t *pixels);
// The first character of the text object (its format, sounds and code) with its thumbnail
// into slot. 1 when stored; 0 for no text object or one without characters.
int StoreTextObjectAsFontPreset(HWND strip, int slot, HGLOBAL object);
// The current character format into slot, with the thumbnail of the letter F. 1 when stored.
int StoreCharFormatAsFontPreset(int slot);
// Record, thumbnail and sounds of source into target. 1 when copied.
int CopyFontPreset(int source, int target);
// What a release over cell slot stores or copies (the first rule that holds).
enum FontDropResult : int { kFontDropNone, kFontDropStoredObject, kFontDropStoredFormat, kFontDropCopied };
int FontStripDrop(HWND strip, int slot, int picked, int sourceSlot);
// 1 while a drag that stores into this strip runs (a canvas object or the text panel's store
// button).
int FontStoreDragActive();

struct PresetStripState;
struct PresetStripMember;
extern const PresetStripMember kFshdStripMember;
extern PresetStripState FshdStrip;
LRESULT CALLBACK FshdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ExtendFshdWnd(HWND strip);
