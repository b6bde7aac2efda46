#pragma once
// The rules of plant modelling in a native block: rules written with an arrow,
// "F -> F[+F]F", and stochastic ones, several for one predecessor, each chosen with its
// probability: "F -> F[+F]F : 0.33". A block's first rule decides its form: a block whose
// first rule has an arrow reads every rule so; a block whose first rule has "=" reads as it
// always has (a later line with an arrow is then the previous rule's continuation).
//
// The choices follow a seed ("#Seed = N" in the block, or the caller's): the same seed gives
// the same string on every run and every machine.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "system/CharBuffer.h"
#include "system/TextUtils.h"

namespace ramiflor {

// One rule with an arrow, as read from its line.
struct TArrowRule {
  char Predecessor = 0;
  std::string Successor;
  std::optional<double> Probability;  // stochastic rules only
  std::int32_t Line = 0;              // 1-based, in the block
};

// Splits "pred -> succ" or "pred -> succ : p" (the colon between blanks). False when the line
// is no such rule: the predecessor is not one character, the probability is no number in
// (0, 1], or the successor holds "=".
bool ReadArrowRule(std::string_view line, std::size_t arrow, TArrowRule& rule);

// The value of a "#Seed = N" line (N a whole number of at most 20 digits), or none.
std::optional<std::uint64_t> ReadSeedDirective(std::string_view line);

// The seed of a block without "#Seed".
inline constexpr std::uint64_t DefaultSeed = 1;

// The rules of one block, ready to rewrite strings.
class TPlantRules {
 public:
  // The rules in text order. For a predecessor with stochastic rules, all of its rules must
  // carry a probability and the probabilities must add up to 1; when they do not, returns
  // the line of its last rule (the place to mend), else 0.
  std::int32_t Set(const std::vector<TArrowRule>& rules);
  bool Stochastic() const { return FStochastic; }

  // A fresh sequence of choices from the seed.
  void Seed(std::uint64_t seed) { FRandom.seed(seed); }

  // One parallel rewrite of s into r, at most `limit` characters; false when the limit cut it.
  // Reaches a checkpoint per character (system/Checkpoint.h) and asks `abort` after each; a
  // cancel leaves the rewritten beginning in r.
  bool ExpandOnce(std::string_view s, TCharBuffer& r, std::size_t limit,
                  const std::function<bool()>& abort);

 private:
  struct Choice {
    double Upto;  // the cumulative probability up to and including this rule
    std::uint32_t Successor;
  };
  // The successor a character takes: drawn from its choices, or its first rule, or itself.
  std::string_view SuccessorOf(const char& c);
  // A number in [0, 1) from the seeded sequence: 53 bits of the 64-bit Mersenne Twister,
  // whose output the C++ standard fixes (a library's distributions may differ).
  double NextUniform() { return static_cast<double>(FRandom() >> 11) * 0x1.0p-53; }

  std::vector<std::string> FSuccessors;
  std::array<std::vector<Choice>, 256> FChoices;
  bool FStochastic = false;
  std::mt19937_64 FRandom{DefaultSeed};
};

}  // namespace ramiflor
