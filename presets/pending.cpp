// Stand-ins for the preset libraries and galleries until they are built: their strips are
// registered and created in place and paint only their backgrounds.
#include "core/pending_panel.h"
#include "presets/presets.h"
#include <cstdio>
#include <cstring>
#include "core/config.h"
#include "core/doc_file_format.h"
#include "core/whole_file.h"

TAVIREX_PENDING_PANEL(CshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 146, 73, 583, 72)
TAVIREX_PENDING_PANEL(TshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 146, 73, 583, 72)
TAVIREX_PENDING_PANEL(PgtpWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 73, 729, 72)
TAVIREX_PENDING_PANEL(FshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(ClipWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(SshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(EshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(ImshWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(FontSubWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(OutAniWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(BshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(VshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(PgObjWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(ShapeTypeWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 739, 203, 268, 74)

// ---- Enabling and shrinking the strips -----------------------------------------------------
// No strip is ever enlarged yet.
void EnableCshdWnd(HWND, int) {}
void EnableTshdWnd(HWND, int) {}
int ClipWndExtended = 0;
void ShrinkClipWnd(HWND) {
    ClipWndExtended = 0;
}
int FshdWndExtended = 0;
void ShrinkFshdWnd(HWND) {
    FshdWndExtended = 0;
}
int CshdWndExtended = 0;
void ShrinkCshdWnd(HWND) {
    CshdWndExtended = 0;
}
int ImshWndExtended = 0;
void ShrinkImshWnd(HWND) {
    ImshWndExtended = 0;
}
int EshdWndExtended = 0;
void ShrinkEshdWnd(HWND) {
    EshdWndExtended = 0;
}
int SshdWndExtended = 0;
void ShrinkSshdWnd(HWND) {
    SshdWndExtended = 0;
}
int TshdWndExtended = 0;
void ShrinkTshdWnd(HWND) {
    TshdWndExtended = 0;
}
int BshdWndExtended = 0;
void ShrinkBshdWnd(HWND) {
    BshdWndExtended = 0;
}
int OutAniWndExtended = 0;
void ShrinkOutAniWnd(HWND) {
    OutAniWndExtended = 0;
}
int FontSubWndExtended = 0;
void ShrinkFontSubWnd(HWND) {
    FontSubWndExtended = 0;
}
int PgtpWndExtended = 0;
void ShrinkPgtpWnd(HWND) {
    PgtpWndExtended = 0;
}
int VshdWndExtended = 0;
void ShrinkVshdWnd(HWND) {
    VshdWndExtended = 0;
}

// ---- What the file commands call -----------------------------------------------------------
int MakeUntitledEditFileName(char *path, const char *extension) {
    for (int n = 1;; n++) {
        char name[256];
        std::snprintf(name, sizeof name, "%s\\Untitled%d.%s", GetDocumentEditFolder(), n, extension);
        if (!PathExists(name)) {
            std::memcpy(path, name, sizeof name);
            break;
        }
    }
    std::memset(&OpenDocumentHeader, 0, sizeof OpenDocumentHeader);
    return 1;
}
