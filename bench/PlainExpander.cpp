#include "PlainExpander.h"

#include <array>
#include <optional>

namespace ramiflor::bench {

std::string PlainExpand(const std::string& axiom,
                        const std::vector<std::pair<char, std::string>>& rules, int iterations,
                        std::size_t limit) {
  std::array<std::optional<std::string>, 256> table;
  for (auto it = rules.rbegin(); it != rules.rend(); ++it)
    table[static_cast<unsigned char>(it->first)] = it->second;
  std::string s = axiom;
  for (int i = 0; i < iterations; ++i) {
    std::string r;
    for (char c : s) {
      const auto& t = table[static_cast<unsigned char>(c)];
      if (r.size() >= limit) break;
      if (!t) {
        r += c;
      } else {
        if (t->size() > limit - r.size()) break;
        r += *t;
      }
    }
    s = std::move(r);
  }
  return s;
}

}  // namespace ramiflor::bench
