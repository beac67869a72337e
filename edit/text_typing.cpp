// Typing into text lines on the canvas: the caret, the characters typed (double-byte ones as a
// lead and a trail byte), Enter, Backspace and Delete, the line's alignment around its anchor
// and the character-chain operations the document model uses.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/memory.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/char_raster.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"

// Turns typed characters into changes of a text line's character chain and keeps the caret in step
// with them. HandleTypedChar joins double-byte characters and passes the result on to insert,
// break or delete. Those functions work on TypedLine at CharBeforeCaret, change the chain, bring
// the line's metrics up to date and mark the area to redraw. With no line being typed, the caret
// stands free on the page and the next character makes a new line there. TypedLineAlive is asked
// before the two handles are used, since the line may have left the page meanwhile.
HGLOBAL TypedLine = 0;
// 0 means that the caret stands before the first character, or that no line is being typed.
HGLOBAL CharBeforeCaret = 0;
int CaretX = 0;
int CaretBaseline = 0;
int CaretHeight = 0;
// Held already shifted into the high byte, so the trail byte is simply added: 0x8200 and 0xA0 give
// 0x82A0. 0 means none is waiting.
uint16_t PendingLeadByte = 0;
// Good for one call: HandleTypedChar clears it and takes that code as it is, with no lead or trail
// handling.
int WholeCharacterFlag = 0;

namespace {

enum MetricWord { Overhang = 0, CellWidth = 1, Ascent = 2, Descent = 3, Advance = 4, Spacing = 5 };

// Longer chains are taken as damaged.
constexpr size_t kMaxLineChars = 65536;

int Metric(HGLOBAL c, MetricWord w) {
    LockedBlock<CharAttrRecord> r(c);
    return r ? r->cellMetrics[w] : 0;
}
// The distance from this character's start to the next one's. A record that cannot be locked
// counts as 0.
int Step(HGLOBAL c) {
    LockedBlock<CharAttrRecord> r(c);
    return r ? int(r->cellMetrics[Advance]) + r->cellMetrics[Spacing] : 0;
}
HGLOBAL NextChar(HGLOBAL c) {
    LockedBlock<CharAttrRecord> r(c);
    return r ? r->next : 0;
}
void SetNextChar(HGLOBAL c, HGLOBAL next) {
    LockedBlock<CharAttrRecord> r(c);
    if (r)
        r->next = next;
}

HGLOBAL FirstChar(HGLOBAL line) {
    LockedBlock<ObjectRecord> o(line);
    return o ? o->firstChar : 0;
}

// The characters of a line in order; a broken link ends the walk, and a loop ends it at the
// length no line reaches.
std::vector<HGLOBAL> Chars(HGLOBAL line) {
    std::vector<HGLOBAL> out;
    for (HGLOBAL h = FirstChar(line); h && out.size() < kMaxLineChars;) {
        LockedBlock<CharAttrRecord> c(h);
        if (!c)
            break;
        out.push_back(h);
        h = c->next;
    }
    return out;
}

bool LineHasChar(HGLOBAL line, HGLOBAL character) {
    size_t n = 0;
    for (HGLOBAL h = FirstChar(line); h && n < kMaxLineChars; n++) {
        if (h == character)
            return true;
        h = NextChar(h);
    }
    return false;
}

// Counted from 0 at the head; -1 means the object is not on the current page, which is how
// TypedLineAlive notices a lost line.
int ChainPosition(HGLOBAL object) {
    int p = 0;
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = CurrentPage.objectHead; h && seen.insert(h).second; p++) {
        if (h == object)
            return p;
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            break;
        h = o->next;
    }
    return -1;
}

// The typed line may have gone by a way that did not end typing (an undo): then none is typed.
bool TypedLineAlive() {
    if (!TypedLine)
        return false;
    if (ChainPosition(TypedLine) < 0) {
        TypedLine = 0;
        CharBeforeCaret = 0;
        return false;
    }
    // The line may survive while the character at the caret does not. The caret handle then moves
    // to the last character, or to 0 on an empty line; CaretX is not changed here.
    if (CharBeforeCaret && !LineHasChar(TypedLine, CharBeforeCaret)) {
        const std::vector<HGLOBAL> chars = Chars(TypedLine);
        CharBeforeCaret = chars.empty() ? 0 : chars.back();
    }
    return true;
}

// A copy of the current format with the code given; the copy owns no sounds.
CharAttrRecord FormatCopy(uint16_t code) {
    CharAttrRecord c;
    std::memcpy(&c, &CurrentCharFormat, sizeof c);
    // The byte copy would otherwise share its sound names with CurrentCharFormat, and they must
    // have one owner.
    ClearEffectSetSoundNames(&c.effects);
    c.charCode = code;
    c.next = 0;
    return c;
}

int LetterAAscent(bool recordMeasure) {
    CharAttrRecord a = FormatCopy('A');
    if (recordMeasure)
        MeasureCharRecord(&a);
    else
        MeasureCharCell(0, &a);
    return a.cellMetrics[Ascent];
}

int PageWidth() {
    return PageSize.cx;
}
int PageHeight() {
    return PageSize.cy;
}

void MarkPageChanged() {
    PageModified = 1;
    CanvasSnapshotValid = 0;
}

// The trail bytes of the double-byte code pages; a byte outside them cannot end a character.
bool IsTrailByte(unsigned byte) {
    // The answer follows the system's ANSI code page. On a single-byte one it is false for each
    // value, so no pair is ever formed.
    switch (GetACP()) {
    case 932:
        return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
    case 936:
        return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
    case 949:
        return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A) ||
               (byte >= 0x81 && byte <= 0xFE);
    case 950:
        return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE);
    default:
        return false;
    }
}

// Takes the emptied typed line off the page.
void RemoveEmptyTypedLine(HGLOBAL line) {
    CharBeforeCaret = 0;
    // The hot object is let go first, so that HotObject does not keep the handle of a line that
    // has left the page.
    if (line == HotObject)
        ClearHotObject();
    RemoveObjectFromChain(line);
    TypedLine = 0;
}

// The step that lets Undo put back the line whose last character goes.
void RecordLastCharRemoval(HGLOBAL line) {
    const int p = ChainPosition(line);
    if (p < 0)
        return;
    // Has to run while the character is still linked, because the step holds a duplicate of the
    // line as it is now. Both halves of the step carry the same page and chain position.
    if (UndoRecord *step = RecordUndoStep(5, CurrentPageNumber, p, 0, 4, CurrentPageNumber, p, 0))
        step->undo.heldHandle = DuplicateObjectRecord(line);
}

// Unlinks the character from the line, frees it and sets the line's metrics again.
void RemoveCharFromLine(HGLOBAL line, HGLOBAL c) {
    // Both neighbours are read before anything is unlinked, since the record is gone after
    // GlobalFree.
    HGLOBAL previous = FindPrevChar(line, c);
    HGLOBAL next = NextChar(c);
    {
        LockedBlock<ObjectRecord> o(line);
        if (!o)
            return;
        if (previous)
            SetNextChar(previous, next);
        else
            o->firstChar = next;
        // Adjusting the width by the neighbours' spacings goes wrong when they differ: the
        // line is measured again.
        RecalcTextLineMetrics(o.get());
    }
    {
        // The sounds go before the record that names them, and the inner block ends the lock
        // before the handle is freed.
        LockedBlock<CharAttrRecord> r(c);
        if (r)
            FreeCharAttrSounds(r.get());
    }
    GlobalFree(c);
}

} // namespace

// ---- The caret -------------------------------------------------------------------------------

void CreateTextCaret() {
    // TextCaretState is 0 without a caret, 1 when it exists but is hidden and 2 when it is shown.
    // The height follows the current format: a letter A with ascent 40 gives a caret of 36.
    const int h = static_cast<int>(0.9 * LetterAAscent(false));
    if (TextCaretState != 0 && CaretHeight == h) {
        ShowTextCaret();
        return;
    }
    if (TextCaretState != 0) {
        if (TextCaretState == 2)
            HideCaret(EditCanvasWindow);
        DestroyCaret();
    }
    // The lower limit of 9 also keeps ShowTextCaret from finding a height below 1 and calling back
    // here.
    CaretHeight = std::max(h, 9);
    if (EditCanvasWindow)
        CreateCaret(EditCanvasWindow, 0, 3, CaretHeight);
    // Must be set before ShowTextCaret, which would otherwise see state 0 and create the caret
    // again without end.
    TextCaretState = 1;
    ShowTextCaret();
}

void ShowTextCaret() {
    if (TextCaretState == 0 || CaretHeight < 1) {
        CreateTextCaret(); // shows it
        return;
    }
    // The system places a caret by its top left corner, so the height is taken off the baseline.
    SetCaretPos(CaretX, CaretBaseline - CaretHeight);
    // Windows counts calls of HideCaret, and each needs its own ShowCaret. The state keeps the two
    // paired, so a caret already shown is only moved.
    if (TextCaretState == 1)
        ShowCaret(EditCanvasWindow);
    TextCaretState = 2;
    TextTypingActive = 1;
}

void HideTextCaret() {
    if (TextCaretState != 2)
        return;
    HideCaret(EditCanvasWindow);
    TextCaretState = 1;
}

void EndTextEdit() {
    if (TextCaretState != 0) {
        if (TextCaretState == 2)
            HideCaret(EditCanvasWindow);
        DestroyCaret();
        TextCaretState = 0;
    }
    TypedLine = 0;
    CharBeforeCaret = 0;
    TextTypingActive = 0;
    // A lead byte typed before must not pair with a character typed elsewhere.
    PendingLeadByte = 0;
}

void RecalcCaretX() {
    if (!TypedLineAlive())
        return;
    // With x 50 and steps of 12 and 10, a caret behind the second character stands at 72. With
    // CharBeforeCaret 0 it stands at the line's x.
    LockedBlock<ObjectRecord> o(TypedLine);
    long x = o->x;
    if (CharBeforeCaret)
        for (HGLOBAL c : Chars(TypedLine)) {
            x += Step(c);
            if (c == CharBeforeCaret)
                break;
        }
    CaretX = static_cast<int>(x);
}

void PlaceCaretInLine(HWND canvas, HGLOBAL line, int x) {
    if (!line)
        return;
    // A click close to the caret leaves it at the same character and keeps the format chosen for
    // typing. With CaretHeight 36 that means at most 8 pixels away.
    if (line == TypedLine && TypedLineAlive() && std::abs(x - CaretX) < CaretHeight / 4) {
        RealignTextLine(canvas, line);
        RecalcCaretX();
        return;
    }
    // The caret is about to move, and a waiting lead byte must not pair with a character typed at
    // the new place.
    PendingLeadByte = 0;
    {
        LockedBlock<ObjectRecord> o(line);
        if (!o)
            return;
        // The line being typed in does not stay marked as selected as well.
        if (o->flags & ObjectSelected) {
            o->flags = static_cast<uint16_t>(o->flags & ~ObjectSelected);
            InvalidateObjectArea(canvas, o.get());
        }
    }
    const std::vector<HGLOBAL> chars = Chars(line);
    long pos = 0;
    int lineY = 0;
    {
        LockedBlock<ObjectRecord> o(line);
        pos = o->x;
        lineY = o->y;
    }
    HGLOBAL hit = 0;
    size_t hitIndex = 0;
    for (size_t i = 0; i < chars.size(); i++) {
        if (i > 0)
            pos += Step(chars[i - 1]);
        // The first cell whose right end reaches x is the hit, so a click left of the line hits
        // its first character.
        if (x <= pos + Metric(chars[i], CellWidth)) {
            hit = chars[i];
            hitIndex = i;
            break;
        }
    }
    TypedLine = line;
    CaretBaseline = lineY;
    HGLOBAL formatFrom = 0;
    if (hit) {
        // The middle of the advance decides the side. For a character at 100 with advance 20, x
        // 108 puts the caret before it at 100 and x 112 puts it behind.
        if (x > pos + Metric(hit, Advance) / 2) {
            CaretX = static_cast<int>(pos + Step(hit));
            CharBeforeCaret = hit;
        } else {
            CaretX = static_cast<int>(pos);
            CharBeforeCaret = hitIndex > 0 ? chars[hitIndex - 1] : 0;
        }
        formatFrom = hitIndex + 1 < chars.size() ? chars[hitIndex + 1] : hit;
    } else if (!chars.empty()) {
        // After a walk without a hit pos is the start of the last character, so one more step
        // leads to the line's end.
        CaretX = static_cast<int>(pos + Step(chars.back()));
        CharBeforeCaret = chars.back();
        formatFrom = chars.back();
    } else {
        CaretX = static_cast<int>(pos);
        CharBeforeCaret = 0;
    }
    if (formatFrom)
        TakeFormatFromChar(line, formatFrom, &CurrentCharFormat);
    CreateTextCaret();
}

// ---- Typing ----------------------------------------------------------------------------------

void HandleTypedChar(int character) {
    // The order of the tests matters: a whole character first, then the trail of a waiting lead
    // byte, and only then a new lead byte.
    unsigned code = static_cast<unsigned>(character) & 0xFFFF;
    if (WholeCharacterFlag) {
        WholeCharacterFlag = 0;
    } else if (PendingLeadByte) {
        const unsigned lead = PendingLeadByte;
        PendingLeadByte = 0;
        // A byte that can end a character is taken as a trail even when it could also be a lead
        // byte. One that fits neither role is typed by itself, and the waiting lead byte is
        // dropped.
        if (code <= 0xFF && IsTrailByte(code)) {
            code = (lead + code) & 0xFFFF;
        } else if (code < 0xFF00 && IsDBCSLeadByte(static_cast<BYTE>(code))) {
            // A lone lead byte is dropped; the new one waits for its trail.
            PendingLeadByte = static_cast<uint16_t>(code << 8);
            return;
        } else if (code >= 0xFF00) {
            code &= 0xFF;
        }
    } else if (code < 0xFF00 && IsDBCSLeadByte(static_cast<BYTE>(code))) {
        PendingLeadByte = static_cast<uint16_t>(code << 8);
        return;
    } else if (code >= 0xFF00) {
        code &= 0xFF;
    }
    HWND canvas = EditCanvasWindow;
    DrawHotObjectFrame(1);
    // Drawing straight into the window under a visible caret can leave traces of it, so it is
    // hidden until the character is done.
    HideTextCaret();
    // A character is accepted while the caret is still left of the page's right edge. Beyond it,
    // and for the other control codes, there is only a beep.
    if (code == 10 || code == 13)
        BreakLineAtCaret(canvas);
    else if (code == 8)
        DeleteCharBeforeCaret(canvas);
    else if (code >= 32 && CaretX < PageWidth())
        InsertCharAtCaret(canvas, static_cast<int>(code));
    else
        MessageBeep(MB_OK);
    ShowTextCaret();
}

void InsertCharAtCaret(HWND canvas, int code) {
    // The character is made first: when memory is short neither it nor a line appears.
    HGLOBAL c = AllocRecordBlock<CharAttrRecord>();
    if (!c)
        return;
    {
        // Locking is tried before a line is made or linked, so a failure here needs nothing but
        // the free.
        LockedBlock<CharAttrRecord> probe(c);
        if (!probe) {
            GlobalFree(c);
            return;
        }
    }
    if (!TypedLineAlive()) {
        HGLOBAL line = CreateObjectRecord(ObjectText);
        if (!line) {
            GlobalFree(c);
            return;
        }
        {
            LockedBlock<ObjectRecord> o(line);
            o->x = static_cast<int16_t>(CaretX);
            o->y = static_cast<int16_t>(CaretBaseline);
            // An unaligned line is anchored at its own start; an aligned one takes the panel's
            // anchor, which BreakLineAtCaret sets from the line before.
            o->anchorX = o->alignment ? TextPanelAnchorX : o->x;
        }
        // The kinds are those of RecordLastCharRemoval the other way round, with position 0, the
        // head of the chain.
        RecordUndoStep(4, CurrentPageNumber, 0, 0, 5, CurrentPageNumber, 0, 0);
        TypedLine = line;
        CharBeforeCaret = 0;
    }
    HGLOBAL line = TypedLine;
    {
        LockedBlock<CharAttrRecord> r(c);
        LockedBlock<ObjectRecord> o(line);
        // The format is copied first, and code, selected bit and link are set over it. Measuring
        // comes last because the metrics depend on both format and code.
        ApplyCharFormatToNewChar(o.get(), r.get(), &CurrentCharFormat);
        r->charCode = static_cast<uint16_t>(code);
        r->charFlags = static_cast<uint16_t>(r->charFlags & ~1u);
        r->next = 0;
        if (code == ' ')
            SpaceTyped = 1;
        MeasureCharRecord(r.get());
    }
    // Read before the chain changes. The new character is linked to its successor first and to its
    // predecessor after that.
    HGLOBAL next = CharBeforeCaret ? NextChar(CharBeforeCaret) : FirstChar(line);
    HGLOBAL previous = CharBeforeCaret;
    SetNextChar(c, next);
    int advance = 0, spacing = 0, overhang = 0, cell = 0, ascent = 0, descent = 0, y = 0;
    {
        LockedBlock<CharAttrRecord> r(c);
        advance = r->cellMetrics[Advance];
        spacing = r->cellMetrics[Spacing];
        overhang = r->cellMetrics[Overhang];
        cell = r->cellMetrics[CellWidth];
        ascent = r->cellMetrics[Ascent];
        descent = r->cellMetrics[Descent];
    }
    {
        LockedBlock<ObjectRecord> o(line);
        if (previous)
            SetNextChar(previous, c);
        else
            o->firstChar = c;
        // Appending to a character of advance 10 and spacing 2 one of advance 12 and spacing 3
        // gives 10 + 12 + 2 = 24. The old last spacing now counts and the new one does not. Before
        // a successor the new character's own spacing is added instead.
        int width = o->width + advance;
        // Height and descent can only grow here, so comparing with the new character is enough.
        // Removing one needs a full measurement.
        o->height = static_cast<int16_t>(std::max<int>(o->height, ascent));
        o->descent = static_cast<int16_t>(std::max<int>(o->descent, descent));
        y = o->y;
        if (overhang > 0) {
            RECT r{CaretX - 3 * overhang, y - o->height, CaretX + cell, y + o->descent};
            AddDirtyRect(canvas, &r, 0);
        }
        // The width leaves out the last character's spacing.
        if (next)
            width += spacing;
        else if (previous)
            width += Metric(previous, Spacing);
        o->width = static_cast<int16_t>(width);
    }
    CharBeforeCaret = c;
    if (next) {
        LockedBlock<ObjectRecord> o(line);
        // CaretX is still the place where the new character begins, so the area covers it and the
        // text pushed to the right.
        InvalidateTextFromChar(canvas, o.get(), next, CaretX);
    } else if (canvas) {
        HDC dc = GetDC(canvas);
        LockedBlock<CharAttrRecord> r(c);
        // At the line's end nothing else moves, so the character is drawn into the window at once.
        RenderTextChar(dc, r.get(), CaretX, y, 0);
        ReleaseDC(canvas, dc);
    }
    CaretX += advance + spacing;
    // Only a warning: this character is in the line, and HandleTypedChar refuses the next one.
    if (CaretX >= PageWidth())
        MessageBeep(MB_OK);
    MarkPageChanged();
}

int EnterLineStep() {
    const int a = LetterAAscent(true);
    // The spacing is a signed 16-bit number, and its two extremes mean a factor instead of a
    // distance. With ascent 20 the step is 28 for -32767, 56 for 32767 and 25 for a spacing of 5.
    const int s = static_cast<int16_t>(CurrentPage.lineSpacing);
    if (s == -32767)
        return static_cast<int>(a * 1.4 + 0.5);
    if (s == 32767)
        return static_cast<int>(a * 2.8 + 0.5);
    return a + s;
}

void BreakLineAtCaret(HWND canvas) {
    // GDI takes a negative lfHeight as a character height. With page height 600 and lfHeight -40,
    // Enter is refused once the baseline is below 560.
    if (CaretBaseline > PageHeight() + CurrentCharFormat.format.font.lfHeight) {
        MessageBeep(MB_OK);
        return;
    }
    const int step = EnterLineStep();
    const int16_t s = static_cast<int16_t>(CurrentPage.lineSpacing);
    // Three cases follow. Inside the line it is cut in two, at its end typing leaves it, and at
    // its start the whole line moves down. With no typed line only the caret moves.
    if (TypedLineAlive()) {
        HGLOBAL line = TypedLine;
        HGLOBAL after = CharBeforeCaret ? NextChar(CharBeforeCaret) : FirstChar(line);
        if (CharBeforeCaret && after) {
            // Marked while the line still has its full width; after the cut its rectangle no
            // longer covers the part that moves.
            InvalidateObjectHandle(canvas, line);
            SetNextChar(CharBeforeCaret, 0);
            {
                LockedBlock<ObjectRecord> o(line);
                RecalcTextLineMetrics(o.get());
            }
            RealignTextLine(canvas, line);
            HGLOBAL cut = CloneObjectAtHead(line);
            if (!cut) {
                // Memory is short: the line stays whole.
                SetNextChar(CharBeforeCaret, after);
                LockedBlock<ObjectRecord> o(line);
                RecalcTextLineMetrics(o.get());
                RealignTextLine(canvas, line);
                return;
            }
            {
                LockedBlock<ObjectRecord> o(cut);
                o->firstChar = after;
                o->reserved450 = s;
                o->y = static_cast<int16_t>(o->y + step);
                RecalcTextLineMetrics(o.get());
            }
            RealignTextLine(canvas, cut);
            InvalidateObjectHandle(canvas, cut);
            // Typing goes on at the start of the lower part. CaretX is read after RealignTextLine,
            // which may have moved that line around its anchor.
            TypedLine = cut;
            {
                LockedBlock<ObjectRecord> o(cut);
                CaretX = o->x;
            }
            CharBeforeCaret = 0;
        } else if (CharBeforeCaret) {
            RealignTextLine(canvas, line);
            LockedBlock<ObjectRecord> o(line);
            o->reserved450 = s;
            CaretX = o->x;
            // The next typed character makes a new line, and these values let it line up with the
            // one just finished.
            TextPanelAlignment = o->alignment;
            TextPanelAnchorX = o->anchorX;
            TypedLine = 0;
            CharBeforeCaret = 0;
        } else {
            // Marked at the old place and, after the move, at the new one.
            InvalidateObjectHandle(canvas, line);
            {
                LockedBlock<ObjectRecord> o(line);
                o->reserved450 = s;
                o->y = static_cast<int16_t>(o->y + step);
            }
            RealignTextLine(canvas, line);
            InvalidateObjectHandle(canvas, line);
            LockedBlock<ObjectRecord> o(line);
            CaretX = o->x;
        }
        MarkPageChanged();
        CommitEditedPage(CurrentPageNumber);
    }
    CaretBaseline += step;
    if (CaretBaseline >= PageHeight())
        MessageBeep(MB_OK);
}

void DeleteCharBeforeCaret(HWND canvas) {
    if (TextCaretState == 0 || !TypedLineAlive() || !CharBeforeCaret)
        return;
    HGLOBAL line = TypedLine, c = CharBeforeCaret;
    const std::vector<HGLOBAL> chars = Chars(line);
    // The undo copy has to be taken while the character is still in the line. Only the removal
    // that empties a line is recorded here.
    if (chars.size() == 1)
        RecordLastCharRemoval(line);
    // Moved back first, so that the area marked below begins where the deleted character stood.
    CaretX -= Step(c);
    {
        LockedBlock<ObjectRecord> o(line);
        InvalidateTextFromChar(canvas, o.get(), c, CaretX);
    }
    // Looked up before the removal, because afterwards c can no longer be found in the chain.
    HGLOBAL previous = FindPrevChar(line, c);
    RemoveCharFromLine(line, c);
    CharBeforeCaret = previous;
    if (!FirstChar(line))
        RemoveEmptyTypedLine(line);
    MarkPageChanged();
}

void DeleteCharAfterCaret(HWND canvas) {
    if (TextCaretState == 0 || !TypedLineAlive())
        return;
    HideTextCaret();
    DrawHotObjectFrame(1);
    HGLOBAL line = TypedLine;
    // The caret itself stays where it is. Behind the last character c is 0 and nothing is removed.
    HGLOBAL c = CharBeforeCaret ? NextChar(CharBeforeCaret) : FirstChar(line);
    if (!CharBeforeCaret && Chars(line).size() == 1)
        RecordLastCharRemoval(line);
    if (c) {
        {
            LockedBlock<ObjectRecord> o(line);
            InvalidateTextFromChar(canvas, o.get(), c, CaretX);
        }
        RemoveCharFromLine(line, c);
    }
    if (!FirstChar(line))
        RemoveEmptyTypedLine(line);
    MarkPageChanged();
    if (canvas)
        UpdateWindow(canvas);
    ShowTextCaret();
    if (HotObject)
        DrawHotObjectFrame(2);
}

// ---- Line geometry ---------------------------------------------------------------------------

void InvalidateTextFromChar(HWND window, const ObjectRecord *line, HGLOBAL character, int x) {
    if (!line)
        return;
    RECT r;
    GetTextLineRect(line, &r);
    LockedBlock<CharAttrRecord> c(character);
    if (c) {
        const int overhang = c->cellMetrics[Overhang], cell = c->cellMetrics[CellWidth];
        const int advance = c->cellMetrics[Advance];
        if (line->firstChar) {
            // The area runs from the character to the line's end. With x 200, overhang 2 and a
            // following overhang of 1 the left edge is 200 - 6 - 1 = 193.
            r.left = x;
            if (overhang > 0)
                r.left -= 3 * overhang;
            const int nextOverhang = c->next ? Metric(c->next, Overhang) : 0;
            if (nextOverhang > 0)
                r.left -= nextOverhang;
        } else {
            r = RECT{x - overhang, line->y - c->cellMetrics[Ascent], x + cell,
                     line->y + c->cellMetrics[Descent]};
        }
        if (cell > advance)
            r.right += cell - advance;
    }
    // With a right edge of 300, cell width 15 and advance 12, the edge becomes 303 above and 306
    // here.
    r.right += 3;
    AddDirtyRect(window, &r, 0);
}

int RealignTextLine(HWND canvas, HGLOBAL handle) {
    LockedBlock<ObjectRecord> line(handle);
    if (!line)
        return 0;
    // Only the line's x changes, so a caller with the caret in this line has to work out CaretX
    // again. The result is 1 when the line moved; an alignment other than 1, 2 or 3 leaves it in
    // place.
    const int anchor = line->anchorX, width = line->width;
    const int overhang = GetFirstCharOverhang(line.get());
    int x;
    switch (line->alignment) {
    case 1:
        // The overhang is added because the line's rectangle starts that far left of x, so its
        // edge falls on the anchor.
        x = anchor + overhang;
        break;
    case 2:
        // With anchor 100, overhang 4 and width 40, x is 82. The text then spans 78 to 122, with
        // the anchor in the middle.
        x = anchor + (overhang - width) / 2;
        break;
    case 3:
        x = anchor - width;
        break;
    default:
        return 0;
    }
    if (x == line->x)
        return 0;
    InvalidateObjectArea(canvas, line.get());
    line->x = static_cast<int16_t>(x);
    InvalidateObjectArea(canvas, line.get());
    CanvasSnapshotValid = 0;
    return 1;
}

int GetFirstCharOverhang(const ObjectRecord *line) {
    if (!line || !line->firstChar)
        return 0;
    return Metric(line->firstChar, Overhang);
}

// ---- Character chains ------------------------------------------------------------------------

HGLOBAL CopyCharChain(HGLOBAL first) {
    return DuplicateCharChain(first);
}

HGLOBAL DeleteSelectedChars(HGLOBAL first) {
    // The first character may go as well, so the caller must store the returned head: from A, B, C
    // with A and B selected it is C, and 0 when none is left. The line is not measured again here.
    HGLOBAL head = first, previous = 0;
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = first; h && seen.insert(h).second;) {
        HGLOBAL next = 0;
        bool selected = false;
        {
            LockedBlock<CharAttrRecord> c(h);
            if (!c)
                break;
            // Read under the lock, since the record may be freed before the walk goes on.
            next = c->next;
            selected = (c->charFlags & 1) != 0;
            if (selected)
                FreeCharAttrSounds(c.get());
        }
        if (selected) {
            if (previous)
                SetNextChar(previous, next);
            else
                head = next;
            GlobalFree(h);
        } else {
            previous = h;
        }
        h = next;
    }
    return head;
}

HGLOBAL FindPrevChar(HGLOBAL line, HGLOBAL character) {
    // 0 stands both for the first character and for one that is not in the line.
    HGLOBAL previous = 0;
    for (HGLOBAL h : Chars(line)) {
        if (h == character)
            return previous;
        previous = h;
    }
    return 0;
}

void ApplyCharFormatToNewChar(ObjectRecord *line, CharAttrRecord *character, const CharAttrRecord *format) {
    if (!line || !character || !format)
        return;
    CopyCharFormat(character, format);
    CopyEffectSet(&line->effects, &character->effects);
    if (TextPanelLinkRecord)
        CopyLinkSet(&line->link, TextPanelLinkRecord);
    // Effects are kept on one side only. With drawMode 1 the line holds them and the character
    // goes back to defaults; otherwise the character holds them and the line's sounds are freed.
    if (line->drawMode != 1) {
        FreeEffectSetSounds(&line->effects);
    } else {
        FreeEffectSetSounds(&character->effects);
        InitEffectSetDefaults(&character->effects);
    }
}

void TakeFormatFromChar(HGLOBAL lineHandle, HGLOBAL character, CharAttrRecord *format) {
    LockedBlock<ObjectRecord> line(lineHandle);
    LockedBlock<CharAttrRecord> c(character);
    if (!line || !c || !format)
        return;
    CopyCharFormat(format, c.get());
    // The selected bit must not pass into the typing format.
    format->charFlags = static_cast<uint16_t>(format->charFlags & ~1u);
    if (&line->link != &FontPanelLinkSet) {
        CopyLinkSet(&FontPanelLinkSet, &line->link);
        // From here on ApplyCharFormatToNewChar gives typed lines the link copied from this line.
        TextPanelLinkRecord = &FontPanelLinkSet;
    }
    if (line->drawMode & 1) {
        TextPanelDrawMode = 1;
        // In whole-line mode the characters hold only default effects, so the line's own replace
        // those just copied.
        CopyEffectSet(&format->effects, &line->effects);
    } else {
        TextPanelDrawMode = 0;
    }
}
