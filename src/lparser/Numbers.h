#pragma once
// The numbers of lparser documents: the header's values and the commands' arguments.

#include <optional>
#include <string_view>

namespace ramiflor {

// A whole decimal number such as "20", "-2", ".5773503", "142.857" or "1e2": an optional sign,
// digits with at most one point, an optional exponent, and nothing else (no blanks, no "inf").
std::optional<double> ReadNumber(std::string_view text);

// The cosine and sine of an angle in degrees; exact for the multiples of 90 degrees, so that
// right angles keep a path on whole numbers.
void CosSinDegrees(double degrees, double& c, double& s);

}  // namespace ramiflor
