// The effect-picture catalogues' rules by effect number, for their tests and tools.
#pragma once

#include <cstdint>
#include <string>

namespace effect_catalogs {

// The slot of effect number e: e mod 100, slot 1 for the whole hundreds above 0.
int SlotOfEffect(int effect);
// The graphic-effect catalogue holding the thumbnail of e (SYSTEM<hundred>.EFG below 20000,
// USER<hundred>.EFG up to 30000); empty for numbers outside 0 .. 29999.
std::string GraphicThumbnailFile(int effect);
// The catalogue with the extension that a strip reads e from (SYSTEM0 below 100, else
// SYSTEM<e / 100>); empty for a negative number.
std::string StripCatalogFile(const char *extension, int effect);
// A thumbnail pixel 0x00RRGGBB with the green tint (pageType 0) or the page-type tint.
uint32_t TintPixel(uint32_t pixel, int pageType);
// Every catalogue failure is shown again.
void ForgetReportedCatalogs();

} // namespace effect_catalogs
