// Play list files (.EDL): every line read into the list panel's list box and written back.
#include <cstdint>

#include "core/files/play_list_editor.h"
#include "fuzz/fuzz_input.h"
#include "platform/controls/control.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce();
    HWND list = CreateWindowExA(0, "LISTBOX", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
    const char *path = FuzzInputFile(data, size);
    ReadPlayListFile(path, list);
    WritePlayListFile(path, list);
    DestroyWindow(list);
    return 0;
}
