// Sound recording through the capture layer into a WAVE file.
#include "media/sound_capture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "media/sound_engine.h"
#include "media/wave_file.h"
#include "platform/controls/control.h"
#include "platform/kernel/system.h"
#include "platform/kernel/thread.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

int CaptureFormatSupported[kCaptureFormatCount];

namespace {

IDirectSoundCapture *g_capture = nullptr;
IDirectSoundCaptureBuffer *g_buffer = nullptr;
IDirectSoundNotify *g_notify = nullptr;
WAVEFORMATEX *g_bufferFormat = nullptr;
WaveWriter *g_writer = nullptr;
DWORD g_notifySize = 0;
DWORD g_bufferSize = 0;
DWORD g_nextRead = 0;
DSBPOSITIONNOTIFY g_points[17];
HANDLE g_blockEvent = 0;
HANDLE g_stopEvent = 0;
bool g_stopRequest = false;

void ReleaseBuffer() {
    if (g_notify) {
        g_notify->Release();
        g_notify = nullptr;
    }
    if (g_buffer) {
        g_buffer->Release();
        g_buffer = nullptr;
    }
}

void FreeWriter() {
    if (g_writer) {
        FreeWaveWriter(g_writer);
        g_writer = nullptr;
    }
}

// Appends bytes of the capture buffer from the next read offset to the record file.
int SaveBytes(DWORD size) {
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    HRESULT hr = g_buffer->Lock(g_nextRead, size, &p1, &n1, &p2, &n2, 0);
    if (DsFailed(hr))
        return hr;
    UINT written = 0;
    int r = WriteWaveWriter(g_writer, n1, static_cast<const uint8_t *>(p1), &written);
    if (r == 0) {
        g_nextRead = (g_nextRead + n1) % g_bufferSize;
        if (p2 && n2) {
            r = WriteWaveWriter(g_writer, n2, static_cast<const uint8_t *>(p2), &written);
            if (r == 0)
                g_nextRead = (g_nextRead + n2) % g_bufferSize;
        }
    }
    g_buffer->Unlock(p1, n1, p2, n2);
    return r;
}

DWORD BytesReady() {
    DWORD capture = 0, read = 0;
    if (DsFailed(g_buffer->GetCurrentPosition(&capture, &read)))
        return 0;
    long size = static_cast<long>(read) - static_cast<long>(g_nextRead);
    if (size < 0)
        size += static_cast<long>(g_bufferSize);
    return static_cast<DWORD>(size);
}

} // namespace

int InitSoundCapture() {
    if (g_capture)
        return kWaveFailed;
    std::memset(g_points, 0, sizeof g_points);
    g_bufferSize = 0;
    g_notifySize = 0;
    g_writer = nullptr;
    if (!g_blockEvent)
        g_blockEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!g_stopEvent)
        g_stopEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return DirectSoundCaptureCreate(nullptr, &g_capture, nullptr);
}

void FreeSoundCapture() {
    std::free(g_bufferFormat);
    g_bufferFormat = nullptr;
    FreeWriter();
    ReleaseBuffer();
    if (g_capture) {
        g_capture->Release();
        g_capture = nullptr;
    }
    if (g_blockEvent) {
        CloseHandle(g_blockEvent);
        g_blockEvent = 0;
    }
    if (g_stopEvent) {
        CloseHandle(g_stopEvent);
        g_stopEvent = 0;
    }
}

void CaptureFormatFromIndex(int index, WAVEFORMATEX *f) {
    static const DWORD rates[4] = {8000, 11025, 22050, 44100};
    static const WORD bits[4] = {8, 16, 8, 16};
    static const WORD channels[4] = {1, 1, 2, 2};
    int i = index & 15;
    f->nSamplesPerSec = rates[i / 4];
    f->wBitsPerSample = bits[i % 4];
    f->nChannels = channels[i % 4];
    f->nBlockAlign = static_cast<WORD>(f->nChannels * f->wBitsPerSample / 8);
    f->nAvgBytesPerSec = f->nBlockAlign * f->nSamplesPerSec;
}

void CaptureFormatName(const WAVEFORMATEX *f, char *buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "%u Hz, %u-bit %s", static_cast<unsigned>(f->nSamplesPerSec),
                  static_cast<unsigned>(f->wBitsPerSample), f->nChannels == 1 ? "Mono" : "Stereo");
}

int ScanCaptureFormats() {
    HCURSOR old = SetCursor(LoadCursorA(0, IDC_WAIT));
    for (int i = 0; i < kCaptureFormatCount; ++i) {
        WAVEFORMATEX f{};
        f.wFormatTag = WAVE_FORMAT_PCM;
        CaptureFormatFromIndex(i, &f);
        DSCBUFFERDESC d{sizeof(DSCBUFFERDESC), 0, f.nAvgBytesPerSec, 0, &f};
        IDirectSoundCaptureBuffer *b = nullptr;
        CaptureFormatSupported[i] = 0;
        if (g_capture && !DsFailed(g_capture->CreateCaptureBuffer(&d, &b, nullptr))) {
            CaptureFormatSupported[i] = 1;
            b->Release();
        }
    }
    SetCursor(old);
    return 0;
}

int CreateCaptureBuffer(const WAVEFORMATEX *format) {
    ReleaseBuffer();
    ShutDownSoundEngine();
    g_notifySize = std::max<DWORD>(1024, format->nAvgBytesPerSec / 8);
    g_notifySize -= g_notifySize % (format->nBlockAlign ? format->nBlockAlign : 1);
    g_bufferSize = 16 * g_notifySize;
    DSCBUFFERDESC d{sizeof(DSCBUFFERDESC), 0, g_bufferSize, 0, format};
    HRESULT hr = g_capture ? g_capture->CreateCaptureBuffer(&d, &g_buffer, nullptr) : DSERR_INVALIDCALL;
    InitSoundEngine(MainWindow);
    if (DsFailed(hr))
        return hr;
    g_nextRead = 0;
    hr = g_buffer->QueryNotify(&g_notify);
    if (DsFailed(hr))
        return hr;
    for (int k = 0; k < 16; ++k) {
        g_points[k].dwOffset = g_notifySize * static_cast<DWORD>(k) + g_notifySize - 1;
        g_points[k].hEventNotify = g_blockEvent;
    }
    g_points[16].dwOffset = DSBPN_OFFSETSTOP;
    g_points[16].hEventNotify = g_stopEvent;
    hr = g_notify->SetNotificationPositions(17, g_points);
    if (DsFailed(hr))
        return hr;
    std::free(g_bufferFormat);
    g_bufferFormat = static_cast<WAVEFORMATEX *>(std::calloc(1, sizeof(WAVEFORMATEX)));
    if (!g_bufferFormat)
        return DSERR_OUTOFMEMORY;
    return g_buffer->GetFormat(g_bufferFormat, sizeof(WAVEFORMATEX), nullptr);
}

int StartCapture() { return g_buffer ? g_buffer->Start(DSCBSTART_LOOPING) : DSERR_INVALIDCALL; }

int SaveCapturedData() {
    if (!g_buffer || !g_writer)
        return 1;
    DWORD size = BytesReady();
    size -= size % (g_notifySize ? g_notifySize : 1);
    if (size == 0)
        return 1;
    return SaveBytes(size);
}

int StopCapture() {
    if (!g_buffer)
        return 0;
    g_buffer->Stop();
    SaveCapturedData();
    // What was captured behind the last whole block is kept as well.
    if (g_writer && g_bufferFormat) {
        DWORD rest = BytesReady();
        rest -= rest % (g_bufferFormat->nBlockAlign ? g_bufferFormat->nBlockAlign : 1);
        if (rest)
            SaveBytes(rest);
    }
    FreeWriter();
    return 0;
}

int CreateRecordFile(const char *path, HWND status) {
    FreeWriter();
    g_writer = CreateWaveWriter();
    int r = g_writer && g_bufferFormat ? OpenWaveWriter(g_writer, path, g_bufferFormat) : kWaveFailed;
    if (status)
        SetWindowTextA(status, r == 0 ? PathForDisplay(path).c_str() : "Can not create wave file.");
    return r;
}

void FillCaptureFormatList(HWND list) {
    ScanCaptureFormats();
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < kCaptureFormatCount; ++i) {
        if (!CaptureFormatSupported[i])
            continue;
        WAVEFORMATEX f{};
        CaptureFormatFromIndex(i, &f);
        char name[64];
        CaptureFormatName(&f, name, sizeof name);
        LRESULT item = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(item), i);
    }
}

int CreateCaptureBufferFromList(HWND list) {
    LRESULT item = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (item < 0)
        return kWaveFailed;
    int index = static_cast<int>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(item), 0));
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    CaptureFormatFromIndex(index, &f);
    return CreateCaptureBuffer(&f);
}

void ShowCaptureFormat(HWND dialog) {
    WAVEFORMATEX f{};
    if (!g_buffer || DsFailed(g_buffer->GetFormat(&f, sizeof f, nullptr)))
        return;
    char name[64];
    CaptureFormatName(&f, name, sizeof name);
    SetDlgItemTextA(dialog, 1189, name);
}

void RequestRecordStop() { g_stopRequest = true; }

void RecordUntilStopped(HWND dialog) {
    g_stopRequest = false;
    HANDLE events[2] = {g_blockEvent, g_stopEvent};
    while (!g_stopRequest) {
        DWORD r = MsgWaitForMultipleObjects(2, events, FALSE, INFINITE, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) {
            if (SaveCapturedData() < 0) {
                ShowMessageEntry(dialog, 169, 166, MB_ICONERROR);
                g_stopRequest = true;
            }
        } else if (r == WAIT_OBJECT_0 + 2) {
            MSG msg;
            while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
                if (dialog && IsDialogMessageA(dialog, &msg))
                    continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            // A dialog closed while recording (Cancel, OK) ends the recording with it.
            if (dialog && (!IsWindow(dialog) || !IsWindowVisible(dialog)))
                g_stopRequest = true;
        } else if (r == WAIT_FAILED) {
            break;
        }
    }
}

DWORD CaptureNotifySize() { return g_notifySize; }
DWORD CaptureBufferSize() { return g_bufferSize; }
