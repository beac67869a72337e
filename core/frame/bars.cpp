/*
 * Holds the places and pictures of two button bars and the behaviour they share. LayoutBarButtons
 * turns the constant places into the rows that hit tests, drawing and tooltips read, so it has to
 * run before a table is used. The toolbar's window procedure offers mouse messages to
 * ForwardBarMouseToCanvas first and hands its keys to HandleBarKey. The two getters at the end
 * describe the same bars as static data that callers may keep but not free.
 */
#include "core/frame/bars.h"

#include <string>
#include <vector>

#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"

// Adjacent literals join, so "PROG\\NEWO" gives PROG\NEWON.BMP, PROG\NEWOF.BMP and PROG\NEWOS.BMP;
// stem must itself be a literal.
#define BAR_PICTURES(stem)                                                                                   \
    { stem "N.BMP", stem "F.BMP", stem "S.BMP" }

// A row's index plus one is the button number that ProgToolbarCommand switches on and
// kTextModeButton refers to, so reordering rows changes what a click runs. The order is not that
// of the screen: button 12 stands at x 513, button 13 at 480.
const BarButton kProgButtons[kProgButtonCount] = {
    {12, 4, 28, 28, "PROG\\NEWO", BAR_PICTURES("PROG\\NEWO")},
    {45, 4, 28, 28, "PROG\\LOAD", BAR_PICTURES("PROG\\LOAD")},
    {78, 4, 28, 28, "PROG\\SAVE", BAR_PICTURES("PROG\\SAVE")},
    {131, 4, 28, 28, "PROG\\PRNT", BAR_PICTURES("PROG\\PRNT")},
    {164, 4, 28, 28, "PROG\\CAMERA", BAR_PICTURES("PROG\\CAMERA")},
    {217, 4, 28, 28, "PROG\\CUTO", BAR_PICTURES("PROG\\CUTO")},
    {250, 4, 28, 28, "PROG\\COPY", BAR_PICTURES("PROG\\COPY")},
    {283, 4, 28, 28, "PROG\\PAST", BAR_PICTURES("PROG\\PAST")},
    {316, 4, 28, 28, "PROG\\DELE", BAR_PICTURES("PROG\\DELE")},
    {369, 4, 28, 28, "PROG\\UNDO", BAR_PICTURES("PROG\\UNDO")},
    {402, 4, 28, 28, "PROG\\REDO", BAR_PICTURES("PROG\\REDO")},
    {513, 4, 28, 28, "PROG\\TEXT", BAR_PICTURES("PROG\\TEXT")},
    {480, 4, 28, 28, "PROG\\REDRAW", BAR_PICTURES("PROG\\REDRAW")},
};
ButtonEntry ProgButtonTable[kProgButtonCount] = {};

const BarButton kTaskTabs[kTaskTabCount] = {
    {8, 5, 85, 26, "TASK\\PAGE", BAR_PICTURES("TASK\\PAGE")},
    {103, 5, 85, 26, "TASK\\TEMP", BAR_PICTURES("TASK\\TEMP")},
    {198, 5, 85, 26, "TASK\\ANIM", BAR_PICTURES("TASK\\ANIM")},
    {293, 5, 85, 26, "TASK\\EFFE", BAR_PICTURES("TASK\\EFFE")},
    {388, 5, 85, 26, "TASK\\ONAI", BAR_PICTURES("TASK\\ONAI")},
    {510, 4, 35, 28, "OBJTAB\\TEXT", BAR_PICTURES("OBJTAB\\TEXT")},
    {550, 4, 35, 28, "OBJTAB\\SHAPE", BAR_PICTURES("OBJTAB\\SHAPE")},
    {590, 4, 35, 28, "OBJTAB\\IMAGE", BAR_PICTURES("OBJTAB\\IMAGE")},
    {682, 4, 35, 28, "OBJTAB\\BKGR", BAR_PICTURES("OBJTAB\\BKGR")},
    {630, 4, 35, 28, "OBJTAB\\VIDEO", BAR_PICTURES("OBJTAB\\VIDEO")},
};
ButtonEntry TaskTabTable[kTaskTabCount] = {};

// Each button is laid out as a grid of one cell. First id 1 with placed id i + 1 selects row i,
// and as column and line are both 0 the gaps play no part.
void LayoutBarButtons(ButtonEntry *table, const BarButton *buttons, int count) {
    for (int i = 0; i < count; i++)
        LayoutButtonGrid(table, 1, 1, 1, i + 1, buttons[i].x, buttons[i].y, 0, 0, buttons[i].width,
                         buttons[i].height);
}

namespace {

// A 16-bit mouse coordinate, values above 30000 taken as negative.
int BarMouseWord(int value) {
    // LOWORD and HIWORD give 0 to 65535, so a point 10 pixels left of the bar arrives as 65526 and
    // becomes -10 here.
    return value > 30000 ? value - 65536 : value;
}

} // namespace

bool ForwardBarMouseToCanvas(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!CanvasButtonDown || (message != WM_MOUSEMOVE && message != WM_LBUTTONUP))
        return false;
    if (EditCanvasWindow) {
        POINT p{BarMouseWord(LOWORD(lParam)), BarMouseWord(HIWORD(lParam))};
        MapWindowPoints(bar, EditCanvasWindow, &p, 1);
        SendMessageA(EditCanvasWindow, message, wParam,
                     static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y))));
    }
    // The message counts as taken even without a canvas window, so the bar does not handle the end
    // of a canvas drag as its own.
    return true;
}

LRESULT HandleBarKey(UINT message, WPARAM wParam, LPARAM lParam, DWORD helpContext) {
    // Playing is tested before the help key, so F1 too goes to the control panel then; without
    // that panel the key is dropped.
    if (PlayingFlag) {
        if (HWND control = PanelWindows[kPanelOAControlWnd])
            return SendMessageA(control, message, wParam, lParam);
        return 0;
    }
    if (IsHelpKeyPress(message, wParam)) {
        ShowHelp(HH_HELP_CONTEXT, helpContext);
        return 0;
    }
    if (EditCanvasWindow)
        return SendMessageA(EditCanvasWindow, message, wParam, lParam);
    return 0;
}

HWND CreateBarTooltip(HWND bar) {
    return CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, bar, 0, ProgramInstance, nullptr);
}

void AddBarTool(HWND tooltip, HWND bar, const ButtonEntry &row, UINT id, const char *text) {
    // The flags stay 0, so the control does not subclass the bar; it learns of the mouse through
    // RelayToTooltip.
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = bar;
    ti.uId = id;
    // The hit tests take a row's right and bottom edges too; so does its tool.
    ti.rect = RECT{row.x, row.y, row.x + row.width + 1, row.y + row.height + 1};
    ti.hinst = ProgramInstance;
    ti.lpszText = const_cast<char *>(text);
    SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- The built panels' tables --------------------------------------------------------------
namespace {

std::vector<const char *> StemsOf(const BarButton *buttons, int count) {
    std::vector<const char *> stems;
    for (int i = 0; i < count; i++)
        stems.push_back(buttons[i].stem);
    return stems;
}

} // namespace

// Lays out static copies of its own rather than the live tables, so it works before either bar
// window exists. Later calls refill the same arrays and return the same pointer.
int GetPanelButtonTables(const PanelButtonTableInfo **tables) {
    static ButtonEntry prog[kProgButtonCount];
    static ButtonEntry task[kTaskTabCount];
    static const std::vector<const char *> progStems = StemsOf(kProgButtons, kProgButtonCount);
    static const std::vector<const char *> taskStems = StemsOf(kTaskTabs, kTaskTabCount);
    static PanelButtonTableInfo infos[2];
    LayoutBarButtons(prog, kProgButtons, kProgButtonCount);
    LayoutBarButtons(task, kTaskTabs, kTaskTabCount);
    infos[0] = {"ProgWnd", kBarWidth, kBarHeight, prog, kProgButtonCount, 1, progStems.data()};
    infos[1] = {"TaskWnd", kBarWidth, kBarHeight, task, kTaskTabCount, 1, taskStems.data()};
    *tables = infos;
    return 2;
}

const char *const *GetPanelFramePictureNames(int *count) {
    // Built once, on the first call. The 23 buttons give 69 names; a style and state without a
    // picture yields null and is left out.
    static const std::vector<const char *> names = [] {
        std::vector<const char *> all;
        for (const BarButton &b : kProgButtons)
            all.insert(all.end(), b.pictures, b.pictures + 3);
        for (const BarButton &b : kTaskTabs)
            all.insert(all.end(), b.pictures, b.pictures + 3);
        for (int style = 0; style <= 3; style++)
            for (int state = kCaptionNormal; state <= kCaptionSelected; state++)
                if (const char *picture = CaptionedButtonPicture(style, state))
                    all.push_back(picture);
        all.push_back("COMMON\\TAB.BMP");
        all.push_back("MenuBkgr.BMP");
        return all;
    }();
    *count = static_cast<int>(names.size());
    return names.data();
}
