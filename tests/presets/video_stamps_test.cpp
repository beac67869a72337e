// Video poster frames: fresh names in SYS\VIDEOSTAMP, posters saved and loaded, the video slot
// steps (write twice, clear, read without the file), whole libraries' posters deleted and
// duplicated, and poster paths or sizes a damaged or foreign library holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "core/files/image_file.h"
#include "core/shell/message_table.h"
#include "platform/kernel/file.h"
#include "presets/video_stamp_files.h"
#include "tests/presets/shader_library_fixture.h"

namespace {

// The tests write video slots in a temporary library and compare three things: the poster folder's
// listing, the path stored in the slot and the pixels read back. Records made by Video or filled
// by a read own their poster memory and are released with FreeObjectRecordData.
class VideoStamps : public ShaderLibraryFolderTest {
  protected:
    std::string Stamps() const { return folder_ + "/SYS/VIDEOSTAMP"; }
    // The names in the poster folder, sorted.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        // With the error code a missing folder gives an empty list instead of an exception. The
        // names are sorted because directory order is not fixed and whole listings are compared.
        std::error_code ec;
        for (const auto &e : std::filesystem::directory_iterator(Stamps(), ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The multiplier spreads the index over the bits and the seed shifts the result, so two seeds
    // give different pictures. The top byte is masked off to match the 0x00RRGGBB form read back.
    // With seed 5, pixel 1 is 0x9E3779B1 + 5, masked to 0x3779B6.
    static std::vector<uint32_t> Pixels(int w, int h, uint32_t seed) {
        std::vector<uint32_t> p(size_t(w) * size_t(h));
        for (size_t i = 0; i < p.size(); i++)
            p[i] = uint32_t(i * 2654435761u + seed) & 0x00FFFFFFu;
        return p;
    }
    // A video object with a w x h poster of the pixels.
    static ObjectRecord Video(int w, int h, const std::vector<uint32_t> &pixels) {
        // Poster memory is created only by reading a stream, so the pixels go through a temporary
        // file. The rewind is needed because the write leaves the position at the end.
        ObjectRecord o{};
        o.kind = ObjectVideo;
        o.width = 100;
        o.height = 80;
        o.data.video.block.posterWidth = uint16_t(w);
        o.data.video.block.posterHeight = uint16_t(h);
        FILE *f = std::tmpfile();
        std::fwrite(pixels.data(), 4, pixels.size(), f);
        std::rewind(f);
        o.data.video.block.poster = ReadPosterStream(f, w, h);
        std::fclose(f);
        return o;
    }
    // The poster of a read object as pixels 0x00RRGGBB, top row first.
    static std::vector<uint32_t> PosterPixels(const ObjectRecord &o) {
        std::vector<uint32_t> out;
        if (!o.data.video.block.poster)
            return out;
        FILE *f = std::tmpfile();
        if (WritePosterStream(f, &o) == 1) {
            out.resize(size_t(o.data.video.block.posterWidth) * o.data.video.block.posterHeight);
            std::rewind(f);
            if (std::fread(out.data(), 4, out.size(), f) != out.size())
                out.clear();
        }
        std::fclose(f);
        return out;
    }
    // The path is a 256-byte field at offset 1000 of the slot. strnlen stops at the field's end,
    // even if no terminating zero is stored.
    std::string PosterPathOfSlot(const std::string &library, int slot) const {
        const std::vector<uint8_t> bytes = ReadAll(library);
        const size_t at = SlotAt(kShaderVideo, slot) + 1000;
        return std::string(reinterpret_cast<const char *>(bytes.data() + at),
                           strnlen(reinterpret_cast<const char *>(bytes.data() + at), 256));
    }
    // All 256 bytes are written, so nothing of a longer earlier path remains. The four bytes at
    // offset 780 tell whether the record was stored with a poster; with markPoster false they keep
    // their value.
    void NamePoster(const std::string &library, int slot, const std::string &path, bool markPoster = true) {
        char field[256] = {};
        std::snprintf(field, sizeof field, "%s", path.c_str());
        Patch(library, SlotAt(kShaderVideo, slot) + 1000, field, sizeof field);
        if (markPoster) {
            const uint32_t mark = 1;
            Patch(library, SlotAt(kShaderVideo, slot) + 780, &mark, sizeof mark);
        }
    }
};

TEST_F(VideoStamps, AFreshStampPathIsAnUnusedVidFileInTheFolderWhichIsMade) {
    char first[256], second[256];
    MakeVideoStampPath(first);
    ASSERT_TRUE(std::filesystem::is_directory(Stamps()));
    EXPECT_TRUE(Listing().empty()) << "no placeholder is left";
    const std::string name = std::filesystem::path(first).filename().string();
    EXPECT_EQ(name.substr(0, 3), "Vid");
    EXPECT_EQ(name.substr(name.size() - 4), ".vid");
    // A file of the name is made by its slot; the next name is another.
    WriteAll(first, {1, 2, 3, 4});
    for (int i = 0; i < 20; i++) {
        MakeVideoStampPath(second);
        EXPECT_STRNE(first, second);
    }
    EXPECT_EQ(IsVideoStampFile(first), 1);
}

TEST_F(VideoStamps, APosterOf320x240IsAFileOf307200BytesThatLoadsBack) {
    const std::vector<uint32_t> pixels = Pixels(320, 240, 5);
    ObjectRecord video = Video(320, 240, pixels);
    ASSERT_NE(video.data.video.block.poster, HGLOBAL(0));
    char path[256];
    MakeVideoStampPath(path);
    ASSERT_EQ(SaveVideoPosterFrame(path, &video), 1);
    // Four bytes for each pixel and no header: 320 * 240 * 4 = 307200.
    EXPECT_EQ(std::filesystem::file_size(path), 307200u);
    ObjectRecord read{};
    read.kind = ObjectVideo;
    // The file holds pixels alone, so the record must carry the width and height before the load.
    read.data.video.block.posterWidth = 320;
    read.data.video.block.posterHeight = 240;
    ASSERT_EQ(LoadVideoPosterFrame(path, &read), 1);
    EXPECT_EQ(PosterPixels(read), pixels);
    FreeObjectRecordData(&read);
    // No poster: no file.
    ObjectRecord none{};
    none.kind = ObjectVideo;
    char other[256];
    MakeVideoStampPath(other);
    // Without a poster the save returns 0 and does not leave an empty file behind.
    EXPECT_EQ(SaveVideoPosterFrame(other, &none), 0);
    EXPECT_FALSE(std::filesystem::exists(other));
    FreeObjectRecordData(&video);
}

TEST_F(VideoStamps, PosterSizesBeyondTheFileOrTheLimitLoadNothing) {
    char path[256];
    MakeVideoStampPath(path);
    // The file is 40000 bytes long. 100 x 101 needs 40400 and fails, while 50 x 50 needs 10000 and
    // loads, since a longer file is accepted. 5000 x 1 would fit with 20000 bytes and is refused
    // for its width. 65535 x 65535 needs more bytes than 32 bits can count.
    WriteAll(path, std::vector<uint8_t>(100 * 100 * 4, 7));
    struct Case {
        int w, h, result;
    };
    for (const Case c : {Case{100, 100, 1}, Case{100, 101, 0}, Case{65535, 65535, 0}, Case{5000, 1, 0},
                         Case{0, 100, 0}, Case{50, 50, 1}}) {
        ObjectRecord o{};
        o.kind = ObjectVideo;
        o.data.video.block.posterWidth = uint16_t(c.w);
        o.data.video.block.posterHeight = uint16_t(c.h);
        EXPECT_EQ(LoadVideoPosterFrame(path, &o), c.result) << c.w << " x " << c.h;
        // A failed load has to leave the handle at 0, or the release after it would act on a
        // poster that was never loaded.
        EXPECT_EQ(o.data.video.block.poster != 0, c.result == 1);
        FreeObjectRecordData(&o);
    }
    ObjectRecord o{};
    o.kind = ObjectVideo;
    o.data.video.block.posterWidth = 2;
    o.data.video.block.posterHeight = 2;
    EXPECT_EQ(LoadVideoPosterFrame((folder_ + "/missing.vid").c_str(), &o), 0);
}

// A slot owns at most one poster file. Writing over it stores the new poster under a new name and
// removes the old file; a record without a poster, or clearing, removes the file and empties the
// path.
TEST_F(VideoStamps, WritingASlotTwiceKeepsOneFileAndClearingLeavesNone) {
    CreateLibrary(kShaderVideo);
    const std::vector<uint32_t> first = Pixels(40, 30, 1), second = Pixels(40, 30, 2);
    ObjectRecord a = Video(40, 30, first), b = Video(40, 30, second);
    WriteVideoShader(3, &a, nullptr);
    const std::vector<std::string> afterFirst = Listing();
    ASSERT_EQ(afterFirst.size(), 1u);
    EXPECT_EQ(std::filesystem::path(PosterPathOfSlot(LibraryFile(kShaderVideo), 3)).filename().string(),
              afterFirst[0]);
    WriteVideoShader(3, &b, nullptr);
    const std::vector<std::string> afterSecond = Listing();
    ASSERT_EQ(afterSecond.size(), 1u);
    EXPECT_NE(afterSecond, afterFirst) << "the old poster went with the old record";
    ObjectRecord read{};
    ASSERT_EQ(ReadVideoShader(3, &read), 1);
    EXPECT_EQ(PosterPixels(read), second);
    // The read makes its own copy from the file, so releasing one record does not touch the
    // other's poster.
    EXPECT_NE(read.data.video.block.poster, b.data.video.block.poster) << "a poster of its own";
    FreeObjectRecordData(&read);
    // An object without a poster: an empty path and no file.
    ObjectRecord bare{};
    bare.kind = ObjectVideo;
    WriteVideoShader(3, &bare, nullptr);
    EXPECT_TRUE(Listing().empty());
    EXPECT_EQ(PosterPathOfSlot(LibraryFile(kShaderVideo), 3), "");
    WriteVideoShader(3, &a, nullptr);
    EXPECT_EQ(Listing().size(), 1u);
    ClearVideoShader(3);
    EXPECT_TRUE(Listing().empty());
    EXPECT_EQ(PosterPathOfSlot(LibraryFile(kShaderVideo), 3), "");
    FreeObjectRecordData(&a);
    FreeObjectRecordData(&b);
}

TEST_F(VideoStamps, ASlotWhosePosterFileWentReadsWithoutAPosterAndSaysNothing) {
    CreateLibrary(kShaderVideo);
    ObjectRecord a = Video(8, 8, Pixels(8, 8, 3));
    WriteVideoShader(0, &a, nullptr);
    // Only the file goes; the slot still holds its path, its size and its poster mark. The read
    // succeeds, keeps the width of 8 and leaves the poster at 0.
    std::filesystem::remove(PosterPathOfSlot(LibraryFile(kShaderVideo), 0));
    const int boxes = TestMessageBoxCount();
    ObjectRecord read{};
    // The thumbnail buffer takes 59 x 56 pixels of four bytes.
    std::vector<uint32_t> thumb(59 * 56);
    ASSERT_EQ(ReadVideoShaderWithThumbnail(0, &read, thumb.data()), 1);
    EXPECT_EQ(read.data.video.block.poster, HGLOBAL(0));
    EXPECT_EQ(read.data.video.block.posterWidth, 8);
    EXPECT_EQ(TestMessageBoxCount(), boxes);
    // A record stored without a poster takes none even when its path names a file.
    char path[256];
    MakeVideoStampPath(path);
    // The file has the 8 * 8 * 4 = 256 bytes that the stored size asks for, so the load would
    // work. Only the zero mark at offset 780 can stop it.
    WriteAll(path, std::vector<uint8_t>(8 * 8 * 4, 1));
    NamePoster(LibraryFile(kShaderVideo), 0, path, false);
    const uint32_t none = 0;
    Patch(LibraryFile(kShaderVideo), SlotAt(kShaderVideo, 0) + 780, &none, 4);
    ASSERT_EQ(ReadVideoShader(0, &read), 1);
    EXPECT_EQ(read.data.video.block.poster, HGLOBAL(0));
    FreeObjectRecordData(&read);
    FreeObjectRecordData(&a);
}

TEST_F(VideoStamps, AWholeLibrarysPostersAreDeletedAndACopyGetsPostersOfItsOwn) {
    CreateLibrary(kShaderVideo);
    const std::vector<uint32_t> p1 = Pixels(16, 9, 1), p2 = Pixels(16, 9, 2);
    ObjectRecord a = Video(16, 9, p1), b = Video(16, 9, p2);
    WriteVideoShader(1, &a, nullptr);
    // 499 is the last slot, so the walk over the library has to reach its end.
    WriteVideoShader(499, &b, nullptr);
    const std::vector<std::string> originals = Listing();
    ASSERT_EQ(originals.size(), 2u);
    // Save copy: the library file copied, then given poster files of its own.
    const std::string copy = Sys("COPY.SHV");
    // After this plain copy both libraries name the same two files. Deleting the posters of either
    // one now would take them from the other, which is why duplication comes next.
    ASSERT_TRUE(CopyFileA(LibraryFile(kShaderVideo).c_str(), copy.c_str(), FALSE));
    ASSERT_EQ(DuplicateVideoStampFiles(copy.c_str()), 1);
    const std::vector<std::string> both = Listing();
    // Two originals and two duplicates. The duplicates have the same bytes under other names, and
    // only the copy's paths are rewritten.
    EXPECT_EQ(both.size(), 4u);
    for (int slot : {1, 499}) {
        const std::string mine = PosterPathOfSlot(LibraryFile(kShaderVideo), slot);
        const std::string theirs = PosterPathOfSlot(copy, slot);
        EXPECT_NE(mine, theirs) << "no poster file is named by both libraries";
        EXPECT_EQ(ReadAll(mine), ReadAll(theirs));
    }
    EXPECT_EQ(PosterPathOfSlot(copy, 2), "") << "empty slots stay empty";
    // The copy's posters deleted: the original's stay and still load.
    DeleteVideoStampFiles(copy.c_str());
    EXPECT_EQ(Listing(), originals);
    ObjectRecord read{};
    ASSERT_EQ(ReadVideoShader(499, &read), 1);
    EXPECT_EQ(PosterPixels(read), p2);
    FreeObjectRecordData(&read);
    // New over the library: every poster it names goes.
    DeleteVideoStampFiles(LibraryFile(kShaderVideo).c_str());
    EXPECT_TRUE(Listing().empty());
    FreeObjectRecordData(&a);
    FreeObjectRecordData(&b);
}

TEST_F(VideoStamps, OnlyVidFilesOfThePosterFolderAreEverDeletedOrCopied) {
    CreateLibrary(kShaderVideo);
    std::filesystem::create_directories(Stamps() + "/inner");
    std::filesystem::create_directories(folder_ + "/SYS/OTHER");
    // Each path breaks a rule: a file outside SYS, a good name in SYS itself, a wrong extension in
    // the right folder, and good names in a subfolder and in a neighbouring one. The three added
    // below climb out with "..", in both slash styles, or name a folder.
    const std::vector<std::string> victims = {
        folder_ + "/victim.txt",      folder_ + "/SYS/Vid1.vid",       Stamps() + "/notes.txt",
        Stamps() + "/inner/Vid2.vid", folder_ + "/SYS/OTHER/Vid3.vid",
    };
    for (const std::string &v : victims)
        WriteAll(v, {9, 9, 9, 9});
    std::vector<std::string> named = victims;
    named.push_back(Stamps() + "/../OTHER/Vid3.vid");
    named.push_back(Stamps() + "\\..\\Vid1.vid");
    named.push_back(Stamps() + "/inner");
    ASSERT_LE(named.size(), 10u);
    for (size_t i = 0; i < named.size(); i++)
        NamePoster(LibraryFile(kShaderVideo), int(i), named[i]);
    for (const std::string &n : named)
        EXPECT_EQ(IsVideoStampFile(n.c_str()), 0) << n;
    // Reading such a slot loads no poster from the path (sizes 0) and says nothing.
    ObjectRecord read{};
    EXPECT_EQ(ReadVideoShader(0, &read), 1);
    EXPECT_EQ(read.data.video.block.poster, HGLOBAL(0));
    FreeObjectRecordData(&read);
    // A copy gets fresh names for them but copies nothing.
    const std::string copy = Sys("COPY.SHV");
    ASSERT_TRUE(CopyFileA(LibraryFile(kShaderVideo).c_str(), copy.c_str(), FALSE));
    ASSERT_EQ(DuplicateVideoStampFiles(copy.c_str()), 1);
    // The copy's slots no longer name the listed files, and as nothing was copied, no file exists
    // under the fresh names.
    for (size_t i = 0; i < named.size(); i++) {
        const std::string fresh = PosterPathOfSlot(copy, int(i));
        EXPECT_NE(fresh, named[i]);
        EXPECT_FALSE(std::filesystem::exists(fresh)) << fresh;
    }
    // Writing over them, clearing them and deleting a library's posters leave every file.
    ObjectRecord a = Video(4, 4, Pixels(4, 4, 1));
    WriteVideoShader(0, &a, nullptr);
    ClearVideoShader(1);
    DeleteVideoStampFiles(LibraryFile(kShaderVideo).c_str());
    DeleteVideoStampFiles(copy.c_str());
    for (const std::string &v : victims)
        EXPECT_TRUE(std::filesystem::exists(v)) << v;
    EXPECT_TRUE(std::filesystem::is_directory(Stamps() + "/inner"));
    FreeObjectRecordData(&a);
}

TEST_F(VideoStamps, AForeignOrMissingLibraryIsReportedAndTouchesNoFile) {
    char path[256];
    MakeVideoStampPath(path);
    WriteAll(path, {1});
    const std::string foreign = Sys("FOREIGN.SHV");
    // The size is right but the header is all zeros, which makes the library foreign. Its slot 0
    // names a real poster file, so a delete that skipped the header check could be noticed.
    std::vector<uint8_t> bytes(ShaderFileBytes(kShaderVideo), 0);
    std::memcpy(bytes.data() + SlotAt(kShaderVideo, 0) + 1000, path, std::strlen(path));
    WriteAll(foreign, bytes);
    // The answer is queued before the call because the message box opens inside it and needs one
    // to return.
    TestQueueMessageBoxAnswer(IDOK);
    DeleteVideoStampFiles(foreign.c_str());
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(3));
    EXPECT_TRUE(std::filesystem::exists(path));
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(DuplicateVideoStampFiles(foreign.c_str()), 0);
    // A refused duplication must not write to the library, so the file is compared byte for byte.
    EXPECT_TRUE(ReadAll(foreign) == bytes);
    const std::string missing = Sys("MISSING.SHV");
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(DuplicateVideoStampFiles(missing.c_str()), 0);
    // A missing library gets another message than a foreign one, entry 246 instead of 3, with the
    // file's path as its text.
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(246));
    EXPECT_EQ(TestLastMessageBox().text, PathForDisplay(missing.c_str()));
    TestQueueMessageBoxAnswer(IDOK);
    DeleteVideoStampFiles(missing.c_str());
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(246));
}

} // namespace
