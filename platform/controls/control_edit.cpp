// EDIT: single-line and multi-line text fields.
//
// Text is kept in code-page bytes; a double-byte character (lead byte, trail byte) and a
// CR LF line end move, select and delete as one unit. A typed double-byte character
// arrives as two WM_CHAR messages and is inserted once its trail byte is in.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/clipboard.h"
#include "platform/kernel/codepage.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/controls/control_internal.h"
#include "platform/kernel/memory.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Edits a byte string through window messages. Caret moves go through MoveCaret or SetSelection
// and edits through ReplaceSelection, which applies the limit, updates the window record and
// notifies the parent; WM_SETTEXT replaces the text directly. Lines are not stored but rebuilt
// from the text by LinesOf when needed. Each window's state is made on its first message and
// dropped at WM_NCDESTROY, and a Ctx carries it with the window's style through one message.
constexpr size_t kDefaultLimit = 30000;
// What EM_LIMITTEXT sets when it is given 0.
constexpr size_t kLargestLimit = 0x7FFFFFFE;
// Margins in pixels between the client edge and the text, applied by FormatRect.
constexpr int kMarginX = 2;
constexpr int kMarginY = 1;

// Positions are byte offsets into text. No selection means anchor equals caret, and the caret may
// lie on either side of the anchor.
struct EditState {
    std::string text;
    size_t anchor = 0; // selection: anchor .. caret
    size_t caret = 0;
    size_t limit = kDefaultLimit;
    // Set by ReplaceSelection, cleared by WM_SETTEXT, and read or written by the modify messages.
    bool modified = false;
    bool focused = false;
    bool dragging = false;
    int pendingLead = -1;   // lead byte of a double-byte character being typed
    bool skipTrail = false; // a refused lead byte: its trail byte goes too
    // Zero shows the text itself; any other value masks each character.
    char passwordChar = 0;
    int scrollX = 0;   // pixels scrolled off the left
    int firstLine = 0; // multi-line: first visible line
    // As given by WM_SETFONT; the edit does not delete it. Zero means the shared default font.
    HFONT font = 0;
};

CtlTable<EditState> &Edits() {
    static CtlTable<EditState> t;
    return t;
}

// The style is read once per message, so a change made while handling it shows up in the next one.
// st is borrowed: the window procedure holds the shared pointer that keeps it alive.
struct Ctx {
    HWND h;
    EditState &st;
    DWORD style;
    bool multi() const { return style & ES_MULTILINE; }
    bool readOnly() const { return style & ES_READONLY; }
};

HFONT FontOf(const EditState &st) {
    return st.font ? st.font : ControlDefaultFont();
}

// A client DC with the edit's font selected, for measuring.
struct MeasureDc {
    HWND h;
    HDC dc;
    HGDIOBJ old = 0;
    MeasureDc(HWND hwnd, HFONT font) : h(hwnd), dc(GetDC(hwnd)) {
        // Without a DC, dc stays zero, and users must test it before relying on measurements.
        if (dc)
            old = SelectObject(dc, font);
    }
    ~MeasureDc() {
        if (dc) {
            SelectObject(dc, old);
            ReleaseDC(h, dc);
        }
    }
    // A copy would release the same DC twice.
    MeasureDc(const MeasureDc &) = delete;
    MeasureDc &operator=(const MeasureDc &) = delete;
};

// ---- text units ----------------------------------------------------------------------

bool IsBreakAt(const std::string &t, size_t i) {
    // A CR counts only when an LF follows; a lone LF is a break, a lone CR ordinary text.
    return i < t.size() && (t[i] == '\n' || (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n'));
}

// Size of the unit starting at i.
size_t UnitLen(const std::string &t, size_t i) {
    if (i >= t.size())
        return 0;
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
        return 2;
    // A lead byte at the very end counts as one byte, so a unit never reaches past the text.
    if (IsDBCSLeadByte(BYTE(t[i])) && i + 1 < t.size())
        return 2;
    return 1;
}

// Start of the line holding i (a trail byte is never a line feed, so a line start is a
// safe place to scan characters from).
size_t LineStartOf(const std::string &t, size_t i) {
    i = std::min(i, t.size());
    while (i > 0 && t[i - 1] != '\n')
        i--;
    return i;
}

// Stops on the CR of a CR LF pair, or at the text's end on the last line. Stepping by bytes
// suffices, as a trail byte is never a line break.
size_t LineEndOf(const std::string &t, size_t i) {
    while (i < t.size() && !IsBreakAt(t, i))
        i++;
    return i;
}

// The unit boundary at or before pos.
size_t SnapBack(const std::string &t, size_t pos) {
    pos = std::min(pos, t.size());
    // A byte alone does not tell whether it is a trail byte, so units are counted forward from the
    // line start. In "a", CR, LF, "b", position 2 lies inside the break and snaps back to 1.
    size_t i = LineStartOf(t, pos);
    while (i < pos) {
        size_t n = UnitLen(t, i);
        if (i + n > pos)
            return i;
        i += n;
    }
    return i;
}

// One byte back lands inside the previous unit, and snapping finds its start: with a double-byte
// character at 4 and 5, position 6 gives 4.
size_t PrevUnit(const std::string &t, size_t pos) {
    if (pos == 0)
        return 0;
    return SnapBack(t, pos - 1);
}

// At the end of the text the result stays there. pos must be a unit boundary.
size_t NextUnit(const std::string &t, size_t pos) {
    return std::min(t.size(), pos + std::max<size_t>(UnitLen(t, pos), 1));
}

// from must be a unit boundary. A unit that begins before to is counted even if it ends beyond it.
size_t UnitCount(const std::string &t, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to; i += std::max<size_t>(UnitLen(t, i), 1))
        n++;
    return n;
}

struct Line {
    size_t start, end; // end excludes the line break
};

// Returns at least one line even for empty text, so callers index the result without testing it.
// Text ending in a break has an empty last line: "ab" with CR LF gives 0 to 2 and 4 to 4.
std::vector<Line> LinesOf(const Ctx &c) {
    const std::string &t = c.st.text;
    std::vector<Line> lines;
    // A single-line edit treats everything as one line, including any breaks that WM_SETTEXT
    // brought in.
    if (!c.multi()) {
        lines.push_back(Line{0, t.size()});
        return lines;
    }
    size_t s = 0;
    for (;;) {
        size_t e = LineEndOf(t, s);
        lines.push_back(Line{s, e});
        if (e >= t.size())
            break;
        s = e + UnitLen(t, e);
    }
    return lines;
}

// Finds the last line starting at or before pos, so a position inside a break belongs to the line
// that the break ends.
int LineIndexOf(const std::vector<Line> &lines, size_t pos) {
    for (size_t i = lines.size(); i-- > 0;)
        if (pos >= lines[i].start)
            return int(i);
    return 0;
}

// What a line shows: the text, or one password character per character.
std::string Shown(const Ctx &c, const Line &l) {
    if (c.st.passwordChar)
        return std::string(UnitCount(c.st.text, l.start, l.end), c.st.passwordChar);
    return c.st.text.substr(l.start, l.end - l.start);
}

// Pixels from the line's start to pos.
int XOf(const Ctx &c, MeasureDc &m, const Line &l, size_t pos) {
    // A position in the line break measures as the end of the line.
    pos = std::clamp(pos, l.start, l.end);
    if (c.st.passwordChar) {
        std::string s(UnitCount(c.st.text, l.start, pos), c.st.passwordChar);
        return TextWidth(m.dc, s.data(), int(s.size()));
    }
    return TextWidth(m.dc, c.st.text.data() + l.start, int(pos - l.start));
}

// The bottom is not inset. A window narrower than its margins gets zero width rather than a
// negative one.
RECT FormatRect(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    rc.left += kMarginX;
    rc.right -= kMarginX;
    rc.top += kMarginY;
    if (rc.right < rc.left)
        rc.right = rc.left;
    return rc;
}

// Extra left offset of a line that fits (ES_RIGHT / ES_CENTER).
int AlignOffset(const Ctx &c, int lineWidth, int visWidth) {
    // A line that fills the view starts at the left edge and horizontal scrolling takes over.
    if (lineWidth >= visWidth)
        return 0;
    DWORD align = c.style & (ES_CENTER | ES_RIGHT);
    if (align == ES_RIGHT)
        return visWidth - lineWidth;
    if (align == ES_CENTER)
        return (visWidth - lineWidth) / 2;
    return 0;
}

// ---- caret, scrolling ---------------------------------------------------------------------

void PlaceCaret(const Ctx &c) {
    // The system caret is shared by the windows of a thread, so an edit without focus must not
    // move it.
    if (!c.st.focused)
        return;
    MeasureDc m(c.h, FontOf(c.st));
    if (!m.dc)
        return;
    std::vector<Line> lines = LinesOf(c);
    int li = LineIndexOf(lines, c.st.caret);
    const Line &l = lines[size_t(li)];
    RECT fr = FormatRect(c.h);
    int lh = FontLineHeight(c.h, FontOf(c.st));
    int width = XOf(c, m, l, l.end);
    int x = fr.left + AlignOffset(c, width, fr.right - fr.left) + XOf(c, m, l, c.st.caret) - c.st.scrollX;
    int y = fr.top + (li - c.st.firstLine) * lh;
    RECT rc;
    GetClientRect(c.h, &rc);
    // Keeps the caret inside the client area, where it stays visible even if the text position
    // lies just outside.
    x = std::clamp<int>(x, 0, std::max<int>(0, rc.right - 1));
    SetCaretPos(x, y);
}

// Scrolls so the caret shows.
void ScrollToCaret(const Ctx &c) {
    MeasureDc m(c.h, FontOf(c.st));
    if (!m.dc)
        return;
    std::vector<Line> lines = LinesOf(c);
    int li = LineIndexOf(lines, c.st.caret);
    const Line &l = lines[size_t(li)];
    RECT fr = FormatRect(c.h);
    int vis = std::max<int>(1, fr.right - fr.left);
    // All lines share one scrollX, so the widest line sets how far it may go.
    int widest = 0;
    for (const Line &x : lines)
        widest = std::max(widest, XOf(c, m, x, x.end));
    int cx = XOf(c, m, l, c.st.caret);
    // Scrolling goes a quarter view further than needed, so typing does not scroll at each
    // character. With a view of 100 and the caret at 150, scrollX becomes 76 and the caret shows
    // at 74, if the text is long enough.
    if (cx - c.st.scrollX > vis - 1)
        c.st.scrollX = cx - vis + 1 + vis / 4;
    if (cx < c.st.scrollX)
        c.st.scrollX = std::max(0, cx - vis / 4);
    // Never leave blank space on the right once the text fits again.
    c.st.scrollX = std::clamp(c.st.scrollX, 0, std::max(0, widest - vis + 1));
    if (c.multi()) {
        RECT rc;
        GetClientRect(c.h, &rc);
        int lh = FontLineHeight(c.h, FontOf(c.st));
        // Only whole rows count, and at least one, so the caret's line is not left half hidden
        // where there is room.
        int rows = std::max(1, int(rc.bottom - fr.top) / lh);
        if (li < c.st.firstLine)
            c.st.firstLine = li;
        if (li >= c.st.firstLine + rows)
            c.st.firstLine = li - rows + 1;
        // After a deletion firstLine may point past the remaining lines.
        c.st.firstLine = std::clamp(c.st.firstLine, 0, std::max(0, int(lines.size()) - 1));
    } else {
        c.st.firstLine = 0;
    }
}

// Scrolling comes first because PlaceCaret works from scrollX and firstLine. No background erase
// is asked for, since Paint fills the whole client area.
void Refresh(const Ctx &c) {
    ScrollToCaret(c);
    PlaceCaret(c);
    InvalidateRect(c.h, nullptr, FALSE);
}

// Keeps the window record's text in step, so other threads' GetWindowText reads it.
void MirrorText(HWND h, const std::string &t) {
    // Calls the default procedure directly. Sending WM_SETTEXT would run this control's own
    // handler and reset the caret.
    DefWindowProcA(h, WM_SETTEXT, 0, LPARAM(t.c_str()));
}

// Anchor and caret can be in either order; these two give the selection's ends in text order.
size_t SelMin(const EditState &st) {
    return std::min(st.anchor, st.caret);
}
size_t SelMax(const EditState &st) {
    return std::max(st.anchor, st.caret);
}

// ---- changes -----------------------------------------------------------------------------

// Replaces the selection with s, cut to the limit at a character boundary. Returns false
// (and sends EN_MAXTEXT) when something did not fit. Notifies EN_UPDATE and EN_CHANGE when
// the text changed.
bool ReplaceSelection(Ctx &c, std::string s, bool notify) {
    EditState &st = c.st;
    size_t a = SelMin(st), b = SelMax(st);
    // Bytes that remain once the selection is gone; the limit applies to these plus the new text.
    size_t keep = st.text.size() - (b - a);
    bool fits = true;
    if (!c.multi()) {
        // A single line keeps only what comes before a line break.
        for (size_t i = 0; i < s.size(); i++)
            if (s[i] == '\r' || s[i] == '\n') {
                s.resize(i);
                break;
            }
    }
    if (keep + s.size() > st.limit) {
        // WM_SETTEXT does not apply the limit, so the text may already exceed it and the
        // subtraction must not wrap. With a limit of 10, 9 bytes kept and a double-byte character
        // to insert, room is 1 and the cut falls at 0.
        size_t room = st.limit > keep ? st.limit - keep : 0;
        size_t cut = SnapBack(s, room);
        s.resize(cut);
        fits = false;
    }
    // Nothing to remove or insert: the text and modified flag stay as they are and no EN_CHANGE is
    // sent.
    if (a == b && s.empty()) {
        if (!fits) {
            ControlBeep();
            NotifyCommand(c.h, EN_MAXTEXT);
        }
        return fits;
    }
    st.text.replace(a, b - a, s);
    // The selection collapses to a caret just behind the new text.
    st.caret = st.anchor = a + s.size();
    st.modified = true;
    // Must precede the notifications, so a parent reading the window text in its handler sees the
    // new contents.
    MirrorText(c.h, st.text);
    Refresh(c);
    if (!fits) {
        ControlBeep();
        NotifyCommand(c.h, EN_MAXTEXT);
    }
    // The parent's handlers may destroy the window, so its existence is checked before each
    // further message.
    if (notify && IsWindow(c.h)) {
        NotifyCommand(c.h, EN_UPDATE);
        if (IsWindow(c.h))
            NotifyCommand(c.h, EN_CHANGE);
    }
    return fits;
}

// Selects the range and replaces it with nothing. a and b must be unit boundaries, as from
// PrevUnit and NextUnit, because they are not snapped here.
void DeleteRange(Ctx &c, size_t a, size_t b) {
    c.st.anchor = a;
    c.st.caret = b;
    ReplaceSelection(c, std::string(), true);
}

// Offsets can come from outside through EM_SETSEL, so both ends are snapped to keep a character or
// line break from being split.
void SetSelection(Ctx &c, size_t anchor, size_t caret) {
    const std::string &t = c.st.text;
    c.st.anchor = SnapBack(t, anchor);
    c.st.caret = SnapBack(t, caret);
    Refresh(c);
}

// Moves the caret; with extend the anchor stays.
void MoveCaret(Ctx &c, size_t to, bool extend) {
    to = SnapBack(c.st.text, to);
    c.st.caret = to;
    if (!extend)
        c.st.anchor = to;
    Refresh(c);
}

// ---- clipboard -----------------------------------------------------------------------------

void Copy(Ctx &c) {
    if (c.st.passwordChar)
        return; // a password is never copied out
    size_t a = SelMin(c.st), b = SelMax(c.st);
    // With no selection the clipboard keeps what it holds.
    if (a >= b || !OpenClipboard(c.h))
        return;
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, b - a + 1);
    if (char *p = mem ? static_cast<char *>(GlobalLock(mem)) : nullptr) {
        std::memcpy(p, c.st.text.data() + a, b - a);
        p[b - a] = 0;
        GlobalUnlock(mem);
        // On success the system owns the block, so it is freed here only when the call fails.
        if (!SetClipboardData(CF_TEXT, mem))
            GlobalFree(mem);
    } else if (mem) {
        GlobalFree(mem);
    }
    CloseClipboard();
}

void Paste(Ctx &c) {
    if (c.readOnly() || !OpenClipboard(c.h))
        return;
    std::string s;
    // The handle still belongs to the clipboard, so it is locked and unlocked but not freed.
    HANDLE mem = GetClipboardData(CF_TEXT);
    if (const char *p = mem ? static_cast<const char *>(GlobalLock(mem)) : nullptr) {
        // The block's size bounds the text even when its terminator is missing.
        s.assign(p, strnlen(p, GlobalSize(mem)));
        GlobalUnlock(mem);
    }
    // Closed before the text is inserted, because that notifies the parent, whose handler may want
    // the clipboard itself.
    CloseClipboard();
    // An empty string would otherwise just delete the selection.
    if (!s.empty())
        ReplaceSelection(c, s, true);
}

// ---- input -------------------------------------------------------------------------------

size_t PosFromPoint(Ctx &c, int px, int py) {
    MeasureDc m(c.h, FontOf(c.st));
    std::vector<Line> lines = LinesOf(c);
    RECT fr = FormatRect(c.h);
    int lh = FontLineHeight(c.h, FontOf(c.st));
    // A point above the text gives the line before the first visible one, so dragging upwards
    // scrolls back a line per mouse move. The clamp below handles both ends of the text.
    int li = c.st.firstLine + (py >= fr.top ? (py - fr.top) / lh : -1);
    li = std::clamp(li, 0, int(lines.size()) - 1);
    const Line &l = lines[size_t(li)];
    if (!m.dc)
        return l.start;
    int width = XOf(c, m, l, l.end);
    int x = px - fr.left - AlignOffset(c, width, fr.right - fr.left) + c.st.scrollX;
    size_t best = l.start;
    int prevX = 0;
    for (size_t i = l.start; i < l.end;) {
        size_t n = NextUnit(c.st.text, i);
        int nx = XOf(c, m, l, n);
        // The boundary nearer to x wins. For a character from 10 to 20 the split is at 15: x = 14
        // puts the caret before it, 15 goes on to the next.
        if (x < (prevX + nx + 1) / 2)
            return i;
        best = n;
        prevX = nx;
        i = n;
    }
    return best;
}

// Takes one byte of typed text. A lead byte is held in pendingLead until the next call completes
// the pair, and then both bytes are inserted together.
void TypeChar(Ctx &c, BYTE ch) {
    EditState &st = c.st;
    if (st.skipTrail) {
        st.skipTrail = false;
        return;
    }
    std::string s;
    if (st.pendingLead >= 0) {
        s.push_back(char(st.pendingLead));
        s.push_back(char(ch));
        st.pendingLead = -1;
    } else if (IsDBCSLeadByte(ch)) {
        // The refusal happens on the lead byte, so there is one beep per character, and skipTrail
        // swallows the second byte.
        if (c.readOnly() || (c.style & ES_NUMBER)) {
            ControlBeep();
            st.skipTrail = true;
            return;
        }
        st.pendingLead = ch;
        return;
    } else {
        if (c.style & ES_NUMBER && (ch < '0' || ch > '9')) {
            ControlBeep();
            return;
        }
        // Only the ASCII letters are converted; other bytes pass unchanged.
        if ((c.style & ES_UPPERCASE) && ch >= 'a' && ch <= 'z')
            ch = BYTE(ch - 'a' + 'A');
        if ((c.style & ES_LOWERCASE) && ch >= 'A' && ch <= 'Z')
            ch = BYTE(ch - 'A' + 'a');
        s.push_back(char(ch));
    }
    if (c.readOnly()) {
        ControlBeep();
        return;
    }
    // A typed character that does not fit is refused whole.
    size_t keep = st.text.size() - (SelMax(st) - SelMin(st));
    // ReplaceSelection would cut the character to nothing yet still delete the selection. With
    // limit 10, 10 bytes of text and one selected, a double-byte character needs 9 + 2 = 11 and is
    // turned away here, leaving the selection alone.
    if (keep + s.size() > st.limit) {
        ControlBeep();
        NotifyCommand(c.h, EN_MAXTEXT);
        return;
    }
    ReplaceSelection(c, s, true);
}

void OnChar(Ctx &c, WPARAM wp) {
    BYTE ch = BYTE(wp);
    EditState &st = c.st;
    // The second byte of a pair belongs to its character, so it bypasses the control codes below.
    if (st.pendingLead >= 0 || st.skipTrail) {
        TypeChar(c, ch);
        return;
    }
    switch (ch) {
    case 1: // Ctrl+A
        SetSelection(c, 0, st.text.size());
        return;
    case 3: // Ctrl+C
        Copy(c);
        return;
    case 22: // Ctrl+V
        Paste(c);
        return;
    case 24: // Ctrl+X
        // Copy refuses a password, so cutting one would lose the text without putting it on the
        // clipboard.
        if (c.readOnly() || c.st.passwordChar)
            return;
        Copy(c);
        if (SelMin(st) < SelMax(st))
            ReplaceSelection(c, std::string(), true);
        return;
    case VK_BACK:
        if (c.readOnly())
            return;
        // A selection is deleted whole; otherwise the unit before the caret goes, both bytes of a
        // double-byte character or of a CR LF.
        if (SelMin(st) < SelMax(st))
            ReplaceSelection(c, std::string(), true);
        else if (st.caret > 0)
            DeleteRange(c, PrevUnit(st.text, st.caret), st.caret);
        return;
    case '\r':
        // Enter is stored as CR LF, the pair that moves and deletes as one unit. A single-line
        // edit ignores the key.
        if (c.multi() && !c.readOnly())
            ReplaceSelection(c, "\r\n", true);
        return;
    case '\t':
        if (c.multi() && !c.readOnly())
            TypeChar(c, ch);
        return;
    default:
        // The remaining control codes are dropped without a beep.
        if (ch < 0x20)
            return;
        TypeChar(c, ch);
        return;
    }
}

void OnKeyDown(Ctx &c, WPARAM vk) {
    EditState &st = c.st;
    bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    const std::string &t = st.text;
    // A snapshot taken before any change; the cases below use it only until they move the caret or
    // edit the text.
    std::vector<Line> lines = LinesOf(c);
    int li = LineIndexOf(lines, st.caret);
    // Moves by dl lines, stopping at the first or last. The wanted x comes from the current caret
    // each time, so passing through a short line does not remember the old column.
    auto vertical = [&](int dl) {
        int target = std::clamp(li + dl, 0, int(lines.size()) - 1);
        if (target == li)
            return;
        MeasureDc m(c.h, FontOf(st));
        int x = m.dc ? XOf(c, m, lines[size_t(li)], st.caret) : 0;
        const Line &tl = lines[size_t(target)];
        // The unit boundary nearest the same x on the other line.
        size_t best = tl.start;
        int bestDist = 1 << 30;
        for (size_t i = tl.start; i <= tl.end && m.dc;) {
            // Only a strictly smaller distance replaces the best, so of two equally near
            // boundaries the left one wins.
            int d = std::abs(XOf(c, m, tl, i) - x);
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
            // The line's end is itself a candidate, but stepping on from it would cross the break
            // into the next line.
            if (i == tl.end)
                break;
            i = NextUnit(t, i);
        }
        MoveCaret(c, best, shift);
    };
    switch (vk) {
    case VK_LEFT:
    case VK_UP:
        // In a single-line edit the up and down keys act as left and right.
        if (vk == VK_UP && c.multi()) {
            vertical(-1);
        } else if (!shift && SelMin(st) < SelMax(st)) {
            MoveCaret(c, SelMin(st), false);
        } else {
            MoveCaret(c, PrevUnit(t, st.caret), shift);
        }
        return;
    case VK_RIGHT:
    case VK_DOWN:
        if (vk == VK_DOWN && c.multi()) {
            vertical(1);
        } else if (!shift && SelMin(st) < SelMax(st)) {
            MoveCaret(c, SelMax(st), false);
        } else {
            MoveCaret(c, NextUnit(t, st.caret), shift);
        }
        return;
    case VK_PRIOR:
    case VK_NEXT:
        if (c.multi()) {
            RECT rc;
            GetClientRect(c.h, &rc);
            // A page is the number of whole rows in the client height, at least one: 100 pixels
            // with 14-pixel lines moves 7 lines.
            int rows = std::max(1, int(rc.bottom) / FontLineHeight(c.h, FontOf(st)));
            vertical(vk == VK_PRIOR ? -rows : rows);
        }
        return;
    case VK_HOME:
        // Ctrl goes to the start of the whole text, which in a single-line edit is also the line
        // start.
        MoveCaret(c, (ctrl || !c.multi()) ? 0 : lines[size_t(li)].start, shift);
        return;
    case VK_END:
        MoveCaret(c, (ctrl || !c.multi()) ? t.size() : lines[size_t(li)].end, shift);
        return;
    case VK_DELETE:
        if (c.readOnly())
            return;
        if (shift) { // Shift+Del cuts
            OnChar(c, 24);
            return;
        }
        // Without a selection the unit after the caret goes; at the end of the text nothing
        // happens.
        if (SelMin(st) < SelMax(st))
            ReplaceSelection(c, std::string(), true);
        else if (st.caret < t.size())
            DeleteRange(c, st.caret, NextUnit(t, st.caret));
        return;
    case VK_INSERT:
        if (ctrl)
            Copy(c);
        else if (shift)
            Paste(c);
        return;
    default:
        return;
    }
}

// ---- drawing -------------------------------------------------------------------------------

void Paint(Ctx &c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(c.h, &ps);
    if (!dc)
        return;
    EditState &st = c.st;
    bool enabled = !(c.style & WS_DISABLED);
    RECT rc;
    GetClientRect(c.h, &rc);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(st));
    // Read-only and disabled edits ask for the static colours and default to a grey face.
    bool plain = c.readOnly() || !enabled;
    HBRUSH br =
        RequestCtlColor(c.h, dc, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, plain ? kCtlFace : kCtlWindow);
    // Read back after the request, because the parent may have set its own text colour. Disabled
    // text stays grey regardless.
    COLORREF textColor = enabled ? GetTextColor(dc) : kCtlGrayText;
    FillRect(dc, &rc, br);
    RECT fr = FormatRect(c.h);
    fr.bottom = rc.bottom;
    // Horizontally scrolled text would otherwise run into the margins.
    IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
    SetBkMode(dc, TRANSPARENT);
    int lh = FontLineHeight(c.h, FontOf(st));
    std::vector<Line> lines = LinesOf(c);
    size_t a = SelMin(st), b = SelMax(st);
    // The selection is hidden while the edit lacks focus unless ES_NOHIDESEL asks for it.
    bool showSel = a < b && (st.focused || (c.style & ES_NOHIDESEL));
    MeasureDc m(c.h, FontOf(st));
    for (int i = st.firstLine; i < int(lines.size()) && m.dc; i++) {
        int y = fr.top + (i - st.firstLine) * lh;
        if (y >= rc.bottom)
            break;
        const Line &l = lines[size_t(i)];
        std::string shown = Shown(c, l);
        int width = XOf(c, m, l, l.end);
        int x0 = fr.left + AlignOffset(c, width, fr.right - fr.left) - st.scrollX;
        SetTextColor(dc, textColor);
        TextOutA(dc, x0, y, shown.data(), int(shown.size()));
        if (!showSel || b <= l.start || a > l.end)
            continue;
        size_t sa = std::max(a, l.start), sb = std::min(b, l.end);
        int xa = x0 + XOf(c, m, l, sa);
        int xb = x0 + XOf(c, m, l, sb);
        if (b > l.end && i + 1 < int(lines.size()))
            xb += 4; // the selected line break
        // The whole line is already drawn, so the selected part is covered and drawn again in the
        // selection colour at its measured place.
        FillSolid(dc, RECT{xa, y, xb, y + lh}, kCtlSelBack);
        SetTextColor(dc, kCtlSelText);
        std::string part = st.passwordChar ? std::string(UnitCount(st.text, sa, sb), st.passwordChar)
                                           : st.text.substr(sa, sb - sa);
        TextOutA(dc, xa, y, part.data(), int(part.size()));
    }
    SelectObject(dc, oldFont);
    EndPaint(c.h, &ps);
}

// Negative values stand for the end of the text, and larger ones are cut to it.
size_t ClampPos(const EditState &st, WPARAM v) {
    intptr_t i = intptr_t(v);
    if (i < 0)
        return st.text.size();
    return std::min(size_t(i), st.text.size());
}

} // namespace

LRESULT CALLBACK EditWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Handled before the state lookup, which would otherwise make new state for a window that is
    // going away.
    if (msg == WM_NCDESTROY) {
        Edits().Drop(h);
        return DefWindowProcA(h, msg, wp, lp);
    }
    if (!IsWindow(h))
        return 0;
    // The shared pointer keeps the state alive if a notification destroys the window and drops its
    // table entry while this message is still being handled.
    std::shared_ptr<EditState> sp = Edits().Get(h);
    if (!sp) {
        sp = Edits().Make(h);
        // The first message adopts the text already in the window record. The extra byte is for
        // the terminating zero.
        int len = int(DefWindowProcA(h, WM_GETTEXTLENGTH, 0, 0));
        std::vector<char> buf(size_t(len) + 1, 0);
        DefWindowProcA(h, WM_GETTEXT, WPARAM(len + 1), LPARAM(buf.data()));
        sp->text.assign(buf.data(), size_t(len));
        // The style is consulted only when the state is made; later changes come through
        // EM_SETPASSWORDCHAR.
        if (GetWindowLongPtrA(h, GWL_STYLE) & ES_PASSWORD)
            sp->passwordChar = '*';
    }
    Ctx c{h, *sp, DWORD(GetWindowLongPtrA(h, GWL_STYLE))};
    EditState &st = *sp;
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // With this a dialog passes Enter to the edit instead of pressing its default button.
        if (c.multi() && (c.style & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, since Paint fills it; erasing here too would flicker.
        return 1;
    case WM_PAINT:
        Paint(c);
        return 0;
    case WM_SETFONT:
        st.font = HFONT(wp);
        if (st.focused) {
            // The caret is as tall as a line, so a new font needs a new caret.
            CreateCaret(h, 0, 1, FontLineHeight(h, FontOf(st)));
            ShowCaret(h);
        }
        ScrollToCaret(c);
        PlaceCaret(c);
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return st.font;
    case WM_SIZE:
    case WM_ENABLE:
        Refresh(c);
        return 0;
    // Replaces everything, without applying the limit, and resets the caret, scrolling and any
    // half-typed character. Null counts as empty text.
    case WM_SETTEXT: {
        const char *t = reinterpret_cast<const char *>(lp);
        st.text = t ? t : "";
        st.anchor = st.caret = 0;
        st.scrollX = 0;
        st.firstLine = 0;
        st.modified = false;
        st.pendingLead = -1;
        st.skipTrail = false;
        MirrorText(h, st.text);
        Refresh(c);
        // Only a single-line edit reports a WM_SETTEXT as a change.
        if (!c.multi()) {
            NotifyCommand(h, EN_UPDATE);
            if (IsWindow(h))
                NotifyCommand(h, EN_CHANGE);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        char *buf = reinterpret_cast<char *>(lp);
        if (!buf || wp == 0)
            return 0;
        // wp includes the terminating zero: with 8 bytes of text and a buffer of 5, 4 bytes and a
        // zero are written and 4 is returned.
        size_t n = std::min(st.text.size(), size_t(wp) - 1);
        std::memcpy(buf, st.text.data(), n);
        buf[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(st.text.size());
    case WM_SETFOCUS:
        // Must come before PlaceCaret, which does nothing while focused is false. The caret is
        // created hidden, so it is placed first and then shown.
        st.focused = true;
        CreateCaret(h, 0, 1, FontLineHeight(h, FontOf(st)));
        PlaceCaret(c);
        ShowCaret(h);
        InvalidateRect(h, nullptr, FALSE);
        NotifyCommand(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        st.focused = false;
        st.dragging = false;
        // A lead byte whose second half has not arrived is forgotten, so it cannot join with a
        // byte typed after focus returns.
        st.pendingLead = -1;
        st.skipTrail = false;
        DestroyCaret();
        InvalidateRect(h, nullptr, FALSE);
        NotifyCommand(h, EN_KILLFOCUS);
        return 0;
    case WM_CHAR:
        OnChar(c, wp);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(c, wp);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h)
            SetFocus(h);
        // SetFocus runs WM_SETFOCUS handlers, including the parent's notification, which may
        // destroy the window or move the focus elsewhere.
        if (!IsWindow(h) || !st.focused)
            return 0;
        size_t pos = PosFromPoint(c, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        // Shift extends the existing selection to the click; otherwise a new one starts there.
        MoveCaret(c, pos, (wp & MK_SHIFT) != 0);
        st.dragging = true;
        // Capture keeps the mouse messages coming when the drag leaves the window.
        SetCapture(h);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st.dragging) {
            size_t pos = PosFromPoint(c, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            // Skips the rescroll and repaint while the pointer stays within the same position.
            if (pos != st.caret)
                MoveCaret(c, pos, true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (st.dragging) {
            // Cleared before the capture is released, as that sends WM_CAPTURECHANGED back here.
            st.dragging = false;
            if (GetCapture() == h)
                ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // lp names the window gaining the capture; if it is another one the drag is over.
        if (HWND(lp) != h)
            st.dragging = false;
        return 0;
    case EM_GETSEL: {
        DWORD a = DWORD(SelMin(st)), b = DWORD(SelMax(st));
        if (wp)
            *reinterpret_cast<DWORD *>(wp) = a;
        if (lp)
            *reinterpret_cast<DWORD *>(lp) = b;
        // The return value has 16 bits for each end, so beyond 65535 it is -1 and callers must use
        // the two pointers.
        return (a > 0xFFFF || b > 0xFFFF) ? -1 : MAKELRESULT(a, b);
    }
    case EM_SETSEL: {
        // A start of -1 drops the selection and leaves the caret where it is.
        if (intptr_t(int(wp)) == -1) {
            SetSelection(c, st.caret, st.caret);
            return 0;
        }
        // Going through int lets a 32-bit -1 keep its sign in a 64-bit parameter. A range of 0 to
        // -1 therefore selects all and puts the caret at the end.
        size_t s = ClampPos(st, WPARAM(intptr_t(int(wp))));
        size_t e = ClampPos(st, WPARAM(intptr_t(int(lp))));
        SetSelection(c, s, e);
        return 0;
    }
    case EM_REPLACESEL: {
        const char *t = reinterpret_cast<const char *>(lp);
        // Null inserts nothing, which deletes the selection. The read-only style stops typing and
        // pasting but not this message.
        ReplaceSelection(c, t ? t : "", true);
        return 0;
    }
    case EM_LIMITTEXT:
        // Text already longer than the new limit is not cut; the limit applies to later
        // insertions.
        st.limit = wp ? size_t(wp) : kLargestLimit;
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(st.limit);
    case EM_GETMODIFY:
        return st.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        st.modified = wp != 0;
        return 0;
    case EM_SETREADONLY: {
        DWORD ns = wp ? (c.style | ES_READONLY) : (c.style & ~DWORD(ES_READONLY));
        // The flag lives in the window style, from which the Ctx of the next message picks it up.
        SetWindowLongPtrA(h, GWL_STYLE, LONG_PTR(ns));
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        if (!c.multi()) {
            // Zero turns masking off. Multi-line edits ignore the request.
            st.passwordChar = char(BYTE(wp));
            Refresh(c);
        }
        return 0;
    case EM_GETPASSWORDCHAR:
        return BYTE(st.passwordChar);
    case EM_GETLINECOUNT:
        return LRESULT(LinesOf(c).size());
    case EM_LINEINDEX: {
        std::vector<Line> lines = LinesOf(c);
        // -1 asks for the caret's line. The answer is a byte offset, or -1 for a line that does
        // not exist.
        int line = int(wp) == -1 ? LineIndexOf(lines, st.caret) : int(wp);
        if (line < 0 || line >= int(lines.size()))
            return -1;
        return LRESULT(lines[size_t(line)].start);
    }
    case EM_LINEFROMCHAR: {
        std::vector<Line> lines = LinesOf(c);
        size_t pos = int(wp) == -1 ? st.caret : std::min(size_t(wp), st.text.size());
        return LineIndexOf(lines, pos);
    }
    case EM_LINELENGTH: {
        std::vector<Line> lines = LinesOf(c);
        // wp is a position in the text, not a line number; the length is that of the line holding
        // it, without its break.
        size_t pos = int(wp) == -1 ? st.caret : std::min(size_t(wp), st.text.size());
        const Line &l = lines[size_t(LineIndexOf(lines, pos))];
        return LRESULT(l.end - l.start);
    }
    case EM_GETLINE: {
        char *buf = reinterpret_cast<char *>(lp);
        if (!buf)
            return 0;
        std::vector<Line> lines = LinesOf(c);
        int line = c.multi() ? int(wp) : 0;
        WORD size;
        // The caller puts the buffer's capacity in its first WORD. It must be read before the text
        // overwrites it, and memcpy does so whatever the buffer's alignment.
        std::memcpy(&size, buf, sizeof size);
        if (line < 0 || line >= int(lines.size()))
            return 0;
        const Line &l = lines[size_t(line)];
        size_t n = std::min<size_t>(l.end - l.start, size);
        std::memcpy(buf, st.text.data() + l.start, n); // no terminating zero, as documented
        return LRESULT(n);
    }
    case EM_GETFIRSTVISIBLELINE:
        return c.multi() ? st.firstLine : 0;
    case EM_SCROLLCARET:
        Refresh(c);
        return TRUE;
    case EM_GETRECT:
        if (lp)
            *reinterpret_cast<RECT *>(lp) = FormatRect(h);
        return 0;
    case EM_CANUNDO:
    case EM_UNDO:
    case EM_EMPTYUNDOBUFFER:
        // There is no undo record, so these answer that nothing can be or was undone.
        return 0;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace plat
