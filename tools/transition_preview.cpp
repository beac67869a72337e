// A developer's viewer for page transitions: shows two made-up pages in a real window and
// plays transitions between them, each through the same dispatch and table the program
// uses, so a routine can be watched at full size and speed.
//
//   TAVIREX_PROGRAM_DIR=build/Tavirex build/transition_preview [speed] [index ...]
//
// Without indexes it plays every line of SYS\STEPDLAY.TXT whose routine draws. The window
// closes after the last one; Escape during a transition breaks it, as in the program.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/shell/startup.h"
#include "effects/effects.h"
#include "platform/platform.h"

namespace {

LRESULT CALLBACK PreviewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

// A page: diagonal colour bands with a large letter in the middle.
void PaintPage(HDC dc, int w, int h, COLORREF a, COLORREF b, const char *label) {
    for (int band = 0, x = -h; x < w; x += 48, ++band) {
        HBRUSH brush = CreateSolidBrush(band % 2 ? a : b);
        HGDIOBJ keep = SelectObject(dc, brush);
        HGDIOBJ keepPen = SelectObject(dc, GetStockObject(NULL_PEN));
        POINT p[4] = {{x, h}, {x + 48, h}, {x + 48 + h, 0}, {x + h, 0}};
        Polygon(dc, p, 4);
        SelectObject(dc, keepPen);
        SelectObject(dc, keep);
        DeleteObject(brush);
    }
    LOGFONTA lf{};
    lf.lfHeight = -h / 2;
    lf.lfWeight = 700;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ keep = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT r{0, 0, w, h};
    DrawTextA(dc, label, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, keep);
    DeleteObject(font);
}

bool Draws(int routine) {
    return (routine > 0 && routine <= 53 && routine != 33) || (routine >= 102 && routine <= 193);
}

int Preview(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    LoadStepDelayTable();
    const int w = 640, h = 480;
    PageGeometry = {w, h, w - 1, h - 1, w / 2, h / 2};

    WNDCLASSA wc{};
    wc.lpfnWndProc = PreviewProc;
    wc.hInstance = instance;
    wc.lpszClassName = "TransitionPreview";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "TransitionPreview", "Transition preview", WS_POPUP | WS_VISIBLE, 0, 0, w,
                                  h, 0, 0, instance, nullptr);
    HDC windowDc = GetDC(window);
    HDC pages[2];
    HBITMAP bitmaps[2];
    HGDIOBJ kept[2];
    for (int i = 0; i < 2; ++i) {
        pages[i] = CreateCompatibleDC(windowDc);
        bitmaps[i] = CreateCompatibleBitmap(windowDc, w, h);
        kept[i] = SelectObject(pages[i], bitmaps[i]);
    }
    PaintPage(pages[0], w, h, RGB(20, 60, 140), RGB(40, 110, 200), "A");
    PaintPage(pages[1], w, h, RGB(150, 40, 30), RGB(230, 140, 40), "B");
    BitBlt(windowDc, 0, 0, w, h, pages[0], 0, 0, SRCCOPY);

    const char *args = commandLine;
    std::vector<int> indexes;
    int speed = 5;
    if (args && *args) {
        char *end = nullptr;
        speed = static_cast<int>(std::strtol(args, &end, 10));
        for (const char *p = end; p && *p;) {
            char *next = nullptr;
            const long v = std::strtol(p, &next, 10);
            if (next == p)
                break;
            indexes.push_back(static_cast<int>(v));
            p = next;
        }
    }
    if (speed < 1 || speed > kStepDelaySpeeds)
        speed = 5;
    if (indexes.empty())
        for (int i = 0; i < kStepDelayEntries; ++i)
            if (Draws(static_cast<int>(StepDelayTable.code[i] & 0xFFFF)))
                indexes.push_back(i);

    int shown = 0;
    for (int index : indexes) {
        if (index < 0 || index >= kStepDelayEntries) {
            std::printf("index %d: not in the table (0..%d)\n", index, kStepDelayEntries - 1);
            continue;
        }
        std::printf("index %d: routine %u\n", index, StepDelayTable.code[index]);
        std::fflush(stdout);
        EffectDescriptor entry{};
        entry.code = static_cast<int16_t>(-index);
        entry.speed = static_cast<int16_t>(speed);
        shown ^= 1;
        PlayPageTransition(windowDc, pages[shown], &entry);
        Sleep(400);
    }
    for (int i = 0; i < 2; ++i) {
        SelectObject(pages[i], kept[i]);
        DeleteObject(bitmaps[i]);
        DeleteDC(pages[i]);
    }
    ReleaseDC(window, windowDc);
    DestroyWindow(window);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    return PlatMain(argc, argv, Preview);
}
