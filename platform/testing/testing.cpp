/*
 * Runs the windowing layer for tests without a real display and, if asked, on a clock the test
 * moves itself. TestStartHeadless fills the settings, sets the clock, resets the modules and then
 * starts the layer; TestStop takes it down and deletes the temporary files made for the run. The
 * input helpers hand over an event and then pump messages, so its effects are normally in place
 * when they return. The pixel readers hold the platform lock and compose the screen first.
 * Recorded messages and the local time base are shared state, each under its own mutex.
 */
#include "platform/testing/testing.h"

#include "platform/user/display.h"
#include "platform/user/window_internal.h"

#include <dirent.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/user/display.h"
#include "platform/backend/desktop_link.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/local_time.h"
#include "platform/user/window_internal.h"
#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

using namespace plat;

namespace {

// Set only for paths made here, so the clean-up leaves a profile or folder passed in by the test
// alone.
std::string g_tempProfile;
std::string g_tempRuntime;
bool g_quitSeen = false;
int g_quitCode = 0;

// The local time of day on the driven clock: the time at a clock reading.
std::mutex g_localTimeMutex;
int64_t g_localTimeBaseMs = 0; // milliseconds since 1970 (as UTC) at g_localTimeBaseTick
DWORD g_localTimeBaseTick = 0;

// timegm reads the fields as UTC, and gmtime_r in DrivenLocalTime turns them back the same way, so
// the machine's time zone plays no part. 1 January 1970, 00:00:01.250 gives 1250.
int64_t ToEpochMs(const SYSTEMTIME &t) {
    struct tm tm {};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    return int64_t(timegm(&tm)) * 1000 + t.wMilliseconds;
}

void DrivenLocalTime(SYSTEMTIME *st) {
    int64_t ms;
    {
        std::lock_guard<std::mutex> lock(g_localTimeMutex);
        // Subtracting as DWORD keeps the elapsed time right when the clock wraps: from 0xFFFFFFF0
        // to 0x10 is 32 ms.
        ms = g_localTimeBaseMs + int64_t(DWORD(ClockNow() - g_localTimeBaseTick));
    }
    time_t seconds = time_t(ms / 1000);
    struct tm tm {};
    gmtime_r(&seconds, &tm);
    st->wYear = WORD(tm.tm_year + 1900);
    st->wMonth = WORD(tm.tm_mon + 1);
    st->wDayOfWeek = WORD(tm.tm_wday);
    st->wDay = WORD(tm.tm_mday);
    st->wHour = WORD(tm.tm_hour);
    st->wMinute = WORD(tm.tm_min);
    st->wSecond = WORD(tm.tm_sec);
    st->wMilliseconds = WORD(ms % 1000);
}

std::mutex g_recordMutex;
std::vector<RecordedMsg> g_record;

void Spy(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, MsgPath path, void *) {
    std::lock_guard<std::mutex> lock(g_recordMutex);
    g_record.push_back(RecordedMsg{hwnd, msg, wp, lp, path});
}

std::string MakeTempProfile() {
    const char *dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/tavirex-test-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkstemp replaces the X's in place, so it needs a writable buffer that ends in a zero.
    buf.push_back(0);
    int fd = mkstemp(buf.data());
    if (fd < 0)
        return std::string();
    close(fd);
    return std::string(buf.data());
}

// A runtime folder of the test's own, so copies of the program in other test processes
// stay out of sight.
std::string MakeTempRuntimeFolder() {
    const char *dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/tavirex-run-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
        return std::string();
    return std::string(buf.data());
}

// rmdir takes only an empty folder, so the entries go first. Forgetting the path makes a second
// call do nothing.
void RemoveTempRuntimeFolder() {
    if (g_tempRuntime.empty())
        return;
    if (DIR *d = opendir(g_tempRuntime.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                std::remove((g_tempRuntime + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(g_tempRuntime.c_str());
    g_tempRuntime.clear();
}

// Destroys every top-level window still alive, topmost first.
void DestroyLeftoverWindows() {
    // The search starts afresh for each window, because destroying one can destroy or reorder
    // others. The lock is released before DestroyWindow is called, and a window already being
    // destroyed is passed over so that it is not picked again.
    for (int guard = 0; guard < 10000; guard++) {
        HWND h = 0;
        {
            PlatLock lock(PlatMutex());
            std::vector<HWND> &order = TopLevelOrder();
            for (size_t i = order.size(); i-- > 0;) {
                const WindowObj *w = Wnd(order[i]);
                if (w && !w->destroying) {
                    h = order[i];
                    break;
                }
            }
        }
        if (!h || !DestroyWindow(h))
            return;
    }
}

// Throws messages away undelivered, a WM_QUIT included, so g_quitSeen does not change. The bound
// ends the loop even if the queue keeps refilling.
void DrainQueue() {
    MSG msg;
    for (int i = 0; i < 100000 && PeekMessageA(&msg, 0, 0, 0, PM_REMOVE); i++) {
    }
}

} // namespace

void TestStartHeadless(const TestOptions &opt) {
    LoadSettingsOnce(); // so PlatInit does not read the environment over these
    PlatSettings &s = Settings();
    s = PlatSettings{};
    s.startMode = opt.mode;
    s.modes = opt.modes;
    s.codePage = opt.codePage;
    s.programDir = opt.programDir;
    s.headless = true;
    // Runs before g_tempRuntime gets a new value, or the path of a folder left by a start without
    // a stop would be lost.
    RemoveTempRuntimeFolder();
    if (opt.runtimeDir.empty()) {
        g_tempRuntime = MakeTempRuntimeFolder();
        s.runtimeDir = g_tempRuntime;
    } else {
        s.runtimeDir = opt.runtimeDir;
    }
    if (opt.profilePath.empty()) {
        g_tempProfile = MakeTempProfile();
        s.profilePath = g_tempProfile;
    } else {
        s.profilePath = opt.profilePath;
    }
    // The last argument, 0, keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_quitSeen = false;
    g_quitCode = 0;
    // Has to come before TestSetLocalTime, which does nothing unless the clock is driven and takes
    // the current reading as its base.
    ClockSetDriven(opt.drivenClock, opt.clockStart);
    if (opt.drivenClock)
        TestSetLocalTime(opt.localTimeStart);
    else
        SetLocalTimeSource(nullptr);
    WindowModulesResetForTests();
    DisplayResetForTests();
    PlatInit();
}

// Recording stops first, so the teardown is not recorded. Windows are destroyed before the queue
// is drained, so messages posted by their destruction are dropped too. The temporary files go
// after PlatShutdown.
void TestStop() {
    TestRecordMessages(false);
    TestRecordDisplay(false);
    DestroyLeftoverWindows();
    DrainQueue();
    WindowModulesResetForTests();
    PlatShutdown();
    ClockSetDriven(false);
    SetLocalTimeSource(nullptr);
    if (!g_tempProfile.empty()) {
        std::remove(g_tempProfile.c_str());
        g_tempProfile.clear();
    }
    RemoveTempRuntimeFolder();
}

// Delivers messages until none is left or maxMessages rounds are done; the limit stops a window
// that keeps posting to itself from hanging the test.
void TestPumpUntilIdle(int maxMessages) {
    MSG msg;
    for (int i = 0; i < maxMessages; i++) {
        // Whatever the OS delivered is pending too, however soon after the last look.
        plat::PumpOsEvents();
        plat::MaybePresent();
        if (!PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
            return;
        // WM_QUIT is noted for TestQuitPosted and not dispatched. The loop goes on, so messages
        // behind it are still delivered, and a later WM_QUIT replaces the code.
        if (msg.message == WM_QUIT) {
            g_quitSeen = true;
            g_quitCode = static_cast<int>(msg.wParam);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Leaves code untouched when no WM_QUIT was seen. Asking does not reset the flag; the next
// TestStartHeadless does.
bool TestQuitPosted(int *code) {
    if (code && g_quitSeen)
        *code = g_quitCode;
    return g_quitSeen;
}

void TestSetLocalTime(const SYSTEMTIME &at) {
    if (!ClockIsDriven())
        return;
    {
        // The time and the tick belong together, so both change under one lock and DrivenLocalTime
        // cannot see a mixed pair.
        std::lock_guard<std::mutex> lock(g_localTimeMutex);
        g_localTimeBaseMs = ToEpochMs(at);
        g_localTimeBaseTick = ClockNow();
    }
    SetLocalTimeSource(DrivenLocalTime);
}

// Steps by 1 ms and pumps after each step, so timers are handled at the time they fall due:
// advancing 30 ms lets a 10 ms timer be handled at 10, 20 and 30, where one jump could merge them.
// Without a driven clock it only pumps.
void TestAdvanceClock(DWORD ms) {
    TestPumpUntilIdle();
    if (!ClockIsDriven())
        return;
    for (DWORD i = 0; i < ms; i++) {
        ClockAdvance(1);
        TestPumpUntilIdle();
    }
}

void TestMouseMove(int x, int y) {
    InputMouseMove(x, y);
    TestPumpUntilIdle();
}

void TestMouseDown(int x, int y, int button) {
    // The move goes first, so the pointer is already in place when the button changes.
    InputMouseMove(x, y);
    InputMouseButton(button, true, x, y);
    TestPumpUntilIdle();
}

void TestMouseUp(int x, int y, int button) {
    InputMouseMove(x, y);
    InputMouseButton(button, false, x, y);
    TestPumpUntilIdle();
}

// The press is pumped before the release is sent, so a window can take the capture or change state
// in between.
void TestClick(int x, int y, int button) {
    TestMouseDown(x, y, button);
    TestMouseUp(x, y, button);
}

void TestKeyDown(UINT vk) {
    InputKey(vk, true);
    TestPumpUntilIdle();
}

void TestKeyUp(UINT vk) {
    InputKey(vk, false);
    TestPumpUntilIdle();
}

void TestKey(UINT vk) {
    TestKeyDown(vk);
    TestKeyUp(vk);
}

void TestTypeText(const char *codePageBytes) {
    if (!codePageBytes || !*codePageBytes)
        return;
    InputChars(codePageBytes);
    TestPumpUntilIdle();
}

void TestTypeKeys(const char *text) {
    if (!text)
        return;
    static const struct {
        char c;
        UINT vk;
    } kPunct[] = {{' ', VK_SPACE},      {'\n', VK_RETURN}, {'\t', VK_TAB},      {',', VK_OEM_COMMA},
                  {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},   {'-', VK_OEM_MINUS}, {'=', VK_OEM_PLUS},
                  {';', VK_OEM_1},      {'\'', VK_OEM_7},  {'[', VK_OEM_4},     {']', VK_OEM_6},
                  {'\\', VK_OEM_5},     {'`', VK_OEM_3}};
    for (const char *p = text; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        UINT vk = 0;
        bool shift = false;
        if (std::isalpha(c)) {
            // Letters and digits have their upper-case ASCII codes as key codes: 'a' gives 0x41
            // alone, 'A' gives 0x41 with Shift held around it.
            vk = static_cast<UINT>(std::toupper(c));
            shift = std::isupper(c) != 0;
        } else if (std::isdigit(c)) {
            vk = c;
        } else {
            for (auto &k : kPunct)
                if (k.c == static_cast<char>(c))
                    vk = k.vk;
        }
        // Characters without an entry in the table, such as '!', are skipped.
        if (!vk)
            continue;
        if (shift)
            TestKeyDown(VK_SHIFT);
        TestKey(vk);
        if (shift)
            TestKeyUp(VK_SHIFT);
    }
}

uint32_t TestScreenPixel(int x, int y) {
    PlatLock lock(PlatMutex());
    ComposeScreenIfDirty();
    const Surface &s = ScreenSurface();
    // Pixel values are masked to 24 bits, so 0xFFFFFFFF cannot be mistaken for a colour.
    if (!s.Contains(x, y))
        return 0xFFFFFFFFu;
    return s.Get(x, y) & 0x00FFFFFFu;
}

bool TestSaveScreenPng(const char *path) {
    if (!path)
        return false;
    std::vector<uint8_t> rgb;
    int w, h;
    {
        // The pixels are copied out under the lock; the slower encoding and file writing happen
        // after it is released.
        PlatLock lock(PlatMutex());
        ComposeScreenIfDirty();
        const Surface &s = ScreenSurface();
        if (s.Empty())
            return false;
        w = s.w;
        h = s.h;
        rgb.resize(size_t(w) * h * 3);
        uint8_t *out = rgb.data();
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint32_t p = s.Get(x, y);
                *out++ = uint8_t(p >> 16);
                *out++ = uint8_t(p >> 8);
                *out++ = uint8_t(p);
            }
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    int ok = png_image_write_to_file(&image, path, 0, rgb.data(), w * 3, nullptr);
    png_image_free(&image);
    return ok != 0;
}

uint64_t TestScreenHash(const RECT *area) {
    PlatLock lock(PlatMutex());
    ComposeScreenIfDirty();
    const Surface &s = ScreenSurface();
    RECT r{0, 0, s.w, s.h};
    if (area) {
        // Clips the area to the screen. On a 1024-wide screen an area from 2000 to 2100 gets left
        // 2000 and right 1024, which counts as width 0 below and visits no pixels.
        r.left = std::max<LONG>(area->left, 0);
        r.top = std::max<LONG>(area->top, 0);
        r.right = std::min<LONG>(area->right, s.w);
        r.bottom = std::min<LONG>(area->bottom, s.h);
    }
    uint64_t hash = 14695981039346656037ull;
    auto mixByte = [&hash](uint8_t b) {
        hash ^= b;
        hash *= 1099511628211ull;
    };
    auto mixWord = [&mixByte](uint32_t v) {
        for (int i = 0; i < 4; i++)
            mixByte(uint8_t(v >> (8 * i)));
    };
    // The size is part of the picture: an empty area of one size differs from another.
    mixWord(static_cast<uint32_t>(std::max<LONG>(r.right - r.left, 0)));
    mixWord(static_cast<uint32_t>(std::max<LONG>(r.bottom - r.top, 0)));
    // Blue, green, red of each pixel; the display ignores the fourth byte.
    const int bytesPerPixel = s.bpp == 32 ? 4 : 3;
    for (LONG y = r.top; y < r.bottom; y++) {
        const uint8_t *p = s.Row(y) + size_t(std::max<LONG>(r.left, 0)) * bytesPerPixel;
        for (LONG x = r.left; x < r.right; x++, p += bytesPerPixel) {
            mixByte(p[0]);
            mixByte(p[1]);
            mixByte(p[2]);
        }
    }
    return hash;
}

// Clears the record when switching on and when switching off, so take the messages before
// recording ends.
void TestRecordMessages(bool on) {
    {
        std::lock_guard<std::mutex> lock(g_recordMutex);
        g_record.clear();
    }
    SetMessageSpy(on ? Spy : nullptr, nullptr);
}

// Empties the whole record even when one window is asked for: messages of other windows are
// dropped, and a second call will not find them.
std::vector<RecordedMsg> TestTakeRecordedMessages(HWND only) {
    std::vector<RecordedMsg> all;
    {
        std::lock_guard<std::mutex> lock(g_recordMutex);
        all.swap(g_record);
    }
    if (!only)
        return all;
    std::vector<RecordedMsg> mine;
    for (const RecordedMsg &m : all)
        if (m.hwnd == only)
            mine.push_back(m);
    return mine;
}

void TestRecordDisplay(bool on) {
    DisplayRecordLog(on);
}

std::vector<DisplayLogEntry> TestTakeDisplayLog() {
    return DisplayTakeLog();
}

TestOsWindowState TestOsWindow() {
    plat::PumpOsEvents();
    TestOsWindowState state;
    state.fullScreen = plat::OsWindowFullScreen();
    state.textInput = plat::OsTextInputOn();
    return state;
}
