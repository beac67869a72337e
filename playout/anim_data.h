// Animation data files (.DMA): an animation document rendered frame by frame at the play size.
//
// Layout, little-endian, pixels 32-bit 0x00RRGGBB, rows top to bottom:
//   256-byte zero-padded text line "Orvane Tavirex DMA V1.0", u32 width, u32 height, u32 4,
//   u32 speed word (sign-extended), the background (w x h pixels), the first image (w x h
//   pixels), one frame record per frame, then the end words u32 0, u32 1.
// Frame record: u32 frame number (1, 2, ...), u32 delay (sign-extended), u32 marker:
//   1: an object block follows (as in the dump) and nothing else;
//   2: an object block, then the changed rectangles;
//   0: the changed rectangles alone.
// Changed rectangles: {u32 index (1, 2, ...), i32 left, top, right, bottom, then
//   (bottom - top + 1) rows of (right - left + 1) pixels} ..., then u32 0. Each rectangle is
//   clipped to the frame before it is written.
//   A grouped object wholly above or below the frame keeps its clipped rectangle with its
//   bottom above its top and no rows. A grouped object wholly left or right of the frame
//   writes no rectangle at all and takes no index: indexes stay 1, 2, ... without gaps over
//   the rectangles written, and every written rectangle has right >= left.
// Markers: the page's kind word becomes 3 on frame 1 when an object has an in-effect, 0 on
// the frames between, 3 on the last frame (not frame 1) when an object has an out-effect, and
// stays as read otherwise. Frame 1 with kind word 3 is marker 1; a frame without objects is
// marker 0 and the closing 0 at once; any other frame is marker 2 with kind word 3, else 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/document/records.h"
#include "platform/types.h"

constexpr char kAnimationDataLineFormat[] = "%s DMA V1.0";
constexpr size_t kAnimationDataLineBytes = 256;

// What WriteAnimationDataFile answers.
enum AnimationDataResult : int {
    kAnimationDataWritten = 0,
    kAnimationDataUnreadable = 1, // the document's head or a frame page can't be read
    kAnimationDataCancelled = -1, // Esc
    kAnimationDataNotWritten = 2, // a write to the data file failed (disk full, ...)
};

// Writes the whole data file from the animation document open for binary reading at its
// start (a descriptor, as the document readers take: platform/kernel/file.h). One of
// AnimationDataResult: a head that can't be read (or names no frame) writes nothing; an
// unreadable frame, Esc and a failed write stop with the end words written where they can
// be. The cached background is discarded before and after. The caller removes the file of
// any result but kAnimationDataWritten.
int WriteAnimationDataFile(FILE *file, int animationDocument);

// One frame record; for frame 1 preceded by the file head, the background and the first
// image. The page is scaled to the play size (the page size) already; its kind word is set
// by the marker rules. The background cached by an earlier frame is used, so a new file
// starts with DiscardAnimationBackground. 1 when every byte was written.
int WriteAnimationFrame(HDC referenceDc, PageRecord *page, uint32_t frameNumber, FILE *file, int lastFrame,
                        int32_t speedWord);

// The changed rectangles of a frame of w x h, clipped to it, in writing order: the union of
// the grouped objects' rectangles when their areas add up to more than the union's (or the
// frame's), else one per grouped object in chain order; an object wholly left or right of
// the frame gives none.
std::vector<RECT> AnimationChangedRectangles(HGLOBAL objectHead, int w, int h);

// Drops the background cached between the frames of one file.
void DiscardAnimationBackground();
