// Profile strings. The file is read whole for every call and rewritten whole for every
// change; the program touches it a few times per run, so nothing is cached.
#include "platform/kernel/profile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/kernel/path_map.h"
#include "platform/settings.h"
#include "platform/kernel/system.h"

using namespace plat;

namespace {

// A file larger than this is not a profile; it is left alone.
constexpr size_t kMaxProfileBytes = 16u << 20;

// Reads and changes settings in INI files through the Win32 profile calls. The exported functions
// resolve a path and pass it to ProfileGet, ProfileGetInt or ProfileWrite, and LoadIni turns the
// file into a list of parsed lines. Reads scan that list and copy the result out; writes edit it
// and hand it to SaveIni, so untouched lines go back with the text they had. The mutex returned
// here is shared by reads and writes, and a write holds it from load to rename, so two threads of
// the process cannot lose each other's changes.
std::mutex &ProfileMutex() {
    static std::mutex m;
    return m;
}

// Saving uses only text, while lookups use kind, name and value, so code that changes a line must
// keep them in step.
struct IniLine {
    enum Kind { Other, Section, Key } kind = Other;
    std::string text; // as read, without the line end
    std::string name; // section or key name, trimmed
    std::string value;
};

struct IniFile {
    std::vector<IniLine> lines;
    // Taken from the first line alone. SaveIni then ends each line the same way, so a file with
    // mixed endings comes out uniform.
    bool crlf = false;
};

// A string of nothing but blanks gives an empty one, because the second loop stops at b.
std::string Trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        b++;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        e--;
    return s.substr(b, e - b);
}

// Classifies a line by its first non-blank character. For example, "  Width = 640 " becomes a Key
// named "Width" with the value "640". Only the first '=' splits, so "a=b=c" has the value "b=c".
IniLine ParseLine(const std::string &text) {
    IniLine l;
    l.text = text;
    std::string t = Trim(text);
    if (t.empty() || t[0] == ';')
        return l;
    if (t[0] == '[') {
        // For "[Main] x", close is 5, so four characters from index 1 give "Main". A header
        // without ']' takes the rest of the line as its name.
        size_t close = t.find(']');
        l.kind = IniLine::Section;
        l.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return l;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos || eq == 0)
        return l;
    l.kind = IniLine::Key;
    l.name = Trim(t.substr(0, eq));
    l.value = Trim(t.substr(eq + 1));
    if (l.name.empty())
        l.kind = IniLine::Other;
    return l;
}

// False when the file exists but cannot be read (or is too large to be a profile).
bool LoadIni(const std::string &path, IniFile &ini) {
    ini.lines.clear();
    FILE *f = std::fopen(path.c_str(), "rb");
    // A missing file counts as an empty profile, which lets the first write create it. Other open
    // errors must fail, or a write would replace a file whose lines were never read.
    if (!f)
        return errno == ENOENT || errno == ENOTDIR;
    std::string data;
    char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) {
        data.append(buf, n);
        if (data.size() > kMaxProfileBytes) {
            ok = false;
            break;
        }
    }
    if (std::ferror(f))
        ok = false;
    std::fclose(f);
    if (!ok)
        return false;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t nl = data.find('\n', pos);
        // The last line may lack a newline; end is then data.size(), and pos moves past it to
        // finish the loop.
        size_t end = nl == std::string::npos ? data.size() : nl;
        std::string line = data.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            if (ini.lines.empty())
                ini.crlf = true;
        }
        ini.lines.push_back(ParseLine(line));
        pos = end + 1;
    }
    return true;
}

// Writes a new file beside the old one and renames it over, so a failure leaves the old
// file as it was.
bool SaveIni(const std::string &path, const IniFile &ini) {
    size_t slash = path.find_last_of('/');
    // For a file directly under the root, slash is 0 and the folder must be "/", hence a length of
    // 1 instead of 0.
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
    if (!MakeDirs(dir)) {
        SetLastErrorFromErrno(errno, path);
        return false;
    }
    std::string data;
    const char *eol = ini.crlf ? "\r\n" : "\n";
    for (auto &l : ini.lines)
        data += l.text + eol;
    std::string tmpl = path + ".XXXXXX";
    // mkstemp overwrites the six X's in place, so it needs a writable, zero-terminated copy.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0) {
        SetLastErrorFromErrno(errno, path);
        return false;
    }
    struct stat st;
    // mkstemp creates the file for its owner only, so the old file's permission bits are carried
    // over; a new profile gets 0644.
    fchmod(fd, stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644);
    bool ok = true;
    size_t off = 0;
    // write may take only part of the data or be interrupted by a signal, so the loop resumes from
    // off until everything is out.
    while (ok && off < data.size()) {
        ssize_t w = write(fd, data.data() + off, data.size() - off);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            ok = false;
        else
            off += static_cast<size_t>(w);
    }
    // Flushed before the rename, so that the name does not switch to contents that have yet to
    // reach the disk.
    ok = ok && fsync(fd) == 0;
    // Saved now because the close and unlink below can overwrite errno.
    int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && rename(name.data(), path.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlink(name.data());
        SetLastErrorFromErrno(e, path);
    }
    return ok;
}

// A null string has no break, so optional arguments pass. A break inside a name or value would
// turn into extra lines when the file is next read.
bool HasLineBreak(const char *s) {
    return s && (std::strchr(s, '\n') || std::strchr(s, '\r'));
}

// Each name once (first spelling), in file order.
void AddUnique(std::vector<std::string> &names, const std::string &n) {
    for (auto &x : names)
        if (EqualNoCase(x, n))
            return;
    names.push_back(n);
}

// size must be at least 1, since size - 1 would wrap at zero; ProfileGet checks this first. With
// size 4, "hello" gives "hel", a zero and a return of 3.
DWORD CopyValue(const std::string &v, LPSTR buffer, DWORD size) {
    size_t n = v.size() < size - 1 ? v.size() : size - 1;
    std::memcpy(buffer, v.data(), n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

// Joins the names with a zero after each. "Alpha" and "Beta" make 11 bytes and need a buffer of
// 12, returning 11. With size 10, the first 8 bytes are copied, the last two become zeros and 8 is
// returned, which may cut a name in the middle.
DWORD CopyList(const std::vector<std::string> &names, LPSTR buffer, DWORD size) {
    std::string all;
    for (auto &n : names) {
        all += n;
        all += '\0';
    }
    if (all.size() + 1 <= size) {
        std::memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = 0;
        if (all.empty() && size >= 2)
            buffer[1] = 0;                     // an empty list still ends in two zeros
        return static_cast<DWORD>(all.size()); // the final extra zero is not counted
    }
    // One byte has no room for the closing pair of zeros, and size - 2 would wrap below zero.
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

std::string DefaultProfilePath() {
    const std::string &p = Settings().profilePath;
    if (!p.empty())
        return p;
    return UserConfigDir() + "/win.ini";
}

// An empty result means there is no usable path: ProfileGet then acts as if the file were empty,
// and ProfileWrite fails with ERROR_INVALID_PARAMETER.
std::string PrivateProfilePath(LPCSTR fileName) {
    if (!fileName || !*fileName)
        return std::string();
    // A drive prefix, as in "C:app.ini", also stops a name from being bare although it holds no
    // slash.
    bool bare = !std::strpbrk(fileName, "\\/") && !(fileName[0] && fileName[1] == ':');
    if (bare) {
        char dir[MAX_PATH];
        UINT n = GetWindowsDirectoryA(dir, sizeof(dir));
        if (n == 0 || n >= sizeof(dir))
            return std::string();
        return std::string(dir) + "/" + fileName;
    }
    return MapPath(fileName);
}

DWORD ProfileGet(const std::string &path, LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    IniFile ini;
    {
        // Only loading needs the lock, since ini is local to this call. A file that cannot be read
        // is treated as empty, so the caller gets the default or an empty list.
        std::lock_guard<std::mutex> lock(ProfileMutex());
        if (path.empty() || !LoadIni(path, ini))
            ini.lines.clear();
    }
    if (!section) {
        std::vector<std::string> names;
        for (auto &l : ini.lines)
            if (l.kind == IniLine::Section)
                AddUnique(names, l.name);
        return CopyList(names, buffer, size);
    }
    std::string sec(section);
    bool in = false;
    std::vector<std::string> keys;
    // The flag is set anew at each header, so the scan covers every section of that name and the
    // first matching key wins. A key present with an empty value returns "" rather than the
    // default.
    for (auto &l : ini.lines) {
        if (l.kind == IniLine::Section) {
            in = EqualNoCase(l.name, sec);
        } else if (in && l.kind == IniLine::Key) {
            if (!key)
                AddUnique(keys, l.name);
            else if (EqualNoCase(l.name, key))
                return CopyValue(l.value, buffer, size);
        }
    }
    if (!key)
        return CopyList(keys, buffer, size);
    return CopyValue(def ? std::string(def) : std::string(), buffer, size);
}

BOOL ProfileWrite(const std::string &path, LPCSTR section, LPCSTR key, LPCSTR value) {
    if (path.empty() || !section || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        (key && !*key)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(ProfileMutex());
    IniFile ini;
    // Stopping here matters because SaveIni replaces the whole file: going on with a partial list
    // would drop the lines that were not read.
    if (!LoadIni(path, ini)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::string sec(section);
    std::vector<IniLine> &lines = ini.lines;
    bool changed = false;

    if (!key) {
        // Drop every section of that name with its lines.
        std::vector<IniLine> kept;
        // Everything from a matching header up to the next different one goes, comments and blank
        // lines included. Lines before the first header stay.
        bool in = false;
        for (auto &l : lines) {
            if (l.kind == IniLine::Section)
                in = EqualNoCase(l.name, sec);
            if (in)
                changed = true;
            else
                kept.push_back(l);
        }
        lines.swap(kept);
    } else if (!value) {
        // Removes each duplicate of the key from every section of that name, but keeps the
        // comments and other lines around it.
        std::vector<IniLine> kept;
        bool in = false;
        for (auto &l : lines) {
            if (l.kind == IniLine::Section)
                in = EqualNoCase(l.name, sec);
            if (in && l.kind == IniLine::Key && EqualNoCase(l.name, key))
                changed = true;
            else
                kept.push_back(l);
        }
        lines.swap(kept);
    } else {
        IniLine entry = ParseLine(std::string(key) + "=" + value);
        entry.kind = IniLine::Key;
        entry.name = Trim(key);
        entry.value = Trim(value);
        // lines.size() doubles as the mark that no such section was found.
        size_t secAt = lines.size(); // header of the first matching section
        size_t lastInSec = 0;        // last non-blank line of that section
        bool in = false, done = false;
        for (size_t i = 0; i < lines.size() && !done; i++) {
            IniLine &l = lines[i];
            if (l.kind == IniLine::Section) {
                if (in)
                    break; // only the first matching section takes the new key
                in = EqualNoCase(l.name, sec);
                if (in) {
                    secAt = i;
                    lastInSec = i;
                }
                continue;
            }
            if (!in)
                continue;
            if (l.kind == IniLine::Key && EqualNoCase(l.name, key)) {
                l = entry;
                done = true;
            } else if (!Trim(l.text).empty()) {
                lastInSec = i;
            }
        }
        if (!done) {
            if (secAt < lines.size()) {
                // Placing the key after the last non-blank line keeps the blank lines before the
                // next header. With "[A]", "x=1", "" and "[B]", lastInSec is 1, so a new key for A
                // goes in at index 2.
                lines.insert(lines.begin() + static_cast<long>(lastInSec) + 1, entry);
            } else {
                // A blank line separates the new section from the text above, unless the file is
                // empty or already ends in one.
                if (!lines.empty() && !Trim(lines.back().text).empty())
                    lines.push_back(ParseLine(""));
                lines.push_back(ParseLine("[" + sec + "]"));
                lines.push_back(entry);
            }
        }
        changed = true;
    }
    // Deleting something that is not there succeeds without touching the file.
    if (!changed)
        return TRUE;
    return SaveIni(path, ini) ? TRUE : FALSE;
}

// Reads as far as the digits go and ignores the rest. "-12abc" gives 12, then 0u - 12 =
// 4294967284, which is -12 when taken as an INT. Text without leading digits gives 0, and only a
// blank string gives def.
UINT ParseProfileInt(const char *s, INT def) {
    while (*s == ' ' || *s == '\t')
        s++;
    if (!*s)
        return static_cast<UINT>(def);
    bool neg = false;
    if (*s == '-' || *s == '+')
        neg = *s++ == '-';
    unsigned long long v = 0;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        // Setting bit 0x20 lower-cases a letter, so 'F' counts as 'f' - 'a' + 10 = 15 and "0x1F"
        // gives 1 * 16 + 15 = 31. The mask keeps the low 32 bits, so longer numbers wrap instead
        // of overflowing.
        for (s += 2; std::isxdigit(static_cast<unsigned char>(*s)); s++)
            v = (v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(*s))
                                                    ? *s - '0'
                                                    : (*s | 0x20) - 'a' + 10)) &
                0xFFFFFFFFull;
    } else {
        for (; *s >= '0' && *s <= '9'; s++)
            v = (v * 10 + static_cast<unsigned>(*s - '0')) & 0xFFFFFFFFull;
    }
    UINT u = static_cast<UINT>(v);
    return neg ? 0u - u : u;
}

// Passes "" as the default text, so a length of 0 covers both a missing key and an empty value,
// and both give def. Values are cut to 255 characters before parsing.
UINT ProfileGetInt(const std::string &path, LPCSTR section, LPCSTR key, INT def) {
    if (!section || !key)
        return static_cast<UINT>(def);
    char buf[256];
    DWORD n = ProfileGet(path, section, key, "", buf, sizeof(buf));
    if (n == 0)
        return static_cast<UINT>(def);
    return ParseProfileInt(buf, def);
}

} // namespace

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) {
    return ProfileGet(DefaultProfilePath(), section, key, defaultValue, buffer, size);
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
    return ProfileWrite(DefaultProfilePath(), section, key, value);
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue) {
    return ProfileGetInt(DefaultProfilePath(), section, key, defaultValue);
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
    return ProfileGet(PrivateProfilePath(fileName), section, key, defaultValue, buffer, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    return ProfileWrite(PrivateProfilePath(fileName), section, key, value);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    return ProfileGetInt(PrivateProfilePath(fileName), section, key, defaultValue);
}
