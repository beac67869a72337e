// The canvas's keyboard: every shortcut of the editor (there is no accelerator table), the
// number keys after Shift+Fn, the caret and nudge keys, and the routines only the keys use:
// fitting an object to the page, clearing effects, the two pastes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/doc_file.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/image_file.h"
#include "core/shell/folders.h"
#include "core/shell/main_menu.h"
#include "core/shell/main_window.h"
#include "core/shell/menu_commands.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "edit/selection_chain.h"
#include "media/media.h"
#include "output/output.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/system.h"
#include "platform/user/clipboard.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/surfaces.h"

// The alignment line that Tab chose last, as an x position on the page. It starts at 0, which
// normally matches no line, so the first Tab goes to alignLine1.
int TabPosition = 0;

namespace {

// Shift takes two bits of the modifier word. Tests accept either bit, and releasing the key clears
// both.
constexpr int kShiftBits = 3;
constexpr int kCtrlBit = 4;
constexpr int kAltBit = 8;

enum MetricWord { Ascent = 2, Advance = 4, Spacing = 5 };

// Pasted text beyond this is not read: a line holds far fewer characters than this and the
// page far fewer lines.
constexpr size_t kMaxPastedTextBytes = 64 * 1024;
// Longer character chains are taken as damaged.
constexpr int kMaxLineChars = 65536;

// Null in normal running. When set, it is asked before a command runs, gets the command's name and
// argument, and can hold the command back by returning false.
CanvasKeyCommandSpy g_spy = nullptr;

// Whether an outside command a key reaches may run (a test may keep it and record it).
bool Reach(const char *name, int argument = 0) {
    return !g_spy || g_spy(name, argument);
}

bool ShiftHeld() {
    return (CanvasModifierWord & kShiftBits) != 0;
}
bool CtrlHeld() {
    return (CanvasModifierWord & kCtrlBit) != 0;
}
bool AltHeld() {
    return (CanvasModifierWord & kAltBit) != 0;
}
// The distance of one arrow press in pixels, used both for nudging objects and for moving a caret
// that is not in a line.
int Step() {
    return ShiftHeld() ? 10 : 1;
}

HWND Canvas() {
    return EditCanvasWindow;
}

void RepaintCanvasNow(HWND canvas) {
    if (canvas)
        UpdateWindow(canvas);
}

// Must run while SelectionRect still holds the old bounds: callers that change the selection mark
// the area first, or the old frame would stay on screen.
void DirtySelectionRect() {
    AddDirtyRect(Canvas(), &SelectionRect, 0);
}

// ---- Characters of a line ------------------------------------------------------------------
int16_t Metric(HGLOBAL character, int word) {
    LockedBlock<CharAttrRecord> c(character);
    return c ? c->cellMetrics[word] : 0;
}
HGLOBAL NextChar(HGLOBAL character) {
    LockedBlock<CharAttrRecord> c(character);
    return c ? c->next : 0;
}
HGLOBAL FirstCharOf(HGLOBAL line) {
    LockedBlock<ObjectRecord> o(line);
    return o ? o->firstChar : 0;
}
// Characters are chained forwards, so finding the last one means walking the whole line. The walk
// stops after kMaxLineChars steps, which keeps a chain that loops back on itself from hanging the
// editor. An empty line gives 0.
HGLOBAL LastCharOf(HGLOBAL line) {
    HGLOBAL last = 0;
    HGLOBAL h = FirstCharOf(line);
    for (int n = 0; h && n < kMaxLineChars; n++) {
        last = h;
        h = NextChar(h);
    }
    return last;
}
// Typing continues in the format of the character the caret has just reached. If that character
// cannot be locked, the current format stays as it was.
void MakeFormatCurrent(HGLOBAL character) {
    LockedBlock<CharAttrRecord> c(character);
    if (c)
        CopyCharFormat(&CurrentCharFormat, c.get());
}
bool IsTextLine(HGLOBAL object) {
    return GetObjectKindOfHandle(object) == ObjectText;
}

// ---- The caret keys ------------------------------------------------------------------------
void RefreshCaretHeight(HGLOBAL character) {
    // -1 is no real height, so it marks the stored one as out of date before the caret is hidden
    // and shown again.
    if (CaretHeight != Metric(character, Ascent))
        CaretHeight = -1;
    HideTextCaret();
    ShowTextCaret();
}

// CharBeforeCaret is 0 at the start of the line, where the key does nothing. Otherwise the caret
// moves back by the passed character's advance plus spacing: with 20 and 2, an x of 122 becomes
// 100. When the first character is passed there is none before the caret any more, and the current
// format is kept.
void CaretLeft() {
    if (!CharBeforeCaret)
        return;
    HGLOBAL passed = CharBeforeCaret;
    CaretX -= Metric(passed, Advance) + Metric(passed, Spacing);
    CharBeforeCaret = FindPrevChar(TypedLine, passed);
    if (CharBeforeCaret)
        MakeFormatCurrent(CharBeforeCaret);
    RefreshCaretHeight(passed);
}

void CaretRight() {
    // With no character before the caret, the next one is the line's first. At the end of the
    // line, or in an empty line, there is none and the caret stays.
    HGLOBAL next = CharBeforeCaret ? NextChar(CharBeforeCaret) : FirstCharOf(TypedLine);
    if (!next)
        return;
    CaretX += Metric(next, Advance) + Metric(next, Spacing);
    CharBeforeCaret = next;
    MakeFormatCurrent(next);
    RefreshCaretHeight(next);
}

void PlaceFreeCaret() {
    // CaretBaseline is the lower end of the caret, while SetCaretPos wants its top: a baseline of
    // 200 with a height of 40 puts the caret at y 160.
    SetCaretPos(CaretX, CaretBaseline - CaretHeight);
}

// A command an arrow runs with Ctrl or Alt held, by its name for the test spy.
struct ArrowCommand {
    const char *name;
    void (*run)();
};

// The Ctrl and Alt rows of an arrow (the first command of each pair for Left or Up); then, with
// objects selected, the nudge by the key's step. 1 when the key was taken.
bool RunSelectionArrow(HWND canvas, int direction, int dx, int dy, const ArrowCommand (&ctrl)[2],
                       const ArrowCommand (&alt)[2]) {
    // Ctrl wins when both Ctrl and Alt are held. With either of them held the key counts as taken
    // even if the spy keeps the command back, so it never falls through to a nudge.
    const ArrowCommand *pair = CtrlHeld() ? ctrl : AltHeld() ? alt : nullptr;
    if (pair) {
        const ArrowCommand &c = pair[direction < 0 ? 0 : 1];
        if (Reach(c.name))
            c.run();
        return true;
    }
    if (SelectionCount > 0) {
        // The hover frame is dealt with before the objects move, and the selection bounds are
        // recomputed afterwards, because SelectionRect would otherwise still describe the old
        // place.
        DrawHotObjectFrame(1);
        NudgeSelection(canvas, dx, dy);
        UpdateSelectionBounds();
        return true;
    }
    return false;
}

// Left and Right are offered in a fixed order: to the caret inside a typed line, then to the Ctrl
// and Alt commands, then to a nudge of the selection, and last to a caret standing free on the
// page. Resize mode blocks everything after the first. Direction is -1 for Left and 1 for Right,
// so Shift+Left nudges by -10.
void HorizontalKey(HWND canvas, int direction) {
    if (TextCaretState == 2 && TypedLine) {
        if (direction < 0)
            CaretLeft();
        else
            CaretRight();
        return;
    }
    if (ResizeMode)
        return;
    static const ArrowCommand ctrl[2] = {{"SelectNextObjectCommand", SelectNextObjectCommand},
                                         {"SelectPreviousObjectCommand", SelectPreviousObjectCommand}};
    static const ArrowCommand alt[2] = {{"MoveSelectionBackwardCommand", MoveSelectionBackwardCommand},
                                        {"MoveSelectionForwardCommand", MoveSelectionForwardCommand}};
    if (RunSelectionArrow(canvas, direction, direction * Step(), 0, ctrl, alt))
        return;
    if (TextCaretState == 2) {
        CaretX += direction * Step();
        PlaceFreeCaret();
    }
}

// The vertical twin of HorizontalKey, with the difference that a caret inside a typed line ignores
// the key, since the text is edited one line at a time. Screen y grows downwards, so Up passes a
// negative step.
void VerticalKey(HWND canvas, int direction) {
    if ((TextCaretState == 2 && TypedLine) || ResizeMode)
        return;
    static const ArrowCommand ctrl[2] = {{"SelectFrontObjectCommand", SelectFrontObjectCommand},
                                         {"SelectBackObjectCommand", SelectBackObjectCommand}};
    static const ArrowCommand alt[2] = {{"BringSelectionToFrontCommand", BringSelectionToFrontCommand},
                                        {"SendSelectionToBackCommand", SendSelectionToBackCommand}};
    if (RunSelectionArrow(canvas, direction, 0, direction * Step(), ctrl, alt))
        return;
    if (TextCaretState == 2) {
        CaretBaseline += direction * Step();
        PlaceFreeCaret();
    }
}

// Home and End also work before typing has begun: if the pointer is over a text line, the caret is
// first placed in that line. When there is no such line, or the placing leaves TypedLine empty,
// nothing happens.
void LineEndKey(HWND canvas, bool end) {
    if (!(TextCaretState != 0 && TypedLine)) {
        if (!HotObject || !IsTextLine(HotObject))
            return;
        PlaceCaretInLine(canvas, HotObject, CanvasPointerPos.x);
        if (!TypedLine)
            return;
    }
    // The line's geometry is copied out inside its own block, so the record is no longer locked
    // while the character helpers lock the line again.
    int x = 0, y = 0, width = 0;
    {
        LockedBlock<ObjectRecord> line(TypedLine);
        if (!line)
            return;
        x = line->x;
        y = line->y;
        width = line->width;
    }
    if (end) {
        HGLOBAL last = LastCharOf(TypedLine);
        // Past the last character the caret also clears that character's spacing: x 100, width 240
        // and spacing 2 give 342. An empty line adds nothing for spacing.
        CaretX = x + width + (last ? Metric(last, Spacing) : 0);
        CharBeforeCaret = last;
        if (last)
            MakeFormatCurrent(last);
    } else {
        CaretX = x;
        CaretBaseline = y;
        // At the start of the line nothing stands before the caret, so CharBeforeCaret becomes 0,
        // and newly typed text takes the format of the first character.
        CharBeforeCaret = 0;
        if (HGLOBAL first = FirstCharOf(TypedLine))
            MakeFormatCurrent(first);
    }
    ShowTextCaret();
}

// ---- Keys that run page, file and task commands ---------------------------------------------
void CtrlCommandClearingCtrl(const char *name, void (*command)()) {
    if (Reach(name))
        command();
    CanvasModifierWord &= ~kCtrlBit;
}

// The old clipboard list is freed before its handle is overwritten, since otherwise the objects
// copied earlier would be lost in memory.
void CopySelection() {
    if (Reach("FreeObjectListData"))
        FreeObjectListData(&ObjectClipboard);
    if (Reach("CopySelectedObjects"))
        ObjectClipboard = CopySelectedObjects(0);
}

void PrepareOrPlay(UINT id) {
    if (Reach(id == IDM_PREPARE ? "Prepare" : "Play"))
        PlayMenuCommand(MainWindow, id);
}

// Cycles through the page's three alignment lines. With lines at 100, 300 and 500, repeated
// presses give 100, 300, 500 and 100 again; from any other position the first line is chosen.
// Typing is ended before CaretX changes, so the caret reappears at the line and not inside the
// text it left.
void StepTabPosition(HWND canvas) {
    if (GetFocus() != canvas)
        return;
    const int lines[3] = {CurrentPage.alignLine1, CurrentPage.alignLine2, CurrentPage.alignLine3};
    if (TabPosition == lines[0])
        TabPosition = lines[1];
    else if (TabPosition == lines[1])
        TabPosition = lines[2];
    else
        TabPosition = lines[0];
    EndTextEdit();
    CaretX = TabPosition;
    ShowTextCaret();
}

void EscKey(HWND canvas) {
    // Esc releases the axis lock that F2 brought in and sets EscConsumed for code that asks
    // whether the key was used.
    AxisLockHorizontal = AxisLockVertical = 0;
    EscConsumed = 1;
    CanvasPaintBroken = 0;
    // The repaint is left to a 1 ms timer, so it happens after this key message has been handled.
    if (canvas)
        SetTimer(canvas, kCanvasRepaintTimer, 1, nullptr);
}

// ---- Clipboard text ------------------------------------------------------------------------
// Another program's text, typed as characters: a double-byte pair of the system code page
// goes in as one character, a line break (CR, LF or CR LF) as the typing's Enter; other
// control bytes and a lead byte without its trail byte are left out.
void TypePastedText(HWND canvas, const std::string &text) {
    // The caret is hidden once, just before the first character or line break goes in, and shown
    // again at the end. If nothing in the text can be typed, the caret is left alone.
    bool typed = false;
    for (size_t i = 0; i < text.size(); i++) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r' || byte == '\n') {
            // CR LF counts as one break, so "A", CR, LF, "B" gives two lines and not three. A lone
            // CR or a lone LF also gives one break.
            if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                i++;
            if (!typed)
                HideTextCaret();
            typed = true;
            if (Reach("BreakLineAtCaret"))
                BreakLineAtCaret(canvas);
            continue;
        }
        int code = 0;
        if (IsDBCSLeadByte(byte)) {
            // A lead byte at the very end has no partner, and nothing can follow it, so the loop
            // ends here.
            if (i + 1 >= text.size())
                break;
            WCHAR wide[2];
            // The pair is accepted only if it converts to exactly one wide character.
            if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &text[i], 2, wide, 2) != 1)
                continue; // the stray lead byte goes; the next byte is read on its own
            // The lead byte goes into the high half: the bytes 0x88 and 0x9F become the code
            // 0x889F. The extra step of i then passes over the trail byte.
            code = byte << 8 | static_cast<unsigned char>(text[i + 1]);
            i++;
        } else if (byte >= 0x20 && byte != 0x7F) {
            code = byte;
        } else {
            continue;
        }
        // A character at the right page edge would only beep.
        if (CaretX >= PageSize.cx)
            continue;
        if (!typed)
            HideTextCaret();
        typed = true;
        if (Reach("InsertCharAtCaret", code))
            InsertCharAtCaret(canvas, code);
    }
    if (typed)
        ShowTextCaret();
}

void PasteClipboardText(HWND canvas) {
    if (!OpenClipboard(canvas))
        return;
    // The handle stays the property of the clipboard, so it is locked and copied but never freed
    // here.
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        std::string copy;
        const size_t size = GlobalSize(data);
        if (const auto *bytes = static_cast<const char *>(GlobalLock(data))) {
            // The length is bounded three ways: by the terminating null, by the size of the memory
            // block and by kMaxPastedTextBytes. A block without a null is therefore not read past
            // its end.
            copy.assign(bytes, strnlen(bytes, std::min(size, kMaxPastedTextBytes)));
            GlobalUnlock(data);
        }
        TypePastedText(canvas, copy);
        PageModified = 1;
        CanvasSnapshotValid = 0;
    }
    CloseClipboard();
}

void PasteClipboardPicture(HWND canvas) {
    // A clipboard without a picture ends the paste here, before a temporary file has been made.
    KitBitmap picture{};
    if (L_CopyFromClipboard(canvas, &picture) != KIT_SUCCESS)
        return;
    // The picture goes through a file because image objects refer to their picture by path. The
    // name comes from MakeTempClipFileName, and the file format follows from its extension.
    char name[kPathBufferSize] = {};
    const bool named = MakeTempClipFileName(name) != 0;
    const bool saved = named && L_SaveBitmap(name, &picture, ImageFormatFromExtension(name),
                                             picture.bitsPerPixel, 2) == KIT_SUCCESS;
    L_FreeBitmap(&picture);
    if (!saved) {
        // MakeTempClipFileName has already created an empty file under this name, so a failed save
        // must delete it.
        if (named)
            DeleteFileA(name);
        return;
    }
    HGLOBAL object = CreateImageObjectFromFile(canvas, name);
    if (!object)
        return;
    PageModified = 1;
    CanvasSnapshotValid = 0;
    RECT r;
    GetObjectRectOfHandle(object, &r);
    // Object bounds include their last column and row, while InvalidateRect leaves out the right
    // and bottom edges. Without the extra pixel the object's last column and row would not be
    // repainted.
    r.right++;
    r.bottom++;
    if (canvas) {
        InvalidateRect(canvas, &r, FALSE);
        UpdateWindow(canvas);
    }
}

// ---- Effects ---------------------------------------------------------------------------------
void ClearEffectCodes(EffectSet *set) {
    FreeEffectSetSounds(set);
    set->in.code = 0;
    set->active.code = 0;
    set->out.code = 0;
}

} // namespace

void SetCanvasKeyCommandSpyForTests(CanvasKeyCommandSpy spy) {
    g_spy = spy;
}

// ---- Media -----------------------------------------------------------------------------------
int StopPageMedia() {
    StopAnimatedGifPlayers();
    if (PlayingFlag)
        return 1;
    if (CurrentMainPanel && CurrentMainPanel == PanelWindows[kPanelVideoWnd])
        StopVideoWndPreview();
    StopAllSounds(1);
    StopAllVideoObjects(CurrentPage.objectHead);
    return 0;
}

// ---- Key-down, key-up and the function keys --------------------------------------------------
void OnCanvasKeyDown(HWND canvas, int key) {
    StopPageMedia();
    // Every key leaves Resize mode.
    CancelResizeMode();
    if (HandleArrowKey(canvas, key))
        return;
    switch (key) {
    case VK_TAB:
        StepTabPosition(canvas);
        return;
    case VK_ESCAPE:
        EscKey(canvas);
        return;
    case VK_PRIOR:
        if (CtrlHeld()) {
            if (Reach("SelectPageInStrip", 1))
                SelectPageInStrip(1);
        } else if (Reach("PageStripSelectPrevious")) {
            PageStripSelectPrevious();
        }
        return;
    case VK_NEXT:
        if (CtrlHeld()) {
            if (Reach("SelectPageInStrip", GetPageCount()))
                SelectPageInStrip(GetPageCount());
        } else if (Reach("PageStripSelectNext")) {
            PageStripSelectNext();
        }
        return;
    case VK_END:
        HandleEndKey(canvas);
        return;
    case VK_HOME:
        HandleHomeKey(canvas);
        return;
    case VK_INSERT:
        // The spy is asked before the user is, so a test that holds the command back does not meet
        // the question about leaving Effect Mode.
        if (CtrlHeld() && Reach("PastePages", CurrentPageNumber) && ConfirmLeaveEffectMode())
            PastePages(CurrentPageNumber);
        return;
    case VK_DELETE:
        if (CtrlHeld()) {
            if (Reach("DeletePages"))
                DeletePages();
        } else if (SelectionCount > 0) {
            if (Reach("DeleteSelectedObjects"))
                DeleteSelectedObjects(canvas);
        } else if (Reach("DeleteCharAfterCaret")) {
            DeleteCharAfterCaret(canvas);
        }
        return;
    case VK_OEM_COMMA:
        // The same three punctuation keys align vertically here and horizontally in
        // HandleEditAltKey, so they are ignored while Alt is held.
        if (!AltHeld() && Reach("AlignSelectedTops"))
            AlignSelectedTops();
        return;
    case VK_OEM_PERIOD:
        if (!AltHeld() && Reach("AlignSelectedMiddles"))
            AlignSelectedMiddles();
        return;
    case VK_OEM_2:
        if (!AltHeld() && Reach("AlignSelectedBottoms"))
            AlignSelectedBottoms();
        return;
    default:
        if (key >= int(VK_F1) && key <= int(VK_F12))
            HandleFunctionKey(key);
        return;
    }
}

void OnCanvasKeyUp(int key) {
    if (key == VK_SHIFT)
        CanvasModifierWord &= ~kShiftBits;
    else if (key == VK_CONTROL)
        CanvasModifierWord &= ~kCtrlBit;
    else if (key == VK_MENU)
        CanvasModifierWord &= ~kAltBit;
    else if (key == VK_F2)
        AxisLockRequested = AxisLockHorizontal = AxisLockVertical = 0;
}

// Turns the key into a number from 1 to 12 and checks the modifiers in a fixed order: Ctrl opens
// the group command panel for that number, Shift arms the number keys, and without either the key
// runs its own command. F7, F8, F11 and F12 have none.
void HandleFunctionKey(int key) {
    const int n = key - int(VK_F1) + 1;
    if (n < 1 || n > 12)
        return;
    if (CtrlHeld()) {
        GroupCommandNumber = n;
        if (Reach("OpenGroupCommandPanel", n))
            OpenGroupCommandPanel();
        return;
    }
    if (ShiftHeld()) {
        // Remembers that Shift+Fn was pressed; n is between 1 and 12, so the array needs at least
        // 13 entries.
        NumberKeyMode[n] = 1;
        return;
    }
    switch (n) {
    case 1:
        if (Reach("ShowHelp"))
            ShowHelp(HH_HELP_CONTEXT, 1);
        break;
    case 2:
        AxisLockRequested = 1;
        break;
    case 3:
        if (Reach("HideObjectsCommand"))
            HideObjectsCommand();
        break;
    case 4:
        if (Reach("ShowAllObjectsCommand"))
            ShowAllObjectsCommand();
        break;
    case 5:
        if (Reach("LockObjectsCommand"))
            LockObjectsCommand();
        break;
    case 6:
        if (Reach("UnlockAllObjectsCommand"))
            UnlockAllObjectsCommand();
        break;
    case 9:
        PrepareOrPlay(IDM_PREPARE);
        break;
    case 10:
        PrepareOrPlay(IDM_PLAY);
        break;
    default:
        break;
    }
}

// ---- Number keys after Shift+Fn -----------------------------------------------------------
void ApplyGroupCommandKey(int mode, int character) {
    if (mode < 1 || mode > 12)
        return;
    const bool all = character == '-';
    int mask = 0;
    if (character >= '1' && character <= '9')
        mask = 1 << (character - '0');
    else if (character == '0')
        mask = 1024;
    else if (character == '`')
        mask = 1;
    else if (character == '=')
        mask = 0;
    else if (!all)
        return;
    GroupCommandNumber = mode;
    ForgetHotObject();
    DirtySelectionRect();
    // A single group is both the first and the last of its run, so both flags are set. The loop
    // for '-' sets them again for each group.
    GroupCommandFirstGroup = 1;
    GroupCommandLastGroup = 1;
    if (all) {
        // Top, Bottom, Up and Down have no meaning for every group at once.
        if (mode >= 7 && mode <= 10)
            return;
        for (int g = 0; g <= 10; g++) {
            // The command runs eleven times, with the masks 1, 2, 4 and so on up to 1024. The
            // first flag is set for bit 0 alone and the last flag for bit 10 alone, so
            // ApplyGroupCommand can tell where the run begins and ends.
            GroupCommandFirstGroup = g == 0;
            GroupCommandLastGroup = g == 10;
            if (Reach("ApplyGroupCommand", 1 << g))
                ApplyGroupCommand(static_cast<uint16_t>(1 << g));
        }
    } else if (Reach("ApplyGroupCommand", mask)) {
        ApplyGroupCommand(static_cast<uint16_t>(mask));
    }
    // Marked a second time because the command may have changed the selection: the first call
    // covered the old area, this one covers the new.
    DirtySelectionRect();
    CanvasSnapshotValid = 0;
    RepaintCanvasNow(Canvas());
    // A mouse move at the unchanged pointer position looks up the hover object again, which was
    // forgotten above.
    OnCanvasMouseMove(Canvas(), CanvasPointerPos.x, CanvasPointerPos.y);
}

// ---- Ctrl + letter -------------------------------------------------------------------------
void HandleEditCtrlKey(int code) {
    HWND canvas = Canvas();
    const bool shift = ShiftHeld();
    // Ctrl with a letter arrives as a control code, 1 for A to 26 for Z, so adding 64 gives back
    // the capital letter: 19 becomes 'S'. Shift does not change the code and is read from the
    // modifier word.
    switch (code + 64) {
    case 'A':
        if (shift) {
            if (Reach("AppendDefaultPage"))
                AppendDefaultPage();
            // CurrentPageNumber is read after the page has been appended, so the strip selects
            // whatever page is current by then.
            if (Reach("SelectPageInStrip", CurrentPageNumber))
                SelectPageInStrip(CurrentPageNumber);
        } else if (Reach("SelectAllCommand")) {
            SelectAllCommand();
        }
        break;
    case 'B':
        if (Reach("ChooseMenuBackgroundImage"))
            ChooseMenuBackgroundImage(MainWindow);
        break;
    case 'C':
        if (shift) {
            if (Reach("ShowImageSaveOptionDialog", 1))
                ShowImageSaveOptionDialog(1);
        } else {
            CopySelection();
        }
        break;
    case 'D':
        if (Reach("DeselectAllCommand"))
            DeselectAllCommand();
        break;
    case 'H':
        if (shift && Reach("ShowHtmlExportDialog"))
            ShowHtmlExportDialog();
        break;
    case 'I':
        if (shift) {
            if (Reach("InsertDefaultPage"))
                InsertDefaultPage();
            if (Reach("SelectPageInStrip", CurrentPageNumber))
                SelectPageInStrip(CurrentPageNumber);
        } else if (Reach("ToggleSelectionCommand")) {
            ToggleSelectionCommand();
        }
        break;
    case 'J':
        if (Reach("GotoPageByMenu", IDM_GOTO_PAGE))
            GotoPageByMenu(IDM_GOTO_PAGE);
        break;
    case 'N':
        DrawHotObjectFrame(1);
        CtrlCommandClearingCtrl("FileNewCommand", FileNewCommand);
        break;
    case 'O':
        DrawHotObjectFrame(1);
        CtrlCommandClearingCtrl("FileOpenCommand", FileOpenCommand);
        break;
    case 'P':
        if (Reach("ProgToolbarCommand", 4))
            ProgToolbarCommand(ToolbarWindow, 4);
        break;
    case 'R':
        // Typing and Resize mode exclude each other, so the typing flag is cleared and its button
        // redrawn before the mode is entered.
        if (TextTypingActive) {
            TextTypingActive = 0;
            RefreshTextToggleButton();
        }
        if (Reach("EnterResizeMode"))
            EnterResizeMode();
        break;
    case 'S':
        if (shift) {
            if (Reach("ActivateImageTask"))
                ActivateImageTask();
            if (Reach("ScanImagesToFiles"))
                ScanImagesToFiles(canvas);
        } else if (Reach("FileSaveCommand")) {
            FileSaveCommand();
        }
        break;
    case 'T':
        if (Reach("ToggleTextMode"))
            ToggleTextMode();
        break;
    case 'V':
        if (shift) {
            PasteFromClipboard(canvas);
        } else {
            PasteObjectClipboard(canvas);
        }
        break;
    case 'W':
        FitFirstSelectedToPage();
        break;
    case 'X':
        if (shift) {
            CtrlCommandClearingCtrl("ShowAsciiImportFreeDialog", ShowAsciiImportFreeDialog);
        } else {
            // Cutting copies first, because the objects no longer exist once they are deleted.
            CopySelection();
            if (Reach("DeleteSelectedObjects"))
                DeleteSelectedObjects(canvas);
        }
        break;
    case 'Y':
        if (shift)
            CtrlCommandClearingCtrl("ShowAsciiImportDialog", ShowAsciiImportDialog);
        else if (Reach("RedoStep"))
            RedoStep();
        break;
    case 'Z':
        if (shift)
            CtrlCommandClearingCtrl("ShowAsciiExportDialog", ShowAsciiExportDialog);
        else if (Reach("UndoStep"))
            UndoStep();
        break;
    default:
        break;
    }
}

// ---- Alt + key -----------------------------------------------------------------------------
namespace {

// Alt + Shift + letter: the task switches and panels; Alt + letter: commands.
struct AltLetter {
    char letter;
    const char *withShift; // null: nothing
    void (*shifted)();
    const char *withoutShift;
    void (*plain)();
};

void AutoMode() {
    SetPlayAdvanceMenu(MainWindow, 1);
}
void ManualMode() {
    SetPlayAdvanceMenu(MainWindow, 0);
}
void ExportImageFile() {
    ShowImageSaveOptionDialog(0);
}
// Asks for a redraw only if the page panel is not already the main panel, then opens the default
// properties on top of the page task.
void PageTaskWithDefaults() {
    ActivatePageTask(CurrentMainPanel != PanelWindows[kPanelPageWnd] ? 1 : 0);
    OpenDefaultPageProperties();
}
// The range flag is 0 when the play list is in use and 1 for a single document.
void OnAirTask() {
    ActivateOnAirTask(MultiFileMode ? 0 : 1);
}
void PageTaskQuiet() {
    ActivatePageTask(0);
}
void CopyPageToNextShown() {
    CopyPageToNext();
    SelectPageInStrip(CurrentPageNumber);
}
void GatherIntoPage() {
    GatherObjectsIntoArea(nullptr);
}
// The pages are cut only after the user has agreed to leave Effect Mode, where that applies.
void CutPages() {
    if (ConfirmLeaveEffectMode())
        CutPagesCommand();
}

// The functions take no arguments, so commands that need one are wrapped in the small functions
// above. Where both forms of a letter do the same, the row lists the command twice.
const AltLetter kAltLetters[] = {
    {'A', "ActivateAnimationTask", ActivateAnimationTask, "AutoMode", AutoMode},
    {'B', "ActivateBackgroundTask", ActivateBackgroundTask, "ShowImageSaveOptionDialog", ExportImageFile},
    {'C', "ActivateImageTask", ActivateImageTask, "CopyPagesCommand", CopyPagesCommand},
    {'D', "OpenDefaultPageProperties", PageTaskWithDefaults, nullptr, nullptr},
    {'E', "ActivateEffectTask", ActivateEffectTask, nullptr, nullptr},
    {'F', "ActivateTextTask", ActivateTextTask, nullptr, nullptr},
    {'G', "ShowLayerWnd", ShowLayerWnd, nullptr, nullptr},
    {'I', "ClearEffectsOfSelected", ClearEffectsOfSelected, "ClearEffectsOfSelected", ClearEffectsOfSelected},
    {'L', "ActivateOnAirTask", OnAirTask, nullptr, nullptr},
    {'M', "OpenPanelOfFirstSelected", OpenPanelOfFirstSelected, "ManualMode", ManualMode},
    {'N', "CopyPageToNext", CopyPageToNextShown, "CopyPageToNext", CopyPageToNextShown},
    {'O', "ShowGridWnd", ShowGridWnd, nullptr, nullptr},
    {'P', "ActivatePageTask", PageTaskQuiet, nullptr, nullptr},
    {'R', "RedrawCanvas", RedrawCanvas, "RedrawCanvas", RedrawCanvas},
    {'S', "ActivateShapeTask", ActivateShapeTask, "FileSaveAsCommand", FileSaveAsCommand},
    {'T', "ActivateTemplateTask", ActivateTemplateTask, nullptr, nullptr},
    {'V', "ActivateVideoTask", ActivateVideoTask, nullptr, nullptr},
    {'W', "GatherObjectsIntoArea", GatherIntoPage, "GatherObjectsIntoArea", GatherIntoPage},
    {'X', "CloseMainWindow", CloseMainWindow, "CloseMainWindow", CloseMainWindow},
};

} // namespace

void HandleEditAltKey(int key) {
    // Set here as well, so that the arrow handling below sees Alt as held. OnCanvasKeyUp clears
    // the bit when Alt is released.
    CanvasModifierWord |= kAltBit;
    HWND canvas = Canvas();
    if (HandleArrowKey(canvas, key))
        return;
    switch (key) {
    case VK_NEXT:
        if (Reach("CopyPageToNext"))
            CopyPageToNext();
        return;
    case VK_DELETE:
        if (Reach("CutPagesCommand"))
            CutPages();
        return;
    case VK_OEM_COMMA:
        if (Reach("AlignSelectedLefts"))
            AlignSelectedLefts();
        return;
    case VK_OEM_PERIOD:
        if (Reach("AlignSelectedCentres"))
            AlignSelectedCentres();
        return;
    case VK_OEM_2:
        if (Reach("AlignSelectedRights"))
            AlignSelectedRights();
        return;
    default:
        break;
    }
    if (key >= int(VK_F1) && key <= int(VK_F12)) {
        HandleFunctionKey(key);
        return;
    }
    for (const AltLetter &row : kAltLetters) {
        // The virtual key code of a letter is its capital ASCII code, so it can be compared
        // directly with the table's letter.
        if (row.letter != key)
            continue;
        const char *name = ShiftHeld() ? row.withShift : row.withoutShift;
        void (*command)() = ShiftHeld() ? row.shifted : row.plain;
        if (name && command && Reach(name))
            command();
        // Each letter has a single row, so the search ends here even if the row has no command for
        // this form.
        return;
    }
}

// ---- Arrows, Home and End ------------------------------------------------------------------
void HandleLeftKey(HWND canvas) {
    HorizontalKey(canvas, -1);
}
void HandleRightKey(HWND canvas) {
    HorizontalKey(canvas, 1);
}
void HandleUpKey(HWND canvas) {
    VerticalKey(canvas, -1);
}
void HandleDownKey(HWND canvas) {
    VerticalKey(canvas, 1);
}
// The four arrows, the same in both key tables (Alt reaches them held); 1 when key was one.
bool HandleArrowKey(HWND canvas, int key) {
    switch (key) {
    case VK_LEFT:
        HorizontalKey(canvas, -1);
        return true;
    case VK_RIGHT:
        HorizontalKey(canvas, 1);
        return true;
    case VK_UP:
        VerticalKey(canvas, -1);
        return true;
    case VK_DOWN:
        VerticalKey(canvas, 1);
        return true;
    default:
        return false;
    }
}
void HandleHomeKey(HWND canvas) {
    LineEndKey(canvas, false);
}
void HandleEndKey(HWND canvas) {
    LineEndKey(canvas, true);
}

// ---- What only the keys use ----------------------------------------------------------------
HGLOBAL FindPrevSelectedObject(HGLOBAL object) {
    HGLOBAL before = 0, last = 0;
    bool found = false;
    for (HGLOBAL h : CurrentChainObjects()) {
        if (h == object && !found) {
            found = true;
            // Taken before the object itself is examined below, so a selected object is never
            // returned as its own predecessor.
            before = last;
        }
        LockedBlock<ObjectRecord> o(h);
        if (o && IsVisible(*o) && (o->flags & ObjectSelected))
            last = h;
    }
    return object && found ? before : last;
}

// Stretches the first selected object over the whole page, whatever its proportions were. Typing
// and the hover object are ended first, since both depend on the bounds that are about to change.
void FitFirstSelectedToPage() {
    HGLOBAL first = FindFirstSelectedObject();
    if (!first)
        return;
    if (TextCaretState != 0)
        EndTextEdit();
    ForgetHotObject();
    // Inclusive: the object covers the page and not a pixel more.
    RECT page{0, 0, PageSize.cx - 1, PageSize.cy - 1};
    SetObjectBoundsOfHandle(first, &page);
    UpdateSelectionBounds();
    PageModified = 1;
    CanvasSnapshotValid = 0;
    if (HWND canvas = Canvas()) {
        InvalidateRect(canvas, nullptr, FALSE);
        UpdateWindow(canvas);
    }
}

void ClearEffectsOfSelected() {
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || !IsVisible(*o) || !(o->flags & ObjectSelected))
            continue;
        // Text drawn with bit 0 of drawMode clear also has its characters' own effects cleared;
        // with the bit set, the object's effect set alone is cleared.
        if (o->kind == ObjectText && !(o->drawMode & 1)) {
            HGLOBAL c = o->firstChar;
            for (int n = 0; c && n < kMaxLineChars; n++) {
                LockedBlock<CharAttrRecord> character(c);
                if (!character)
                    break;
                ClearEffectCodes(&character->effects);
                // The next handle is read while the character is still locked. The count limits
                // the walk if the chain is damaged.
                c = character->next;
            }
        }
        ClearEffectCodes(&o->effects);
        PageModified = 1;
    }
    UpdateSelectionBounds();
}

// Makes an image object of the picture's natural size, centred on the page, and returns its
// handle. It returns 0 for an empty or overlong path, an unreadable picture or an unusable size.
// The caller marks the page as changed and repaints.
HGLOBAL CreateImageObjectFromFile(HWND canvas, const char *path) {
    if (!path || !*path || std::strlen(path) >= kPathBufferSize)
        return 0;
    char found[kPathBufferSize] = {};
    std::snprintf(found, sizeof found, "%s", path);
    ImageRecord picture{};
    if (!LoadImageFile(canvas, found, &picture, ImageLookupPicture))
        return 0;
    // The picture is loaded just to learn its size, and the record is freed before the checks, so
    // the early return below has nothing to release.
    const int width = ImageRecordWidth(&picture);
    const int height = ImageRecordHeight(&picture);
    FreeImageRecord(&picture);
    // The object record keeps its size in 16-bit signed fields, so a side above 32767 could not be
    // stored.
    if (width < 1 || height < 1 || width > 32767 || height > 32767)
        return 0;
    HGLOBAL handle = CreateObjectRecord(ObjectImage);
    LockedBlock<ObjectRecord> o(handle);
    if (!o)
        return 0;
    InitImageObjectParams(&o->data.image);
    std::snprintf(o->data.image.fill.path, sizeof o->data.image.fill.path, "%s", found);
    o->width = static_cast<int16_t>(width);
    o->height = static_cast<int16_t>(height);
    o->x = static_cast<int16_t>((PageSize.cx - width) / 2);
    // An object's y is its lower edge, hence the added height. On a page of 720 by 480, a picture
    // of 200 by 100 gets x 260 and y 190 + 100 = 290.
    o->y = static_cast<int16_t>((PageSize.cy - height) / 2 + height);
    o->data.image.fill.cropLeft = 0;
    o->data.image.fill.cropTop = 0;
    // The crop covers the whole picture, from 0 to its full width and height.
    o->data.image.fill.cropRight = width;
    o->data.image.fill.cropBottom = height;
    return handle;
}

// Writes the path of a newly created empty file to out, which must hold kPathBufferSize bytes, and
// returns 1. On failure it returns 0 and out is an empty string. The caller then owns the file and
// deletes it if it is not used.
int MakeTempClipFileName(char *out) {
    if (!out)
        return 0;
    out[0] = 0;
    char folder[kPathBufferSize];
    // snprintf returns the length it needed, so a result not below the buffer size means the path
    // was cut off and must not be used.
    if (std::snprintf(folder, sizeof folder, "%s%s", GetProgramFolder(), "\\TempClip") >= int(sizeof folder))
        return 0;
    if (GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryA(folder, nullptr);
    // The picture file itself is made here, so no later paste can be given the same name.
    const UINT start = GetTickCount() & 0xFFFF;
    // The number starts at the low 16 bits of the tick count and wraps, so each of the 65536 names
    // is tried once: from FFFF the next is 0000.
    for (UINT n = 0; n < 0x10000; n++) {
        char name[kPathBufferSize];
        if (std::snprintf(name, sizeof name, "%s\\Img%04X.jpg", folder, (start + n) & 0xFFFF) >=
            int(sizeof name))
            return 0;
        // CREATE_NEW tests and creates in one step and fails if the file exists, so two callers
        // cannot both get the same name.
        HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES)
                return 0; // not taken, yet it cannot be made: the folder is not writable
            continue;
        }
        CloseHandle(file);
        std::snprintf(out, kPathBufferSize, "%s", name);
        return 1;
    }
    return 0;
}

void PasteObjectClipboard(HWND canvas) {
    DrawHotObjectFrame(1);
    // The old selection's area is marked before the objects are deselected, so their frames
    // disappear from the canvas. The bounds are then worked out again once the paste is done.
    DirtySelectionRect();
    DeselectAllObjects();
    if (Reach("PasteObjectList"))
        PasteObjectList(ObjectClipboard, 0, 0, 0, 1);
    UpdateSelectionBounds();
    CanvasModifierWord &= ~kCtrlBit;
    (void)canvas;
}

// Both formats are tried, so a clipboard that holds a picture and text adds both. A format that is
// not there is passed over without a message.
void PasteFromClipboard(HWND canvas) {
    PasteClipboardPicture(canvas);
    PasteClipboardText(canvas);
}
