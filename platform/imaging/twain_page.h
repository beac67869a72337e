// A scanned page as the scanner library hands it over (its parameters and bytes) turned
// into a kit bitmap. Kept apart from the device code so that any page can be checked
// without a scanner.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/imaging/imaging.h"

namespace plat::imaging {

// Frame kinds, with the scanner library's numbers.
enum : int {
    kScanFrameGray = 0,
    kScanFrameRgb = 1,
    kScanFrameRed = 2,
    kScanFrameGreen = 3,
    kScanFrameBlue = 4,
};

struct ScanFrame {
    int format = kScanFrameGray;
    int lastFrame = 1;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0; // -1: not known before the frame ends (hand scanners)
    int depth = 8; // bits per sample: 1, 8 or 16 (16-bit samples in this machine's order)
    const uint8_t *data = nullptr;
    size_t size = 0;
};

// The most bytes one frame may bring, whatever its parameters claim.
constexpr uint64_t kScanMaxFrameBytes = uint64_t(kKitMaxPixelBytes);

// Checks a frame's parameters before any byte is read: KIT_SUCCESS,
// KIT_ERR_FORMAT_UNSUPPORTED for a kind or depth this kit does not take, KIT_ERR_CORRUPT
// for sizes that contradict each other, KIT_ERR_TOO_LARGE beyond the kit's caps.
int CheckScanFrame(const ScanFrame &frame);
// The bytes a frame announces (bytesPerLine x lines), 0 when its lines are not known.
uint64_t ScanFrameBytes(const ScanFrame &frame);
// One grey or RGB frame, or three single-colour frames (one each of red, green and blue,
// in any order, of the same size and depth), as a new 24-bit BGR bitmap, rows top first;
// bitmap is overwritten, not freed. A frame of known lines must hold exactly its announced
// bytes (KIT_ERR_CORRUPT otherwise); one of unknown lines gives as many whole lines as
// it holds. A grey sample of depth 1 set means black, a colour sample set full colour;
// 16-bit samples keep their high byte. On failure bitmap is left as it was.
int ScanFramesToBitmap(const ScanFrame *frames, int count, KitBitmap *bitmap);

} // namespace plat::imaging
