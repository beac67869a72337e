// What the effect strips share: their place below the page, ten 59 x 45 cells a row over a
// catalogue of 100 pictures, one row per page step, the tooltips of their buttons and the
// current graphic-effect catalogue. The strips themselves are preset strip members.
#include "presets/effect_strip.h"

#include <cstdio>

#include "core/frame/bars.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "pages/pages.h"
#include "presets/presets.h"

int GraphicEffectCatalogBase = 0;

// The user-make tool is shown only while a strip shows the graphic-effect catalogue.
int EffectStripToolFlags[kEffectToolCount] = {1, 1, 1, 0, 1, 1};

PresetStripMember EffectStripMemberBase(const char *className) {
    PresetStripMember m{};
    m.className = className;
    m.normalPlace = kEffectStripNormalPlace;
    m.extendedPlace = kEffectStripExtendedPlace;
    m.normalCells = kEffectStripCells;
    m.extendedCells = kEffectStripCells;
    m.firstCellId = 11;
    m.normalBar = kEffectStripNormalBar;
    m.extendedBar = kEffectStripExtendedBar;
    m.ownerCode = -1; // no right-click list
    m.pendingMode = 0;
    m.endsPlacementModes = 1;
    m.bringToTopOnPress = 1;
    m.clipShape = StripClipShape::kNone;
    m.textureOffsetX = 397;
    m.textureOffsetY = 330;
    m.helpContext = 1;
    m.createTooltips = CreateEffectStripTooltips;
    m.lastRow = kEffectStripLastRow;
    m.pageRows = 1;
    m.extendShrinksOthers = 0;
    m.shrinkKeepsRow = 1;
    m.keepsMouse = 1;
    return m;
}

namespace {

// The tools' rectangles: the extended view's shrink, toggle, load and user make, then the
// normal view's extend and toggle.
constexpr ButtonEntry kToolRects[kEffectToolCount] = {
    {0, 0, 691, 210, 32, 29, 0}, {0, 0, 691, 242, 32, 29, 0}, {0, 0, 691, 70, 35, 35, 0},
    {0, 0, 691, 12, 35, 35, 0},  {0, 0, 691, 6, 32, 29, 0},   {0, 0, 691, 38, 32, 29, 0},
};

HWND CreateToolControl(HWND window, int firstTool, int lastTool, int section) {
    HWND tooltip = CreateBarTooltip(window);
    if (!tooltip)
        return 0;
    int added = 0;
    for (int t = firstTool; t <= lastTool; ++t) {
        if (!EffectStripToolFlags[t])
            continue;
        AddBarTool(tooltip, window, kToolRects[t], UINT(t + 1), TooltipSlotText(section, added));
        ++added;
    }
    return tooltip;
}

} // namespace

void CreateEffectStripTooltips(HWND window, HWND *extendedTooltip, HWND *normalTooltip) {
    HWND extended = CreateToolControl(window, kEffectToolShrink, kEffectToolUserMake, kTooltipEshdExtd);
    HWND normal = CreateToolControl(window, kEffectToolExtend, kEffectToolNormalToggle, kTooltipEshdShrk);
    if (extendedTooltip)
        *extendedTooltip = extended;
    if (normalTooltip)
        *normalTooltip = normal;
}

void RebuildEffectStripTooltip(HWND window, int userMakeShown, HWND *extendedTooltip) {
    if (extendedTooltip) {
        CloseTooltip(*extendedTooltip);
        *extendedTooltip = 0;
    }
    EffectStripToolFlags[kEffectToolUserMake] = userMakeShown ? 1 : 0;
    HWND extended = CreateToolControl(window, kEffectToolShrink, kEffectToolUserMake, kTooltipEshdExtd);
    if (extendedTooltip)
        *extendedTooltip = extended;
}

std::string CurrentGraphicEffectCatalog() {
    if (GraphicEffectCatalogPath[0])
        return GraphicEffectCatalogPath;
    return std::string(GetSysFolder()) + "\\SYSTEM0.EFG";
}
