// Transition effects: what the rest of the program may call. Answered by
// effects/pending.cpp until the effects are built.
#pragma once

#include "core/document/records.h"
#include "platform/types.h"

// Shows (hides) the w x h block held in the source bitmap at (x, y) of dc with the
// descriptor's in-effect (out-effect); bytes is the block's padded size.
int PlayObjectShowEffect(HDC dc, HDC sourceDc, HBITMAP source, EffectDescriptor *effect, int x, int y, int w,
                         int h, long bytes);
int PlayObjectHideEffect(HDC dc, HDC sourceDc, HBITMAP source, EffectDescriptor *effect, int x, int y, int w,
                         int h, long bytes);

// ---- Effect mask files -----------------------------------------------------------------------
// A .EFT mask file is the 26-byte line "KELMORA Effect Mask V1.0\r\n" and the bytes of a JPEG
// picture, scrambled by 16-byte table in blocks of 1024.
extern const char kEffectMaskHeader[];
constexpr int kEffectMaskHeaderSize = 26;
// Writes the picture held in maskPath to picturePath. 1 when written; 0 when a file could not
// be opened (nothing is written then).
int UnpackEffectMaskFile(const char *maskPath, const char *picturePath);
// The inverse: picturePath packed into maskPath. 1 when written, 0 when a file could not be
// opened.
int PackEffectMaskFile(const char *picturePath, const char *maskPath);
struct ImageRecord;
// Loads mask picture number into image: below 20000 SYS%05d.EFT, else SYS%05d.JPG, in the
// SYS folder's GRAPHEFT folder; from 20000 USER%04d.JPG (number - 20000) in the document's
// background folder; in package mode both in the package's GraphEft folder. A mask file is
// unpacked into a temporary file of its own, which is gone when the call returns. 1 when
// loaded, else 0; no message either way.
int LoadEffectMaskPicture(int number, ImageRecord *image);
// The file LoadEffectMaskPicture loads number from, looked up the same way, into path (a
// buffer of kPathBufferSize): 1 a picture, 2 a mask file, 0 none readable.
int EffectMaskPicturePath(int number, char *path);

// ---- Mask wipe and cross-fade --------------------------------------------------------------
// Blend the new picture fresh (exactly w x h in the display's layout: 0x00RRGGBB, or B, G, R
// with rows of RoundUpToEven(w) pixels) over (x, y, w, h) of target: a mask wipe through mask
// picture number effect->code (code 2: the cross-fade), with the step, delay, mask channel
// (param), softness (startValue) and invert (endValue) of the entry. The rectangle ends
// showing the new picture, also after a break; it keeps its contents when no mask picture
// was found. 32-bit displays use the first pair, all others the 24-bit twins.
void DoMaskEffectCore(HDC target, EffectDescriptor *effect, uint8_t *fresh, int x, int y, int w, int h);
void DoMaskEffectCore24(HDC target, EffectDescriptor *effect, uint8_t *fresh, int x, int y, int w, int h);
void CrossFadeBlock(HDC target, EffectDescriptor *effect, uint8_t *fresh, int x, int y, int w, int h);
void CrossFadeBlock24(HDC target, EffectDescriptor *effect, uint8_t *fresh, int x, int y, int w, int h);

// ---- Page transitions ----------------------------------------------------------------------
// x - (x remainder n), the remainder taking the sign of x.
int RoundDownToMultiple(int x, int n);
// The step value given to the mask engine for page mask effects, by |speed| 1..10
// (delay 0).
extern const int16_t MaskSpeedTable[10];

// What a page entry's code and speed come to through StepDelayTable.
struct ResolvedTransition {
    int index;       // the transition index, random picks drawn
    int16_t routine; // the routine code of that index
    int16_t step;    // the pair of the speed
    int16_t delay;
};
// Resolves entry (code <= 0) into out; random indices are drawn anew. 1 when the routine
// plays, 0 when the entry plays as a cut (no entry, no pair, a step below 1 (or above 200 for the
// in-place routines 0..53) or a routine code without drawing).
int ResolvePageTransition(const EffectDescriptor *entry, ResolvedTransition *out);
// Plays the page transition of entry (code <= 0) over the page area of destination, the
// new picture being in source. When it returns normally destination shows the new picture.
void PlayPageTransition(HDC destination, HDC source, EffectDescriptor *entry);

// ---- Active page effects ---------------------------------------------------------------------
// One (step, delay) pair of ActStepDelayTable; only the low 16 bits of each are used, signed.
struct ActStepDelayPair {
    int32_t step;  // pixels moved per step
    int32_t delay; // BusyDelay rounds after a step
};
constexpr int kActEffectFirst = 2;
constexpr int kActEffectCount = 100; // effect numbers 2..101
constexpr int kActSpeedColumns = 10;
// Row number - 2, column |speed| 0..9; speed 10 (and above) plays (10, 0).
extern const ActStepDelayPair (&ActStepDelayTable)[kActEffectCount][kActSpeedColumns];
// Plays the act entry on dc, a window showing the page at (0, 0), as many times as its repeat
// count says; codes ending in 99 pick one effect of their hundred for the whole call. The entry
// is not changed and its sound is not started. The page ends as it began. A user break ends the
// running effect at once, the page put back as it began, and plays no further repeats.
void RunPageActEffect(HDC dc, const ActEffectDescriptor *entry);
