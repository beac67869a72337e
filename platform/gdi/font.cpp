// Font objects, enumeration, metrics and glyph images (the calls of font.h that do not
// draw; text.cpp draws).
#include "platform/gdi/font.h"

#include <cstring>

#include "platform/kernel/codepage_internal.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi_state.h"
#include "platform/kernel/text_conv.h"

namespace plat {

FontObj::~FontObj() {
    // The RFont inside impl is shared, so a copy that FontForDc handed out keeps the resolved font
    // alive after this object is gone.
    delete impl;
}

namespace {

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The lock covers just the lookup. Enumerate uses the answer as an argument check and does not
// touch the DC afterwards.
bool LiveDc(HDC dc) {
    PlatLock lock(PlatMutex());
    return DCs().Get(dc) != nullptr;
}

// The glyph metrics of a program character code; codes that are not one character of
// the code page measure as the face's missing-glyph box.
bool CodeMetrics(RFont &rf, UINT code, GLYPHMETRICS &gm) {
    char32_t c = 0;
    // With byIndex true, code 0 is glyph index 0, the missing-glyph slot of an outline font. The
    // return value is a byte count that is 0 for a blank glyph, so success is tested against
    // GDI_ERROR and not against zero.
    DWORD r = CharCodeToUnicode(code, c)
                  ? FontGlyphOutline(rf, false, c, GGO_METRICS, &gm, 0, nullptr, kIdentity)
                  : FontGlyphOutline(rf, true, 0, GGO_METRICS, &gm, 0, nullptr, kIdentity);
    return r != GDI_ERROR;
}

int Enumerate(HDC dc, const char *family, BYTE charset, bool perCharset, FONTENUMPROCA proc, LPARAM lParam) {
    if (!proc || !LiveDc(dc))
        return 0;
    // The list is a copy: no lock is held while the program's callback runs.
    std::vector<FontEnumEntry> entries = EnumerateFonts(family, charset, perCharset);
    int result = 1;
    for (const FontEnumEntry &e : entries) {
        result = proc(&e.elf.elfLogFont, &e.ntm.tm, e.type, lParam);
        if (result == 0)
            break;
    }
    return result;
}

} // namespace

} // namespace plat

using namespace plat;

HFONT CreateFontIndirectA(const LOGFONTA *lf) {
    if (!lf)
        return 0;
    // Resolving comes first, so a request that gives no font leaves no handle behind. Keeping the
    // result in impl spares FontForDc from resolving again.
    std::shared_ptr<RFont> rf = ResolveFont(*lf);
    if (!rf)
        return 0;
    auto *obj = new FontObj;
    obj->lf = *lf;
    obj->impl = new FontImpl{rf};
    return Fonts().Add(obj);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    // The struct starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so a long name is cut
    // and still terminated.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam) {
    return Enumerate(dc, family, DEFAULT_CHARSET, false, proc, lParam);
}

int EnumFontFamiliesExA(HDC dc, LOGFONTA *lf, FONTENUMPROCA proc, LPARAM lParam, DWORD) {
    if (!lf)
        return 0;
    char family[LF_FACESIZE] = {};
    // A fixed-size copy copes with a name that fills the array without a terminator: the last byte
    // of family stays 0.
    std::memcpy(family, lf->lfFaceName, LF_FACESIZE - 1);
    return Enumerate(dc, family, lf->lfCharSet, true, proc, lParam);
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA *tm) {
    if (!tm)
        return FALSE;
    std::shared_ptr<RFont> rf = FontForDc(dc);
    if (!rf)
        return FALSE;
    FontTextMetrics(*rf, *tm);
    return TRUE;
}

namespace {

// Runs f(index, metrics) for every code from first to last with the DC's font.
template <class F> BOOL ForEachCodeMetrics(HDC dc, UINT first, UINT last, F f) {
    // The order matters because the subtraction is unsigned. A range from 0 to 0xFFFF passes and
    // runs 65536 codes.
    if (last < first || last - first > 0xFFFF)
        return FALSE;
    std::shared_ptr<RFont> rf = FontForDc(dc);
    if (!rf)
        return FALSE;
    // The end test sits at the bottom of the loop so that a last of 0xFFFFFFFF ends it; a
    // condition of code <= last would hold forever there.
    for (UINT code = first;; code++) {
        GLYPHMETRICS gm;
        // A failure part way returns FALSE with the entries before it already written by f.
        if (!CodeMetrics(*rf, code, gm))
            return FALSE;
        f(code - first, gm);
        if (code == last)
            break;
    }
    return TRUE;
}

} // namespace

BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC *abc) {
    if (!abc)
        return FALSE;
    return ForEachCodeMetrics(dc, first, last, [&](UINT i, const GLYPHMETRICS &gm) {
        ABC &r = abc[i];
        r.abcA = gm.gmptGlyphOrigin.x;
        r.abcB = gm.gmBlackBoxX;
        // The cast keeps the sum signed, since C is negative for a glyph that overhangs its
        // advance: advance 10, A 1 and B 12 give C = -3.
        r.abcC = gm.gmCellIncX - r.abcA - int(r.abcB);
    });
}

BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT *widths) {
    if (!widths)
        return FALSE;
    return ForEachCodeMetrics(dc, first, last, [&](UINT i, const GLYPHMETRICS &gm) { widths[i] = gm.gmCellIncX; });
}

DWORD GetGlyphOutlineA(HDC dc, UINT ch, UINT format, GLYPHMETRICS *gm, DWORD cbBuffer, LPVOID buffer,
                       const MAT2 *mat) {
    if (!gm || !mat)
        return GDI_ERROR;
    std::shared_ptr<RFont> rf = FontForDc(dc);
    if (!rf)
        return GDI_ERROR;
    bool byIndex = (format & GGO_GLYPH_INDEX) != 0;
    // The engine compares the format with exact values and takes the index choice as a separate
    // argument, so the flag has to be stripped here.
    UINT fmt = format & ~UINT(GGO_GLYPH_INDEX);
    if (byIndex)
        return FontGlyphOutline(*rf, true, ch, fmt, gm, cbBuffer, buffer, *mat);
    char32_t c = 0;
    if (!CharCodeToUnicode(ch, c))
        return GDI_ERROR;
    return FontGlyphOutline(*rf, false, c, fmt, gm, cbBuffer, buffer, *mat);
}

int GetTextFaceA(HDC dc, int count, LPSTR buffer) {
    std::shared_ptr<RFont> rf = FontForDc(dc);
    if (!rf)
        return 0;
    std::string name = FontFaceName(*rf);
    if (!buffer)
        return int(name.size()) + 1;
    if (count <= 0)
        return 0;
    // One byte is reserved for the terminator. For "Arial" with count 4, n is 3, the buffer gets
    // "Ari" and the result is 4; a null buffer would have returned 6.
    size_t n = std::min(name.size(), size_t(count) - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return int(n) + 1;
}

int AddFontResourceA(LPCSTR fileName) {
    if (!fileName || !*fileName)
        return 0;
    // Conversion comes before the slash replacement because in some double-byte code pages a trail
    // byte can equal the backslash, and replacing it first would corrupt the character. In UTF-8
    // that byte value is always a real backslash.
    std::string path = CodePageToUtf8(fileName, std::strlen(fileName));
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return AddFontFile(path);
}
