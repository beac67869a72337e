// The configuration file SYS\KELMORA.CFG: its defaults, its reader and its writer, and the
// open document's settings that it feeds.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/document/record_ops.h"
#include "core/shell/startup.h"
#include "core/files/whole_file.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"

ProgramConfigRecord ProgramConfig;
ProgramConfigRecord ProgramConfigCopy;
DocSettingsRecord DocumentSettings;

namespace {

constexpr size_t kBannerBytes = 256;
constexpr size_t kMenuPathBytes = 256;
constexpr size_t kRecordEnd = kBannerBytes + sizeof(ProgramConfigRecord);
// Three sound names of at most 255 bytes with their length bytes, then the path.
constexpr size_t kLargestConfigFile = kRecordEnd + 3 * 256 + kMenuPathBytes;

std::string ConfigPath(const char *name) {
    return std::string(GetSysFolder()) + "\\" + name;
}

bool Terminated(const char *text, size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

// Every text field the program reads back as a string must end inside its field.
bool TextsTerminated(const ProgramConfigRecord &config) {
    const DocSettingsRecord &d = config.document;
    const char *folders[] = {d.editFolder,  d.backgroundFolder, d.clipartFolder, d.textureFolder,
                             d.soundFolder, d.videoFolder,      d.effectsFolder};
    for (const char *folder : folders)
        if (!Terminated(folder, 256))
            return false;
    const PageRecord &page = d.defaultPage;
    if (!Terminated(page.background.path, sizeof page.background.path) ||
        !Terminated(page.backgroundSoundName, sizeof page.backgroundSoundName))
        return false;
    for (const EffectTimingRecord &timing : page.timing)
        if (!Terminated(timing.displayFormat.font.lfFaceName, sizeof timing.displayFormat.font.lfFaceName))
            return false;
    return true;
}

SoundRecord *DefaultSounds(ProgramConfigRecord *config, int i) {
    EffectSet &set = config->document.defaultPage.effects;
    return i == 0 ? &set.in.sound : i == 1 ? &set.active.sound : &set.out.sound;
}

// A folder of the program folder. When the full path does not fit its field, the form
// relative to the program folder (the current directory) stands in, rather than a cut
// path that names another folder.
void SetDefaultFolder(char (&field)[256], const char *name) {
    int n = std::snprintf(field, sizeof field, "%s\\%s", GetProgramFolder(), name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof field)
        std::snprintf(field, sizeof field, ".\\%s", name);
}

void SetDefaultEntry(EffectDescriptor *entry, int16_t code) {
    entry->code = code;
    entry->speed = 5;
    entry->step = 4;
    entry->delay = 0;
    entry->param = 1;
    entry->startValue = 28;
    entry->endValue = 1;
    entry->trigger.kind = 1;
    entry->trigger.tenths = 20;
}

// The TEXTURE folder's MENUBKGR\MenuBkgr.BMP, else SYS\MENURES\MenuBkgr.BMP. A path that
// would not fit stays empty; the main window then takes its own fallback.
void SetDefaultMenuBackgroundPath() {
    char path[kMenuPathBytes];
    int n =
        std::snprintf(path, sizeof path, "%s\\MENUBKGR\\MenuBkgr.BMP", ProgramConfig.document.textureFolder);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path || !PathExists(path)) {
        n = std::snprintf(path, sizeof path, "%s\\MENURES\\MenuBkgr.BMP", GetSysFolder());
        if (n < 0 || static_cast<size_t>(n) >= sizeof path)
            path[0] = 0;
    }
    std::memcpy(MenuBackgroundPath, path, sizeof path);
}

// The open document's settings become the configuration's document part, with sounds of
// their own.
void CopyDocumentPartToDocument() {
    FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
    DocumentSettings = ProgramConfig.document;
    CopyEffectSetSounds(&DocumentSettings.defaultPage.effects, &ProgramConfig.document.defaultPage.effects);
}

void AppendString(std::vector<uint8_t> *out, HGLOBAL handle) {
    if (!handle)
        return;
    const char *text = static_cast<const char *>(GlobalLock(handle));
    size_t length = 0;
    if (text) {
        // A length byte holds at most 255: text, zero and all.
        const size_t room = GlobalSize(handle);
        length = strnlen(text, room < 254 ? room : 254);
    }
    out->push_back(static_cast<uint8_t>(length + 1));
    if (length)
        out->insert(out->end(), text, text + length);
    out->push_back(0);
    if (text)
        GlobalUnlock(handle);
}

} // namespace

void FormatProgramConfigFile(const ProgramConfigRecord *config, const char *menuBackgroundPath,
                             uint8_t **bytes, size_t *size) {
    static std::vector<uint8_t> image;
    image.assign(kBannerBytes, 0);
    std::snprintf(reinterpret_cast<char *>(image.data()), kBannerBytes, "%s Configuration File V%d.%d\n",
                  "Orvane Tavirex", 1, 0);
    const uint8_t *record = reinterpret_cast<const uint8_t *>(config);
    image.insert(image.end(), record, record + sizeof(*config));
    const EffectSet &set = config->document.defaultPage.effects;
    AppendString(&image, set.in.sound.fileName);
    AppendString(&image, set.active.sound.fileName);
    AppendString(&image, set.out.sound.fileName);
    const size_t pathAt = image.size();
    image.resize(pathAt + kMenuPathBytes, 0);
    if (menuBackgroundPath)
        std::memcpy(image.data() + pathAt, menuBackgroundPath,
                    strnlen(menuBackgroundPath, kMenuPathBytes - 1));
    *bytes = image.data();
    *size = image.size();
}

int ParseProgramConfigFile(const uint8_t *bytes, size_t size, ProgramConfigRecord *config,
                           char *menuBackgroundPath, int *pathRead) {
    *pathRead = 0;
    if (size < kRecordEnd || size > kLargestConfigFile)
        return 0;
    static ProgramConfigRecord read;
    std::memcpy(&read, bytes + kBannerBytes, sizeof read);
    if (!TextsTerminated(read))
        return 0;

    // The handles in the file only say whether a name follows.
    HGLOBAL names[3] = {};
    size_t at = kRecordEnd;
    bool damaged = false;
    for (int i = 0; i < 3 && !damaged; i++) {
        if (!DefaultSounds(&read, i)->fileName)
            continue;
        const size_t n = at < size ? bytes[at] : 0;
        if (n == 0 || n > size - at - 1 || bytes[at + n] != 0) {
            damaged = true;
            break;
        }
        // An empty name leaves the slot without a sound.
        SetStringHandle(&names[i], reinterpret_cast<const char *>(bytes + at + 1));
        at += 1 + n;
    }
    // A path that is cut short counts as no path; one that runs on, or bytes after it, as damage.
    const size_t rest = damaged ? 0 : size - at;
    if (!damaged && rest >= kMenuPathBytes) {
        if (rest > kMenuPathBytes || !Terminated(reinterpret_cast<const char *>(bytes + at), kMenuPathBytes))
            damaged = true;
        else {
            std::memcpy(menuBackgroundPath, bytes + at, kMenuPathBytes);
            *pathRead = 1;
        }
    }
    if (damaged) {
        for (HGLOBAL name : names)
            if (name)
                GlobalFree(name);
        *pathRead = 0;
        return 0;
    }

    // Handles of another run mean nothing here.
    PageRecord &page = read.document.defaultPage;
    page.objectHead = page.animationPath = page.thumbnail = 0;
    page.backgroundSound.fileName = 0;
    page.backgroundSound.reader = page.backgroundSound.buffer = 0;
    for (int i = 0; i < 3; i++) {
        SoundRecord *sound = DefaultSounds(&read, i);
        sound->fileName = names[i];
        sound->reader = sound->buffer = 0;
    }
    *config = read;
    return 1;
}

void BuildDefaultProgramConfig() {
    FreeEffectSetSounds(&ProgramConfig.document.defaultPage.effects);
    std::memset(&ProgramConfig, 0, sizeof ProgramConfig);
    ProgramConfig.serialOn = 0;
    ProgramConfig.serialAddress = 0x2F8;
    ProgramConfig.serialIrq = 3;
    ProgramConfig.serialBaud = 9600;
    ProgramConfig.serialParity = 0;
    ProgramConfig.serialDataBits = 8;
    ProgramConfig.serialStopBits = 1;

    DocSettingsRecord &d = ProgramConfig.document;
    d.option2 = 1;
    d.textStartX = 30;
    d.textStartY = 60;
    d.currentPage = 1;
    d.option26 = 1;
    d.playWord28 = 1;
    d.playWord30 = 1;
    d.playWord32 = 6;
    d.playWord34 = 6;
    d.option36 = 1;

    InitPageRecord(&d.defaultPage);
    // The page took the open document's default set; the configuration's own is fixed.
    FreeEffectSetSounds(&d.defaultPage.effects);
    EffectSet &set = d.defaultPage.effects;
    std::memset(&set, 0, sizeof set);
    SetDefaultEntry(&set.in, 99);
    set.active.speed = 5;
    set.active.step = 4;
    set.active.delay = 0;
    set.active.repeat = 1;
    set.active.trigger.kind = 1;
    set.active.trigger.tenths = 0;
    SetDefaultEntry(&set.out, 0);
    for (EffectTimingRecord &timing : d.defaultPage.timing) {
        timing.mode = TimingDefine;
        timing.value = 20;
    }

    SetDefaultFolder(d.editFolder, "EDIT");
    SetDefaultFolder(d.backgroundFolder, "BACKGRND");
    SetDefaultFolder(d.clipartFolder, "CLIPART");
    SetDefaultFolder(d.textureFolder, "TEXTURE");
    SetDefaultFolder(d.soundFolder, "SOUND");
    SetDefaultFolder(d.videoFolder, "VIDEO");
    SetDefaultFolder(d.effectsFolder, "EFFECTS");
    SetDefaultMenuBackgroundPath();
}

int LoadProgramConfig() {
    const std::string path = ConfigPath("KELMORA.CFG");
    std::vector<uint8_t> bytes;
    const WholeFileResult found = ReadWholeFile(path.c_str(), kLargestConfigFile, &bytes);
    if (found == WholeFileRead) {
        static ProgramConfigRecord read;
        char menuPath[kMenuPathBytes] = {};
        int pathRead = 0;
        if (ParseProgramConfigFile(bytes.data(), bytes.size(), &read, menuPath, &pathRead)) {
            FreeEffectSetSounds(&ProgramConfig.document.defaultPage.effects);
            ProgramConfig = read;
            if (pathRead)
                std::memcpy(MenuBackgroundPath, menuPath, sizeof menuPath);
            else
                SetDefaultMenuBackgroundPath();
            CopyDocumentPartToDocument();
            ApplySerialSettings();
            return 1;
        }
    }

    BuildDefaultProgramConfig();
    CopyDocumentPartToDocument();
    if (found == WholeFileMissing) {
        SaveProgramConfig();
    } else if (found != WholeFileUnreadable) {
        // A damaged file is kept for the user before the defaults take its place.
        const std::string kept = ConfigPath("KELMORA.BAD");
        if (MoveFileExA(path.c_str(), kept.c_str(), MOVEFILE_REPLACE_EXISTING))
            SaveProgramConfig();
    }
    return 0;
}

int SaveProgramConfig() {
    uint8_t *bytes = nullptr;
    size_t size = 0;
    FormatProgramConfigFile(&ProgramConfig, MenuBackgroundPath, &bytes, &size);
    return WriteWholeFile(ConfigPath("KELMORA.CFG").c_str(), bytes, size);
}

void ClearConfigurationRecords() {
    std::memset(&ProgramConfig, 0, sizeof ProgramConfig);
    std::memset(&ProgramConfigCopy, 0, sizeof ProgramConfigCopy);
    std::memset(&DocumentSettings, 0, sizeof DocumentSettings);
}

void FreeConfigurationSounds() {
    FreeEffectSetSounds(&ProgramConfig.document.defaultPage.effects);
    FreeEffectSetSounds(&ProgramConfigCopy.document.defaultPage.effects);
    FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
}

namespace {
const char *TerminatedCopy(const char *field) {
    static char copy[2][256];
    static int next = 0;
    char *out = copy[next++ & 1];
    std::memcpy(out, field, 255);
    out[255] = 0;
    return out;
}
} // namespace

const char *GetDocumentEditFolder() {
    return TerminatedCopy(DocumentSettings.editFolder);
}

const char *GetDocumentVideoFolder() {
    return TerminatedCopy(DocumentSettings.videoFolder);
}

bool PathInDocumentEditFolder(const char *path, char *out) {
    char fileName[kPathBufferSize] = "";
    GetFileNamePart(fileName, path);
    const int length = std::snprintf(out, kPathBufferSize, "%s\\%s", GetDocumentEditFolder(), fileName);
    return fileName[0] && length > 0 && static_cast<size_t>(length) < kPathBufferSize;
}
