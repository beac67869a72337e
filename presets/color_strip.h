// The colour preset strip ("CshdWnd"): its apply, store and copy operations, its state and the
// hooks the tests use. Internal to presets/ (and its tests). User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

constexpr int kCshdFirstCellId = 21;
constexpr int kColorThumbPixels = 44 * 44;
constexpr int kColorSlots = 500;

struct PresetStripState;
struct PresetStripMember;
extern const PresetStripMember kCshdStripMember;
extern PresetStripState CshdStrip;
LRESULT CALLBACK CshdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The extended view (the texture strip's toggle and the texture panel's colour tab open it
// when the texture strip was extended).
void ExtendCshdWnd(HWND strip);

// 1 when the record holds a colour (stop count at least 1).
int IsColorPresetFilled(const ColorFillRecord &record);
// Applies colour slot 0..499 by the current task, the right-column panel and the modifier
// word (CanvasModifierWord). 1 when a preset was read and reached a target.
int ApplyColorPreset(int slot);
// A colour (fillKind 0, a ColorFillRecord) or picture fill (1, an ImageFillRecord) of bytes put into the text
// format's fills by the modifier word: none held, the face only; otherwise Ctrl the face, Shift the edge and
// Alt the shadow, each one held. Their swatches are redrawn, and the sample when the text format panel is the
// current one. Shared with the texture presets.
void ApplyFillToTextFormat(int fillKind, const void *fill, size_t bytes);
// The 44 x 44 thumbnail of a fill over the cell background, 0x00RRGGBB pixels.
void RenderColorThumbnail(const ColorFillRecord *fill, uint32_t *pixels);
// The colour panel's store mode ends; fill with a fresh thumbnail written into slot. 1 when
// written.
int StoreColorPreset(HWND strip, int slot, const ColorFillRecord *fill);
// Record and thumbnail of source copied into target. 1 when copied.
int CopyColorPreset(int source, int target);
// What a release over cell slot stores or copies, by the drag that ends there (the first rule
// that holds); kColorDropRefused when a store drag had nothing to store (a picture fill).
enum ColorDropResult : int { kColorDropNone, kColorDropStored, kColorDropCopied, kColorDropRefused };
int ColorStripDrop(HWND strip, int slot, int sourceSlot);
// 1 while another panel's drag that stores into this strip runs.
int ColorStoreDragActive();
// The toggle buttons' action (the texture strip in this strip's place).
void ToggleColorToTextureStrip();
