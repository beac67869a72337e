#include "core/shell/error_log.h"

#include <cstdio>

#include "platform/kernel/file.h"
#include "platform/user/message.h"

int32_t RenderEngineState = 0;

namespace {

const char kErrorLogName[] = "KELMORA.ERR";

// Never reset while the program runs: a new log after a restart of the render engine
// goes on counting.
int32_t LineCounter = 1;

// The waits give the file system time to settle around the file; Sleep runs on the
// layer's clock, so a driven clock passes them at once.
void WaitMs(DWORD ms) {
    Sleep(ms);
}

} // namespace

void DeleteErrorLog() {
    FILE *f = FileOpen(kErrorLogName, "r");
    if (!f)
        return;
    fclose(f);
    WaitMs(200);
    DeleteFileA(kErrorLogName);
    WaitMs(200);
}

void AppendErrorLog(const char *text) {
    if (RenderEngineState == 0)
        return;
    FILE *f = FileOpen(kErrorLogName, "at");
    if (!f)
        return;
    fprintf(f, "%d: %s\n", LineCounter, text ? text : "");
    ++LineCounter;
    fclose(f);
    WaitMs(20);
}

int32_t ErrorLogNextLineNumber() {
    return LineCounter;
}
