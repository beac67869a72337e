// The sound engine: channel table, background sound, play/stop/fade/pause operations and
// the DirectSound set-up and probe.
#include "media/sound_engine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "core/settings/config.h"
#include "core/shell/error_log.h"
#include "core/shell/main_window.h"
#include "core/document/record_ops.h"
#include "core/shell/startup.h"
#include "media/media.h"
#include "media/sound_internal.h"
#include "media/wave_file.h"
#include "pages/pages.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/thread.h"
#include "platform/sound/dsound.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"

// Plays WAVE records through DirectSound, with one slot of a fixed channel table for a playing
// sound. A play call finds the file, copies its samples into a static buffer and claims a slot
// holding the delay, duration, repeats and fades; EndSoundChannel reports the end and releases
// buffer and reader. A looping sound is moved into the single BackgroundSound record.
// SoundChannelLock guards the table, while SoundApiBusy and SoundTickRunning keep these calls and
// the worker's tick apart. Where a function takes both guards, ApiBusy comes before Lock. Buffers
// can be made only after InitSoundEngine succeeds.
SoundChannel SoundChannels[kSoundChannelCount];
SoundRecord BackgroundSound;
// Counts active slots, looping ones included. LoopChannelCount is the looping share, so 3 busy
// with 1 looping means 2 ordinary sounds.
int BusyChannelCount = 0;
int LoopChannelCount = 0;
std::atomic<int> SoundApiBusy{0};
std::atomic<int> SoundTickRunning{0};

namespace {

// Set only after every set-up step in InitSoundEngine has passed. While it is null
// CreatePlayBuffer fails; once it is set a second InitSoundEngine is refused.
IDirectSound *g_device = nullptr;
HWND g_window = 0;

// Run-time handles for the reader and buffer words of a SoundRecord.
template <class T> class RunTimeTable {
  public:
    explicit RunTimeTable(uint32_t base) : base_(base) {}
    // Reuses the first empty slot, so a released id comes back for a different object. Whoever
    // calls Take must therefore also zero the word that held the id. With base 0x51000000 the
    // second slot gives 0x51000001.
    uint32_t Add(T *p) {
        std::lock_guard<std::mutex> g(m_);
        for (size_t i = 0; i < slots_.size(); ++i)
            if (!slots_[i]) {
                slots_[i] = p;
                return base_ + static_cast<uint32_t>(i);
            }
        slots_.push_back(p);
        return base_ + static_cast<uint32_t>(slots_.size() - 1);
    }
    T *Get(uint32_t id) {
        std::lock_guard<std::mutex> g(m_);
        // The test against base_ comes first because the subtraction is unsigned and would wrap.
        // An id from the other table, or 0, falls outside the range and gives null.
        if (id < base_ || id - base_ >= slots_.size())
            return nullptr;
        return slots_[id - base_];
    }
    // Hands the pointer to the caller, who must then release it; the table only stores pointers
    // and frees nothing itself. A second Take of the same id gives null until the slot is reused.
    T *Take(uint32_t id) {
        std::lock_guard<std::mutex> g(m_);
        if (id < base_ || id - base_ >= slots_.size())
            return nullptr;
        T *p = slots_[id - base_];
        slots_[id - base_] = nullptr;
        return p;
    }

  private:
    uint32_t base_;
    std::mutex m_;
    std::vector<T *> slots_;
};

// The two tables have different non-zero bases, so 0 in a record can mean "none" and a buffer id
// looked up here is not mistaken for a reader.
RunTimeTable<WaveReader> &Readers() {
    static RunTimeTable<WaveReader> t(0x51000000u);
    return t;
}
RunTimeTable<IDirectSoundBuffer> &Buffers() {
    static RunTimeTable<IDirectSoundBuffer> t(0x52000000u);
    return t;
}

// Worker-raised events waiting for the user-interface thread.
struct QueuedEvent {
    bool bufferFailed; // show the buffer-creation message box
    int code;
    int parameter;
};
std::mutex g_queueMutex;
std::deque<QueuedEvent> g_queue;
// Set per thread, so only the thread running the tick sees true. It makes end notices queue
// instead of being dispatched, and lets ApiBusy skip its wait.
thread_local bool t_inTick = false;

std::mutex g_logMutex;
std::vector<std::pair<int, int>> g_delivered;

bool RenderReady() { return RenderEngineState >= 2; }

// The critical section can be entered again by the thread that owns it, which StopSoundChannel
// relies on when it calls EndSoundChannel with the lock already held.
struct Lock {
    Lock() { EnterCriticalSection(&SoundChannelLock); }
    ~Lock() { LeaveCriticalSection(&SoundChannelLock); }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
};

// Raises SoundApiBusy once the tick is not running; lowered when it goes. Raising first and
// then looking at the tick's flag (the worker does the same the other way round) keeps the
// two from ever running together.
struct ApiBusy {
    ApiBusy() {
        for (;;) {
            ++SoundApiBusy;
            // The tick's own thread must pass straight through: it would otherwise wait for a flag
            // that only its own return can clear.
            if (t_inTick || !SoundTickRunning.load())
                return;
            // The count is lowered before waiting, so a tick that has seen it raised is not held
            // up by this thread. After the wait the whole raise-and-look step is repeated, since
            // another tick may have begun meanwhile.
            --SoundApiBusy;
            while (SoundTickRunning.load())
                Sleep(1);
        }
    }
    // A counter rather than a flag lets calls nest: an end notice that starts another sound lowers
    // only its own share.
    ~ApiBusy() { --SoundApiBusy; }
    ApiBusy(const ApiBusy &) = delete;
    ApiBusy &operator=(const ApiBusy &) = delete;
};

void PostQueued(const QueuedEvent &e) {
    {
        std::lock_guard<std::mutex> g(g_queueMutex);
        g_queue.push_back(e);
    }
    // The event is already in the queue when the message goes out, so the receiver cannot find it
    // missing. With no window at all the event simply stays queued until the next drain.
    HWND target = g_window ? g_window : MainWindow;
    if (target)
        PostMessageA(target, kSoundEndNotifyMessage, 0, 0);
}

void ShowBufferFailure() {
    MessageBoxA(MainWindow, "Couldn't create sound buffer.", "CreatePlayBuffer()", MB_OK);
}

std::string RecordPath(const SoundRecord *record) {
    if (!record->fileName)
        return std::string();
    const char *p = static_cast<const char *>(GlobalLock(record->fileName));
    // A handle that cannot be locked is treated as an empty name, which ResolveSoundFile reports
    // as not found.
    std::string s = p ? p : "";
    GlobalUnlock(record->fileName);
    return s;
}

// The file, or the same file name in the document's SOUND folder; empty when neither reads.
std::string ResolveSoundFile(SoundRecord *record) {
    std::string path = RecordPath(record);
    if (path.empty())
        return std::string();
    if (FileReadable(path.c_str()))
        return path;
    // Keeps what follows the last separator: "C:\music\bell.wav" becomes "bell.wav", which is then
    // tried in the sound folder. A path ending in a separator leaves an empty name and is rejected
    // below.
    size_t cut = path.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    char other[600];
    std::snprintf(other, sizeof other, "%s\\%s", DocumentSettings.soundFolder, name.c_str());
    if (!name.empty() && FileReadable(other)) {
        // The record takes over the path that worked, so later loads find it at the first try.
        SetStringHandle(&record->fileName, other);
        return other;
    }
    return std::string();
}

// Length or position in ticks at the record's playback frequency (the file's own rate when
// the record's is not a playable one).
int BytesToTicks(double bytes, const WAVEFORMATEX *f, int32_t frequency) {
    // A tick is a tenth of a second. For a 22050 Hz file with 88200 bytes per second, 176400 bytes
    // last 20 ticks at the file's own rate; at a frequency of 44100 the factor 22050 / 44100 makes
    // it 10.
    double rate = f->nSamplesPerSec;
    double playRate = (frequency >= 100 && frequency <= 100000) ? frequency : rate;
    if (f->nAvgBytesPerSec == 0 || playRate <= 0)
        return 0;
    double ticks = bytes * (rate / playRate) * 10.0 / f->nAvgBytesPerSec;
    // Written as a negated "less than" so that a NaN is caught too. Converting a double beyond the
    // int range would be undefined, so the result is capped.
    if (!(ticks < 2147483647.0))
        return 2147483647;
    return static_cast<int>(ticks);
}

void StopBuffer(SoundRecord *record) {
    if (IDirectSoundBuffer *b = SoundBufferOf(record))
        b->Stop();
}

// Called with SoundChannelLock held.
void ClearChannelTable() {
    std::memset(SoundChannels, 0, sizeof SoundChannels);
    BusyChannelCount = 0;
    LoopChannelCount = 0;
    std::memset(&BackgroundSound, 0, sizeof BackgroundSound);
}

// Matches by address, not by content. The active test matters because an ended slot keeps its old
// record pointer. A looping sound is found under &BackgroundSound, not under the record it was
// started from.
int FindChannel(const SoundRecord *record) {
    for (int i = 0; i < kSoundChannelCount; ++i)
        if (SoundChannels[i].active && SoundChannels[i].record == record)
            return i;
    return -1;
}

} // namespace

// ---- Shared with the worker and recording ------------------------------------------------------

IDirectSoundBuffer *SoundBufferOf(const SoundRecord *record) {
    return record && record->buffer ? Buffers().Get(record->buffer) : nullptr;
}
WaveReader *SoundReaderOf(const SoundRecord *record) {
    return record && record->reader ? Readers().Get(record->reader) : nullptr;
}
bool SoundInTick() { return t_inTick; }
void SetSoundInTick(bool on) { t_inTick = on; }

void DeliverSoundEndNotify(int code, int parameter) {
    if (code == 0)
        return;
    // On the tick's thread the event is only queued, so the handler runs later from
    // DeliverQueuedSoundNotifies. Elsewhere it runs at once, inside the caller and possibly with
    // SoundChannelLock held.
    if (t_inTick) {
        PostQueued(QueuedEvent{false, code, parameter});
        return;
    }
    {
        std::lock_guard<std::mutex> g(g_logMutex);
        g_delivered.emplace_back(code, parameter);
    }
    DispatchSoundEndNotify(code, parameter);
}

// Must run outside the tick; inside it DeliverSoundEndNotify would put each event back in the
// queue and the loop would not finish.
void DeliverQueuedSoundNotifies() {
    for (;;) {
        QueuedEvent e;
        {
            // The queue lock covers only the removal. Delivery happens after it is released, so a
            // handler may queue further events without blocking on this mutex.
            std::lock_guard<std::mutex> g(g_queueMutex);
            if (g_queue.empty())
                return;
            e = g_queue.front();
            g_queue.pop_front();
        }
        if (e.bufferFailed)
            ShowBufferFailure();
        else
            DeliverSoundEndNotify(e.code, e.parameter);
    }
}

namespace {

// Leaves the reader open, because PreparePlayBuffer drops the old buffer and then has
// CreatePlayBuffer read the samples again through that same reader.
void ReleaseBufferOnly(SoundRecord *record) {
    if (record->buffer) {
        if (IDirectSoundBuffer *b = Buffers().Take(record->buffer))
            b->Release();
        record->buffer = 0;
    }
}

void ReleaseReader(SoundRecord *record) {
    if (record->reader) {
        FreeWaveReader(Readers().Take(record->reader));
        record->reader = 0;
    }
}

} // namespace

void ReleaseSoundBuffer(SoundRecord *record) {
    ReleaseBufferOnly(record);
    ReleaseReader(record);
}

// Opens the file and stores a reader handle, returning 1; no buffer is made yet. Any earlier
// reader is closed first, and a failure leaves the record with none.
int LoadSound(SoundRecord *record) {
    ReleaseReader(record);
    // A file missing from both places plays nothing; the record keeps its name, so a
    // drive or folder that comes back later finds it again.
    std::string path = ResolveSoundFile(record);
    if (path.empty())
        return 0;
    WaveReader *reader = CreateWaveReader();
    if (!reader)
        return 0;
    if (OpenWaveReader(reader, path.c_str()) != 0) {
        FreeWaveReader(reader);
        return 0;
    }
    record->reader = Readers().Add(reader);
    return 1;
}

// Needs a reader from LoadSound and an initialised device. Returns 0 on success, otherwise
// kWaveFailed or the DirectSound error. It overwrites record->buffer, so an old buffer must have
// been released before the call.
int CreatePlayBuffer(SoundRecord *record, DWORD extraFlags) {
    WaveReader *reader = SoundReaderOf(record);
    if (!reader || !reader->format || !g_device)
        return kWaveFailed;
    // The reader may have been read before, so it goes back to the start of the sample data.
    if (RewindWaveReader(reader) != 0)
        return kWaveFailed;
    UINT want = reader->data.cksize;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(want);
    } catch (const std::bad_alloc &) {
        return DSERR_OUTOFMEMORY;
    }
    UINT got = 0;
    if (ReadWaveReader(reader, want, bytes.data(), &got) != 0)
        return kWaveFailed;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | extraFlags;
    // Sized by the bytes really read rather than by the chunk header, so a file that ends early
    // leaves no unfilled tail in the buffer.
    desc.dwBufferBytes = got;
    desc.lpwfxFormat = reader->format;
    IDirectSoundBuffer *buffer = nullptr;
    HRESULT hr = g_device->CreateSoundBuffer(&desc, &buffer, nullptr);
    if (DsFailed(hr))
        return hr;
    DWORD status = 0;
    // Tries to restore lost buffer memory for at most 50 rounds of 2 ms, about a tenth of a
    // second. If it is still lost, the Lock below fails and the buffer is released.
    for (int tries = 0; tries < 50 && !DsFailed(buffer->GetStatus(&status)) && (status & DSBSTATUS_BUFFERLOST); ++tries) {
        buffer->Restore();
        Sleep(2);
    }
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    hr = buffer->Lock(0, got, &p1, &n1, &p2, &n2, 0);
    if (DsFailed(hr)) {
        buffer->Release();
        return hr;
    }
    // Locking the whole buffer from offset 0 cannot wrap, so the first part covers all the bytes
    // and the second is empty.
    std::memcpy(p1, bytes.data(), n1);
    buffer->Unlock(p1, n1, p2, n2);
    record->buffer = Buffers().Add(buffer);
    record->bufferBytes = static_cast<int32_t>(got);
    // A frequency of 100 is replaced by the file's rate, and this must happen before the length is
    // worked out. Taken literally, one second of a 22050 Hz file would count as 2205 ticks instead
    // of 10.
    if (record->frequency == 100)
        record->frequency = static_cast<int32_t>(reader->format->nSamplesPerSec);
    record->length = BytesToTicks(got, reader->format, record->frequency);
    return 0;
}

// Rebuilds the buffer from the open reader and, when start is set, claims a channel. A result of 0
// also covers the case where the render engine is not ready and nothing was done.
int PreparePlayBuffer(SoundRecord *record, int loop, int code, int parameter, int start) {
    if (!RenderReady())
        return 0;
    ReleaseBufferOnly(record);
    int r = CreatePlayBuffer(record, 0);
    if (r != 0) {
        // A message box would hold up the tick, so there the failure is queued for the
        // user-interface thread.
        if (t_inTick)
            PostQueued(QueuedEvent{true, 0, 0});
        else
            ShowBufferFailure();
        return r < 0 ? r : kWaveFailed;
    }
    // On refusal the new buffer stays with the record; PlayNow releases it.
    if (start && !AllocateSoundChannel(record, loop, code, parameter))
        return kSoundRefused;
    return 0;
}

int AllocateSoundChannel(SoundRecord *record, int loop, int code, int parameter) {
    // Only one background sound exists at a time. The old one is ended first, which releases its
    // resources before BackgroundSound is overwritten below.
    if (loop && record != &BackgroundSound)
        StopSoundChannel(&BackgroundSound);
    Lock lock;
    int slot = -1;
    for (int i = 0; i < kSoundChannelCount && slot < 0; ++i)
        if (!SoundChannels[i].active)
            slot = i;
    if (slot < 0)
        return 0;
    SoundChannel &c = SoundChannels[slot];
    c.active = 1;
    // The slot is only marked here and the buffer is not started. Delay, duration, repeats and
    // fades are copied into the channel, so counting them down leaves the record's settings
    // intact.
    c.started = 0;
    c.paused = 0;
    c.loop = loop ? 1 : 0;
    if (loop && record != &BackgroundSound) {
        // Moves the sound into BackgroundSound: reader and buffer handles change owner and are
        // zeroed in the caller's record, so they are not released twice. The name gets a handle of
        // its own because EndSoundChannel frees it, and the caller may free its record while the
        // loop plays on.
        std::memcpy(&BackgroundSound, record, sizeof BackgroundSound);
        BackgroundSound.fileName = 0;
        HGLOBAL name = record->fileName;
        if (name)
            DuplicateStringHandle(&BackgroundSound.fileName, &name);
        record->reader = 0;
        record->buffer = 0;
        c.record = &BackgroundSound;
    } else {
        c.record = record;
    }
    if (loop)
        LoopChannelCount++;
    c.elapsed = 0;
    c.delayLeft = c.record->startDelay;
    c.durationLeft = c.record->duration;
    c.repeatsLeft = c.record->repeat;
    c.notifyCode = code;
    c.notifyParameter = parameter;
    c.fadeIn = c.record->fadeIn;
    c.fadeOut = c.record->fadeOut;
    BusyChannelCount++;
    return 1;
}

// Ends one slot and does nothing if it is already free. Reader and buffer are released too, so
// playing the record again loads the file anew.
void EndSoundChannel(int slot) {
    Lock lock;
    SoundChannel &c = SoundChannels[slot];
    if (!c.active)
        return;
    SoundRecord *record = c.record;
    int code = c.notifyCode;
    // Cleared before delivery, because the handler may call back into the engine on this thread
    // and must not cause the same notice twice.
    c.notifyCode = 0;
    DeliverSoundEndNotify(code, c.notifyParameter);
    c.active = 0;
    StopBuffer(record);
    // The record of a looping channel is BackgroundSound, whose name handle belongs to the engine.
    // An ordinary record keeps its name, as its owner still needs it.
    if (c.loop) {
        if (record->fileName)
            GlobalFree(record->fileName);
        record->fileName = 0;
        record->loaded = 0;
        if (LoopChannelCount > 0)
            LoopChannelCount--;
    }
    ReleaseSoundBuffer(record);
    if (BusyChannelCount > 0)
        BusyChannelCount--;
}

// Returns 1 if the record had a channel and 0 if not, so it can be called without checking first.
int StopSoundChannel(SoundRecord *record) {
    Lock lock;
    int slot = FindChannel(record);
    if (slot < 0)
        return 0;
    EndSoundChannel(slot);
    return 1;
}

// ---- Set-up ----------------------------------------------------------------------------------

int ProbeSoundDevice(HWND window) {
    IDirectSound *ds = nullptr;
    if (DsFailed(DirectSoundCreate(nullptr, &ds, nullptr)))
        return 0;
    int ok = 0;
    if (!DsFailed(ds->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
        IDirectSoundBuffer *primary = nullptr;
        if (!DsFailed(ds->CreateSoundBuffer(&desc, &primary, nullptr))) {
            ok = 1;
            primary->Release();
        }
    }
    ds->Release();
    return ok;
}

int InitSoundEngine(HWND window) {
    if (!RenderReady() || !SoundAvailable || g_device)
        return kWaveFailed;
    {
        Lock lock;
        ClearChannelTable();
    }
    // Any DirectSound failure clears SoundAvailable, so the play and stop calls return early
    // instead of using a device that is not there.
    auto fail = [](HRESULT hr) {
        SoundAvailable = 0;
        return static_cast<int>(hr);
    };
    IDirectSound *ds = nullptr;
    HRESULT hr = DirectSoundCreate(nullptr, &ds, nullptr);
    if (DsFailed(hr))
        return fail(hr);
    hr = ds->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (DsFailed(hr)) {
        ds->Release();
        return fail(hr);
    }
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer *primary = nullptr;
    hr = ds->CreateSoundBuffer(&desc, &primary, nullptr);
    if (DsFailed(hr)) {
        ds->Release();
        return fail(hr);
    }
    // Stereo, 22050 Hz, 16 bits: 2 channels of 2 bytes make a 4-byte block, and 22050 × 4 gives
    // the 88200 bytes per second. These fields must agree if any of them is changed.
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    hr = primary->SetFormat(&f);
    primary->Release();
    if (DsFailed(hr)) {
        ds->Release();
        return fail(hr);
    }
    g_device = ds;
    g_window = window;
    return 0;
}

int ShutDownSoundEngine() {
    if (!SoundAvailable)
        return kWaveFailed;
    {
        // The block ends before the device is released, so the channels' buffers are gone by then
        // and both guards are dropped.
        ApiBusy busy;
        Lock lock;
        for (int i = 0; i < kSoundChannelCount; ++i)
            if (SoundChannels[i].active)
                EndSoundChannel(i);
    }
    if (g_device) {
        g_device->Release();
        g_device = nullptr;
    }
    return 0;
}

// ---- Playing ---------------------------------------------------------------------------------

namespace {

// Returns 0 or a negative error; 0 does not prove that the sound plays, since refusals and missing
// files give it as well.
int PlayNow(SoundRecord *record, int loop, int code, int parameter) {
    if (!RenderReady() || !record)
        return 0;
    // Without sound hardware an ordinary sound counts as finished at once, so whoever waits for
    // its end carries on. A loop has no such end and reports nothing.
    if (!SoundAvailable) {
        if (!loop)
            DeliverSoundEndNotify(code, parameter);
        return 0;
    }
    if (!record->loaded)
        return 0;
    ApiBusy busy;
    // Restarting a record ends its earlier play first, which also delivers that play's notice. A
    // record thus never holds two channels through this path.
    StopSoundChannel(record);
    // A sound refused (all channels busy, file missing or unreadable, no buffer) still
    // tells its starter that it is over, so the starter's Play button comes back.
    if (BusyChannelCount >= kSoundChannelCount || !LoadSound(record)) {
        DeliverSoundEndNotify(code, parameter);
        return 0;
    }
    int r = PreparePlayBuffer(record, loop, code, parameter, 1);
    if (r != 0) {
        // Covers both a failed buffer and a refused channel, so the record keeps no handles after
        // an unsuccessful start.
        ReleaseSoundBuffer(record);
        DeliverSoundEndNotify(code, parameter);
    }
    return r < 0 && r != kSoundRefused ? r : 0;
}

} // namespace

int PlaySoundOnce(SoundRecord *record, int code, int parameter) { return PlayNow(record, 0, code, parameter); }

int PlaySoundLoop(SoundRecord *record, int code, int parameter) { return PlayNow(record, 1, code, parameter); }

// Claims a channel without opening a reader or making a buffer; it only checks that the file can
// be found. Returns 1 when a channel was claimed, and unlike PlayNow it sends no notice when it
// fails.
int PlaySoundDelayed(SoundRecord *record, int loop, int code, int parameter) {
    if (!RenderReady() || !SoundAvailable || !record || !record->loaded || !record->fileName)
        return 0;
    ApiBusy busy;
    if (ResolveSoundFile(record).empty())
        return 0;
    StopSoundChannel(record);
    return AllocateSoundChannel(record, loop, code, parameter) ? 1 : 0;
}

int StopSound(SoundRecord *record) {
    if (!SoundAvailable)
        return kWaveFailed;
    if (!record)
        return 0;
    ApiBusy busy;
    StopSoundChannel(record);
    return 0;
}

void FreeSound(SoundRecord *record) {
    if (!record)
        return;
    if (SoundAvailable && record->loaded) {
        ApiBusy busy;
        // The channel must go before the record's handles and name are freed, because it points at
        // this record. A loop started from it plays on, as that channel points at BackgroundSound.
        StopSoundChannel(record);
    }
    ReleaseSoundBuffer(record);
    if (record->fileName)
        GlobalFree(record->fileName);
    record->fileName = 0;
    record->loaded = 0;
}

namespace {

// Waits for the tick to end the channels; without a worker nothing would ever end them.
void WaitForIdleChannels(int all) {
    while (CountBusyChannels(all) > 0 && SoundWorkerRunning())
        Sleep(1);
}

} // namespace

void StopAllSounds(int all) {
    if (!SoundAvailable)
        return;
    {
        ApiBusy busy;
        Lock lock;
        for (int i = 0; i < kSoundChannelCount; ++i)
            if (SoundChannels[i].active && (all || !SoundChannels[i].loop))
                EndSoundChannel(i);
    }
    // Waits after the guards are dropped: the tick cannot run while ApiBusy is held, and sounds
    // started by an end notice may still have to finish.
    WaitForIdleChannels(all);
    StopAnimatedGifPlayers();
}

namespace {

// Turns the channel's remaining time into a short fade-out and makes this its last repeat. Called
// with SoundChannelLock held.
void FadeChannel(SoundChannel &c) {
    // The starter hears of the end now, once; the channel ends quietly after the fade.
    int code = c.notifyCode;
    c.notifyCode = 0;
    DeliverSoundEndNotify(code, c.notifyParameter);
    const SoundRecord *r = c.record;
    c.started = 1;
    c.elapsed = 0;
    c.repeatsLeft = 1;
    // A paused sound is silent, so there is nothing to fade: it is unpaused with a single tick
    // left.
    if (c.paused) {
        c.paused = 0;
        c.durationLeft = 1;
        c.fadeOut = 1;
        c.fadeIn = 1;
        return;
    }
    // The fade lasts one second, or the whole sound if that is shorter: a length of 25 gives 10
    // ticks, a length of 4 gives 4.
    if (r->length >= 10) {
        c.durationLeft = 10;
        c.fadeOut = 10;
    } else {
        c.durationLeft = r->length;
        c.fadeOut = r->length;
    }
    c.fadeIn = 0;
}

} // namespace

void StartFadeOut(int all) {
    ApiBusy busy;
    Lock lock;
    for (SoundChannel &c : SoundChannels)
        if (c.active && (all || !c.loop))
            FadeChannel(c);
}

void FadeOutAllSounds(int all) {
    if (!SoundAvailable)
        return;
    // Returns with ApiBusy already released. The wait that follows depends on this, since the tick
    // has to run to bring the fades to their end.
    StartFadeOut(all);
    WaitForIdleChannels(all);
    StopAnimatedGifPlayers();
}

int StopBackgroundSound() {
    if (!SoundAvailable)
        return 0;
    ApiBusy busy;
    return StopSoundChannel(&BackgroundSound);
}

namespace {

SoundChannel *FirstBackground(bool paused) {
    for (SoundChannel &c : SoundChannels)
        if (c.active && c.loop && (c.paused != 0) == paused)
            return &c;
    return nullptr;
}

SoundChannel *FirstActiveBackground() {
    for (SoundChannel &c : SoundChannels)
        if (c.active && c.loop)
            return &c;
    return nullptr;
}

} // namespace

int PauseBackgroundSound() {
    if (!SoundAvailable)
        return 0;
    Lock lock;
    SoundChannel *c = FirstBackground(false);
    if (!c)
        return 0;
    c->paused = 1;
    // Stopping a DirectSound buffer keeps its play position, so ResumeBackgroundSound carries on
    // from here. The channel stays active and still counts as busy.
    StopBuffer(c->record);
    return 1;
}

int ResumeBackgroundSound() {
    if (!SoundAvailable)
        return 0;
    Lock lock;
    SoundChannel *c = FirstBackground(true);
    if (!c)
        return 0;
    c->paused = 0;
    // Plays without the looping flag; further rounds are governed by the channel's repeat count. A
    // channel whose buffer has not been made yet is merely unpaused.
    if (IDirectSoundBuffer *b = SoundBufferOf(c->record))
        b->Play(0, 0, 0);
    return 1;
}

int IsBackgroundSoundRunning() {
    Lock lock;
    SoundChannel *c = FirstActiveBackground();
    return c && !c->paused ? 1 : 0;
}

int IsBackgroundSoundPaused() {
    Lock lock;
    SoundChannel *c = FirstActiveBackground();
    return c && c->paused ? 1 : 0;
}

int IsBackgroundSoundFading() {
    Lock lock;
    for (SoundChannel &c : SoundChannels)
        if (c.active && c.loop && !c.paused && c.fadeOut)
            return 1;
    return 0;
}

void StartBackgroundFadeOut() {
    ApiBusy busy;
    Lock lock;
    for (SoundChannel &c : SoundChannels)
        if (c.active && c.loop)
            FadeChannel(c);
}

void FadeOutBackgroundSound() {
    if (!SoundAvailable)
        return;
    StartBackgroundFadeOut();
    // Ends when no background channel is active or the first one is paused, and gives up if the
    // worker is gone, as nothing would then finish the fade.
    while (IsBackgroundSoundRunning() && SoundWorkerRunning())
        Sleep(1);
}

// ---- Queries ---------------------------------------------------------------------------------

int IsSoundPlaying(const SoundRecord *record) {
    if (!SoundAvailable)
        return 0;
    // Asks the buffer itself, so a sound still in its start delay, paused or without a buffer
    // gives 0 even though its channel is busy.
    IDirectSoundBuffer *b = SoundBufferOf(record);
    DWORD status = 0;
    if (!b || DsFailed(b->GetStatus(&status)))
        return 0;
    return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

int GetSoundPlayPosition(const SoundRecord *record) {
    Lock lock;
    IDirectSoundBuffer *b = SoundBufferOf(record);
    WaveReader *reader = SoundReaderOf(record);
    DWORD play = 0;
    if (!b || !reader || !reader->format || DsFailed(b->GetCurrentPosition(&play, nullptr)))
        return 0;
    // Uses the same conversion as record->length, so position and length can be compared directly.
    return BytesToTicks(play, reader->format, record->frequency);
}

int CountBusyChannels(int all) {
    Lock lock;
    return all ? BusyChannelCount : BusyChannelCount - LoopChannelCount;
}

int HasFadingLoopSound() {
    Lock lock;
    for (const SoundChannel &c : SoundChannels)
        if (c.active && c.loop && !c.paused && c.fadeOut > 0)
            return 1;
    return 0;
}

namespace {

// Runs f on the record's channel under the lock. A record without a channel gives 0, which the
// getters cannot tell apart from a real count of 0.
template <class F> int WithChannel(const SoundRecord *record, F f) {
    Lock lock;
    int slot = FindChannel(record);
    return slot < 0 ? 0 : f(SoundChannels[slot]);
}

} // namespace

// Replaces the notice of a sound already playing; code 0 silences it. For a looping sound pass
// &BackgroundSound, because its channel no longer refers to the original record.
int SetSoundNotify(const SoundRecord *record, int code, int parameter) {
    return WithChannel(record, [&](SoundChannel &c) {
        c.notifyCode = code;
        c.notifyParameter = parameter;
        return 1;
    });
}
int GetSoundTicksLeft(const SoundRecord *record) {
    return WithChannel(record, [](SoundChannel &c) { return c.durationLeft; });
}
int SetSoundTicksLeft(const SoundRecord *record, int ticks) {
    return WithChannel(record, [&](SoundChannel &c) {
        c.durationLeft = ticks;
        return 1;
    });
}
int GetSoundRepeatsLeft(const SoundRecord *record) {
    return WithChannel(record, [](SoundChannel &c) { return c.repeatsLeft; });
}
int SetSoundRepeatsLeft(const SoundRecord *record, int count) {
    return WithChannel(record, [&](SoundChannel &c) {
        c.repeatsLeft = count;
        return 1;
    });
}

int InitDirectSound(HWND mainWindow) { return InitSoundEngine(mainWindow); }

// ---- Test hooks --------------------------------------------------------------------------------

std::vector<std::pair<int, int>> TestTakeDeliveredSoundNotifies() {
    std::lock_guard<std::mutex> g(g_logMutex);
    std::vector<std::pair<int, int>> out;
    out.swap(g_delivered);
    return out;
}

void TestResetSoundEngine() {
    // The worker must have ended before the channels are touched, since this function does not
    // raise ApiBusy.
    StopSoundWorker();
    WaitSoundWorkerEnded();
    {
        Lock lock;
        for (int i = 0; i < kSoundChannelCount; ++i)
            if (SoundChannels[i].active) {
                // Drops the notice so that no handler runs during the reset.
                SoundChannels[i].notifyCode = 0;
                EndSoundChannel(i);
            }
        ClearChannelTable();
    }
    if (g_device) {
        g_device->Release();
        g_device = nullptr;
    }
    g_window = 0;
    {
        std::lock_guard<std::mutex> g(g_queueMutex);
        g_queue.clear();
    }
    // Called only to empty the log; the returned list is discarded.
    TestTakeDeliveredSoundNotifies();
    SoundApiBusy = 0;
    SoundTickRunning = 0;
}
