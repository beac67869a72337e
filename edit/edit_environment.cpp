// The edit environment of a document: set up at start-up, reset before a document is opened
// or made, released when the main window goes; and the canvas's cursors.
#include <cstdio>

#include "core/document/doc_file.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/files/file_commands.h"
#include "core/files/image_file.h"
#include "core/settings/config.h"
#include "core/shell/draw_utils.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/user/cursor.h"
#include "playout/playout.h"
#include "render/surfaces.h"

// Sets up, resets and releases the state the editor works on, most of it globals shared with other
// modules. Start-up and reset both end in StartNewDocument, which rebuilds a one-page document
// from the program configuration. Reset and release both go through DiscardDocumentData first, so
// old data is dropped before anything replaces it.
HCURSOR CopyCursor = 0;
HCURSOR CrossCursor = 0;
HCURSOR CanvasCursor = 0;
int CanvasCursorShape = 0;

namespace {
HCURSOR g_arrowCursor = 0;
} // namespace

void LoadEditCursors() {
    CopyCursor = LoadCursorA(ProgramInstance, "CopyCursor");
    CrossCursor = LoadCursorA(ProgramInstance, "CrossCursor");
    g_arrowCursor = LoadCursorA(0, IDC_ARROW);
    CanvasCursor = g_arrowCursor;
    TextCaretState = 0;
}

void DestroyEditCursors() {
    for (HCURSOR *cursor : {&CopyCursor, &CrossCursor, &g_arrowCursor}) {
        if (*cursor)
            DestroyCursor(*cursor);
        *cursor = 0;
    }
    // CanvasCursor only borrows a handle, the arrow after loading, so it is cleared rather than
    // destroyed.
    CanvasCursor = 0;
}

void DropCanvasSnapshot() {
    FreeCanvasSnapshot();
    CanvasSnapshotValid = 0;
}

// Cursors load before StartNewDocument because ResetEditState takes the arrow from them. EditReady
// is set last and cleared first on release, so it is nonzero only while the environment is
// complete.
void InitEditEnvironment() {
    CreateSolidPatternBrushes();
    LoadEditCursors();
    InitImageKitAndFilters();
    InitDefaultDocumentPaths();
    StartNewDocument();
    EditReady = 1;
}

void FreeEditEnvironment() {
    EditReady = 0;
    DiscardDocumentData();
    DeleteSolidPatternBrushes();
    FreeDocumentPageLists();
    ResetPageStrip(); // the strip's page selection
    DestroyEditCursors();
}

void ResetDocument() {
    DiscardDocumentData();
    StartNewDocument();
}

void DiscardDocumentData() {
    SetCursor(LoadCursorA(0, IDC_WAIT));
    ClearWorkingPageAndList();
    DropCanvasSnapshot();
    FreeObjectListData(&ObjectClipboard);
    SetCursor(LoadCursorA(0, IDC_ARROW));
}

void StartNewDocument() {
    ResetDocumentToOnePage();
    ResetEditState();
    CurrentPage.background.path[0] = 0;
    ResetDocumentPlaySettings();
    ResetOnAirOptions();
    // The document's settings and default effects start as the configuration's, with
    // sounds of their own.
    FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
    // This assignment overwrites the whole struct, sound references included, so the old sounds
    // are freed before it and the configuration's are duplicated after it.
    DocumentSettings = ProgramConfig.document;
    CopyEffectSetSounds(&DocumentSettings.defaultPage.effects, &ProgramConfig.document.defaultPage.effects);
    // A path already set is kept; only an empty one gets the default, so folder C:\Shows gives
    // C:\Shows\DEFAULT.EDT.
    if (!DocumentPath[0])
        std::snprintf(DocumentPath, sizeof DocumentPath, "%s\\DEFAULT.EDT", GetDocumentEditFolder());
    SetMainWindowTitle(DocumentPath);
}

void ResetEditState() {
    // The fallback covers a reset while no arrow is loaded.
    CanvasCursor = g_arrowCursor ? g_arrowCursor : LoadCursorA(0, IDC_ARROW);
    PageModified = 0;
    DocumentModified = 0;
    CanvasSnapshotValid = 0;
    EnterCurrentPage(1);
}
