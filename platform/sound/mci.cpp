// The MCI sequencer over FluidSynth, mixed into the sound output.
#include "platform/sound/mci.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/settings.h"
#include "platform/sound/dsound.h"
#include "platform/user/message.h"

#if defined(TAVIREX_HAVE_FLUIDSYNTH)
#include <fluidsynth.h>
#endif

namespace {

// One open song with the FluidSynth objects that play it. OpenSequencer builds it, g_devices holds
// it while it is open, and Close takes it out of the map before Destroy frees it. Once it is in
// the map, its fields change only under g_mutex, because the mixer's thread reads and writes them
// too.
struct Sequencer {
    MCIDEVICEID id = 0;
    std::string alias;
    // The whole file image stays in memory because StartSong builds a new player from it at each
    // restart.
    std::vector<char> song;
    bool playing = false;
    bool ended = false; // played to its end: the next play starts from the beginning
    HWND notifyWindow = 0; // a notification is pending for this window
#if defined(TAVIREX_HAVE_FLUIDSYNTH)
    fluid_settings_t *settings = nullptr;
    fluid_synth_t *synth = nullptr;
    fluid_player_t *player = nullptr;
#endif
};

// Guards g_devices and the sequencers in it. The mixer calls MixSequencers with its own lock held
// and that then takes g_mutex, so code holding g_mutex must not wait for the mixer's lock. It
// isn't recursive: Find, Notify and StartSong expect it held, while Play, Stop, Close and ByName
// take it themselves.
std::mutex g_mutex;
std::map<MCIDEVICEID, Sequencer *> g_devices;
// Ids start at 1, which leaves 0 free for ByName to mean "not found".
[[maybe_unused]] MCIDEVICEID g_nextId = 1;
// MixSequencers is registered at the first successful open and stays registered after the last
// close, when it just walks an empty map. A second registration would render every device twice
// per block.
bool g_streamAdded = false;
// Scratch for one rendered block, kept between calls so that blocks of the same size need no new
// allocation.
std::vector<float> g_left, g_right;

// Answers a pending request at most once: clearing the window makes later calls do nothing until
// Play sets it again.
void Notify(Sequencer *s, UINT flag) {
    if (s->notifyWindow)
        PostMessageA(s->notifyWindow, MM_MCINOTIFY, flag, static_cast<LPARAM>(s->id));
    s->notifyWindow = 0;
}

#if defined(TAVIREX_HAVE_FLUIDSYNTH)

void Silence(int, const char *, void *) {}

void MixSequencers(void *, float *mix, int frames, DWORD) {
    std::lock_guard<std::mutex> g(g_mutex);
    for (auto &entry : g_devices) {
        Sequencer *s = entry.second;
        // The player can be null while playing is still set, when a restart in StartSong fails
        // after dropping the old one.
        if (!s->playing || !s->player)
            continue;
        g_left.assign(static_cast<size_t>(frames), 0.0f);
        g_right.assign(static_cast<size_t>(frames), 0.0f);
        // Rendering also moves the player forward, since by default it keeps time by the samples
        // the synth produces. The result goes to scratch first because mix already holds other
        // sound and must be added to, not overwritten.
        fluid_synth_write_float(s->synth, frames, g_left.data(), 0, 1, g_right.data(), 0, 1);
        for (int i = 0; i < frames; ++i) {
            mix[2 * i] += g_left[static_cast<size_t>(i)];
            mix[2 * i + 1] += g_right[static_cast<size_t>(i)];
        }
        // The player may stay "playing" past the last event; its tick count tells the end.
        int total = fluid_player_get_total_ticks(s->player);
        // The total is 0 as long as no song is loaded; without the total > 0 test, tick 0 >= 0
        // would end a song before its first note.
        if (fluid_player_get_status(s->player) == FLUID_PLAYER_DONE ||
            (total > 0 && fluid_player_get_current_tick(s->player) >= total)) {
            fluid_player_stop(s->player);
            s->playing = false;
            s->ended = true;
            Notify(s, MCI_NOTIFY_SUCCESSFUL);
        }
    }
}

void DropPlayer(Sequencer *s) {
    if (s->player) {
        fluid_player_stop(s->player);
        delete_fluid_player(s->player);
        s->player = nullptr;
    }
}

// Frees in reverse order of creation, as the player uses the synth and the synth uses the
// settings. It also copes with a half-built sequencer from a failed open.
void Destroy(Sequencer *s) {
    DropPlayer(s);
    if (s->synth)
        delete_fluid_synth(s->synth);
    if (s->settings)
        delete_fluid_settings(s->settings);
    delete s;
}

// Resumes the existing player after a Stop, or builds a new one when asked to start over, when
// there is none, or when the song has ended. A failed build leaves player null, so the next call
// builds again.
MCIERROR StartSong(Sequencer *s, bool fromStart) {
    if (fromStart || !s->player || s->ended) {
        s->ended = false;
        DropPlayer(s);
        // Clears notes and controller values left by the previous run, which would otherwise
        // colour the new start.
        fluid_synth_system_reset(s->synth);
        s->player = new_fluid_player(s->synth);
        if (!s->player)
            return MCIERR_OUT_OF_MEMORY;
        if (fluid_player_add_mem(s->player, s->song.data(), s->song.size()) != FLUID_OK) {
            DropPlayer(s);
            return MCIERR_INVALID_FILE;
        }
    }
    if (fluid_player_play(s->player) != FLUID_OK)
        return MCIERR_HARDWARE;
    s->playing = true;
    return 0;
}

MCIERROR OpenSequencer(const char *path, const char *alias, MCIDEVICEID *id) {
    FILE *f = FileOpen(path, "rb");
    if (!f)
        return MCIERR_FILE_NOT_FOUND;
    std::vector<char> song;
    char buf[4096];
    size_t n;
    // Reading ends at 64 MiB, and anything beyond that is ignored.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && song.size() < (64u << 20))
        song.insert(song.end(), buf, buf + n);
    std::fclose(f);
    // A standard MIDI file opens with a 14-byte header chunk: 4 bytes of tag, 4 of length and 6 of
    // data.
    if (song.size() < 14 || std::memcmp(song.data(), "MThd", 4) != 0)
        return MCIERR_INVALID_FILE;
    if (!SoundOutputOpen())
        return MCIERR_HARDWARE;
    {
        std::lock_guard<std::mutex> g(g_mutex);
        if (alias && *alias)
            for (auto &e : g_devices)
                if (strcasecmp(e.second->alias.c_str(), alias) == 0)
                    return MCIERR_DUPLICATE_ALIAS;
    }
    auto *s = new Sequencer;
    s->song = std::move(song);
    // Without an alias the path serves as the name, so "play song.mid" finds a song opened that
    // way. Such names aren't checked for duplicates; ByName then returns the lowest id.
    s->alias = alias ? alias : path;
    fluid_set_log_function(FLUID_WARN, Silence, nullptr);
    fluid_set_log_function(FLUID_INFO, Silence, nullptr);
    fluid_set_log_function(FLUID_DBG, Silence, nullptr);
    s->settings = new_fluid_settings();
    if (s->settings) {
        // The synth must run at the mixer's rate: at 44100 in a 22050 Hz mix, a song would take
        // twice as long and sound an octave low.
        fluid_settings_setnum(s->settings, "synth.sample-rate", static_cast<double>(SoundMixerRate()));
        fluid_settings_setint(s->settings, "synth.cpu-cores", 1);
        s->synth = new_fluid_synth(s->settings);
    }
    if (!s->synth || fluid_synth_sfload(s->synth, plat::Settings().soundFont.c_str(), 1) == FLUID_FAILED) {
        Destroy(s);
        return MCIERR_CANNOT_LOAD_DRIVER;
    }
    // Done before g_mutex is taken, to keep the lock order described there.
    if (!g_streamAdded) {
        AddMixerStream(MixSequencers, nullptr);
        g_streamAdded = true;
    }
    std::lock_guard<std::mutex> g(g_mutex);
    s->id = g_nextId++;
    g_devices[s->id] = s;
    *id = s->id;
    return 0;
}

#else

// Without FluidSynth every open fails, so g_devices stays empty and Play and Stop find no device.
void Destroy(Sequencer *s) { delete s; }
MCIERROR StartSong(Sequencer *, bool) { return MCIERR_HARDWARE; }
MCIERROR OpenSequencer(const char *, const char *, MCIDEVICEID *) { return MCIERR_CANNOT_LOAD_DRIVER; }

#endif

Sequencer *Find(MCIDEVICEID id) {
    auto it = g_devices.find(id);
    return it == g_devices.end() ? nullptr : it->second;
}

// Holds the lock from the start of the song until the notification is armed, so the mixer can't
// reach the end of the song in between and lose the message.
MCIERROR Play(MCIDEVICEID id, DWORD flags, const MCI_PLAY_PARMS *p) {
    std::lock_guard<std::mutex> g(g_mutex);
    Sequencer *s = Find(id);
    if (!s)
        return MCIERR_INVALID_DEVICE_NAME;
    // Only position 0 is supported as a start.
    if ((flags & MCI_FROM) && (!p || p->dwFrom != 0))
        return MCIERR_UNSUPPORTED_FUNCTION;
    // The older request is answered before the start is tried, so its window hears of it even when
    // StartSong fails.
    if (s->notifyWindow)
        Notify(s, MCI_NOTIFY_SUPERSEDED);
    MCIERROR r = StartSong(s, (flags & MCI_FROM) != 0);
    if (r == 0 && (flags & MCI_NOTIFY) && p)
        s->notifyWindow = p->dwCallback;
    return r;
}

MCIERROR Stop(MCIDEVICEID id) {
    std::lock_guard<std::mutex> g(g_mutex);
    Sequencer *s = Find(id);
    if (!s)
        return MCIERR_INVALID_DEVICE_NAME;
#if defined(TAVIREX_HAVE_FLUIDSYNTH)
    if (s->player)
        fluid_player_stop(s->player);
    // Silences all channels (-1). Play may resume this synth without a reset, and notes still held
    // would sound again then.
    fluid_synth_all_sounds_off(s->synth, -1);
#endif
    s->playing = false;
    Notify(s, MCI_NOTIFY_ABORTED);
    return 0;
}

MCIERROR Close(MCIDEVICEID id) {
    std::vector<Sequencer *> closing;
    {
        // Removal under the lock is enough to part the sequencers from the mixer: MixSequencers
        // holds the same lock for a whole block and afterwards can't find them. The slower freeing
        // then runs without blocking it.
        std::lock_guard<std::mutex> g(g_mutex);
        if (id == MCI_ALL_DEVICE_ID) {
            for (auto &e : g_devices)
                closing.push_back(e.second);
            g_devices.clear();
        } else {
            Sequencer *s = Find(id);
            if (!s)
                return MCIERR_INVALID_DEVICE_NAME;
            g_devices.erase(id);
            closing.push_back(s);
        }
        for (Sequencer *s : closing)
            Notify(s, MCI_NOTIFY_ABORTED);
    }
    for (Sequencer *s : closing)
        Destroy(s);
    return 0;
}

bool SameWord(const std::string &a, const char *b) { return strcasecmp(a.c_str(), b) == 0; }

// Words of a command string; a word in double quotes may hold spaces.
MCIERROR Split(const char *command, std::vector<std::string> *words) {
    const char *p = command;
    while (*p) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string w;
        // Quotes count only at the start of a word, and "" gives an empty word. For example, open
        // "my song.mid" alias m gives four words.
        if (*p == '"') {
            const char *end = std::strchr(p + 1, '"');
            if (!end)
                return MCIERR_NO_CLOSING_QUOTE;
            w.assign(p + 1, end);
            p = end + 1;
        } else {
            while (*p && *p != ' ' && *p != '\t')
                w += *p++;
        }
        words->push_back(w);
    }
    return words->empty() ? static_cast<MCIERROR>(MCIERR_MISSING_COMMAND_STRING) : 0u;
}

MCIDEVICEID ByName(const std::string &name) {
    std::lock_guard<std::mutex> g(g_mutex);
    for (auto &e : g_devices)
        if (strcasecmp(e.second->alias.c_str(), name.c_str()) == 0)
            return e.first;
    return 0;
}

} // namespace

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD flags, void *params) {
    switch (message) {
    case MCI_OPEN: {
        auto *p = static_cast<MCI_OPEN_PARMSA *>(params);
        if (!p || !(flags & MCI_OPEN_TYPE) || !(flags & MCI_OPEN_ELEMENT) || !p->lpstrDeviceType ||
            !p->lpstrElementName)
            return MCIERR_MISSING_PARAMETER;
        if (strcasecmp(p->lpstrDeviceType, "sequencer") != 0)
            return MCIERR_INVALID_DEVICE_NAME;
        MCIDEVICEID id = 0;
        const char *alias = (flags & MCI_OPEN_ALIAS) ? p->lpstrAlias : nullptr;
        MCIERROR r = OpenSequencer(p->lpstrElementName, alias, &id);
        if (r == 0)
            p->wDeviceID = id;
        return r;
    }
    case MCI_PLAY:
        return Play(device, flags, static_cast<const MCI_PLAY_PARMS *>(params));
    case MCI_STOP:
        return Stop(device);
    case MCI_CLOSE:
        return Close(device);
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

MCIERROR mciSendStringA(const char *command, char *returned, UINT returnedSize, HWND callback) {
    if (returned && returnedSize)
        returned[0] = 0;
    if (!command)
        return MCIERR_MISSING_COMMAND_STRING;
    std::vector<std::string> w;
    // Split returns 0 on success, so any other value is the error to pass on.
    if (MCIERROR r = Split(command, &w))
        return r;
    if (w.size() < 2)
        return MCIERR_MISSING_PARAMETER;
    const std::string &verb = w[0];
    if (SameWord(verb, "open")) {
        std::string type, alias;
        // Options come in name and value pairs after the path. With "open a.mid type sequencer
        // alias", five words, the loop stops before the lone "alias" and the odd count below
        // reports it.
        for (size_t i = 2; i + 1 < w.size(); i += 2) {
            if (SameWord(w[i], "type"))
                type = w[i + 1];
            else if (SameWord(w[i], "alias"))
                alias = w[i + 1];
            else
                return MCIERR_UNRECOGNIZED_COMMAND;
        }
        if (w.size() % 2 != 0)
            return MCIERR_MISSING_PARAMETER;
        // The struct only borrows these strings; w, type and alias outlive the call.
        MCI_OPEN_PARMSA p{callback, 0, type.c_str(), w[1].c_str(), alias.c_str()};
        MCIERROR r = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | (alias.empty() ? 0u : static_cast<DWORD>(MCI_OPEN_ALIAS)),
                                     &p);
        if (r == 0 && returned && returnedSize)
            std::snprintf(returned, returnedSize, "%u", p.wDeviceID);
        return r;
    }
    // Comes before the name lookup, since "all" need not be the alias of an open device.
    if (SameWord(verb, "close") && SameWord(w[1], "all"))
        return Close(MCI_ALL_DEVICE_ID);
    MCIDEVICEID id = ByName(w[1]);
    if (!id)
        return MCIERR_INVALID_DEVICE_NAME;
    if (SameWord(verb, "close"))
        return w.size() == 2 ? Close(id) : MCIERR_UNRECOGNIZED_COMMAND;
    if (SameWord(verb, "stop"))
        return w.size() == 2 ? Stop(id) : MCIERR_UNRECOGNIZED_COMMAND;
    if (SameWord(verb, "play")) {
        DWORD flags = 0;
        MCI_PLAY_PARMS p{callback, 0, 0};
        for (size_t i = 2; i < w.size(); ++i) {
            if (SameWord(w[i], "notify"))
                flags |= MCI_NOTIFY;
            else if (SameWord(w[i], "wait"))
                return MCIERR_UNSUPPORTED_FUNCTION;
            else if (SameWord(w[i], "from") && i + 1 < w.size()) {
                const std::string &v = w[++i];
                // The empty check is needed because all_of is true for an empty range. A minus
                // sign fails the digit test, and the cast keeps isdigit defined for negative
                // chars.
                if (v.empty() || !std::all_of(v.begin(), v.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                    return MCIERR_BAD_INTEGER;
                flags |= MCI_FROM;
                // "from 0" restarts the song; "from 5" parses here but is refused by Play.
                p.dwFrom = static_cast<DWORD>(std::strtoul(v.c_str(), nullptr, 10));
            } else
                return MCIERR_UNRECOGNIZED_COMMAND;
        }
        return Play(id, flags, &p);
    }
    return MCIERR_UNRECOGNIZED_COMMAND;
}

int MciTestOpenDevices() {
    std::lock_guard<std::mutex> g(g_mutex);
    return static_cast<int>(g_devices.size());
}
