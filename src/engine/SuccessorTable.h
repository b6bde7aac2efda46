#pragma once
// The successors of an L-system's rules as the expansions copy them: the native and FractInt
// expansion of the engine, and lparser's.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "system/TextUtils.h"

namespace ramiflor {

// The successor of every byte value, ready for copying: a byte without a rule stands for
// itself. Every text is followed by at least kPad readable bytes, so that short texts can
// be copied with one fixed-size move.
class SuccessorTable {
 public:
  static constexpr std::size_t kPad = 16;

  // Native rules: the first rule of a predecessor wins. Joined (FractInt) rules: the
  // successors of all rules of a predecessor, one after the other in rule order.
  SuccessorTable(std::string_view predecessors, const StringList& successors, bool joinRules) {
    std::array<bool, 256> hasRule{};
    std::array<std::string, 256> joined;
    for (std::size_t k = 0; k < predecessors.size() && k < successors.size(); ++k) {
      const auto c = static_cast<unsigned char>(predecessors[k]);
      if (hasRule[c] && !joinRules) continue;
      hasRule[c] = true;
      joined[c] += successors[k];
    }

    std::size_t size = 256 * kPad;
    for (const auto& s : joined) size += s.size() + kPad;
    FStore.assign(size, '\0');

    std::size_t at = 256 * kPad;
    for (unsigned c = 0; c < 256; ++c) {
      if (!hasRule[c]) {
        FStore[c * kPad] = static_cast<char>(c);
        FEntries[c] = {FStore.data() + c * kPad, 1};
      } else {
        const std::string& s = joined[c];
        std::memcpy(FStore.data() + at, s.data(), s.size());
        FEntries[c] = {FStore.data() + at, s.size()};
        at += s.size() + kPad;
      }
      FLongest = std::max(FLongest, FEntries[c].length);
    }
  }

  struct Entry {
    const char* text;
    std::size_t length;
  };
  const Entry& operator[](char c) const { return FEntries[static_cast<unsigned char>(c)]; }
  std::size_t Longest() const { return FLongest; }

  std::uint64_t ExpandedLength(std::string_view s) const {
    std::uint64_t total = 0;
    for (char c : s) total += (*this)[c].length;
    return total;
  }

 private:
  std::string FStore;
  std::array<Entry, 256> FEntries{};
  std::size_t FLongest = 0;
};

}  // namespace ramiflor
