// Objects built in memory for the sample document tool and the canvas tests: measured text
// lines, boxes of both shape kinds, a video with a small poster.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/files/image_file.h"
#include "edit/edit.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"

inline HGLOBAL NewSampleObject(int16_t kind, int x, int y, int w, int h) {
    HGLOBAL block = AllocRecordBlock<ObjectRecord>();
    LockedBlock<ObjectRecord> o(block);
    o->kind = kind;
    o->groupMask = 1;
    o->x = static_cast<int16_t>(x);
    o->y = static_cast<int16_t>(y);
    o->width = static_cast<int16_t>(w);
    o->height = static_cast<int16_t>(h);
    return block;
}

// A line of bold characters of one size and colour at (x, y), measured; inCode gives the line
// and each character an in-effect. measured, when given, is cleared when a character could
// not be measured.
inline HGLOBAL NewSampleTextLine(const char *text, int x, int y, int height, COLORREF colour, int16_t inCode,
                                 bool *measured = nullptr) {
    HGLOBAL first = 0, previous = 0;
    int advance = 0, tallest = 0;
    for (const char *p = text; *p; ++p) {
        HGLOBAL h = AllocRecordBlock<CharAttrRecord>();
        {
            LockedBlock<CharAttrRecord> c(h);
            InitCharAttrRecord(c.get());
            InitCharFormatDefaults(&c->format);
            c->format.font.lfHeight = -height;
            c->format.font.lfWidth = 0;
            c->format.font.lfWeight = 700;
            std::strcpy(c->format.font.lfFaceName, "Liberation Sans");
            c->format.face.fill.color.stops[0].color = colour;
            c->charCode = static_cast<uint16_t>(static_cast<unsigned char>(*p));
            c->effects.in.code = inCode;
            if (MeasureCharRecord(c.get()) != 1 && measured)
                *measured = false;
            advance += c->cellMetrics[4];
            tallest = std::max(tallest, static_cast<int>(c->cellHeight));
        }
        if (previous) {
            LockedBlock<CharAttrRecord> q(previous);
            q->next = h;
        } else {
            first = h;
        }
        previous = h;
    }
    HGLOBAL line = NewSampleObject(ObjectText, x, y, advance, tallest);
    LockedBlock<ObjectRecord> o(line);
    o->firstChar = first;
    o->effects.in.code = inCode;
    return line;
}

// A box 5 pixels inside the object's rectangle in one colour (kind B: over a red first fill).
inline HGLOBAL NewSampleShape(int16_t kind, int x, int y, int w, int h, COLORREF colour) {
    HGLOBAL block = NewSampleObject(kind, x, y, w, h);
    LockedBlock<ObjectRecord> o(block);
    ShapeObjectData &data = o->data.shape;
    data.instance.opr[0] = 1;
    data.instance.opr[1] = -1000;
    ShapePart &part = data.instance.parts[0];
    part.type = 1;
    part.combine = 2;
    part.left = 5;
    part.top = 5;
    part.right = static_cast<int16_t>(w - 5);
    part.bottom = static_cast<int16_t>(h - 5);
    data.fill2.stopCount = 1;
    data.fill2.stops[0] = ColorStop{0, 0, colour};
    if (kind == ObjectShapeB) {
        data.instance.tail.kindB.fill1.stopCount = 1;
        data.instance.tail.kindB.fill1.stops[0] = ColorStop{0, 0, RGB(200, 40, 40)};
    }
    return block;
}

// A video object with a 16 x 12 poster of blue-green steps.
inline HGLOBAL NewSampleVideoWithPoster(int x, int y, int w, int h) {
    HGLOBAL block = NewSampleObject(ObjectVideo, x, y, w, h);
    HGLOBAL poster = AllocRecordBlock<ImageRecord>();
    {
        LockedBlock<ImageRecord> picture(poster);
        KitBitmap &b = picture->bitmap;
        b.structSize = sizeof(KitBitmap);
        b.width = 16;
        b.height = 12;
        b.bitsPerPixel = 32;
        b.bytesPerLine = 16 * 4;
        b.viewPerspective = KIT_TOP_LEFT;
        b.colorOrder = KIT_ORDER_BGR;
        b.flags = KIT_BITMAP_ALLOCATED;
        b.pixels = GlobalAlloc(GMEM_MOVEABLE, 16 * 12 * 4);
        auto *px = static_cast<uint32_t *>(GlobalLock(b.pixels));
        for (int i = 0; i < 16 * 12; i++)
            px[i] = 0x00203040u + static_cast<uint32_t>(i) * 0x000101u;
        GlobalUnlock(b.pixels);
    }
    LockedBlock<ObjectRecord> o(block);
    o->data.video.block.posterWidth = 16;
    o->data.video.block.posterHeight = 12;
    o->data.video.block.poster = poster;
    return block;
}
