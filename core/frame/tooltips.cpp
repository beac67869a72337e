#include "core/frame/tooltips.h"

#include <cstring>
#include <string>

#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "platform/kernel/file.h"
#include "platform/user/msgbox.h"

// Efft and GrupNav hold as many texts as their panels take (21 and 9), two and three more
// than their first counts.
constexpr TooltipSectionInfo TooltipSections[kTooltipSectionCount + 1] = {
    {"", 0},
    {"Task", 10}, {"Prog", 13}, {"Grup", 13}, {"Page", 4}, {"Pgal", 3}, {"Font", 24},
    {"Grid", 5}, {"Imge", 19}, {"Edtm", 8}, {"Color", 19}, {"Txture", 8}, {"Shape", 17},
    {"Bkgr", 9}, {"Anim", 11}, {"Efft", 21}, {"OnAir", 11}, {"Bevel", 8}, {"Fmap", 2},
    {"EshdExtd", 4}, {"EshdShrk", 2}, {"CshdExtd", 6}, {"CshdShrk", 2}, {"GrupSub", 6},
    {"TrimDeft", 2}, {"TrimGrad", 12}, {"TrimColr", 6}, {"TrimType", 3}, {"PopupGuide", 6},
    {"PopupSelect", 5}, {"PopupSafety", 4}, {"PopupAnimate", 2}, {"PopupFace", 8},
    {"PopupEdge", 2}, {"PopupShad", 4}, {"PopupBevl", 3}, {"PopupAlgn", 4}, {"PopupMode", 2},
    {"ShapeTypeExtd", 2}, {"ShapeTypeShrk", 1}, {"Pgef", 18}, {"PgObj", 4}, {"ImgAdj", 8},
    {"OAControl", 3}, {"Espd", 6}, {"ObjAnim", 5}, {"Sound", 3}, {"Attr", 6}, {"Pgct", 6},
    {"Bsnd", 6}, {"Link", 18}, {"Video", 16}, {"ObjAttr", 2}, {"Print", 7}, {"PgtpExtd", 2},
    {"PgtpShrk", 1}, {"Deft", 13}, {"ObjList", 13}, {"GrupNav", 9},
};

namespace {

constexpr int TotalSlots() {
    int n = 0;
    for (const TooltipSectionInfo &s : TooltipSections)
        n += s.slots;
    return n;
}
constexpr int kTotalSlots = TotalSlots();

// Every section's slots, one after the other.
char g_slots[kTotalSlots][kTooltipTextSize];

int FirstSlot(int section) {
    int n = 0;
    for (int i = 1; i < section; i++)
        n += TooltipSections[i].slots;
    return n;
}

// One word of the file: a run without blanks, tabs or line ends, at most 127 characters.
bool ReadWord(FILE *file, char *word) {
    word[0] = '\0';
    return std::fscanf(file, "%127s", word) == 1;
}

void ShowBox(HWND window, const char *text, const char *caption) {
    MessageBoxA(window, text, caption, MB_OK);
}

} // namespace

char (*TooltipSectionSlots(int section))[kTooltipTextSize] {
    if (section < 1 || section > kTooltipSectionCount)
        return nullptr;
    return &g_slots[FirstSlot(section)];
}

const char *TooltipSlotText(int section, int slot) {
    if (section < 1 || section > kTooltipSectionCount || slot < 0 || slot >= TooltipSections[section].slots)
        return "";
    return g_slots[FirstSlot(section) + slot];
}

void ClearTooltipTexts() {
    std::memset(g_slots, 0, sizeof g_slots);
}

int ParseTooltipSectionHeader(HWND window, FILE *file, char *word, int *section) {
    int found = 0;
    for (int i = 1; i <= kTooltipSectionCount && !found; i++)
        if (std::strcmp(word, TooltipSections[i].name) == 0)
            found = i;
    // A header cut short by the end of the file shows the empty word it ends with.
    if (!found || !ReadWord(file, word) || std::strcmp(word, "Menu") != 0 || !ReadWord(file, word) ||
        std::strcmp(word, "]]") != 0) {
        ShowBox(window, MessageEntry(93), word);
        return 0;
    }
    *section = found;
    return 1;
}

void LoadTooltipTextsFor(HWND window) {
    const std::string path = std::string(GetSysFolder()) + "\\TOOLTIP.TXT";
    LoadTooltipTextsFrom(window, path.c_str());
}

void LoadTooltipTextsFrom(HWND window, const char *path) {
    FILE *file = FileOpen(path, "r");
    if (!file) {
        ShowBox(window, PathForDisplay(path).c_str(), MessageEntry(3));
        return;
    }
    int section = 0;
    int slot = 0;
    char word[kTooltipTextSize];
    while (ReadWord(file, word)) {
        if (std::strcmp(word, "[[") == 0) {
            // A missing name is an empty word: an unknown section.
            ReadWord(file, word);
            if (!ParseTooltipSectionHeader(window, file, word, &section))
                break;
            slot = 0;
            continue;
        }
        // The word was a label: the rest of its line, up to 127 characters, without its last
        // character, is the text. A label at the very end of the file gives an empty text.
        char text[kTooltipTextSize] = {};
        if (std::fgets(text, sizeof text, file)) {
            const size_t len = std::strlen(text);
            if (len)
                text[len - 1] = '\0';
        }
        if (!section) {
            ShowBox(window, MessageEntry(94), text);
            break;
        }
        if (slot < TooltipSections[section].slots)
            std::memcpy(TooltipSectionSlots(section)[slot], text, sizeof text);
        slot++;
    }
    std::fclose(file);
}

void LoadTooltipTexts() {
    LoadTooltipTextsFor(MainWindow);
}
