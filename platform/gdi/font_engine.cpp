// Fonts on FreeType: faces, sizes, metrics and glyph images (font_list.cpp finds faces).
//
// Sizes: lfHeight < 0 is the em in pixels; lfHeight > 0 is the cell (the face's Windows
// ascent + descent from the OS/2 table, or hhea when there is none); 0 is a cell of 16.
// lfWidth is the average character width: the natural one is OS/2 xAvgCharWidth scaled
// to the em (without that table, the mean advance of 'a'..'z' and space), and a non-zero
// lfWidth stretches the glyphs horizontally by lfWidth / natural, through separate x and
// y character sizes. lfEscapement and lfOrientation are not applied.
//
// Glyphs are hinted outlines (embedded bitmaps are never used, so stretches and
// transforms always apply); weights from 600 take a bold face of the family or are
// emboldened, italic takes an italic face or is slanted. A character the face lacks is
// taken from another face that has it (Hangul from a CJK face), at the same size.
#include "platform/gdi/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <unordered_map>

#include "platform/kernel/codepage_internal.h"
#include "platform/gdi/font_faces.h"
#include "platform/gdi/gdi_state.h"
#include "platform/kernel/text_conv.h"

namespace plat {

namespace {

constexpr double kMaxEmPx = 16384.0;
// Default hinting, never embedded bitmaps.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP;
// About 12 degrees, for italics the face does not have.
constexpr FT_Fixed kObliqueShear = 0x0366A;
// Largest glyph image made (the program's own buffer is 8 MB, 64 M pixels at 1 bit).
constexpr size_t kMaxGlyphPixels = size_t(64) << 20;
constexpr size_t kMaxGlyphBytes = size_t(64) << 20;
constexpr size_t kMaxAaCacheBytes = size_t(2) << 20;
// Glyph images kept for all fonts together: a line at the character rasteriser's
// sampling size reads each distinct glyph from FreeType once.
constexpr size_t kDefaultGlyphCacheBytes = size_t(8) << 20;

// A face at one size. The FaceRef is borrowed from the shared face table, while the FT_Size
// belongs to the RFont holding this and is freed in its destructor. Many sizes can hang on one
// FT_Face, so the right one must be activated before each load.
struct SizedFace {
    FaceRef *f = nullptr;
    FT_Size size = nullptr;
    bool synthBold = false;
    bool synthItalic = false;
};

struct GlyphImage {
    // A blank image has empty data, but its incX and incY still count: that is how a space keeps
    // its width.
    bool blank = true;
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    int incX = 0;
    int incY = 0;
    std::vector<uint8_t> data; // GGO layout: rows padded to 4 bytes
};

// What names a glyph image within one font (the font fixes face and size).
struct GlyphKey {
    bool byIndex = false;
    uint32_t code = 0;
    UINT format = 0;
    bool hasMatrix = false;
    FT_Matrix m{}; // zero without a matrix

    bool operator==(const GlyphKey &o) const {
        return byIndex == o.byIndex && code == o.code && format == o.format && hasMatrix == o.hasMatrix &&
               m.xx == o.m.xx && m.xy == o.m.xy && m.yx == o.m.yx && m.yy == o.m.yy;
    }
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey &k) const {
        uint64_t h = (uint64_t(k.code) << 8) ^ (uint64_t(k.format) << 2) ^ (k.byIndex ? 1u : 0u) ^
                     (k.hasMatrix ? 2u : 0u);
        for (FT_Fixed v : {k.m.xx, k.m.xy, k.m.yx, k.m.yy})
            h = (h ^ uint64_t(v)) * 0x100000001B3ull;
        // Folds the high bits down, because the multiplications above push most of the mixing
        // upwards.
        return size_t(h ^ (h >> 29));
    }
};

struct LastGlyph {
    bool valid = false;
    GlyphKey key;
    GlyphImage img;
};

// One entry of the shared list. The owner pointer is not counted; it stays valid because ~RFont
// removes its entries from the list, and eviction uses it to remove the matching entry from the
// owner's map.
struct CachedGlyph {
    RFont *owner = nullptr;
    GlyphKey key;
    GlyphImage img;
    size_t bytes = 0;
};
using GlyphLru = std::list<CachedGlyph>; // most recently used first

struct GlyphCache {
    GlyphLru lru;
    size_t bytes = 0;
    size_t capBytes = kDefaultGlyphCacheBytes; // 0: off
};

// Shared by all fonts and guarded by FontEngineMutex. A null value in faces records a file that
// could not be used; fonts maps a request key to its resolved font.
struct EngineState {
    FT_Library lib = nullptr;
    bool ready = false;
    std::map<std::pair<std::string, int>, FaceRef *> faces;
    std::map<std::string, std::shared_ptr<RFont>> fonts;
    std::shared_ptr<RFont> defaultFont;
    int defaultFontCp = 0;
    GlyphCache glyphs;
};

// Lives for the whole process, so nothing is torn down in an order-dependent way at exit.
EngineState &E() {
    static EngineState *e = [] {
        auto *en = new EngineState;
        en->ready = FT_Init_FreeType(&en->lib) == 0;
        return en;
    }();
    return *e;
}

// Works in unscaled font units, like xAvgCharWidth, which it stands in for. Characters the face
// lacks are left out of the mean, and a face with none of them counts as half an em.
int LatinAverageAdvance(FT_Face face) {
    long sum = 0;
    int n = 0;
    for (char32_t c : std::u32string(U" abcdefghijklmnopqrstuvwxyz")) {
        FT_UInt gi = FT_Get_Char_Index(face, c);
        if (gi && FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0) {
            sum += face->glyph->metrics.horiAdvance;
            n++;
        }
    }
    return n ? int(sum / n) : face->units_per_EM / 2;
}

} // namespace

// Returns the shared entry for a file and face index, opening it on first use. It takes no lock
// although it changes the face table, so the caller must hold FontEngineMutex.
FaceRef *OpenFace(const std::string &file, int index) {
    EngineState &e = E();
    auto key = std::make_pair(file, index);
    auto it = e.faces.find(key);
    if (it != e.faces.end())
        return it->second;
    FT_Face face = nullptr;
    if (!e.ready || FT_New_Face(e.lib, file.c_str(), index, &face) != 0) {
        // The failure is stored too, so later requests for the same file return null without
        // opening it again.
        e.faces[key] = nullptr;
        return nullptr;
    }
    // Bitmap-only faces have no outlines to scale or transform, and units_per_EM is a divisor in
    // all the size arithmetic.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        e.faces[key] = nullptr;
        return nullptr;
    }
    // FT_Get_Char_Index reads the selected charmap, and the lookups here pass it Unicode code
    // points.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    auto *f = new FaceRef;
    f->file = file;
    f->index = index;
    f->face = face;
    f->upem = face->units_per_EM;
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // FreeType marks an absent OS/2 table with version 0xFFFF, so such a table must not be read.
    if (os2 && os2->version == 0xFFFF)
        os2 = nullptr;
    f->hheaAscent = hhea ? hhea->Ascender : face->ascender;
    f->hheaDescent = hhea ? hhea->Descender : face->descender;
    f->lineGap = hhea ? hhea->Line_Gap : 0;
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        f->winAscent = os2->usWinAscent;
        f->winDescent = os2->usWinDescent;
    } else {
        f->winAscent = f->hheaAscent;
        // The hhea descender is negative below the baseline while winDescent is a positive
        // distance, hence the sign change.
        f->winDescent = -f->hheaDescent;
    }
    // ResolveFont divides by this sum to turn a cell height into an em, so it must be positive.
    // With 1000 units per em the substitute is 800 + 200.
    if (f->winAscent + f->winDescent <= 0) {
        f->winAscent = f->upem * 4 / 5;
        f->winDescent = f->upem / 5;
    }
    f->xAvg = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : LatinAverageAdvance(face);
    // xAvg is a divisor too, when lfWidth asks for a stretch, so it must not end as zero.
    if (f->xAvg <= 0)
        f->xAvg = f->upem / 2;
    f->maxAdvance = face->max_advance_width > 0 ? face->max_advance_width : f->xAvg * 2;
    f->weightClass =
        os2 && os2->usWeightClass ? os2->usWeightClass : (face->style_flags & FT_STYLE_FLAG_BOLD ? 700 : 400);
    f->bold = f->weightClass >= 600 || (face->style_flags & FT_STYLE_FLAG_BOLD);
    f->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    f->fixed = FT_IS_FIXED_WIDTH(face);
    std::string fam = LowerAscii(face->family_name ? face->family_name : "");
    // The order decides. Fixed pitch wins over everything, then the PANOSE serif style of a Latin
    // text face (2 to 10 serif, 11 to 15 sans), and the family name is consulted last. PickGlyph
    // passes FF_ROMAN on to the fallback search, so a wrong class here also changes which fallback
    // faces are asked for.
    if (f->fixed)
        f->familyBits = FF_MODERN;
    else if (os2 && os2->panose[0] == 2 && os2->panose[1] >= 2 && os2->panose[1] <= 10)
        f->familyBits = FF_ROMAN;
    else if (os2 && os2->panose[0] == 2 && os2->panose[1] >= 11 && os2->panose[1] <= 15)
        f->familyBits = FF_SWISS;
    else if (fam.find("serif") != std::string::npos && fam.find("sans") == std::string::npos)
        f->familyBits = FF_ROMAN;
    else if (fam.find("myeongjo") != std::string::npos || fam.find("mincho") != std::string::npos)
        f->familyBits = FF_ROMAN;
    else
        f->familyBits = FF_SWISS;
    // Positions are in font units with y upwards, so the substitute for a missing underline
    // position is negative, below the baseline.
    f->ulPos = face->underline_position ? face->underline_position : -f->upem / 10;
    f->ulThick = face->underline_thickness > 0 ? face->underline_thickness : f->upem / 20;
    f->stPos = os2 && os2->yStrikeoutPosition ? os2->yStrikeoutPosition : f->upem / 4;
    f->stThick = os2 && os2->yStrikeoutSize > 0 ? os2->yStrikeoutSize : f->ulThick;
    e.faces[key] = f;
    return f;
}

void ComputeTm(const FaceRef &f, double emX, double emY, LONG lfWidth, int weight, bool italic, BYTE charset,
               TEXTMETRICA &tm) {
    tm = TEXTMETRICA{};
    double sy = emY / f.upem;
    double sx = emX / f.upem;
    // The cell is the face's ascent + descent rounded as a whole. The descent is rounded
    // up, so what hangs below the baseline (descenders, underscores) is inside the cell:
    // controls draw and clip text to cells of this height. The ascent keeps the rest; the
    // faces' ascents hold headroom above their tallest letters.
    tm.tmHeight = LONG(std::lround((f.winAscent + f.winDescent) * sy));
    // Example with ascent 900, descent 210, 1000 units and an em of 13: the height is 14.43
    // rounded to 14, the descent 2.73 raised to 3, the ascent 11 and the internal leading 1.
    // Subtracting 1e-6 stops a floating-point residue just above a whole number from adding a
    // pixel, and the min keeps the ascent from going negative.
    tm.tmDescent = std::min(tm.tmHeight, LONG(std::ceil(f.winDescent * sy - 1e-6)));
    tm.tmAscent = tm.tmHeight - tm.tmDescent;
    tm.tmInternalLeading = tm.tmHeight - LONG(std::lround(emY));
    double lineSpan = f.hheaAscent - f.hheaDescent + f.lineGap;
    // The hhea descender is negative, so subtracting it adds its depth to the span. A line span
    // smaller than the cell gives 0 instead of negative leading.
    tm.tmExternalLeading = std::max(0L, long(std::lround((lineSpan - (f.winAscent + f.winDescent)) * sy)));
    // A requested width is reported back as it was asked for; otherwise the face's average is
    // scaled by the horizontal em.
    tm.tmAveCharWidth = lfWidth != 0 ? std::abs(lfWidth) : LONG(std::lround(f.xAvg * sx));
    tm.tmMaxCharWidth = LONG(std::lround(f.maxAdvance * sx));
    tm.tmWeight = weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = italic ? 0xFF : 0;
    // The low bit set means a variable pitch font.
    tm.tmPitchAndFamily = BYTE(TMPF_TRUETYPE | TMPF_VECTOR | (f.fixed ? 0 : TMPF_FIXED_PITCH) | f.familyBits);
    tm.tmCharSet = charset;
}

namespace {

// An explicit character set is echoed without checking the face. For DEFAULT_CHARSET the active
// code page's set is reported if the face has that set's probe character, else ANSI_CHARSET.
BYTE ResolvedCharset(BYTE requested, const FaceRef &f) {
    if (requested != DEFAULT_CHARSET)
        return requested;
    BYTE cs = CodePageCharset(ActiveCodePage());
    if (cs != ANSI_CHARSET && FT_Get_Char_Index(f.face, CharsetProbe(cs)))
        return cs;
    return ANSI_CHARSET;
}

} // namespace

// ---------------------------------------------------------------------------------
// Resolved fonts

struct RFont {
    // A request resolved to faces, sizes and metrics, shared through shared_ptr. ResolveFont fills
    // in the sizes, tm and deco once; the glyph calls later change others, last, cached and aa, so
    // they run under FontEngineMutex.
    LOGFONTA lf{};
    std::string faceCp;
    SizedFace primary;
    std::vector<SizedFace> others;
    double emX = 0;
    double emY = 0;
    bool wantBold = false;
    bool wantItalic = false;
    TEXTMETRICA tm{};
    FontDecoration deco;
    LastGlyph last; // when the cache is off or the image is larger than it
    std::unordered_map<GlyphKey, GlyphLru::iterator, GlyphKeyHash> cached; // entries in E().glyphs
    std::unordered_map<char32_t, AaGlyph> aa;
    size_t aaBytes = 0;

    ~RFont() {
        // The mutex is recursive, so this also works when the last reference is dropped by code
        // already holding it, such as the eviction in ResolveFont or DropResolvedFonts.
        std::lock_guard<std::recursive_mutex> lock(FontEngineMutex());
        GlyphCache &c = E().glyphs;
        for (auto &kv : cached) {
            // The size is read before the erase, which destroys the node the iterator points to.
            c.bytes -= kv.second->bytes;
            c.lru.erase(kv.second);
        }
        // This is null when MakeSized failed for the primary face. Entries in others are added
        // after a successful MakeSized, so they need no check.
        if (primary.size)
            FT_Done_Size(primary.size);
        for (SizedFace &s : others)
            FT_Done_Size(s.size);
    }
};

// Guards the engine state and FreeType's shared glyph slots. It must be recursive because
// DefaultFont calls ResolveFont while holding it.
std::recursive_mutex &FontEngineMutex() {
    static std::recursive_mutex m;
    return m;
}

namespace {

// Creates a separate FT_Size on the shared face and writes out only on success, so a failed call
// leaves nothing to free.
bool MakeSized(FaceRef *f, double emX, double emY, bool wantBold, bool wantItalic, SizedFace &out) {
    FT_Size size = nullptr;
    if (!f || FT_New_Size(f->face, &size) != 0)
        return false;
    FT_Activate_Size(size);
    FT_F26Dot6 w = FT_F26Dot6(std::llround(emX * 64));
    FT_F26Dot6 h = FT_F26Dot6(std::llround(emY * 64));
    // At 72 dpi one point is one pixel, so the 26.6 values are pixel sizes: an em of 13 becomes
    // 832. The minimum of 1 matters because FreeType takes a zero width or height to mean the same
    // as the other one.
    if (FT_Set_Char_Size(f->face, std::max<FT_F26Dot6>(w, 1), std::max<FT_F26Dot6>(h, 1), 72, 72) != 0) {
        FT_Done_Size(size);
        return false;
    }
    out.f = f;
    out.size = size;
    // Styles are synthesised just where the face lacks them; a bold face emboldened again would
    // come out too heavy.
    out.synthBold = wantBold && !f->bold;
    out.synthItalic = wantItalic && !f->italic;
    return true;
}

// Loads a glyph into its face's slot with the synthetic styles and an optional transform.
FT_GlyphSlot LoadGlyph(SizedFace &sf, FT_UInt gi, const FT_Matrix *user) {
    FT_Face face = sf.f->face;
    if (FT_Activate_Size(sf.size) != 0)
        return nullptr;
    FT_Matrix m{0x10000, 0, 0, 0x10000};
    bool has = false;
    if (sf.synthItalic) {
        m.xy = kObliqueShear;
        has = true;
    }
    if (user) {
        // FT_Matrix_Multiply stores user x m in m, so the slant applies first and the caller's
        // transform acts on the slanted glyph.
        if (has)
            FT_Matrix_Multiply(user, &m);
        else
            m = *user;
        has = true;
    }
    FT_Set_Transform(face, has ? &m : nullptr, nullptr);
    FT_Error err = FT_Load_Glyph(face, gi, kLoadFlags);
    // The transform is a property of the shared face. Left in place, it would distort the next
    // glyph loaded by another font on the same face.
    FT_Set_Transform(face, nullptr, nullptr);
    if (err || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return nullptr;
    if (sf.synthBold)
        FT_GlyphSlot_Embolden(face->glyph);
    return face->glyph;
}

// The face and glyph for a character: the font's own face, else a fallback that has it,
// else the font's missing-glyph box.
void PickGlyph(RFont &rf, char32_t c, SizedFace *&sf, FT_UInt &gi) {
    sf = &rf.primary;
    gi = FT_Get_Char_Index(rf.primary.f->face, c);
    // Control codes below 0x20 are not looked up in other faces. On every early return without a
    // match gi is 0, which draws the missing-glyph box of the primary face.
    if (gi || c < 0x20)
        return;
    // Fallback faces this font has already sized are tried in the order they were added, before a
    // new one is searched for.
    for (SizedFace &o : rf.others) {
        FT_UInt g = FT_Get_Char_Index(o.f->face, c);
        if (g) {
            sf = &o;
            gi = g;
            return;
        }
    }
    FaceRef *fb = FallbackFace(c, rf.wantBold, rf.wantItalic, rf.primary.f->familyBits == FF_ROMAN);
    // A font holds at most eight fallback faces; a character that would need a ninth shows the
    // missing-glyph box.
    if (!fb || rf.others.size() >= 8)
        return;
    SizedFace s;
    if (!MakeSized(fb, rf.emX, rf.emY, rf.wantBold, rf.wantItalic, s))
        return;
    // Growing the vector can move its elements, so an sf pointer from an earlier call may no
    // longer be valid. Use it before picking another glyph.
    rf.others.push_back(s);
    sf = &rf.others.back();
    gi = FT_Get_Char_Index(fb->face, c);
}

bool IsBlankOutline(FT_GlyphSlot slot) {
    return slot->outline.n_contours <= 0 || slot->outline.n_points <= 0;
}

// Glyphs beyond this many pixels are not rendered (FreeType would allocate them first).
bool TooLargeToRender(FT_GlyphSlot slot) {
    // The control box is cheap to compute and encloses the whole outline, and 2 pixels per axis
    // allow for rounding. An outline of 8190 x 8190 gives 8192 x 8192, exactly the limit, and
    // still passes. Doubles keep the product from overflowing.
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    double w = (double(box.xMax) - double(box.xMin)) / 64.0 + 2;
    double h = (double(box.yMax) - double(box.yMin)) / 64.0 + 2;
    return w * h > double(kMaxGlyphPixels);
}

// Returns row y counted from the top. A negative pitch means the bottom row comes first in memory:
// with pitch -4 and 3 rows, row 0 is at offset 8 and row 2 at offset 0.
const uint8_t *BitmapRow(const FT_Bitmap &b, unsigned y) {
    const uint8_t *base = b.buffer;
    if (b.pitch < 0)
        return base + size_t(-b.pitch) * (b.rows - 1 - y);
    return base + size_t(b.pitch) * y;
}

// Renders the loaded glyph in a GGO bitmap format (GGO_BITMAP or GGO_GRAYn_BITMAP).
bool RenderImage(FT_GlyphSlot slot, UINT format, GlyphImage &img) {
    img = GlyphImage{};
    // The advances are 26.6 fixed point and are taken before the blank check, so a space returns
    // true with its width set.
    img.incX = int(std::lround(slot->advance.x / 64.0));
    img.incY = int(std::lround(slot->advance.y / 64.0));
    if (IsBlankOutline(slot))
        return true;
    bool mono = format == GGO_BITMAP;
    if (TooLargeToRender(slot) ||
        FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap &b = slot->bitmap;
    // An outline that covers no pixels stays marked blank and counts as success, like a space.
    if (b.width == 0 || b.rows == 0 || !b.buffer)
        return true;
    // Rows are padded to 4 bytes in both layouts: 33 mono pixels take two 32-bit words, or 8
    // bytes, and 5 grey pixels also take 8.
    size_t rowBytes = mono ? size_t((b.width + 31) / 32) * 4 : size_t((b.width + 3) / 4) * 4;
    if (rowBytes * b.rows > kMaxGlyphBytes)
        return false;
    img.blank = false;
    img.width = int(b.width);
    img.rows = int(b.rows);
    img.left = slot->bitmap_left;
    img.top = slot->bitmap_top;
    img.data.assign(rowBytes * b.rows, 0);
    // This is the highest value written, not the number of shades: GGO_GRAY4_BITMAP yields 0 to
    // 16, which is 17 levels.
    int levels = format == GGO_GRAY2_BITMAP ? 4 : format == GGO_GRAY4_BITMAP ? 16 : 64;
    for (unsigned y = 0; y < b.rows; y++) {
        const uint8_t *src = BitmapRow(b, y);
        uint8_t *dst = img.data.data() + rowBytes * y;
        if (mono) {
            size_t n = (b.width + 7) / 8;
            std::memcpy(dst, src, n);
            // Clears the bits past the right edge in the last byte. A width of 10 uses 2 bits of
            // the second byte, so the mask is 0xC0.
            if (b.width % 8)
                dst[n - 1] &= uint8_t(0xFF << (8 - b.width % 8));
        } else {
            int scale = b.num_grays > 1 ? b.num_grays - 1 : 255;
            // Rescales with rounding: at 16 levels and a scale of 255, coverage 128 gives (2048 +
            // 127) / 255 = 8, and 255 gives 16.
            for (unsigned x = 0; x < b.width; x++)
                dst[x] = uint8_t((src[x] * levels + scale / 2) / scale);
        }
    }
    return true;
}

// Joins the two halves as unsigned values, which avoids shifting a negative number. A value of -1
// with fract 0x8000 becomes 0xFFFF8000, which is -0.5 in 16.16.
int32_t FixedToInt(const FIXED &f) {
    return int32_t(uint32_t(uint16_t(f.value)) << 16 | f.fract);
}

FIXED IntToFixed(int32_t v) {
    FIXED f;
    f.fract = WORD(uint32_t(v) & 0xFFFF);
    f.value = int16_t(v >> 16);
    return f;
}

// GGO_NATIVE: the outline as TTPOLYGONHEADER / TTPOLYCURVE records, 16.16 pixel units.
struct NativeWriter {
    std::vector<uint8_t> out;
    // Open records are remembered as offsets because out may reallocate as it grows. SIZE_MAX
    // means no contour or curve record is open.
    size_t headerAt = SIZE_MAX;
    size_t curveAt = SIZE_MAX;
    WORD curveType = 0;

    static POINTFX Pt(const FT_Vector *v) {
        POINTFX p;
        // Multiplying by 1024 turns 26.6 into 16.16: 1.5 pixels is 96, which becomes 0x18000.
        p.x = IntToFixed(int32_t(v->x * 1024));
        p.y = IntToFixed(int32_t(v->y * 1024));
        return p;
    }
    void Put(const void *data, size_t n) {
        const auto *b = static_cast<const uint8_t *>(data);
        out.insert(out.end(), b, b + n);
    }
    void FinishContour() {
        if (headerAt == SIZE_MAX)
            return;
        // The contour's byte count is known only once its curves are written, so it is patched
        // into the header's first field here. Start closes the previous contour this way, but the
        // last one needs an explicit call after the decomposition.
        DWORD cb = DWORD(out.size() - headerAt);
        std::memcpy(out.data() + headerAt, &cb, sizeof(cb));
        headerAt = SIZE_MAX;
        curveAt = SIZE_MAX;
    }
    void Start(const FT_Vector *to) {
        FinishContour();
        headerAt = out.size();
        TTPOLYGONHEADER h{};
        h.dwType = TT_POLYGON_TYPE;
        h.pfxStart = Pt(to);
        Put(&h, sizeof(h));
    }
    void Points(WORD type, std::initializer_list<const FT_Vector *> pts, bool merge) {
        if (headerAt == SIZE_MAX)
            return;
        // Consecutive lines share one record, while each spline opens its own. Three lines in a
        // row give one 4-byte header with count 3 and 24 bytes of points.
        if (!merge || curveAt == SIZE_MAX || curveType != type) {
            curveAt = out.size();
            curveType = type;
            WORD hdr[2] = {type, 0};
            Put(hdr, sizeof(hdr));
        }
        for (const FT_Vector *v : pts) {
            POINTFX p = Pt(v);
            Put(&p, sizeof(p));
        }
        WORD count;
        // The count is read and written with memcpy because its place in the byte vector need not
        // be aligned for a WORD.
        std::memcpy(&count, out.data() + curveAt + 2, 2);
        count = WORD(count + pts.size());
        std::memcpy(out.data() + curveAt + 2, &count, 2);
    }
};

int NativeMove(const FT_Vector *to, void *u) {
    static_cast<NativeWriter *>(u)->Start(to);
    // FT_Outline_Decompose stops at the first non-zero result, so each of these callbacks returns
    // 0 to go on.
    return 0;
}
int NativeLine(const FT_Vector *to, void *u) {
    static_cast<NativeWriter *>(u)->Points(TT_PRIM_LINE, {to}, true);
    return 0;
}
int NativeConic(const FT_Vector *c, const FT_Vector *to, void *u) {
    static_cast<NativeWriter *>(u)->Points(TT_PRIM_QSPLINE, {c, to}, false);
    return 0;
}
int NativeCubic(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *u) {
    static_cast<NativeWriter *>(u)->Points(TT_PRIM_CSPLINE, {c1, c2, to}, false);
    return 0;
}

void FillMetrics(const GlyphImage &img, GLYPHMETRICS &gm) {
    gm = GLYPHMETRICS{};
    if (img.blank) {
        gm.gmBlackBoxX = 1;
        gm.gmBlackBoxY = 1;
    } else {
        gm.gmBlackBoxX = UINT(img.width);
        gm.gmBlackBoxY = UINT(img.rows);
        gm.gmptGlyphOrigin.x = img.left;
        gm.gmptGlyphOrigin.y = img.top;
    }
    // The cell increments are 16-bit fields. Clamping makes an advance of 40000 read 32767 instead
    // of wrapping to a negative number.
    gm.gmCellIncX = int16_t(std::clamp(img.incX, -32768, 32767));
    gm.gmCellIncY = int16_t(std::clamp(img.incY, -32768, 32767));
}

size_t ImageBytes(const GlyphImage &img) {
    return img.data.size() + sizeof(CachedGlyph) + 64; // with the list node and map entry, roughly
}

// Evicts from the least recently used end until the total is within limit; a limit of 0 empties
// the cache. Entries of any font may go, so image pointers obtained earlier can become invalid.
void DropOldestGlyphs(GlyphCache &c, size_t limit) {
    while (c.bytes > limit && !c.lru.empty()) {
        CachedGlyph &old = c.lru.back();
        // The map entry goes first, while the list node that supplies the key still exists.
        old.owner->cached.erase(old.key);
        c.bytes -= old.bytes;
        c.lru.pop_back();
    }
}

// The image for key from the cache (made most recently used) or the last glyph.
const GlyphImage *FindGlyphImage(RFont &rf, const GlyphKey &key) {
    GlyphCache &c = E().glyphs;
    auto it = rf.cached.find(key);
    if (it != rf.cached.end()) {
        // Splicing moves the node without copying the image, and the iterators stored in the
        // owners' maps stay valid.
        c.lru.splice(c.lru.begin(), c.lru, it->second);
        return &it->second->img;
    }
    if (rf.last.valid && rf.last.key == key)
        return &rf.last.img;
    return nullptr;
}

// Keeps a freshly made image and returns it: in the cache, least recently used out, or
// as the font's last glyph when the cache is off or the image alone exceeds it.
const GlyphImage &KeepGlyphImage(RFont &rf, const GlyphKey &key, GlyphImage &&img) {
    GlyphCache &c = E().glyphs;
    size_t bytes = ImageBytes(img);
    // Tested before the eviction below, where c.capBytes - bytes would wrap round if the image
    // were larger than the cap.
    if (bytes > c.capBytes) {
        rf.last.valid = true;
        rf.last.key = key;
        rf.last.img = std::move(img);
        return rf.last.img;
    }
    DropOldestGlyphs(c, c.capBytes - bytes);
    c.lru.push_front(CachedGlyph{&rf, key, std::move(img), bytes});
    c.bytes += bytes;
    // Callers come here after FindGlyphImage has missed, so no older list entry exists under this
    // key that would lose its map entry.
    rf.cached[key] = c.lru.begin();
    return c.lru.front().img;
}

} // namespace

// Lowering the cap evicts at once. The previous value is returned so that a caller can restore it.
// A cap of 0 turns the cache off, since every image is then larger than the cap and goes to its
// font's last slot.
size_t SetGlyphCacheCap(size_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(FontEngineMutex());
    GlyphCache &c = E().glyphs;
    size_t previous = c.capBytes;
    c.capBytes = bytes;
    DropOldestGlyphs(c, bytes);
    return previous;
}

size_t GlyphCacheBytes() {
    std::lock_guard<std::recursive_mutex> lock(FontEngineMutex());
    return E().glyphs.bytes;
}

// Turns a request into a shared font: normalise, look up the key, match a face, derive the two em
// sizes, then size the face and compute its metrics. Equal requests under the same code page
// return the same object while it stays cached. Failures return null and are not remembered.
std::shared_ptr<RFont> ResolveFont(const LOGFONTA &lfIn) {
    std::lock_guard<std::recursive_mutex> lock(FontEngineMutex());
    EngineState &e = E();
    if (!e.ready)
        return nullptr;
    LOGFONTA lf = lfIn;
    size_t nameLen = strnlen(lf.lfFaceName, LF_FACESIZE);
    if (nameLen == LF_FACESIZE)
        nameLen = LF_FACESIZE - 1; // an unterminated name keeps 31 bytes
    // Clears everything behind the name, including the last byte of an unterminated one, so the
    // copy kept in rf->lf is clean and terminated.
    std::memset(lf.lfFaceName + nameLen, 0, LF_FACESIZE - nameLen);
    // std::abs has no valid result for the smallest integer, so it is rejected before the range
    // check.
    if (lf.lfHeight == INT32_MIN || lf.lfWidth == INT32_MIN)
        return nullptr;
    if (std::abs(lf.lfHeight) > kMaxEmPx || std::abs(lf.lfWidth) > kMaxEmPx)
        return nullptr;
    int cp = ActiveCodePage();
    // The key is the raw bytes of the fields before the name, then the code page and the name. The
    // code page belongs in it because the same name bytes can decode to another family, and the
    // reported character set depends on it.
    std::string key(reinterpret_cast<const char *>(&lf), offsetof(LOGFONTA, lfFaceName));
    key += std::to_string(cp) + ":" + std::string(lf.lfFaceName, nameLen);
    auto it = e.fonts.find(key);
    if (it != e.fonts.end())
        return it->second;

    std::string nameUtf8 = Utf32ToUtf8(DecodeCodePage(cp, lf.lfFaceName, nameLen));
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<int>(lf.lfWeight, 1000);
    bool italic = lf.lfItalic != 0;
    MatchResult mr = MatchFace(nameUtf8, weight, italic, lf.lfCharSet, lf.lfPitchAndFamily);
    // The second try gives up the requested name, character set and pitch but keeps weight and
    // italic.
    if (!mr.face)
        mr = MatchFace("", weight, italic, ANSI_CHARSET, 0);
    if (!mr.face)
        return nullptr;
    FaceRef *f = mr.face;

    auto rf = std::make_shared<RFont>();
    rf->lf = lf;
    int h = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    // A positive height is a cell, so the em comes out smaller: height 16 with 1000 units per em
    // and ascent + descent 1110 gives 14.41. A height of -13 gives an em of 13 directly.
    rf->emY = h < 0 ? -double(h) : double(h) * f->upem / double(f->winAscent + f->winDescent);
    // The stretch is carried by a separate horizontal em: lfWidth 8 with an average width of 500
    // in 1000 units gives emX 16, whatever emY is.
    rf->emX = lf.lfWidth == 0 ? rf->emY : std::abs(double(lf.lfWidth)) * f->upem / double(f->xAvg);
    rf->emY = std::max(rf->emY, 1.0);
    rf->emX = std::max(rf->emX, 1.0);
    // Checked again on the derived sizes, because a face with a small average width can turn an
    // accepted lfWidth into a much larger em.
    if (rf->emY > kMaxEmPx || rf->emX > kMaxEmPx)
        return nullptr;
    rf->wantBold = weight >= FW_SEMIBOLD;
    rf->wantItalic = italic;
    if (!MakeSized(f, rf->emX, rf->emY, rf->wantBold, rf->wantItalic, rf->primary))
        return nullptr;
    // An emboldened face reports FW_BOLD, since its own weight class would describe the face
    // before thickening.
    int tmWeight = rf->primary.synthBold ? FW_BOLD : f->weightClass;
    ComputeTm(*f, rf->emX, rf->emY, lf.lfWidth, tmWeight, italic || f->italic,
              ResolvedCharset(lf.lfCharSet, *f), rf->tm);
    rf->tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    rf->tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    double sy = rf->emY / f->upem;
    rf->deco.underline = lf.lfUnderline != 0;
    rf->deco.strikeOut = lf.lfStrikeOut != 0;
    rf->deco.underlineThick = std::max(1, int(std::lround(f->ulThick * sy)));
    // The sign flips from font units, y upwards, to pixels, y downwards. With 1000 units and an em
    // of 20, an underline at -100 lies 2 pixels below the baseline and a strikeout at 250 gets -5,
    // above it. The minimum of 1 keeps the underline off the baseline.
    rf->deco.underlinePos = std::max(1, int(std::lround(-f->ulPos * sy)));
    rf->deco.strikeThick = std::max(1, int(std::lround(f->stThick * sy)));
    rf->deco.strikePos = -int(std::lround(f->stPos * sy));
    // A known name is reported as the caller wrote it; otherwise the name of the face actually
    // chosen is reported in the active code page.
    rf->faceCp = mr.known ? std::string(lf.lfFaceName, nameLen) : PreferredName(f->names, cp);
    if (rf->faceCp.empty() && f->face->family_name)
        rf->faceCp = EncodeCodePage(cp, Utf8ToUtf32(f->face->family_name));

    if (e.fonts.size() >= 64) {
        // A use count of 1 means the map holds the last reference, so fonts still in use elsewhere
        // are kept and the map may grow past 64.
        for (auto i = e.fonts.begin(); i != e.fonts.end();)
            i = i->second.use_count() == 1 ? e.fonts.erase(i) : std::next(i);
    }
    e.fonts[key] = rf;
    return rf;
}

std::shared_ptr<RFont> DefaultFont() {
    std::lock_guard<std::recursive_mutex> lock(FontEngineMutex());
    EngineState &e = E();
    int cp = ActiveCodePage();
    // Resolved again when the code page changes, since name and character set depend on it. A null
    // result is retried on the next call.
    if (!e.defaultFont || e.defaultFontCp != cp) {
        LOGFONTA lf{};
        lf.lfHeight = -13;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "Arial");
        e.defaultFont = ResolveFont(lf);
        e.defaultFontCp = cp;
    }
    return e.defaultFont;
}

std::shared_ptr<RFont> FontForDc(HDC dc) {
    // PlatMutex is taken first and FontEngineMutex inside ResolveFont or DefaultFont. Code that
    // holds the engine mutex must not then wait for PlatMutex, or two threads could deadlock.
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return nullptr;
    FontObj *f = d->font ? Fonts().Get(d->font) : nullptr;
    if (!f)
        return DefaultFont();
    // A font object without a resolved font gets one on first use. If that fails, impl stays null,
    // so the default font serves this call and the next call tries again.
    if (!f->impl) {
        std::shared_ptr<RFont> rf = ResolveFont(f->lf);
        if (!rf)
            return DefaultFont();
        f->impl = new FontImpl{rf};
    }
    return f->impl->rf;
}

void FontTextMetrics(const RFont &rf, TEXTMETRICA &tm) {
    tm = rf.tm;
}

std::string FontFaceName(const RFont &rf) {
    return rf.faceCp;
}

FontDecoration FontDecorations(const RFont &rf) {
    return rf.deco;
}

DWORD FontGlyphOutline(RFont &rf, bool byIndex, uint32_t code, UINT format, GLYPHMETRICS *gm, DWORD cb,
                       void *buf, const MAT2 &mat) {
    if (!gm)
        return GDI_ERROR;
    if (format != GGO_METRICS && format != GGO_BITMAP && format != GGO_NATIVE && format != GGO_GRAY2_BITMAP &&
        format != GGO_GRAY4_BITMAP && format != GGO_GRAY8_BITMAP)
        return GDI_ERROR;
    std::lock_guard<std::recursive_mutex> lock(FontEngineMutex());
    // FreeType computes x' = xx * x + xy * y, while in MAT2 the y share of x' is eM21, so the two
    // middle elements change places.
    FT_Matrix m{FixedToInt(mat.eM11), FixedToInt(mat.eM21), FixedToInt(mat.eM12), FixedToInt(mat.eM22)};
    bool identity = m.xx == 0x10000 && m.xy == 0 && m.yx == 0 && m.yy == 0x10000;

    SizedFace *sf = &rf.primary;
    FT_UInt gi = 0;
    if (byIndex) {
        // Indices refer to the primary face, so they are checked against its glyph count and skip
        // the fallback search.
        if (code >= FT_UInt(rf.primary.f->face->num_glyphs))
            return GDI_ERROR;
        gi = code;
    } else {
        PickGlyph(rf, char32_t(code), sf, gi);
    }

    if (format == GGO_NATIVE) {
        // Native outlines are not cached: a size query and the call that fetches the data each
        // load and decompose the glyph.
        FT_GlyphSlot slot = LoadGlyph(*sf, gi, identity ? nullptr : &m);
        if (!slot)
            return GDI_ERROR;
        NativeWriter w;
        FT_Outline_Funcs funcs{NativeMove, NativeLine, NativeConic, NativeCubic, 0, 0};
        if (FT_Outline_Decompose(&slot->outline, &funcs, &w) != 0)
            return GDI_ERROR;
        w.FinishContour();
        GlyphImage img;
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        img.incX = int(std::lround(slot->advance.x / 64.0));
        img.incY = int(std::lround(slot->advance.y / 64.0));
        if (!IsBlankOutline(slot)) {
            img.blank = false;
            // The box is widened to whole pixels: xMin -10/64 gives left -1, xMax 330/64 gives a
            // right edge of 6, so the width is 7.
            img.left = int(std::floor(box.xMin / 64.0));
            img.top = int(std::ceil(box.yMax / 64.0));
            img.width = std::max(1, int(std::ceil(box.xMax / 64.0)) - img.left);
            img.rows = std::max(1, img.top - int(std::floor(box.yMin / 64.0)));
        }
        // The metrics are filled in before the buffer is looked at, so they are set even for a
        // size query or a buffer that is too small.
        FillMetrics(img, *gm);
        DWORD need = DWORD(w.out.size());
        if (!buf || cb == 0)
            return need;
        if (cb < need)
            return GDI_ERROR;
        std::memcpy(buf, w.out.data(), need);
        return need;
    }

    // Metrics come from the 1-bit image, so they match GGO_BITMAP exactly; the image is
    // kept for the call that usually follows (size first, then the bits) and for the
    // same character later in the line.
    GlyphKey key;
    key.byIndex = byIndex;
    key.code = code;
    key.format = format == GGO_METRICS ? GGO_BITMAP : format;
    key.hasMatrix = !identity;
    if (!identity)
        key.m = m;
    const GlyphImage *img = FindGlyphImage(rf, key);
    if (!img) {
        GlyphImage fresh;
        FT_GlyphSlot slot = LoadGlyph(*sf, gi, identity ? nullptr : &m);
        if (!slot || !RenderImage(slot, key.format, fresh))
            return GDI_ERROR;
        img = &KeepGlyphImage(rf, key, std::move(fresh));
    }
    FillMetrics(*img, *gm);
    DWORD need = DWORD(img->data.size());
    // GGO_METRICS also returns the size of the 1-bit image, but leaves buf untouched.
    if (format == GGO_METRICS || !buf || cb == 0)
        return need;
    if (cb < need)
        return GDI_ERROR;
    if (need)
        std::memcpy(buf, img->data.data(), need);
    return need;
}

// Returns the 8-bit coverage image of a character for drawing, made on first use. The pointer
// lives in the font's aa map and can die on the next call that misses, so it must not be held
// across calls.
const AaGlyph *FontAaGlyph(RFont &rf, char32_t c) {
    std::lock_guard<std::recursive_mutex> lock(FontEngineMutex());
    auto it = rf.aa.find(c);
    if (it != rf.aa.end())
        return &it->second;
    // The whole map is emptied when either limit has been passed. The test comes before the new
    // glyph is added, so the total can exceed the limit by one glyph.
    if (rf.aaBytes > kMaxAaCacheBytes || rf.aa.size() > 4096) {
        rf.aa.clear();
        rf.aaBytes = 0;
    }
    AaGlyph g;
    SizedFace *sf = nullptr;
    FT_UInt gi = 0;
    PickGlyph(rf, c, sf, gi);
    FT_GlyphSlot slot = LoadGlyph(*sf, gi, nullptr);
    if (slot) {
        g.advance = int(std::lround(slot->advance.x / 64.0));
        if (!IsBlankOutline(slot) && !TooLargeToRender(slot) &&
            FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap &b = slot->bitmap;
            if (b.buffer && b.width && b.rows && size_t(b.width) * b.rows <= kMaxGlyphBytes) {
                g.width = int(b.width);
                g.rows = int(b.rows);
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                g.cov.resize(size_t(b.width) * b.rows);
                // Copies row by row because FreeType's rows may be padded or stored bottom up,
                // while cov holds exactly width bytes per row.
                for (unsigned y = 0; y < b.rows; y++)
                    std::memcpy(g.cov.data() + size_t(y) * b.width, BitmapRow(b, y), b.width);
            }
        }
    }
    rf.aaBytes += g.cov.size() + sizeof(AaGlyph);
    // A glyph that could not be loaded or rendered is stored too, with empty coverage, so the
    // result is never null and the attempt is not repeated while the entry lasts.
    return &rf.aa.emplace(c, std::move(g)).first->second;
}

void DropResolvedFonts() {
    std::lock_guard<std::recursive_mutex> lock(FontEngineMutex());
    // Empties only the lookup tables: fonts still referenced elsewhere live on with their old
    // face, and later requests match afresh. Fonts released here run ~RFont under the mutex
    // already held.
    E().fonts.clear();
    E().defaultFont.reset();
}

} // namespace plat
