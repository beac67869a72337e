// The character rasteriser's sampling font on an information context: 4 x the height and
// 8 x the width of a -48 Liberation Sans, selected, with a buffer for glyph bits.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"

struct SamplingFontDc {
    HDC dc = 0;
    HFONT font = 0;
    LONG lfWidth = 0;
    std::vector<uint8_t> buf = std::vector<uint8_t>(8 << 20);

    SamplingFontDc() {
        dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        LOGFONTA lf{};
        lf.lfHeight = -48;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "Liberation Sans");
        HFONT base = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc, base);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        lf.lfHeight = -48 * 4;
        lf.lfWidth = lfWidth = tm.tmAveCharWidth * 8;
        font = CreateFontIndirectA(&lf);
        SelectObject(dc, font);
        (void)old;
        DeleteObject(base);
    }
    ~SamplingFontDc() {
        DeleteDC(dc);
        DeleteObject(font);
    }
    SamplingFontDc(const SamplingFontDc &) = delete;
    SamplingFontDc &operator=(const SamplingFontDc &) = delete;

    // One character as the rasteriser asks for it: the size, then the bits. Gives what the
    // second call returns, 0 when the size is refused or too large for the buffer.
    DWORD Glyph(char c) {
        static const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS gm;
        DWORD size = GetGlyphOutlineA(dc, BYTE(c), GGO_BITMAP, &gm, 0, nullptr, &kIdentity);
        if (size == GDI_ERROR || size > buf.size())
            return 0;
        return GetGlyphOutlineA(dc, BYTE(c), GGO_BITMAP, &gm, size, buf.data(), &kIdentity);
    }
};
