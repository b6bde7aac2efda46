#pragma once
// The rules of plant modelling in a native block: rules written with an arrow,
// "F -> F[+F]F"; stochastic ones, several for one predecessor, each chosen with its
// probability: "F -> F[+F]F : 0.33"; and context-sensitive ones, "A < B > C -> succ" (either
// context may be left out, "*" stands for any), matched in bracketed strings as The
// Algorithmic Beauty of Plants defines: the left context is the nearest symbols on the path
// toward the root, whole branches skipped; the right context skips the branches that stand
// in its way, unless it writes a branch itself ("S > G[H]M" looks at the first symbol of the
// branch after G). Symbols listed by "#Ignore = +-F" are passed over by both. A block's first rule
// decides its form: a block whose first rule has an arrow reads every rule so; a block whose first
// rule has "=" reads as it always has (a later line with an arrow is then the previous rule's
// continuation).
//
// The choices follow a seed ("#Seed = N" in the block, or the caller's): the same seed gives
// the same string on every run and every machine.

#include <array>
#include <cmath>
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
  std::string Left, Right;  // the contexts; empty: any
  std::string Successor;
  std::optional<double> Probability;  // stochastic rules only
  std::int32_t Line = 0;              // 1-based, in the block
};

// Splits "left < pred > right -> succ : p" (contexts and probability optional; the colon
// between blanks). False when the line is no such rule: the predecessor is not one character,
// a context is empty, the probability is no number in (0, 1], or the successor holds "=".
bool ReadArrowRule(std::string_view line, std::size_t arrow, TArrowRule& rule);

// The value of a "#Seed = N" line (N a whole number of at most 20 digits), or none.
std::optional<std::uint64_t> ReadSeedDirective(std::string_view line);

// The symbols of an "#Ignore = +-F" line (blanks left out), or none.
std::optional<std::string> ReadIgnoreDirective(std::string_view line);

// The groups of chances among rules that carry Probability and Line (sameGroup(a, b) tells
// which rules belong together): a group with a probability must have one on every rule, and
// they must add up to 1. The line of the last rule of the first group that does not, or 0;
// `stochastic` tells whether any group has chances.
template <class TRule, class TSameGroup>
std::int32_t BadChanceGroup(const std::vector<TRule>& rules, const TSameGroup& sameGroup,
                            bool& stochastic) {
  stochastic = false;
  for (std::size_t k = 0; k < rules.size(); ++k) {
    bool first = true, chances = false, certain = false;
    double sum = 0;
    std::int32_t last = 0;
    for (std::size_t m = 0; m < rules.size(); ++m) {
      if (!sameGroup(rules[k], rules[m])) continue;
      if (m < k) first = false;
      last = rules[m].Line;
      if (rules[m].Probability) {
        chances = true;
        sum += *rules[m].Probability;
      } else {
        certain = true;
      }
    }
    if (first && chances && (certain || std::fabs(sum - 1.0) > 1e-9)) return last;
    stochastic = stochastic || chances;
  }
  return 0;
}

// The seed of a block without "#Seed".
inline constexpr std::uint64_t DefaultSeed = 1;

// The rules of one block, ready to rewrite strings.
class TPlantRules {
 public:
  // The rules in text order, and the symbols context matching passes over. The rules of one
  // predecessor and the same contexts are stochastic when one of them is: all of them must
  // carry a probability and the probabilities must add up to 1; when they do not, returns the
  // line of the last of them (the place to mend), else 0.
  std::int32_t Set(const std::vector<TArrowRule>& rules, std::string_view ignored = {});
  bool Stochastic() const { return FStochastic; }
  bool ContextSensitive() const { return FContextual; }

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
  // The successor of s[i] where rules have contexts: the first rule whose contexts match;
  // when it is stochastic, one of its group drawn.
  std::string_view SuccessorAt(std::string_view s, std::size_t i);
  bool LeftMatches(std::string_view context, std::string_view s, std::size_t i) const;
  bool RightMatches(std::string_view context, std::string_view s, std::size_t i) const;
  // A number in [0, 1) from the seeded sequence: 53 bits of the 64-bit Mersenne Twister,
  // whose output the C++ standard fixes (a library's distributions may differ).
  double NextUniform() { return static_cast<double>(FRandom() >> 11) * 0x1.0p-53; }

  std::vector<std::string> FSuccessors;
  std::array<std::vector<Choice>, 256> FChoices;
  bool FStochastic = false;
  // With contexts: the rules of each predecessor in text order, the symbols passed over, and
  // for every bracket of the string being rewritten the place of its partner (-1: none).
  std::vector<TArrowRule> FRules;
  std::array<std::vector<std::uint32_t>, 256> FRulesOf;
  std::array<bool, 256> FIgnored{};
  bool FContextual = false;
  std::vector<std::int32_t> FPartner;
  std::mt19937_64 FRandom{DefaultSeed};
};

}  // namespace ramiflor
