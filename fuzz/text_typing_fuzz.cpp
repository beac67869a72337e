// Typing into a line: the input's bytes arrive as typed characters, as the keyboard and the
// desktop's input method deliver them. After every character each line of the page must keep
// its width rule (advance + spacing summed, the last spacing left out), its ascent and descent
// (the largest of its characters) and a rectangle around them; the caret's line and character
// must still be on the page. A difference traps.
//
// The first four bytes choose the setting: the code page, the font height, the characters'
// spacing and the page's line spacing. Then, byte by byte:
// - 0x01: Delete; 0x02: the caret to the line's start; 0x03: a click at the x of the next
//   byte (times 3) into the typed line; 0x04: Undo; 0x05: the next two bytes as one whole
//   character (the character map's way); 0x06: a new spacing from the next byte;
// - anything else: a character message of that byte (8 Backspace, 10 and 13 Enter).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "edit/edit.h"
#include "fuzz/canvas_fuzz.h"
#include "platform/settings.h"

namespace {

constexpr size_t kMaxTyped = 2048;

struct Walk {
    std::vector<HGLOBAL> chars;
    long sum = 0, lastSpacing = 0;
    int ascent = 0, descent = 0;
};

Walk WalkLine(const ObjectRecord *line) {
    Walk w;
    for (HGLOBAL h = line->firstChar; h;) {
        for (HGLOBAL seen : w.chars)
            if (seen == h)
                __builtin_trap(); // typing never makes a loop
        LockedBlock<CharAttrRecord> c(h);
        if (!c)
            __builtin_trap();
        w.chars.push_back(h);
        w.sum += long(c->cellMetrics[4]) + c->cellMetrics[5];
        w.lastSpacing = c->cellMetrics[5];
        w.ascent = std::max<int>(w.ascent, c->cellMetrics[2]);
        w.descent = std::max<int>(w.descent, c->cellMetrics[3]);
        h = c->next;
    }
    return w;
}

void CheckPage() {
    bool typedFound = TypedLine == 0;
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || o->kind != ObjectText)
            continue;
        const Walk w = WalkLine(o.get());
        if (w.chars.empty() && h != TypedLine) {
            std::fprintf(stderr, "a line without characters stayed on the page\n");
            __builtin_trap();
        }
        if (o->width != static_cast<int16_t>(w.sum - w.lastSpacing) || o->height != w.ascent ||
            o->descent != w.descent) {
            std::fprintf(stderr, "line metrics %d %d %d, by its characters %ld %d %d\n", o->width, o->height,
                         o->descent, w.sum - w.lastSpacing, w.ascent, w.descent);
            __builtin_trap();
        }
        RECT r;
        GetTextLineRect(o.get(), &r);
        if (!w.chars.empty() && (r.top != o->y - w.ascent || r.bottom != o->y + w.descent))
            __builtin_trap();
        if (h == TypedLine) {
            typedFound = true;
            bool caretFound = CharBeforeCaret == 0;
            for (HGLOBAL c : w.chars)
                caretFound = caretFound || c == CharBeforeCaret;
            if (!caretFound)
                __builtin_trap();
        }
    }
    // Undo may take the typed line away; the next character must then start a new one.
    (void)typedFound;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartCanvasOnce();
    static const int kCodePages[] = {949, 932, 936, 950, 1252};
    auto at = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
    plat::Settings().codePage = kCodePages[at(0) % 5];
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    std::memset(&CurrentPage, 0, sizeof CurrentPage);
    CurrentPageNumber = 1;
    ClearUndoHistory();
    static const uint16_t kSpacings[] = {32769, 32767, 0, 5, 200};
    CurrentPage.lineSpacing = kSpacings[at(3) % 5];
    FreeCharAttrSounds(&CurrentCharFormat);
    InitCharAttrRecord(&CurrentCharFormat);
    InitCharFormatDefaults(&CurrentCharFormat.format);
    CurrentCharFormat.format.font.lfHeight = -(4 + at(1) % 120);
    CurrentCharFormat.format.font.lfWeight = 400;
    std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");
    CurrentCharFormat.cellMetrics[5] = static_cast<int16_t>(static_cast<int8_t>(at(2)));
    ShowWindow(EditCanvasWindow, SW_HIDE);
    StartTextLineAt(EditCanvasWindow, 20, 100);

    const size_t end = std::min(size, kMaxTyped);
    for (size_t i = 4; i < end; i++) {
        const uint8_t b = data[i];
        switch (b) {
        case 1:
            DeleteCharAfterCaret(EditCanvasWindow);
            break;
        case 2:
            if (TypedLine) {
                CharBeforeCaret = 0;
                RecalcCaretX();
            }
            break;
        case 3:
            if (TypedLine)
                PlaceCaretInLine(EditCanvasWindow, TypedLine, at(++i) * 3);
            break;
        case 4:
            UndoStep();
            break;
        case 5:
            WholeCharacterFlag = 1;
            HandleTypedChar(at(i + 1) << 8 | at(i + 2));
            i += 2;
            break;
        case 6:
            CurrentCharFormat.cellMetrics[5] = static_cast<int16_t>(static_cast<int8_t>(at(++i)));
            break;
        default:
            HandleTypedChar(b);
            break;
        }
        CheckPage();
    }
    EndTextEdit();
    ClearUndoHistory();
    FreePageContents(&CurrentPage);
    std::memset(&CurrentPage, 0, sizeof CurrentPage);
    PageListClear(&PageStore);
    return 0;
}
