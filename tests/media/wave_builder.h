// WAVE files built byte by byte for the sound tests, and a temporary folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wavetest {

// Assembles WAVE files in memory as byte strings, and writes and reads whole files on disk. The
// integer helpers put the low byte first, chunks are wrapped from the inside out, and the RIFF
// header goes on last because its size depends on everything within it.
inline std::string Le16(uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string Le32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}
// The size field holds the unpadded length: a 3-byte body records 3 but takes up 12 bytes with
// header and pad, so the next chunk starts on an even offset.
inline std::string Chunk(const std::string &id, const std::string &body) {
    return id + Le32(static_cast<uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
inline std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    return Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
}
inline std::string Riff(const std::string &chunks) {
    return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}
inline std::string PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const std::string &data) {
    return Riff(Chunk("fmt ", Fmt(1, channels, rate, bits)) + Chunk("data", data));
}
inline std::string Samples16(const std::vector<int16_t> &s) {
    return std::string(reinterpret_cast<const char *>(s.data()), s.size() * 2);
}

inline bool Write(const std::string &path, const std::string &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first so that it happens even after a short write; buffered bytes may also
    // fail to reach the disk only here.
    return std::fclose(f) == 0 && ok;
}
inline std::string Read(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "rb");
    // A marker tells a failed open from an empty file, which gives an empty string.
    if (!f)
        return "<missing>";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

} // namespace wavetest
