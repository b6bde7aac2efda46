#include "engine/PlantRules.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>

#include "system/Checkpoint.h"

namespace ramiflor {

namespace {
// Sums of probabilities written with two or three decimals (0.33 + 0.33 + 0.34) miss 1 by
// rounding only.
constexpr double kSumTolerance = 1e-9;

// A plain decimal number: digits with at most one point, nothing else.
std::optional<double> ReadProbability(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos ||
      text.find('.') != text.rfind('.') || text == ".")
    return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
}  // namespace

bool ReadArrowRule(std::string_view line, std::size_t arrow, TArrowRule& rule) {
  const std::string_view predecessor = Trim(line.substr(0, arrow));
  if (predecessor.size() != 1) return false;
  std::string_view successor = Trim(line.substr(arrow + 2));
  rule.Predecessor = predecessor.front();
  rule.Probability.reset();
  // " : p" at the end: the colon stands between blanks.
  if (const auto colon = successor.rfind(':'); colon != std::string_view::npos && colon > 0 &&
                                                successor[colon - 1] == ' ' &&
                                                colon + 1 < successor.size() &&
                                                successor[colon + 1] == ' ') {
    const auto p = ReadProbability(Trim(successor.substr(colon + 1)));
    if (!p || *p <= 0 || *p > 1) return false;
    rule.Probability = *p;
    successor = Trim(successor.substr(0, colon));
  }
  if (successor.find('=') != std::string_view::npos) return false;
  rule.Successor = std::string(successor);
  return true;
}

std::optional<std::uint64_t> ReadSeedDirective(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '#') return std::nullopt;
  const std::string upper = UpperCase(line.substr(1));
  if (!StartsWith(upper, "SEED")) return std::nullopt;
  std::string_view rest = Trim(std::string_view(upper).substr(4));
  if (rest.empty() || rest.front() != '=') return std::nullopt;
  rest = Trim(rest.substr(1));
  if (rest.empty() || rest.size() > 20 ||
      rest.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return value;
}

std::int32_t TPlantRules::Set(const std::vector<TArrowRule>& rules) {
  FSuccessors.clear();
  for (auto& choices : FChoices) choices.clear();
  FStochastic = false;
  std::array<bool, 256> stochastic{}, deterministic{};
  std::array<double, 256> sum{};
  std::array<std::int32_t, 256> lastLine{};
  for (const TArrowRule& rule : rules) {
    const auto c = static_cast<unsigned char>(rule.Predecessor);
    lastLine[c] = rule.Line;
    if (rule.Probability) {
      stochastic[c] = true;
      sum[c] += *rule.Probability;
    } else {
      deterministic[c] = true;
    }
  }
  for (unsigned c = 0; c < 256; ++c) {
    if (!stochastic[c]) continue;
    // A rule without a probability beside stochastic ones, or probabilities that do not
    // add up to 1.
    if (deterministic[c] || std::fabs(sum[c] - 1.0) > kSumTolerance) return lastLine[c];
  }
  for (const TArrowRule& rule : rules) {
    const auto c = static_cast<unsigned char>(rule.Predecessor);
    auto& choices = FChoices[c];
    // The first of several rules without a probability wins, as in the native grammar.
    if (!rule.Probability && !choices.empty()) continue;
    const double before = choices.empty() ? 0.0 : choices.back().Upto;
    choices.push_back({before + rule.Probability.value_or(1.0),
                       static_cast<std::uint32_t>(FSuccessors.size())});
    FSuccessors.push_back(rule.Successor);
    FStochastic = FStochastic || rule.Probability.has_value();
  }
  // The last choice takes whatever rounding left over.
  for (auto& choices : FChoices)
    if (!choices.empty()) choices.back().Upto = 2.0;
  return 0;
}

std::string_view TPlantRules::SuccessorOf(const char& c) {
  const auto& choices = FChoices[static_cast<unsigned char>(c)];
  if (choices.empty()) return {&c, 1};
  if (choices.size() == 1) return FSuccessors[choices.front().Successor];
  const double u = NextUniform();
  for (const Choice& choice : choices)
    if (u < choice.Upto) return FSuccessors[choice.Successor];
  return FSuccessors[choices.back().Successor];
}

bool TPlantRules::ExpandOnce(std::string_view s, TCharBuffer& r, std::size_t limit,
                             const std::function<bool()>& abort) {
  // The choices are known only as they are made: room for the longest successor everywhere,
  // up to the limit (memory that is not written is not touched).
  std::size_t longest = 1;
  for (const std::string& successor : FSuccessors) longest = std::max(longest, successor.size());
  const std::uint64_t most = static_cast<std::uint64_t>(s.size()) * longest;
  r.Reserve(static_cast<std::size_t>(std::min<std::uint64_t>(most, limit)) + 1);
  char* const out = r.Data();
  std::size_t length = 0;
  for (const char& c : s) {
    system::Checkpoint();
    if (abort()) break;
    const std::string_view successor = SuccessorOf(c);
    if (successor.size() > limit - length) {
      r.SetSize(length);
      return false;
    }
    std::memcpy(out + length, successor.data(), successor.size());
    length += successor.size();
  }
  r.SetSize(length);
  return true;
}

}  // namespace ramiflor
