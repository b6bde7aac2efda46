#include "lparser/Numbers.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace ramiflor {

std::optional<double> ReadNumber(std::string_view text) {
  // from_chars takes "-" but not "+".
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

void CosSinDegrees(double degrees, double& c, double& s) {
  const double turns = degrees / 90.0;
  if (turns == std::floor(turns) && std::abs(turns) < 1e15) {
    static constexpr double kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
    const auto quarter = static_cast<long long>(turns) % 4;
    const auto k = static_cast<std::size_t>(quarter < 0 ? quarter + 4 : quarter);
    c = kCos[k];
    s = kSin[k];
    return;
  }
  const double radians = degrees * (std::numbers::pi / 180.0);
  c = std::cos(radians);
  s = std::sin(radians);
}

}  // namespace ramiflor
