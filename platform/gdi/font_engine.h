// The font engine behind font.cpp and text.cpp: face matching (fontconfig), faces and
// sizes (FreeType), glyph images and the enumeration lists.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/types.h"

namespace plat {

struct RFont; // a font resolved to a face and a size

// What FontObj::impl points to: a share of the resolved font, so a font deleted on one
// thread stays valid for a call that is using it on another.
struct FontImpl {
    std::shared_ptr<RFont> rf;
};

// Every use of an RFont's faces and caches holds this lock. Order: PlatMutex first, then
// this one; the engine never takes PlatMutex.
std::recursive_mutex &FontEngineMutex();

// The font for a LOGFONTA whose face name is in the active code page. nullptr when the
// size is out of range (no face is ever missing: unknown names get the default face).
std::shared_ptr<RFont> ResolveFont(const LOGFONTA &lf);
// The default font of DCs (Arial, -13).
std::shared_ptr<RFont> DefaultFont();
// The font selected into a live DC (the default one when none is), or nullptr when the
// DC is not live. Takes PlatLock itself.
std::shared_ptr<RFont> FontForDc(HDC dc);

void FontTextMetrics(const RFont &rf, TEXTMETRICA &tm);
// The face name in the active code page: the requested name when it names a family
// (or one of the metric-compatible aliases), otherwise the face used instead.
std::string FontFaceName(const RFont &rf);

// GetGlyphOutline for a code point (or a glyph index of the font's face when byIndex).
DWORD FontGlyphOutline(RFont &rf, bool byIndex, uint32_t code, UINT format, GLYPHMETRICS *gm, DWORD cb,
                       void *buf, const MAT2 &mat);

// Glyph images (GGO_BITMAP and the grey formats) are kept per font, character and
// matrix in one cache for all fonts, least recently used out beyond a memory cap.
// Sets the cap in bytes (0 turns the cache off; the default is 8 MB) and returns the
// previous one; GlyphCacheBytes is what the cache holds now.
size_t SetGlyphCacheCap(size_t bytes);
size_t GlyphCacheBytes();

// Anti-aliased coverage (0..255) of a character for drawing text, with its placement.
// The pointer stays valid until the next engine call; hold FontEngineMutex meanwhile.
struct AaGlyph {
    int width = 0;
    int rows = 0;
    int left = 0; // from the pen position to the first column
    int top = 0;  // from the baseline up to the first row
    int advance = 0;
    std::vector<uint8_t> cov;
};
const AaGlyph *FontAaGlyph(RFont &rf, char32_t c);

// Underline and strike-out lines: offsets below the baseline (negative above) and thickness.
struct FontDecoration {
    bool underline = false;
    bool strikeOut = false;
    int underlinePos = 0;
    int underlineThick = 1;
    int strikePos = 0;
    int strikeThick = 1;
};
FontDecoration FontDecorations(const RFont &rf);

// One enumeration callback's data.
struct FontEnumEntry {
    ENUMLOGFONTA elf{};
    NEWTEXTMETRICA ntm{};
    DWORD type = 0;
};
// family null or empty: one entry per family; otherwise the styles of that family
// (compared without case). charset DEFAULT_CHARSET with perCharset: one entry per
// character set a family covers; another charset: only families that cover it.
std::vector<FontEnumEntry> EnumerateFonts(const char *family, BYTE charset, bool perCharset);
// Adds a font file (UTF-8 path) for this process; the number of faces added.
int AddFontFile(const std::string &pathUtf8);

} // namespace plat
