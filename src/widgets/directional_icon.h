#pragma once

// Directional Material icons.
namespace icons {

// The glyph of a directional icon as drawn in the active layout direction: arrows and chevrons
// that point "back" or "forward" mirror in right-to-left layouts; other glyphs are unchanged.
char16_t directional(char16_t glyph);

} // namespace icons
