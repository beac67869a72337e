// The catalogue source pictures: one row per picture of SYS\OBJIN, OBJOUT, PROGEFT and
// PAGETYPE, saying what the effect of that number does and how its picture shows it.
// tools/catalog_gen.cpp draws them; the tests check that every row was written.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace catalog_table {

// How the picture shows the effect. The transitions show the page half-way: the new page
// (light) where it has already appeared, the old page (dark) elsewhere; the object effects
// the same inside an object on the page; the act effects the page with arrows of its motion.
enum class Look {
    Plain,    // the number alone
    Cut,      // the new page whole
    Wipe,     // a front moving in dir
    Diagonal, // a diagonal front from corner dir (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left)
    Fan,      // rays swept about the bottom (dir Up) or top (dir Down) middle
    Clock,    // rays swept about the centre, clockwise (Cw) or not (Ccw)
    Dissolve, // random cells
    Blinds,   // blinds across (dir Right: vertical blinds, Down: horizontal)
    Checker,  // a checkerboard filling
    Rings,    // rings about cell centres
    Box,      // a box from the centre (Out) or closing on it (In)
    Split,    // from the centre line outward (Out) or inward (In); dir2 Right: columns, Down: rows
    Stripes,  // slanted stripes (weaves, chevrons, zigzags)
    Corners,  // quarters from (In) or to (Out) the corners
    Bands,    // bands pushed in alternate directions; dir2 Right: horizontal motion
    Zoom,     // the new page small at an anchor (dir: 0 centre, 1..8 round the page from top right)
    Object,   // an object shown or hidden in dir (None: at once)
    Roll,     // the page rolls (act effects): arrows in dir, parts across
    Turn,     // blocks turn about the centre
    Bounce,   // out and back in dir
    Flip,     // strips swap in pairs (dir2 Right: columns, Down: rows)
    Shuffle,  // a band travels across the page in dir
    Circuit,  // the edge thirds run round the page
};

enum Dir { kNone = 0, kLeft, kRight, kUp, kDown, kCw, kCcw, kIn, kOut };

struct Picture {
    const char *folder;
    int number;
    Look look;
    int dir;
    int dir2;
    std::string caption;
};

inline std::string FileName(const Picture &p) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.JPG", p.number);
    return name;
}

namespace detail {

// Built-in page transition routine of each transition index 0..98 (the page-transition
// table shipped as SYS\STEPDLAY.TXT).
constexpr int kRoutineOfIndex[99] = {
    0,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,
    21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  32,  34,  35,  37,  38,  39,  41,  42,  43,  44,
    45,  46,  47,  48,  49,  50,  51,  52,  53,  23,  3,   14,  12,  24,  2,   25,  10,  19,  29,  35,
    49,  102, 106, 110, 103, 104, 105, 107, 108, 109, 111, 112, 113, 114, 115, 116, 117, 118, 122, 126,
    130, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 176, 177, 178, 179, 180, 181, 182, 183};

struct Shown {
    Look look;
    int dir, dir2;
    const char *caption;
};

inline Shown Transition(int routine) {
    static const char *const kAnchors[9] = {"CENTRE",      "TOP RIGHT", "RIGHT",    "BOTTOM RIGHT", "BOTTOM",
                                            "BOTTOM LEFT", "LEFT",      "TOP LEFT", "TOP"};
    static std::string zoom;
    switch (routine) {
    case 0:
        return {Look::Cut, kNone, kNone, "CUT"};
    case 2:
        return {Look::Diagonal, 2, kNone, "BLOCKS FROM CORNER"};
    case 3:
        return {Look::Wipe, kUp, kNone, "ROWS UPWARD"};
    case 4:
        return {Look::Diagonal, 3, kNone, "BLOCKS FROM CORNER"};
    case 5:
        return {Look::Fan, kUp, kCcw, "FAN FROM BOTTOM"};
    case 6:
        return {Look::Fan, kUp, kCw, "FAN FROM BOTTOM"};
    case 7:
        return {Look::Clock, kCcw, kNone, "CLOCK FROM 6"};
    case 8:
        return {Look::Clock, kCw, kNone, "CLOCK FROM 6"};
    case 9:
        return {Look::Split, kOut, kRight, "DOORS"};
    case 10:
    case 13:
        return {Look::Dissolve, kRight, kNone, "DISSOLVE RIGHTWARD"};
    case 11:
    case 30:
        return {Look::Dissolve, kLeft, kNone, "DISSOLVE LEFTWARD"};
    case 12:
        return {Look::Wipe, kLeft, kNone, "COLUMNS LEFTWARD"};
    case 14:
        return {Look::Wipe, kRight, kNone, "COLUMNS RIGHTWARD"};
    case 15:
        return {Look::Fan, kDown, kCw, "FAN FROM TOP"};
    case 16:
        return {Look::Fan, kDown, kCcw, "FAN FROM TOP"};
    case 17:
        return {Look::Clock, kCw, kUp, "CLOCK FROM 12"};
    case 18:
        return {Look::Clock, kCcw, kUp, "CLOCK FROM 12"};
    case 19:
        return {Look::Diagonal, 4, kNone, "QUARTER DIAGONALS"};
    case 20:
        return {Look::Dissolve, kDown, kNone, "DISSOLVE DOWNWARD"};
    case 21:
        return {Look::Dissolve, kUp, kNone, "DISSOLVE UPWARD"};
    case 22:
        return {Look::Diagonal, 1, kNone, "BLOCKS FROM CORNER"};
    case 23:
        return {Look::Wipe, kDown, kNone, "ROWS DOWNWARD"};
    case 24:
        return {Look::Diagonal, 0, kNone, "BLOCKS FROM CORNER"};
    case 25:
        return {Look::Dissolve, kNone, kNone, "RANDOM BLOCKS"};
    case 26:
        return {Look::Stripes, 0, kNone, "DIAGONAL WEAVE"};
    case 27:
        return {Look::Stripes, 1, kNone, "DIAGONAL WEAVE"};
    case 28:
        return {Look::Box, kOut, 1, "DIAMOND OPENING"};
    case 29:
        return {Look::Stripes, 2, kNone, "CHEVRONS"};
    case 32:
        return {Look::Rings, kOut, kNone, "GROWING RINGS"};
    case 34:
        return {Look::Stripes, 3, kNone, "ZIGZAG STRIPES"};
    case 35:
    case 51:
        return {Look::Blinds, kRight, kNone, "VERTICAL BLINDS"};
    case 37:
        return {Look::Blinds, kDown, 1, "RASTER"};
    case 38:
        return {Look::Clock, kNone, kNone, "RANDOM RAYS"};
    case 39:
        return {Look::Rings, kIn, kNone, "SHRINKING RINGS"};
    case 41:
        return {Look::Box, kOut, 0, "BOX FROM CENTRE"};
    case 42:
        return {Look::Split, kOut, kRight, "SPLIT OUTWARD"};
    case 43:
        return {Look::Split, kOut, kDown, "SPLIT OUTWARD"};
    case 44:
        return {Look::Box, kIn, 0, "BOX TO CENTRE"};
    case 45:
        return {Look::Split, kIn, kRight, "SPLIT INWARD"};
    case 46:
        return {Look::Split, kIn, kDown, "SPLIT INWARD"};
    case 47:
        return {Look::Bands, kNone, kDown, "INTERLOCK"};
    case 48:
        return {Look::Blinds, kDown, kNone, "HORIZONTAL BLINDS"};
    case 49:
        return {Look::Checker, kRight, kNone, "CHECKER SWEEP"};
    case 50:
        return {Look::Bands, kNone, kRight, "COMBS"};
    case 52:
        return {Look::Checker, kDown, kNone, "CHECKER SWEEP"};
    case 53:
        return {Look::Split, kOut, kDown, "DOORS"};
    case 134:
        return {Look::Wipe, kRight, 1, "SLIDE OUT RIGHT"};
    case 135:
        return {Look::Wipe, kLeft, 1, "SLIDE IN FROM RIGHT"};
    case 136:
        return {Look::Wipe, kDown, 1, "SLIDE OUT DOWN"};
    case 137:
        return {Look::Wipe, kUp, 1, "SLIDE IN FROM BOTTOM"};
    case 138:
        return {Look::Split, kIn, kRight, "HALVES SLIDE IN"};
    case 139:
        return {Look::Split, kOut, kRight, "HALVES SLIDE OUT"};
    case 140:
        return {Look::Split, kIn, kDown, "HALVES SLIDE IN"};
    case 141:
        return {Look::Split, kOut, kDown, "HALVES SLIDE OUT"};
    case 142:
        return {Look::Corners, kIn, kNone, "FROM THE CORNERS"};
    case 143:
        return {Look::Corners, kOut, kNone, "TO THE CORNERS"};
    default:
        break;
    }
    if (routine >= 102 && routine <= 117) {
        static const int kDirs[4] = {kRight, kLeft, kDown, kUp};
        static const char *const kCaptions[4] = {"PUSH FROM LEFT", "PUSH FROM RIGHT", "PUSH FROM TOP",
                                                 "PUSH FROM BOTTOM"};
        const int side = (routine - 102) / 4;
        return {Look::Wipe, kDirs[side], 2, kCaptions[side]};
    }
    if (routine >= 118 && routine <= 133) {
        static const int kDirs[4] = {kRight, kLeft, kDown, kUp};
        static const char *const kCaptions[4] = {"REBOUND FROM LEFT", "REBOUND FROM RIGHT",
                                                 "REBOUND FROM TOP", "REBOUND FROM BOTTOM"};
        const int side = (routine - 118) / 4;
        return {Look::Wipe, kDirs[side], 3, kCaptions[side]};
    }
    if (routine >= 176 && routine <= 193) {
        const int anchor = routine <= 184 ? routine - 176 : routine - 185;
        zoom = std::string(routine <= 184 ? "ZOOM IN " : "ZOOM OUT ") + kAnchors[anchor];
        return {Look::Zoom, anchor, routine <= 184 ? kIn : kOut, zoom.c_str()};
    }
    return {Look::Plain, kNone, kNone, ""};
}

// Built-in object animations: code -n of the show (in) or hide (out) entry.
inline Shown ObjectAnimation(int n, bool show) {
    switch (n) {
    case 2:
        return {Look::Wipe, show ? kRight : kLeft, 4, show ? "COLUMNS FROM LEFT" : "COLUMNS TO LEFT"};
    case 3:
        return {Look::Wipe, show ? kLeft : kRight, 4, show ? "COLUMNS FROM RIGHT" : "COLUMNS TO RIGHT"};
    case 4:
        return {Look::Wipe, show ? kDown : kUp, 4, show ? "ROWS FROM TOP" : "ROWS TO TOP"};
    case 5:
        return {Look::Wipe, show ? kUp : kDown, 4, show ? "ROWS FROM BOTTOM" : "ROWS TO BOTTOM"};
    case 6:
        return {Look::Object, kRight, 1, show ? "GROW FROM LEFT EDGE" : "SHRINK TO LEFT EDGE"};
    case 7:
        return {Look::Object, kLeft, 1, show ? "GROW FROM RIGHT EDGE" : "SHRINK TO RIGHT EDGE"};
    case 8:
        return {Look::Object, kDown, 1, show ? "GROW FROM TOP EDGE" : "SHRINK TO TOP EDGE"};
    case 9:
        return {Look::Object, kUp, 1, show ? "GROW FROM BOTTOM" : "SHRINK TO BOTTOM"};
    case 10:
        return {Look::Object, kDown, 2, show ? "FLY IN FROM TOP" : "FLY OUT TO TOP"};
    case 11:
        return {Look::Object, kUp, 2, show ? "FLY IN FROM BOTTOM" : "FLY OUT TO BOTTOM"};
    case 12:
        return {Look::Object, kRight, 2, show ? "FLY IN FROM LEFT" : "FLY OUT TO LEFT"};
    case 13:
        return {Look::Object, kLeft, 2, show ? "FLY IN FROM RIGHT" : "FLY OUT TO RIGHT"};
    case 14:
        return {Look::Object, kDown, 3, show ? "DROP FROM TOP" : "STRETCH TO TOP"};
    case 15:
        return {Look::Object, kUp, 3, show ? "RISE FROM BOTTOM" : "STRETCH TO BOTTOM"};
    case 16:
        return {Look::Object, kRight, 3, show ? "COME FROM LEFT" : "STRETCH TO LEFT"};
    case 17:
        return {Look::Object, kLeft, 3, show ? "COME FROM RIGHT" : "STRETCH TO RIGHT"};
    case 18:
        return {Look::Zoom, 0, show ? kIn : kOut, show ? "ZOOM IN" : "ZOOM OUT"};
    case 19:
        return {Look::Object, kRight, 4, show ? "GROW FROM LEFT" : "SHRINK TO LEFT"};
    case 20:
        return {Look::Object, kRight, 5, show ? "UNROLL FROM LEFT" : "ROLL UP TO LEFT"};
    case 21:
        return {Look::Object, kLeft, 4, show ? "GROW FROM RIGHT" : "SHRINK TO RIGHT"};
    case 22:
        return {Look::Object, kLeft, 6, show ? "SLIDE FROM RIGHT" : "SLIDE TO RIGHT"};
    case 23:
        return {Look::Object, kDown, 4, show ? "GROW FROM TOP" : "SHRINK TO TOP"};
    case 24:
        return {Look::Object, kDown, 5, show ? "UNROLL FROM TOP" : "ROLL UP TO TOP"};
    case 25:
        return {Look::Object, kUp, 4, show ? "GROW FROM BOTTOM" : "SHRINK TO BOTTOM"};
    case 26:
        return {Look::Object, kUp, 6, show ? "SLIDE FROM BOTTOM" : "SLIDE TO BOTTOM"};
    case 1:
        return {Look::Object, kNone, 0, show ? "APPEAR" : "DISAPPEAR"};
    default:
        // Every other code shows or hides the object at once, as 1 does: a numbered picture.
        return {Look::Plain, kNone, kNone, ""};
    }
}

// Act effects (page types) 2..98; n even is direction 1, odd direction 2.
inline Shown ActEffect(int n) {
    const bool first = n % 2 == 0;
    if (n >= 2 && n <= 25) {
        static const struct {
            int dir;
            int parts;
            const char *caption;
        } kRolls[12] = {
            {kUp, 1, "ROLL PAGE"},       {kLeft, 1, "ROLL PAGE"},     {kUp, 2, "ROLL HALVES"},
            {kLeft, 2, "ROLL HALVES"},   {kCw, 4, "TURN QUARTERS"},   {kCw, 8, "TURN OUTER BLOCKS"},
            {kUp, -2, "HALVES APART"},   {kLeft, -2, "HALVES APART"}, {kUp, -20, "HALVES PASS"},
            {kLeft, -20, "HALVES PASS"}, {kUp, -3, "THIRDS PASS"},    {kLeft, -3, "THIRDS PASS"}};
        const auto &r = kRolls[(n - 2) / 2];
        if (r.dir == kCw)
            return {Look::Turn, first ? kCw : kCcw, r.parts, r.caption};
        const int dir = r.dir == kUp ? (first ? kUp : kDown) : (first ? kLeft : kRight);
        return {Look::Roll, dir, r.parts, r.caption};
    }
    if (n >= 26 && n <= 37) {
        static const int kParts[6] = {1, 1, -20, -20, -3, -3};
        const int vertical = (n - 26) / 2 % 2 == 0;
        const int dir = vertical ? (first ? kUp : kDown) : (first ? kLeft : kRight);
        return {Look::Bounce, dir, kParts[(n - 26) / 2], "BOUNCE"};
    }
    if (n >= 38 && n <= 61) {
        const int vertical = (n - 38) / 2 % 2 == 0;
        return {Look::Roll, vertical ? (first ? kUp : kDown) : (first ? kLeft : kRight), -4, "ROLL CELLS"};
    }
    if ((n >= 62 && n <= 65) || (n >= 74 && n <= 77))
        return {Look::Roll, n % 2 ? kDown : kUp, 9, "ROLL SEQUENCE"};
    if (n >= 66 && n <= 69) {
        const int vertical = n <= 67;
        return {Look::Roll, vertical ? (first ? kUp : kDown) : (first ? kLeft : kRight), -30,
                "ROLL EDGE THIRDS"};
    }
    if (n >= 70 && n <= 73)
        return {Look::Circuit, first ? kCw : kCcw, n <= 71 ? 3 : 2, "CIRCUIT"};
    if ((n >= 78 && n <= 85) || (n >= 94 && n <= 98)) {
        const int columns = (n >= 82 && n <= 85) || n == 96 || n == 97;
        return {Look::Flip, first ? kIn : kOut, columns ? kRight : kDown,
                n >= 94 ? "FLIP EVERY OTHER PAIR" : "FLIP STRIPS"};
    }
    if (n >= 86 && n <= 93) {
        const int rows = n <= 87 || (n >= 90 && n <= 91);
        const int mirrored = n >= 90;
        int dir = rows ? (first ? kDown : kUp) : (first ? kRight : kLeft);
        return {Look::Shuffle, dir, mirrored, mirrored ? "SHUFFLE HALVES" : "SHUFFLE BANDS"};
    }
    return {Look::Plain, kNone, kNone, ""};
}

} // namespace detail

// Every picture the build draws: OBJIN and OBJOUT 1..98, PROGEFT and PAGETYPE 2..98.
inline std::vector<Picture> Pictures() {
    std::vector<Picture> rows;
    for (int n = 1; n <= 98; n++) {
        const detail::Shown in = detail::ObjectAnimation(n, true);
        rows.push_back({"OBJIN", n, in.look, in.dir, in.dir2, in.caption});
    }
    for (int n = 1; n <= 98; n++) {
        const detail::Shown out = detail::ObjectAnimation(n, false);
        rows.push_back({"OBJOUT", n, out.look, out.dir, out.dir2, out.caption});
    }
    for (int n = 2; n <= 98; n++) {
        const detail::Shown t = detail::Transition(detail::kRoutineOfIndex[n]);
        rows.push_back({"PROGEFT", n, t.look, t.dir, t.dir2, t.caption});
    }
    for (int n = 2; n <= 98; n++) {
        const detail::Shown a = detail::ActEffect(n);
        rows.push_back({"PAGETYPE", n, a.look, a.dir, a.dir2, a.caption});
    }
    return rows;
}

} // namespace catalog_table
