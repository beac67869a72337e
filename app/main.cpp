// Program entry: the layer runs the program's WinMain the way the original platform did.
#include "core/shell/startup.h"
#include "platform/lifecycle.h"

int main(int argc, char **argv) {
    return PlatMain(argc, argv, WinMain);
}
