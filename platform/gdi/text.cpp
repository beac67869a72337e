// Drawing text into DCs: TextOut, ExtTextOut, DrawText, and text extents.
//
// Glyphs are anti-aliased coverage blended in the text colour; the target's clip region
// (and an ETO_CLIPPED or DrawText rectangle) limits which pixels change. The fourth byte
// of 32-bit pixels is kept.
#include <algorithm>
#include <cstring>

#include "platform/gdi/font.h"
#include "platform/kernel/codepage_internal.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi_state.h"
#include "platform/kernel/text_conv.h"

namespace plat {

namespace {

// Rectangles that miss each other give all zeros rather than inverted edges.
RECT Intersect(const RECT &a, const RECT &b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return RECT{0, 0, 0, 0};
    return r;
}

bool IsEmpty(const RECT &r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// Moves each colour byte a/255 of the way from dst to src. The 127 takes the sign of the
// difference, so the truncating division rounds to nearest both ways: 100 towards 200 at a = 128
// gives 150, and 200 towards 100 gives 150 too.
uint32_t Blend(uint32_t dst, uint32_t src, int a) {
    uint32_t out = dst & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int d = int((dst >> shift) & 0xFF);
        int s = int((src >> shift) & 0xFF);
        out |= uint32_t(d + ((s - d) * a + (s > d ? 127 : -127)) / 255) << shift;
    }
    return out;
}

// Draws into one DC target: DC coordinates in, surface pixels out, clipped.
struct Painter {
    // Must be filled by ResolveDcTarget before Setup runs; its ox and oy turn DC coordinates into
    // surface coordinates.
    DcTarget t;
    std::vector<RECT> clip; // surface coordinates
    // Bounding box, in surface coordinates, of what was painted so far; Mark grows it and Finish
    // reports it.
    RECT drawn{0, 0, 0, 0};

    // extra: a further clip rectangle in DC coordinates, or null.
    void Setup(const RECT *extra) {
        clip.clear();
        // Surface::Get and Set check no bounds, so limiting each clip rectangle to the surface
        // here is what keeps Fill and Glyph inside the pixel buffer.
        RECT bounds{0, 0, t.surf->w, t.surf->h};
        RECT lim = bounds;
        if (extra)
            lim = Intersect(bounds, RECT{extra->left + t.ox, extra->top + t.oy, extra->right + t.ox,
                                         extra->bottom + t.oy});
        // When nothing survives, the clip list stays empty and the later drawing calls change no
        // pixel.
        for (const RECT &r : t.clip.rects) {
            RECT c = Intersect(r, lim);
            if (!IsEmpty(c))
                clip.push_back(c);
        }
    }
    void Mark(const RECT &r) {
        if (IsEmpty(r))
            return;
        // The first rectangle replaces the zero box; a union with it would stretch the result to
        // the surface's corner.
        if (IsEmpty(drawn))
            drawn = r;
        else
            drawn = RECT{std::min(drawn.left, r.left), std::min(drawn.top, r.top),
                         std::max(drawn.right, r.right), std::max(drawn.bottom, r.bottom)};
    }
    // rc in DC coordinates.
    void Fill(const RECT &rc, uint32_t pixel) {
        // The pixel is ORed under the kept fourth byte, so its own top byte must be zero; callers
        // mask with 0xFFFFFF.
        RECT s{rc.left + t.ox, rc.top + t.oy, rc.right + t.ox, rc.bottom + t.oy};
        for (const RECT &c : clip) {
            RECT r = Intersect(s, c);
            if (IsEmpty(r))
                continue;
            for (int y = r.top; y < r.bottom; y++)
                for (int x = r.left; x < r.right; x++)
                    t.surf->Set(x, y, (t.surf->Get(x, y) & 0xFF000000u) | pixel);
            Mark(r);
        }
    }
    // A glyph with its pen position at (penX, baseline), DC coordinates.
    void Glyph(const AaGlyph &g, int penX, int baseline, uint32_t pixel) {
        if (g.cov.empty())
            return;
        // g.left is the offset from the pen, and g.top the height of the first row above the
        // baseline: baseline 20 with top 12 starts the glyph at DC row 8.
        int gx = penX + g.left + t.ox;
        int gy = baseline - g.top + t.oy;
        RECT s{gx, gy, gx + g.width, gy + g.rows};
        for (const RECT &c : clip) {
            RECT r = Intersect(s, c);
            if (IsEmpty(r))
                continue;
            for (int y = r.top; y < r.bottom; y++) {
                // Coverage is indexed from the glyph's unclipped corner, so a glyph cut by a clip
                // edge still shows the right part of its shape.
                const uint8_t *row = g.cov.data() + size_t(y - gy) * g.width;
                for (int x = r.left; x < r.right; x++) {
                    int a = row[x - gx];
                    if (a == 0)
                        continue;
                    uint32_t old = t.surf->Get(x, y);
                    t.surf->Set(x, y, a == 255 ? (old & 0xFF000000u) | pixel : Blend(old, pixel, a));
                }
            }
            Mark(r);
        }
    }
    // Reports one box for the whole call, and nothing when clipping left no pixel to paint.
    // Callers run it after their last Fill or Glyph.
    void Finish() {
        if (!IsEmpty(drawn))
            NoteTargetDrawn(t, drawn);
    }
};

// The DC attributes as they stood when the call began; drawing works from this copy, and
// ExtTextOutA writes a moved position back to the DC itself.
struct DcText {
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT align = 0;
    POINT cur{0, 0};
};

// One laid-out line: characters, their advances, and which carry a prefix underline.
struct Line {
    // chars and adv run in parallel, and width is the sum of adv. mark may be shorter: ExtTextOutA
    // leaves it empty.
    std::u32string chars;
    std::vector<int> adv;
    std::vector<bool> mark;
    int width = 0;
};

// A character without a glyph takes no width, matching DrawLine, which draws nothing for it.
int Advance(RFont &rf, char32_t c) {
    const AaGlyph *g = FontAaGlyph(rf, c);
    return g ? g->advance : 0;
}

// Paints back to front: background, then glyphs with their prefix underlines, then the font's own
// underline and strike-out across the full width.
void DrawLine(Painter &p, RFont &rf, const TEXTMETRICA &tm, const DcText &st, const Line &line, int left,
              int baseline) {
    uint32_t fg = ColorRefToPixel(st.textColor) & 0xFFFFFFu;
    // The background spans the laid-out width from ascent to descent. It must come first, or it
    // would cover the glyphs.
    if (st.bkMode == OPAQUE)
        p.Fill(RECT{left, baseline - tm.tmAscent, left + line.width, baseline + tm.tmDescent},
               ColorRefToPixel(st.bkColor) & 0xFFFFFFu);
    FontDecoration deco = FontDecorations(rf);
    int x = left;
    for (size_t i = 0; i < line.chars.size(); i++) {
        if (const AaGlyph *g = FontAaGlyph(rf, line.chars[i]))
            p.Glyph(*g, x, baseline, fg);
        if (i < line.mark.size() && line.mark[i])
            p.Fill(RECT{x, baseline + deco.underlinePos, x + line.adv[i],
                        baseline + deco.underlinePos + deco.underlineThick},
                   fg);
        // The pen moves by the stored advance, not the glyph's own, so caller-given spacing and
        // tab stops hold.
        x += line.adv[i];
    }
    if (deco.underline)
        p.Fill(RECT{left, baseline + deco.underlinePos, left + line.width,
                    baseline + deco.underlinePos + deco.underlineThick},
               fg);
    if (deco.strikeOut)
        p.Fill(RECT{left, baseline + deco.strikePos, left + line.width,
                    baseline + deco.strikePos + deco.strikeThick},
               fg);
}

// Decides where a line may break without a space. 0x4E00 counts as wide; 0x41 and 0x1200 do not.
bool IsWide(char32_t c) {
    return c >= 0x1100 && (c <= 0x115F || c >= 0x2E80);
}

// Lays out the characters from up to, but not including, to. A mark list shorter than the text
// counts as unmarked.
Line MakeLine(RFont &rf, const std::u32string &chars, const std::vector<bool> &mark, size_t from, size_t to,
              int tabStop) {
    Line l;
    for (size_t i = from; i < to; i++) {
        char32_t c = chars[i];
        int a;
        // A tab runs to the next multiple of tabStop from the line's start: with stops of 64,
        // width 70 gives 58, and width 64 gives a full 64. A tabStop of 0 measures the tab like
        // other characters.
        if (c == '\t' && tabStop > 0)
            a = tabStop - (l.width % tabStop);
        else
            a = Advance(rf, c);
        l.chars += c;
        l.adv.push_back(a);
        l.mark.push_back(i < mark.size() && mark[i]);
        l.width += a;
    }
    return l;
}

// Trims a line to fit width with "..." appended.
void Ellipsize(RFont &rf, Line &l, int width) {
    if (l.width <= width)
        return;
    int dot = Advance(rf, '.');
    // Drops characters until the rest and three dots fit: for width 50 and dots of 4, the text
    // must shrink to 38 or less. If the dots alone are too wide, the text empties and the dots are
    // still added.
    while (!l.chars.empty() && l.width + 3 * dot > width) {
        l.width -= l.adv.back();
        l.chars.pop_back();
        l.adv.pop_back();
        l.mark.pop_back();
    }
    for (int i = 0; i < 3; i++) {
        l.chars += U'.';
        l.adv.push_back(dot);
        l.mark.push_back(false);
        l.width += dot;
    }
}

// Splits the text into paragraphs, wraps each one when DT_WORDBREAK is set, and returns at least
// one line even for empty text.
std::vector<Line> LayoutDrawText(RFont &rf, const TEXTMETRICA &tm, const std::u32string &text,
                                 const std::vector<bool> &mark, UINT format, int width) {
    std::vector<Line> lines;
    // Stops lie eight average characters apart; the floor of 1 keeps the divisor from reaching
    // zero.
    int tabStop = (format & DT_EXPANDTABS) ? 8 * std::max<int>(1, tm.tmAveCharWidth) : 0;
    bool single = (format & DT_SINGLELINE) != 0;
    size_t i = 0;
    // The test is <= so that empty text still gives one line, and a text ending in a line break
    // gives an empty last line.
    while (i <= text.size()) {
        // One paragraph: up to the next line break.
        size_t end = i;
        if (single) {
            end = text.size();
        } else {
            while (end < text.size() && text[end] != '\r' && text[end] != '\n')
                end++;
        }
        std::u32string para;
        std::vector<bool> pmark;
        for (size_t k = i; k < end; k++) {
            if (text[k] == '\r' || text[k] == '\n')
                continue; // single-line text shows no line breaks
            para += text[k];
            pmark.push_back(k < mark.size() && mark[k]);
        }
        if (!(format & DT_WORDBREAK)) {
            lines.push_back(MakeLine(rf, para, pmark, 0, para.size(), tabStop));
        } else {
            size_t s = 0;
            // Runs at least once, so an empty paragraph keeps its line.
            do {
                // Take characters while they fit; break after the last space or between
                // wide characters; a word longer than the line stays whole.
                size_t e = s;
                // SIZE_MAX stands for no break found yet.
                size_t lastBreak = SIZE_MAX;
                int w = 0;
                while (e < para.size()) {
                    int a = para[e] == '\t' && tabStop ? tabStop - (w % tabStop) : Advance(rf, para[e]);
                    // Spaces may hang past the edge, since they are trimmed later. Requiring e > s
                    // takes at least one character per line, so a very narrow width cannot stall
                    // the loop.
                    if (w + a > width && para[e] != ' ' && e > s) {
                        // Either neighbour being wide allows a break exactly here, before the
                        // character that did not fit.
                        if (IsWide(para[e]) || (e > s && IsWide(para[e - 1])))
                            lastBreak = e;
                        break;
                    }
                    w += a;
                    if (para[e] == ' ')
                        lastBreak = e + 1;
                    else if (IsWide(para[e]) && e + 1 < para.size())
                        lastBreak = e + 1;
                    e++;
                }
                // With advances of 10 and width 40, "ab cd" stops at 'd' (e = 4) with the last
                // break at 3, so the cut is 3 and the lines are "ab" and "cd". When e reached the
                // paragraph's end, the rest fits and nothing is cut.
                size_t cut = e;
                if (e < para.size() && lastBreak != SIZE_MAX && lastBreak > s)
                    cut = lastBreak;
                else if (e < para.size()) {
                    // No break inside: the word runs on to the next space.
                    while (cut < para.size() && para[cut] != ' ')
                        cut++;
                }
                // Trailing spaces are left out of the line, so they do not shift centred or
                // right-aligned text.
                size_t trimmed = cut;
                while (trimmed > s && para[trimmed - 1] == ' ')
                    trimmed--;
                lines.push_back(MakeLine(rf, para, pmark, s, trimmed, tabStop));
                // Spaces at the break are skipped too, so the next line starts with a visible
                // character.
                s = cut;
                while (s < para.size() && para[s] == ' ')
                    s++;
            } while (s < para.size());
        }
        // Also guards the read of text[end] below.
        if (end >= text.size())
            break;
        // CR LF counts as one break.
        i = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    // Applies to each line on its own, not just the last.
    if (format & DT_END_ELLIPSIS)
        for (Line &l : lines)
            Ellipsize(rf, l, width);
    return lines;
}

} // namespace

} // namespace plat

using namespace plat;

// Decodes and measures the text first, since alignment needs the total width, then paints the
// optional rectangle and the line, and last moves the current position.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT *rect, LPCSTR text, UINT count,
                 const INT *dx) {
    // Null text is accepted with a count of zero, which lets a caller paint just the ETO_OPAQUE
    // rectangle.
    if (count > 0 && !text)
        return FALSE;
    if (count > 0x7FFFFFFFu)
        return FALSE;
    // Taken before the DC lookup and held to the end, because d is written again after drawing.
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return FALSE;
    std::shared_ptr<RFont> rf = FontForDc(dc);
    Painter p;
    if (!rf || !ResolveDcTarget(dc, p.t) || !p.t.surf)
        return FALSE;
    DcText st{d->textColor, d->bkColor, d->bkMode, d->textAlign, d->cur};
    // Taken after the platform lock, as in DrawTextA; taking the two in opposite orders could
    // deadlock.
    std::lock_guard<std::recursive_mutex> engine(FontEngineMutex());
    TEXTMETRICA tm;
    FontTextMetrics(*rf, tm);

    std::vector<uint32_t> starts;
    Line line;
    line.chars = DecodeCodePage(ActiveCodePage(), text, count, &starts);
    for (size_t i = 0; i < line.chars.size(); i++) {
        int a;
        if (dx) {
            // Widths are given per byte; a double-byte character takes both of its entries.
            size_t b0 = starts[i];
            // starts holds each character's first byte. With starts {0,1,3} and count 4, the
            // second character gets dx[1] + dx[2] and the last gets dx[3].
            size_t b1 = i + 1 < starts.size() ? starts[i + 1] : count;
            a = 0;
            for (size_t b = b0; b < b1; b++)
                a += dx[b];
        } else {
            a = Advance(*rf, line.chars[i]);
        }
        line.adv.push_back(a);
        line.width += a;
    }

    // With TA_UPDATECP the position stored in the DC replaces the x and y passed in.
    if (st.align & TA_UPDATECP) {
        x = st.cur.x;
        y = st.cur.y;
    }
    int left = x;
    // TA_CENTER includes the TA_RIGHT bit, so the full value must be compared first, or centred
    // text would be placed as right-aligned.
    if ((st.align & TA_CENTER) == TA_CENTER)
        left = x - line.width / 2;
    else if (st.align & TA_RIGHT)
        left = x - line.width;
    int baseline = y + tm.tmAscent;
    // The same holds here: TA_BASELINE includes the TA_BOTTOM bit. With neither, y is the top of
    // the text.
    if ((st.align & TA_BASELINE) == TA_BASELINE)
        baseline = y;
    else if (st.align & TA_BOTTOM)
        baseline = y - tm.tmDescent;

    p.Setup((options & ETO_CLIPPED) && rect ? rect : nullptr);
    // Comes before DrawLine so that the text lies on top. This fill does not depend on the
    // background mode.
    if ((options & ETO_OPAQUE) && rect)
        p.Fill(*rect, ColorRefToPixel(st.bkColor) & 0xFFFFFFu);
    DrawLine(p, *rf, tm, st, line, left, baseline);
    p.Finish();

    // The position moves to the far end of the text: its right edge when left-aligned, its left
    // edge when right-aligned. y stays.
    if (st.align & TA_UPDATECP) {
        if ((st.align & TA_CENTER) == TA_CENTER) {
            // the current position stays
        } else if (st.align & TA_RIGHT) {
            d->cur.x = left;
        } else {
            d->cur.x = left + line.width;
        }
    }
    return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
    // Refused before the cast, which would turn -1 into 4294967295.
    if (count < 0)
        return FALSE;
    return ExtTextOutA(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

// Strips prefixes, lays out the lines, then either measures into rect or draws them. Laying out
// first gives both paths the same wrapping and height.
int DrawTextA(HDC dc, LPCSTR text, int count, RECT *rect, UINT format) {
    if (!text || !rect)
        return 0;
    size_t len = count < 0 ? std::strlen(text) : size_t(count);
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return 0;
    std::shared_ptr<RFont> rf = FontForDc(dc);
    if (!rf)
        return 0;
    DcText st{d->textColor, d->bkColor, d->bkMode, d->textAlign, d->cur};
    std::lock_guard<std::recursive_mutex> engine(FontEngineMutex());
    TEXTMETRICA tm;
    FontTextMetrics(*rf, tm);

    std::u32string raw = DecodeCodePage(ActiveCodePage(), text, len);
    std::u32string chars;
    std::vector<bool> mark;
    // "&File" becomes "File" with the F marked, "a&&b" becomes "a&b" with no mark, and a lone '&'
    // at the end is dropped.
    for (size_t i = 0; i < raw.size(); i++) {
        if (!(format & DT_NOPREFIX) && raw[i] == '&') {
            if (i + 1 >= raw.size())
                break;
            i++;
            chars += raw[i];
            mark.push_back(raw[i] != '&');
            continue;
        }
        chars += raw[i];
        mark.push_back(false);
    }

    int width = rect->right - rect->left;
    std::vector<Line> lines = LayoutDrawText(*rf, tm, chars, mark, format, width);
    int lineHeight = tm.tmHeight;
    int total = int(lines.size()) * lineHeight;
    int maxWidth = 0;
    for (const Line &l : lines)
        maxWidth = std::max(maxWidth, l.width);

    // Changes only the right and bottom edges, and returns before a target is resolved, so
    // measuring draws nothing.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + maxWidth;
        rect->bottom = rect->top + total;
        return total;
    }

    int top = rect->top;
    // Vertical placement needs DT_SINGLELINE. A rectangle 30 high with lines of 16 starts the text
    // 7 below its top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    Painter p;
    if (!ResolveDcTarget(dc, p.t) || !p.t.surf)
        return 0;
    p.Setup((format & DT_NOCLIP) ? nullptr : rect);
    int yy = top;
    for (const Line &l : lines) {
        int left = rect->left;
        if (format & DT_CENTER)
            left = rect->left + (width - l.width) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - l.width;
        DrawLine(p, *rf, tm, st, l, left, yy + tm.tmAscent);
        yy += lineHeight;
    }
    p.Finish();
    // The result is the distance from the rectangle's top to the text's bottom, so the offset
    // counts: 7 + 16 = 23 in that case.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
        return top - rect->top + total;
    return total;
}

// Adds up plain advances: '&' and tabs get no special treatment here, unlike in DrawTextA. An
// empty string still reports the font's height.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE *size) {
    if (!size || count < 0 || (count > 0 && !text))
        return FALSE;
    std::shared_ptr<RFont> rf = FontForDc(dc);
    if (!rf)
        return FALSE;
    std::lock_guard<std::recursive_mutex> engine(FontEngineMutex());
    TEXTMETRICA tm;
    FontTextMetrics(*rf, tm);
    std::u32string chars = DecodeCodePage(ActiveCodePage(), text, size_t(count));
    int w = 0;
    for (char32_t c : chars)
        w += Advance(*rf, c);
    size->cx = w;
    size->cy = tm.tmHeight;
    return TRUE;
}
