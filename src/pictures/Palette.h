#pragma once
// The 256 colours of a picture in colour: its pixels are indexes into a palette, entry 0 the
// background. A palette comes from a colour map file in FractInt's .map form or is VGA's own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "system/Result.h"

namespace ramiflor {

struct TRgb {
  std::uint8_t r = 0, g = 0, b = 0;
};
using TPalette = std::array<TRgb, 256>;

inline bool operator==(const TRgb& a, const TRgb& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}
inline bool operator!=(const TRgb& a, const TRgb& b) { return !(a == b); }

// The palette a VGA card sets for its 256-colour mode, the colours FractInt draws in when no
// map is loaded: the 16 text colours, 16 greys, then nine rings of 24 hues (three brightnesses,
// each at three saturations), and 8 black entries.
const TPalette& VgaPalette();

// Reads a colour map: one line a colour, entry 0 first, each line red, green and blue as
// whole numbers from 0 to 255 separated by blanks; whatever follows the third number on a
// line is a comment. Entries the map does not give are black, lines after the 256th are not
// read, and blank lines at the end are allowed. Fails, with the reason (naming the line,
// counted from 1), when a line does not start with three such numbers or the map has no
// colour at all.
system::TResult<TPalette> ParseColorMap(std::string_view text);

// ParseColorMap on the regular file fileName (its name in the file system's bytes); the reason
// names the file.
system::TResult<TPalette> ReadColorMap(const std::string& fileName);

}  // namespace ramiflor
