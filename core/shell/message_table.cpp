/*
 * Loads fixed-slot text files into tables, turns their entries into message boxes and formatted
 * text, and opens help pages in an external program. LoadMessageTable fills MessageTable, and
 * MessageEntry hands its slots by number to the box and format functions. Help runs from ShowHelp
 * through ResolveHelpPage to StartHelpViewer, which spawns a process and records it in g_viewers;
 * a timer then polls CollectHelpViewers until that list is empty. g_viewerLock guards the list,
 * the timer and the viewer's name, and is released before a failure is shown.
 */
#include "core/shell/message_table.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/shell/folders.h"
#include "platform/kernel/file.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

extern char **environ;

char MessageTable[kMessageTableEntries][kTextLineSlotSize];

namespace {

// The SYS folder, as start-up fixed it (relative to the current directory before that).
std::string SysFolder() { return GetSysFolder(); }

// One conversion of an entry used as a format: 'i' takes an integer, 's' a text.
// Returns false for anything the callers' values cannot safely feed.
bool ScanConversions(const char *format, std::string *kinds) {
    for (const char *p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        // A fourth digit refuses the entry: %999d passes, %1000d does not.
        for (int digits = 0; *p >= '0' && *p <= '9'; ++p)
            if (++digits > 3)
                return false;
        if (*p == '.') {
            ++p;
            for (int digits = 0; *p >= '0' && *p <= '9'; ++p)
                if (++digits > 3)
                    return false;
        }
        // strchr also finds the terminating zero, so without the test of *p a lone '%' at the end
        // would count as an integer conversion.
        if (*p && std::strchr("diuxXoc", *p))
            kinds->push_back('i');
        else if (*p == 's')
            kinds->push_back('s');
        else
            return false; // '*', length modifiers, %n, floating point, a lone '%' at the end
    }
    return true;
}

// Counts what is really in the buffer, because snprintf returns the length the whole text would
// have needed. A 300-character text cut to a 256-byte buffer gives 255.
int Written(const char *out) {
    return static_cast<int>(std::strlen(out));
}

std::string g_messageTableProblem; // why the last load found no table, "" when it did

// Not recursive: code that holds it must not open a message box, because the box pumps messages
// and the viewer timer could then lock it again on the same thread.
std::mutex g_viewerLock;
std::string g_viewer = "xdg-open";

// A viewer started and not yet collected: its stderr goes to an unlinked file of its own,
// read back only when it ends with a failure.
struct HelpViewer {
    pid_t pid;
    // Open for as long as the record is in g_viewers; CollectEndedViewers closes it when it drops
    // the record.
    int errors; // -1 when the file could not be made
    std::string program, page;
};
std::vector<HelpViewer> g_viewers;
// 0 while no timer runs; StartHelpViewer sets it and CollectHelpViewers clears it.
UINT_PTR g_viewerTimer = 0;
constexpr UINT kViewerPollMs = 250;

std::string ViewerErrorText(int fd) {
    if (fd < 0)
        return {};
    char buf[1024];
    // The viewer's stderr shares this descriptor's file offset, which stands after the text it
    // wrote, so the read names offset 0 itself. At most 1023 bytes are taken, leaving room for a
    // terminator.
    ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0)
        return {};
    std::string text(buf, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// What the viewer's exit says, in a user's words; xdg-open documents its statuses.
std::string ViewerFailure(const HelpViewer &v, int status) {
    std::string why = "The help viewer \"" + v.program + "\" could not show\n" + v.page + "\n";
    if (WIFSIGNALED(status)) {
        why += "(it was ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    } else {
        int code = WEXITSTATUS(status);
        const char *meaning = nullptr;
        // The meanings belong to xdg-open alone; another program, or xdg-open given with its
        // folder, gets the bare status number.
        if (v.program == "xdg-open") {
            switch (code) {
            case 2: meaning = "the page was not found"; break;
            case 3: meaning = "no program to show web pages is installed (a web browser)"; break;
            case 4: meaning = "the browser could not open the page"; break;
            default: break;
            }
        }
        why += meaning ? std::string("because ") + meaning : "(it ended with status " + std::to_string(code) + ")";
    }
    std::string said = ViewerErrorText(v.errors);
    if (!said.empty())
        why += ":\n" + said;
    else
        why += ".";
    return why;
}

// Reaps every viewer that has ended and returns the reports of those that failed.
std::vector<std::string> CollectEndedViewers() {
    std::vector<std::string> failures;
    // i moves on only past a viewer that still runs. A removed record is replaced by the last one,
    // which must be looked at next under the same index.
    for (size_t i = 0; i < g_viewers.size();) {
        int status = 0;
        pid_t r = waitpid(g_viewers[i].pid, &status, WNOHANG);
        if (r == 0) {
            ++i;
            continue;
        }
        // When waitpid fails (-1) there is no status to describe, so the record is dropped without
        // a report.
        if (r == g_viewers[i].pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            failures.push_back(ViewerFailure(g_viewers[i], status));
        if (g_viewers[i].errors >= 0)
            close(g_viewers[i].errors);
        g_viewers[i] = g_viewers.back();
        g_viewers.pop_back();
    }
    return failures;
}

// Call without g_viewerLock held: each box runs a message loop in which WatchHelpViewers can fire
// and take the lock.
void ReportHelpFailures(const std::vector<std::string> &reports) {
    for (const std::string &why : reports) {
        std::fprintf(stderr, "Tavirex: %s\n", why.c_str());
        MessageBoxA(GetActiveWindow(), why.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
    }
}

void CALLBACK WatchHelpViewers(HWND, UINT, UINT_PTR, DWORD) {
    CollectHelpViewers();
}

} // namespace

// Each fgets call takes up to 127 characters, so a 200-character line fills one slot with 127 and
// the next with 73. A last line without a line end still counts, and lines after the k-th are
// ignored without changing the result.
int LoadTextLineTableFile(const char *path, char *table, int k) {
    if (!path || !table || k <= 0)
        return 0;
    FILE *f = FileOpen(path, "r");
    if (!f)
        return 0;
    int filled = 0;
    while (filled < k) {
        char *slot = table + static_cast<size_t>(filled) * kTextLineSlotSize;
        // At the end of the file fgets leaves the slot as it was.
        if (!std::fgets(slot, kTextLineSlotSize, f))
            break;
        size_t len = std::strlen(slot);
        if (len == 0)
            break; // the line starts with a zero byte
        // fgets keeps the line end: "abc" arrives as four characters and slot[3] becomes the
        // terminator. An empty line leaves an empty slot, which keeps later entries on their
        // numbers.
        if (slot[len - 1] == '\n') {
            slot[len - 1] = '\0';
        } else if (len == kTextLineSlotSize - 1) {
            // A line of exactly 127 characters fits: its line end must not count as an
            // empty line of its own and shift every later entry.
            int next = std::fgetc(f);
            // Any other character is the start of the line's continuation and goes back for the
            // next slot.
            if (next != '\n' && next != EOF)
                std::ungetc(next, f);
        }
        ++filled;
    }
    std::fclose(f);
    return filled == k ? 1 : 0;
}

int LoadTextLineTable(const char *name, char *table, int k) {
    if (!name)
        return 0;
    std::string path = SysFolder() + "\\" + name;
    return LoadTextLineTableFile(path.c_str(), table, k);
}

int LoadMessageTable() {
    // Cleared first because the loader leaves unfilled slots alone; a shorter file would otherwise
    // keep entries of an earlier load.
    std::memset(MessageTable, 0, sizeof MessageTable);
    g_messageTableProblem.clear();
    std::string path = SysFolder() + "\\SYSMSG.TXT";
    // Opened once only to see whether it can be, since the loader returns 0 for a missing file and
    // for a short one alike.
    if (FILE *f = FileOpen(path.c_str(), "r"))
        std::fclose(f);
    else
        g_messageTableProblem = std::strerror(errno);
    int result = LoadTextLineTableFile(path.c_str(), &MessageTable[0][0], kMessageTableEntries);
    // A file with fewer lines than slots is no problem here; only a table whose entries are all
    // empty is.
    if (g_messageTableProblem.empty()) {
        bool any = false;
        for (int n = 0; n < kMessageTableEntries && !any; ++n)
            any = MessageTable[n][0] != 0;
        if (!any)
            g_messageTableProblem = "it holds no messages";
    }
    return result;
}

// The pointer is into g_messageTableProblem, so it holds only until the next LoadMessageTable.
const char *MessageTableProblem() {
    return g_messageTableProblem.c_str();
}

// Returns the slot itself, not a copy: a later load changes the text behind the pointer.
const char *MessageEntry(int n) {
    if (n < 0 || n >= kMessageTableEntries)
        return "";
    return MessageTable[n];
}

int ShowMessageEntry(HWND owner, int text, int caption, UINT type) {
    return MessageBoxA(owner, MessageEntry(text), MessageEntry(caption), type);
}

int FormatMessageEntryInts(int entry, const int *values, int count, char *out, size_t outSize) {
    if (!out || outSize == 0)
        return 0;
    if (!values || count < 0)
        count = 0;
    const char *text = MessageEntry(entry);
    std::string kinds;
    constexpr int kMaxValues = 4;
    // The entry comes from a file, so it serves as a format only once its conversions are known to
    // fit. "Page %d of %d" with 3 and 10 gives "Page 3 of 10"; with 3 alone it falls through and
    // gives "Page %d of %d 3".
    if (ScanConversions(text, &kinds) && kinds.find('s') == std::string::npos &&
        static_cast<int>(kinds.size()) <= count && kinds.size() <= kMaxValues) {
        // All four are passed whatever the entry uses; printf ignores surplus arguments, and the
        // zeros keep unused ones defined.
        int v[kMaxValues] = {};
        for (int i = 0; i < count && i < kMaxValues; ++i)
            v[i] = values[i];
        std::snprintf(out, outSize, text, v[0], v[1], v[2], v[3]);
        return Written(out);
    }
    // Not a format we can feed: show the text as it stands and the values after it.
    std::string shown = text;
    for (int i = 0; i < count; ++i) {
        shown += ' ';
        shown += std::to_string(values[i]);
    }
    // Printed through "%s" so that percent signs in the entry stay plain text.
    std::snprintf(out, outSize, "%s", shown.c_str());
    return Written(out);
}

int FormatMessageEntryText(int entry, const char *value, char *out, size_t outSize) {
    if (!out || outSize == 0)
        return 0;
    if (!value)
        value = "";
    const char *text = MessageEntry(entry);
    std::string kinds;
    // An entry without conversions is shown alone and the value is left out; one with two texts or
    // an integer gets the value appended instead.
    if (ScanConversions(text, &kinds) && (kinds.empty() || kinds == "s")) {
        std::snprintf(out, outSize, text, value);
        return Written(out);
    }
    std::snprintf(out, outSize, "%s %s", text, value);
    return Written(out);
}

void CenterWindowOverWindow(HWND reference, HWND window) {
    RECT ref, own;
    if (!GetWindowRect(reference, &ref) || !GetWindowRect(window, &own))
        return;
    int w = own.right - own.left;
    int h = own.bottom - own.top;
    // In screen coordinates: a reference from 100 to 900 and a window 200 wide give 100 + (800 -
    // 200) / 2 = 400.
    POINT at{ref.left + (ref.right - ref.left - w) / 2, ref.top + (ref.bottom - ref.top - h) / 2};
    // A child window is placed in its parent's client coordinates.
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    // Both bits are tested so that a window which also has WS_POPUP keeps its screen coordinates.
    if ((style & (WS_CHILD | WS_POPUP)) == WS_CHILD)
        ScreenToClient(GetParent(window), &at);
    MoveWindow(window, at.x, at.y, w, h, TRUE);
}

void CenterWindowOnParent(HWND window) {
    HWND parent = GetParent(window);
    if (parent)
        CenterWindowOverWindow(parent, window);
}

int ResolveHelpPage(UINT command, DWORD data, char *out, size_t outSize) {
    if (!out || outSize == 0)
        return 0;
    // Of the calls the original help made, the last decides the page shown.
    char page[32];
    // Data 3 outranks the command, so even HH_HELP_CONTEXT with 3 gives ASKBOOK.HTM and not
    // HELP003.HTM.
    if (data == 3) {
        std::snprintf(page, sizeof page, "ASKBOOK.HTM");
    } else {
        switch (command) {
        case HH_HELP_CONTEXT:
            // Padded to three digits: context 7 is HELP007.HTM. The largest 32-bit number still
            // fits the page buffer.
            std::snprintf(page, sizeof page, "HELP%03u.HTM", static_cast<unsigned>(data));
            break;
        case HH_DISPLAY_INDEX:
            std::snprintf(page, sizeof page, "INDEX.HTM");
            break;
        case HH_DISPLAY_SEARCH:
            std::snprintf(page, sizeof page, "SEARCH.HTM");
            break;
        default: // the first call's page: the search page for data 1, else the context
            if (data == 1)
                std::snprintf(page, sizeof page, "SEARCH.HTM");
            else
                std::snprintf(page, sizeof page, "HELP%03u.HTM", static_cast<unsigned>(data));
            break;
        }
    }
    std::string path = SysFolder() + "\\HELP\\" + page;
    DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(outSize), out, nullptr);
    // For a buffer that is too small GetFullPathNameA returns the size it needs, so n >= outSize
    // means out holds no usable path.
    if (n == 0 || n >= outSize) {
        out[0] = '\0';
        return 0;
    }
    return static_cast<int>(n);
}

// Null becomes an empty name, which ProgramOnPath refuses, so ShowHelp then reports it instead of
// starting anything.
void SetHelpViewer(const char *program) {
    std::lock_guard<std::mutex> lock(g_viewerLock);
    g_viewer = program ? program : "";
}

int StartHelpViewer(const char *program, const char *path, int *error) {
    // Stands for the bad arguments turned away next; after an attempt to start it is replaced by
    // the spawn's result, 0 on success.
    if (error)
        *error = EINVAL;
    if (!program || !*program || !path)
        return -1;
    std::vector<std::string> ended;
    pid_t pid = 0;
    {
        std::lock_guard<std::mutex> lock(g_viewerLock);
        ended = CollectEndedViewers();
        // argv needs writable strings, so the arguments are copied.
        std::string prog = program, arg = path;
        char *argv[] = {prog.data(), arg.data(), nullptr};
        // The viewer's complaints are kept aside so a failure can be shown with them.
        char name[] = "/tmp/TavirexHelpXXXXXX";
        // Close-on-exec keeps this descriptor out of the viewer; the copy made on its stderr stays
        // open. If no file can be made, the viewer writes to this program's own stderr.
        int errors = mkostemp(name, O_CLOEXEC);
        // The name goes at once, and the file itself lasts until its descriptors are closed, so
        // nothing is left to delete later.
        if (errors >= 0)
            unlink(name);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (errors >= 0)
            posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
        // posix_spawnp returns the error number itself rather than setting errno.
        int failed = posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error)
            *error = failed;
        if (failed != 0) {
            if (errors >= 0)
                close(errors);
            pid = -1;
        } else {
            g_viewers.push_back(HelpViewer{pid, errors, prog, arg});
            if (!g_viewerTimer)
                g_viewerTimer = SetTimer(0, 0, kViewerPollMs, WatchHelpViewers);
        }
    }
    // The lock's block has ended here, as the message boxes require.
    ReportHelpFailures(ended);
    return pid < 0 ? -1 : static_cast<int>(pid);
}

int CollectHelpViewers() {
    std::vector<std::string> ended;
    int running = 0;
    {
        std::lock_guard<std::mutex> lock(g_viewerLock);
        ended = CollectEndedViewers();
        running = static_cast<int>(g_viewers.size());
        // With no viewer left the polling stops; the next StartHelpViewer sets a new timer.
        if (running == 0 && g_viewerTimer) {
            KillTimer(0, g_viewerTimer);
            g_viewerTimer = 0;
        }
    }
    ReportHelpFailures(ended);
    return running;
}

// Searches before the spawn so that ShowHelp can tell a viewer that is not installed from other
// failures.
static bool ProgramOnPath(const char *program) {
    if (!program || !*program)
        return false;
    if (std::strchr(program, '/'))
        return access(program, X_OK) == 0;
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t pos = 0;
    for (;;) {
        size_t colon = dirs.find(':', pos);
        // An empty part of PATH means the current directory: "/bin::/usr/bin" tries /bin, then
        // ".", then /usr/bin.
        std::string dir = dirs.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        std::string full = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (access(full.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string::npos)
            return false;
        pos = colon + 1;
    }
}

void ShowHelp(UINT command, DWORD data) {
    char page[1024];
    if (!ResolveHelpPage(command, data, page, sizeof page))
        return;
    std::string viewer;
    {
        // Copied under the lock and used after it, since StartHelpViewer takes the same lock.
        std::lock_guard<std::mutex> lock(g_viewerLock);
        viewer = g_viewer;
    }
    // The reason goes with the report: the help can do nothing about either.
    std::string why;
    if (!ProgramOnPath(viewer.c_str())) {
        why = "The help viewer \"" + viewer + "\" could not be started to show\n" + page +
              "\nbecause it is not installed";
        if (viewer == "xdg-open")
            why += " (it comes with the xdg-utils package)";
        why += ".";
    } else if (access(page, R_OK) != 0) {
        why = std::string("The help page\n") + page + "\ncannot be opened: " + std::strerror(errno) + ".";
    } else {
        int error = 0;
        // Only the start is known to have worked; if the viewer fails later, the timer reports it.
        if (StartHelpViewer(viewer.c_str(), page, &error) >= 0)
            return;
        why = "The help viewer \"" + viewer + "\" could not be started to show\n" + page + "\n(" +
              std::strerror(error) + ").";
    }
    ReportHelpFailures({why});
}
