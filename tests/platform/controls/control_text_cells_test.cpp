// What hangs below the baseline (underscores, descenders) shows in the controls' text
// cells: a list box item, a static of one line's height and an edit field, plain and
// selected, in a dialog with the program's dialog font (MS Sans Serif 8) and with the
// controls' own font.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/controls/control_internal.h"
#include "platform/gdi/font.h"
#include "tests/platform/user/dialog_test_util.h"

using namespace dlgtest;

namespace {

constexpr int kList = 101, kLabel = 102, kField = 103;

// Dialog units: the static is exactly one line high, as the program's labels are.
const DialogItemTemplate kItems[] = {
    {WC_LISTBOXA, "", WS_VISIBLE | WS_BORDER, 0, 8, 8, 80, 40, kList},
    {WC_STATICA, "a_b", WS_VISIBLE | SS_LEFT, 0, 8, 56, 80, 8, kLabel},
    {WC_EDITA, "a_b", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 8, 70, 80, 12, kField},
};
const DialogTemplateDef kCells{
    "TextCells", WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 100, 90, "", "MS Sans Serif", 8, kItems, 3};
const DialogTemplateDef kCellsDefaultFont{
    "TextCellsDefaultFont", WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 90, "", nullptr, 0, kItems, 3};

INT_PTR CALLBACK CellsProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        SendDlgItemMessageA(dlg, kList, LB_ADDSTRING, 0, LPARAM("a_b"));
        return FALSE; // nothing focused: no caret, no focus dots
    }
    return FALSE;
}

bool Ink(uint32_t pixel) {
    int sum = int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
    return sum < 3 * 160;
}

// Rows of a screen rectangle that hold ink, top and bottom; the bottom row's widest run.
struct InkBox {
    int top = -1, bottom = -1, bottomRun = 0;
};

template <class Pixel> InkBox InkIn(const RECT &r, Pixel pixel) {
    InkBox b;
    for (int y = r.top; y < r.bottom; y++) {
        int run = 0, widest = 0;
        for (int x = r.left; x < r.right; x++) {
            run = Ink(pixel(x, y)) ? run + 1 : 0;
            widest = std::max(widest, run);
        }
        if (!widest)
            continue;
        if (b.top < 0)
            b.top = y;
        b.bottom = y;
        b.bottomRun = widest;
    }
    return b;
}

// "a_b" drawn without any clipping in the font: its whole ink.
InkBox ReferenceInk(HFONT font) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 100, 60);
    HGDIOBJ oldBm = SelectObject(dc, bm);
    RECT all{0, 0, 100, 60};
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 10, 10, "a_b", 3);
    InkBox b = InkIn(all, [dc](int x, int y) {
        COLORREF c = GetPixel(dc, x, y);
        return uint32_t((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    });
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBm);
    DeleteObject(bm);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    return b;
}

class TextCells : public DialogTest {};

TEST_F(TextCells, UnderscoresAndDescendersShowInListBoxStaticAndEditCells) {
    for (const DialogTemplateDef *t : {&kCells, &kCellsDefaultFont}) {
        HWND dlg = CreateDialogIndirectParamA(0, t, 0, CellsProc, 0);
        ASSERT_NE(dlg, 0u) << t->name;
        TestPumpUntilIdle();
        HFONT font = HFONT(SendMessageA(dlg, WM_GETFONT, 0, 0));
        if (!font)
            font = plat::ControlDefaultFont();
        InkBox want = ReferenceInk(font);
        ASSERT_GT(want.bottomRun, 3) << "the underscore is the lowest ink";
        auto check = [&](int id, bool selected) {
            HWND ctl = GetDlgItem(dlg, id);
            RECT client;
            GetClientRect(ctl, &client);
            MapWindowPoints(ctl, 0, reinterpret_cast<POINT *>(&client), 2);
            const uint32_t selBack = (GetRValue(plat::kCtlSelBack) << 16) |
                                     (GetGValue(plat::kCtlSelBack) << 8) | GetBValue(plat::kCtlSelBack);
            // Selected text is light on the selection colour: ink only between the first
            // and last pixel of that colour in a row.
            InkBox got = InkIn(client, [&](int x, int y) {
                uint32_t p = TestScreenPixel(x, y);
                if (!selected)
                    return p;
                bool before = false, after = false;
                for (int bx = client.left; bx < client.right; bx++)
                    if (TestScreenPixel(bx, y) == selBack)
                        (bx < x ? before : after) = true;
                return before && after ? (~p & 0xFFFFFFu) : 0xFFFFFFu;
            });
            std::string what =
                std::string(t->name) + " control " + std::to_string(id) + (selected ? " selected" : "");
            EXPECT_EQ(got.bottom - got.top, want.bottom - want.top) << what;
            EXPECT_GE(got.bottomRun, want.bottomRun - 1) << what << ": the underscore";
        };
        for (int id : {kList, kLabel, kField})
            check(id, false);
        SendDlgItemMessageA(dlg, kList, LB_SETCURSEL, 0, 0);
        SetFocus(GetDlgItem(dlg, kField));
        SendDlgItemMessageA(dlg, kField, EM_SETSEL, 0, -1);
        HideCaret(GetDlgItem(dlg, kField)); // its line would count as ink
        TestPumpUntilIdle();
        check(kList, true);
        check(kField, true);
        DestroyWindow(dlg);
    }
}

} // namespace
