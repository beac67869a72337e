// A developer's viewer for the colour panel while the text and shape panels that open it are
// not built: starts the program as usual and, once its main window is up, opens the colour
// panel on the current character format's face fill, or with "shape" on a shape's first
// colour, three seconds after the main window shows. Everything else is the program itself.
//
//   cd build/Tavirex && ../color_panel_preview [shape]
#include <cstring>

#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "panels/color_panel.h"
#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

bool ForShape = false;
UINT_PTR OpenTimer = 0;
int TicksShown = 0;

// The start-up document is loaded a moment after the main window shows; the panel opens on
// top of what that load shows (three seconds after the window).
void CALLBACK OpenWhenReady(HWND, UINT, UINT_PTR, DWORD) {
    if (!MainWindow || !IsWindowVisible(MainWindow) || ++TicksShown < 6)
        return;
    KillTimer(0, OpenTimer);
    if (ForShape)
        ColorPanelOpenForShape(11, 0);
    else
        ColorPanelOpenForFont(18);
}

int WINAPI Preview(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    ForShape = commandLine && std::strstr(commandLine, "shape");
    OpenTimer = SetTimer(0, 0, 500, OpenWhenReady);
    return WinMain(instance, previous, const_cast<LPSTR>(""), showCommand);
}

} // namespace

int main(int argc, char **argv) {
    return PlatMain(argc, argv, Preview);
}
