// The page-transition timing table, read once at start-up from SYS\STEPDLAY.TXT.
//
// Each line is read as "%03d:%03d %d,%d, %d,%d, ... %d,%d\n" with scanf's rules: the first
// number (a running number) is dropped, the second is the transition code, and ten
// "step,delay" pairs follow for speeds 1 to 10. Scanning stops at the first mismatch; the
// fields after it keep what they held. Delays are held to 0..kMaxStepDelay.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/shell/folders.h"
#include "core/shell/startup.h"
#include "platform/kernel/file.h"

StepDelayTableData StepDelayTable;

namespace {

constexpr int kLineChars = 255; // a longer line goes on as the next line
constexpr int kLineNumbers = 2 + 2 * kStepDelaySpeeds;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void SkipBlanks(const char *&p) {
    while (IsBlank(*p))
        p++;
}

// One %d conversion with an optional field width (0: none). Values beyond the 32-bit
// range are held at its ends. False when no digit was found.
bool ScanNumber(const char *&p, int width, int *out) {
    SkipBlanks(p);
    int left = width > 0 ? width : INT_MAX;
    bool negative = false;
    if ((*p == '-' || *p == '+') && left > 0) {
        negative = *p == '-';
        p++;
        left--;
    }
    long long value = 0;
    bool any = false;
    while (left > 0 && *p >= '0' && *p <= '9') {
        if (value <= INT_MAX)
            value = value * 10 + (*p - '0');
        p++;
        left--;
        any = true;
    }
    if (!any)
        return false;
    if (negative)
        value = -value;
    *out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return true;
}

bool Expect(const char *&p, char c) {
    if (*p != c)
        return false;
    p++;
    return true;
}

// Scans the line into values, which hold the fields' previous contents; returns how many
// were converted.
int ScanLine(const char *line, int values[kLineNumbers]) {
    const char *p = line;
    int n = 0;
    if (!ScanNumber(p, 3, &values[n]))
        return n;
    n++;
    if (!Expect(p, ':') || !ScanNumber(p, 3, &values[n]))
        return n;
    n++;
    SkipBlanks(p);
    for (int speed = 0; speed < kStepDelaySpeeds; speed++) {
        if (!ScanNumber(p, 0, &values[n]))
            return n;
        n++;
        if (!Expect(p, ',') || !ScanNumber(p, 0, &values[n]))
            return n;
        n++;
        if (speed + 1 < kStepDelaySpeeds) {
            if (!Expect(p, ','))
                return n;
            SkipBlanks(p);
        }
    }
    return n;
}

void StoreLine(int entry, const char *line) {
    int values[kLineNumbers];
    values[0] = 0;
    values[1] = static_cast<int>(StepDelayTable.code[entry]);
    for (int s = 0; s < kStepDelaySpeeds; s++) {
        values[2 + 2 * s] = static_cast<int>(StepDelayTable.pairs[entry][s].step);
        values[3 + 2 * s] = static_cast<int>(StepDelayTable.pairs[entry][s].delay);
    }
    ScanLine(line, values);
    StepDelayTable.code[entry] = static_cast<uint32_t>(values[1]);
    for (int s = 0; s < kStepDelaySpeeds; s++) {
        StepDelayTable.pairs[entry][s].step = static_cast<uint32_t>(values[2 + 2 * s]);
        // A damaged delay must not stall every frame of a transition.
        const int delay = std::clamp(values[3 + 2 * s], 0, kMaxStepDelay);
        StepDelayTable.pairs[entry][s].delay = static_cast<uint32_t>(delay);
    }
}

// Entries past the end of the file draw nothing at a default pace.
void StoreMissingLine(int entry) {
    StepDelayTable.code[entry] = 99;
    for (int s = 0; s < kStepDelaySpeeds; s++)
        StepDelayTable.pairs[entry][s] = StepDelayPair{4, 0};
}

} // namespace

void LoadStepDelayTableFile(const char *path) {
    if (!path)
        return;
    FILE *f = FileOpen(path, "r");
    if (!f)
        return;
    char line[kLineChars + 1];
    for (int entry = 0; entry < kStepDelayEntries; entry++) {
        if (!std::fgets(line, sizeof line, f)) {
            StoreMissingLine(entry);
            continue;
        }
        size_t len = std::strlen(line);
        if (len == static_cast<size_t>(kLineChars) && line[len - 1] != '\n') {
            // A line of exactly 255 characters fits: its line end is not a line of its own.
            int next = std::fgetc(f);
            if (next != '\n' && next != EOF)
                std::ungetc(next, f);
        }
        StoreLine(entry, line);
    }
    std::fclose(f);
}

void LoadStepDelayTable() {
    std::string path = std::string(GetSysFolder()) + "\\STEPDLAY.TXT";
    LoadStepDelayTableFile(path.c_str());
}
