// Readable names for the cases of parameterised tests: a phrase becomes one capitalised
// word per word of it ("two rectangles, object meets neither" -> TwoRectanglesObjectMeetsNeither).
#pragma once

#include <cctype>
#include <string>

inline std::string CaseName(const std::string &phrase) {
    std::string name;
    bool wordStart = true;
    for (char ch : phrase) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(c)) : ch;
        wordStart = false;
    }
    return name;
}
