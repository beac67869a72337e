// 24-bit BMP files written by tests and benchmarks: any picture from a pixel function, a
// pattern from a seed, or one colour.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// pixel(x, y) gives 0x00RRGGBB. True when the whole file was written.
template <typename Pixel> bool WriteBmp24(const std::string &path, int w, int h, Pixel pixel) {
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> file(54 + size_t(stride) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            file[at + i] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32_t rgb = pixel(x, y);
            uint8_t *p = &file[54 + size_t(y) * stride + size_t(x) * 3];
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
        }
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && written;
}

// A picture of blue and green ramps over a red diagonal, different for every seed.
inline bool WritePatternBmp(const std::string &path, int w, int h, uint32_t seed) {
    return WriteBmp24(path, w, h, [seed](int x, int y) {
        const uint32_t b = uint8_t(seed + uint32_t(x) * 3), g = uint8_t(seed * 7 + uint32_t(y) * 5);
        const uint32_t r = uint8_t(128 + x + y);
        return r << 16 | g << 8 | b;
    });
}

inline bool WriteSolidBmp(const std::string &path, int w, int h, uint32_t rgb) {
    return WriteBmp24(path, w, h, [rgb](int, int) { return rgb; });
}
