// The tooltip table: every panel's tooltip texts, read once from SYS\TOOLTIP.TXT while the
// main window is created (LoadTooltipTexts, declared in core/settings/config.h).
//
// The file is read word by word. A section header is the four words "[[" name "Menu" "]]"
// (on one line or not); every other word is a label that only helps the reader of the file,
// and the rest of its line (the blanks after the label included, the line end removed) is
// the text of the section's next slot. Slots hold at most 126 characters of text.
#pragma once

#include <cstdio>

#include "platform/types.h"

constexpr int kTooltipTextSize = 128;
constexpr int kTooltipSectionCount = 58;

// Section numbers, in the order of the file's section table.
enum TooltipSectionId {
    kTooltipTask = 1, kTooltipProg, kTooltipGrup, kTooltipPage, kTooltipPgal, kTooltipFont,
    kTooltipGrid, kTooltipImge, kTooltipEdtm, kTooltipColor, kTooltipTxture, kTooltipShape,
    kTooltipBkgr, kTooltipAnim, kTooltipEfft, kTooltipOnAir, kTooltipBevel, kTooltipFmap,
    kTooltipEshdExtd, kTooltipEshdShrk, kTooltipCshdExtd, kTooltipCshdShrk, kTooltipGrupSub,
    kTooltipTrimDeft, kTooltipTrimGrad, kTooltipTrimColr, kTooltipTrimType, kTooltipPopupGuide,
    kTooltipPopupSelect, kTooltipPopupSafety, kTooltipPopupAnimate, kTooltipPopupFace,
    kTooltipPopupEdge, kTooltipPopupShad, kTooltipPopupBevl, kTooltipPopupAlgn, kTooltipPopupMode,
    kTooltipShapeTypeExtd, kTooltipShapeTypeShrk, kTooltipPgef, kTooltipPgObj, kTooltipImgAdj,
    kTooltipOAControl, kTooltipEspd, kTooltipObjAnim, kTooltipSound, kTooltipAttr, kTooltipPgct,
    kTooltipBsnd, kTooltipLink, kTooltipVideo, kTooltipObjAttr, kTooltipPrint, kTooltipPgtpExtd,
    kTooltipPgtpShrk, kTooltipDeft, kTooltipObjList, kTooltipGrupNav,
};

struct TooltipSectionInfo {
    const char *name; // as the header names it (compared with case)
    int slots;
};
// Index 1..58; entry 0 is unused.
extern const TooltipSectionInfo TooltipSections[kTooltipSectionCount + 1];

// The slots of a section (1..58), kTooltipTextSize bytes each, alive for the whole run; the
// panels hand their addresses to their tooltip controls. nullptr for another number.
char (*TooltipSectionSlots(int section))[kTooltipTextSize];
// The text of a slot: TooltipSlotText in core/settings/config.h.
// Empties every slot (tests; start-up loads once into empty slots).
void ClearTooltipTexts();

// Reads the rest of a header whose name word is in word (at most 127 characters and its
// zero): maps it to its section, then reads the words "Menu" and "]]". 1 with the section
// in *section when the header is well formed; else 0 after the box with entry 93 as its
// text and the word at fault as its caption, owned by window.
int ParseTooltipSectionHeader(HWND window, FILE *file, char *word, int *section);
// LoadTooltipTexts with the box owner given.
void LoadTooltipTextsFor(HWND window);
// The same on a file named by its full path (a missing file shows that path).
void LoadTooltipTextsFrom(HWND window, const char *path);
