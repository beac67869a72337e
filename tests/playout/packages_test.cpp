// Packages: a package written from a small document (its ResFiles, GraphEft and Sys contents,
// the names in the dump, the resource index while it is open and gone afterwards), random
// effects fixed only in packages, the run-file list grammar and the refused lists, and the
// run files of each kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/document/doc_file.h"
#include "core/document/doc_file_format.h"
#include "core/document/page_store.h"
#include "core/files/file_commands.h"
#include "core/settings/data_files.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "platform/user/msgbox.h"
#include "playout/packages.h"
#include "playout/playout.h"
#include "tests/case_names.h"
#include "tests/core/config_test_util.h"
#include "tests/core/doc_test_util.h"
#include "tests/core/document_file_fixture.h"
#include "tests/playout/stream_bytes.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// Read in binary so that NUL bytes and line ends reach the tests unchanged. A file that cannot be
// opened gives an empty string, so an expected text also proves that the file exists.
Bytes ReadAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the parent folders first and replaces a file already there, so a test can overwrite what
// SetUp wrote just by naming the same path.
void WriteAll(const fs::path &path, const Bytes &bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lists one level, subfolders included. The error code keeps a folder that does not exist from
// throwing; it gives an empty set instead.
std::set<std::string> Names(const fs::path &folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(folder, ec))
        names.insert(e.path().filename().string());
    return names;
}

// Builds an image object that is not yet in any page; the caller links the handle into a page's
// chain. The mask number names a picture of SYS/GRAPHEFT: 7 leads to SYS00007.JPG, and 0 leaves
// the image without one.
HGLOBAL NewImage(const char *path, int16_t mask = 0) {
    HGLOBAL object = NewObject(ObjectImage);
    WithObject(object, [&](ObjectRecord &o) {
        std::snprintf(o.data.image.fill.path, sizeof o.data.image.fill.path, "%s", path);
        o.data.image.fill.maskPicture = mask;
    });
    return object;
}

// A program folder of its own with the data folders, the effect pictures, the system files
// and the run files a package takes; a package folder with its three subfolders, package
// mode on as the package command leaves it.
class Package : public ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Taken before the SetFolder calls overwrite the five folder fields, so TearDown can put
        // the whole record back.
        savedSettings_ = DocumentSettings;
        const fs::path root = folder_;
        for (const char *d : {"BACK", "CLIP", "TEXT", "SOUND", "VIDEO"}) {
            fs::create_directories(root / d);
        }
        SetFolder(DocumentSettings.backgroundFolder, "BACK");
        SetFolder(DocumentSettings.clipartFolder, "CLIP");
        SetFolder(DocumentSettings.textureFolder, "TEXT");
        SetFolder(DocumentSettings.soundFolder, "SOUND");
        SetFolder(DocumentSettings.videoFolder, "VIDEO");
        WriteAll(root / "PICS/FLOWER.JPG", "flower picture");
        WriteAll(root / "BACK/SKY.JPG", "sky background");
        WriteAll(root / "BACK/USER0005.JPG", "user effect 5");
        WriteAll(root / "SOUND/DOOR.WAV", "door sound");
        WriteAll(root / "VIDEO/CLIP.AVI", "clip video");
        // One picture for each code from 300 to 318, the range a random 399 is fixed to. Whichever
        // code is drawn, its picture, such as SYS00307.JPG, exists and can be registered.
        for (int code = 300; code <= 318; code++)
            WriteAll(root / "SYS/GRAPHEFT" / ("SYS00" + std::to_string(code) + ".JPG"),
                     "mask " + std::to_string(code));
        WriteAll(root / "SYS/GRAPHEFT/SYS00007.JPG", "mask 7");
        WriteAll(root / "SYS/STEPDLAY.TXT", "steps");
        WriteAll(root / "SYS/SYSMSG.TXT", "messages");
        // The numbers have gaps. The first test expects exactly these five in the package's Sys
        // folder and no problem box, so a set that is not there must not be reported.
        for (int i : {0, 1, 2, 4, 9})
            WriteAll(root / "SYS" / ("System" + std::to_string(i) + ".SET"), "shapes " + std::to_string(i));
        WriteAll(root / "SYS/RunFiles/AutoRun.LST", "AutoRun.INS\n>END\n");
        WriteAll(root / "SYS/RunFiles/ScrnSave.LST", "Saver.DAT >END\n");
        WriteAll(root / "SYS/RunFiles/AutoRun.INS", "[autorun]\n");
        WriteAll(root / "SYS/RunFiles/Saver.DAT", "saver data");

        // target_ and ProgramPath("Pack") name the same folder: the first is for the checks made
        // through std::filesystem, the second for the code under test.
        target_ = root / "Pack";
        SetPlaybackBaseFolder(ProgramPath("Pack").c_str());
        for (const char *sub : {"Sys", "GraphEft", "ResFiles"})
            fs::create_directories(target_ / sub);
        // Stands in for what entering package mode saves. Both hold the same name, which is
        // therefore the one expected after a package ends.
        std::strcpy(PlayDumpPath, "C:\\Edit\\Doc.DMP");
        std::strcpy(SavedPlayDumpPath, "C:\\Edit\\Doc.DMP");
        PackageMode = 1;
        PackagePathMode = 1;
        PackageKind = kPackageAutoRun;
    }
    // Several tests end without finishing their package, so the index is closed here and the
    // registration hook, the mode flags and the kind are reset. These are globals, and a value
    // left over would reach the next test.
    void TearDown() override {
        ClosePackageResourceIndex();
        RegisterPackageResource = nullptr;
        PackageMode = 0;
        PackagePathMode = 0;
        PackageKind = kPackageAutoRun;
        DocumentSettings = savedSettings_;
        ProgramFolderTest::TearDown();
    }
    // Taking the array by reference keeps its size, so sizeof is 256 here. With a plain pointer
    // parameter it would be the size of the pointer and cut the path short.
    void SetFolder(char (&field)[256], const char *name) {
        std::snprintf(field, sizeof field, "%s", ProgramPath(name).c_str());
    }
    std::string ResFile(const char *name) const { return ProgramPath("Pack\\ResFiles\\") + name; }
    // Finishes the package, answering the problem box when one comes; the box's text or "".
    std::string Finish() {
        // The count is taken before finishing because the last box's text alone cannot tell
        // whether it belongs to this call.
        const int before = TestMessageBoxCount();
        TestQueueMessageBoxAnswer(IDOK);
        FinishPackage();
        if (TestMessageBoxCount() == before) {
            // No box came, so the queued answer is still waiting. It is cleared, or the next box
            // in the test would take it.
            TestResetDialogHooks();
            return "";
        }
        return TestLastMessageBox().text;
    }

    // The global settings as they were before the test changed its folders.
    DocSettingsRecord savedSettings_{};
    fs::path target_;
};

TEST_F(Package, ADocumentsPageBecomesAPackageWithItsFilesCopiedAndNamed) {
    ASSERT_EQ(OpenPackageResourceIndex(0), 1);
    // Opening the index is what installs the registration hook; TearDown clears it after each
    // test.
    ASSERT_EQ(RegisterPackageResource, &RegisterPackageResourceFile);

    // One page: a background picture found in the background folder, a random in-effect, a
    // user out-effect, a background sound moved to the sound folder; three image objects of
    // one picture (one with a mask picture) and a video named by its file name only.
    PageRecord page;
    InitPageRecord(&page);
    // The folder in this path does not exist, so only the file name can lead to BACK/SKY.JPG. The
    // sound's path below works the same way with the sound folder.
    std::snprintf(page.background.path, sizeof page.background.path, "%s", "C:\\OLD\\SKY.JPG");
    std::snprintf(page.backgroundSoundName, sizeof page.backgroundSoundName, "%s", "C:\\GONE\\DOOR.WAV");
    // 399 is the random code of the 300 group and must become one of 300 to 318. 20005 is user
    // effect 5, whose picture is USER0005.JPG.
    page.effects.in.code = 399;
    page.effects.out.code = 20005;
    const std::string flower = ProgramPath("PICS\\FLOWER.JPG");
    HGLOBAL video = NewObject(ObjectVideo);
    WithObject(video, [](ObjectRecord &o) { std::strcpy(o.data.video.path, "CLIP.AVI"); });
    // The chain's order decides the later numbers: the flower picture becomes 3, the second
    // image's mask picture 4, the third image reuses 3, and the video becomes 5.
    page.objectHead =
        LinkChain({NewImage(flower.c_str()), NewImage(flower.c_str(), 7), NewImage(flower.c_str()), video});
    // A plain struct copy, so both records hold the same object chain. That is why only page is
    // freed at the end of the test.
    PageRecord copy = page; // the preparation packages its own copy of the page
    PackagePageResources(&copy);

    // A background keeps its own file name and takes no number, which is why it is also absent
    // from the six index entries checked below.
    EXPECT_EQ(std::string(copy.background.path), ResFile("SKY.JPG"));
    EXPECT_GE(copy.effects.in.code, 300);
    EXPECT_LE(copy.effects.in.code, 318);
    EXPECT_EQ(copy.effects.out.code, 20005); // the code itself is kept
    // The fixed code must land in the copy only; the document's page stays random for the next
    // preparation.
    EXPECT_EQ(page.effects.in.code, 399);
    // Resources are numbered in registration order: the in-effect's picture, the out-effect's,
    // then the sound.
    EXPECT_EQ(std::string(copy.backgroundSoundName), ResFile("00000002.WAV"));

    FILE *dump = std::tmpfile();
    FILE *index = std::tmpfile();
    ASSERT_TRUE(dump && index);
    // The objects' package paths are looked for in the written dump, since the objects in memory
    // are not changed.
    ASSERT_EQ(WritePlayPageBlock(dump, index, &copy, nullptr), 1);
    const Bytes d = StreamBytes(dump);
    std::fclose(dump);
    std::fclose(index);
    // The picture is registered once and every record names the one copy; so is the video
    // found in the video folder.
    const std::string picture = ResFile("00000003.JPG");
    size_t uses = 0;
    // Moves on one byte after each hit, so every occurrence is counted: one for each of the three
    // image objects.
    for (size_t at = d.find(picture); at != Bytes::npos; at = d.find(picture, at + 1))
        uses++;
    EXPECT_EQ(uses, 3u);
    EXPECT_NE(d.find(ResFile("00000005.AVI")), Bytes::npos);
    // The original path must not appear anywhere in the dump, not even beside the new one.
    EXPECT_EQ(d.find("FLOWER"), Bytes::npos);
    // The objects in memory keep their own paths.
    WithObject(video, [](ObjectRecord &o) { EXPECT_STREQ(o.data.video.path, "CLIP.AVI"); });

    // The index while it is open: its line, then one entry per resource with its running
    // offset and its length.
    const fs::path dri = target_ / "DEFAULT.DRI";
    // The file is read before the package is finished, so the entries must already have reached
    // the disk by now. Its length shows that three uses of one picture made one entry.
    const Bytes r = ReadAll(dri);
    ASSERT_EQ(r.size(), 256u + 6 * sizeof(ResourceIndexEntry));
    EXPECT_STREQ(r.c_str(), "Orvane Tavirex Playback Resource Information File (Ver.1.0)");
    uint32_t offset = 256;
    // Parts of names, in registration order. The first stops at SYS003 because the last two digits
    // depend on the code that was drawn.
    const std::vector<std::string> expected = {"GRAPHEFT\\SYS003", "USER0005.JPG", "DOOR.WAV",
                                               "FLOWER.JPG",       "SYS00007.JPG", "CLIP.AVI"};
    for (size_t i = 0; i < expected.size(); i++) {
        ResourceIndexEntry e;
        // Copied out rather than read through a cast pointer, because the bytes in the string need
        // not be aligned for the record.
        std::memcpy(&e, r.data() + 256 + i * sizeof e, sizeof e);
        SCOPED_TRACE(e.name);
        EXPECT_NE(std::string(e.name).find(expected[i]), std::string::npos);
        // Each offset is the sum of the sizes before it, starting from 256. With sizes equal to
        // the files' lengths, the 8 bytes of a mask picture put the second entry at 264, and the
        // 13 bytes of "user effect 5" put the third at 277.
        EXPECT_EQ(e.offset, offset);
        offset += e.size;
    }
    // Looked up by the source path, not by the name of the copy; the result is the zero-based
    // number of the entry, the same 3 as in 00000003.JPG.
    EXPECT_EQ(FindPackageResource(flower.c_str()), 3);
    EXPECT_EQ(FindPackageResource(ProgramPath("pics\\flower.jpg").c_str()), 3); // without case
    EXPECT_EQ(FindPackageResource("C:\\NOWHERE.JPG"), -1);

    EXPECT_EQ(Finish(), "");
    EXPECT_FALSE(fs::exists(dri));
    EXPECT_EQ(PackageMode, 0);
    EXPECT_STREQ(PlayDumpPath, "C:\\Edit\\Doc.DMP");
    // Numbers 0, 1 and 4 are missing here because they went to effect pictures, which are copied
    // to GraphEft under their own names.
    EXPECT_EQ(Names(target_ / "ResFiles"),
              (std::set<std::string>{"SKY.JPG", "00000002.WAV", "00000003.JPG", "00000005.AVI"}));
    EXPECT_EQ(ReadAll(target_ / "ResFiles/00000003.JPG"), "flower picture");
    const std::set<std::string> effects = Names(target_ / "GraphEft");
    // The drawn in-effect picture, the user effect and the mask. Only the last two names are known
    // beforehand, so the first is covered by the count.
    EXPECT_EQ(effects.size(), 3u);
    EXPECT_TRUE(effects.count("USER0005.JPG") && effects.count("SYS00007.JPG"));
    EXPECT_EQ(Names(target_ / "Sys"),
              (std::set<std::string>{"STEPDLAY.TXT", "SYSMSG.TXT", "System0.SET", "System1.SET",
                                     "System2.SET", "System4.SET", "System9.SET"}));
    // The auto-run kind: its run files, the INS file renamed.
    EXPECT_TRUE(fs::exists(target_ / "AutoRun.INF"));
    EXPECT_FALSE(fs::exists(target_ / "AutoRun.INS"));
    FreePageContents(&page);
}

TEST_F(Package, RandomEffectsAreFixedOnlyInPackages) {
    std::set<int> seen;
    // The range 100 to 118 has 19 codes. With 400 draws, more than ten different ones must turn
    // up, which a constant or a narrow choice would not give.
    for (int i = 0; i < 400; i++) {
        const int16_t fixed = FixPackageEffectCode(199);
        ASSERT_GE(fixed, 100);
        ASSERT_LE(fixed, 118);
        seen.insert(fixed);
    }
    EXPECT_GT(seen.size(), 10u);
    // Codes that are not a random one pass through unchanged: none, negative, just below the
    // group, the group's first fixed code and a user effect.
    for (int16_t kept : {int16_t(0), int16_t(-5), int16_t(98), int16_t(100), int16_t(20005)})
        EXPECT_EQ(FixPackageEffectCode(kept), kept);
    // SetUp turned package mode on. With it off, the same code 199 must come back as it went in.
    PackageMode = 0;
    EXPECT_EQ(FixPackageEffectCode(199), 199);
    // Outside a package a page keeps its random effect and its paths.
    PageRecord page;
    InitPageRecord(&page);
    page.effects.in.code = 399;
    std::strcpy(page.background.path, "C:\\OLD\\SKY.JPG");
    PackagePageResources(&page);
    EXPECT_EQ(page.effects.in.code, 399);
    EXPECT_STREQ(page.background.path, "C:\\OLD\\SKY.JPG");
    FreePageContents(&page);
}

TEST_F(Package, AResourceSearchedForIsCopiedOnceWhateverPathNamedIt) {
    // The argument 1 selects the play list's first line, checked further down; the other tests
    // pass 0 for a single document.
    ASSERT_EQ(OpenPackageResourceIndex(1), 1);
    char a[256], b[256], c[256];
    // The first two folders do not exist, so the name is searched for and found in SOUND. The
    // third path names that file directly. All three resolve to one file and so share number 0.
    EXPECT_EQ(RegisterPackageResourceFile("C:\\GONE\\DOOR.WAV", a, sizeof a), 0);
    EXPECT_EQ(RegisterPackageResourceFile("D:\\ELSEWHERE\\DOOR.WAV", b, sizeof b), 0);
    EXPECT_EQ(RegisterPackageResourceFile(ProgramPath("SOUND\\DOOR.WAV").c_str(), c, sizeof c), 0);
    EXPECT_EQ(std::string(a), ResFile("00000000.WAV"));
    EXPECT_STREQ(a, b);
    EXPECT_STREQ(a, c);
    EXPECT_EQ(Names(target_ / "ResFiles"), (std::set<std::string>{"00000000.WAV"}));
    // Found nowhere: not registered, the record keeps its path.
    char d[256];
    // A failure still fills the output buffer, with the path as given, so a caller can store the
    // buffer without looking at the result.
    EXPECT_EQ(RegisterPackageResourceFile("C:\\GONE\\BELL.WAV", d, sizeof d), -1);
    EXPECT_STREQ(d, "C:\\GONE\\BELL.WAV");
    // A name without an extension.
    WriteAll(fs::path(folder_) / "CLIP/PLAIN", "plain");
    // The number is 1, so the failed BELL.WAV used none up. With no extension to carry over, the
    // copy's name is the eight digits alone.
    EXPECT_EQ(RegisterPackageResourceFile("PLAIN", d, sizeof d), 1);
    EXPECT_EQ(std::string(d), ResFile("00000001"));
    // The play list's line.
    EXPECT_STREQ(ReadAll(target_ / "DEFAULT.DRI").c_str(),
                 "Orvane Tavirex MultiFile Playback Resource Information File (Ver.1.0)");
    // What was missed is listed in one box at the end.
    const std::string box = Finish();
    EXPECT_NE(box.find("Not found: C:\\GONE\\BELL.WAV"), std::string::npos) << box;
}

TEST_F(Package, BackgroundsOfOneNameFromTwoPlacesGetTwoCopies) {
    WriteAll(fs::path(folder_) / "PICS/SKY.JPG", "another sky");
    // A file from before this package does not count as a taken name: the first background
    // overwrites it and keeps SKY.JPG instead of moving on to SKY~2.JPG.
    WriteAll(target_ / "ResFiles/SKY.JPG", "left by an earlier package");
    ASSERT_EQ(OpenPackageResourceIndex(0), 1);
    const std::string back = ProgramPath("BACK\\SKY.JPG");
    const std::string pics = ProgramPath("PICS\\SKY.JPG");
    std::vector<std::string> named;
    // Each source comes twice, the second round after both names are taken. It must find its own
    // earlier copy again, so no third name appears.
    for (const std::string &source : {back, pics, back, pics}) {
        PageRecord page;
        InitPageRecord(&page);
        std::snprintf(page.background.path, sizeof page.background.path, "%s", source.c_str());
        PackagePageResources(&page);
        named.push_back(page.background.path);
        FreePageContents(&page);
    }
    EXPECT_EQ(named, (std::vector<std::string>{ResFile("SKY.JPG"), ResFile("SKY~2.JPG"), ResFile("SKY.JPG"),
                                               ResFile("SKY~2.JPG")}));
    EXPECT_EQ(ReadAll(target_ / "ResFiles/SKY.JPG"), "sky background");
    EXPECT_EQ(ReadAll(target_ / "ResFiles/SKY~2.JPG"), "another sky");
}

TEST_F(Package, ATextFixesItsCharactersEffectsOrItsOwnAsItsModeSays) {
    ASSERT_EQ(OpenPackageResourceIndex(0), 1);
    const std::string flower = ProgramPath("PICS\\FLOWER.JPG");
    // Bit 0 of the draw mode decides who owns the effect: clear, the characters' random codes are
    // fixed and the text's is left; set, the other way round.
    for (const uint16_t drawMode : {uint16_t(0), uint16_t(1)}) {
        SCOPED_TRACE(drawMode);
        ObjectRecord text{};
        text.kind = ObjectText;
        text.drawMode = drawMode;
        text.effects.in.code = 199;
        CharAttrRecord c{};
        c.effects.in.code = 199;
        // The face is filled with a picture. The edge's fill kind stays 0, a colour, so the path
        // put into it below is only a leftover and must not be packaged.
        c.format.face.fillKind = 1;
        std::snprintf(c.format.face.fill.image.path, sizeof c.format.face.fill.image.path, "%s",
                      flower.c_str());
        c.format.face.fill.image.maskPicture = 7;
        std::snprintf(c.format.edge.fill.image.path, sizeof c.format.edge.fill.image.path, "%s",
                      flower.c_str());
        PackageObjectForFile(&text);
        // The last argument tells whether the character's own effect is to be fixed, so it is the
        // opposite of bit 0.
        PackageCharForFile(&c, drawMode & 1 ? 0 : 1);
        const bool perCharacter = !(drawMode & 1);
        // Still being 199 means the code was left alone, because fixing gives 100 to 118 and can
        // never give 199 back.
        EXPECT_EQ(text.effects.in.code == 199, perCharacter);
        EXPECT_EQ(c.effects.in.code == 199, !perCharacter);
        // Picture fills are packaged either way; colour fills are left alone.
        EXPECT_NE(std::string(c.format.face.fill.image.path).find("ResFiles"), std::string::npos);
        EXPECT_EQ(std::string(c.format.edge.fill.image.path), flower);
    }
    // The mask picture of a character's fill is registered as well, not just the fill picture
    // itself.
    EXPECT_GE(FindPackageResource(ProgramPath("SYS\\GRAPHEFT\\SYS00007.JPG").c_str()), 0);
}

TEST_F(Package, EndingPutsTheSavedNamesBackOnlyWhenAPackageSavedThem) {
    // This first call uses up the name SetUp saved. The second one below must therefore leave
    // Other.DMP in place; if the saved name survived, it would bring Doc.DMP back.
    LeavePackageMode();
    EXPECT_EQ(PackageMode, 0);
    EXPECT_STREQ(PlayDumpPath, "C:\\Edit\\Doc.DMP");
    std::strcpy(PlayDumpPath, "C:\\Edit\\Other.DMP");
    PackageMode = 1;
    LeavePackageMode(); // no names were saved: nothing is put back
    EXPECT_EQ(PackageMode, 0);
    EXPECT_STREQ(PlayDumpPath, "C:\\Edit\\Other.DMP");
}

// ---- Run files --------------------------------------------------------------------------------

struct KindCase {
    const char *name;
    int kind;
    std::set<std::string> files; // in the package folder besides Sys, GraphEft and ResFiles
};

// Joins the package fixture with a parameter, so each kind runs in a freshly built program folder.
class PackageKinds : public Package, public ::testing::WithParamInterface<KindCase> {};

TEST_P(PackageKinds, CopyTheirListsRunFilesAndRenameTheInsFileForAutoRunOnly) {
    PackageKind = GetParam().kind;
    // Adds AutoRun.INS to the screen saver's list. Without it, that kind would have no INS file
    // with which to show that the renaming belongs to auto-run alone.
    WriteAll(fs::path(folder_) / "SYS/RunFiles/ScrnSave.LST", "Saver.DAT AutoRun.INS >END\n");
    ASSERT_EQ(OpenPackageResourceIndex(0), 1);
    EXPECT_EQ(Finish(), "");
    // Names also lists folders, so the three subfolders are taken out before comparing. What is
    // left must match exactly, which also proves that the index file is gone.
    std::set<std::string> names = Names(target_);
    for (const char *sub : {"Sys", "GraphEft", "ResFiles"})
        names.erase(sub);
    EXPECT_EQ(names, GetParam().files);
}

// Kind 0 is neither of the two known kinds and must behave as the screen saver does.
const KindCase kKindCases[] = {
    {"auto-run", kPackageAutoRun, {"AutoRun.INF"}},
    {"screen saver", kPackageScreenSaver, {"Saver.DAT", "AutoRun.INS"}},
    {"unknown kind as a screen saver", 0, {"Saver.DAT", "AutoRun.INS"}},
};
INSTANTIATE_TEST_SUITE_P(Kinds, PackageKinds, ::testing::ValuesIn(kKindCases),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(Package, AnInfFileAlreadyThereIsKeptAndTheInsFileStays) {
    // The rename must not replace an existing INF file. It is skipped without a problem box, and
    // the copied INS file stays under its own name.
    WriteAll(target_ / "AutoRun.INF", "kept");
    ASSERT_EQ(OpenPackageResourceIndex(0), 1);
    EXPECT_EQ(Finish(), "");
    EXPECT_EQ(ReadAll(target_ / "AutoRun.INF"), "kept");
    EXPECT_TRUE(fs::exists(target_ / "AutoRun.INS"));
}

// The list is a string with its own length rather than a C string, because one case holds a NUL
// byte.
struct ListCase {
    const char *name;
    Bytes list;
    std::vector<std::string> names; // copied in this order
    bool accepted;
};

// Words are split at blanks, tabs and line ends. The word after >PERCENT is dropped unseen, so
// even a path there is accepted, and nothing after >END is checked. One bad name refuses the whole
// list: "A.DAT ..\SECRET.TXT" gives no names, not A.DAT. The control byte case passes its length
// of 12 because the text would otherwise stop at the NUL. The last case holds only blanks, so its
// size alone refuses it.
const ListCase kListCases[] = {
    {"player, a percent and its number, data, end, text",
     "QUILSAVE.EXE >PERCENT 40 PLAY.DAT >END README.TXT",
     {"QUILSAVE.EXE", "PLAY.DAT"},
     true},
    {"keywords without case and other marks ignored",
     "A.DAT\r\n>percent\t7\n>NOTE B.DAT >eNd C.DAT",
     {"A.DAT", "B.DAT"},
     true},
    {"no end mark", "  A.DAT\n\nB.DAT\n", {"A.DAT", "B.DAT"}, true},
    {"a trailing percent", "A.DAT >PERCENT", {"A.DAT"}, true},
    {"a percent skipping a path", ">PERCENT ..\\x A.DAT", {"A.DAT"}, true},
    {"empty", "", {}, true},
    {"whatever follows the end", "A.DAT >END ..\\..\\SECRET", {"A.DAT"}, true},
    {"a folder above", "A.DAT ..\\SECRET.TXT", {}, false},
    {"two points alone", "..", {}, false},
    {"one point", ".", {}, false},
    {"a backslash", "SUB\\A.DAT", {}, false},
    {"a slash", "/etc/passwd", {}, false},
    {"a drive", "C:A.DAT", {}, false},
    {"a control byte", Bytes("A.DAT B\0.DAT", 12), {}, false},
    {"a name too long", Bytes(300, 'N'), {}, false},
    {"too large", Bytes(kRunFileListMaxBytes + 1, ' '), {}, false},
};

class RunFileList : public ::testing::TestWithParam<ListCase> {};

TEST_P(RunFileList, IsReadByItsGrammarAndPlainNamesOnly) {
    // Starts with an old entry to show that the output is cleared, for a refused list as well as
    // for an accepted one.
    std::vector<std::string> names = {"left over"};
    std::string problem;
    const int read = ReadRunFileList(GetParam().list.data(), GetParam().list.size(), &names, &problem);
    EXPECT_EQ(read, GetParam().accepted ? 1 : 0);
    EXPECT_EQ(names, GetParam().names);
    // The problem text is filled in exactly when the list is refused.
    EXPECT_EQ(problem.empty(), GetParam().accepted) << problem;
}
INSTANTIATE_TEST_SUITE_P(Lists, RunFileList, ::testing::ValuesIn(kListCases),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(Package, ARefusedOrMissingListCopiesNothingAndIsReported) {
    const fs::path run = fs::path(folder_) / "SYS/RunFiles";
    // Lies one folder above the run files, so "..\SECRET.TXT" would reach a real file if the list
    // were not refused.
    WriteAll(fs::path(folder_) / "SYS/SECRET.TXT", "secret");
    const std::string runFolder = ProgramPath("SYS\\RunFiles");
    const std::string target = ProgramPath("Pack");
    struct Case {
        const char *name;
        Bytes list;
        const char *reason;
    } cases[] = {
        {"Bad1.LST", "Saver.DAT ..SECRET.TXT", "\"..\""},
        {"Bad3.LST", "Saver.DAT ..\\SECRET.TXT", "separator"},
        {"Bad2.LST", "Saver.DAT SUB/SECRET.TXT", "separator"},
        {"Big.LST", "Saver.DAT " + Bytes(kRunFileListMaxBytes, ' '), "too large"},
    };
    ASSERT_EQ(OpenPackageResourceIndex(0), 1);
    // Each list begins with the valid Saver.DAT. Its absence afterwards shows that a list is
    // checked to its end before the first file is copied.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(run / c.name, c.list);
        EXPECT_EQ(CopyRunFiles(c.name, runFolder.c_str(), target.c_str()), 0);
        EXPECT_FALSE(fs::exists(target_ / "Saver.DAT")); // nothing half-done
        EXPECT_FALSE(fs::exists(target_ / "SECRET.TXT"));
        ASSERT_FALSE(PackageProblems().empty());
        EXPECT_NE(PackageProblems().back().find(c.reason), std::string::npos) << PackageProblems().back();
    }
    EXPECT_EQ(CopyRunFiles("None.LST", runFolder.c_str(), target.c_str()), 0);
    // A listed file that is missing is reported; the others are copied.
    WriteAll(run / "Part.LST", "Gone.DAT Saver.DAT");
    // A missing file does not refuse the list: the call still returns 1 and goes on to Saver.DAT,
    // which comes after it.
    EXPECT_EQ(CopyRunFiles("Part.LST", runFolder.c_str(), target.c_str()), 1);
    EXPECT_EQ(ReadAll(target_ / "Saver.DAT"), "saver data");

    // Finishing copies the list of the package's kind, here auto-run, so removing it adds a last
    // problem to those gathered by the calls above.
    fs::remove(run / "AutoRun.LST");
    const std::string box = Finish();
    for (const char *line : {"refused", "None.LST", "Gone.DAT", "AutoRun.LST"})
        EXPECT_NE(box.find(line), std::string::npos) << line << " in " << box;
    // The system files are copied all the same.
    EXPECT_TRUE(fs::exists(target_ / "Sys/SYSMSG.TXT"));
}

TEST_F(Package, TheIndexThatCannotBeOpenedFailsAndRegistersNothing) {
    // Opening does not create the base folder, so the index file has nowhere to go. Package mode
    // is still on and the flower picture exists, so the failures below come from the index alone.
    SetPlaybackBaseFolder(ProgramPath("NoSuchFolder").c_str());
    EXPECT_EQ(OpenPackageResourceIndex(0), 0);
    char name[256];
    EXPECT_EQ(RegisterPackageResourceFile(ProgramPath("PICS\\FLOWER.JPG").c_str(), name, sizeof name), -1);
    EXPECT_EQ(RegisterEffectPicture(7), -1);
    EXPECT_EQ(FindPackageResource(ProgramPath("PICS\\FLOWER.JPG").c_str()), -1);
}

// ---- The whole path: the package command's preparation of an open document ----------------

class PackagePreparation : public DocumentFileTest {
  protected:
    void SetUp() override {
        DocumentFileTest::SetUp();
        // The working folder is changed before InitProgramFolders, so that the program folders are
        // set up with the test's own folder as the current one.
        ASSERT_EQ(chdir(root_.c_str()), 0);
        InitProgramFolders();
        for (const char *d : {"BACK", "PICS", "SYS/GRAPHEFT", "SYS/RunFiles"})
            fs::create_directories(root_ / d);
        std::snprintf(DocumentSettings.backgroundFolder, sizeof DocumentSettings.backgroundFolder, "%s",
                      At("BACK").c_str());
        WriteAll(root_ / "BACK/SKY.JPG", "sky");
        WriteAll(root_ / "PICS/FLOWER.JPG", "flower");
        for (int code = 300; code <= 318; code++)
            WriteAll(root_ / "SYS/GRAPHEFT" / ("SYS00" + std::to_string(code) + ".JPG"), "mask");
        WriteAll(root_ / "SYS/SYSMSG.TXT", "messages");
        WriteAll(root_ / "SYS/STEPDLAY.TXT", "steps");
        WriteAll(root_ / "SYS/RunFiles/AutoRun.LST", "AutoRun.INS >END");
        WriteAll(root_ / "SYS/RunFiles/AutoRun.INS", "[autorun]");
        saved_ = {PanelWindows[kPanelOnAirWnd], CurrentMainPanel};
        // A made-up handle with no window behind it. Setting it as both the on-air panel and the
        // current main panel is enough to make that panel count as showing.
        PanelWindows[kPanelOnAirWnd] = static_cast<HWND>(0x1234); // the on-air panel is showing
        CurrentMainPanel = PanelWindows[kPanelOnAirWnd];
        savedResolution_ = PlayResolutionSettings;
        PlayResolutionSettings.width = 640;
        PlayResolutionSettings.height = 480;
        savedRange_ = {PlayRangeFrom, PlayRangeTo};
        PlayRangeFrom = PlayRangeTo = 1;
        // The pair turns each array into a pointer, so sizeof would no longer give the buffer's
        // size; it is written out as 256.
        for (auto [path, name] : {std::pair{PlayDumpPath, "Doc.DMP"}, std::pair{PlayIndexPath, "Doc.DMI"}})
            std::snprintf(path, 256, "%s", At(name).c_str());
        PackageKind = kPackageAutoRun;
    }
    void TearDown() override {
        ClosePackageResourceIndex();
        RegisterPackageResource = nullptr;
        PackageMode = PackagePathMode = 0;
        PanelWindows[kPanelOnAirWnd] = saved_.first;
        CurrentMainPanel = saved_.second;
        PlayResolutionSettings = savedResolution_;
        PlayRangeFrom = savedRange_.first;
        PlayRangeTo = savedRange_.second;
        // Emptied rather than restored, so no later test writes its play files to this test's
        // folder.
        PlayDumpPath[0] = PlayIndexPath[0] = 0;
        ForgetProgramFoldersForTests();
        DocumentFileTest::TearDown();
    }
    // The open document: one page with a background picture to be searched for, the random
    // in-effect 399 and two image objects of one picture.
    void MakePackagedDocument() {
        MakeDocument(1);
        PageRecord page;
        InitPageRecord(&page);
        page.flowRepeat = 101;
        std::strcpy(page.background.path, "C:\\OLD\\SKY.JPG");
        page.effects.in.code = 399;
        const std::string flower = At("PICS/FLOWER.JPG");
        page.objectHead = LinkChain({NewImage(flower.c_str()), NewImage(flower.c_str())});
        // The store keeps its own copy: the local page is freed right after, and the current page
        // is then read back from the store, so both agree.
        PageListPutPage(&PageStore, &page, 1);
        FreePageContents(&page);
        FreePageContents(&CurrentPage);
        CurrentPageNumber = 1;
        PageListGetPage(&PageStore, &CurrentPage, 1);
        // Cleared last, after the page work, so the document enters the preparation as one without
        // unsaved changes.
        PageModified = DocumentModified = 0;
    }
    // The in-effect code of the first page entry of an index file.
    int16_t IndexInEffect(const std::string &path) {
        const Bytes index = ReadAll(path);
        int16_t code = 0;
        // The place of the effects inside the first page record. The two bytes read there are the
        // in-effect's code, so this holds only while that code comes first in the effects.
        const size_t at = 3420 + 4 + offsetof(PageRecord, effects);
        // An index too short to hold the code gives 0, which fails both the 300 to 318 check and
        // the 399 check of the caller.
        if (index.size() >= at + 2)
            std::memcpy(&code, index.data() + at, 2);
        return code;
    }

    std::pair<HWND, HWND> saved_;
    DocFileHeader savedResolution_{};
    std::pair<int, int> savedRange_;
};

TEST_F(PackagePreparation, WritesThePackageFolderAndPutsThePlayFilesBack) {
    MakePackagedDocument();
    const fs::path pack = root_ / "Pack";
    // Only the package folder itself is made here; its three subfolders must come from the
    // preparation.
    fs::create_directories(pack);
    ASSERT_EQ(PreparePackage(At("Pack").c_str()), 1);

    EXPECT_EQ(PackageMode, 0);
    EXPECT_EQ(std::string(PlayDumpPath), At("Doc.DMP"));
    EXPECT_FALSE(fs::exists(pack / "DEFAULT.DRI"));
    const Bytes dump = ReadAll(pack / "DEFAULT.DMP");
    ASSERT_FALSE(dump.empty());
    // Number 0 went to the picture of the fixed in-effect, so the flower picture, used by two
    // objects, is 1.
    EXPECT_NE(dump.find("ResFiles\\00000001.JPG"), Bytes::npos);
    EXPECT_EQ(dump.find("FLOWER"), Bytes::npos);
    EXPECT_NE(dump.find("ResFiles\\SKY.JPG"), Bytes::npos);
    const int16_t fixed = IndexInEffect((pack / "DEFAULT.DMI").string());
    EXPECT_GE(fixed, 300);
    EXPECT_LE(fixed, 318);
    EXPECT_EQ(Names(pack / "ResFiles"), (std::set<std::string>{"SKY.JPG", "00000001.JPG"}));
    const std::set<std::string> effects = Names(pack / "GraphEft");
    // The effect is drawn once: the single picture copied must be the one for the code written in
    // the index. A second draw for either of them would usually give two different numbers.
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(*effects.begin(), "SYS00" + std::to_string(fixed) + ".JPG");
    EXPECT_EQ(Names(pack / "Sys"), (std::set<std::string>{"STEPDLAY.TXT", "SYSMSG.TXT"}));
    EXPECT_TRUE(fs::exists(pack / "AutoRun.INF"));

    // Prepared again outside a package, the page keeps its random effect and its paths.
    ASSERT_EQ(PreparePlayFiles(), 1);
    // The random code and the original path are written again, which shows that the package worked
    // on a copy and left the stored page unchanged.
    EXPECT_EQ(IndexInEffect(At("Doc.DMI")), 399);
    EXPECT_NE(ReadAll(At("Doc.DMP")).find("FLOWER.JPG"), Bytes::npos);
}

} // namespace
