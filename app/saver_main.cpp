// Screen-saver entry: the layer runs the screen-saver library's entry, which calls the
// saver's own functions.
#include "platform/lifecycle.h"
#include "platform/scrnsave/scrnsave.h"

int main(int argc, char **argv) {
    return PlatMain(argc, argv, ScreenSaverWinMain);
}
