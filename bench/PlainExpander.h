#pragma once
// The yardstick: the plain way to expand an L-system with std::string, a 256-entry
// successor table and an append per character, without reserving.

#include <string>
#include <vector>

namespace ramiflor::bench {

std::string PlainExpand(const std::string& axiom,
                        const std::vector<std::pair<char, std::string>>& rules, int iterations,
                        std::size_t limit);

}  // namespace ramiflor::bench
