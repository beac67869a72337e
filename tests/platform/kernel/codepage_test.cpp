// Code pages: conversions, lead bytes, and what bad input does.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/kernel/text_conv.h"
#include "platform/settings.h"

namespace {

// The code page is a process-wide setting, so a test that changes it would affect the tests that
// run after it. The fixture saves the value before a test body and puts it back afterwards, even
// when an ASSERT ends the body early.
class CodePageTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = plat::Settings().codePage; }
    void TearDown() override { plat::Settings().codePage = saved_; }
    int saved_ = 0;
};

// Calls the conversion twice: a null buffer with capacity 0 asks for the size, then the same input
// fills a buffer of that size. The length is passed explicitly, so no terminator is counted. Empty
// or refused input gives 0 and ends as an empty string.
std::u16string ToWide(UINT cp, const std::string &bytes) {
    int n = MultiByteToWideChar(cp, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string out(size_t(n), u'\0');
    if (n > 0) {
        EXPECT_EQ(MultiByteToWideChar(cp, 0, bytes.data(), int(bytes.size()), out.data(), n), n);
    }
    return out;
}

std::string ToBytes(UINT cp, const std::u16string &wide, BOOL *usedDefault = nullptr) {
    // The size query gets usedDefault as well, so it has to accept the same arguments as the real
    // conversion. UTF-8 callers must pass null for it.
    int n = WideCharToMultiByte(cp, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, usedDefault);
    std::string out(size_t(n), '\0');
    if (n > 0) {
        EXPECT_EQ(
            WideCharToMultiByte(cp, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, usedDefault),
            n);
    }
    return out;
}

struct Conversion {
    UINT cp;
    const char *bytes;
    const char16_t *wide;
};

TEST_F(CodePageTest, ConvertsBothWaysInEachCodePage) {
    // Some literals are split before a B because a hex escape swallows all the hex digits that
    // follow, so \xD1B would be read as one escape.
    const Conversion table[] = {
        {949, "\xC7\xD1", u"\uD55C"}, // Hangul HAN
        {949, "\xB0\xA1", u"\uAC00"}, // GA
        {949,
         "A\xC7\xD1"
         "B",
         u"A\uD55C"
         "B"},                                      // mixed with single bytes
        {949, "\xC7\xD1\xB1\xDB", u"\uD55C\uAE00"}, // two double-byte characters
        {1252, "\x80", u"\u20AC"},                  // euro sign
        {1252, "\xE9t\xE9", u"\u00E9t\u00E9"},
        {1252, "\x9F", u"\u0178"},
        {932, "\x82\xA0", u"\u3042"}, // Hiragana A
        {932, "\xB1", u"\uFF71"},     // half-width Katakana A, one byte
        {936, "\xD6\xD0", u"\u4E2D"},
        {950, "\xA4\xA4", u"\u4E2D"},
        {CP_UTF8, "\xED\x95\x9C", u"\uD55C"},
        {CP_UTF8, "\xF0\x9F\x98\x80", u"\U0001F600"}, // a surrogate pair
    };
    for (const Conversion &c : table) {
        SCOPED_TRACE(testing::Message() << "code page " << c.cp << " bytes " << c.bytes);
        EXPECT_EQ(ToWide(c.cp, c.bytes), std::u16string(c.wide));
        // Starts as TRUE so that the check below proves the conversion cleared it, not that it was
        // left alone.
        BOOL used = TRUE;
        EXPECT_EQ(ToBytes(c.cp, c.wide, c.cp == CP_UTF8 ? nullptr : &used), std::string(c.bytes));
        if (c.cp != CP_UTF8) {
            EXPECT_FALSE(used);
        }
    }
}

TEST_F(CodePageTest, ActiveCodePageFollowsTheSetting) {
    // The setting is read at the time of the call: the bytes C7 D1 are one Hangul character here
    // and two Latin letters once the setting becomes 1252.
    plat::Settings().codePage = 949;
    EXPECT_EQ(GetACP(), 949u);
    EXPECT_EQ(GetOEMCP(), 949u);
    EXPECT_EQ(ToWide(CP_ACP, "\xC7\xD1"), u"\uD55C");
    EXPECT_EQ(plat::CodePageToUtf8(std::string("\xC7\xD1")), "\xED\x95\x9C");
    EXPECT_EQ(plat::Utf8ToCodePage("\xED\x95\x9C"), "\xC7\xD1");

    plat::Settings().codePage = 1252;
    EXPECT_EQ(GetACP(), 1252u);
    // The two queries can differ: 949 serves as both the ANSI and the OEM page, while 1252 is
    // paired with 437.
    EXPECT_EQ(GetOEMCP(), 437u);
    EXPECT_EQ(ToWide(CP_ACP, "\xC7\xD1"), u"\u00C7\u00D1");
    EXPECT_EQ(plat::CodePageToUtf8(std::string("\x80")), "\xE2\x82\xAC");
    EXPECT_EQ(plat::Utf8ToCodePage("\xED\x95\x9C"), "?"); // 1252 has no Hangul
}

TEST_F(CodePageTest, LeadBytesFollowTheCodePage) {
    struct Case {
        int cp;
        BYTE b;
        bool lead;
    };
    // The 949 rows test both ends of the lead range: 0x80 and 0xFF lie just outside 0x81 to 0xFE.
    // Page 1252 is single-byte, so the same values do not lead there.
    const Case table[] = {
        {949, 0x41, false}, {949, 0x80, false},  {949, 0x81, true},   {949, 0xC7, true},   {949, 0xFE, true},
        {949, 0xFF, false}, {1252, 0x81, false}, {1252, 0xC7, false}, {1252, 0xFE, false},
    };
    for (const Case &c : table) {
        // The plain call takes its page from the setting and the Ex call from its argument, so
        // both must agree once the setting is changed.
        plat::Settings().codePage = c.cp;
        EXPECT_EQ(IsDBCSLeadByte(c.b) != 0, c.lead) << c.cp << " " << int(c.b);
        EXPECT_EQ(IsDBCSLeadByteEx(UINT(c.cp), c.b) != 0, c.lead) << c.cp << " " << int(c.b);
    }
    // Page 932 has two lead ranges with a gap between them. The argument decides here, since the
    // setting still holds 1252 from the last row.
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x81));
    EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA1)); // half-width Katakana are single bytes
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xE0));
    EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xFD));
    EXPECT_FALSE(IsDBCSLeadByteEx(12345, 0x81));
}

TEST_F(CodePageTest, SizeQueriesAndShortBuffers) {
    // -1 counts the terminator.
    EXPECT_EQ(MultiByteToWideChar(949, 0, "A\xC7\xD1", -1, nullptr, 0), 3);
    // The text needs five units (A, one Hangul, B, C, terminator) but the capacity is 2. The fill
    // pattern shows whether anything was written past that capacity.
    WCHAR guard[8];
    for (WCHAR &w : guard)
        w = 0x7777;
    EXPECT_EQ(MultiByteToWideChar(949, 0,
                                  "A\xC7\xD1"
                                  "BC",
                                  -1, guard, 2),
              0);
    EXPECT_EQ(guard[2], 0x7777);
    char bytes[8];
    std::memset(bytes, 0x55, sizeof(bytes));
    // Two Hangul characters take four bytes and the terminator a fifth, so capacity 4 fails for
    // the terminator alone and 5 is an exact fit.
    EXPECT_EQ(WideCharToMultiByte(949, 0, u"\uD55C\uD55C", -1, nullptr, 0, nullptr, nullptr), 5);
    EXPECT_EQ(WideCharToMultiByte(949, 0, u"\uD55C\uD55C", -1, bytes, 4, nullptr, nullptr), 0);
    EXPECT_EQ(bytes[4], 0x55);
    EXPECT_EQ(WideCharToMultiByte(949, 0, u"\uD55C\uD55C", -1, bytes, 5, nullptr, nullptr), 5);
    EXPECT_STREQ(bytes, "\xC7\xD1\xC7\xD1");
}

TEST_F(CodePageTest, InvalidInputIsReplacedOrRefused) {
    // A lead byte at the end, or followed by a byte that cannot trail, is one bad character.
    EXPECT_EQ(ToWide(949, "A\xC7"), u"A\uFFFD");
    // A space cannot be a trail byte, so it is not swallowed with the bad lead byte and stays a
    // character of its own.
    EXPECT_EQ(ToWide(949, "\xC7 B"), u"\uFFFD B");
    // With the strict flag even a size query returns 0 for bad input, while the valid text on the
    // next line still counts 2.
    EXPECT_EQ(MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, "A\xC7", 2, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, "A\xC7\xD1", 3, nullptr, 0), 2);
    EXPECT_EQ(ToWide(CP_UTF8, "a\xFF"
                              "b\xE2\x82"),
              u"a\uFFFD"
              "b\uFFFD");

    BOOL used = FALSE;
    EXPECT_EQ(ToBytes(1252, u"x\uD55Cy", &used), "x?y");
    EXPECT_TRUE(used);
    char out[4] = {};
    // The caller's own default character takes the place of the question mark. The input length is
    // explicit, so the result is 1 with no terminator.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\uD55C", 1, out, 4, "#", &used), 1);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(ToBytes(CP_UTF8, std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD"); // lone surrogate

    WCHAR w[4];
    // Refusals, one per line: an unknown page, a null source, length 0, a null target with a
    // nonzero capacity, and a negative length other than -1.
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, w, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(949, 0, nullptr, 1, w, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(949, 0, "a", 0, w, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(949, 0, "a", 1, nullptr, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(949, 0, "a", -2, w, 4), 0);
    EXPECT_EQ(WideCharToMultiByte(949, 0, nullptr, 1, out, 4, nullptr, nullptr), 0);
    // UTF-8 takes no default character, so passing one refuses the call.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 4, "?", nullptr), 0);
}

TEST_F(CodePageTest, RandomBytesAlwaysGiveValidUtf8) {
    // A fixed seed gives the same byte strings on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int cp : {949, 932, 936, 950, 1252}) {
        plat::Settings().codePage = cp;
        for (int round = 0; round < 200; round++) {
            std::string bytes(size_t(rng() % 24), '\0');
            for (char &c : bytes)
                c = char(rng());
            std::string utf8 = plat::CodePageToUtf8(bytes);
            // Every character of the output decodes and converts back without failing.
            std::string back = plat::Utf8ToCodePage(utf8);
            // A bad byte grows to three UTF-8 bytes and comes back as one question mark, so the
            // way back must not lengthen the text.
            EXPECT_LE(back.size(), utf8.size());
            int n =
                MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
            // The strict decoder returns 0 for invalid text and for empty text alike, so 0 is
            // accepted just when the text is empty. Lengths run from 0 to 23, so empty strings can
            // occur.
            EXPECT_EQ(n == 0, utf8.empty()) << cp;
        }
    }
}

TEST_F(CodePageTest, CharNextAndPrevStepOverDoubleByteCharacters) {
    plat::Settings().codePage = 949;
    const char *s = "A\xC7\xD1"
                    "B";
    // Offsets: A at 0, the Hangul pair at 1 and 2, B at 3, the terminator at 4. No step may land
    // on offset 2, the trail byte.
    EXPECT_EQ(CharNextA(s), s + 1);
    EXPECT_EQ(CharNextA(s + 1), s + 3);
    EXPECT_EQ(CharNextA(s + 3), s + 4);
    EXPECT_EQ(CharNextA(s + 4), s + 4); // stays on the terminator
    EXPECT_EQ(CharPrevA(s, s + 4), s + 3);
    EXPECT_EQ(CharPrevA(s, s + 3), s + 1);
    EXPECT_EQ(CharPrevA(s, s), s);
    // A lead byte directly before the terminator counts as one byte, since a step of two would
    // jump over the end of the string.
    const char *lone = "\xC7";
    EXPECT_EQ(CharNextA(lone), lone + 1);
    EXPECT_EQ(CharNextA(nullptr), nullptr);
}

} // namespace
