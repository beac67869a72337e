// The panel pictures of SYS\MENURES: one table that the picture generator (menures_gen)
// draws from and the tests check the program folder against. Each row is one picture or,
// for buttons, one stem with its N (normal), F (focus) and S (selected) pictures. A change
// of look, size or caption is an edit of one row.
#pragma once

#include <cstring>
#include <string>
#include <vector>

enum class MenuResLook {
    Button,      // N/F/S: a bevelled plate with a caption or an icon, stretched by the panels
    Label,       // white caption on black; blue is the opacity for the label drawer
    Title,       // a larger caption in the same form, for title tabs and headings
    TabShade,    // grey shade overlay of a 280 x 35 title tab (128 = no change)
    PlateShade,  // grey shade overlay of a small raised plate
    Backdrop,    // a quiet framed ground that thumbnails and previews are drawn over
    Checker,     // a light checkerboard, the ground behind swatches of partial opacity
    Texture,     // the menu background tile
    Picture,     // a picture with a caption (catalogue slots, notices, navigation buttons)
    EditBar,     // a part of the frame round the canvas
    Stamp,       // the empty page stamp of the page strip
};

enum class MenuResIcon {
    None,
    Play,
    Stop,
    Delete,
    First,
    Prev,
    Next,
    Last,
    Plus,
    Minus,
    Up,
    Down,
    Pin,
    Swatch,
    // Pictograms of the command toolbar, drawn in one style: the same ink outline, palette
    // and size.
    NewPage,
    OpenFolder,
    SaveDisk,
    Printer,
    Camera,
    Scissors,
    CopyPages,
    Clipboard,
    Undo,
    Redo,
    TextT,
    Redraw,
};

struct MenuResEntry {
    const char *folder;    // "" for the MENURES folder itself
    const char *stem;      // file name without variant letter and extension
    const char *extension; // ".BMP", ".JPG", ...
    int width;             // 0: sized from the caption
    int height;
    MenuResLook look;
    const char *caption; // nullptr: the stem
    MenuResIcon icon;
    unsigned colour; // 0xRRGGBB accent (button face tint, swatch colour, caption colour)
    int captionScale = 0; // buttons: 0 the largest scale that fits, else this scale
};

namespace menures {

constexpr MenuResIcon kNoIcon = MenuResIcon::None;
constexpr unsigned kFace = 0x5A6E8C;

// Button: three files stem N/F/S.
constexpr MenuResEntry B(const char *f, const char *s, int w, int h, const char *c = nullptr,
                         MenuResIcon i = kNoIcon, unsigned colour = kFace) {
    return {f, s, ".BMP", w, h, MenuResLook::Button, c, i, colour};
}
// A button whose caption keeps the scale of the other buttons of its bar.
constexpr MenuResEntry Sized(MenuResEntry e, int scale) {
    e.captionScale = scale;
    return e;
}
// Caption label at its own size.
constexpr MenuResEntry L(const char *f, const char *s, const char *c = nullptr) {
    return {f, s, ".BMP", 0, 0, MenuResLook::Label, c, kNoIcon, 0xFFFFFF};
}
// Title at its own size.
constexpr MenuResEntry T(const char *f, const char *s, const char *c) {
    return {f, s, ".BMP", 0, 0, MenuResLook::Title, c, kNoIcon, 0xC8F0FF};
}
// Any other single picture.
constexpr MenuResEntry P(const char *f, const char *s, int w, int h, MenuResLook look, const char *c = "",
                         const char *ext = ".BMP", unsigned colour = 0) {
    return {f, s, ext, w, h, look, c, kNoIcon, colour};
}

using enum MenuResLook;
using enum MenuResIcon;

inline const MenuResEntry kMenuResTable[] = {
    // ---- The folder itself ----
    P("", "MenuBkgr", 64, 64, Texture),
    P("", "CreatShd", 320, 64, Picture, "PREPARING DATA FILES", ".JPG", 0x283C64),
    P("", "EditBarL", 45, 504, EditBar),
    P("", "EditBarR", 44, 504, EditBar),
    P("", "EditBarT", 640, 12, EditBar),
    P("", "EditBarB", 640, 12, EditBar),
    P("", "STAMPB", 98, 74, Stamp, "EMPTY", ".BMP", 0x1E3250),
    P("", "STAMPW", 98, 74, Stamp, "", ".BMP", 0x8C94A4),
    P("", "NONE", 59, 45, Picture, "NONE", ".JPG", 0x303030),
    P("", "DEF", 59, 45, Picture, "DEF", ".JPG", 0x284870),
    P("", "RND", 59, 45, Picture, "RND", ".JPG", 0x704828),
    P("", "PgObjBk", 640, 480, Backdrop, "", ".JPG", 0x3A4A60),
    P("", "PrevBtn", 23, 18, Picture, "<", ".jpg", 0x28508C),
    P("", "NextBtn", 23, 18, Picture, ">", ".jpg", 0x28508C),

    // ---- ANIMMN: animation panel ----
    B("ANIMMN", "BACKTO", 80, 26, "BACK"),
    B("ANIMMN", "DISABLE", 80, 26, "DISABLE"),
    B("ANIMMN", "NEW", 60, 26, "NEW"),
    B("ANIMMN", "OPEN", 60, 26, "OPEN"),
    B("ANIMMN", "SAVE", 60, 26, "SAVE"),
    B("ANIMMN", "TYPE1", 60, 26, "TYPE 1"),
    B("ANIMMN", "TYPE2", 60, 26, "TYPE 2"),
    B("ANIMMN", "TYPE3", 60, 26, "TYPE 3"),
    B("ANIMMN", "REVERSE", 80, 26, "REVERSE"),
    B("ANIMMN", "GENERATE", 120, 30, "GENERATE"),
    T("ANIMMN", "ANIMT", "ANIMATION"),
    L("ANIMMN", "BEGIN", "BEGIN"),
    L("ANIMMN", "END", "END"),
    L("ANIMMN", "SPEED", "SPEED"),
    L("ANIMMN", "GENERATE", "GENERATE"),
    L("ANIMMN", "FRCOUNT", "FRAMES"),
    L("ANIMMN", "FRDELAY", "FRAME DELAY"),

    // ---- BEVEL: bevel panel ----
    B("BEVEL", "BEVL1", 40, 40, "1"),
    B("BEVEL", "BEVL2", 40, 40, "2"),
    B("BEVEL", "BEVL3", 40, 40, "3"),
    B("BEVEL", "BEVL4", 40, 40, "4"),
    B("BEVEL", "BEVL5", 40, 40, "5"),
    B("BEVEL", "BEVL6", 40, 40, "6"),
    L("BEVEL", "TYPE", "TYPE"),
    L("BEVEL", "TRAN", "TRANSPARENCY"),
    L("BEVEL", "GRAD", "GRADATION"),
    L("BEVEL", "START", "START"),
    L("BEVEL", "END", "END"),
    L("BEVEL", "INNER", "INNER"),
    L("BEVEL", "ABB", "DEPTH"),
    L("BEVEL", "LEFT", "LEFT"),
    L("BEVEL", "TOP", "TOP"),
    L("BEVEL", "RIGHT", "RIGHT"),
    L("BEVEL", "BOTTOM", "BOTTOM"),
    L("BEVEL", "AIC", "LIGHT"),
    L("BEVEL", "RTXT", "R"),
    L("BEVEL", "GTXT", "G"),
    L("BEVEL", "BTXT", "B"),

    // ---- BSND: background sound popup ----
    B("BSND", "NONE", 44, 34, "NONE"),
    B("BSND", "START", 44, 34, "START"),
    B("BSND", "PAUSE", 44, 34, "PAUSE"),
    B("BSND", "CONTINUE", 44, 34, "GO ON"),
    L("BSND", "BKGSND", "BACKGROUND SOUND"),

    // ---- COLR: colour and texture panels ----
    B("COLR", "SOLID", 42, 42, "SOLID"),
    B("COLR", "LINEAR", 42, 42, "LINE"),
    B("COLR", "CIRCULAR", 42, 42, "CIRC"),
    B("COLR", "RECT", 42, 42, "RECT"),
    B("COLR", "ROUNDED", 42, 42, "ROUND"),
    B("COLR", "ELLIPSE", 42, 42, "ELLIP"),
    B("COLR", "PLUS", 20, 20, nullptr, Plus),
    B("COLR", "MINS", 20, 20, nullptr, Minus),
    B("COLR", "RGBO", 29, 80, "RGB"),
    B("COLR", "HSVO", 29, 80, "HSV"),
    T("COLR", "COLORT", "COLOR"),
    L("COLR", "TRANS", "TRANSPARENCY"),
    L("COLR", "ROTATE", "ROTATE"),
    L("COLR", "CENTER", "CENTER"),
    L("COLR", "XY", "X Y"),
    P("COLR", "TABCOLR", 280, 35, TabShade),
    T("COLR", "COLRBIG", "COLOR"),
    L("COLR", "TXTRSMALL", "TEXTURE"),
    P("COLR", "TXTRFOCUS", 0, 0, Label, "TEXTURE", ".BMP", 0xA0F0FF),
    P("COLR", "BACK", 80, 80, Checker),
    P("COLR", "TABTXTR", 280, 35, TabShade),
    T("COLR", "TXTRBIG", "TEXTURE"),
    L("COLR", "COLRSMALL", "COLOR"),
    P("COLR", "COLRFOCUS", 0, 0, Label, "COLOR", ".BMP", 0xA0F0FF),
    P("COLR", "BACK1", 44, 44, Checker),
    P("COLR", "BACK2", 59, 56, Checker),
    P("COLR", "BACK3", 59, 45, Checker),

    // ---- COMMON: pictures every panel shares ----
    B("COMMON", "PLAY", 24, 24, nullptr, Play),
    B("COMMON", "STOP", 24, 24, nullptr, Stop),
    B("COMMON", "DELE", 24, 24, nullptr, Delete),
    B("COMMON", "APLY1", 120, 30, "APPLY"),
    B("COMMON", "CACL1", 120, 30, "CANCEL"),
    B("COMMON", "APLY2", 100, 30, "APPLY"),
    B("COMMON", "CACL2", 100, 30, "CANCEL"),
    B("COMMON", "DEFAULT", 80, 26, "DEFAULT"),
    B("COMMON", "DEFINE", 80, 26, "DEFINE"),
    B("COMMON", "000CHANGE", 120, 30, "CHANGE"),
    B("COMMON", "SPOD", 40, 40, "PICK"),
    B("COMMON", "BLUE", 24, 24, nullptr, Swatch, 0x2040FF),
    B("COMMON", "GREEN", 24, 24, nullptr, Swatch, 0x20C040),
    B("COMMON", "RED", 24, 24, nullptr, Swatch, 0xE02020),
    B("COMMON", "WHITE", 24, 24, nullptr, Swatch, 0xFFFFFF),
    B("COMMON", "PLUS", 20, 20, nullptr, Plus),
    B("COMMON", "MINUS", 20, 20, nullptr, Minus),
    B("COMMON", "ENABLE", 70, 26, "ENABLE"),
    B("COMMON", "DISABLE", 70, 26, "DISABLE"),
    B("COMMON", "DONE", 80, 26, "DONE"),
    B("COMMON", "REMAKE", 80, 26, "REMAKE"),
    B("COMMON", "BACK1", 34, 34, "FULL"),
    B("COMMON", "BACK2", 34, 34, "TILE"),
    B("COMMON", "BACK3", 34, 34, "FIX"),
    B("COMMON", "RGBO", 29, 80, "RGB"),
    B("COMMON", "HSVO", 29, 80, "HSV"),
    B("COMMON", "EXTD", 32, 29, nullptr, Down),
    B("COMMON", "SHRK", 32, 29, nullptr, Up),
    B("COMMON", "TOGL", 32, 29, "T/C"),
    B("COMMON", "NEWO", 35, 35, "NEW"),
    B("COMMON", "LOAD", 35, 35, "OPEN"),
    B("COMMON", "SAVE", 35, 35, "SAVE"),
    B("COMMON", "PINO", 32, 29, nullptr, Pin),
    B("COMMON", "UMAKE", 80, 26, "MAKE"),
    B("COMMON", "BKGR", 80, 26, "BACKGROUND"),
    B("COMMON", "D_BACK1", 120, 30, ""),
    B("COMMON", "D_BACK2", 120, 30, ""),
    B("COMMON", "D_BACK3", 120, 30, ""),
    P("COMMON", "D_BACK4N", 120, 30, Backdrop, "", ".BMP", kFace),
    P("COMMON", "TAB", 280, 35, TabShade),
    T("COMMON", "EFFT", "EFFECT"),
    T("COMMON", "LINK", "LINK"),
    T("COMMON", "TEMPT", "TEMPLATE"),
    L("COMMON", "TRAN", "TRANSITION"),
    L("COMMON", "DIRECTION", "DIRECTION"),
    L("COMMON", "SOFTNESS", "SOFTNESS"),
    L("COMMON", "TRANS", "TRANSPARENCY"),
    L("COMMON", "COLORKEY", "COLOR KEY"),
    L("COMMON", "START", "START"),
    L("COMMON", "END", "END"),
    L("COMMON", "SIZE", "SIZE"),
    L("COMMON", "WIDTH", "WIDTH"),

    // ---- DEFT: default page properties ----
    B("DEFT", "INUSE", 200, 30, "IN USE"),
    T("DEFT", "DEFAULT", "DEFAULT"),
    L("DEFT", "TEMPNO", "TEMPLATE NO."),
    L("DEFT", "INN", "IN"),
    L("DEFT", "ACT", "ACTION"),
    L("DEFT", "OUT", "OUT"),

    // ---- EDTM: timing popup, effect speed ----
    B("EDTM", "TIME", 70, 26, "TIME"),
    B("EDTM", "KEYIN", 70, 26, "KEY IN"),
    B("EDTM", "CLOCK", 70, 26, "CLOCK"),
    L("EDTM", "DETI", "DELAY TIME"),
    L("EDTM", "SECO", "SEC"),
    L("EDTM", "SPKE", "SPEED"),

    // ---- EFFT: effect editor ----
    P("EFFT", "PGNOBK", 24, 16, Backdrop, "", ".BMP", 0x28385A),
    L("EFFT", "INTT", "IN"),
    L("EFFT", "ACTT", "ACTION"),
    L("EFFT", "OUTT", "OUT"),

    // ---- ESPD: effect speed popup ----
    L("ESPD", "TRAN", "TRANSITION"),
    L("ESPD", "SPEED", "SPEED"),
    L("ESPD", "REPEAT", "REPEAT"),

    // ---- FONT: text panel ----
    B("FONT", "FACE1", 44, 34, "1"),
    B("FONT", "FACE2", 44, 34, "2"),
    B("FONT", "FACE3", 44, 34, "3"),
    B("FONT", "FACE4", 44, 34, "4"),
    B("FONT", "FACE5", 44, 34, "5"),
    B("FONT", "FACE6", 44, 34, "6"),
    B("FONT", "FACE7", 44, 34, "7"),
    B("FONT", "FACE8", 44, 34, "8"),
    B("FONT", "EDGE1", 44, 34, "E1"),
    B("FONT", "EDGE2", 44, 34, "E2"),
    B("FONT", "SHAD1", 44, 34, "S1"),
    B("FONT", "SHAD2", 44, 34, "S2"),
    B("FONT", "SHAD3", 44, 34, "S3"),
    B("FONT", "SHAD4", 44, 34, "S4"),
    B("FONT", "BEVL1", 44, 34, "B1"),
    B("FONT", "BEVL2", 44, 34, "B2"),
    B("FONT", "BEVL3", 44, 34, "B3"),
    B("FONT", "NONE", 44, 34, "-"),
    B("FONT", "LEFT", 44, 34, "L"),
    B("FONT", "CNTR", 44, 34, "C"),
    B("FONT", "RIGT", 44, 34, "R"),
    B("FONT", "CTMODE", 180, 30, "CHARACTER MODE"),
    B("FONT", "STMODE", 180, 30, "STRING MODE"),
    B("FONT", "FMAP", 90, 30, "MAP"),
    B("FONT", "ADTXT", 120, 30, "ADD TEXT"),
    L("FONT", "SAMPLE", "SAMPLE"),
    L("FONT", "FACE", "FACE"),
    L("FONT", "EWIDTH", "EDGE WIDTH"),
    L("FONT", "XY", "X Y"),
    L("FONT", "BEVEL", "BEVEL"),
    L("FONT", "ANIM", "ANIMATION"),
    P("FONT", "BACK", 119, 112, Backdrop, "", ".BMP", 0x202838),
    P("FONT", "BACKCOLOR", 30, 30, Checker),
    L("FONT", "SPEED", "SPEED"),
    L("FONT", "STEP", "STEP"),
    L("FONT", "DELAY", "DELAY"),
    L("FONT", "DELAYTIME", "DELAY TIME"),

    // ---- GRDI: group picker ----
    B("GRDI", "BT01", 30, 26, "1"),
    B("GRDI", "BT02", 30, 26, "2"),
    B("GRDI", "BT03", 30, 26, "3"),
    B("GRDI", "BT04", 30, 26, "4"),
    B("GRDI", "BT05", 30, 26, "5"),
    B("GRDI", "BT06", 30, 26, "6"),
    B("GRDI", "BT07", 30, 26, "7"),
    B("GRDI", "BT08", 30, 26, "8"),
    B("GRDI", "BT09", 30, 26, "9"),
    B("GRDI", "BT10", 30, 26, "10"),
    B("GRDI", "SELE", 70, 26, "SELECT"),
    B("GRDI", "CLEA", 70, 26, "CLEAR"),
    B("GRDI", "SEOB", 70, 26, "OBJECTS"),
    B("GRDI", "BACK", 70, 26, "BACK"),
    T("GRDI", "SELT", "GROUPS"),

    // ---- GRID: grid and arrangement panels ----
    B("GRID", "NONE", 40, 26, "NONE"),
    B("GRID", "LIN1", 40, 26, "1"),
    B("GRID", "LIN2", 40, 26, "2"),
    B("GRID", "LIN3", 40, 26, "3"),
    B("GRID", "LIN4", 40, 26, "4"),
    B("GRID", "LIN5", 40, 26, "5"),
    B("GRID", "ALLO", 40, 26, "ALL"),
    B("GRID", "TEXT", 40, 26, "TEXT"),
    B("GRID", "SHAP", 40, 26, "SHAPE"),
    B("GRID", "IMAG", 40, 26, "IMAGE"),
    B("GRID", "VIDEO", 40, 26, "VIDEO"),
    B("GRID", "SAF1", 40, 26, "S1"),
    B("GRID", "SAF2", 40, 26, "S2"),
    B("GRID", "SAF3", 40, 26, "S3"),
    B("GRID", "DISABLE", 60, 26, "OFF"),
    B("GRID", "ENABLE", 60, 26, "ON"),
    L("GRID", "GUSE", "GUIDE"),
    L("GRID", "ANIM", "ANIMATE"),
    P("GRID", "TABGRID", 30, 66, PlateShade),
    P("GRID", "TABGRUP", 30, 66, PlateShade),
    L("GRID", "GRUPNORMAL", "GRP"),
    P("GRID", "GRUPFOCUS", 0, 0, Label, "GRP", ".BMP", 0xA0F0FF),
    L("GRID", "GRIDNORMAL", "GRD"),
    P("GRID", "GRIDFOCUS", 0, 0, Label, "GRD", ".BMP", 0xA0F0FF),

    // ---- GRUP: arrangement panel ----
    B("GRUP", "SELT", 40, 30, "SEL"),
    B("GRUP", "DSEL", 40, 30, "DSEL"),
    B("GRUP", "HIDE", 40, 30, "HIDE"),
    B("GRUP", "SHOW", 40, 30, "SHOW"),
    B("GRUP", "FREE", 40, 30, "FREE"),
    B("GRUP", "MELT", 40, 30, "MELT"),
    B("GRUP", "UPOO", 40, 30, nullptr, Up),
    B("GRUP", "DOWN", 40, 30, nullptr, Down),
    B("GRUP", "FRNT", 40, 30, "FRNT"),
    B("GRUP", "BACK", 40, 30, "BACK"),
    B("GRUP", "MOVE", 40, 30, "MOVE"),
    B("GRUP", "INIT", 40, 30, "INIT"),

    // ---- IMGE: picture, background and video panels ----
    B("IMGE", "DELETE", 85, 30, "DELETE"),
    B("IMGE", "INIT", 85, 30, "RESET"),
    B("IMGE", "ADJUST", 85, 30, "ADJUST"),
    B("IMGE", "SETT", 85, 30, "SET"),
    B("IMGE", "SAME", 130, 30, "SAME"),
    B("IMGE", "ADIMG", 120, 30, "ADD IMAGE"),
    B("IMGE", "NONE", 191, 30, "NONE"),
    B("IMGE", "GRAD", 191, 30, "GRADATION"),
    B("IMGE", "COLR", 191, 30, "COLOR"),
    L("IMGE", "MASK", "MASK"),
    L("IMGE", "TEXTWH", "W H"),
    P("IMGE", "BACK", 100, 100, Checker),
    L("IMGE", "XY", "X Y"),
    L("IMGE", "TRANS", "TRANSPARENCY"),
    P("IMGE", "BACK3", 100, 100, Backdrop, "", ".BMP", 0x202838),
    P("IMGE", "BACK4", 118, 90, Backdrop, "", ".BMP", 0x202838),
    // Each letter stands over its field of the adjustment panel (fields 67 apart).
    L("IMGE", "BCHS", " B           C          H          S"),
    L("IMGE", "LTRB", "  L          T          R          B"),
    L("IMGE", "BEVEL", "BEVEL"),
    L("IMGE", "FRAME", "FRAME"),
    L("IMGE", "LOOP", "LOOP"),

    // ---- OBJLINK: click-action panel ----
    B("OBJLINK", "NONE", 44, 34, "NONE"),
    B("OBJLINK", "NEXT", 44, 34, "NEXT"),
    B("OBJLINK", "GOTO", 44, 34, "GOTO"),
    B("OBJLINK", "OBJPLAY", 44, 34, "PLAY"),
    B("OBJLINK", "END", 44, 34, "END"),
    B("OBJLINK", "EXEC", 44, 34, "EXEC"),
    B("OBJLINK", "GRP", 44, 34, "GRP"),
    B("OBJLINK", "SOUND", 44, 34, "SND"),
    B("OBJLINK", "FNONE", 80, 30, "NONE"),
    B("OBJLINK", "NORMAL", 80, 30, "NORMAL"),
    B("OBJLINK", "LINKOBJ", 44, 34, "LINK"),
    T("OBJLINK", "OBJLINK", "LINK"),
    L("OBJLINK", "FOCUS", "FOCUS"),
    L("OBJLINK", "CLICK", "CLICK"),

    // ---- OBJLIST: group navigator (the first seven, at the navigator's button sizes) and group actions ----
    B("OBJLIST", "FIRST", 35, 28, nullptr, First),
    B("OBJLIST", "PREV", 35, 28, nullptr, Prev),
    B("OBJLIST", "NEXT", 35, 28, nullptr, Next),
    B("OBJLIST", "LAST", 35, 28, nullptr, Last),
    B("OBJLIST", "UPOO", 35, 28, nullptr, Up),
    B("OBJLIST", "GRUP", 120, 30, "GROUP"),
    B("OBJLIST", "CLOSE", 80, 30, "CLOSE"),
    B("OBJLIST", "FIRST1", 34, 34, nullptr, First),
    B("OBJLIST", "PREV1", 34, 34, nullptr, Prev),
    B("OBJLIST", "NEXT1", 34, 34, nullptr, Next),
    B("OBJLIST", "LAST1", 34, 34, nullptr, Last),
    B("OBJLIST", "GRUPALL", 120, 30, "GROUP ALL"),
    B("OBJLIST", "PLAYALL", 120, 30, "PLAY ALL"),
    B("OBJLIST", "PLAYSEQ", 120, 30, "PLAY SEQ"),
    B("OBJLIST", "EDIT", 120, 30, "EDIT"),
    B("OBJLIST", "RUNTIME", 120, 30, "RUN TIME"),
    B("OBJLIST", "SHOW", 120, 30, "SHOW"),
    B("OBJLIST", "HIDE", 120, 30, "HIDE"),
    B("OBJLIST", "SHWHIDE", 120, 30, "SHOW/HIDE"),
    B("OBJLIST", "HIDESHW", 120, 30, "HIDE/SHOW"),
    L("OBJLIST", "OBJ", "OBJECT"),
    L("OBJLIST", "PER", "PER"),
    L("OBJLIST", "GRUP", "GROUP"),
    L("OBJLIST", "OBJLINK", "LINK"),
    T("OBJLIST", "GRPTIT", "GROUP"),
    T("OBJLIST", "OBJTIT", "OBJECT"),
    T("OBJLIST", "GRPLYTIT", "GROUP PLAY"),
    L("OBJLIST", "GRPMOVE", "GROUP MOVE"),
    L("OBJLIST", "Plyobj", "PLAY OBJECT"),
    L("OBJLIST", "REPEAT", "REPEAT"),
    L("OBJLIST", "X", "X"),
    L("OBJLIST", "Y", "Y"),
    L("OBJLIST", "GRPSTART", "START"),
    L("OBJLIST", "END", "END"),
    L("OBJLIST", "DISTANCE", "DISTANCE"),
    L("OBJLIST", "SELECTED", "SELECTED"),

    // ---- OBJTAB: object tabs of the task bar ----
    // The task bar's captions are all of one size, the tabs' below and these.
    Sized(B("OBJTAB", "TEXT", 35, 28, "TEXT"), 1),
    Sized(B("OBJTAB", "SHAPE", 35, 28, "SHAPE"), 1),
    Sized(B("OBJTAB", "IMAGE", 35, 28, "IMAGE"), 1),
    Sized(B("OBJTAB", "BKGR", 35, 28, "BKGND"), 1),
    Sized(B("OBJTAB", "VIDEO", 35, 28, "VIDEO"), 1),

    // ---- ONAIR: on-air panel ----
    B("ONAIR", "CURRENT", 120, 30, "CURRENT"),
    B("ONAIR", "MULTI", 120, 30, "MULTI"),
    B("ONAIR", "MANUAL", 80, 30, "MANUAL"),
    B("ONAIR", "AUTO", 80, 30, "AUTO"),
    B("ONAIR", "FOREVER", 80, 30, "FOREVER"),
    B("ONAIR", "COUNT", 80, 30, "COUNT"),
    B("ONAIR", "PNO", 250, 30, "PREPARE AND PLAY"),
    B("ONAIR", "PREPARE", 120, 30, "PREPARE"),
    B("ONAIR", "ONAIR", 120, 30, "ON AIR"),
    B("ONAIR", "SETSCR", 250, 30, "PLAY RESOLUTION"),
    T("ONAIR", "PLAYT", "ON AIR"),
    L("ONAIR", "FROMTO", "FROM TO"),
    L("ONAIR", "MODE", "MODE"),
    L("ONAIR", "REPEATCNT", "REPEAT COUNT"),
    L("ONAIR", "REPEAT", "REPEAT"),
    L("ONAIR", "DELAY", "DELAY"),
    L("ONAIR", "ADJUST", "ADJUST"),

    // ---- PGCT: flow control ----
    B("PGCT", "SKIP", 44, 34, "SKIP"),
    B("PGCT", "REPEAT", 44, 34, "REPEAT"),
    B("PGCT", "JUMP", 44, 34, "JUMP"),
    B("PGCT", "MOVE", 44, 34, "MOVE"),
    T("PGCT", "FLOW", "FLOW"),
    L("PGCT", "SKIP", "SKIP"),
    L("PGCT", "COUNT", "COUNT"),
    L("PGCT", "PAGENO", "PAGE NO."),
    L("PGCT", "MOVE", "MOVE"),

    // ---- PGEF: page effects strip ----
    B("PGEF", "PREV", 60, 26, "PREVIEW"),
    L("PGEF", "Intt", "IN"),
    L("PGEF", "Actt", "ACTION"),
    L("PGEF", "Outt", "OUT"),
    P("PGEF", "SAMPLE1", 59, 45, Backdrop, "", ".BMP", 0x303848),

    // ---- PGIF: page information bar ----
    L("PGIF", "TEXT", "PAGE"),

    // ---- PLAYNAV: play navigator ----
    B("PLAYNAV", "PLAY", 28, 22, nullptr, Play),
    B("PLAYNAV", "FIRST", 22, 22, nullptr, First),
    B("PLAYNAV", "PREV", 22, 22, nullptr, Prev),
    B("PLAYNAV", "GOTO", 22, 22, "GO"),
    B("PLAYNAV", "NEXT", 22, 22, nullptr, Next),
    B("PLAYNAV", "LAST", 22, 22, nullptr, Last),
    B("PLAYNAV", "HIDE", 16, 16, "-"),
    B("PLAYNAV", "EXIT", 28, 22, "X"),
    B("PLAYNAV", "AUTO", 28, 22, "A"),
    B("PLAYNAV", "MANUAL", 28, 22, "M"),

    // ---- PRINT: print panel ----
    B("PRINT", "ALLPAGES", 90, 26, "ALL PAGES"),
    B("PRINT", "PAGES", 90, 26, "PAGES"),
    B("PRINT", "SELECTION", 90, 26, "SELECTION"),
    B("PRINT", "SETUP", 90, 26, "SETUP"),
    B("PRINT", "BKGR", 90, 26, "BACKGROUND"),
    B("PRINT", "PRINT", 120, 30, "PRINT"),
    T("PRINT", "PRINTT", "PRINT"),
    L("PRINT", "WH", "W H"),
    L("PRINT", "MARGIN", "MARGIN"),
    L("PRINT", "LTRB", "L T R B"),
    L("PRINT", "PRINTRANGE", "PRINT RANGE"),
    L("PRINT", "FROM", "FROM"),
    L("PRINT", "TO", "TO"),
    L("PRINT", "COPIES", "COPIES"),
    L("PRINT", "COLLATE", "COLLATE"),
    L("PRINT", "PRINTIMAGE", "IMAGE"),
    L("PRINT", "XYWH", "X Y W H"),
    L("PRINT", "PAPERSIZEMM", "PAPER (MM)"),
    L("PRINT", "PAPERSIZEINCH", "PAPER (INCH)"),

    // ---- PROG: command toolbar ----
    B("PROG", "NEWO", 28, 28, nullptr, NewPage),
    B("PROG", "LOAD", 28, 28, nullptr, OpenFolder),
    B("PROG", "SAVE", 28, 28, nullptr, SaveDisk),
    B("PROG", "PRNT", 28, 28, nullptr, Printer),
    B("PROG", "CAMERA", 28, 28, nullptr, Camera),
    B("PROG", "CUTO", 28, 28, nullptr, Scissors),
    B("PROG", "COPY", 28, 28, nullptr, CopyPages),
    B("PROG", "PAST", 28, 28, nullptr, Clipboard),
    B("PROG", "DELE", 28, 28, nullptr, Delete),
    B("PROG", "UNDO", 28, 28, nullptr, Undo),
    B("PROG", "REDO", 28, 28, nullptr, Redo),
    B("PROG", "TEXT", 28, 28, nullptr, TextT),
    B("PROG", "REDRAW", 28, 28, nullptr, Redraw),

    // ---- Page: page strip (mixed-case names) ----
    {"Page", "Fist", ".Bmp", 38, 30, Button, nullptr, First, kFace},
    {"Page", "Cirl", ".Bmp", 38, 30, Button, "O", None, kFace},
    {"Page", "Last", ".Bmp", 38, 30, Button, nullptr, Last, kFace},
    {"Page", "DEFAULT", ".Bmp", 120, 30, Button, "DEFAULT", None, kFace},

    // ---- Pgal: page attributes bar ----
    B("Pgal", "Sngl", 50, 24, "SINGLE"),
    B("Pgal", "Dble", 50, 24, "DOUBLE"),
    B("Pgal", "Defn", 50, 24, "DEFINE"),
    L("Pgal", "Tapo", "TYPE"),
    L("Pgal", "Grsi", "GRID"),

    // ---- RBED: right-click edit popup ----
    B("RBED", "COPY", 100, 30, "COPY"),
    B("RBED", "CUTO", 100, 30, "CUT"),
    B("RBED", "PAST", 100, 30, "PASTE"),
    B("RBED", "DELE", 100, 30, "DELETE"),

    // ---- SHAP: shape panel ----
    B("SHAP", "DEFT", 85, 30, "DEFAULT"),
    B("SHAP", "ADSHP", 120, 30, "ADD SHAPE"),
    L("SHAP", "WIDTH", "WIDTH"),
    L("SHAP", "COLOR", "COLOR"),
    L("SHAP", "ADJ", "ADJUST"),
    L("SHAP", "ABCD", "A B C D"),
    P("SHAP", "BACKCOLOR", 30, 30, Checker),
    P("SHAP", "BACK", 56, 56, Checker),

    // ---- TASK: task bar ----
    // One caption size on the whole task bar: the size the longest tab caption fits.
    Sized(B("TASK", "PAGE", 85, 26, "PAGE"), 1),
    Sized(B("TASK", "TEMP", 85, 26, "TEMPLATE"), 1),
    Sized(B("TASK", "ANIM", 85, 26, "ANIMATION"), 1),
    Sized(B("TASK", "EFFE", 85, 26, "EFFECT"), 1),
    Sized(B("TASK", "ONAI", 85, 26, "ON AIR"), 1),

    // ---- TXTR: texture panel and trim popups ----
    L("TXTR", "TRIM1", "1"),
    L("TXTR", "TRIM2", "2"),
    L("TXTR", "TRIM3", "3"),
    L("TXTR", "TRIM4", "4"),
    L("TXTR", "TRIM5", "5"),
    L("TXTR", "TRIM6", "6"),
    L("TXTR", "TRIM7", "7"),
    L("TXTR", "TRIM8", "8"),
    L("TXTR", "TRIM9", "9"),
    L("TXTR", "TRIM10", "10"),
    L("TXTR", "COLR", "COLOR"),
    T("TXTR", "DRTT", "TEXTURE"),
    T("TXTR", "MASKT", "MASK"),
    L("TXTR", "BRHU", "BRIGHT HUE"),
    L("TXTR", "COSA", "CONTRAST SAT"),
    L("TXTR", "LERI", "LEFT RIGHT"),
    L("TXTR", "TOBO", "TOP BOTTOM"),
    L("TXTR", "TYPE", "TYPE"),

    // ---- VIDEO: video panel ----
    B("VIDEO", "ADDVIDEO", 120, 30, "ADD VIDEO"),
    B("VIDEO", "CAPTURE", 240, 30, "CAPTURE"),
    L("VIDEO", "CAPTURE", "CAPTURE"),
};

} // namespace menures

using menures::kMenuResTable;

// ---- The pixel font the captions are drawn with ---------------------------------------------
constexpr int kMenuResGlyphWidth = 5;
constexpr int kMenuResGlyphHeight = 7;
constexpr int kMenuResGlyphAdvance = 6;

// Caption scale: titles are drawn twice the size of labels.
inline int MenuResCaptionScale(const MenuResEntry &e) {
    return e.look == MenuResLook::Title ? 2 : 1;
}
inline const char *MenuResCaption(const MenuResEntry &e) {
    return e.caption ? e.caption : e.stem;
}
inline int MenuResCaptionWidth(const char *text, int scale) {
    const int n = static_cast<int>(std::strlen(text));
    return n ? (n * kMenuResGlyphAdvance - 1) * scale : 0;
}

// The scale a button draws its caption at: its own, or the largest (1 or 2) that leaves a
// margin of five on each side.
inline int MenuResButtonCaptionScale(const MenuResEntry &e) {
    if (e.captionScale > 0)
        return e.captionScale;
    const char *text = MenuResCaption(e);
    return MenuResCaptionWidth(text, 2) <= e.width - 10 && kMenuResGlyphHeight * 2 <= e.height - 10 ? 2 : 1;
}

// The picture's size: a label or title is its caption with a margin of three (one line
// more below, where the shadow falls).
inline void MenuResPictureSize(const MenuResEntry &e, int *width, int *height) {
    if (e.width > 0 && e.height > 0) {
        *width = e.width;
        *height = e.height;
        return;
    }
    const int scale = MenuResCaptionScale(e);
    *width = MenuResCaptionWidth(MenuResCaption(e), scale) + 6;
    *height = kMenuResGlyphHeight * scale + 6;
}

// The file names (relative to MENURES, backslash-separated) the row stands for.
inline std::vector<std::string> MenuResFileNames(const MenuResEntry &e) {
    const std::string base = (*e.folder ? std::string(e.folder) + "\\" : std::string()) + e.stem;
    if (e.look != MenuResLook::Button)
        return {base + e.extension};
    return {base + "N" + e.extension, base + "F" + e.extension, base + "S" + e.extension};
}
