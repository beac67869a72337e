// The configuration file: the defaults a first run writes, the round trip through the file,
// and what a short, damaged or hostile file does (and does not do) to the file on disk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/document/record_ops.h"
#include "core/shell/startup.h"
#include "tests/case_names.h"
#include "tests/core/config_test_util.h"
#include "tests/core/doc_test_util.h"

namespace {

// The file is a 256-byte banner, then the record of 6248 bytes, whose first 128 hold the serial
// settings and the rest the document settings. After it come the sound names, if there are some,
// and the menu path of 256 bytes. Without names that makes 6760 bytes, with the menu path at 6504.
constexpr size_t kRecordAt = 256;
constexpr size_t kDocAt = kRecordAt + 128;
constexpr size_t kDefaultFileBytes = 256 + 6248 + 256;

// Reads up to the first zero byte, so the caller must know that there is one between this offset
// and the end of the file.
std::string TextAt(const std::vector<uint8_t> &bytes, size_t at) {
    return std::string(reinterpret_cast<const char *>(bytes.data() + at));
}

class ConfigFile : public ProgramFolderTest {
  protected:
    // Gives the bytes of a default configuration without touching the disk, for cases that alter
    // them and write the file themselves. The sounds are freed before the records are cleared,
    // since clearing loses the handles needed to free them.
    std::vector<uint8_t> DefaultFileBytes() {
        BuildDefaultProgramConfig();
        uint8_t *bytes = nullptr;
        size_t size = 0;
        FormatProgramConfigFile(&ProgramConfig, MenuBackgroundPath, &bytes, &size);
        std::vector<uint8_t> image(bytes, bytes + size);
        FreeConfigurationSounds();
        ClearConfigurationRecords();
        return image;
    }
};

struct DefaultWord {
    const char *what;
    size_t offset; // in the file
    // Wider than the stored word, which is read as a signed 16-bit value.
    int value;
};

TEST_F(ConfigFile, MissingFileBuildsTheDefaultsAndWritesThem) {
    EXPECT_EQ(LoadProgramConfig(), 0);
    const std::vector<uint8_t> file = ReadBytes(Sys("KELMORA.CFG"));
    // Has to stop the case on failure, because the checks below read at fixed offsets and would
    // run past a shorter file.
    ASSERT_EQ(file.size(), kDefaultFileBytes) << "no sound names follow the record";
    EXPECT_EQ(TextAt(file, 0), "Orvane Tavirex Configuration File V1.0\n");
    for (size_t i = std::strlen("Orvane Tavirex Configuration File V1.0\n"); i < 256; i++)
        ASSERT_EQ(file[i], 0) << "banner byte " << i;

    // The effect set of the default page starts here, at 384 + 740 = 1124. Its "in" entry is at 0,
    // "active" at 72 and "out" at 140.
    const size_t set = kDocAt + 740;
    const DefaultWord words[] = {
        {"serial on", kRecordAt + 16, 0},
        {"I/O address", kRecordAt + 18, 0x2F8},
        {"IRQ", kRecordAt + 20, 3},
        {"baud", kRecordAt + 22, 9600},
        {"parity", kRecordAt + 24, 0},
        {"data bits", kRecordAt + 26, 8},
        {"stop bits", kRecordAt + 28, 1},
        {"right to left", kDocAt + 0, 0},
        {"word +2", kDocAt + 2, 1},
        {"text start x", kDocAt + 4, 30},
        {"text start y", kDocAt + 6, 60},
        {"current page", kDocAt + 8, 1},
        {"animation value", kDocAt + 12, 0},
        {"word +24", kDocAt + 24, 0},
        {"word +26", kDocAt + 26, 1},
        {"play word +28", kDocAt + 28, 1},
        {"play word +30", kDocAt + 30, 1},
        {"play word +32", kDocAt + 32, 6},
        {"play word +34", kDocAt + 34, 6},
        {"option +36", kDocAt + 36, 1},
        {"option +38", kDocAt + 38, 0},
        {"in code", set + 0, 99},
        {"in speed", set + 2, 5},
        {"in step", set + 4, 4},
        {"in delay", set + 6, 0},
        {"in +8", set + 8, 1},
        {"in +10", set + 10, 28},
        {"in +12", set + 12, 1},
        {"in trigger", set + 60, 1},
        {"in time", set + 62, 20},
        {"active code", set + 72, 0},
        {"active speed", set + 74, 5},
        {"active +4", set + 76, 4},
        {"active +6", set + 78, 0},
        {"active +8", set + 80, 1},
        {"active trigger", set + 72 + 56, 1},
        {"active time", set + 72 + 58, 0},
        {"out code", set + 140, 0},
        {"out speed", set + 142, 5},
        {"out step", set + 144, 4},
        {"out +8", set + 148, 1},
        {"out +10", set + 150, 28},
        {"out +12", set + 152, 1},
        {"out trigger", set + 200, 1},
        {"out time", set + 202, 20},
        {"in timing mode", kDocAt + 952, 1},
        {"in timing time", kDocAt + 954, 20},
        {"active timing mode", kDocAt + 1992, 1},
        {"active timing time", kDocAt + 1994, 20},
        {"out timing mode", kDocAt + 3032, 1},
        {"out timing time", kDocAt + 3034, 20},
    };
    for (const DefaultWord &w : words)
        EXPECT_EQ(I16At(file.data(), w.offset), w.value) << w.what;
    // Samples the unused areas mostly at their first and last bytes, for example 0 to 15 and 30 to
    // 127 in the serial part. The last area starts where the effects folder ends (5608 + 256 =
    // 5864) and runs to the end of the record.
    for (size_t at : {kRecordAt + 0, kRecordAt + 15, kRecordAt + 30, kRecordAt + 127, kDocAt + 10,
                      kDocAt + 14, kDocAt + 40, kDocAt + 55, kDocAt + 5864, kDocAt + 6119})
        EXPECT_EQ(file[at], 0) << "reserved byte at " << at;

    const struct {
        size_t offset;
        const char *name;
    } folders[] = {{4072, "EDIT"},  {4328, "BACKGRND"}, {4584, "CLIPART"}, {4840, "TEXTURE"},
                   {5096, "SOUND"}, {5352, "VIDEO"},    {5608, "EFFECTS"}};
    for (const auto &f : folders)
        EXPECT_EQ(TextAt(file, kDocAt + f.offset), ProgramPath(f.name)) << f.name;
    // The menu path follows the record directly (256 + 6248 = 6504), as the defaults have no sound
    // names in between.
    EXPECT_EQ(TextAt(file, 6504), std::string(GetSysFolder()) + "\\MENURES\\MenuBkgr.BMP");

    // The open document starts from the same settings.
    EXPECT_EQ(std::memcmp(&DocumentSettings, &ProgramConfig.document, sizeof DocumentSettings), 0);
    // The record goes to the file just as it lies in memory, so moving or resizing a field of
    // ProgramConfig changes the file format.
    EXPECT_EQ(std::memcmp(file.data() + kRecordAt, &ProgramConfig, sizeof ProgramConfig), 0);
}

TEST_F(ConfigFile, SavedConfigurationLoadsBackByteIdentical) {
    BuildDefaultProgramConfig();
    ProgramConfig.serialBaud = 19200;
    ProgramConfig.serialParity = 2;
    std::strcpy(ProgramConfig.document.soundFolder, "D:\\SOUNDS");
    ProgramConfig.document.playWord32 = 3;
    SetSoundSlotFileName(&ProgramConfig.document.defaultPage.effects.in.sound, "C:\\IN.WAV");
    SetSoundSlotFileName(&ProgramConfig.document.defaultPage.effects.out.sound, "OUT.WAV");
    std::strcpy(MenuBackgroundPath, "C:\\PICS\\MENU.BMP");
    ASSERT_EQ(SaveProgramConfig(), 1);
    std::vector<uint8_t> saved = ReadBytes(Sys("KELMORA.CFG"));
    // A sound name is stored as a length byte and the text with its zero, and the length counts
    // that zero: "C:\IN.WAV" takes 1 + 10 bytes and "OUT.WAV" 1 + 8. The active entry has no sound
    // and adds nothing, so the file has 6780 bytes.
    EXPECT_EQ(saved.size(), 256 + 6248 + (1 + 10) + (1 + 8) + 256u);

    // Memory is emptied first, so that whatever the checks below find must have come from the
    // file. The menu path is not part of the records and is wiped on its own.
    FreeConfigurationSounds();
    ClearConfigurationRecords();
    std::memset(MenuBackgroundPath, 0, sizeof MenuBackgroundPath);
    ASSERT_EQ(LoadProgramConfig(), 1);
    EXPECT_EQ(ProgramConfig.serialBaud, 19200);
    EXPECT_STREQ(ProgramConfig.document.soundFolder, "D:\\SOUNDS");
    EXPECT_STREQ(MenuBackgroundPath, "C:\\PICS\\MENU.BMP");
    const EffectSet &docSet = DocumentSettings.defaultPage.effects;
    EXPECT_EQ(StringOf(docSet.in.sound.fileName), "C:\\IN.WAV");
    EXPECT_EQ(docSet.active.sound.fileName, 0u);
    // Program and document free their sounds separately, so each needs its own handle even though
    // the names are equal.
    EXPECT_NE(docSet.out.sound.fileName, ProgramConfig.document.defaultPage.effects.out.sound.fileName)
        << "the document has sounds of its own";
    EXPECT_EQ(ReadBytes(Sys("KELMORA.CFG")), saved) << "loading writes nothing";

    // Saved again, only the sound handles may differ: they mark that a name follows.
    ASSERT_EQ(SaveProgramConfig(), 1);
    std::vector<uint8_t> again = ReadBytes(Sys("KELMORA.CFG"));
    ASSERT_EQ(again.size(), saved.size());
    // These are the handles of the in, active and out sounds. Their values change from one load to
    // the next, so only zero or not zero is compared, and then they are blanked in both copies to
    // let the rest be compared byte for byte.
    for (size_t handle : {kDocAt + 740 + 48, kDocAt + 740 + 116, kDocAt + 740 + 188}) {
        EXPECT_EQ(U32At(again.data(), handle) != 0, U32At(saved.data(), handle) != 0) << handle;
        std::memset(again.data() + handle, 0, 4);
        std::memset(saved.data() + handle, 0, 4);
    }
    EXPECT_EQ(again, saved);
}

TEST_F(ConfigFile, ConfigurationWithoutSoundsSavesLoadsAndSavesByteIdentical) {
    ASSERT_EQ(LoadProgramConfig(), 0);
    ProgramConfig.serialOn = 0;
    ProgramConfig.serialStopBits = 2;
    std::strcpy(ProgramConfig.document.videoFolder, "V:\\CLIPS");
    ASSERT_EQ(SaveProgramConfig(), 1);
    const std::vector<uint8_t> saved = ReadBytes(Sys("KELMORA.CFG"));
    FreeConfigurationSounds();
    ClearConfigurationRecords();
    ASSERT_EQ(LoadProgramConfig(), 1);
    ASSERT_EQ(SaveProgramConfig(), 1);
    // With no sounds the handles are zero in both files, so here the bytes can be compared without
    // blanking.
    EXPECT_EQ(ReadBytes(Sys("KELMORA.CFG")), saved);
    // Loading also fills the document's settings, and the folder is asked for through them.
    EXPECT_STREQ(GetDocumentVideoFolder(), "V:\\CLIPS");
}

TEST_F(ConfigFile, FileEndingAfterTheRecordIsReadWithTheDefaultMenuPath) {
    std::vector<uint8_t> file = DefaultFileBytes();
    // Cuts the file right after the record, which removes the menu path but is still accepted.
    file.resize(256 + 6248);
    // Another product's banner is read all the same.
    std::memcpy(file.data(), "Someone Else Configuration File V9.9\n", 38);
    // The low byte comes first: 0x60 and 0x09 make 0x0960, which is 2400.
    file[kRecordAt + 22] = 0x60; // 2400
    file[kRecordAt + 23] = 0x09;
    WriteBytes(Sys("KELMORA.CFG"), file);
    // Must be replaced by the default path, as the file has none to offer.
    std::strcpy(MenuBackgroundPath, "leftover");
    EXPECT_EQ(LoadProgramConfig(), 1);
    EXPECT_EQ(ProgramConfig.serialBaud, 2400);
    EXPECT_EQ(std::string(MenuBackgroundPath), std::string(GetSysFolder()) + "\\MENURES\\MenuBkgr.BMP");
    EXPECT_EQ(ReadBytes(Sys("KELMORA.CFG")), file);
}

// A file that cannot be the configuration: the defaults are used, the file itself is kept
// beside the new one, and nothing is read past its end.
struct DamagedCase {
    const char *name;
    void (*damage)(std::vector<uint8_t> &file);
};

// Any value but zero works as the mark, because the handle itself has no meaning in the file.
void SetInSoundMarker(std::vector<uint8_t> &file) {
    file[kDocAt + 740 + 48] = 1; // the in-entry's sound handle says a name follows
}

// Each function starts from the bytes of a valid default file, so a case is refused for the one
// thing it damages.
const DamagedCase kDamagedCases[] = {
    {"empty", [](std::vector<uint8_t> &f) { f.clear(); }},
    {"short banner", [](std::vector<uint8_t> &f) { f.resize(100); }},
    {"short record", [](std::vector<uint8_t> &f) { f.resize(256 + 6000); }},
    {"edit folder without its end",
     [](std::vector<uint8_t> &f) { std::memset(f.data() + kDocAt + 4072, 'A', 256); }},
    {"page picture path without its end",
     [](std::vector<uint8_t> &f) { std::memset(f.data() + kDocAt + 56 + 116, 'B', 256); }},
    {"sound name running past the end",
     [](std::vector<uint8_t> &f) {
         // The menu path is cut off so that the name starts right after the record. Its length
         // byte promises 200 bytes but only 10 follow, and a loader that trusted it would read
         // past the end.
         SetInSoundMarker(f);
         f.resize(6504);
         f.push_back(200);
         f.insert(f.end(), 10, 'x');
     }},
    {"sound name without its zero",
     [](std::vector<uint8_t> &f) {
         // The length 4 is used up by "abcd", leaving no room for the zero it should include. The
         // 256 zero bytes after it stand as a valid menu path, so only the name is wrong.
         SetInSoundMarker(f);
         f.resize(6504);
         f.push_back(4);
         f.insert(f.end(), {'a', 'b', 'c', 'd'});
         f.insert(f.end(), 256, 0);
     }},
    {"zero length byte",
     [](std::vector<uint8_t> &f) {
         // Even an empty name has length 1 for its zero, so a length of 0 cannot be right.
         SetInSoundMarker(f);
         f.resize(6504);
         f.push_back(0);
         f.insert(f.end(), 256, 0);
     }},
    {"menu path without its end", [](std::vector<uint8_t> &f) { std::memset(f.data() + 6504, 'C', 256); }},
    {"bytes after the menu path", [](std::vector<uint8_t> &f) { f.push_back(0); }},
    {"far too long", [](std::vector<uint8_t> &f) { f.resize(100000, 0); }},
};

// Takes the parameter from WithParamInterface because ConfigFile already is a test class;
// TestWithParam would bring in that base a second time.
class DamagedConfigFile : public ConfigFile, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedConfigFile, GivesTheDefaultsAndKeepsTheDamagedFile) {
    const std::vector<uint8_t> defaults = DefaultFileBytes();
    std::vector<uint8_t> damaged = defaults;
    // Without this a damaged file would hold the same baud rate as the defaults, and the check for
    // 9600 could not tell which of them was used.
    damaged[kRecordAt + 22] = 0x60; // 2400 baud, which the defaults must replace
    damaged[kRecordAt + 23] = 0x09;
    GetParam().damage(damaged);
    WriteBytes(Sys("KELMORA.CFG"), damaged);

    // 0 is also the result for a missing file: in both cases the defaults are in use. The caller
    // learns nothing more from it about the damage.
    EXPECT_EQ(LoadProgramConfig(), 0);
    EXPECT_EQ(ProgramConfig.serialBaud, 9600);
    EXPECT_STREQ(ProgramConfig.document.editFolder, ProgramPath("EDIT").c_str());
    // Some cases set the sound mark in the file, and it must not be left in memory as a handle to
    // a name that was never loaded.
    EXPECT_EQ(ProgramConfig.document.defaultPage.effects.in.sound.fileName, 0u);
    EXPECT_EQ(ReadBytes(Sys("KELMORA.BAD")), damaged);
    EXPECT_EQ(ReadBytes(Sys("KELMORA.CFG")), defaults);
}

INSTANTIATE_TEST_SUITE_P(Config, DamagedConfigFile, ::testing::ValuesIn(kDamagedCases),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(ConfigFile, ConfigurationThatCannotBeOpenedIsNotReplaced) {
    // A folder in the file's place stands for a file the program may not read.
    std::filesystem::create_directories(Sys("KELMORA.CFG"));
    EXPECT_EQ(LoadProgramConfig(), 0);
    EXPECT_EQ(ProgramConfig.serialBaud, 9600);
    EXPECT_TRUE(std::filesystem::is_directory(Sys("KELMORA.CFG")));
    // A file that cannot be read is not known to be damaged, so it is neither set aside as
    // KELMORA.BAD nor written over, and the defaults stay in memory only.
    EXPECT_FALSE(std::filesystem::exists(Sys("KELMORA.BAD")));
}

TEST_F(ConfigFile, FailedSaveKeepsThePreviousFile) {
    ASSERT_EQ(LoadProgramConfig(), 0);
    const std::vector<uint8_t> before = ReadBytes(Sys("KELMORA.CFG"));
    // The new file cannot be made beside the old one.
    std::filesystem::create_directories(Sys("KELMORA.CFG.NEW"));
    ProgramConfig.serialBaud = 1200;
    // The save writes KELMORA.CFG.NEW first and puts it in place of the old file only when that
    // has worked. The folder of that name blocks the first step, so the old file is not touched.
    EXPECT_EQ(SaveProgramConfig(), 0);
    EXPECT_EQ(ReadBytes(Sys("KELMORA.CFG")), before);
}

TEST_F(ConfigFile, LoadedSoundHandlesAreFreshAndStaleHandlesAreDropped) {
    std::vector<uint8_t> file = DefaultFileBytes();
    // Handles of another run in the page of the file.
    for (size_t at : {kDocAt + 56 + 672, kDocAt + 56 + 676, kDocAt + 56 + 680, kDocAt + 56 + 404})
        file[at] = 0x77;
    WriteBytes(Sys("KELMORA.CFG"), file);
    // No names were added to the file, yet it is accepted. These four handles therefore do not
    // announce a name, unlike those of the three effect sounds, and are simply set to zero.
    ASSERT_EQ(LoadProgramConfig(), 1);
    const PageRecord &page = ProgramConfig.document.defaultPage;
    EXPECT_EQ(page.objectHead, 0u);
    EXPECT_EQ(page.animationPath, 0u);
    EXPECT_EQ(page.thumbnail, 0u);
    EXPECT_EQ(page.backgroundSound.fileName, 0u);
}

} // namespace
