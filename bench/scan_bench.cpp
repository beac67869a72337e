// A 300 dpi colour page of SANE's test backend scanned and saved as JPEG through the kit's
// acquisition and the program's picture save, against the same page read with SANE alone
// and encoded with libjpeg-turbo into a file, in the same iterations. "ratio_to_library" is
// kit time / library time; the goal is at most 1.3.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <sane/sane.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/headless_layer.h"
#include "bench/same_run.h"
#include "core/files/image_file.h"
#include "platform/imaging/imaging.h"
#include "tests/sane_test_config.h"

namespace {

// Before any SANE call of this process.
const std::string &kSaneFolder = UseSaneTestBackend();

// The page: a colour pattern over the backend's 80 x 100 mm at 300 dpi (945 x 1181 pixels).
const std::vector<const char *> &PageOptions() {
    // Built once, on the first call. The list is flat, a name then its value, and the extra pairs
    // come last so that, for a name set twice in order, the later value stands. It holds only
    // pointers to string literals for the extras, so nothing has to be freed.
    static const std::vector<const char *> options = [] {
        std::vector<const char *> o(std::begin(kSaneTestPageOptions), std::end(kSaneTestPageOptions));
        for (const char *extra :
             {"source", "Flatbed", "mode", "Color", "test-picture", "Color pattern", "resolution", "300"})
            o.push_back(extra);
        return o;
    }();
    return options;
}

std::string TempPath(const char *name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// The callback BM_ScanPageToJpeg hands to L_TwainAcquireExt, with the file path travelling as the
// untyped last argument. It frees the page once saved, so repeated iterations do not pile up
// full-page bitmaps.
int SaveAsJpeg(KitBitmap *bitmap, void *path) {
    SaveBitmapImageFile(static_cast<char *>(path), bitmap);
    L_FreeBitmap(bitmap);
    return 1;
}

// The library's side: the same options set through SANE, the page read whole, encoded from
// its RGB rows at the kit's quality into a file.
SANE_Int Option(SANE_Handle h, const char *name) {
    // The search starts at 1 because SANE reserves option 0 for the number of options. A null
    // descriptor marks the end of the list and gives -1.
    for (SANE_Int i = 1;; i++) {
        const SANE_Option_Descriptor *o = sane_get_option_descriptor(h, i);
        if (!o)
            return -1;
        // Some descriptors, such as group headings, may have no name, hence the null test before
        // strcmp.
        if (o->name && std::strcmp(o->name, name) == 0)
            return i;
    }
}

// True only when the page arrived complete and the output file could be opened. Once the device is
// open, every path runs down to sane_cancel and sane_close.
bool ScanWithSaneAndLibjpeg(const std::string &path) {
    SANE_Handle h = nullptr;
    if (sane_open("test:0", &h) != SANE_STATUS_GOOD)
        return false;
    const std::vector<const char *> &o = PageOptions();
    // Options are set in list order, since setting one, such as the mode, can make others active
    // or inactive.
    for (size_t i = 0; i + 1 < o.size(); i += 2) {
        const SANE_Int index = Option(h, o[i]);
        const SANE_Option_Descriptor *d = index > 0 ? sane_get_option_descriptor(h, index) : nullptr;
        // A name the backend lacks (index -1) or an option inactive at this moment is passed over
        // and does not fail the scan.
        if (!d || !SANE_OPTION_IS_ACTIVE(d->cap))
            continue;
        if (d->type == SANE_TYPE_STRING) {
            // SANE exchanges strings through a buffer of the option's declared size, so the value
            // is copied into one that long, cut if needed and still terminated.
            std::vector<char> text(size_t(d->size), 0);
            std::snprintf(text.data(), text.size(), "%s", o[i + 1]);
            sane_control_option(h, index, SANE_ACTION_SET_VALUE, text.data(), nullptr);
        } else {
            // SANE_FIX makes a 16.16 fixed-point word: "300" becomes 300 * 65536 = 19660800. Other
            // types take the plain integer.
            SANE_Word w =
                d->type == SANE_TYPE_FIXED ? SANE_FIX(std::atof(o[i + 1])) : SANE_Word(std::atoi(o[i + 1]));
            sane_control_option(h, index, SANE_ACTION_SET_VALUE, &w, nullptr);
        }
    }
    bool ok = false;
    SANE_Parameters p{};
    // The parameters are asked for after sane_start, when SANE guarantees they are exact. A line
    // count of -1 means unknown, and the buffer below needs a real one.
    if (sane_start(h) == SANE_STATUS_GOOD && sane_get_parameters(h, &p) == SANE_STATUS_GOOD &&
        p.format == SANE_FRAME_RGB && p.depth == 8 && p.lines > 0) {
        std::vector<uint8_t> page(size_t(p.bytes_per_line) * size_t(p.lines));
        size_t got = 0;
        SANE_Int n = 0;
        SANE_Status s;
        // Each read asks for at most 256 KiB and never for more than the space left, so got cannot
        // pass the page size. 945 x 1181 pixels at 3 bytes are 3,348,135 bytes, at least 13 reads.
        // The loop ends on end of file, on an error or with a full buffer.
        while ((s = sane_read(h, page.data() + got, SANE_Int(std::min<size_t>(page.size() - got, 256 * 1024)),
                              &n)) == SANE_STATUS_GOOD &&
               got < page.size())
            got += size_t(n);
        if (FILE *f = std::fopen(path.c_str(), "wb")) {
            jpeg_compress_struct c{};
            jpeg_error_mgr err{};
            // The error manager has to be in place before jpeg_create_compress, which may already
            // report through it.
            c.err = jpeg_std_error(&err);
            jpeg_create_compress(&c);
            jpeg_stdio_dest(&c, f);
            c.image_width = JDIMENSION(p.pixels_per_line);
            c.image_height = JDIMENSION(p.lines);
            c.input_components = 3;
            c.in_color_space = JCS_RGB;
            // jpeg_set_defaults reads in_color_space, so that is set above, and it resets the
            // quantisation tables, so the quality comes after it.
            jpeg_set_defaults(&c);
            jpeg_set_quality(&c, 95, TRUE);
            jpeg_start_compress(&c, TRUE);
            while (c.next_scanline < c.image_height) {
                // Rows are found by bytes_per_line, not width * 3, so padding at a row's end would
                // do no harm. jpeg_write_scanlines advances next_scanline, which drives the loop.
                JSAMPROW row = page.data() + size_t(c.next_scanline) * size_t(p.bytes_per_line);
                jpeg_write_scanlines(&c, &row, 1);
            }
            // Finishing flushes the last compressed bytes to f, so it must precede fclose.
            jpeg_finish_compress(&c);
            jpeg_destroy_compress(&c);
            std::fclose(f);
            // A short page is still encoded, but reported as a failure.
            ok = got == page.size();
        }
    }
    sane_cancel(h);
    sane_close(h);
    return ok;
}

void BM_ScanPageToJpeg(benchmark::State &state) {
    EnsureHeadlessLayer();
    // The count passed is of name and value pairs, hence half the list's length.
    TwainTestSetOptions(PageOptions().data(), int(PageOptions().size() / 2));
    ImageFileFormat = ImageFormatJpeg;
    const std::string ours = TempPath("tavirex_scan_bench_kit.JPG");
    const std::string theirs = TempPath("tavirex_scan_bench_lib.jpg");
    char path[256];
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            // The callback takes a writable char pointer, so the path is copied into a local
            // buffer, afresh for each iteration.
            std::snprintf(path, sizeof path, "%s", ours.c_str());
            KitBitmap bitmap{};
            if (L_TwainAcquireExt(0, &bitmap, 3, SaveAsJpeg, path) != KIT_SUCCESS)
                state.SkipWithError("the kit's scan failed");
        },
        [&] {
            if (!ScanWithSaneAndLibjpeg(theirs))
                state.SkipWithError("the library's scan failed");
        });
    state.counters["ratio_to_library"] = totals.Ratio();
    TwainTestSetOptions(nullptr, 0);
    // With an error_code, remove does not throw when a failed scan left no file.
    std::error_code ec;
    std::filesystem::remove(ours, ec);
    std::filesystem::remove(theirs, ec);
}
// Manual time is needed because RunAgainst reports only the operation through SetIterationTime;
// otherwise the yardstick would count too.
BENCHMARK(BM_ScanPageToJpeg)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
