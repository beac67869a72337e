/*
 * Registers the window classes and the named menu and dialog resources that the program's windows
 * are built from. Two parallel tables drive the panels: a public one with the class names and a
 * private one with the functions that register them. RegisterWindowClasses first sends the main,
 * canvas and play classes through one shared helper, then walks the function table in index order.
 * RegisterProgramResources is a separate step that hands over to the modules owning the menu and
 * the dialogs. Registration has to come before the first window of a class is created, because
 * creation looks the class up by name.
 */
#include "core/shell/window_classes.h"

#include "core/shell/about_dialog.h"
#include "core/settings/config.h"
#include "core/shell/main_menu.h"
#include "core/shell/main_window.h"
#include "core/files/page_range_dialog.h"
#include "core/files/password.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

// Entry i names the class that entry i of kPanelRegistrations registers, so a new panel goes into
// both tables at the same index and raises kPanelClassCount. The size is fixed, so a forgotten
// name still compiles and leaves a null pointer at the end.
const char *const kPanelRegistrationOrder[kPanelClassCount] = {
    "OAControlWnd", "ProgWnd",    "TaskWnd",      "PgifWnd",  "PageAttrWnd", "ClipWnd",   "PgtpWnd",
    "PgefWnd",      "FontWnd",    "FshdWnd",      "ShapeWnd", "SshdWnd",     "CshdWnd",   "EshdWnd",
    "ImshWnd",      "LayerWnd",   "GrupSubWnd",   "GridWnd",  "RBEditWnd",   "PageWnd",   "PgObjWnd",
    "ColorWnd",     "TxtureWnd",  "ImgeWnd",      "TrimWnd",  "EfftWnd",     "EdtmWnd",   "EspdWnd",
    "FontSubWnd",   "OutAniWnd",  "ShapeTypeWnd", "AnimWnd",  "TshdWnd",     "BevelWnd",  "OnAirWnd",
    "ImgAdjWnd",    "BkgrWnd",    "BshdWnd",      "FmapWnd",  "ObjAnimWnd",  "PgctWnd",   "VideoWnd",
    "VshdWnd",      "DeftWnd",    "BsndWnd",      "LinkWnd",  "PrintWnd",    "GifAdjWnd", "PrtPrevWnd",
    "GrupNavWnd",   "ObjListWnd",
};

namespace {

// The panels' registrations, in the order of kPanelRegistrationOrder.
void (*const kPanelRegistrations[kPanelClassCount])(HINSTANCE) = {
    RegisterOAControlWnd, RegisterProgWnd,    RegisterTaskWnd,   RegisterPgifWnd,    RegisterPageAttrWnd,
    RegisterClipWnd,      RegisterPgtpWnd,    RegisterPgefWnd,   RegisterFontWnd,    RegisterFshdWnd,
    RegisterShapeWnd,     RegisterSshdWnd,    RegisterCshdWnd,   RegisterEshdWnd,    RegisterImshWnd,
    RegisterLayerWnd,     RegisterGrupSubWnd, RegisterGridWnd,   RegisterRBEditWnd,  RegisterPageWnd,
    RegisterPgObjWnd,     RegisterColorWnd,   RegisterTxtureWnd, RegisterImgeWnd,    RegisterTrimWnd,
    RegisterEfftWnd,      RegisterEdtmWnd,    RegisterEspdWnd,   RegisterFontSubWnd, RegisterOutAniWnd,
    RegisterShapeTypeWnd, RegisterAnimWnd,    RegisterTshdWnd,   RegisterBevelWnd,   RegisterOnAirWnd,
    RegisterImgAdjWnd,    RegisterBkgrWnd,    RegisterBshdWnd,   RegisterFmapWnd,    RegisterObjAnimWnd,
    RegisterPgctWnd,      RegisterVideoWnd,   RegisterVshdWnd,   RegisterDeftWnd,    RegisterBsndWnd,
    RegisterLinkWnd,      RegisterPrintWnd,   RegisterGifAdjWnd, RegisterPrtPrevWnd, RegisterGrupNavWnd,
    RegisterObjListWnd,
};

// The main class, the canvas and the play windows share one description; only the main
// class has a menu (and, on the original platform, an icon).
void RegisterSharedClass(HINSTANCE instance, const char *name, WNDPROC proc, const char *menu) {
    // Zero-initialised, so the fields not set below, such as the icon and the cursor, stay null.
    // Without a class cursor the window procedure has to set the pointer shape itself.
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    // A stock brush belongs to the system and is never deleted by the program.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = menu;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

} // namespace

int RegisterWindowClasses(HINSTANCE instance) {
    RegisterSharedClass(instance, "Tavirex", MainWndProc, kMainMenuName);
    RegisterSharedClass(instance, "MainEdit", EditCanvasWndProc, nullptr);
    RegisterSharedClass(instance, "DisplayWindow", DisplayWindowProc, nullptr);
    RegisterSharedClass(instance, "DisplayBackgrndWindow", DisplayBackgrndWindowProc, nullptr);
    RegisterSharedClass(instance, "DisplayNavigatorWindow", DisplayNavigatorWindowProc, nullptr);
    // The slots are called without a null check, so the table must be full.
    for (auto registration : kPanelRegistrations)
        registration(instance);
    return 1;
}

void RegisterProgramResources() {
    RegisterMainMenu();
    RegisterAboutDialog();
    RegisterPageRangeDialog();
    RegisterProgramConfigDialogs();
    RegisterPasswordDialogs();
}
