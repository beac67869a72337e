// GIF through giflib, walked record by record so that nothing is decoded or allocated
// beyond what is asked: the information walk skips every frame's pixel codes, the loader
// decodes the first frame only, line by line, onto the logical screen, and the frame list
// of the playback keeps every frame's colour indices with its control block.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/imaging/imaging_internal.h"

namespace plat::imaging {
namespace {

// The input position giflib reads through. ReadBytes keeps at from passing size, so the
// subtraction there cannot wrap.
struct Reader {
    const uint8_t *data;
    size_t size;
    size_t at;
};

// Called by giflib whenever it needs input. Near the end of the data it returns fewer bytes than
// asked, which giflib turns into a read error, and Failure then reports that as a file read error.
int ReadBytes(GifFileType *gif, GifByteType *out, int count) {
    auto *r = static_cast<Reader *>(gif->UserData);
    const size_t n = std::min(size_t(count < 0 ? 0 : count), r->size - r->at);
    std::memcpy(out, r->data + r->at, n);
    r->at += n;
    return int(n);
}

int Failure(int gifError) {
    return gifError == D_GIF_ERR_READ_FAILED ? KIT_ERR_FILE_READ : KIT_ERR_CORRUPT;
}

// The opened file, closed whatever happens.
struct OpenGif {
    // giflib keeps the address of this member as its user data, so an OpenGif must stay where it
    // was built and must not be copied; a copy would also close the same file twice.
    Reader reader;
    GifFileType *gif = nullptr;
    int error = 0;
    OpenGif(const uint8_t *data, size_t size) : reader{data, size, 0} {
        // DGifOpen reads the signature and the screen description at once, so the reader has to be
        // ready before this call. On failure gif stays null and error holds the reason.
        gif = DGifOpen(&reader, ReadBytes, &error);
    }
    ~OpenGif() {
        if (gif)
            DGifCloseFile(gif, &error);
    }
};

// The screen size, or the first frame's when the screen is left empty.
void ScreenSize(const GifFileType *gif, int *width, int *height) {
    *width = gif->SWidth;
    *height = gif->SHeight;
    // One zero side is enough to replace both. Image describes the frame read last, so callers
    // must ask right after the first frame's descriptor to get the first frame's size; before that
    // the zeroes remain.
    if ((*width == 0 || *height == 0) && gif->ImageCount > 0) {
        *width = gif->Image.Width;
        *height = gif->Image.Height;
    }
}

// The graphic control block in front of a frame.
struct Control {
    bool transparent = false;
    // Means something only while transparent is set; ReadControl stores the byte whether or not
    // the flag is on.
    int transparentIndex = -1;
    int disposal = 0;
    int delayCs = 0; // hundredths of a second
};

void ReadControl(const GifByteType *block, Control *c) {
    // The first byte is the block's own length. A missing or short block leaves the defaults, or
    // an earlier block's values, in place.
    if (block && block[0] >= 4) {
        c->transparent = block[1] & 1;
        // Bit 0 of the flags is transparency and bits 2 to 4 are the disposal: flags 0x09 give a
        // transparent frame with disposal 2.
        c->disposal = block[1] >> 2 & 7;
        // Low byte first: 0x2C and 0x01 make 300, three seconds.
        c->delayCs = block[2] | block[3] << 8;
        c->transparentIndex = block[4];
    }
}

// Walks the records up to the next frame, reading the control blocks on the way; the
// frame's descriptor is read. 1 at a frame, 0 at the trailer, else a kit error.
int NextFrame(GifFileType *gif, Control *control) {
    // After a return of 1 the frame's pixel codes are still unread. The caller has to take them
    // all, as DecodeFrameRows does, before calling again, or the next record type would be read
    // from the middle of them.
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return Failure(gif->Error);
        if (type == TERMINATE_RECORD_TYPE)
            return 0;
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType *block;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return Failure(gif->Error);
            // Only the first block of the extension counts. If several control extensions precede
            // a frame, the last one wins.
            if (code == GRAPHICS_EXT_FUNC_CODE)
                ReadControl(block, control);
            // giflib hands out an extension block by block and ends with null. All of them must be
            // drained, of whatever kind, to reach the next record.
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return Failure(gif->Error);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            return KIT_ERR_CORRUPT;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return Failure(gif->Error);
        return 1;
    }
}

// Decodes the current frame's rows, handing each (its row within the frame, de-interlaced,
// and its colour indices) to put.
template <class Put> int DecodeFrameRows(GifFileType *gif, uint8_t *line, Put put) {
    // The line buffer must hold frame.Width indices. It is used again for each row, so put has to
    // copy or draw what it needs before returning.
    const GifImageDesc &frame = gif->Image;
    // Interlaced frames arrive in four passes.
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    int pass = 0;
    int row = 0;
    for (int n = 0; n < frame.Height; n++) {
        if (frame.Interlace) {
            // Short frames can skip whole passes, hence a loop. With 5 rows the order is 0, 4, 2,
            // 1, 3; with 2 rows it is 0, 1, passing over the second and third passes. The four
            // passes together cover each row once, so pass never goes beyond 3.
            while (row >= frame.Height) {
                pass++;
                row = kStart[pass];
            }
        } else {
            row = n;
        }
        if (DGifGetLine(gif, line, frame.Width) == GIF_ERROR)
            return Failure(gif->Error);
        put(row, line);
        row += frame.Interlace ? kStep[pass] : 1;
    }
    return KIT_SUCCESS;
}

} // namespace

int GifInfo(const uint8_t *data, size_t size, KitFileInfo *info) {
    OpenGif f(data, size);
    if (!f.gif)
        return Failure(f.error);
    GifFileType *gif = f.gif;
    int frames = 0;
    // Stays -1 when the file has no loop block, which keeps that case apart from a stored count of
    // 0, meaning endless.
    int loop = -1;
    int width = 0;
    int height = 0;
    int bits = gif->SColorMap ? gif->SColorMap->BitsPerPixel : 8;
    for (;;) {
        GifRecordType type;
        // Leaving the loop on an error is not yet a failure: what was counted so far decides that
        // at the end.
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            break;
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR)
                break;
            if (frames == 0) {
                ScreenSize(gif, &width, &height);
                // The first frame's own colour map takes precedence over the screen's for the
                // reported depth.
                if (gif->Image.ColorMap)
                    bits = gif->Image.ColorMap->BitsPerPixel;
            }
            int codeSize;
            GifByteType *block;
            // Steps over the compressed data block by block without decoding it. The frame is
            // counted only after its last block, so one cut short is left out.
            if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
                break;
            while (block)
                if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
                    goto done;
            frames++;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType *block;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                break;
            // Has to be worked out before the loop below moves on, since block then points to the
            // next piece. The length of 11 is tested first so that the comparison stays inside the
            // block.
            const bool netscape = code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                                  std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    goto done;
                // The loop block holds its length, the number 1 and a 16-bit count, low byte
                // first: 3, 1, 5, 0 gives 5.
                if (netscape && block && block[0] >= 3 && block[1] == 1)
                    loop = block[2] | block[3] << 8;
            }
        } else {
            break;
        }
    }
done:
    // Later frames cut short still leave the frames before them usable.
    if (frames == 0)
        return Failure(gif->Error ? gif->Error : D_GIF_ERR_READ_FAILED);
    info->width = width;
    info->height = height;
    info->bitsPerPixel = bits;
    info->frameCount = frames;
    info->loopCount = loop;
    return KIT_SUCCESS;
}

int GifLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target) {
    OpenGif f(data, size);
    if (!f.gif)
        return Failure(f.error);
    GifFileType *gif = f.gif;
    Control control;
    const int found = NextFrame(gif, &control);
    if (found != 1)
        return found == 0 ? KIT_ERR_CORRUPT : found; // no frame at all
    const GifImageDesc &frame = gif->Image;
    // A frame's own colours replace the screen's. With neither map the indices have no meaning.
    const ColorMapObject *map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map)
        return KIT_ERR_CORRUPT;
    int width;
    int height;
    ScreenSize(gif, &width, &height);
    int status = BeginPixels(target, width, height, bitsPerPixel);
    if (status != KIT_SUCCESS)
        return status;
    // Three or four bytes per pixel, taken from the target after BeginPixels has set it up.
    const int step = target->bitsPerPixel / 8;
    // Outside the frame: the screen's background colour, or clear at 32 bits.
    if (step == 3 && gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType bg = gif->SColorMap->Colors[gif->SBackGroundColor];
        for (int y = 0; y < height; y++) {
            uint8_t *p = target->Row(y);
            for (int x = 0; x < width; x++, p += 3) {
                p[0] = bg.Blue;
                p[1] = bg.Green;
                p[2] = bg.Red;
            }
        }
    }
    Bytes line(size_t(frame.Width > 0 ? frame.Width : 1));
    // Rows are drawn as they are decoded, so an error part way leaves the earlier ones in the
    // target. Parts of the frame outside the screen are clipped here, whereas GifLoadFrames
    // refuses such a frame.
    return DecodeFrameRows(gif, line.data(), [&](int row, const uint8_t *indices) {
        const int y = frame.Top + row;
        if (y >= height)
            return;
        uint8_t *out = target->Row(y);
        for (int x = 0; x < frame.Width && frame.Left + x < width; x++) {
            const int index = indices[x];
            // Skipping the pixel lets the background filled in before show through.
            if (control.transparent && index == control.transparentIndex)
                continue;
            uint8_t *p = out + size_t(frame.Left + x) * size_t(step);
            // An index beyond the colour map is drawn black.
            const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
            p[0] = c.Blue;
            p[1] = c.Green;
            p[2] = c.Red;
            if (step == 4)
                p[3] = 255;
        }
    });
}

int GifLoadFrames(const uint8_t *data, size_t size, GifFrameList *out) {
    OpenGif f(data, size);
    if (!f.gif)
        return Failure(f.error);
    GifFileType *gif = f.gif;
    // The list is filled in place, so after an error it may hold the frames read so far, and only
    // a success makes it usable.
    out->frames.clear();
    ScreenSize(gif, &out->width, &out->height);
    out->background = 0;
    if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType bg = gif->SColorMap->Colors[gif->SBackGroundColor];
        out->background = uint32_t(bg.Red) << 16 | uint32_t(bg.Green) << 8 | bg.Blue;
    }
    uint64_t total = 0;
    for (;;) {
        // Made anew for each frame, so that transparency, disposal and delay do not carry over to
        // a frame without a control block.
        Control control;
        const int found = NextFrame(gif, &control);
        if (found < 0)
            return found;
        if (found == 0)
            break;
        // The size is fixed at the first frame and checked before any indices are allocated; later
        // frames are measured against it.
        if (out->frames.empty()) {
            // The screen may be left empty; the first frame gives it then.
            ScreenSize(gif, &out->width, &out->height);
            const int status = CheckSize(out->width, out->height);
            if (status != KIT_SUCCESS)
                return status;
        }
        if (out->frames.size() >= size_t(kGifMaxFrames))
            return KIT_ERR_TOO_LARGE;
        const GifImageDesc &desc = gif->Image;
        // Empty frames, frames reaching past the screen and undefined disposals are damage.
        if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0 ||
            desc.Left + desc.Width > out->width || desc.Top + desc.Height > out->height ||
            control.disposal > 3)
            return KIT_ERR_CORRUPT;
        const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || map->ColorCount <= 0)
            return KIT_ERR_CORRUPT;
        // Indices take one byte per pixel, so this is the memory of all frames together. It is
        // tested before the resize, which keeps many modest frames from adding up past the limit.
        total += uint64_t(desc.Width) * uint64_t(desc.Height);
        if (total > kKitMaxPixelBytes)
            return KIT_ERR_TOO_LARGE;
        out->frames.emplace_back();
        GifFrame &frame = out->frames.back();
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        frame.disposal = control.disposal;
        frame.delayMs = control.delayCs * 10;
        // Indices run from 0 to 255, so -1 matches no pixel.
        frame.transparentIndex = control.transparent ? control.transparentIndex : -1;
        // Fills all 256 entries, black beyond the map, so that any index byte can be looked up
        // without a range test.
        for (int i = 0; i < 256; i++) {
            const GifColorType c = i < map->ColorCount ? map->Colors[i] : GifColorType{0, 0, 0};
            frame.colours[i] = uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
        }
        frame.indices.resize(size_t(desc.Width) * size_t(desc.Height));
        Bytes line(size_t(desc.Width));
        const size_t stride = size_t(desc.Width);
        const int status = DecodeFrameRows(gif, line.data(), [&](int row, const uint8_t *indices) {
            // Rows arrive in file order but are stored by their place in the frame, so the stored
            // indices are no longer interlaced.
            std::memcpy(frame.indices.data() + size_t(row) * stride, indices, stride);
        });
        // One damaged frame fails the whole list, while GifInfo still reports the complete frames
        // before it.
        if (status != KIT_SUCCESS)
            return status;
    }
    return out->frames.empty() ? KIT_ERR_CORRUPT : KIT_SUCCESS;
}

namespace {

// Returning the full count tells giflib that everything was written.
int WriteBytes(GifFileType *gif, const GifByteType *bytes, int count) {
    auto *out = static_cast<Bytes *>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

} // namespace

int GifSave(const SourcePixels &src, Bytes *out) {
    // GIF stores both sides as 16-bit numbers.
    if (src.width > 65535 || src.height > 65535)
        return KIT_ERR_TOO_LARGE;
    Palette palette;
    BuildPalette(src, 8, &palette);
    // Finds the smallest power of two that holds the palette, since giflib accepts only such map
    // sizes: 5 colours need 3 bits and a map of 8. A single colour still gets 1 bit.
    int bits = 1;
    while ((1u << bits) < palette.colours.size())
        bits++;
    // Entries between the palette's end and the rounded-up map size stay black; no pixel refers to
    // them.
    GifColorType colours[256] = {};
    for (size_t i = 0; i < palette.colours.size(); i++)
        colours[i] = {GifByteType(palette.colours[i] >> 16), GifByteType(palette.colours[i] >> 8),
                      GifByteType(palette.colours[i])};
    ColorMapObject *map = GifMakeMapObject(1 << bits, colours);
    if (!map)
        return KIT_ERR_NO_MEMORY;
    out->clear();
    int error = 0;
    GifFileType *gif = EGifOpen(out, WriteBytes, &error);
    // The chain stops at the first failure, and a null gif is caught before it is used. The frame
    // passes no map of its own and so uses the screen's.
    bool ok = gif && EGifPutScreenDesc(gif, src.width, src.height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, src.width, src.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < src.height; y++)
        ok = EGifPutLine(gif, palette.indices.data() + size_t(y) * size_t(src.width), src.width) == GIF_OK;
    // Closing writes the trailer and frees giflib's state, so it is done even after an earlier
    // failure, and its own failure counts as well.
    if (gif && EGifCloseFile(gif, &error) == GIF_ERROR)
        ok = false;
    // giflib took its own copy of the map for the screen, so this one is still ours to free, on
    // success and failure alike.
    GifFreeMapObject(map);
    return ok ? KIT_SUCCESS : KIT_ERR_NO_MEMORY;
}

} // namespace plat::imaging
