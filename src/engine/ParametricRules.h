#pragma once
// Parametric rules as The Algorithmic Beauty of Plants writes them:
//
//   A(x,y) : y <= 3 -> A(x*2, x+y)
//   A(x,y) : y > 3  -> B(x) A(x/y, 0)
//
// A module is a symbol with an optional list of numbers, "A(4,4)". A rule rewrites a module
// of its symbol with as many numbers as it names parameters, when its condition (after ":")
// holds; the first such rule in the text wins, a module no rule rewrites stays. Successor
// modules take their numbers from expressions of the parameters (Expression.h). The string's
// text writes every number in its shortest form that reads back exactly.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Expression.h"
#include "system/CharBuffer.h"

namespace ramiflor {

// Modules in a row: symbols, and for each its numbers in one shared list.
struct TModules {
  std::string Symbols;
  std::vector<std::uint32_t> First;  // per module: where its numbers begin in Numbers
  std::vector<std::uint8_t> Count;   // per module: how many numbers it has
  std::vector<double> Numbers;
  // The length of the text, as ExpandOnce counted it while it wrote the modules, or
  // kUncounted.
  static constexpr std::size_t kUncounted = ~std::size_t{0};
  std::size_t TextBytes = kUncounted;

  std::size_t Size() const { return Symbols.size(); }
  void Clear();
  void Add(char symbol, const double* numbers, std::size_t count);
  // The length of the module's text: the symbol, and "(1,2.5)" when it has numbers.
  static std::size_t TextLength(char symbol, const double* numbers, std::size_t count);
  void AppendText(std::string& text) const;
  // The length of the whole text.
  std::size_t TextSize() const;
  // Writes the whole text at `out`, which has room for TextSize() characters; its end.
  char* WriteText(char* out) const;
  // The whole text as the buffer's contents.
  std::size_t Text(TCharBuffer& text) const;
};

struct TModuleTemplate {
  char Symbol = 0;
  std::vector<TExpression> Arguments;
};

struct TParametricRule {
  char Symbol = 0;
  std::vector<std::string> Parameters;
  std::optional<TExpression> Condition;
  std::vector<TModuleTemplate> Successor;
  std::int32_t Line = 0;
};

// Whether a rule line is parametric: its predecessor (before the arrow) has a "(".
bool IsParametricRule(std::string_view line, std::size_t arrow);

// Reads "A(x,y) : condition -> successor"; false with the reason.
bool ReadParametricRule(std::string_view line, std::size_t arrow,
                        const std::map<std::string, double>& constants, TParametricRule& rule,
                        std::string& error);

// Reads modules with numbers (an axiom): "B(2)A(4,4)"; the numbers may be expressions of the
// constants. False with the reason.
bool ReadModules(std::string_view text, const std::map<std::string, double>& constants,
                 TModules& modules, std::string& error);

// "#Define NAME = value" (the value an expression of the constants before it): adds the
// constant. False when the line is no such directive; `error` says why when it looked like one.
bool ReadDefineDirective(std::string_view line, std::map<std::string, double>& constants,
                         std::string& error);

class TParametricRules {
 public:
  void Set(std::vector<TParametricRule> rules);

  // One parallel rewrite of `in` into `out`, whose text stays within `limit` characters
  // (false in `cut` when it would not: `out` then holds the modules that fit). A division by
  // zero ends it with the rule's line in `faultLine`. Reaches a checkpoint per module and
  // asks `abort` after each.
  void ExpandOnce(const TModules& in, TModules& out, std::size_t limit, bool& cut,
                  std::int32_t& faultLine, const std::function<bool()>& abort) const;
  // The same rewrite written straight as text, each number formatted once: the last
  // iteration's, which no rewrite reads again. `limit` is above 0.
  void ExpandToText(const TModules& in, TCharBuffer& text, std::size_t limit, bool& cut,
                    std::int32_t& faultLine, const std::function<bool()>& abort) const;

 private:
  template <class Emit>
  void Rewrite(const TModules& in, Emit&& emit, std::int32_t& faultLine,
               const std::function<bool()>& abort) const;

  std::vector<TParametricRule> FRules;
  // The most modules, and the most numbers, one successor writes.
  std::size_t FMostModules = 1, FMostNumbers = 0;
  std::vector<std::vector<std::uint32_t>> FRulesOf = std::vector<std::vector<std::uint32_t>>(256);
};

}  // namespace ramiflor
