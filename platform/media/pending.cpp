// Stand-ins for video capture until it is built: no capture driver exists.
#include "platform/media/capture.h"

HWND capCreateCaptureWindowA(const char *, DWORD, int, int, int, int, HWND, int) {
    return 0;
}
BOOL capGetDriverDescriptionA(UINT, char *, int, char *, int) {
    return FALSE;
}
