// The seven preset library kinds, described once: every per-kind library operation and
// command is a thin call into the shared code through this table. Internal to presets/.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/types.h"

enum ShaderKind : int {
    kShaderClipArt,
    kShaderColor,
    kShaderFont,
    kShaderShape,
    kShaderTexture,
    kShaderBackground,
    kShaderVideo,
    kShaderKindCount
};

struct ShaderKindInfo {
    const char *word;           // the kind word of the header texts: "Clip Art", "Color", ...
    size_t recordBytes;         // 1000, 72, 1260, 1000, 308, 308, 1000
    int thumbWidth;             // 59 or 44
    int thumbHeight;            // 56, 44 or 45
    size_t slotBytes;           // record, poster path, thumbnail, placement
    const char *extension;      // "SHI", ...
    const char *soundExtension; // "SNI", ...; null for the kinds without effect sounds
    bool countField;            // the u32 slot count after the header text (not Shape)
    const char *defaultName;    // "KELMORA.SHI", ...
    char *currentPath;          // the kind's current library path (256 characters)
    bool newReplacesExtension;  // New puts the kind's own extension on the chosen name
    // The header texts, "KELMORA %s Clip Art Shader File" and "KELMORA %s Clip Art Sound File"
    // (null for the kinds without a sound file).
    const char *headerFormat;
    const char *soundHeaderFormat;
    // The record offset of the path a read re-homes (504 or 52; -1 none) and the document's
    // folder it is looked for in.
    int rehomeOffset;
    const char *(*rehomeFolder)();
    // What a read releases in the caller's record first: 0 nothing, 1 an object, 2 a character.
    int frees;
    // The record offset of the EffectSet whose sound names the sound file keeps (-1 none).
    int effectsOffset;
    // Stored with the group mask word (+2) set to 1; a 256-byte poster path after the record
    // (video); four i32 placement values after the thumbnail (background).
    bool groupWord;
    bool posterPath;
    bool placement;
    // The empty slot's thumbnail: "COLR\\BACK2.BMP", "COLR\\BACK1.BMP" or "COLR\\BACK3.BMP".
    const char *blankPicture;
};

const ShaderKindInfo &ShaderKindOf(ShaderKind kind);
// 260, or 256 for the shape library.
size_t ShaderHeaderBytes(ShaderKind kind);
size_t ShaderFileBytes(ShaderKind kind);
// Where a slot's thumbnail starts inside the slot (after the record and a video's poster path).
size_t ShaderThumbnailOffset(ShaderKind kind);
// out (256 bytes) := the library path with the kind's sound extension; false when the kind has
// no sound file or the path has no room.
bool ShaderSoundPath(ShaderKind kind, const char *libraryPath, char *out);
// An empty library of the kind into stream (open for writing at its start), with its sound
// companion beside the kind's current path.
void WriteEmptyShaderLibrary(ShaderKind kind, HWND window, FILE *stream);
// 1 when path is a library of the kind: its header text and its length; 0 otherwise.
int IsShaderLibraryFile(ShaderKind kind, const char *path);
