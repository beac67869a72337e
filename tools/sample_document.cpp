// A developer's tool: writes a sample document (three pages unless told) into a folder, for
// looking at the canvas by hand. Each page has a picture background, two lines of text, both
// kinds of shape, a picture and a video with a poster; the pictures are written beside it.
// The two text lines are in group 1, the two shapes in group 2, the rest in no group.
//
//   sample_document <folder> [name] [pages] [timed|still|animated|showcase|links] [WxH] [file]
//
// DEFAULT.EDT, 3 pages and a 640 x 480 page by default.
//
// With "timed" every page in play waits 2 seconds, plays its active effect with a 1 kHz tone
// (SAMPLE_TONE.WAV, 3 seconds) and waits 2 seconds more; the tone is also the first page's
// background sound. With "animated" the pictures play an in-effect when their page is
// entered, so a picture file of several frames (the last argument names one) animates.
// With "showcase" (three pages or more, each waiting 2 seconds) page 1 comes in with a
// cross-fade and the tone and leaves by transition -5, page 2 comes in through mask picture
// 5 and plays the clip the last argument names (in-effect 0, out-effect 3), and page 3 is a
// counter from 0:00:05 down, drawn on the page.
// With "links" page 1 is a menu of click actions (next page, go to page 3, page 2 played over
// it, the steps of a group of three boxes, exit) and every other page has a line that goes back
// to page 1.
//
// Started with the folder the program opens at start-up (build/Tavirex/EDIT), the program
// shows the first page of the sample when it starts.
#include <fcntl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/files/image_file.h"
#include "core/settings/config.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/folders.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "render/engine.h"
#include "tools/sample_objects.h"

namespace {

// A w x h picture of rgb(x, y) (0x00RRGGBB) as a BMP file.
bool WritePicture(const std::string &path, int w, int h, uint32_t (*rgb)(int, int, int), int tone) {
    KitBitmap b{};
    b.structSize = sizeof b;
    b.width = w;
    b.height = h;
    b.bitsPerPixel = 24;
    b.bytesPerLine = (w * 3 + 3) & ~3;
    b.viewPerspective = KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    b.flags = KIT_BITMAP_ALLOCATED;
    b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(b.bytesPerLine) * h);
    auto *p = static_cast<uint8_t *>(GlobalLock(b.pixels));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, y, tone);
            uint8_t *d = p + size_t(y) * b.bytesPerLine + x * 3;
            d[0] = uint8_t(c);
            d[1] = uint8_t(c >> 8);
            d[2] = uint8_t(c >> 16);
        }
    GlobalUnlock(b.pixels);
    const int rc = L_SaveBitmap(path.c_str(), &b, FILE_BMP, 24, 0);
    L_FreeBitmap(&b);
    return rc == KIT_SUCCESS;
}

// A soft vertical gradient, tinted by tone.
uint32_t Sky(int x, int y, int tone) {
    const int r = 20 + tone * 30 + x / 8, g = 40 + y / 3, b = 120 + y / 2;
    return uint32_t(std::min(r, 255)) << 16 | uint32_t(std::min(g, 255)) << 8 | uint32_t(std::min(b, 255));
}

// Diagonal stripes.
// A line of text that runs a click action, framed while the pointer is over it. Its in-effect
// -1 arms the page's click actions without drawing an effect.
HGLOBAL NewLinkLine(const char *text, int y, int16_t action) {
    HGLOBAL line = NewSampleTextLine(text, 40, y, 26, RGB(255, 255, 255), 0);
    LockedBlock<ObjectRecord> o(line);
    o->effects.in.code = -1;
    o->link.focus.dType = 1;
    o->link.up.uType = action;
    return line;
}

// The menu page: its links head first, then the three boxes of group 3.
std::vector<HGLOBAL> LinkMenuChain() {
    constexpr uint16_t kGroup = 1 << 3;
    std::vector<HGLOBAL> chain{NewSampleTextLine("Click actions", 40, 50, 40, RGB(250, 250, 60), 0)};
    struct Row {
        const char *text;
        int16_t action;
        int page;
        uint8_t dir, visib, count, hop;
        int move;
    };
    const Row rows[] = {
        {"Next page", LinkNextPage, 0, 0, 0, 0, 0, 0},
        {"Go to page 3", LinkGotoPage, 3, 0, 0, 0, 0, 0},
        {"Play page 2 over this one", LinkPlayObject, 2, 0, 0, 0, 0, 0},
        {"Next box of the group", LinkGroup, 0, 3, 0, 0, 0, 0},
        {"Show the group", LinkGroup, 0, 6, 0, 0, 0, 0},
        {"Hide the group", LinkGroup, 0, 6, 1, 0, 0, 0},
        {"Blink the group", LinkGroup, 0, 7, 0, 2, 1, 0},
        {"Move the group along", LinkGroup, 0, 8, 0, 3, 0, 30},
        {"Exit", LinkExit, 0, 0, 0, 0, 0, 0},
    };
    int y = 100;
    for (const Row &row : rows) {
        HGLOBAL line = NewLinkLine(row.text, y, row.action);
        LockedBlock<ObjectRecord> o(line);
        o->link.up.pageNum = row.page;
        if (row.action == LinkGroup) {
            o->link.up.cmd = 1; // steps its own group
            o->link.up.grp = static_cast<int16_t>(kGroup);
            o->link.up.Total = 3;
            o->link.up.Dir = row.dir;
            o->link.up.visib = row.visib;
            o->link.up.DirVal = row.count;
            o->link.down.grpStart = 1;
            o->link.down.grpEnd = 3;
            o->link.down.grpHop = row.hop;
            o->link.down.moveX = row.move;
        }
        chain.push_back(line);
        y += 38;
    }
    const COLORREF colours[] = {RGB(220, 60, 60), RGB(60, 200, 80), RGB(70, 90, 230)};
    for (int i = 0; i < 3; ++i) {
        HGLOBAL box = NewSampleShape(ObjectShapeA, 420 + i * 60, 200 + i * 40, 90, 70, colours[i]);
        LockedBlock<ObjectRecord> o(box);
        o->groupMask = kGroup;
        chain.push_back(box);
    }
    return chain;
}

uint32_t Stripes(int x, int y, int) {
    return ((x + y) / 8) % 2 ? 0xE0A020u : 0x803010u;
}

HGLOBAL NewPicture(const std::string &path, int x, int y, int w, int h) {
    HGLOBAL block = NewSampleObject(ObjectImage, x, y, w, h);
    LockedBlock<ObjectRecord> o(block);
    InitImageObjectParams(&o->data.image);
    std::snprintf(o->data.image.fill.path, sizeof o->data.image.fill.path, "%s", path.c_str());
    o->data.image.fill.cropRight = 63;
    o->data.image.fill.cropBottom = 47;
    return block;
}

// A 16-bit mono PCM WAV file of a 1 kHz tone at 22050 Hz.
bool WriteTone(const std::string &path, int seconds) {
    const uint32_t rate = 22050, samples = rate * uint32_t(seconds), dataBytes = samples * 2;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        const double phase = 2.0 * 3.14159265358979 * 1000.0 * double(i) / double(rate);
        u16(uint16_t(int16_t(12000.0 * std::sin(phase))));
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [name] [pages] [timed]\n", argv[0]);
        return 2;
    }
    // The pictures are named by absolute paths, so the document finds them from anywhere.
    std::error_code error;
    const std::string folder = std::filesystem::absolute(argv[1], error).string();
    std::filesystem::create_directories(folder, error);
    const std::string path = folder + "/" + (argc > 2 ? argv[2] : "DEFAULT.EDT");
    const int pages = argc > 3 ? std::atoi(argv[3]) : 3;
    const bool timed = argc > 4 && std::strcmp(argv[4], "timed") == 0;
    if (pages < 1 || pages > 999) {
        std::fprintf(stderr, "pages: 1 to 999\n");
        return 2;
    }
    TestOptions options;
    options.mode = {1024, 768, 32};
    TestStartHeadless(options);
    DisplayDepth = {32, 4};
    CreateSolidPatternBrushes();
    if (argc > 5) {
        int w = 0, h = 0;
        if (std::sscanf(argv[5], "%dx%d", &w, &h) != 2 || w < 64 || h < 48 || w > 4096 || h > 4096) {
            std::fprintf(stderr, "page size: WxH, 64x48 to 4096x4096\n");
            return 2;
        }
        PageSize = {w, h};
    }
    if (StartRenderEngine() != 0) {
        std::fprintf(stderr, "the render engine did not start\n");
        return 1;
    }
    BuildDefaultProgramConfig();
    DocumentSettings = ProgramConfig.document;
    CopyEffectSetSounds(&DocumentSettings.defaultPage.effects, &ProgramConfig.document.defaultPage.effects);
    InitDocPlaySettings(&DocumentPlaySettings);

    const bool animated = argc > 4 && std::strcmp(argv[4], "animated") == 0;
    const bool showcase = argc > 4 && std::strcmp(argv[4], "showcase") == 0;
    const bool links = argc > 4 && std::strcmp(argv[4], "links") == 0;
    const std::string named = argc > 6 ? std::filesystem::absolute(argv[6], error).string() : "";
    const std::string picture = animated && !named.empty() ? named : folder + "/SAMPLE_PICTURE.BMP";
    if (picture != named && !WritePicture(picture, 64, 48, Stripes, 0)) {
        std::fprintf(stderr, "cannot write %s\n", picture.c_str());
        return 1;
    }
    const std::string tone = folder + "/SAMPLE_TONE.WAV";
    if ((timed || showcase) && !WriteTone(tone, 3)) {
        std::fprintf(stderr, "cannot write %s\n", tone.c_str());
        return 1;
    }
    // The page store shares a page's background sound name and leaves it to its owner.
    SoundRecord firstBackground{};
    const char *titles[] = {"Page one", "Second page", "Third and last"};
    for (int n = 0; n < pages; ++n) {
        const int look = n % 3;
        const std::string background = folder + "/SAMPLE_BACK" + std::to_string(look + 1) + ".BMP";
        if (n < 3 && !WritePicture(background, 320, 240, Sky, n)) {
            std::fprintf(stderr, "cannot write %s\n", background.c_str());
            return 1;
        }
        PageRecord page;
        InitPageRecord(&page);
        std::snprintf(page.background.path, sizeof page.background.path, "%s", background.c_str());
        // Head first: the head is drawn last, on top.
        const std::string title = pages == 3 ? titles[n] : "Page " + std::to_string(n + 1);
        std::vector<HGLOBAL> chain{
            NewSampleTextLine(title.c_str(), 40, 40, 56, RGB(250, 250, 60), 0),
            NewSampleTextLine("Orvane Tavirex", 60, 400, 32, RGB(255, 255, 255), look == 1 ? 1 : 0),
            NewPicture(picture, 380 - look * 40, 160, 160, 120),
            NewSampleShape(ObjectShapeA, 40, 160 + look * 20, 180, 120, RGB(30, 200, 90)),
            NewSampleShape(ObjectShapeB, 240, 250, 130, 100, RGB(40, 40, 220)),
            NewSampleVideoWithPoster(450, 320, 160, 120)};
        const uint16_t groups[] = {1 << 1, 1 << 1, 1, 1 << 2, 1 << 2, 1};
        for (size_t i = 0; i < chain.size(); ++i) {
            LockedBlock<ObjectRecord> object(chain[i]);
            object->groupMask = groups[i];
        }
        if (links && n == 0) {
            for (HGLOBAL h : chain)
                FreeObjectChain(h);
            chain = LinkMenuChain();
        } else if (links) {
            chain.insert(chain.begin(), NewLinkLine("Back to page 1", 90, LinkGotoPage));
            LockedBlock<ObjectRecord> back(chain.front());
            back->link.up.pageNum = 1;
        }
        if (animated) {
            LockedBlock<ObjectRecord> object(chain[2]);
            object->effects.in.code = 50;
            object->effects.in.speed = 5;
        }
        LinkChainInOrder(chain);
        page.objectHead = chain.front();
        if (showcase) {
            page.timing[0].mode = TimingDefine;
            page.timing[0].value = 20;
            if (n == 0) {
                page.effects.in.code = 2;
                page.effects.in.speed = 5;
                SetSoundSlotFileName(&page.effects.in.sound, tone.c_str());
                page.effects.in.sound.repeat = 1; // once, as the sound dialog sets it
                page.effects.out.code = -5;
                page.effects.out.speed = 5;
            } else if (n == 1) {
                page.effects.in.code = 5;
                page.effects.in.speed = 5;
                LockedBlock<ObjectRecord> video(chain[5]);
                if (!named.empty())
                    std::snprintf(video->data.video.path, sizeof video->data.video.path, "%s", named.c_str());
                video->effects.in.code = 0;
                video->effects.out.code = 3;
                video->effects.out.speed = 5;
            } else if (n == 2) {
                EffectTimingRecord &t = page.timing[0];
                t.mode = TimingTimer;
                t.kind = TimerCountDownS;
                t.value = ':';
                t.startTime[2] = 5;
                t.show = 1;
                t.x = 250;
                t.y = 300;
                InitCharFormatDefaults(&t.displayFormat);
                t.displayFormat.font.lfHeight = -72;
                t.displayFormat.font.lfWeight = 700;
                std::strcpy(t.displayFormat.font.lfFaceName, "Liberation Sans");
                t.displayFormat.face.fill.color.stops[0].color = RGB(255, 255, 255);
            }
        }
        if (timed) {
            for (int phase : {0, 1}) {
                page.timing[phase].mode = TimingDefine;
                page.timing[phase].value = 20;
            }
            page.effects.active.code = 2;
            page.effects.active.speed = 5;
            page.effects.active.repeat = 1;
            SetSoundSlotFileName(&page.effects.active.sound, tone.c_str());
            page.effects.active.sound.repeat = 1;
            if (n == 0) {
                SetSoundSlotFileName(&page.backgroundSound, tone.c_str());
                page.backgroundSound.loaded = BackgroundSoundStart;
                std::snprintf(page.backgroundSoundName, sizeof page.backgroundSoundName, "%s", tone.c_str());
                firstBackground = page.backgroundSound;
            }
        }
        // The strip shows each page by its thumbnail, as a document saved by the program has.
        RenderPageThumbnail(&page);
        PageListAppend(&PageStore, &page);
        FreePageContents(&page);
    }
    CurrentPageNumber = 1;
    PageModified = 0;
    const int fd = _open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0 || WriteDocumentFile(fd) != 1) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    _close(fd);
    std::printf("%s: %d pages\n", path.c_str(), GetPageCount());
    PageListClear(&PageStore);
    FreeSound(&firstBackground);
    FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
    FreeRenderEngine();
    DeleteSolidPatternBrushes();
    TestStop();
    return 0;
}
