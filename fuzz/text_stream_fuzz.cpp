// Text-mode C streams over a file: lines, blocks and characters, with seeks back to the
// offsets ftell gave.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/kernel/file.h"

namespace {

// What text mode must read: CR LF as LF, every other byte as it is.
std::string Translated(const uint8_t *data, size_t size) {
    std::string out;
    for (size_t i = 0; i < size; i++) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            continue;
        out.push_back(char(data[i]));
    }
    return out;
}

// Reads to the end with a mix of calls chosen by the input, noting ftell before each.
// fgets cannot tell a zero byte from the end of a line, so text with zeros is read without it.
std::string ReadAll(FILE *f, const uint8_t *data, size_t size, bool lines,
                    std::vector<std::pair<long, size_t>> &marks) {
    std::string got;
    for (size_t step = 0;; step++) {
        marks.emplace_back(std::ftell(f), got.size());
        const uint8_t choice = size ? data[step % size] : 0;
        if (choice % 3 == 0) {
            int c = std::fgetc(f);
            if (c == EOF)
                break;
            got.push_back(char(c));
        } else if (choice % 3 == 1 && lines) {
            char line[7];
            if (!std::fgets(line, sizeof(line), f))
                break;
            got += line;
        } else {
            char block[5];
            size_t n = std::fread(block, 1, 1 + choice % 5, f);
            got.append(block, n);
            if (n == 0)
                break;
        }
    }
    return got;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *path = FuzzInputFile(data, size);
    const std::string expected = Translated(data, size);

    FILE *f = FileOpen(path, "rt");
    if (!f)
        __builtin_trap();
    std::vector<std::pair<long, size_t>> marks;
    const std::string got = ReadAll(f, data, size, expected.find('\0') == std::string::npos, marks);
    if (got != expected)
        __builtin_trap(); // text mode read something else than the file holds
    // A seek to an offset ftell gave reads on from the same place.
    for (size_t i = 0; i < marks.size(); i += 1 + marks.size() / 8) {
        if (std::fseek(f, marks[i].first, SEEK_SET) != 0)
            __builtin_trap();
        const int c = std::fgetc(f);
        const size_t at = marks[i].second;
        if (c != (at < got.size() ? int((unsigned char)got[at]) : EOF))
            __builtin_trap();
    }
    std::fseek(f, 0, SEEK_END);
    if (std::fgetc(f) != EOF)
        __builtin_trap();
    std::fclose(f);
    return 0;
}
