// Animated GIF files made with giflib's encoder at test time, with the offsets of the parts
// a test may damage afterwards.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <vector>

struct GifFrameSpec {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int disposal = 0;             // 0..3 (a test may write more into the bytes)
    int delayCs = 0;              // hundredths of a second
    int transparent = -1;         // colour index shown as clear, -1 none
    std::vector<uint8_t> indices; // width x height, rows top first
};

struct GifSpec {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours; // 0x00RRGGBB, the global colour table (2..256 entries)
    int background = 0;            // index of the screen's background colour
    int loop = 0;                  // the loop value; -1 writes no loop extension
    std::vector<GifFrameSpec> frames;
};

struct GifBytes {
    std::vector<uint8_t> bytes;
    std::vector<size_t> descriptors; // offset of each frame's image descriptor (its ',')
    std::vector<size_t> controls;    // offset of each frame's graphic control extension ('!')
};

inline int GifBuilderWrite(GifFileType *gif, const GifByteType *bytes, int count) {
    auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// The file, or empty bytes when giflib refused it.
inline GifBytes BuildGif(const GifSpec &spec) {
    GifBytes out;
    int bits = 1;
    while ((1u << bits) < spec.colours.size())
        bits++;
    std::vector<GifColorType> table(size_t(1) << bits);
    for (size_t i = 0; i < spec.colours.size(); i++)
        table[i] = {GifByteType(spec.colours[i] >> 16), GifByteType(spec.colours[i] >> 8),
                    GifByteType(spec.colours[i])};
    ColorMapObject *map = GifMakeMapObject(int(table.size()), table.data());
    int error = 0;
    GifFileType *gif = EGifOpen(&out.bytes, GifBuilderWrite, &error);
    bool ok = gif && map;
    if (ok) {
        EGifSetGifVersion(gif, true);
        ok = EGifPutScreenDesc(gif, spec.width, spec.height, bits, spec.background, map) == GIF_OK;
    }
    if (ok && spec.loop >= 0) {
        const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        const GifByteType sub[] = {1, GifByteType(spec.loop & 0xFF), GifByteType(spec.loop >> 8)};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof app, app) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof sub, sub) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    for (const GifFrameSpec &f : spec.frames) {
        if (!ok)
            break;
        const GifByteType control[4] = {GifByteType((f.disposal & 7) << 2 | (f.transparent >= 0 ? 1 : 0)),
                                        GifByteType(f.delayCs & 0xFF), GifByteType(f.delayCs >> 8),
                                        GifByteType(f.transparent >= 0 ? f.transparent : 0)};
        out.controls.push_back(out.bytes.size());
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
        out.descriptors.push_back(out.bytes.size());
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr) == GIF_OK;
        std::vector<GifPixelType> line(size_t(f.width > 0 ? f.width : 1));
        for (int y = 0; ok && y < f.height; y++) {
            for (int x = 0; x < f.width; x++)
                line[size_t(x)] = f.indices[size_t(y) * size_t(f.width) + size_t(x)];
            ok = EGifPutLine(gif, line.data(), f.width) == GIF_OK;
        }
    }
    if (gif && EGifCloseFile(gif, &error) == GIF_ERROR)
        ok = false;
    if (map)
        GifFreeMapObject(map);
    if (!ok)
        out = GifBytes{};
    return out;
}

// A frame of one colour index, with the pixels of index `hole` where hole(x, y) says so.
template <class Hole>
GifFrameSpec SolidFrame(int left, int top, int width, int height, int index, int disposal, int delayCs,
                        int transparent, Hole hole) {
    GifFrameSpec f;
    f.left = left;
    f.top = top;
    f.width = width;
    f.height = height;
    f.disposal = disposal;
    f.delayCs = delayCs;
    f.transparent = transparent;
    f.indices.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            f.indices[size_t(y) * size_t(width) + size_t(x)] = uint8_t(hole(x, y) ? transparent : index);
    return f;
}

inline GifFrameSpec SolidFrame(int left, int top, int width, int height, int index, int disposal = 0,
                               int delayCs = 0) {
    return SolidFrame(left, top, width, height, index, disposal, delayCs, -1, [](int, int) { return false; });
}

// The three-frame animation the tests share, on a 12 x 8 screen whose background is grey:
// a red frame over the whole screen; a green 6 x 4 frame at (2, 2) whose left column is
// clear, disposed to the background; a blue 4 x 4 frame at (8, 4).
constexpr uint32_t kGifGrey = 0x808080, kGifRed = 0xFF0000, kGifGreen = 0x00FF00, kGifBlue = 0x0000FF;
inline GifSpec ThreeFrameGif(int delayCs = 0) {
    GifSpec s;
    s.width = 12;
    s.height = 8;
    s.colours = {kGifGrey, kGifRed, kGifGreen, kGifBlue};
    s.background = 0;
    s.loop = 0;
    s.frames.push_back(SolidFrame(0, 0, 12, 8, 1, 1, delayCs));
    s.frames.push_back(SolidFrame(2, 2, 6, 4, 2, 2, delayCs, 3, [](int x, int) { return x == 0; }));
    s.frames.push_back(SolidFrame(8, 4, 4, 4, 3, 1, delayCs));
    return s;
}
