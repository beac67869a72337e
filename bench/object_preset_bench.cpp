// Storing a canvas picture as a clip-art preset (the picture loaded, fitted into the 59 x 56
// thumbnail over its backdrop, read back, the slot and its sounds written) against, in the same
// iterations, a 14,216-byte write into a file of the library's size plus one resample of the
// same picture to 59 x 56 through the imaging kit. Goal: at most 3 times.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/headless_layer.h"
#include "bench/same_run.h"
#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "core/files/image_file.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "platform/imaging/imaging.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"
#include "render/engine.h"
#include "tests/bmp_writer.h"

namespace {

// Times StoreObjectAsClipArtShader on an object built in a temporary program folder. ClipArtBench
// makes the folder, the library file and the object, points the globals at them, and undoes this
// when it goes out of scope. BM_StoreClipArtPreset goes on only if the fixture is ready, loads the
// same picture for the yardstick and hands RunAgainst three callables: a fresh bitmap copy, the
// store, and the write with its resample. The store and the write share one slot counter.
constexpr int kPictureW = 640, kPictureH = 320;
// 59 x 56 x 4 is 13,216 bytes; the 1000 added makes 14,216.
constexpr size_t kSlotWriteBytes = 1000 + size_t{kPresetThumbWidth} * kPresetThumbHeight * 4; // 14,216

// A program folder with an empty clip-art library, the thumbnail backdrop and a picture, and a
// picture object on a block of its own as the canvas's dragged object.
struct ClipArtBench {
    std::string folder, here, picture;
    HGLOBAL object = 0;
    // Set on the constructor's last line, so an early return leaves it false; the destructor still
    // runs then and checks what was reached.
    bool ready = false;

    ClipArtBench() {
        EnsureHeadlessLayer();
        DisplayDepth = {32, 4};
        if (RenderEngineState != 2) {
            if (StartRenderEngine() != 0)
                return;
            // The engine outlives the fixture, which may be built more than once in a run, and is
            // freed at process exit, after the sounds of EngineCharRecord.
            std::atexit([] {
                FreeCharAttrSounds(&EngineCharRecord);
                FreeRenderEngine();
            });
        }
        std::string pattern = "/tmp/tavirex_objpreset_XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        std::filesystem::create_directories(folder + "/SYS");
        std::filesystem::create_directories(folder + "/MENU/COLR");
        if (!WritePatternBmp(folder + "/MENU/COLR/BACK2.BMP", kPresetThumbWidth, kPresetThumbHeight, 3))
            return;
        picture = folder + "/PICTURE.BMP";
        if (!WritePatternBmp(picture, kPictureW, kPictureH, 7))
            return;
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd) || chdir(folder.c_str()) != 0)
            return;
        // Filled only once the chdir has worked, so a non-empty value tells the destructor there
        // is a folder to go back to.
        here = cwd;
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        SetMenuResourceFolder((folder + "/MENU/").c_str());
        ClipArtLibraryPath[0] = 0;
        SetDefaultClipArtShaderPath();
        FILE *f = std::fopen((folder + "/SYS/KELMORA.SHI").c_str(), "wb");
        if (!f)
            return;
        WriteEmptyShaderLibrary(kShaderClipArt, 0, f);
        std::fclose(f);
        object = AllocRecordBlock<ObjectRecord>();
        {
            LockedBlock<ObjectRecord> o(object);
            if (!o)
                return;
            o->kind = ObjectImage;
            o->groupMask = 1;
            o->width = 200;
            o->height = 100;
            // Runs before the path, crop and bevel are set, so that it cannot overwrite them.
            InitImageObjectParams(&o->data.image);
            std::snprintf(o->data.image.fill.path, sizeof o->data.image.fill.path, "%s", picture.c_str());
            // The crop's far edges are the picture's own size; 640 x 320 and the object's 200 x
            // 100 are both 2:1.
            o->data.image.fill.cropRight = kPictureW;
            o->data.image.fill.cropBottom = kPictureH;
            o->data.image.bevel.width = 20;
        }
        ObjectDragObject = object;
        ready = true;
    }
    ~ClipArtBench() {
        // Cleared before the block is freed, so the global keeps no dead handle.
        ObjectDragObject = 0;
        if (object)
            GlobalFree(object);
        SetMenuResourceFolder("");
        ClipArtLibraryPath[0] = 0;
        // The working folder is left before remove_all deletes it.
        if (!here.empty() && chdir(here.c_str()) != 0)
            std::perror("chdir");
        ForgetProgramFoldersForTests();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
};

void BM_StoreClipArtPreset(benchmark::State &state) {
    ClipArtBench bench;
    if (!bench.ready) {
        state.SkipWithError("clip-art library not set up");
        return;
    }
    // The yardstick's picture: loaded once; each iteration resamples a fresh copy.
    ImageRecord loaded;
    ResetImageRecord(&loaded);
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", bench.picture.c_str());
    if (!LoadImageFile(0, path, &loaded, ImageLookupPicture)) {
        FreeImageRecord(&loaded);
        state.SkipWithError("picture not loaded");
        return;
    }
    const std::string target = bench.folder + "/YARDSTICK.BIN";
    {
        // Written at full size beforehand, so the file exists for the "r+b" open, which needs that
        // and does not truncate.
        std::vector<uint8_t> whole(ShaderFileBytes(kShaderClipArt), 0);
        FILE *f = std::fopen(target.c_str(), "wb");
        if (!f || std::fwrite(whole.data(), 1, whole.size(), f) != whole.size()) {
            if (f)
                std::fclose(f);
            FreeImageRecord(&loaded);
            state.SkipWithError("yardstick file not written");
            return;
        }
        std::fclose(f);
    }
    const std::vector<uint8_t> slotBytes(kSlotWriteBytes, 5);
    KitBitmap work{};
    int slot = 0;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            // The resample changes work itself. Without a new copy, the second iteration would
            // start from a 59 x 56 bitmap instead of the loaded picture.
            L_FreeBitmap(&work);
            work = KitBitmap{};
            L_CopyBitmap(&work, &loaded.bitmap);
        },
        [&] {
            StoreObjectAsClipArtShader(0, slot);
            // Slots run from 0 to 499, then start again at 0.
            slot = (slot + 1) % 500;
        },
        [&] {
            if (FILE *f = std::fopen(target.c_str(), "r+b")) {
                // Slot 2, for example, starts 2 x 14,216 = 28,432 bytes after the header.
                std::fseek(f, long(ShaderHeaderBytes(kShaderClipArt)) + long(slot) * long(kSlotWriteBytes),
                           SEEK_SET);
                std::fwrite(slotBytes.data(), 1, slotBytes.size(), f);
                std::fclose(f);
            }
            L_ResampleBitmap(&work, kPresetThumbWidth, kPresetThumbHeight);
        });
    L_FreeBitmap(&work);
    FreeImageRecord(&loaded);
    state.counters["ratio_to_write_and_resample"] = totals.Ratio();
}
BENCHMARK(BM_StoreClipArtPreset)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
