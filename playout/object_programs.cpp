// Click-action programs in play: started through the shell's "open", then watched by the
// display window's timer until they end. Every program started is kept until it has ended,
// however many are started, so each one's handle is let go and none is forgotten.
#include "playout/object_programs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/records.h"
#include "core/shell/message_table.h"
#include "platform/kernel/system.h"
#include "platform/shell/shell.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"

namespace {

std::vector<HANDLE> WatchedPrograms;

bool HasEnded(HANDLE process) {
    DWORD code = 0;
    return !GetExitCodeProcess(process, &code) || code != STILL_ACTIVE;
}

// Lets go of the programs that have ended; true when there was one.
bool ReleaseEndedPrograms() {
    const auto ended = std::stable_partition(WatchedPrograms.begin(), WatchedPrograms.end(),
                                             [](HANDLE h) { return !HasEnded(h); });
    const bool any = ended != WatchedPrograms.end();
    for (auto it = ended; it != WatchedPrograms.end(); ++it)
        CloseHandle(*it);
    WatchedPrograms.erase(ended, WatchedPrograms.end());
    return any;
}

} // namespace

int LaunchObjectProgram(const char *path) {
    const HWND owner = DisplayWindowHandle;
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = owner;
    info.lpVerb = "open";
    info.lpFile = path;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info)) {
        char text[512];
        FormatMessageEntryText(239, path ? path : "", text, sizeof text);
        MessageBoxA(owner, text, MessageEntry(240), MB_OK);
        return 0;
    }
    // Programs of an earlier play whose window is gone are let go here.
    ReleaseEndedPrograms();
    if (info.hProcess)
        WatchedPrograms.push_back(info.hProcess);
    if (owner && IsWindow(owner))
        SetTimer(owner, kProgramWatchTimer, kProgramWatchMs, nullptr);
    return 1;
}

int RunObjectProgram(HGLOBAL programBlock) {
    char path[sizeof(LinkBlock::path) + 1] = {};
    {
        LockedBlock<LinkBlock> block(programBlock);
        if (!block)
            return 0;
        std::memcpy(path, block->path, sizeof block->path);
    }
    return LaunchObjectProgram(path);
}

void WatchObjectPrograms(HWND displayWindow) {
    if (ReleaseEndedPrograms()) {
        InvalidateRect(displayWindow, nullptr, TRUE);
        UpdateWindow(displayWindow);
    }
    if (WatchedPrograms.empty())
        KillTimer(displayWindow, kProgramWatchTimer);
}

int WatchedProgramCountForTests() {
    return static_cast<int>(WatchedPrograms.size());
}
