// The media control interface's sequencer: MIDI files played by FluidSynth with a General
// MIDI SoundFont (plat::Settings().soundFont) into the sound mixer, through the command
// and the command-string forms. A play asked to notify posts MM_MCINOTIFY (wParam
// MCI_NOTIFY_SUCCESSFUL, lParam the device) to its callback window when the song has played
// to its end; a play or stop that replaces a pending notification posts
// MCI_NOTIFY_SUPERSEDED / MCI_NOTIFY_ABORTED for it.
//
// Music is heard only while the sound output is open (a DirectSound device exists).
#pragma once

#include "platform/types.h"

typedef DWORD MCIERROR;
typedef UINT MCIDEVICEID;

constexpr UINT MM_MCINOTIFY = 0x03B9;
enum : UINT {
    MCI_NOTIFY_SUCCESSFUL = 1,
    MCI_NOTIFY_SUPERSEDED = 2,
    MCI_NOTIFY_ABORTED = 4,
    MCI_NOTIFY_FAILURE = 8,
};

enum : UINT {
    MCI_OPEN = 0x0803,
    MCI_CLOSE = 0x0804,
    MCI_PLAY = 0x0806,
    MCI_STOP = 0x0808,
};
enum : DWORD {
    MCI_NOTIFY = 0x00000001u,
    MCI_WAIT = 0x00000002u,
    MCI_FROM = 0x00000004u,
    MCI_TO = 0x00000008u,
    MCI_OPEN_TYPE = 0x00002000u,
    MCI_OPEN_ELEMENT = 0x00000200u,
    MCI_OPEN_ALIAS = 0x00000400u,
};
constexpr MCIDEVICEID MCI_ALL_DEVICE_ID = 0xFFFFFFFFu;

enum : MCIERROR {
    MCIERR_UNRECOGNIZED_COMMAND = 261,
    MCIERR_HARDWARE = 262,
    MCIERR_INVALID_DEVICE_NAME = 263,
    MCIERR_OUT_OF_MEMORY = 264,
    MCIERR_DEVICE_OPEN = 265,
    MCIERR_CANNOT_LOAD_DRIVER = 266,
    MCIERR_MISSING_COMMAND_STRING = 267,
    MCIERR_BAD_INTEGER = 270,
    MCIERR_MISSING_PARAMETER = 273,
    MCIERR_UNSUPPORTED_FUNCTION = 274,
    MCIERR_FILE_NOT_FOUND = 275,
    MCIERR_INVALID_FILE = 296,
    MCIERR_NO_CLOSING_QUOTE = 300,
    MCIERR_DUPLICATE_ALIAS = 289,
};

struct MCI_GENERIC_PARMS {
    HWND dwCallback;
};
struct MCI_OPEN_PARMSA {
    HWND dwCallback;
    MCIDEVICEID wDeviceID; // out
    const char *lpstrDeviceType;
    const char *lpstrElementName;
    const char *lpstrAlias;
};
struct MCI_PLAY_PARMS {
    HWND dwCallback;
    DWORD dwFrom; // milliseconds; only 0 is offered by the sequencer here
    DWORD dwTo;
};

// params points at the structure the message takes (MCI_OPEN_PARMSA, MCI_PLAY_PARMS,
// MCI_GENERIC_PARMS). MCI_CLOSE with MCI_ALL_DEVICE_ID closes every device.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD flags, void *params);
// "open <file> type sequencer [alias <name>]", "play <name> [from 0] [notify]",
// "stop <name>", "close <name>", "close all". A file name with spaces is written in
// double quotes.
MCIERROR mciSendStringA(const char *command, char *returned, UINT returnedSize, HWND callback);
#define mciSendCommand mciSendCommandA
#define mciSendString mciSendStringA

// Test hook: the devices open now.
int MciTestOpenDevices();
