// The geometry of a text line read from its characters: its metrics, its rectangle, the run
// of selected characters and the band tests of character selection.
#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "core/document/locked_block.h"
#include "edit/edit.h"

namespace {

// Works out where a text line and its characters lie, from the cell metrics stored with each
// character. Each function takes a snapshot of the chain through LineChars and adds up advance
// plus spacing from the line's x; y is the baseline, with height above it and descent below.
// RecalcTextLineMetrics has to run after the chain changes, since the rectangles and band tests
// rely on the width, height and descent it stores.
enum MetricWord { Overhang = 0, CellWidth = 1, Ascent = 2, Descent = 3, Advance = 4, Spacing = 5 };

// Text lines longer than this are taken as a damaged chain.
constexpr size_t kMaxLineChars = 65536;

// Values copied out of a character record, so no character stays locked during the sums. The
// handle is kept for writing the selected bit back.
struct CharStep {
    HGLOBAL handle;
    int16_t m[6];
    int shadowX;
    uint16_t flags;
};

// The characters of a line in order; a loop or a broken link ends the walk.
std::vector<CharStep> LineChars(const ObjectRecord *line) {
    std::vector<CharStep> out;
    if (!line)
        return out;
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = line->firstChar; h && out.size() < kMaxLineChars;) {
        LockedBlock<CharAttrRecord> c(h);
        if (!c || !seen.insert(h).second)
            break;
        CharStep s{h, {}, static_cast<int16_t>(c->format.formatWords[3]), c->charFlags};
        for (int i = 0; i < 6; i++)
            s.m[i] = c->cellMetrics[i];
        out.push_back(s);
        h = c->next;
    }
    return out;
}

void SetCharSelected(HGLOBAL h, bool selected) {
    LockedBlock<CharAttrRecord> c(h);
    if (!c)
        return;
    if (selected)
        c->charFlags |= 1;
    else
        c->charFlags &= static_cast<uint16_t>(~1u);
}

// The part of the last cell that reaches past its advance, shadow included.
long TailReach(const CharStep &last, bool withSpacing) {
    // With cell width 12, overhang 1 and advance 9 the cell reaches 2 past its advance, and a
    // shadow offset of 3 or -3 makes that 5.
    long reach = long(last.m[CellWidth]) - last.m[Overhang] - last.m[Advance];
    // A selected run is summed with its last spacing, which must come off again; the line's stored
    // width already leaves it out.
    if (withSpacing)
        reach -= last.m[Spacing];
    return reach + std::labs(last.shadowX);
}

// The line's vertical span strictly inside the band.
bool SpansBandVertically(const ObjectRecord *line, const RECT *band) {
    // With y 100, height 20 and descent 5 the span is 80 to 105, so the band's top must be below
    // 80 and its bottom above 105.
    return band->top < long(line->y) - line->height && long(line->y) + line->descent < band->bottom;
}

} // namespace

int RecalcTextLineMetrics(ObjectRecord *line) {
    if (!line)
        return 0;
    long sum = 0;
    int ascent = 0, descent = 0, lastSpacing = 0;
    for (const CharStep &c : LineChars(line)) {
        sum += long(c.m[Advance]) + c.m[Spacing];
        lastSpacing = c.m[Spacing];
        ascent = std::max<int>(ascent, c.m[Ascent]);
        descent = std::max<int>(descent, c.m[Descent]);
    }
    // Two characters of advance 10 and 12, each with spacing 2, sum to 26: the width stored is 24
    // and the result is 26. An empty line gets zeros.
    line->width = static_cast<int16_t>(sum - lastSpacing);
    line->height = static_cast<int16_t>(ascent);
    line->descent = static_cast<int16_t>(descent);
    return static_cast<int>(sum);
}

void GetTextLineRect(const ObjectRecord *line, RECT *out) {
    if (!out)
        return;
    *out = RECT{0, 0, 0, 0};
    const std::vector<CharStep> chars = LineChars(line);
    if (chars.empty())
        return;
    const long x = line->x, y = line->y;
    out->left = x - chars.front().m[Overhang];
    out->top = y - line->height;
    out->right = x + line->width + TailReach(chars.back(), false);
    out->bottom = y + line->descent;
}

int GetSelectedCharsRect(const ObjectRecord *line, RECT *out) {
    // On a result of 0 the caller's rectangle is left untouched.
    if (!line || !out || !(line->flags & ObjectSelected))
        return 0;
    const std::vector<CharStep> chars = LineChars(line);
    long pos = line->x, start = 0, run = 0;
    const CharStep *first = nullptr, *last = nullptr;
    for (const CharStep &c : chars) {
        const long step = long(c.m[Advance]) + c.m[Spacing];
        if (c.flags & 1) {
            if (!first) {
                first = &c;
                start = pos;
            }
            last = &c;
            run += step;
        } else if (first) {
            // Only the first unbroken run is measured; selected characters after a gap are not
            // covered.
            break;
        }
        pos += step;
    }
    if (!first)
        return 0;
    const long y = line->y;
    out->left = start - first->m[Overhang];
    out->top = y - line->height;
    out->right = start + run + TailReach(*last, true);
    out->bottom = y + line->descent;
    return 1;
}

int SelectCharsInBand(ObjectRecord *line, const RECT *band) {
    if (!line || !band || !SpansBandVertically(line, band))
        return 0;
    const std::vector<CharStep> chars = LineChars(line);
    if (chars.empty())
        return 0;
    int n = 0;
    long pos = long(line->x) - chars.front().m[Overhang];
    for (const CharStep &c : chars) {
        const bool inside = band->left < pos && pos + c.m[Advance] < band->right;
        // The bit is written for each character, so the band replaces the line's earlier character
        // selection. A band that misses the line vertically returned above and changed nothing.
        SetCharSelected(c.handle, inside);
        n += inside;
        pos += long(c.m[Advance]) + c.m[Spacing];
    }
    if (n >= 1)
        line->flags |= ObjectSelected;
    return n;
}

int DeselectCharsInBand(ObjectRecord *line, const RECT *band) {
    if (!line || !band || !SpansBandVertically(line, band))
        return 0;
    const std::vector<CharStep> chars = LineChars(line);
    if (chars.empty())
        return 0;
    int n = 0;
    bool anyLeft = false;
    long pos = long(line->x) - chars.front().m[Overhang];
    for (const CharStep &c : chars) {
        if (band->left < pos && pos + c.m[Advance] < band->right) {
            SetCharSelected(c.handle, false);
            n++;
        } else if (c.flags & 1) {
            anyLeft = true;
        }
        pos += long(c.m[Advance]) + c.m[Spacing];
    }
    // The line keeps its own flag while at least one selected character lies outside the band.
    if (!anyLeft)
        line->flags &= static_cast<uint16_t>(~ObjectSelected);
    return n;
}
