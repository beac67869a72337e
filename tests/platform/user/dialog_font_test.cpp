// Dialog fonts: the base units that turn a template's dialog units into pixels, per face and
// size, including the original's one-size "System" font.
#include <cstring>

#include "tests/platform/user/dialog_test_util.h"

namespace {

// Creates the same small dialog with different fonts and checks that template units become the
// expected pixels. One dialog unit is a quarter of the font's base width across and an eighth of
// its base height down, so each case needs only those two base values. The client area,
// MapDialogRect and the position of the one control must all agree with them.
const DialogItemTemplate kUnitItems[] = {
    {"STATIC", "x", SS_LEFT, 0, 4, 8, 40, 16, 101},
};

// A null face stands for a template without a font, which then uses the default dialog font.
struct FontCase {
    const char *face;
    int points;
    int baseX, baseY;
};

INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class DialogFontTest : public HeadlessTest {};

} // namespace

TEST_F(DialogFontTest, BaseUnitsFollowTheTemplateFont) {
    const FontCase cases[] = {
        {"MS Sans Serif", 8, 6, 13}, {nullptr, 0, 6, 13},
        {"System", 8, 8, 16},        {"System", 12, 8, 16}, // one size only
        {"system", 10, 8, 16},
    };
    for (const FontCase &c : cases) {
        DialogItemTemplate items[1];
        std::memcpy(items, kUnitItems, sizeof items);
        // DS_SETFONT is set only when a face is given; the null case leaves it out and so tests
        // the default.
        const DialogTemplateDef t = {
            "UnitsForm", WS_POPUP | WS_CAPTION | DS_MODALFRAME | (c.face ? DS_SETFONT : 0u),
            0,           0,
            0,           100,
            80,          "Units",
            c.face,      c.points,
            items,       1};
        HWND dialog = CreateDialogIndirectParamA(0, &t, 0, QuietProc, 0);
        ASSERT_NE(dialog, HWND(0)) << (c.face ? c.face : "default");
        // 4 by 8 dialog units are exactly one base unit each way, so the mapped corner is the base
        // size itself with no rounding.
        RECT r{0, 0, 4, 8};
        ASSERT_TRUE(MapDialogRect(dialog, &r));
        EXPECT_EQ(r.right, c.baseX) << (c.face ? c.face : "default") << " " << c.points;
        EXPECT_EQ(r.bottom, c.baseY) << (c.face ? c.face : "default") << " " << c.points;
        RECT client{};
        GetClientRect(dialog, &client);
        // With base 6 x 13 the client area is 150 x 130 pixels, and with 8 x 16 it is 200 x 160.
        EXPECT_EQ(client.right, 100 * c.baseX / 4);
        EXPECT_EQ(client.bottom, 80 * c.baseY / 8);
        // The control sits where its units say.
        RECT item{};
        GetWindowRect(GetDlgItem(dialog, 101), &item);
        POINT at{item.left, item.top};
        ScreenToClient(dialog, &at);
        EXPECT_EQ(at.x, 4 * c.baseX / 4);
        EXPECT_EQ(at.y, 8 * c.baseY / 8);
        DestroyWindow(dialog);
    }
}
