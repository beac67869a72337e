// MIDI music through the MCI sequencer and the alert sound.
#include "media/music.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/settings/config.h"
#include "core/shell/error_log.h"
#include "core/shell/main_window.h"
#include "media/media.h"
#include "platform/kernel/file.h"
#include "platform/sound/dsound.h"
#include "platform/sound/mci.h"
#include "platform/user/msgbox.h"

// Plays MIDI songs by two routes: PlayMidiFile opens the sequencer with command messages and keeps
// its device id, while PlayMidiMusic and the calls after it use command strings on the alias
// MUSIC. Both find the file through FindMidiFile and, once it plays, store its path in
// CurrentMidiPath. A successful end notification passed to HandleMciNotify starts that path again
// through PlayMidiFile, so a song loops. The alert sound is separate and shares no state with the
// music.
char CurrentMidiPath[256] = "";
// 1 is the system beep, 2 two tones, 3 the wave file; other values are silent.
int AlertSoundKind = 2;

namespace {

// 0 when no song is open by id; a song opened under the alias MUSIC is not recorded here.
MCIDEVICEID g_midiDevice = 0;
char g_alertWave[256] = "";

std::string InFolder(const char *folder, const std::string &name) {
    char path[600];
    std::snprintf(path, sizeof path, "%s\\%s", folder, name.c_str());
    return path;
}

// The file as named, or the same name in the document's sound folder, or in the default
// sound folder (which then becomes the document's); empty when none.
std::string FindMidiFile(const char *path) {
    if (!path || !*path)
        return std::string();
    if (FileReadable(path))
        return path;
    std::string full = path;
    size_t cut = full.find_last_of("\\/:");
    // "D:\songs\a.mid" and "D:a.mid" both give "a.mid"; a path ending in a separator gives an
    // empty name and finds nothing.
    std::string name = cut == std::string::npos ? full : full.substr(cut + 1);
    if (name.empty())
        return std::string();
    std::string there = InFolder(DocumentSettings.soundFolder, name);
    if (FileReadable(there.c_str()))
        return there;
    // The document's folder is replaced before the last check, so it stays replaced even when the
    // file is not found there.
    std::snprintf(DocumentSettings.soundFolder, sizeof DocumentSettings.soundFolder, "%s",
                  ProgramConfig.document.soundFolder);
    there = InFolder(DocumentSettings.soundFolder, name);
    if (FileReadable(there.c_str()))
        return there;
    return std::string();
}

void KeepPath(const std::string &path) {
    std::snprintf(CurrentMidiPath, sizeof CurrentMidiPath, "%s", path.c_str());
}

} // namespace

// Returns 0 when the song plays and also when RenderEngineState is below 2, 1 when no file is
// found, otherwise the MCI error.
int PlayMidiFile(const char *path) {
    if (RenderEngineState < 2)
        return 0;
    std::string found = FindMidiFile(path);
    if (found.empty())
        return 1;
    // The device of an earlier song is closed first, so repeats do not pile devices up.
    if (g_midiDevice) {
        mciSendCommandA(g_midiDevice, MCI_CLOSE, 0, nullptr);
        g_midiDevice = 0;
    }
    MCI_OPEN_PARMSA open{0, 0, "sequencer", found.c_str(), nullptr};
    MCIERROR r = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open);
    if (r)
        return static_cast<int>(r);
    g_midiDevice = open.wDeviceID;
    // The end is notified to MainWindow; the two zero positions are ignored because neither
    // MCI_FROM nor MCI_TO is passed.
    MCI_PLAY_PARMS play{MainWindow, 0, 0};
    r = mciSendCommandA(g_midiDevice, MCI_PLAY, MCI_NOTIFY, &play);
    if (r) {
        CloseMidi();
        return static_cast<int>(r);
    }
    KeepPath(found);
    return 0;
}

// With no device id held, 1 means "close all" worked; otherwise the result is MCI_CLOSE's own,
// where 0 is success.
int CloseMidi() {
    MCIERROR all = mciSendStringA("close all", nullptr, 0, 0);
    if (!g_midiDevice)
        return all == 0 ? 1 : 0;
    MCIERROR r = mciSendCommandA(g_midiDevice, MCI_CLOSE, 0, nullptr);
    g_midiDevice = 0;
    return static_cast<int>(r);
}

void OnMidiNotify(WPARAM flag) {
    // A song that was closed or superseded reports another flag, so stopping it does not start it
    // again.
    if (flag == MCI_NOTIFY_SUCCESSFUL) {
        std::string path = CurrentMidiPath;
        PlayMidiFile(path.c_str());
    }
}

void HandleMciNotify(WPARAM code) { OnMidiNotify(code); }

// Returns 1 on success and 0 on failure, unlike PlayMidiFile.
int PlayMidiMusic(const char *path) {
    if (RenderEngineState < 2)
        return 0;
    std::string found = FindMidiFile(path);
    // The path is quoted in the command; a name holding a quote cannot be written there.
    if (found.empty() || found.find('"') != std::string::npos)
        return 0;
    std::string open = "open \"" + found + "\" type sequencer alias MUSIC";
    // This must come before the open, which would fail while the alias MUSIC is still in use.
    if (mciSendStringA("close all", nullptr, 0, 0) != 0)
        return 0;
    g_midiDevice = 0;
    if (mciSendStringA(open.c_str(), nullptr, 0, 0) != 0)
        return 0;
    if (mciSendStringA("play MUSIC from 0", nullptr, 0, MainWindow) != 0)
        return 0;
    KeepPath(found);
    return 1;
}

int ReplayMidiMusic() { return mciSendStringA("play MUSIC from 0 notify", nullptr, 0, MainWindow) == 0 ? 1 : 0; }
int ContinueMidiMusic() { return mciSendStringA("play MUSIC notify", nullptr, 0, MainWindow) == 0 ? 1 : 0; }
int StopMidiMusic() { return mciSendStringA("stop MUSIC", nullptr, 0, 0) == 0 ? 1 : 0; }
int CloseAllMci() {
    g_midiDevice = 0;
    return mciSendStringA("close all", nullptr, 0, 0) == 0 ? 1 : 0;
}

int GetAlertSoundKind() { return AlertSoundKind; }
void SetAlertSoundKind(int kind) { AlertSoundKind = kind; }
void SetAlertWaveFile(const char *path) {
    std::snprintf(g_alertWave, sizeof g_alertWave, "%s", path ? path : "");
}

void PlayAlertSound() {
    switch (AlertSoundKind) {
    case 1:
        MessageBeep(0xFFFFFFFFu);
        break;
    case 2:
        // Beep returns only when its tone ends, so the caller waits about 300 ms.
        Beep(400, 150);
        Beep(800, 150);
        break;
    case 3:
        if (g_alertWave[0])
            sndPlaySoundA(g_alertWave, SND_ASYNC | SND_NODEFAULT);
        break;
    default:
        break;
    }
}
