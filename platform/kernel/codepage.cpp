// The system code page and conversions between code-page bytes, UTF-16 and UTF-8.
//
// Each code page is turned into lookup tables once, with iconv, the first time it is
// used: a code point for every single byte and every lead/trail pair, and the reverse
// map. After that no iconv state is shared between threads; the tables are read-only.
#include "platform/kernel/codepage.h"

#include <iconv.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/kernel/codepage_internal.h"
#include "platform/kernel/text_conv.h"
#include "platform/settings.h"

namespace plat {

namespace {

// Converts text by passing through UTF-32: bytes are decoded to code points and then written as
// UTF-16 or UTF-8, and the way back runs in reverse. The public functions first turn a requested
// page into a concrete number with ResolveCodePage or ActiveCodePage, then DecodeCodePage and
// EncodeCodePage look characters up in that page's CpTable, while UTF-8 is computed without a
// table. Inside the tables kNone marks bytes with no character; decoding turns it into U+FFFD, and
// encoding puts the default character where the reverse map has no entry.
constexpr char32_t kNone = 0xFFFFFFFFu;
constexpr char32_t kReplacement = 0xFFFD;

// A lead byte's entry in single stays kNone, as it means nothing alone. pair stays empty for
// single-byte pages and also when iconv offers no converter, so readers test for that before
// indexing.
struct CpTable {
    int cp = 0;
    bool dbcs = false;
    bool lead[256] = {};
    char32_t single[256];
    std::vector<char32_t> pair;                 // (lead - 0x80) * 256 + trail
    // The two kinds of value cannot be confused: lead bytes start at 0x81, so a stored pair is
    // always above 0xFF.
    std::unordered_map<char32_t, uint16_t> rev; // code point -> byte, or lead << 8 | trail
};

// Needs no table, so the lead byte queries work without building one. In 932 the gap from 0xA0 to
// 0xDF holds the single-byte katakana, which must not swallow the byte after them.
bool LeadByteRange(int cp, uint8_t b) {
    switch (cp) {
    case 949:
    case 936:
    case 950:
        return b >= 0x81 && b <= 0xFE;
    case 932:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    default:
        return false;
    }
}

// Alternative spellings in order of preference, since iconv implementations differ in the names
// they know. Each list ends in nullptr, which stops the loop in BuildTable.
const char *const *IconvNames(int cp) {
    static const char *const n949[] = {"CP949", "UHC", nullptr};
    static const char *const n932[] = {"CP932", "WINDOWS-31J", "SHIFT_JIS", nullptr};
    static const char *const n936[] = {"CP936", "GBK", nullptr};
    static const char *const n950[] = {"CP950", "BIG5", nullptr};
    static const char *const n1252[] = {"CP1252", "WINDOWS-1252", nullptr};
    static const char *const n437[] = {"IBM437", "CP437", nullptr};
    switch (cp) {
    case 949:
        return n949;
    case 932:
        return n932;
    case 936:
        return n936;
    case 950:
        return n950;
    case 1252:
        return n1252;
    case 437:
        return n437;
    default:
        return nullptr;
    }
}

// One character of 1 or 2 bytes through iconv; kNone unless it gives exactly one code point.
char32_t ConvertOne(iconv_t cd, const uint8_t *bytes, size_t n) {
    // Returns the converter to its initial state, so a sequence that failed in the previous call
    // cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2];
    std::memcpy(in, bytes, n);
    char out[16];
    char *ip = in;
    char *op = out;
    size_t il = n;
    size_t ol = sizeof(out);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0)
        return kNone;
    // Flushes a character the converter may be holding back; without this it would be missed or
    // counted as no output.
    if (iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1))
        return kNone;
    // One code point is 4 bytes in UTF-32, so a sequence that expands to two gives 8 and is
    // refused.
    if (op - out != 4)
        return kNone;
    // Put together byte by byte, so the result is the same on a machine of either byte order.
    const auto *u = reinterpret_cast<const uint8_t *>(out);
    return char32_t(u[0]) | (char32_t(u[1]) << 8) | (char32_t(u[2]) << 16) | (char32_t(u[3]) << 24);
}

// Runs once per page under the once_flag in Table. ASCII is filled in before iconv is tried, so
// plain text still converts if no converter opens.
void BuildTable(CpTable &t, int cp) {
    t.cp = cp;
    for (int b = 0; b < 256; b++) {
        t.lead[b] = LeadByteRange(cp, uint8_t(b));
        t.single[b] = b < 0x80 ? char32_t(b) : kNone;
    }
    t.dbcs = cp == 949 || cp == 932 || cp == 936 || cp == 950;
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    // The byte order is named explicitly because plain UTF-32 may put a byte order mark in front,
    // which would break the 4-byte test in ConvertOne.
    for (const char *const *n = IconvNames(cp); n && *n && cd == reinterpret_cast<iconv_t>(-1); n++)
        cd = iconv_open("UTF-32LE", *n);
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        // Starts above ASCII, so 0x5C stays a backslash even where a Japanese converter would read
        // it as a yen sign.
        for (int b = 0x80; b < 256; b++) {
            if (t.lead[b])
                continue;
            uint8_t byte = uint8_t(b);
            t.single[b] = ConvertOne(cd, &byte, 1);
        }
        if (t.dbcs) {
            t.pair.assign(128 * 256, kNone);
            for (int lead = 0x80; lead < 256; lead++) {
                if (!t.lead[lead])
                    continue;
                // Trail bytes below 0x40 are never tried and keep kNone; DecodeCodePage and
                // CharCodeToUnicode use the same limit.
                for (int trail = 0x40; trail < 256; trail++) {
                    uint8_t two[2] = {uint8_t(lead), uint8_t(trail)};
                    t.pair[(lead - 0x80) * 256 + trail] = ConvertOne(cd, two, 2);
                }
            }
        }
        iconv_close(cd);
    }
    if (cp == 1252) {
        // The five bytes 1252 leaves undefined read as the C1 controls of the same value.
        for (int b = 0x80; b < 0xA0; b++)
            if (t.single[b] == kNone)
                t.single[b] = char32_t(b);
    }
    // Reverse map: single bytes first, then pairs in ascending order; the first wins.
    for (int b = 0; b < 256; b++)
        if (t.single[b] != kNone)
            t.rev.emplace(t.single[b], uint16_t(b));
    // Undoes the index formula: 12449 is 48 * 256 + 161, giving lead 0xB0 and trail 0xA1. emplace
    // keeps an existing entry, so a code point with several encodings is written back as the
    // lowest one, and such text may not return to its original bytes.
    for (size_t i = 0; i < t.pair.size(); i++)
        if (t.pair[i] != kNone)
            t.rev.emplace(t.pair[i], uint16_t(((i / 256) + 0x80) << 8 | (i % 256)));
}

// Gives nullptr for a page without a table, UTF-8 included. Threads asking for the same new page
// wait in call_once until it is built, and the pointer stays good because the tables are static. A
// further page needs an entry in known, larger arrays and loop bound, and its cases in IconvNames,
// LeadByteRange and the dbcs test.
const CpTable *Table(int cp) {
    static const int known[] = {949, 932, 936, 950, 1252, 437};
    static std::array<std::once_flag, 6> once;
    static std::array<CpTable, 6> tables;
    for (size_t i = 0; i < 6; i++) {
        if (known[i] == cp) {
            std::call_once(once[i], [i] { BuildTable(tables[i], known[i]); });
            return &tables[i];
        }
    }
    return nullptr;
}

// Worked out once per process, so later changes to the environment are not seen.
int LocaleCodePage() {
    static const int cp = [] {
        const char *v = nullptr;
        // The usual locale precedence; a variable set to an empty string counts as unset and the
        // next one is tried.
        for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            v = std::getenv(name);
            if (v && *v)
                break;
            v = nullptr;
        }
        if (!v)
            return 1252;
        std::string s(v);
        for (char &c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        auto starts = [&](const char *p) { return s.rfind(p, 0) == 0; };
        // Only the start of the name counts, so ko_KR.UTF-8 still gives 949. The Traditional
        // Chinese regions must be tested before the bare zh, which would otherwise claim them for
        // 936.
        if (starts("ko"))
            return 949;
        if (starts("ja"))
            return 932;
        if (starts("zh_tw") || starts("zh_hk") || starts("zh_mo"))
            return 950;
        if (starts("zh"))
            return 936;
        return 1252;
    }();
    return cp;
}

// Surrogates and values above 0x10FFFF have no UTF-8 form and are written as U+FFFD. The recursive
// call goes one level deep, since U+FFFD takes the three-byte branch. U+AC00 becomes EA B0 80.
void AppendUtf8(std::string &out, char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF)
        c = kReplacement;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        AppendUtf8(out, kReplacement);
    }
}

// Decodes UTF-8; overlong forms, surrogates and truncated sequences become U+FFFD.
std::u32string DecodeUtf8(const char *text, size_t len, std::vector<uint32_t> *byteStart, bool *allValid) {
    std::u32string out;
    const auto *s = reinterpret_cast<const uint8_t *>(text);
    size_t i = 0;
    while (i < len) {
        // One entry per decoded character, holding the offset of its first byte; characters that
        // come out as U+FFFD get one too.
        if (byteStart)
            byteStart->push_back(uint32_t(i));
        uint8_t b = s[i];
        int need = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b < 0x80) {
            out += char32_t(b);
            i++;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            // min is the smallest value that needs this length, which exposes overlong forms: C0
            // AF decodes to 0x2F, below 0x80, and is refused.
            need = 1, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            need = 2, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            need = 3, c = b & 0x07, min = 0x10000;
        } else {
            // A stray continuation byte, or one from 0xF8 up, costs one U+FFFD and one byte.
            out += kReplacement;
            if (allValid)
                *allValid = false;
            i++;
            continue;
        }
        size_t j = 1;
        for (; j <= size_t(need); j++) {
            if (i + j >= len || (s[i + j] & 0xC0) != 0x80)
                break;
            c = (c << 6) | (s[i + j] & 0x3F);
        }
        if (j <= size_t(need) || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += kReplacement;
            if (allValid)
                *allValid = false;
            // j is at least 1, so the loop always advances. The byte that broke the sequence is
            // not skipped: E2 82 41 gives one U+FFFD and then the letter A.
            i += j; // skip the lead and the continuation bytes seen
            continue;
        }
        out += c;
        i += size_t(need) + 1;
    }
    return out;
}

} // namespace

// The setting is read on each call and wins only if it names one of these five pages; any other
// value falls back to the locale.
int ActiveCodePage() {
    int cp = Settings().codePage;
    if (cp == 949 || cp == 932 || cp == 936 || cp == 950 || cp == 1252)
        return cp;
    return LocaleCodePage();
}

// Turns the symbolic page numbers into real ones. 0 means unsupported, and the conversion
// functions fail on it.
int ResolveCodePage(UINT codePage) {
    switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
        return ActiveCodePage();
    case CP_OEMCP: {
        int acp = ActiveCodePage();
        // Only the Western page has a separate OEM page here; the East Asian ones serve as both.
        return acp == 1252 ? 437 : acp;
    }
    case 949:
    case 932:
    case 936:
    case 950:
    case 1252:
    case 437:
    case CP_UTF8:
        return int(codePage);
    default:
        return 0;
    }
}

bool IsLeadByteIn(int codePage, uint8_t b) {
    return LeadByteRange(codePage, b);
}

// Bytes without a character become U+FFFD and clear allValid, but decoding goes on to the end.
// Empty input counts as valid. A page without a table is read as 1252.
std::u32string DecodeCodePage(int codePage, const char *text, size_t len, std::vector<uint32_t> *byteStart,
                              bool *allValid) {
    if (allValid)
        *allValid = true;
    if (!text || len == 0)
        return {};
    if (codePage == CP_UTF8)
        return DecodeUtf8(text, len, byteStart, allValid);
    const CpTable *t = Table(codePage);
    if (!t)
        t = Table(1252);
    std::u32string out;
    out.reserve(len);
    const auto *s = reinterpret_cast<const uint8_t *>(text);
    for (size_t i = 0; i < len;) {
        if (byteStart)
            byteStart->push_back(uint32_t(i));
        uint8_t b = s[i];
        char32_t c;
        if (t->dbcs && t->lead[b]) {
            // A lead byte takes the next byte with it unless that one cannot be a trail byte.
            if (i + 1 < len && s[i + 1] >= 0x40) {
                // B0 A1 is looked up at (0xB0 - 0x80) * 256 + 0xA1 = 12449. An unmapped pair still
                // uses up both bytes and gives one U+FFFD.
                c = t->pair.empty() ? kNone : t->pair[(b - 0x80) * 256 + s[i + 1]];
                i += 2;
            } else {
                // Only the lead is consumed, so B0 20 gives U+FFFD and then the space; a lead at
                // the very end is handled the same way.
                c = kNone;
                i += 1;
            }
        } else {
            c = t->single[b];
            i += 1;
        }
        if (c == kNone) {
            c = kReplacement;
            if (allValid)
                *allValid = false;
        }
        out += c;
    }
    return out;
}

// Each code point the page lacks becomes one defaultChar, even if it took two UTF-16 units. For
// UTF-8 the default is ignored and usedDefault stays false.
std::string EncodeCodePage(int codePage, const std::u32string &text, char defaultChar, bool *usedDefault) {
    if (usedDefault)
        *usedDefault = false;
    if (codePage == CP_UTF8)
        return Utf32ToUtf8(text);
    const CpTable *t = Table(codePage);
    if (!t)
        t = Table(1252);
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // ASCII skips the hash lookup, since BuildTable maps those bytes to themselves in each
        // table.
        if (c < 0x80 && t->single[c] == c) {
            out += char(c);
            continue;
        }
        auto it = t->rev.find(c);
        if (it == t->rev.end()) {
            out += defaultChar;
            if (usedDefault)
                *usedDefault = true;
        } else if (it->second > 0xFF) {
            // Lead byte first, the order in which DecodeCodePage reads them.
            out += char(it->second >> 8);
            out += char(it->second & 0xFF);
        } else {
            out += char(it->second);
        }
    }
    return out;
}

// Takes a character code of the active page, with a pair packed as lead << 8 | trail. A lead byte
// on its own, or a code without a character, returns false and leaves out unchanged.
bool CharCodeToUnicode(UINT code, char32_t &out) {
    int cp = ActiveCodePage();
    const CpTable *t = Table(cp);
    if (!t)
        return false;
    char32_t c = kNone;
    if (code <= 0xFF) {
        if (t->dbcs && t->lead[code])
            return false;
        c = t->single[code];
    } else if (code <= 0xFFFF && t->dbcs) {
        uint8_t lead = uint8_t(code >> 8);
        uint8_t trail = uint8_t(code);
        // The lead test also keeps the index from going negative, as lead bytes lie above 0x80.
        if (t->lead[lead] && trail >= 0x40 && !t->pair.empty())
            c = t->pair[(lead - 0x80) * 256 + trail];
    }
    if (c == kNone)
        return false;
    out = c;
    return true;
}

std::string Utf32ToUtf8(const std::u32string &text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

// Malformed input is not reported to the caller; it only shows as U+FFFD in the result.
std::u32string Utf8ToUtf32(const std::string &utf8) {
    return DecodeUtf8(utf8.data(), utf8.size(), nullptr, nullptr);
}

std::string CodePageToUtf8(const char *text, size_t len) {
    return Utf32ToUtf8(DecodeCodePage(ActiveCodePage(), text, len));
}

// Lossy: what the active page cannot express becomes a question mark, with no sign to the caller.
std::string Utf8ToCodePage(const std::string &utf8) {
    return EncodeCodePage(ActiveCodePage(), Utf8ToUtf32(utf8), '?', nullptr);
}

} // namespace plat

using namespace plat;

UINT GetACP() {
    return UINT(ActiveCodePage());
}

UINT GetOEMCP() {
    return UINT(ResolveCodePage(CP_OEMCP));
}

BOOL IsDBCSLeadByte(BYTE testChar) {
    return LeadByteRange(ActiveCodePage(), testChar) ? TRUE : FALSE;
}

// False for an unsupported page, and for UTF-8, which has no lead bytes in this sense.
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
    int cp = ResolveCodePage(codePage);
    return cp && LeadByteRange(cp, testChar) ? TRUE : FALSE;
}

// Returns the number of UTF-16 units, or 0 on failure. The text is converted in full before the
// buffer is looked at, so a sizing call and the real call agree on the count.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wide,
                        int cchWideChar) {
    int cp = ResolveCodePage(codePage);
    if (!cp || !multiByte || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !wide))
        return 0;
    // With -1 the terminator is converted and counted as well. With an explicit length no
    // terminator is added, and zero bytes inside the text are ordinary characters.
    size_t len = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : size_t(cbMultiByte);
    bool valid = true;
    std::u32string chars = DecodeCodePage(cp, multiByte, len, nullptr, &valid);
    // Without the flag, bad bytes stay in the output as U+FFFD.
    if (!valid && (flags & MB_ERR_INVALID_CHARS))
        return 0;
    std::u16string units;
    units.reserve(chars.size());
    for (char32_t c : chars) {
        // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which splits into D83D
        // and DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            units += char16_t(0xD800 + (c >> 10));
            units += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            units += char16_t(c);
        }
    }
    if (units.size() > size_t(INT32_MAX))
        return 0;
    if (cchWideChar == 0)
        return int(units.size());
    // A buffer that is too small gets nothing written, not a cut-off text.
    if (units.size() > size_t(cchWideChar))
        return 0;
    std::memcpy(wide, units.data(), units.size() * sizeof(WCHAR));
    return int(units.size());
}

// Mirrors MultiByteToWideChar, including the sizing call with a zero buffer size; the flags
// argument is ignored.
int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int cchWideChar, LPSTR multiByte, int cbMultiByte,
                        LPCSTR defaultChar, BOOL *usedDefaultChar) {
    int cp = ResolveCodePage(codePage);
    if (!cp || !wide || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !multiByte))
        return 0;
    // The default character arguments are refused for UTF-8, where no default is ever substituted.
    if (cp == CP_UTF8 && (defaultChar || usedDefaultChar))
        return 0;
    size_t len = 0;
    if (cchWideChar == -1) {
        while (wide[len] != 0)
            len++;
        len++; // the terminator is converted too
    } else {
        len = size_t(cchWideChar);
    }
    std::u32string chars;
    chars.reserve(len);
    for (size_t i = 0; i < len; i++) {
        char32_t u = wide[i];
        // Joins a pair into one code point, so D83D DE00 becomes 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. The i + 1 < len test keeps a high surrogate at the end from reading past the
        // input.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < len && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            chars += 0x10000 + ((u - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00);
            i++;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            chars += kReplacement;
        } else {
            chars += u;
        }
    }
    bool used = false;
    // Only the first byte of defaultChar is used, so a two-byte default cannot be given.
    std::string bytes = EncodeCodePage(cp, chars, defaultChar ? defaultChar[0] : '?', &used);
    // Set before the size checks, so a sizing call reports it too.
    if (usedDefaultChar)
        *usedDefaultChar = used ? TRUE : FALSE;
    if (bytes.size() > size_t(INT32_MAX))
        return 0;
    if (cbMultiByte == 0)
        return int(bytes.size());
    if (bytes.size() > size_t(cbMultiByte))
        return 0;
    std::memcpy(multiByte, bytes.data(), bytes.size());
    return int(bytes.size());
}

// At the terminator it returns the same pointer, so a loop must test for the end itself. A lead
// byte right before the terminator advances by one, which keeps the result from jumping over the
// end.
LPSTR CharNextA(LPCSTR current) {
    if (!current)
        return nullptr;
    if (*current == 0)
        return const_cast<LPSTR>(current);
    if (IsDBCSLeadByte(BYTE(*current)) && current[1] != 0)
        return const_cast<LPSTR>(current + 2);
    return const_cast<LPSTR>(current + 1);
}

// A trail byte can have the same value as a lead byte, so stepping back from current would be
// ambiguous. The walk therefore starts at start, and its cost grows with the distance. In B0 A1 41
// on page 949, the character before offset 2 is found at offset 0.
LPSTR CharPrevA(LPCSTR start, LPCSTR current) {
    if (!start || !current || current <= start)
        return const_cast<LPSTR>(start);
    LPCSTR p = start;
    for (;;) {
        LPCSTR next = CharNextA(p);
        // The second test ends the walk at a terminator lying before current, where CharNextA no
        // longer moves.
        if (next >= current || next == p)
            return const_cast<LPSTR>(p);
        p = next;
    }
}
