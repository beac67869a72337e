// The clip-art, shape and video presets: thumbnails of stored pictures (fit and bevel), applies
// into the picture, shape, colour and video panels, video copies with their own poster files,
// the video strip's drop of a text object, and shapes stored from the shape panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "media/media.h"
#include "panels/picture_panel.h"
#include "platform/lifecycle.h"
#include "presets/preset_strip.h"
#include "presets/thumbnail_surface.h"
#include "tests/presets/color_font_fixture.h"

namespace {

// Exercises storing a record in a library slot, reading it back as a record plus thumbnail, and
// applying it to a panel's working record. The panels, the drag state and the strip communicate
// through globals, so a test fills those globals, calls one store or apply, and compares the
// globals or the slot afterwards. The fixture creates empty libraries, saves the globals it
// overwrites and puts them back. Records hold global memory handles and are copied as plain
// structs, so at any time one copy of a handle must count as its owner, or the block is freed
// twice.
constexpr int kW = kPresetThumbWidth, kH = kPresetThumbHeight;
// One flat colour makes the expected thumbnail independent of how the picture is resampled: a
// pixel inside the fitted rectangle has exactly this value, and a drawn bevel shows as any other
// value.
constexpr uint32_t kSolid = 0x00C03020; // the test picture's one colour
constexpr uint32_t kPoster = 0x0020A0E0;

using Thumbnail = std::vector<uint32_t>;

// Adds the three object libraries, a picture, a video file and a live video strip window to the
// base fixture. Objects made through Object() are released in TearDown, while records filled by a
// slot read belong to the test that read them.
class ObjectPresetTest : public ColorFontStripTest {
  protected:
    void SetUp() override {
        ColorFontStripTest::SetUp();
        // The libraries have to exist before the default paths are selected below, since the
        // stores and reads of the tests go through those paths.
        for (ShaderKind kind : {kShaderClipArt, kShaderShape, kShaderVideo})
            CreateLibrary(kind);
        SetDefaultClipArtShaderPath();
        SetDefaultShapeShaderPath();
        SetDefaultVideoShaderPath();
        ASSERT_TRUE(WriteBmp24(folder_ + "/CLIP/SOLID.BMP", 16, 8, [](int, int) { return kSolid; }));
        // The same file is named twice: folder_ with forward slashes for writing it here, and the
        // program folder with backslashes for the path kept in a record.
        picture_ = std::string(GetProgramFolder()) + "\\CLIP\\SOLID.BMP";
        // A video file need only exist for a stored path to be kept.
        WriteAll(folder_ + "/VIDEO/CLIP.AVI", std::vector<uint8_t>(64, 7));
        video_ = std::string(GetProgramFolder()) + "\\VIDEO\\CLIP.AVI";
        std::memcpy(savedShapeSetPath_, ShapeSetPath, sizeof savedShapeSetPath_);
        // These are plain struct copies, so the saved records still refer to the same memory
        // blocks as the globals. They are taken before the records are cleared.
        savedImage_ = ImgePanelRecords[0];
        savedParams_ = ImgePanelWorkParams;
        savedVideo_ = VideoWndWorkRecord;
        savedDefault_ = ShapePanelRecords[2];
        savedReleased_ = ShapePanel.released;
        // Clearing the records drops their handles without freeing them. TearDown frees whatever
        // the test left in these globals, and without this step it would free blocks that the
        // saved copies bring back.
        std::memset(&ImgePanelRecords[0], 0, sizeof(ObjectRecord));
        std::memset(&VideoWndWorkRecord, 0, sizeof VideoWndWorkRecord);
        std::memset(&ShapePanelRecords[2], 0, sizeof(ObjectRecord));
        RegisterVshdWnd(PlatInstance());
        // The window class must be registered before a window can be created from it. The strip is
        // looked up after that, and the drop helper posts its cell id into this state.
        PanelWindows[kPanelVshdWnd] = CreateVshdWnd(PlatInstance(), main_);
        ASSERT_NE(PanelWindows[kPanelVshdWnd], HWND(0));
        videoStrip_ = FindPresetStrip(kRBEditVideos);
        ASSERT_NE(videoStrip_, nullptr);
    }
    void TearDown() override {
        // The inner scope ends the lock before GlobalFree releases the block. The data the record
        // refers to goes first, because its handles can be read only while the block still exists.
        for (HGLOBAL h : handles_) {
            {
                LockedBlock<ObjectRecord> o(h);
                FreeObjectRecordData(o.get());
            }
            GlobalFree(h);
        }
        // What the test left in the panel records is freed before the saved bytes overwrite it. In
        // the opposite order the test's blocks would leak and the restored ones would be freed.
        FreeObjectRecordData(&ImgePanelRecords[0]);
        FreeObjectRecordData(&VideoWndWorkRecord);
        FreeObjectRecordData(&ShapePanelRecords[0]);
        FreeObjectRecordData(&ShapePanelRecords[2]);
        ImgePanelRecords[0] = savedImage_;
        ImgePanelWorkParams = savedParams_;
        VideoWndWorkRecord = savedVideo_;
        ShapePanelRecords[2] = savedDefault_;
        ShapePanel.released = savedReleased_;
        std::memcpy(ShapeSetPath, savedShapeSetPath_, sizeof ShapeSetPath);
        ColorFontStripTest::TearDown();
    }

    // An object block the test owns (released in TearDown).
    HGLOBAL Object(const ObjectRecord &record) {
        // The record is copied as a struct, so the block takes over the handles of the argument.
        // The caller must not free that record as well, because TearDown frees the handles through
        // the block.
        HGLOBAL h = AllocRecordBlock<ObjectRecord>();
        LockedBlock<ObjectRecord> o(h);
        *o.get() = record;
        handles_.push_back(h);
        return h;
    }
    // The crop of 16 x 8 covers the whole test bitmap, whatever the object's size. Width and
    // height set the shape of the thumbnail, so a 100 x 200 object is portrait although the bitmap
    // is landscape.
    ObjectRecord Image(int x, int y, int w, int h, int bevelWidth = 0) const {
        ObjectRecord o{};
        o.kind = ObjectImage;
        o.groupMask = 1;
        o.x = int16_t(x);
        o.y = int16_t(y);
        o.width = int16_t(w);
        o.height = int16_t(h);
        InitImageObjectParams(&o.data.image);
        std::snprintf(o.data.image.fill.path, sizeof o.data.image.fill.path, "%s", picture_.c_str());
        o.data.image.fill.cropRight = 16;
        o.data.image.fill.cropBottom = 8;
        o.data.image.bevel.width = int16_t(bevelWidth);
        return o;
    }
    // A video object with a solid 8 x 6 poster (the block is the record's own).
    ObjectRecord Video(int x, int y, int w, int h) const {
        // Every call allocates a new poster block. The result must be handed to Object(), freed by
        // the caller, or left in a panel record that TearDown frees.
        ObjectRecord o{};
        o.kind = ObjectVideo;
        o.groupMask = 1;
        o.x = int16_t(x);
        o.y = int16_t(y);
        o.width = int16_t(w);
        o.height = int16_t(h);
        std::snprintf(o.data.video.path, sizeof o.data.video.path, "%s", video_.c_str());
        const std::vector<uint32_t> pixels(8 * 6, kPoster);
        FILE *f = std::tmpfile();
        std::fwrite(pixels.data(), 4, pixels.size(), f);
        // Writing leaves the position at the end of the 192 bytes (48 pixels of 4 bytes), so the
        // stream has to go back to the start before the poster is read from it.
        std::rewind(f);
        o.data.video.block.poster = ReadPosterStream(f, 8, 6);
        std::fclose(f);
        o.data.video.block.posterWidth = 8;
        o.data.video.block.posterHeight = 6;
        return o;
    }
    static ObjectRecord Shape(int16_t kind, int w, int h) {
        ObjectRecord o{};
        o.kind = kind;
        o.groupMask = 1;
        o.width = int16_t(w);
        o.height = int16_t(h);
        return o;
    }

    // The reader is passed as a function so that clip art and video share this check. A failed
    // read is reported without ending the test, and the caller frees the record that was filled
    // in.
    static Thumbnail ThumbOf(int (*read)(int, ObjectRecord *, uint32_t *), int slot, ObjectRecord *record) {
        Thumbnail pixels(size_t(kW) * kH, 0);
        EXPECT_EQ(read(slot, record, pixels.data()), 1);
        return pixels;
    }
    // The result of the read is not checked: the record starts zeroed, so a width of 0 is how the
    // tests recognise an empty slot. The record is freed here, which lets callers compare one
    // number.
    static int SlotWidth(int (*read)(int, ObjectRecord *), int slot) {
        ObjectRecord record{};
        read(slot, &record);
        const int w = record.width;
        FreeObjectRecordData(&record);
        return w;
    }
    // The empty thumbnail every store starts from.
    static Thumbnail Backdrop() {
        // Built with the real surface class and not with fixed pixels, so the comparison follows
        // the backdrop bitmap in the program folder.
        Thumbnail pixels(size_t(kW) * kH, 0);
        ThumbnailSurface surface(kW, kH, "COLR\\BACK2.BMP");
        EXPECT_TRUE(surface.Read(pixels.data()));
        return pixels;
    }
    // A fill as the colour panel shows it once loaded.
    static ColorFillRecord AsLoaded(const ColorFillRecord &fill) {
        // Loading goes through the one global panel state, so that state is saved and put back.
        // This lets a test call the helper in the middle of a check, even when the panel's current
        // fill is the value being compared.
        const ColorPanelState saved = ColorPanel;
        ColorPanelLoadFill(&fill);
        const ColorFillRecord shown = ColorPanel.work;
        ColorPanel = saved;
        return shown;
    }
    std::vector<std::string> Stamps() const {
        std::vector<std::string> names;
        // With the error code, a folder that does not exist gives an empty list instead of an
        // exception, which is what a test that stored no video needs. Directory order is
        // unspecified, hence the sort.
        std::error_code ec;
        for (const auto &e : std::filesystem::directory_iterator(folder_ + "/SYS/VIDEOSTAMP", ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The drop of the video strip onto the cell of slot.
    void DropOnVideoCell(int slot) {
        // With the first row scrolled into view, the cell id is the first cell's id plus the slot.
        // Any other scroll row would break that relation.
        videoStrip_->scrollRow = 0;
        videoStrip_->releasedId = videoStrip_->member->firstCellId + slot;
        DropOnVshdWnd(videoStrip_->window);
    }

    std::string picture_, video_;
    std::vector<HGLOBAL> handles_;
    PresetStripState *videoStrip_ = nullptr;

  private:
    char savedShapeSetPath_[256] = {};
    ObjectRecord savedImage_{}, savedVideo_{}, savedDefault_{};
    ImageObjectParams savedParams_{};
    int savedReleased_ = 0;
};

// ---- Thumbnails ------------------------------------------------------------------------------
TEST_F(ObjectPresetTest, AStoredPictureIsFittedIntoTheThumbnailOverTheBackdrop) {
    // The scale is the smaller of 59 / w and 56 / h, sizes are cut to whole pixels and the rest is
    // split evenly. For 200 x 100 the factor is 0.295, the height 29.5 becomes 29, and (56 - 29) /
    // 2 gives y = 13, so the last row is 41. For 100 x 160 the factor 0.35 would give 35 exactly,
    // but in single precision the product falls just below and becomes 34.
    const struct Case {
        int w, h;
        int left, top, right, bottom; // the picture's pixels, inclusive
    } cases[] = {
        {200, 100, 0, 13, 58, 41}, // 59 x 29 at y = 13
        {100, 200, 15, 0, 42, 55}, // 28 x 56 at x = 15
        {100, 160, 12, 0, 45, 55}, // 34 wide: the scale is held in single precision
        {59, 56, 0, 0, 58, 55},    // a tie fills the thumbnail
    };
    const Thumbnail backdrop = Backdrop();
    // If the backdrop had the picture's colour in its corner, a picture drawn too large could pass
    // there unnoticed.
    ASSERT_NE(backdrop[0], kSolid);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        ObjectDragObject = Object(Image(7, 9, c.w, c.h));
        // All cases store into slot 4, so each one also has to replace the thumbnail of the case
        // before it, including the parts its own picture does not cover.
        StoreObjectAsClipArtShader(videoStrip_->window, 4);
        ObjectRecord stored{};
        const Thumbnail thumb = ThumbOf(ReadClipArtShaderWithThumbnail, 4, &stored);
        EXPECT_EQ(stored.kind, ObjectImage);
        EXPECT_EQ(stored.x, 7);
        EXPECT_EQ(stored.y, 9);
        EXPECT_EQ(stored.width, c.w);
        EXPECT_EQ(stored.height, c.h);
        FreeObjectRecordData(&stored);
        int mismatches = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                const uint32_t expected = inside ? kSolid : backdrop[size_t(y) * kW + x];
                // The counter rises for each wrong pixel, but only the first four are printed, so
                // a shifted picture does not flood the log with hundreds of lines.
                if (thumb[size_t(y) * kW + x] != expected && ++mismatches <= 4)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " 0x" << std::hex
                                  << thumb[size_t(y) * kW + x] << " expected 0x" << expected;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(ObjectPresetTest, APictureThatCannotBeLoadedStoresNothing) {
    ObjectRecord missing = Image(0, 0, 80, 40);
    std::snprintf(missing.data.image.fill.path, sizeof missing.data.image.fill.path, "%s\\CLIP\\NONE.BMP",
                  GetProgramFolder());
    ObjectDragObject = Object(missing);
    StoreObjectAsClipArtShader(0, 2);
    // Slot 2 was never written, so a width of 0 shows that the failed store left no record behind.
    // The second half relies on the slot still being empty.
    EXPECT_EQ(SlotWidth(ReadClipArtShader, 2), 0);
    // Nor does a canvas object of another kind.
    ObjectRecord text{};
    text.kind = ObjectText;
    text.width = 80;
    text.height = 20;
    ObjectDragObject = Object(text);
    StoreObjectAsClipArtShader(0, 2);
    EXPECT_EQ(SlotWidth(ReadClipArtShader, 2), 0);
}

// The canvas's bevel is drawn in proportion to the thumbnail (200 wide: factor 59 / 200, a
// 40-pixel bevel becomes 11), the image panel's as it is.
TEST_F(ObjectPresetTest, TheCanvasBevelIsScaledAndThePanelBevelIsNot) {
    // Slot 0 takes a bevel of 40 through the canvas path, slot 1 a bevel of 11 through the panel
    // path and slot 2 a bevel of 40 through the panel path. As 40 * 59 / 200 = 11.8 is cut to 11,
    // slots 0 and 1 must match and slot 2 must differ.
    ObjectDragObject = Object(Image(0, 0, 200, 100, 40));
    StoreObjectAsClipArtShader(0, 0);
    const ObjectRecord panel = Image(0, 0, 200, 100, 11);
    ImgePanelRecords[0] = panel;
    ImgePanelRecords[0].kind = ObjectText; // the store makes it a picture
    ImgePanelWorkParams = panel.data.image;
    ImgePanelRecords[0].data.image.bevel.width = 0; // the panel's parameters count
    StoreImagePanelAsClipArtShader(0, 1);
    ImgePanelWorkParams.bevel.width = 40;
    StoreImagePanelAsClipArtShader(0, 2);
    ObjectRecord r0{}, r1{}, r2{};
    const Thumbnail canvas = ThumbOf(ReadClipArtShaderWithThumbnail, 0, &r0);
    const Thumbnail scaled = ThumbOf(ReadClipArtShaderWithThumbnail, 1, &r1);
    const Thumbnail unscaled = ThumbOf(ReadClipArtShaderWithThumbnail, 2, &r2);
    EXPECT_EQ(r1.kind, ObjectImage);
    EXPECT_EQ(r1.data.image.bevel.width, 11);
    EXPECT_EQ(r0.data.image.bevel.width, 40); // the record keeps the object's own bevel
    // The picture covers rows 13 to 41 from column 0, so column 2 of row 20 lies inside an
    // 11-pixel bevel on the left edge. Without this check, two thumbnails with no bevel at all
    // would also compare equal.
    EXPECT_NE(canvas[size_t(20) * kW + 2], kSolid) << "no bevel drawn";
    EXPECT_EQ(canvas, scaled);
    EXPECT_NE(canvas, unscaled);
    for (ObjectRecord *r : {&r0, &r1, &r2})
        FreeObjectRecordData(r);
}

// ---- Applies ---------------------------------------------------------------------------------
TEST_F(ObjectPresetTest, AClipArtApplyKeepsThePanelObjectsPlaceOrTheStoredOne) {
    const ObjectRecord preset = Image(5, 6, 200, 100, 3);
    WriteClipArtShader(0, &preset, nullptr);
    const struct Case {
        bool panelObject;
        int x, y, w, h;
    } cases[] = {{true, 30, 40, 77, 55}, {false, 5, 6, 200, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.panelObject ? "with a panel object" : "without");
        // The second pass must not see the first one's result: the record is freed and cleared and
        // the parameters are zeroed, so a path and bevel found later can come only from the apply.
        FreeObjectRecordData(&ImgePanelRecords[0]);
        std::memset(&ImgePanelRecords[0], 0, sizeof(ObjectRecord));
        std::memset(&ImgePanelWorkParams, 0, sizeof ImgePanelWorkParams);
        PanelObject = c.panelObject ? Object(Image(30, 40, 77, 55)) : HGLOBAL(0);
        ApplyClipArtShader(0);
        const ObjectRecord &work = ImgePanelRecords[0];
        EXPECT_EQ(work.x, c.x);
        EXPECT_EQ(work.y, c.y);
        EXPECT_EQ(work.width, c.w);
        EXPECT_EQ(work.height, c.h);
        EXPECT_STREQ(ImgePanelWorkParams.fill.path, picture_.c_str());
        EXPECT_EQ(ImgePanelWorkParams.bevel.width, 3);
        EXPECT_EQ(work.next, HGLOBAL(0));
        EXPECT_EQ(work.firstChar, HGLOBAL(0));
    }
    // The block is freed in TearDown, so the global must not keep its handle.
    PanelObject = 0;
}

// The canvas opens a picture in the panel with a working record that shares the object's
// effect sounds until the panel takes the binding over; the apply must not release them.
TEST_F(ObjectPresetTest, AClipArtApplyToABoundPanelLeavesThePageObjectsSoundsToIt) {
    const ObjectRecord preset = Image(5, 6, 200, 100);
    WriteClipArtShader(0, &preset, nullptr);
    RegisterImgeWnd(0);
    HWND imagePanel = CreateImgeWnd(0, main_);
    ASSERT_NE(imagePanel, HWND(0));
    ObjectRecord bound = Image(30, 40, 77, 55);
    // From here the name's handle is copied along with the struct: into the object block, which is
    // its owner, and into the three panel records below, which merely share it.
    SetSoundSlotFileName(&bound.effects.in.sound, "IN.WAV");
    const HGLOBAL handle = Object(bound);
    const ObjectRecord savedSnapshot = ImgePanelRecords[1], savedBase = ImgePanelRecords[2];
    ImgePanelRecords[0] = bound; // shares the object's sound name
    ImgePanelRecords[1] = ImgePanelRecords[2] = bound;
    ImgePanelWorkParams = bound.data.image;
    PanelObject = handle;
    PanelObjectPanel = imagePanel;
    ApplyClipArtShader(0);
    EXPECT_EQ(ImgePanelRecords[0].x, 30);
    EXPECT_EQ(ImgePanelRecords[0].width, 77);
    // The preset has no sound, so the working record must end without a handle. A shared handle
    // left here would be freed twice in TearDown, once through this record and once through the
    // object block.
    EXPECT_EQ(ImgePanelRecords[0].effects.in.sound.fileName, HGLOBAL(0));
    {
        LockedBlock<ObjectRecord> o(handle);
        ASSERT_TRUE(o);
        char name[kStringFieldBytes] = {};
        // A local copy of the handle is passed, so the call cannot alter the object's own field.
        // Reading the text back shows that the block is still alive, which comparing handles would
        // not.
        HGLOBAL kept = o->effects.in.sound.fileName;
        EXPECT_EQ(CopyStringHandleOut(name, &kept), 1);
        EXPECT_STREQ(name, "IN.WAV");
    }
    PanelObject = 0;
    PanelObjectPanel = 0;
    ImgePanelReleasePictures();
    DestroyWindow(imagePanel);
    // These two records are overwritten without being freed, because the sound name they share
    // belongs to the object block.
    ImgePanelRecords[1] = savedSnapshot;
    ImgePanelRecords[2] = savedBase;
}

TEST_F(ObjectPresetTest, EmptyCellsOfAllThreeKindsChangeNothing) {
    // Slot 9 of each library is empty; the panels hold recognisable records.
    ImgePanelRecords[0] = Image(1, 2, 33, 44);
    ImgePanelWorkParams = ImgePanelRecords[0].data.image;
    VideoWndWorkRecord.kind = ObjectVideo;
    VideoWndWorkRecord.width = 66;
    ShapeWork() = Shape(ObjectShapeB, 50, 60);
    ShapeWork().data.shape.fill2 = MakeFill(0, {0x112233});
    const ObjectRecord image = ImgePanelRecords[0], video = VideoWndWorkRecord, shape = ShapeWork();
    const ImageObjectParams params = ImgePanelWorkParams;
    // The bound object has another place and size than the image record, so an apply that took
    // over its position before finding the slot empty would show up in the comparison.
    PanelObject = Object(Image(30, 40, 77, 55));
    // A shape apply takes a different path depending on whether the shape or the colour panel is
    // showing, so the empty slot is tried with both.
    for (int panel : {kPanelShapeWnd, kPanelColorWnd}) {
        Show(panel);
        ApplyClipArtShader(9);
        ApplyShapeShader(9);
        ApplyVideoShader(9);
    }
    PanelObject = 0;
    EXPECT_EQ(std::memcmp(&ImgePanelRecords[0], &image, sizeof image), 0);
    EXPECT_EQ(std::memcmp(&ImgePanelWorkParams, &params, sizeof params), 0);
    EXPECT_EQ(std::memcmp(&VideoWndWorkRecord, &video, sizeof video), 0);
    EXPECT_EQ(std::memcmp(&ShapeWork(), &shape, sizeof shape), 0);
}

// While the colour panel edits one of the shape panel's fills, a shape preset gives it that fill
// of the preset: swatch 11 is kind B's first fill (+848) and kind A's only one (+920).
TEST_F(ObjectPresetTest, AShapeAppliedWhileTheColourPanelEditsASwatchLoadsThatFill) {
    const ColorFillRecord first = MakeFill(0, {0x0000FF}), second = MakeFill(1, {0x00FF00, 0xFF0000});
    const struct Case {
        // This is the preset's kind; the shape in the panel is kind B in every case. The last row
        // therefore shows that the fill is picked by the preset's kind: the first swatch gives
        // fill2 for a kind A preset.
        int16_t kind;
        int swatch;
        const ColorFillRecord *expected;
    } cases[] = {
        {ObjectShapeB, kShapeSwatch1, &first},
        {ObjectShapeB, kShapeSwatch2, &second},
        {ObjectShapeA, kShapeSwatch1, &second},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " swatch " << c.swatch);
        ObjectRecord preset = Shape(c.kind, 40, 30);
        preset.data.shape.instance.tail.kindB.fill1 = first;
        preset.data.shape.fill2 = second;
        // A kind A preset has no first fill. Zeroing the field makes sure that reading it by
        // mistake gives something other than the expected fill.
        if (c.kind == ObjectShapeA)
            std::memset(&preset.data.shape.instance.tail.kindB.fill1, 0, sizeof(ColorFillRecord));
        WriteShapeShader(3, &preset, nullptr);
        // The panel edits a kind-B shape whose two fills are neither of the preset's.
        ShapeWork() = Shape(ObjectShapeB, 20, 20);
        ShapeWork().data.shape.instance.tail.kindB.fill1 = MakeFill(0, {0x777777});
        ShapeWork().data.shape.fill2 = MakeFill(0, {0x888888});
        ShapePanel.released = c.swatch;
        ColorPanelOpenForShape(c.swatch, 2);
        Show(kPanelColorWnd);
        // The panel must start from a different fill, otherwise an apply that does nothing would
        // pass. Both sides are compared in loaded form, since loading may change how a fill is
        // represented.
        ASSERT_FALSE(SameFill(ColorPanel.work, AsLoaded(*c.expected)));
        ApplyShapeShader(3);
        const ColorFillRecord expected = AsLoaded(*c.expected);
        EXPECT_TRUE(SameFill(ColorPanel.work, expected));
        EXPECT_EQ(ShapeWork().kind, ObjectShapeB) << "the preset object goes nowhere";
        EXPECT_EQ(ShapeWork().width, 20);
    }
}

TEST_F(ObjectPresetTest, AShapeAppliedToTheShapePanelTakesThePanelObjectsPlace) {
    ObjectRecord preset = Shape(ObjectShapeA, 40, 30);
    // The stored record is written with the selected bit set, so the check below shows that the
    // apply clears it and does not depend on the store having done so.
    preset.flags = ObjectSelected;
    preset.data.shape.fill2 = MakeFill(0, {0x123456});
    WriteShapeShader(5, &preset, nullptr);
    ShapeWork() = Shape(ObjectShapeB, 20, 20);
    ObjectRecord bound = Shape(ObjectShapeA, 90, 70);
    bound.x = 11;
    bound.y = 12;
    PanelObject = Object(bound);
    Show(kPanelShapeWnd);
    ApplyShapeShader(5);
    PanelObject = 0;
    const ObjectRecord &work = ShapeWork();
    EXPECT_EQ(work.kind, ObjectShapeA);
    EXPECT_EQ(work.x, 11);
    EXPECT_EQ(work.y, 12);
    EXPECT_EQ(work.width, 90);
    EXPECT_EQ(work.height, 70);
    EXPECT_EQ(work.flags & ObjectSelected, 0);
    EXPECT_TRUE(SameFill(work.data.shape.fill2, preset.data.shape.fill2));
    EXPECT_EQ(work.next, HGLOBAL(0));
    // The snapshot must match the working record byte for byte after the apply, including the
    // place taken from the bound object and the cleared bit.
    EXPECT_EQ(std::memcmp(&ShapeDefaultSnapshot(), &work, sizeof work), 0);
    EXPECT_EQ(ShapePanelKindMarker(), 1);
}

// ---- Video -----------------------------------------------------------------------------------
TEST_F(ObjectPresetTest, AVideoCopyHasItsOwnPosterFileThatOutlivesTheOriginal) {
    // An active drag makes the drop store the canvas object. It is switched off again afterwards,
    // so that the later drop is handled as a copy between cells.
    ObjectDragActive = 1;
    ObjectDragObject = Object(Video(10, 20, 160, 120));
    DropOnVideoCell(0);
    ObjectDragActive = 0;
    ObjectDragObject = 0;
    ObjectRecord stored{};
    const Thumbnail thumb = ThumbOf(ReadVideoShaderWithThumbnail, 0, &stored);
    // The record keeps the object's place and size, not the thumbnail's.
    EXPECT_EQ(stored.x, 10);
    EXPECT_EQ(stored.y, 20);
    EXPECT_EQ(stored.width, 160);
    EXPECT_EQ(stored.height, 120);
    EXPECT_NE(stored.data.video.block.poster, HGLOBAL(0));
    FreeObjectRecordData(&stored);
    // 160 x 120 fits as 59 x 44 at y = 6: the poster there, the backdrop above it.
    EXPECT_EQ(thumb[size_t(28) * kW + 30], kPoster);
    EXPECT_EQ(thumb[size_t(6) * kW + 0], kPoster);
    EXPECT_EQ(thumb[size_t(5) * kW + 30], Backdrop()[size_t(5) * kW + 30]);
    EXPECT_EQ(thumb[size_t(51) * kW + 30], Backdrop()[size_t(51) * kW + 30]);
    ASSERT_EQ(Stamps().size(), 1u);

    // The press on cell 0 picks it; the drop on cell 1 copies.
    PendingModes[kPendingVideoPreset] = 1;
    videoStrip_->sourceSlot = 0;
    DropOnVideoCell(1);
    PendingModes[kPendingVideoPreset] = 0;
    // The source slot is used up by the copy; left at 0, it would still name a picked cell.
    EXPECT_EQ(videoStrip_->sourceSlot, -1);
    const std::vector<std::string> both = Stamps();
    ASSERT_EQ(both.size(), 2u) << "one poster file per used slot";

    // Clearing the original must remove its own poster file and no other. If both slots named one
    // file, the copy below would come back without its poster.
    ClearVideoShader(0);
    const std::vector<std::string> left = Stamps();
    ASSERT_EQ(left.size(), 1u);
    ObjectRecord copy{};
    ASSERT_EQ(ReadVideoShader(1, &copy), 1);
    EXPECT_EQ(copy.width, 160);
    ASSERT_NE(copy.data.video.block.poster, HGLOBAL(0));
    EXPECT_EQ(copy.data.video.block.posterWidth, 8);
    FreeObjectRecordData(&copy);
    EXPECT_EQ(SlotWidth(ReadVideoShader, 0), 0);
}

TEST_F(ObjectPresetTest, ATextObjectDroppedOnTheVideoStripStoresNothing) {
    ObjectRecord text{};
    text.kind = ObjectText;
    text.width = 120;
    text.height = 30;
    ObjectDragActive = 1;
    ObjectDragObject = Object(text);
    DropOnVideoCell(2);
    ObjectDragActive = 0;
    ObjectDragObject = 0;
    EXPECT_EQ(SlotWidth(ReadVideoShader, 2), 0);
    // Checking the folder as well as the slot catches a store that writes a poster file before it
    // rejects the object's kind.
    EXPECT_TRUE(Stamps().empty());
}

TEST_F(ObjectPresetTest, AVideoAppliedToThePanelKeepsThePanelObjectsPlace) {
    const ObjectRecord preset = Video(3, 4, 160, 120);
    WriteVideoShader(6, &preset, nullptr);
    {
        // The preset is const, so its poster is freed through a struct copy that holds the same
        // handle. This happens before the apply, so the poster checked at the end has to come from
        // the library.
        ObjectRecord owned = preset;
        FreeObjectRecordData(&owned);
    }
    PanelObject = Object(Video(50, 60, 70, 80));
    ApplyVideoShader(6);
    PanelObject = 0;
    EXPECT_EQ(VideoWndWorkRecord.x, 50);
    EXPECT_EQ(VideoWndWorkRecord.y, 60);
    EXPECT_EQ(VideoWndWorkRecord.width, 70);
    EXPECT_EQ(VideoWndWorkRecord.height, 80);
    EXPECT_STREQ(VideoWndWorkRecord.data.video.path, video_.c_str());
    EXPECT_NE(VideoWndWorkRecord.data.video.block.poster, HGLOBAL(0)) << "the poster goes with the record";
}

// ---- Shapes from the panel -------------------------------------------------------------------
TEST_F(ObjectPresetTest, AShapeStoredFromThePanelHasItsSelectedBitClear) {
    ShapeWork() = Shape(ObjectShapeA, 50, 40);
    // Two bits are set so that the test can tell clearing the selected bit from clearing all
    // flags: the locked bit has to survive in the stored record.
    ShapeWork().flags = ObjectSelected | ObjectLocked;
    PendingModes[kPendingShapePick] = 1;
    StoreShapeAsShader(0, 7, 0);
    PendingModes[kPendingShapePick] = 0;
    ObjectRecord stored{};
    ASSERT_EQ(ReadShapeShader(7, &stored), 1);
    EXPECT_EQ(stored.kind, ObjectShapeA);
    EXPECT_EQ(stored.width, 50);
    EXPECT_EQ(stored.flags, ObjectLocked);
    EXPECT_EQ(ShapeWork().flags, ObjectSelected | ObjectLocked) << "the panel's own record is left alone";
    FreeObjectRecordData(&stored);
}

} // namespace
