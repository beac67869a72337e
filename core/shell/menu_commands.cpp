/*
 * Turns menu command ids into actions and carries out the play commands. RunMenuCommand looks the
 * id up in a table of id ranges, reports it to an optional test spy and calls the row's handler.
 * Play commands take a longer way: PlayMenuCommand runs them at once when the on-air panel is
 * current, and otherwise switches task and starts a timer on the main window, whose expiry leads
 * to RunPlayCommandNow. There a second table splits each command into a preparation and a play,
 * and the play depends on the preparation's success.
 */
#include "core/shell/menu_commands.h"

#include "core/shell/about_dialog.h"
#include "core/settings/config.h"
#include "core/document/doc_file.h"
#include "core/shell/main_menu.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/document/page_store.h"
#include "core/shell/tasks.h"
#include "core/document/undo.h"
#include "core/shell/window_classes.h"
#include "platform/user/message.h"

namespace {

// Null means nobody is listening, so both places that report test it first.
MenuCommandSpy g_spy = nullptr;

// The modifier word's bits the Edit commands set around the canvas' Ctrl dispatcher.
constexpr int kShiftBits = 3;
constexpr int kCtrlBit = 4;

// Menu items reuse the canvas' keyboard path by pretending that the modifier keys are held during
// the call. The codes are the ASCII control characters: 3 is Ctrl+C, 22 is Ctrl+V and 24 is
// Ctrl+X. With both constants bits is 4 | 3 = 7, which selects the clipboard variants. The bits
// are cleared afterwards whether or not they were set before.
void CtrlKeyCommand(int controlCode, int bits) {
    CanvasModifierWord |= bits;
    HandleEditCtrlKey(controlCode);
    CanvasModifierWord &= ~bits;
}

// The undo record is taken first because it needs the objects that the next call removes. With
// nothing selected the command acts on the text, like the Delete key in an editor.
void DeleteCommand() {
    if (SelectionCount > 0) {
        RecordSelectedObjectsDeletion();
        DeleteSelectedObjects(EditCanvasWindow);
    } else {
        DeleteCharAfterCaret(EditCanvasWindow);
    }
}

// Wraps statements in a lambda without captures, so a row can hold them where another holds a
// plain function such as PlayMenuCommand. The body may use window and id; the void casts quiet the
// warnings when it does not. Several statements are separated by semicolons, because a comma
// outside parentheses would split the macro's argument.
#define ON(body)                                                                                             \
    [](HWND window, UINT id) {                                                                               \
        (void)window, (void)id;                                                                              \
        body;                                                                                                \
    }

// A row covers the ids first to last, both included, and the earliest matching row wins, so ranges
// must not overlap. Rows with a real range pass the id on or subtract a base: IDM_VIEW_GRID_FIRST
// + 2 calls SetViewGridMenu with index 2. The text is only what the spy receives; it plays no part
// in choosing the handler and can differ from the function called, as in the two PreparePackage
// rows.
const MenuCommandEntry kMenuCommands[] = {
    // File
    {IDM_FILE_NEW, IDM_FILE_NEW, "FileNewCommand", ON(FileNewCommand())},
    {IDM_FILE_OPEN, IDM_FILE_OPEN, "FileOpenCommand", ON(FileOpenCommand())},
    {IDM_FILE_INSERT_BEFORE, IDM_FILE_INSERT_BEFORE, "FileInsertCommand", ON(FileInsertCommand())},
    {IDM_FILE_SAVE, IDM_FILE_SAVE, "FileSaveCommand", ON(FileSaveCommand())},
    {IDM_FILE_SAVE_AS, IDM_FILE_SAVE_AS, "FileSaveAsCommand", ON(FileSaveAsCommand())},
    {IDM_FILE_PRINT, IDM_FILE_PRINT, "ShowPrintPanel",
     ON(ShowPrintPanel(); SetPrintWndHover(PanelWindows[kPanelPrintWnd]);
        HandlePrintWndClick(PanelWindows[kPanelPrintWnd]))},
    {IDM_FILE_PREFERENCES, IDM_FILE_PREFERENCES, "PreferencesCommand", ON(PreferencesCommand())},
    {IDM_FILE_SET_PASSWORD, IDM_FILE_SET_PASSWORD, "SetPasswordCommand", ON(SetPasswordCommand())},
    {IDM_IMPORT_TEXT, IDM_IMPORT_TEXT, "ShowAsciiImportFreeDialog", ON(ShowAsciiImportFreeDialog())},
    {IDM_IMPORT_TEXT_TEMPLATE, IDM_IMPORT_TEXT_TEMPLATE, "ShowAsciiImportDialog",
     ON(ShowAsciiImportDialog())},
    {IDM_SCANNER_SELECT, IDM_SCANNER_SELECT, "L_TwainSelect", ON(L_TwainSelect(EditCanvasWindow))},
    {IDM_SCANNER_ACQUIRE, IDM_SCANNER_ACQUIRE, "ScanImagesToFiles",
     ON(ActivateImageTask(); ScanImagesToFiles(EditCanvasWindow))},
    {IDM_EXPORT_TEXT, IDM_EXPORT_TEXT, "ShowAsciiExportDialog", ON(ShowAsciiExportDialog())},
    {IDM_EXPORT_IMAGE, IDM_EXPORT_IMAGE, "ShowImageSaveOptionDialog", ON(ShowImageSaveOptionDialog(0))},
    {IDM_CREATE_AUTO_RUN, IDM_CREATE_AUTO_RUN, "PreparePackage", ON(CreateAutoRunPackageCommand())},
    {IDM_CREATE_HTML, IDM_CREATE_HTML, "ShowHtmlExportDialog", ON(ShowHtmlExportDialog())},
    {IDM_CREATE_SCREEN_SAVER, IDM_CREATE_SCREEN_SAVER, "PreparePackage",
     ON(CreateScreenSaverPackageCommand())},
    {IDM_COLLECT_RESOURCES, IDM_COLLECT_RESOURCES, "ShowCollectResourcesDialog",
     ON(ShowCollectResourcesDialog())},
    {IDM_RECENT_FILE_FIRST, IDM_RECENT_FILE_LAST, "OpenRecentFileCommand", ON(OpenRecentFileCommand(id))},
    {IDM_FILE_EXIT, IDM_FILE_EXIT, "CloseMainWindow", ON(CloseMainWindow())},
    // Edit
    {IDM_UNDO, IDM_UNDO, "UndoStep", ON(UndoStep())},
    {IDM_REDO, IDM_REDO, "RedoStep", ON(RedoStep())},
    {IDM_UNDO_ALL, IDM_UNDO_ALL, "UndoAllSteps", ON(UndoAllSteps())},
    {IDM_REDO_ALL, IDM_REDO_ALL, "RedoAllSteps", ON(RedoAllSteps())},
    {IDM_ALIGN_TOP, IDM_ALIGN_TOP, "AlignSelectedTops", ON(AlignSelectedTops())},
    {IDM_ALIGN_MIDDLE, IDM_ALIGN_MIDDLE, "AlignSelectedMiddles", ON(AlignSelectedMiddles())},
    {IDM_ALIGN_BOTTOM, IDM_ALIGN_BOTTOM, "AlignSelectedBottoms", ON(AlignSelectedBottoms())},
    {IDM_ALIGN_LEFT, IDM_ALIGN_LEFT, "AlignSelectedLefts", ON(AlignSelectedLefts())},
    {IDM_ALIGN_CENTRE, IDM_ALIGN_CENTRE, "AlignSelectedCentres", ON(AlignSelectedCentres())},
    {IDM_ALIGN_RIGHT, IDM_ALIGN_RIGHT, "AlignSelectedRights", ON(AlignSelectedRights())},
    {IDM_CUT, IDM_CUT, "HandleEditCtrlKey", ON(CtrlKeyCommand(24, kCtrlBit))},
    {IDM_COPY, IDM_COPY, "HandleEditCtrlKey", ON(CtrlKeyCommand(3, kCtrlBit))},
    {IDM_PASTE, IDM_PASTE, "HandleEditCtrlKey", ON(CtrlKeyCommand(22, kCtrlBit))},
    {IDM_DELETE, IDM_DELETE, "DeleteSelectedObjects", ON(DeleteCommand())},
    {IDM_COPY_TO_CLIPBOARD, IDM_COPY_TO_CLIPBOARD, "HandleEditCtrlKey",
     ON(CtrlKeyCommand(3, kCtrlBit | kShiftBits))},
    {IDM_PASTE_FROM_CLIPBOARD, IDM_PASTE_FROM_CLIPBOARD, "HandleEditCtrlKey",
     ON(CtrlKeyCommand(22, kCtrlBit | kShiftBits))},
    {IDM_SELECT_ALL, IDM_SELECT_ALL, "SelectAllCommand", ON(SelectAllCommand())},
    {IDM_DESELECT_ALL, IDM_DESELECT_ALL, "DeselectAllCommand", ON(DeselectAllCommand())},
    {IDM_TOGGLE_SELECTION, IDM_TOGGLE_SELECTION, "ToggleSelectionCommand", ON(ToggleSelectionCommand())},
    {IDM_RESIZE, IDM_RESIZE, "EnterResizeMode", ON(EnterResizeMode())},
    {IDM_TOGGLE_TEXT_MODE, IDM_TOGGLE_TEXT_MODE, "ToggleTextMode", ON(ToggleTextMode())},
    // View
    {IDM_VIEW_GRID_FIRST, IDM_VIEW_GRID_LAST, "SetViewGridMenu",
     ON(SetViewGridMenu(window, static_cast<int>(id - IDM_VIEW_GRID_FIRST)))},
    {IDM_ALIGN_LINE_FIRST, IDM_ALIGN_LINE_LAST, "SetAlignmentLineMenu",
     ON(SetAlignmentLineMenu(window, static_cast<int>(id - IDM_ALIGN_LINE_FIRST)))},
    {IDM_OBJECT_TYPE_FIRST, IDM_OBJECT_TYPE_LAST, "SetSelectObjectTypeMenu",
     ON(SetSelectObjectTypeMenu(window, static_cast<int>(id - IDM_OBJECT_TYPE_FIRST)))},
    {IDM_PAGE_MODE, IDM_PAGE_MODE, "ActivatePageTask", ON(ActivatePageTask(1))},
    {IDM_TEMPLATE_MODE, IDM_TEMPLATE_MODE, "ActivateTemplateTask", ON(ActivateTemplateTask())},
    {IDM_ANIMATION_MODE, IDM_ANIMATION_MODE, "ActivateAnimationTask", ON(ActivateAnimationTask())},
    {IDM_EFFECT_MODE, IDM_EFFECT_MODE, "ActivateEffectTask", ON(ActivateEffectTask())},
    {IDM_PLAY_MODE, IDM_PLAY_MODE, "ActivateOnAirTask", ON(ActivateOnAirTask(MultiFileMode ? 0 : 1))},
    {IDM_TEXT_MODE, IDM_TEXT_MODE, "ActivateTextTask", ON(ActivateTextTask())},
    {IDM_SHAPE_MODE, IDM_SHAPE_MODE, "ActivateShapeTask", ON(ActivateShapeTask())},
    {IDM_CLIPART_MODE, IDM_CLIPART_MODE, "ActivateImageTask", ON(ActivateImageTask())},
    {IDM_VIDEO_MODE, IDM_VIDEO_MODE, "ActivateVideoTask", ON(ActivateVideoTask())},
    {IDM_BACKGROUND_MODE, IDM_BACKGROUND_MODE, "ActivateBackgroundTask", ON(ActivateBackgroundTask())},
    {IDM_GROUP_MENU, IDM_GROUP_MENU, "ShowLayerWnd", ON(ShowLayerWnd())},
    {IDM_OPTION_MENU, IDM_OPTION_MENU, "ShowGridWnd", ON(ShowGridWnd())},
    {IDM_HIDE_OBJECTS, IDM_HIDE_OBJECTS, "HideObjectsCommand", ON(HideObjectsCommand())},
    {IDM_SHOW_ALL_OBJECTS, IDM_SHOW_ALL_OBJECTS, "ShowAllObjectsCommand", ON(ShowAllObjectsCommand())},
    {IDM_LOCK_OBJECTS, IDM_LOCK_OBJECTS, "LockObjectsCommand", ON(LockObjectsCommand())},
    {IDM_UNLOCK_ALL_OBJECTS, IDM_UNLOCK_ALL_OBJECTS, "UnlockAllObjectsCommand",
     ON(UnlockAllObjectsCommand())},
    // Group
    {IDM_GROUP_FIRST, IDM_GROUP_LAST, "OpenGroupCommandPanel",
     ON(GroupCommandNumber = static_cast<int>(id) - 381; OpenGroupCommandPanel())},
    // Page
    {IDM_PAGE_DEFAULTS, IDM_PAGE_DEFAULTS, "OpenDefaultPageProperties", ON(OpenDefaultPageProperties())},
    {IDM_PAGE_CUT, IDM_PAGE_CUT, "CutPagesCommand", ON(if (ConfirmLeaveEffectMode()) CutPagesCommand())},
    {IDM_PAGE_COPY, IDM_PAGE_COPY, "CopyPagesCommand", ON(CopyPagesCommand())},
    {IDM_PAGE_PASTE, IDM_PAGE_PASTE, "PastePages",
     ON(if (ConfirmLeaveEffectMode()) PastePages(CurrentPageNumber))},
    {IDM_PAGE_DELETE, IDM_PAGE_DELETE, "DeletePages", ON(if (ConfirmLeaveEffectMode()) DeletePages())},
    {IDM_PAGE_INSERT_DEFAULT, IDM_PAGE_INSERT_DEFAULT, "InsertDefaultPage",
     ON(InsertDefaultPage(); SelectPageInStrip(CurrentPageNumber))},
    {IDM_PAGE_COPY_TO_NEXT, IDM_PAGE_COPY_TO_NEXT, "CopyPageToNext",
     ON(CopyPageToNext(); SelectPageInStrip(CurrentPageNumber))},
    {IDM_PAGE_APPEND_DEFAULT, IDM_PAGE_APPEND_DEFAULT, "AppendDefaultPage",
     ON(AppendDefaultPage(); SelectPageInStrip(CurrentPageNumber))},
    {IDM_GOTO_FIRST, IDM_GOTO_FIRST, "GotoPageByMenu", ON(GotoPageByMenu(id))},
    {IDM_GOTO_LAST, IDM_GOTO_PAGE, "GotoPageByMenu", ON(GotoPageByMenu(id))}, // 505, 506
    // Play
    {IDM_PREPARE_AND_PLAY, IDM_MULTI_PREPARE_AND_PLAY, "PlayMenuCommand", PlayMenuCommand},
    {IDM_MANUAL_MODE, IDM_AUTO_MODE, "SetPlayAdvanceMenu",
     ON(SetPlayAdvanceMenu(window, static_cast<int>(id - IDM_MANUAL_MODE)))},
    // Help
    {IDM_HELP_CONTENTS, IDM_HELP_CONTENTS, "ShowHelp", ON(ShowHelp(HH_HELP_CONTEXT, 1))},
    {IDM_HELP_SHORTCUTS, IDM_HELP_SHORTCUTS, "ShowHelp", ON(ShowHelp(HH_HELP_CONTEXT, 2))},
    {IDM_ABOUT, IDM_ABOUT, "AboutDialogProc", ON(ShowAboutDialog(window))},
    {IDM_HELP_INDEX, IDM_HELP_INDEX, "ShowHelp", ON(ShowHelp(HH_DISPLAY_INDEX, 0))},
    {IDM_HELP_QUESTIONS, IDM_HELP_QUESTIONS, "ShowHelp", ON(ShowHelp(HELP_INDEX, 3))},
    {IDM_HELP_SEARCH, IDM_HELP_SEARCH, "ShowHelp", ON(ShowHelp(HH_DISPLAY_SEARCH, 1))},
};

#undef ON

// The two numbers are independent, so a row can prepare, play or do both: 603 has 1 and 0, 604 has
// 0 and 1, 607 has 2 and 2.
struct PlayCommand {
    UINT id;
    int prepare; // 0 none, 1 the document's play files, 2 the play list's
    int play;    // 0 none, 1 the document's dump, 2 the play list's entry
};

// 602 Prepare and Play, 603 Prepare, 604 Play, 605 MultiFile Prepare, 606 MultiFile Play,
// 607 MultiFile Prepare and Play.
const PlayCommand kPlayCommands[] = {
    {IDM_PREPARE_AND_PLAY, 1, 1}, {IDM_PREPARE, 1, 0},    {IDM_PLAY, 0, 1},
    {IDM_MULTI_PREPARE, 2, 0},    {IDM_MULTI_PLAY, 0, 2}, {IDM_MULTI_PREPARE_AND_PLAY, 2, 2},
};

} // namespace

// Searches the table from the top and returns a pointer into it, which stays valid for the whole
// run and must not be freed. An id outside all the ranges gives null.
const MenuCommandEntry *FindMenuCommand(UINT id) {
    for (const MenuCommandEntry &entry : kMenuCommands)
        if (id >= entry.first && id <= entry.last)
            return &entry;
    return nullptr;
}

void RunMenuCommand(HWND window, UINT id) {
    // Happens before the lookup, so even an unknown id ends the resize mode. The Resize command
    // itself is no exception: the mode is cancelled here and its handler then enters it afresh.
    CancelResizeMode();
    const MenuCommandEntry *entry = FindMenuCommand(id);
    if (!entry)
        return;
    // Reports before the handler runs, so the spy hears of a command even while its handler is
    // still busy, for example in a dialog.
    if (g_spy)
        g_spy(id, entry->name);
    entry->handler(window, id);
}

void PlayMenuCommand(HWND window, UINT id) {
    // The range check protects the subtraction below, which would otherwise give a timer id
    // outside those OnTimer accepts.
    if (id < IDM_PREPARE_AND_PLAY || id > IDM_MULTI_PREPARE_AND_PLAY)
        return;
    HWND onAir = PanelWindows[kPanelOnAirWnd];
    // Testing onAir first keeps an uncreated panel from matching a CurrentMainPanel that is 0 as
    // well.
    if (onAir && CurrentMainPanel == onAir) {
        RunPlayCommandNow(window, id);
        return;
    }
    ClickTaskButton(5);
    // The command waits 500 ms, so the messages of the task switch can be handled before the play
    // starts. Command 605 uses timer 1000 + 3 = 1003, which OnTimer maps back to 605. Choosing the
    // same command again within the delay restarts that timer, since SetTimer replaces a timer
    // with the same window and id, so it runs once.
    SetTimer(window, kFirstPlayTimer + (id - IDM_PREPARE_AND_PLAY), kPlayCommandDelayMs, nullptr);
}

// Reached directly from PlayMenuCommand or later from OnTimer. The window is not used, and an id
// without a row does nothing.
void RunPlayCommandNow(HWND, UINT id) {
    for (const PlayCommand &command : kPlayCommands) {
        if (command.id != id)
            continue;
        // A play command can thus be reported twice: as PlayMenuCommand when it is chosen and
        // under this name when it really runs.
        if (g_spy)
            g_spy(id, "RunPlayCommandNow");
        // A preparation that fails leaves the play out.
        int prepared = 1;
        // Since prepared starts at 1, a command without a preparation goes straight on: 604 skips
        // both calls here and plays the document's dump. For 605 PrepareMultiFilePlay runs, and
        // with play 0 nothing follows.
        if (command.prepare == 1)
            prepared = PreparePlayFiles();
        else if (command.prepare == 2)
            prepared = PrepareMultiFilePlay();
        if (!prepared)
            return;
        if (command.play == 1)
            PlayDocumentDump();
        else if (command.play == 2)
            PlayListEntryDump();
        // Ids occur once in the table, so the search ends with the first match.
        return;
    }
}

// Holds one spy at a time: a new one replaces the old, and null turns reporting off.
void SetMenuCommandSpyForTests(MenuCommandSpy spy) {
    g_spy = spy;
}
