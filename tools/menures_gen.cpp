// Draws every panel picture of SYS\MENURES from the table in tools/menures_table.h and
// writes them with the imaging layer's writers. The build runs it into the program folder:
//   menures_gen <program folder>/SYS/MENURES
// Buttons get three pictures: N plain, F brighter with a highlight ring, S pressed in.
// Labels and titles are pale captions on black (the label drawer reads blue as opacity);
// shade overlays are grey around 128.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <string>
#include <vector>

#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "tools/menures_table.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb FromHex(unsigned c) {
    return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
}
int Clamp(int v) {
    return std::clamp(v, 0, 255);
}
Rgb Shift(Rgb c, int d) {
    return {Clamp(c.r + d), Clamp(c.g + d), Clamp(c.b + d)};
}
Rgb Mix(Rgb a, Rgb b, int num, int den) {
    return {a.r + (b.r - a.r) * num / den, a.g + (b.g - a.g) * num / den, a.b + (b.b - a.b) * num / den};
}

struct Canvas {
    int w, h;
    std::vector<uint8_t> rgb;
    Canvas(int width, int height) : w(width), h(height), rgb(size_t(width) * height * 3, 0) {}
    void Set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t *p = &rgb[(size_t(y) * w + x) * 3];
        p[0] = uint8_t(c.r);
        p[1] = uint8_t(c.g);
        p[2] = uint8_t(c.b);
    }
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                Set(x, y, c);
    }
    // A one-pixel ring inset by i: top/left in a, bottom/right in b.
    void Bevel(int i, Rgb a, Rgb b) {
        for (int x = i; x < w - i; x++) {
            Set(x, i, a);
            Set(x, h - 1 - i, b);
        }
        for (int y = i; y < h - i; y++) {
            Set(i, y, a);
            Set(w - 1 - i, y, b);
        }
    }
};

// ---- Pixel font: 5 x 7 glyphs, bit 4 is the leftmost column ---------------------------------
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
    {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
};

const Glyph *FindGlyph(char c) {
    if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    for (const Glyph &g : kGlyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

void DrawText(Canvas &cv, int x, int y, const char *text, int scale, Rgb colour) {
    for (const char *p = text; *p; p++, x += kMenuResGlyphAdvance * scale) {
        const Glyph *g = FindGlyph(*p);
        if (!g)
            continue;
        for (int r = 0; r < kMenuResGlyphHeight; r++)
            for (int c = 0; c < kMenuResGlyphWidth; c++)
                if (g->rows[r] >> (4 - c) & 1)
                    cv.Fill(x + c * scale, y + r * scale, x + (c + 1) * scale, y + (r + 1) * scale, colour);
    }
}

// A caption centred in the canvas with a one-pixel shadow; stacked letter by letter when it
// is too wide for the picture but fits its height.
void DrawCentredCaption(Canvas &cv, const char *text, Rgb colour, Rgb shadow, int dx, int dy) {
    const int n = int(std::strlen(text));
    if (!n)
        return;
    int scale = 1;
    if (MenuResCaptionWidth(text, 2) <= cv.w - 10 && kMenuResGlyphHeight * 2 <= cv.h - 10)
        scale = 2;
    const int tw = MenuResCaptionWidth(text, scale);
    if (tw > cv.w - 4 && n * 9 <= cv.h - 4) {
        const int y0 = (cv.h - (n * 9 - 2)) / 2 + dy;
        const int x0 = (cv.w - kMenuResGlyphWidth) / 2 + dx;
        for (int i = 0; i < n; i++) {
            const char one[2] = {text[i], 0};
            DrawText(cv, x0 + 1, y0 + i * 9 + 1, one, 1, shadow);
            DrawText(cv, x0, y0 + i * 9, one, 1, colour);
        }
        return;
    }
    const int x = (cv.w - tw) / 2 + dx;
    const int y = (cv.h - kMenuResGlyphHeight * scale) / 2 + dy;
    DrawText(cv, x + 1, y + 1, text, scale, shadow);
    DrawText(cv, x, y, text, scale, colour);
}

// ---- Icons -----------------------------------------------------------------------------------
// A triangle pointing right (dir 1), left (-1) within the box (x, y, s, s).
void TriangleH(Canvas &cv, int x, int y, int s, int dir, Rgb c) {
    for (int i = 0; i < s; i++) {
        const int half = (dir > 0 ? s - i : i + 1) * s / (2 * s);
        const int cx = x + i, cy = y + s / 2;
        for (int k = -half; k <= half; k++)
            cv.Set(cx, cy + k, c);
    }
}
void TriangleV(Canvas &cv, int x, int y, int s, int dir, Rgb c) {
    for (int i = 0; i < s; i++) {
        const int half = (dir > 0 ? s - i : i + 1) * s / (2 * s);
        const int cy = y + i, cx = x + s / 2;
        for (int k = -half; k <= half; k++)
            cv.Set(cx + k, cy, c);
    }
}

void DrawIcon(Canvas &cv, MenuResIcon icon, Rgb c, unsigned accent, int dx, int dy) {
    const int s = std::max(6, std::min(cv.w, cv.h) / 2) & ~1;
    const int x = (cv.w - s) / 2 + dx, y = (cv.h - s) / 2 + dy;
    const int t = std::max(2, s / 5);
    switch (icon) {
    case MenuResIcon::Play:
        TriangleH(cv, x + t / 2, y, s, 1, c);
        break;
    case MenuResIcon::Stop:
        cv.Fill(x + 1, y + 1, x + s - 1, y + s - 1, c);
        break;
    case MenuResIcon::Delete:
        for (int i = 0; i < s; i++)
            for (int k = 0; k < t; k++) {
                cv.Set(x + i + k - t / 2, y + i, c);
                cv.Set(x + s - 1 - i + k - t / 2, y + i, c);
            }
        break;
    case MenuResIcon::First:
        cv.Fill(x, y, x + t, y + s, c);
        TriangleH(cv, x + t + 1, y, s - t - 1, -1, c);
        break;
    case MenuResIcon::Prev:
        TriangleH(cv, x, y, s, -1, c);
        break;
    case MenuResIcon::Next:
        TriangleH(cv, x, y, s, 1, c);
        break;
    case MenuResIcon::Last:
        TriangleH(cv, x, y, s - t - 1, 1, c);
        cv.Fill(x + s - t, y, x + s, y + s, c);
        break;
    case MenuResIcon::Plus:
        cv.Fill(x, y + (s - t) / 2, x + s, y + (s + t) / 2, c);
        cv.Fill(x + (s - t) / 2, y, x + (s + t) / 2, y + s, c);
        break;
    case MenuResIcon::Minus:
        cv.Fill(x, y + (s - t) / 2, x + s, y + (s + t) / 2, c);
        break;
    case MenuResIcon::Up:
        TriangleV(cv, x, y, s, -1, c);
        break;
    case MenuResIcon::Down:
        TriangleV(cv, x, y, s, 1, c);
        break;
    case MenuResIcon::Pin: {
        const int r = s / 3;
        for (int yy = -r; yy <= r; yy++)
            for (int xx = -r; xx <= r; xx++)
                if (xx * xx + yy * yy <= r * r)
                    cv.Set(x + s / 2 + xx, y + r + yy, c);
        cv.Fill(x + s / 2 - 1 + (t > 2), y + 2 * r, x + s / 2 + 1, y + s, c);
        break;
    }
    case MenuResIcon::Swatch:
        cv.Fill(x - 1, y - 1, x + s + 1, y + s + 1, {20, 24, 32});
        cv.Fill(x, y, x + s, y + s, FromHex(accent));
        break;
    case MenuResIcon::None:
        break;
    }
}

// ---- Looks -----------------------------------------------------------------------------------
const Rgb kWhite{255, 255, 255};
const Rgb kInk{16, 20, 40};
const Rgb kOuter{24, 30, 40};
const Rgb kHighlight{0, 255, 247};

void DrawButton(Canvas &cv, const MenuResEntry &e, char variant) {
    const Rgb base = FromHex(e.icon == MenuResIcon::Swatch ? menures::kFace : e.colour);
    Rgb top = Shift(base, 36), bottom = Shift(base, -18);
    if (variant == 'F') {
        top = Shift(base, 70);
        bottom = Shift(base, 16);
    } else if (variant == 'S') {
        top = Shift(base, -40);
        bottom = Shift(base, -12);
    }
    for (int y = 0; y < cv.h; y++)
        cv.Fill(0, y, cv.w, y + 1, Mix(top, bottom, y, std::max(1, cv.h - 1)));
    cv.Bevel(0, kOuter, kOuter);
    if (variant == 'S') {
        cv.Bevel(1, Shift(base, -60), Shift(base, 40));
    } else {
        cv.Bevel(1, Shift(base, 100), Shift(base, -50));
        if (variant == 'F' && cv.w > 6 && cv.h > 6)
            cv.Bevel(2, kHighlight, kHighlight);
    }
    const int d = variant == 'S' ? 1 : 0;
    const Rgb ink = variant == 'S' ? Rgb{255, 236, 150} : kWhite;
    if (e.icon != MenuResIcon::None)
        DrawIcon(cv, e.icon, ink, e.colour, d, d);
    else
        DrawCentredCaption(cv, MenuResCaption(e), ink, kInk, d, d);
}

void DrawCaptionPicture(Canvas &cv, const MenuResEntry &e) {
    const int scale = MenuResCaptionScale(e);
    DrawText(cv, 3, 3, MenuResCaption(e), scale, FromHex(e.colour));
}

// Grey around 128: a raised plate with a soft bevel, rounded at the top corners.
void DrawShade(Canvas &cv) {
    cv.Fill(0, 0, cv.w, cv.h, {128, 128, 128});
    cv.Fill(2, 2, cv.w - 2, cv.h - 2, {140, 140, 140});
    cv.Bevel(0, {200, 200, 200}, {56, 56, 56});
    cv.Bevel(1, {172, 172, 172}, {88, 88, 88});
    cv.Set(0, 0, {128, 128, 128});
    cv.Set(cv.w - 1, 0, {128, 128, 128});
}

void DrawBackdrop(Canvas &cv, const MenuResEntry &e) {
    const Rgb base = FromHex(e.colour);
    for (int y = 0; y < cv.h; y++)
        cv.Fill(0, y, cv.w, y + 1, Mix(Shift(base, 18), Shift(base, -14), y, std::max(1, cv.h - 1)));
    cv.Bevel(0, Shift(base, -30), Shift(base, 40));
}

void DrawChecker(Canvas &cv) {
    const int cell = std::max(4, std::min(cv.w, cv.h) / 8);
    for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++)
            cv.Set(x, y, (x / cell + y / cell) % 2 ? Rgb{204, 208, 214} : Rgb{240, 242, 246});
}

// The menu background tile: a quiet blue-grey weave; every term repeats within the tile, so
// the tiles join without a seam.
void DrawTexture(Canvas &cv) {
    for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++) {
            uint32_t hsh = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
            hsh = (hsh ^ (hsh >> 13)) * 1274126177u;
            int v = int(hsh >> 24) % 9 - 4;
            if ((x + y) % 16 == 0 || (x - y + 64) % 16 == 0)
                v -= 6;
            cv.Set(x, y, Shift({66, 76, 96}, v));
        }
}

void DrawPicture(Canvas &cv, const MenuResEntry &e) {
    DrawBackdrop(cv, e);
    cv.Bevel(1, Shift(FromHex(e.colour), 70), Shift(FromHex(e.colour), -40));
    DrawCentredCaption(cv, MenuResCaption(e), kWhite, kInk, 0, 0);
}

// Bars that frame the canvas: opaque for either drawer (blue at least 212), lit on the side
// that faces the page.
void DrawEditBar(Canvas &cv, const MenuResEntry &e) {
    const bool horizontal = cv.w > cv.h;
    const int n = horizontal ? cv.h : cv.w;
    for (int i = 0; i < n; i++) {
        const Rgb c = Mix(Rgb{44, 70, 214}, Rgb{96, 136, 244}, i, std::max(1, n - 1));
        if (horizontal)
            cv.Fill(0, i, cv.w, i + 1, c);
        else
            cv.Fill(i, 0, i + 1, cv.h, c);
    }
    const Rgb edge{170, 200, 255};
    const char side = e.stem[7]; // L, R, T or B
    if (side == 'L')
        cv.Fill(cv.w - 1, 0, cv.w, cv.h, edge);
    else if (side == 'R')
        cv.Fill(0, 0, 1, cv.h, edge);
    else if (side == 'T')
        cv.Fill(0, cv.h - 1, cv.w, cv.h, edge);
    else
        cv.Fill(0, 0, cv.w, 1, edge);
}

void DrawStamp(Canvas &cv, const MenuResEntry &e) {
    DrawBackdrop(cv, e);
    const Rgb line = Shift(FromHex(e.colour), 60);
    for (int x = 6; x < cv.w - 6; x += 4) {
        cv.Fill(x, 6, x + 2, 7, line);
        cv.Fill(x, cv.h - 7, x + 2, cv.h - 6, line);
    }
    for (int y = 6; y < cv.h - 6; y += 4) {
        cv.Fill(6, y, 7, y + 2, line);
        cv.Fill(cv.w - 7, y, cv.w - 6, y + 2, line);
    }
    DrawCentredCaption(cv, MenuResCaption(e), Shift(FromHex(e.colour), 120), kInk, 0, 0);
}

Canvas Draw(const MenuResEntry &e, char variant) {
    int w = 0, h = 0;
    MenuResPictureSize(e, &w, &h);
    Canvas cv(w, h);
    switch (e.look) {
    case MenuResLook::Button:
        DrawButton(cv, e, variant);
        break;
    case MenuResLook::Label:
    case MenuResLook::Title:
        DrawCaptionPicture(cv, e);
        break;
    case MenuResLook::TabShade:
    case MenuResLook::PlateShade:
        DrawShade(cv);
        break;
    case MenuResLook::Backdrop:
        DrawBackdrop(cv, e);
        break;
    case MenuResLook::Checker:
        DrawChecker(cv);
        break;
    case MenuResLook::Texture:
        DrawTexture(cv);
        break;
    case MenuResLook::Picture:
        DrawPicture(cv, e);
        break;
    case MenuResLook::EditBar:
        DrawEditBar(cv, e);
        break;
    case MenuResLook::Stamp:
        DrawStamp(cv, e);
        break;
    }
    return cv;
}

bool Save(const Canvas &cv, const std::string &path, bool jpeg) {
    KitBitmap b{};
    b.structSize = sizeof b;
    b.width = cv.w;
    b.height = cv.h;
    b.bitsPerPixel = 24;
    b.bytesPerLine = (cv.w * 3 + 3) & ~3;
    b.viewPerspective = KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    b.flags = KIT_BITMAP_ALLOCATED;
    b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(b.bytesPerLine) * cv.h);
    auto *p = static_cast<uint8_t *>(GlobalLock(b.pixels));
    for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++) {
            const uint8_t *s = &cv.rgb[(size_t(y) * cv.w + x) * 3];
            uint8_t *d = p + size_t(y) * b.bytesPerLine + x * 3;
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    GlobalUnlock(b.pixels);
    const int rc = L_SaveBitmap(path.c_str(), &b, jpeg ? FILE_JPEG : FILE_BMP, 24, jpeg ? 10 : 0);
    L_FreeBitmap(&b);
    return rc == KIT_SUCCESS;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: menures_gen <MENURES folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    int written = 0;
    for (const MenuResEntry &e : kMenuResTable) {
        const fs::path folder = *e.folder ? root / e.folder : root;
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            std::fprintf(stderr, "menures_gen: cannot create %s\n", folder.c_str());
            return 1;
        }
        const bool jpeg = strcasecmp(e.extension, ".JPG") == 0;
        const bool button = e.look == MenuResLook::Button;
        for (char variant : std::string(button ? "NFS" : "-")) {
            const std::string file = std::string(e.stem) + (button ? std::string(1, variant) : "") + e.extension;
            if (!Save(Draw(e, variant), (folder / file).string(), jpeg)) {
                std::fprintf(stderr, "menures_gen: cannot write %s\n", (folder / file).c_str());
                return 1;
            }
            written++;
        }
    }
    std::printf("menures_gen: %d pictures in %s\n", written, root.c_str());
    return 0;
}
