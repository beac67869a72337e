// Scanned frames into kit bitmaps: every size is checked against the bytes before a pixel
// is read, so a frame that lies about itself is refused, never read past its end.
#include "platform/imaging/twain_page.h"

#include <cstring>

#include "platform/imaging/imaging_internal.h"

namespace plat::imaging {

namespace {

// Turns scanned frames into one 24-bit bitmap in two passes: ScanFramesToBitmap first validates
// each frame and settles which frame feeds red, green and blue, then copies row by row.
// CheckScanFrame has to come first for a frame, because the line count and row offsets worked out
// afterwards divide and multiply by fields it has proved positive. Pixel memory is requested only
// after the last frame has passed, and the caller's bitmap is handed over only at the end, so an
// early return leaves it untouched.
int SamplesPerPixel(int format) {
    return format == kScanFrameRgb ? 3 : 1;
}

// Bytes one line needs for its pixels.
uint64_t LineBytesNeeded(const ScanFrame &f) {
    // Widened to 64 bits before multiplying, so a large width cannot overflow int. The sum rounds
    // up to whole bytes: 10 grey pixels of depth 1 need (10 + 7) / 8 = 2 bytes.
    const uint64_t bits = uint64_t(f.pixelsPerLine) * uint64_t(SamplesPerPixel(f.format)) * uint64_t(f.depth);
    return (bits + 7) / 8;
}

// The frame's lines: as announced, or the whole lines its bytes hold.
int64_t FrameLines(const ScanFrame &f) {
    if (f.lines >= 0)
        return f.lines;
    // The division drops an unfinished last line: 1050 bytes at 100 per line give 10 lines. Less
    // than one line gives 0, which the caller refuses.
    return int64_t(f.size / size_t(f.bytesPerLine));
}

// Sample i of a line, scaled to 8 bits.
inline uint8_t Sample(const uint8_t *line, size_t i, int depth) {
    if (depth == 8)
        return line[i];
    if (depth == 16) {
        uint16_t v;
        // Copied rather than read through a cast pointer, since a line may start at an odd
        // address.
        std::memcpy(&v, line + 2 * i, 2);
        return uint8_t(v >> 8);
    }
    // The leftmost pixel is the highest bit: sample 10 is in byte 1, shifted down by 5.
    return (line[i >> 3] >> (7 - (i & 7))) & 1 ? 255 : 0;
}

} // namespace

int CheckScanFrame(const ScanFrame &f) {
    if (f.format < kScanFrameGray || f.format > kScanFrameBlue)
        return KIT_ERR_FORMAT_UNSUPPORTED;
    if (f.depth != 1 && f.depth != 8 && f.depth != 16)
        return KIT_ERR_FORMAT_UNSUPPORTED;
    if (f.pixelsPerLine <= 0 || f.bytesPerLine <= 0 || f.lines == 0 || f.lines < -1)
        return KIT_ERR_CORRUPT;
    if (f.pixelsPerLine > kKitMaxSide || f.lines > kKitMaxSide)
        return KIT_ERR_TOO_LARGE;
    // A longer line than needed is accepted as padding, which is why rows are stepped by
    // bytesPerLine and not by width.
    if (uint64_t(f.bytesPerLine) < LineBytesNeeded(f))
        return KIT_ERR_CORRUPT;
    // With lines at -1 ScanFrameBytes gives 0, so only the length of one line is limited here; the
    // real size is tested in ScanFramesToBitmap.
    if (uint64_t(f.bytesPerLine) > kScanMaxFrameBytes || ScanFrameBytes(f) > kScanMaxFrameBytes)
        return KIT_ERR_TOO_LARGE;
    return KIT_SUCCESS;
}

uint64_t ScanFrameBytes(const ScanFrame &f) {
    if (f.lines <= 0 || f.bytesPerLine <= 0)
        return 0;
    return uint64_t(f.bytesPerLine) * uint64_t(f.lines);
}

int ScanFramesToBitmap(const ScanFrame *frames, int count, KitBitmap *bitmap) {
    if (!frames || !bitmap || (count != 1 && count != 3))
        return KIT_ERR_BAD_ARGUMENT;
    // Which frame gives red, green and blue (for one frame, all three come from it).
    const ScanFrame *channel[3] = {nullptr, nullptr, nullptr};
    int64_t height = -1;
    for (int i = 0; i < count; i++) {
        const ScanFrame &f = frames[i];
        int status = CheckScanFrame(f);
        if (status != KIT_SUCCESS)
            return status;
        if (!f.data && f.size)
            return KIT_ERR_BAD_ARGUMENT;
        if (f.lines > 0 && uint64_t(f.size) != ScanFrameBytes(f))
            return KIT_ERR_CORRUPT;
        // Matters for frames of unknown length, whose size was not compared with an announced one.
        if (f.size > kScanMaxFrameBytes)
            return KIT_ERR_TOO_LARGE;
        const int64_t lines = FrameLines(f);
        if (lines <= 0)
            return KIT_ERR_CORRUPT;
        if (count == 1) {
            if (f.format != kScanFrameGray && f.format != kScanFrameRgb)
                return KIT_ERR_FORMAT_UNSUPPORTED;
            channel[0] = channel[1] = channel[2] = &f;
        } else {
            if (f.format < kScanFrameRed)
                return KIT_ERR_FORMAT_UNSUPPORTED;
            const int c = f.format - kScanFrameRed;
            // Three frames with no colour repeated must fill all three slots, so the pixel loop
            // needs no null test.
            if (channel[c])
                return KIT_ERR_CORRUPT; // the same colour twice
            // bytesPerLine may differ between the planes; each row offset below uses its own
            // frame's value.
            if (i > 0 && (f.pixelsPerLine != frames[0].pixelsPerLine || f.depth != frames[0].depth))
                return KIT_ERR_CORRUPT;
            channel[c] = &f;
        }
        if (height >= 0 && lines != height)
            return KIT_ERR_CORRUPT;
        height = lines;
    }
    const int width = frames[0].pixelsPerLine;
    PixelTarget target;
    int status = BeginPixels(&target, width, int(height), 24);
    if (status != KIT_SUCCESS)
        return status;
    const ScanFrame &first = frames[0];
    for (int y = 0; y < int(height); y++) {
        uint8_t *out = target.Row(y);
        // Shortcut for 8-bit RGB; it gives the same bytes as the general branch below.
        if (count == 1 && first.format == kScanFrameRgb && first.depth == 8) {
            const uint8_t *in = first.data + size_t(y) * size_t(first.bytesPerLine);
            for (int x = 0; x < width; x++, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        } else if (count == 1 && first.format == kScanFrameGray) {
            const uint8_t *in = first.data + size_t(y) * size_t(first.bytesPerLine);
            // A set bit of a one-bit grey page is black.
            const uint8_t flip = first.depth == 1 ? 0xFF : 0;
            for (int x = 0; x < width; x++, out += 3)
                out[0] = out[1] = out[2] = uint8_t(Sample(in, size_t(x), first.depth) ^ flip);
        } else {
            // One RGB frame interleaves its samples, so green of pixel 2 is sample 2 * 3 + 1 = 7;
            // in separate planes it is sample 2. Red is channel 0 and lands in out[2], giving BGR
            // order.
            const int step = count == 1 ? 3 : 1;
            const uint8_t *in[3];
            for (int c = 0; c < 3; c++)
                in[c] = channel[c]->data + size_t(y) * size_t(channel[c]->bytesPerLine);
            for (int x = 0; x < width; x++, out += 3)
                for (int c = 0; c < 3; c++) {
                    const size_t i = size_t(x) * size_t(step) + (count == 1 ? size_t(c) : 0);
                    out[2 - c] = Sample(in[c], i, channel[c]->depth);
                }
        }
    }
    FinishPixels(&target, bitmap, 0);
    return KIT_SUCCESS;
}

} // namespace plat::imaging
