// The installed fonts through fontconfig: the font list, face-name matching, faces for
// characters a face lacks, and the enumeration lists.
//
// "Arial", "Times New Roman" and "Courier New" name their metric-compatible faces
// (Liberation Sans, Serif, Mono) when no family of that name is installed, and are
// listed as families of their own. An unknown name gets the generic face its pitch and
// family ask for, in the language of its character set (Korean face names get a Korean
// face), so creation always succeeds.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_faces.h"
#include "platform/kernel/codepage_internal.h"
#include "platform/kernel/text_conv.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through this predefined macro. Clang is asked through
// __has_feature instead, in a nested #if, because a preprocessor without __has_feature could not
// parse the call even after a failed defined() test on the same line.
#define TAVIREX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIREX_LEAK_CHECKED 1
#endif
#endif
#ifdef TAVIREX_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace plat {

namespace {

// One installed face as fontconfig describes it, copied out so nothing points into a pattern that
// LoadFontList destroys. Weight, slant and width stay on fontconfig's scales (regular is 80, bold
// 200), so weights go through OpenTypeWeight before they meet lfWeight values.
struct FcFontInfo {
    std::vector<std::pair<std::string, std::string>> names;
    std::string style;
    std::string file;
    int index = 0;
    int fcWeight = FC_WEIGHT_REGULAR;
    int fcSlant = FC_SLANT_ROMAN;
    int fcWidth = FC_WIDTH_NORMAL;
    int spacing = FC_PROPORTIONAL;
    bool outline = false;
    std::string format;
    // Never empty once the face is in the list: LoadFontList falls back to ANSI_CHARSET.
    std::vector<BYTE> charsets;
};

// The list and the lookup caches built from it. AddFontFile empties all the containers together,
// because a match or fallback found earlier may no longer be the best one.
struct ListState {
    bool ready = false;
    // Set before the list is read, so a failed listing is not repeated on every match; AddFontFile
    // clears it to have the next caller read the list again.
    bool listed = false;
    std::vector<FcFontInfo> all;
    std::set<std::string> known; // family names, lower case
    // Keyed by the string MatchFace builds. Failed matches are kept too, with a null face.
    std::unordered_map<std::string, MatchResult> matches;
    // Keyed by character and style bits. A null value means the search was made and found no face,
    // which spares text with an uncovered character a full search each time.
    std::unordered_map<uint64_t, FaceRef *> fallbacks;
    // Each fallback face once, in the order first chosen; FallbackFace tries these before asking
    // fontconfig.
    std::vector<FaceRef *> fallbackOrder;
};

// Lives for the whole process, like the faces it points to.
ListState &S() {
    static ListState *s = [] {
        auto *st = new ListState;
        // Never torn down (no FcFini at exit): other libraries in the process may share
        // fontconfig's configuration and still hold parts of it then. Some of what it
        // keeps for the process is where leak checkers cannot see it.
        {
#ifdef TAVIREX_LEAK_CHECKED
            // Allocations made while this object lives are left out of leak reports; the braces
            // around it limit that to FcInit.
            __lsan::ScopedDisabler kept;
#endif
            st->ready = FcInit();
        }
        return st;
    }();
    return *s;
}

// The language tag for a code page, in the lower-case form PreferredName compares directly with
// the tags of the family names. nullptr means the page prefers no language. The pages here must
// stay in step with CodePageCharset.
const char *CodePageLang(int cp) {
    switch (cp) {
    case 949:
        return "ko";
    case 932:
        return "ja";
    case 936:
        return "zh-cn";
    case 950:
        return "zh-tw";
    default:
        return nullptr;
    }
}

const char *CharsetLang(BYTE cs) {
    switch (cs) {
    case HANGEUL_CHARSET:
        return "ko";
    case SHIFTJIS_CHARSET:
        return "ja";
    case GB2312_CHARSET:
        return "zh-cn";
    case CHINESEBIG5_CHARSET:
        return "zh-tw";
    default:
        return nullptr;
    }
}

// Appends the family names of a pattern with their languages. The value at index i of
// FC_FAMILYLANG belongs to the name at index i of FC_FAMILY; a name without a language gets an
// empty one. The strings are copied, so the pattern may be destroyed afterwards.
void ReadNames(FcPattern *p, std::vector<std::pair<std::string, std::string>> &names) {
    FcChar8 *s = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &s) == FcResultMatch; i++) {
        FcChar8 *lang = nullptr;
        std::string l;
        if (FcPatternGetString(p, FC_FAMILYLANG, i, &lang) == FcResultMatch)
            l = reinterpret_cast<const char *>(lang);
        names.emplace_back(reinterpret_cast<const char *>(s), l);
    }
}

// ---------------------------------------------------------------------------------
// The list of installed fonts

void LoadFontList() {
    ListState &e = S();
    if (e.listed || !e.ready)
        return;
    e.listed = true;
    FcPattern *pat = FcPatternCreate();
    FcObjectSet *os =
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SPACING,
                         FC_FILE, FC_INDEX, FC_OUTLINE, FC_FONTFORMAT, FC_LANG, nullptr);
    // An empty pattern matches all fonts, and the object set limits which properties come back.
    // The returned set belongs to this function, and destroying it also frees the patterns and the
    // strings read from them.
    FcFontSet *fs = pat && os ? FcFontList(nullptr, pat, os) : nullptr;
    if (fs) {
        for (int i = 0; i < fs->nfont; i++) {
            FcPattern *p = fs->fonts[i];
            FcFontInfo info;
            ReadNames(p, info.names);
            if (info.names.empty())
                continue;
            FcChar8 *s = nullptr;
            if (FcPatternGetString(p, FC_STYLE, 0, &s) == FcResultMatch)
                info.style = reinterpret_cast<const char *>(s);
            if (FcPatternGetString(p, FC_FILE, 0, &s) == FcResultMatch)
                info.file = reinterpret_cast<const char *>(s);
            if (FcPatternGetString(p, FC_FONTFORMAT, 0, &s) == FcResultMatch)
                info.format = reinterpret_cast<const char *>(s);
            // The fontconfig getters leave the variable untouched when the property is missing, so
            // the defaults in FcFontInfo stand without a check of the result.
            FcPatternGetInteger(p, FC_INDEX, 0, &info.index);
            double d = 0;
            if (FcPatternGetDouble(p, FC_WEIGHT, 0, &d) == FcResultMatch)
                info.fcWeight = int(d);
            else
                FcPatternGetInteger(p, FC_WEIGHT, 0, &info.fcWeight);
            FcPatternGetInteger(p, FC_SLANT, 0, &info.fcSlant);
            if (FcPatternGetDouble(p, FC_WIDTH, 0, &d) == FcResultMatch)
                info.fcWidth = int(d);
            else
                FcPatternGetInteger(p, FC_WIDTH, 0, &info.fcWidth);
            FcPatternGetInteger(p, FC_SPACING, 0, &info.spacing);
            FcBool outline = FcFalse;
            FcPatternGetBool(p, FC_OUTLINE, 0, &outline);
            info.outline = outline == FcTrue;
            FcLangSet *ls = nullptr;
            if (FcPatternGetLangSet(p, FC_LANG, 0, &ls) == FcResultMatch && ls) {
                // The East Asian languages need an exact match: a face with only zh-tw differs
                // from zh-cn just in territory and must not be listed under GB2312. For "en" a
                // territory difference is good enough.
                for (BYTE cs : {HANGEUL_CHARSET, SHIFTJIS_CHARSET, GB2312_CHARSET, CHINESEBIG5_CHARSET})
                    if (FcLangSetHasLang(ls, reinterpret_cast<const FcChar8 *>(CharsetLang(cs))) ==
                        FcLangEqual)
                        info.charsets.push_back(cs);
                if (FcLangSetHasLang(ls, reinterpret_cast<const FcChar8 *>("en")) != FcLangDifferentLang)
                    info.charsets.insert(info.charsets.begin(), ANSI_CHARSET);
            }
            if (info.charsets.empty())
                info.charsets.push_back(ANSI_CHARSET);
            // Without a file OpenFace has nothing to open. The check comes before the names go
            // into known, so such a face cannot make MatchFace treat its family as installed.
            if (info.file.empty())
                continue;
            // Every name counts, in all its languages, so a face is found by its Korean name as
            // well as by its Latin one.
            for (auto &n : info.names)
                e.known.insert(LowerAscii(n.first));
            e.all.push_back(std::move(info));
        }
        FcFontSetDestroy(fs);
    }
    // fontconfig's own order follows its caches: by file, the lists and the face picked among
    // equals stay the same from run to run.
    std::stable_sort(e.all.begin(), e.all.end(), [](const FcFontInfo &a, const FcFontInfo &b) {
        return a.file != b.file ? a.file < b.file : a.index < b.index;
    });
    if (os)
        FcObjectSetDestroy(os);
    if (pat)
        FcPatternDestroy(pat);
}

} // namespace

// ---------------------------------------------------------------------------------
// Matching face names

namespace {

// A core font name and the installed family that stands in for it. MatchFace compares name with a
// lower-cased request, EnumerateFonts shows display, and both use the alias only when target is
// installed.
struct Alias {
    const char *name; // lower case
    const char *display;
    const char *target;
};
// The metric-compatible faces of the platform's core fonts.
constexpr Alias kMetricAliases[] = {
    {"arial", "Arial", "Liberation Sans"},
    {"times new roman", "Times New Roman", "Liberation Serif"},
    {"courier new", "Courier New", "Liberation Mono"},
};

// A face name mapped to a generic family and a language. MatchFace looks here only for names that
// are neither installed nor aliased, and the language overrides the one taken from the character
// set.
struct GenericName {
    const char *name;
    const char *generic;
    const char *lang;
};
// Korean system faces, by their Korean and Latin names: the nearest generic with Hangul.
const GenericName kKoreanFaces[] = {
    {"\xea\xb5\xb4\xeb\xa6\xbc", "sans-serif", "ko"},                          // Gulim
    {"\xea\xb5\xb4\xeb\xa6\xbc\xec\xb2\xb4", "monospace", "ko"},               // GulimChe
    {"\xeb\x8f\x8b\xec\x9b\x80", "sans-serif", "ko"},                          // Dotum
    {"\xeb\x8f\x8b\xec\x9b\x80\xec\xb2\xb4", "monospace", "ko"},               // DotumChe
    {"\xeb\xb0\x94\xed\x83\x95", "serif", "ko"},                               // Batang
    {"\xeb\xb0\x94\xed\x83\x95\xec\xb2\xb4", "monospace", "ko"},               // BatangChe
    {"\xea\xb6\x81\xec\x84\x9c", "serif", "ko"},                               // Gungsuh
    {"\xeb\xa7\x91\xec\x9d\x80 \xea\xb3\xa0\xeb\x94\x95", "sans-serif", "ko"}, // Malgun Gothic
    {"gulim", "sans-serif", "ko"},
    {"gulimche", "monospace", "ko"},
    {"dotum", "sans-serif", "ko"},
    {"dotumche", "monospace", "ko"},
    {"batang", "serif", "ko"},
    {"batangche", "monospace", "ko"},
    {"gungsuh", "serif", "ko"},
    {"malgun gothic", "sans-serif", "ko"},
};

// Builds the query for FcFontMatch; the caller destroys it. The weight comes in on the OpenType
// scale and is converted, so 400 becomes 80 and 700 becomes 200.
FcPattern *BasePattern(const char *family, int weight, bool italic, const char *lang) {
    FcPattern *p = FcPatternCreate();
    if (!p)
        return nullptr;
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Outline and scalable are preferences here, not filters: FcFontMatch returns the nearest font
    // even when it lacks some requested property.
    FcPatternAddBool(p, FC_OUTLINE, FcTrue);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    if (lang)
        FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8 *>(lang));
    // Matching expects both substitutions: first the configuration's rules, which add families for
    // aliases such as "sans-serif", then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    return p;
}

// Turns a fontconfig result into an opened face, or nullptr when it names no file or the file
// cannot be used. The pattern stays the caller's.
FaceRef *FaceOfPattern(FcPattern *m) {
    FcChar8 *file = nullptr;
    int index = 0;
    if (FcPatternGetString(m, FC_FILE, 0, &file) != FcResultMatch)
        return nullptr;
    FcPatternGetInteger(m, FC_INDEX, 0, &index);
    FaceRef *f = OpenFace(reinterpret_cast<const char *>(file), index);
    // Only a face that has no names yet takes them from fontconfig, so names are not appended
    // again each time the same face is matched.
    if (f && f->names.empty())
        ReadNames(m, f->names);
    return f;
}

} // namespace

// Settles on a family first, then asks fontconfig once per distinct query. The order is installed
// family, metric alias, generic face. An installed "Arial" therefore wins over the alias, and
// known stays false for any generic result.
MatchResult MatchFace(const std::string &nameUtf8, int weight, bool italic, BYTE charset, BYTE pitchFamily) {
    ListState &e = S();
    LoadFontList();
    std::string lname = LowerAscii(nameUtf8);
    std::string target;
    bool known = false;
    if (!lname.empty() && e.known.count(lname)) {
        target = nameUtf8;
        known = true;
    } else {
        for (const Alias &a : kMetricAliases)
            if (lname == a.name && e.known.count(LowerAscii(a.target))) {
                target = a.target;
                known = true;
            }
    }
    const char *lang = nullptr;
    if (!known) {
        // The high four bits hold the family and the low two the pitch. 0x12 (roman, variable)
        // gives serif, 0x31 (modern, fixed) gives monospace and 0 gives sans-serif. Roman is
        // tested first, so a fixed-pitch roman request still gets serif.
        BYTE fam = pitchFamily & 0xF0;
        target = fam == FF_ROMAN                                        ? "serif"
                 : fam == FF_MODERN || (pitchFamily & 3) == FIXED_PITCH ? "monospace"
                                                                        : "sans-serif";
        lang = CharsetLang(charset);
        if (!lang) {
            // A byte of 0x80 or above in UTF-8 means the name has a non-ASCII character. When the
            // character set names no language, such a name is taken to be in the language of the
            // active code page.
            bool wide =
                std::any_of(lname.begin(), lname.end(), [](char c) { return (unsigned char)c >= 0x80; });
            if (wide)
                lang = CodePageLang(ActiveCodePage());
        }
        for (const GenericName &g : kKoreanFaces)
            if (lname == g.name) {
                target = g.generic;
                lang = g.lang;
            }
    }
    // Keyed by the resolved target, not the requested name, so requests that end at the same face
    // share an entry. "Arial", 700, italic gives "Kliberation sans|700|i|" when aliased; "Gulim",
    // 400, upright gives "Usans-serif|400|r|ko" when not installed.
    std::string key(known ? "K" : "U");
    key += LowerAscii(target) + "|" + std::to_string(weight) + "|" + (italic ? "i" : "r") + "|" +
           (lang ? lang : "");
    auto it = e.matches.find(key);
    if (it != e.matches.end())
        return MatchResult{it->second.face, known};
    MatchResult r;
    r.known = known;
    if (e.ready) {
        FcPattern *p = BasePattern(target.c_str(), weight, italic, lang);
        FcResult res;
        FcPattern *m = p ? FcFontMatch(nullptr, p, &res) : nullptr;
        if (m) {
            r.face = FaceOfPattern(m);
            FcPatternDestroy(m);
        }
        if (p)
            FcPatternDestroy(p);
    }
    e.matches[key] = r;
    return r;
}

// A face with the character, found once per character and style.
FaceRef *FallbackFace(char32_t c, bool bold, bool italic, bool serif) {
    ListState &e = S();
    // Three style bits sit below the code point, so different styles of a character never collide.
    // A bold, upright, serif 'A' gives 0x41 << 3 = 0x208, plus 4 and 1, which is 0x20D.
    uint64_t key = (uint64_t(c) << 3) | (bold ? 4 : 0) | (italic ? 2 : 0) | (serif ? 1 : 0);
    auto it = e.fallbacks.find(key);
    if (it != e.fallbacks.end())
        return it->second;
    FaceRef *found = nullptr;
    // Faces already in use as fallbacks usually cover the rest of the same script.
    for (FaceRef *f : e.fallbackOrder)
        if (f->bold == bold && (f->familyBits == FF_ROMAN) == serif && FT_Get_Char_Index(f->face, c)) {
            found = f;
            break;
        }
    if (!found && e.ready) {
        FcPattern *p = FcPatternCreate();
        FcCharSet *cs = FcCharSetCreate();
        if (p && cs) {
            FcCharSetAddChar(cs, c);
            FcPatternAddCharSet(p, FC_CHARSET, cs);
            FcPatternAddString(p, FC_FAMILY,
                               reinterpret_cast<const FcChar8 *>(serif ? "serif" : "sans-serif"));
            FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(p, FC_OUTLINE, FcTrue);
            FcConfigSubstitute(nullptr, p, FcMatchPattern);
            FcDefaultSubstitute(p);
            FcResult res;
            // Returns candidates ordered by nearness rather than one best match. Trimming drops
            // fonts that add no characters beyond those of earlier ones. The set is owned here and
            // freed below.
            FcFontSet *fs = FcFontSort(nullptr, p, FcTrue, nullptr, &res);
            for (int i = 0; fs && i < fs->nfont && !found; i++) {
                FcCharSet *fcs = nullptr;
                FcBool outline = FcFalse;
                if (FcPatternGetCharSet(fs->fonts[i], FC_CHARSET, 0, &fcs) != FcResultMatch || !fcs ||
                    !FcCharSetHasChar(fcs, c))
                    continue;
                // Sorting does not exclude bitmap fonts, so they are skipped here; a font that
                // does not state the property is kept.
                if (FcPatternGetBool(fs->fonts[i], FC_OUTLINE, 0, &outline) == FcResultMatch && !outline)
                    continue;
                FaceRef *f = FaceOfPattern(fs->fonts[i]);
                // The opened face has the last word: FT_Get_Char_Index returns 0 when its current
                // character map lacks the character, whatever fontconfig's coverage says.
                if (f && FT_Get_Char_Index(f->face, c))
                    found = f;
            }
            if (fs)
                FcFontSetDestroy(fs);
        }
        if (cs)
            FcCharSetDestroy(cs);
        if (p)
            FcPatternDestroy(p);
        // The search may return a face already in the list, for instance a regular one when no
        // bold face has the character, so membership is checked to keep the list free of
        // duplicates.
        if (found &&
            std::find(e.fallbackOrder.begin(), e.fallbackOrder.end(), found) == e.fallbackOrder.end())
            e.fallbackOrder.push_back(found);
    }
    // Bounds the cache by dropping it whole. Only lookups are lost: the faces stay open and
    // fallbackOrder still finds most characters quickly.
    if (e.fallbacks.size() > 65536)
        e.fallbacks.clear();
    e.fallbacks[key] = found;
    return found;
}

// Changes only A to Z and leaves other bytes alone, so UTF-8 sequences survive and the result does
// not depend on the locale.
std::string LowerAscii(const std::string &s) {
    std::string r = s;
    for (char &c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

BYTE CodePageCharset(int cp) {
    switch (cp) {
    case 949:
        return HANGEUL_CHARSET;
    case 932:
        return SHIFTJIS_CHARSET;
    case 936:
        return GB2312_CHARSET;
    case 950:
        return CHINESEBIG5_CHARSET;
    default:
        return ANSI_CHARSET;
    }
}

// Code points: a Hangul syllable, a hiragana letter, and an ideograph common to Simplified and
// Traditional Chinese, which is why those two sets share a case.
char32_t CharsetProbe(BYTE cs) {
    switch (cs) {
    case HANGEUL_CHARSET:
        return 0xD55C;
    case SHIFTJIS_CHARSET:
        return 0x3042;
    case GB2312_CHARSET:
    case CHINESEBIG5_CHARSET:
        return 0x4E2D;
    default:
        return 'A';
    }
}

// The first pass accepts only names in the page's language and the second accepts any. For a page
// without a language the first pass skips everything.
std::string PreferredName(const std::vector<std::pair<std::string, std::string>> &names, int cp) {
    const char *lang = CodePageLang(cp);
    for (int pass = 0; pass < 2; pass++) {
        for (auto &n : names) {
            if (pass == 0 && (!lang || n.second != lang))
                continue;
            bool used = false;
            std::string s = EncodeCodePage(cp, Utf8ToUtf32(n.first), '?', &used);
            // Rejects a name that needed a substitute character, is empty, or exceeds 31 bytes,
            // since the face name field also holds a terminator. Bytes count, not characters: 15
            // Hangul syllables take 30 bytes in page 949 and fit, 16 take 32 and do not. GDI
            // reserves a leading '@' for vertical faces.
            if (used || s.empty() || s.size() > LF_FACESIZE - 1 || s[0] == '@')
                continue;
            return s;
        }
    }
    return std::string();
}

// ---------------------------------------------------------------------------------
// Enumeration

namespace {

struct FamilyGroup {
    std::string name; // code page
    std::vector<const FcFontInfo *> fonts;
};

// Converts fontconfig's weight to the 1 to 1000 scale; a value outside its range converts to a
// negative number and is replaced by FW_NORMAL.
int OpenTypeWeight(int fcWeight) {
    int w = FcWeightToOpenType(fcWeight);
    return w > 0 ? w : FW_NORMAL;
}

bool BuildEntry(const std::string &name, const FcFontInfo &info, BYTE charset, int cp, FontEnumEntry &out) {
    FaceRef *f = OpenFace(info.file, info.index);
    if (!f)
        return false;
    // Zeroing matters beyond clearing old data: the copies below write at most size - 1 bytes and
    // rely on the zeros left here as terminators.
    out = FontEnumEntry{};
    // The weight the face gives itself, which a font made from the entry reports again;
    // fontconfig's guess only when the face's is out of range.
    int weight =
        f->weightClass >= 1 && f->weightClass <= 1000 ? f->weightClass : OpenTypeWeight(info.fcWeight);
    bool italic = info.fcSlant != FC_SLANT_ROMAN;
    // The em size at which the cell is 16 pixels high. With 1000 units per em and ascent plus
    // descent of 1250, it is 16 * 1000 / 1250 = 12.8, and 1250 units at that size make 16 pixels.
    double emY = 16.0 * f->upem / double(f->winAscent + f->winDescent);
    TEXTMETRICA tm;
    ComputeTm(*f, emY, emY, 0, weight, italic, charset, tm);
    LOGFONTA &lf = out.elf.elfLogFont;
    lf.lfHeight = tm.tmHeight;
    lf.lfWidth = tm.tmAveCharWidth;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 0xFF : 0;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = 3; // stroke precision, as outline fonts are listed
    lf.lfClipPrecision = 2;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = BYTE((info.spacing == FC_MONO ? FIXED_PITCH : VARIABLE_PITCH) | f->familyBits);
    std::memcpy(lf.lfFaceName, name.data(), std::min<size_t>(name.size(), LF_FACESIZE - 1));
    bool used = false;
    std::string style = EncodeCodePage(cp, Utf8ToUtf32(info.style), '?', &used);
    // The full name is family plus style, as in "Arial Bold". Regular and Book add nothing to it,
    // though elfStyle still carries them.
    std::string full = name;
    if (!style.empty() && LowerAscii(style) != "regular" && LowerAscii(style) != "book")
        full += " " + style;
    std::memcpy(out.elf.elfFullName, full.data(),
                std::min<size_t>(full.size(), sizeof(out.elf.elfFullName) - 1));
    std::memcpy(out.elf.elfStyle, style.data(), std::min<size_t>(style.size(), sizeof(out.elf.elfStyle) - 1));
    out.ntm.tm = tm;
    // Bold and italic combine, while regular requires neither: upright 500 is regular, italic 400
    // is italic only, italic 700 is both italic and bold.
    out.ntm.ntmFlags = (italic ? NTM_ITALIC : 0u) | (weight >= FW_SEMIBOLD ? NTM_BOLD : 0u) |
                       (!italic && weight < FW_SEMIBOLD ? NTM_REGULAR : 0u);
    out.ntm.ntmSizeEM = UINT(f->upem);
    out.ntm.ntmCellHeight = UINT(f->winAscent + f->winDescent);
    out.ntm.ntmAvgWidth = UINT(f->xAvg);
    bool trueType = info.outline && (info.format == "TrueType" || info.format == "CFF");
    // An outline font in another format is neither TrueType nor raster and gets 0.
    out.type = trueType ? TRUETYPE_FONTTYPE : info.outline ? DWORD(0) : DWORD(RASTER_FONTTYPE);
    return true;
}

// The character sets to list a family under, the active code page's first.
std::vector<BYTE> GroupCharsets(const FamilyGroup &g, BYTE filter, bool perCharset, int cp) {
    // The union over the family's faces, so a set counts as covered when a single style has it.
    // The set iterates in numeric order: under page 949 a family with ANSI (0), Shift-JIS (128)
    // and Hangeul (129) gives 129, 0, 128.
    std::set<BYTE> have;
    for (const FcFontInfo *i : g.fonts)
        have.insert(i->charsets.begin(), i->charsets.end());
    std::vector<BYTE> order;
    BYTE mine = CodePageCharset(cp);
    if (have.count(mine))
        order.push_back(mine);
    for (BYTE cs : have)
        if (cs != mine)
            order.push_back(cs);
    // A specific filter yields that set alone or nothing, and an empty result leaves the family
    // out of the enumeration.
    if (filter != DEFAULT_CHARSET)
        return have.count(filter) ? std::vector<BYTE>{filter} : std::vector<BYTE>{};
    if (!perCharset && !order.empty())
        order.resize(1);
    return order;
}

// How near a font is to the plain style: regular weight, upright, normal width.
int PlainDistance(const FcFontInfo &i) {
    return std::abs(i.fcWeight - FC_WEIGHT_REGULAR) + (i.fcSlant != FC_SLANT_ROMAN ? 1000 : 0) +
           std::abs(i.fcWidth - FC_WIDTH_NORMAL) * 4;
}

} // namespace

std::vector<FontEnumEntry> EnumerateFonts(const char *family, BYTE charset, bool perCharset) {
    std::lock_guard<std::recursive_mutex> lock(FontEngineMutex());
    ListState &e = S();
    LoadFontList();
    int cp = ActiveCodePage();
    // Groups are rebuilt on each call because their names depend on the active code page. They
    // point into e.all, which must not change until the entries are built; AddFontFile, which
    // clears it, waits for the same lock.
    std::map<std::string, FamilyGroup> groups; // by lower-case name, so sorted without case
    for (const FcFontInfo &info : e.all) {
        std::string name = PreferredName(info.names, cp);
        if (name.empty())
            continue;
        FamilyGroup &g = groups[LowerAscii(name)];
        if (g.name.empty())
            g.name = name;
        g.fonts.push_back(&info);
    }
    for (const Alias &a : kMetricAliases) {
        auto t = groups.find(LowerAscii(a.target));
        if (t == groups.end() || groups.count(a.name))
            continue;
        // A copy that shares the font pointers, so the target family remains listed under its own
        // name too. The alias is skipped when its target is absent or a real family already has
        // the name.
        FamilyGroup g = t->second;
        g.name = a.display;
        groups[a.name] = g;
    }

    std::vector<FontEnumEntry> out;
    if (!family || !*family) {
        for (auto &[key, g] : groups) {
            // Each group holds at least one font, so there is always a minimum to dereference.
            // Among equals the first wins, which is the lowest file name because e.all is sorted.
            const FcFontInfo *best = *std::min_element(g.fonts.begin(), g.fonts.end(), [](auto *a, auto *b) {
                return PlainDistance(*a) < PlainDistance(*b);
            });
            for (BYTE cs : GroupCharsets(g, charset, perCharset, cp)) {
                FontEnumEntry en;
                if (BuildEntry(g.name, *best, cs, cp, en))
                    out.push_back(en);
            }
        }
        return out;
    }
    // The caller's name is in the active code page, as the keys are, and is folded the same way.
    auto gi = groups.find(LowerAscii(family));
    if (gi == groups.end())
        return out;
    const FamilyGroup &g = gi->second;
    // One entry per weight and slant, from the face of normal width where there are several.
    std::map<std::pair<int, bool>, const FcFontInfo *> styles;
    for (const FcFontInfo *i : g.fonts) {
        auto k = std::make_pair(OpenTypeWeight(i->fcWeight), i->fcSlant != FC_SLANT_ROMAN);
        auto s = styles.find(k);
        // The comparison is strict, so faces equally far from normal width leave the first one in
        // place, again in file order.
        if (s == styles.end() ||
            std::abs(i->fcWidth - FC_WIDTH_NORMAL) < std::abs(s->second->fcWidth - FC_WIDTH_NORMAL))
            styles[k] = i;
    }
    std::vector<BYTE> sets = GroupCharsets(g, charset, perCharset, cp);
    // Styles come out within each character set by rising weight, upright before italic, because
    // the map orders its keys that way.
    for (BYTE cs : sets)
        for (auto &[k, info] : styles) {
            FontEnumEntry en;
            if (BuildEntry(g.name, *info, cs, cp, en))
                out.push_back(en);
        }
    return out;
}

int AddFontFile(const std::string &pathUtf8) {
    std::lock_guard<std::recursive_mutex> lock(FontEngineMutex());
    ListState &e = S();
    if (!e.ready || pathUtf8.empty())
        return 0;
    // This set belongs to fontconfig and must not be destroyed. It may be null before the first
    // font is added, so it is fetched again after the call instead of reusing the pointer.
    FcFontSet *fs = FcConfigGetFonts(nullptr, FcSetApplication);
    int before = fs ? fs->nfont : 0;
    {
        // The application's faces stay with fontconfig's configuration for the process.
#ifdef TAVIREX_LEAK_CHECKED
        __lsan::ScopedDisabler kept;
#endif
        if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(pathUtf8.c_str())))
            return 0;
    }
    fs = FcConfigGetFonts(nullptr, FcSetApplication);
    int added = (fs ? fs->nfont : 0) - before;
    // Everything matched so far may now find a better face.
    e.listed = false;
    e.all.clear();
    e.known.clear();
    e.matches.clear();
    e.fallbacks.clear();
    e.fallbackOrder.clear();
    DropResolvedFonts();
    return std::max(added, 0);
}

} // namespace plat
