// Faces shared by the font engine (FreeType: font_engine.cpp) and the font list
// (fontconfig: font_list.cpp). All of it is used under FontEngineMutex().
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace plat {

// One opened face file, with the table values the metrics are computed from (font units).
struct FaceRef {
    std::string file;
    int index = 0;
    FT_Face face = nullptr;
    int upem = 2048;
    int winAscent = 0;
    int winDescent = 0;
    int hheaAscent = 0;
    int hheaDescent = 0;
    int lineGap = 0;
    int xAvg = 0;
    int maxAdvance = 0;
    int weightClass = 400;
    bool bold = false;
    bool italic = false;
    bool fixed = false;
    BYTE familyBits = FF_SWISS;
    int ulPos = 0;
    int ulThick = 0;
    int stPos = 0;
    int stThick = 0;
    std::vector<std::pair<std::string, std::string>> names; // family names and their languages
};

struct MatchResult {
    FaceRef *face = nullptr;
    bool known = false; // the name was a family (or a metric-compatible alias)
};

// font_engine.cpp
// The face of a file, opened once and kept; nullptr when it cannot be used.
FaceRef *OpenFace(const std::string &file, int index);
void ComputeTm(const FaceRef &f, double emX, double emY, LONG lfWidth, int weight, bool italic, BYTE charset,
               TEXTMETRICA &tm);
// Forgets resolved fonts (after fonts were added); fonts in use stay valid.
void DropResolvedFonts();

// font_list.cpp
// The face for a name (UTF-8), weight and slant: the family itself, a metric-compatible
// alias, or a generic face (with the language the character set asks for).
MatchResult MatchFace(const std::string &nameUtf8, int weight, bool italic, BYTE charset, BYTE pitchFamily);
// A face that has the character, or nullptr.
FaceRef *FallbackFace(char32_t c, bool bold, bool italic, bool serif);
// The family name to show in a code page: a name in the page's language first, then
// the first that converts and fits in a face name; empty when none does.
std::string PreferredName(const std::vector<std::pair<std::string, std::string>> &names, int cp);
BYTE CodePageCharset(int cp);
// A character every font of the character set has.
char32_t CharsetProbe(BYTE cs);
std::string LowerAscii(const std::string &s);

} // namespace plat
