#include "engine/ParametricRules.h"

#include <algorithm>
#include <charconv>

#include "system/Checkpoint.h"
#include "system/TextUtils.h"

namespace ramiflor {

namespace {

constexpr std::size_t kMostNumbers = 255;

bool IsName(std::string_view s) {
  if (s.empty()) return false;
  const auto start = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  };
  if (!start(s.front())) return false;
  for (const char c : s)
    if (!start(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// The place of the ")" that closes the "(" at `open`, or npos.
std::size_t Closing(std::string_view s, std::size_t open) {
  int depth = 0;
  for (std::size_t k = open; k < s.size(); ++k) {
    if (s[k] == '(') ++depth;
    if (s[k] == ')' && --depth == 0) return k;
  }
  return std::string_view::npos;
}

// The parts of a list between commas that stand outside parentheses.
std::vector<std::string_view> SplitArguments(std::string_view list) {
  std::vector<std::string_view> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (list[k] == '(') ++depth;
    if (list[k] == ')') --depth;
    if (list[k] == ',' && depth == 0) {
      parts.push_back(Trim(list.substr(start, k - start)));
      start = k + 1;
    }
  }
  parts.push_back(Trim(list.substr(start)));
  return parts;
}

std::size_t NumberLength(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? static_cast<std::size_t>(end - buffer) : 1;
}

// Reads a row of modules: each a symbol with an optional "(expressions)"; blanks between
// modules are left out. `argument` compiles one expression.
bool ReadTemplates(
    std::string_view text,
    const std::function<bool(std::string_view, TExpression&, std::string&)>& argument,
    std::vector<TModuleTemplate>& modules, std::string& error) {
  for (std::size_t k = 0; k < text.size();) {
    const char c = text[k];
    if (static_cast<unsigned char>(c) <= 32) {
      ++k;
      continue;
    }
    if (c == '(' || c == ')' || c == ',') {
      error = std::string("\"") + c + "\" stands where a module should";
      return false;
    }
    TModuleTemplate module;
    module.Symbol = c;
    ++k;
    if (k < text.size() && text[k] == '(') {
      const std::size_t close = Closing(text, k);
      if (close == std::string_view::npos) {
        error = "a \")\" is missing";
        return false;
      }
      const auto parts = SplitArguments(text.substr(k + 1, close - k - 1));
      if (parts.size() > kMostNumbers) {
        error = "too many numbers in one module";
        return false;
      }
      for (const std::string_view part : parts) {
        TExpression e;
        if (!argument(part, e, error)) return false;
        module.Arguments.push_back(std::move(e));
      }
      k = close + 1;
    }
    modules.push_back(std::move(module));
  }
  return true;
}

}  // namespace

void TModules::Clear() {
  Symbols.clear();
  First.clear();
  Count.clear();
  Numbers.clear();
  TextBytes = kUncounted;
}

void TModules::Add(char symbol, const double* numbers, std::size_t count) {
  Symbols.push_back(symbol);
  First.push_back(static_cast<std::uint32_t>(Numbers.size()));
  Count.push_back(static_cast<std::uint8_t>(count));
  // Most modules have a number or two: pushed one by one, not copied by a call.
  for (std::size_t k = 0; k < count; ++k) Numbers.push_back(numbers[k]);
}

std::size_t TModules::TextLength(char /*symbol*/, const double* numbers, std::size_t count) {
  if (count == 0) return 1;
  std::size_t length = 1 + 2 + (count - 1);
  for (std::size_t k = 0; k < count; ++k) length += NumberLength(numbers[k]);
  return length;
}

std::size_t TModules::TextSize() const {
  std::size_t size = 0;
  for (std::size_t m = 0; m < Symbols.size(); ++m)
    size += TextLength(Symbols[m], Numbers.data() + First[m], Count[m]);
  return size;
}

std::size_t TModules::Text(TCharBuffer& text) const {
  const std::size_t size = TextBytes == kUncounted ? TextSize() : TextBytes;
  text.Reserve(size + 1);
  text.SetSize(static_cast<std::size_t>(WriteText(text.Data()) - text.Data()));
  return size;
}

char* TModules::WriteText(char* out) const {
  for (std::size_t m = 0; m < Symbols.size(); ++m) {
    *out++ = Symbols[m];
    const std::size_t count = Count[m];
    if (count == 0) continue;
    *out++ = '(';
    for (std::size_t k = 0; k < count; ++k) {
      if (k > 0) *out++ = ',';
      const auto [end, error] = std::to_chars(out, out + 32, Numbers[First[m] + k]);
      out = error == std::errc() ? end : out;
    }
    *out++ = ')';
  }
  return out;
}

void TModules::AppendText(std::string& text) const {
  char buffer[32];
  for (std::size_t m = 0; m < Symbols.size(); ++m) {
    text += Symbols[m];
    if (Count[m] == 0) continue;
    text += '(';
    for (std::size_t k = 0; k < Count[m]; ++k) {
      if (k > 0) text += ',';
      const auto [end, error] =
          std::to_chars(buffer, buffer + sizeof buffer, Numbers[First[m] + k]);
      text.append(buffer, error == std::errc() ? end : buffer);
    }
    text += ')';
  }
}

bool IsParametricRule(std::string_view line, std::size_t arrow) {
  return line.substr(0, arrow).find('(') != std::string_view::npos;
}

bool ReadParametricRule(std::string_view line, std::size_t arrow,
                        const std::map<std::string, double>& constants, TParametricRule& rule,
                        std::string& error) {
  const std::string_view head = Trim(line.substr(0, arrow));
  const std::size_t open = head.find('(');
  const std::string_view symbol = Trim(head.substr(0, open));
  if (symbol.size() != 1) {
    error = "the predecessor is one symbol with its parameters";
    return false;
  }
  rule.Symbol = symbol.front();
  const std::size_t close = Closing(head, open);
  if (close == std::string_view::npos) {
    error = "a \")\" is missing";
    return false;
  }
  rule.Parameters.clear();
  const std::string_view names = Trim(head.substr(open + 1, close - open - 1));
  if (!names.empty())
    for (const std::string_view name : SplitArguments(names)) {
      if (!IsName(name)) {
        error.assign(1, '"').append(name).append("\" is no parameter name");
        return false;
      }
      rule.Parameters.emplace_back(name);
    }
  rule.Condition.reset();
  const std::string_view rest = Trim(head.substr(close + 1));
  if (!rest.empty()) {
    if (rest.front() != ':') {
      error = "a condition follows \":\"";
      return false;
    }
    rule.Condition = TExpression::Compile(rest.substr(1), rule.Parameters, constants, error);
    if (!rule.Condition) return false;
  }
  rule.Successor.clear();
  const auto argument = [&](std::string_view text, TExpression& e, std::string& why) {
    auto compiled = TExpression::Compile(text, rule.Parameters, constants, why);
    if (!compiled) return false;
    e = std::move(*compiled);
    return true;
  };
  return ReadTemplates(Trim(line.substr(arrow + 2)), argument, rule.Successor, error);
}

bool ReadModules(std::string_view text, const std::map<std::string, double>& constants,
                 TModules& modules, std::string& error) {
  std::vector<TModuleTemplate> templates;
  const std::vector<std::string> none;
  const auto argument = [&](std::string_view part, TExpression& e, std::string& why) {
    auto compiled = TExpression::Compile(part, none, constants, why);
    if (!compiled) return false;
    e = std::move(*compiled);
    return true;
  };
  if (!ReadTemplates(text, argument, templates, error)) return false;
  modules.Clear();
  std::vector<double> numbers;
  for (const TModuleTemplate& t : templates) {
    numbers.clear();
    bool divisionByZero = false;
    for (const TExpression& e : t.Arguments) numbers.push_back(e.Evaluate(nullptr, divisionByZero));
    if (divisionByZero) {
      error = "division by zero";
      return false;
    }
    modules.Add(t.Symbol, numbers.data(), numbers.size());
  }
  return true;
}

bool ReadDefineDirective(std::string_view line, std::map<std::string, double>& constants,
                         std::string& error) {
  line = Trim(line);
  if (line.size() < 7 || line.front() != '#' || UpperCase(line.substr(1, 6)) != "DEFINE")
    return false;
  const std::string_view rest = Trim(line.substr(7));
  const std::size_t eq = rest.find('=');
  const std::string_view name = Trim(rest.substr(0, eq));
  if (eq == std::string_view::npos || !IsName(name)) {
    error = "#Define NAME = value";
    return true;
  }
  const auto value = TExpression::Compile(rest.substr(eq + 1), {}, constants, error);
  if (!value) return true;
  bool divisionByZero = false;
  constants[std::string(name)] = value->Evaluate(nullptr, divisionByZero);
  if (divisionByZero) error = "division by zero";
  return true;
}

void TParametricRules::Set(std::vector<TParametricRule> rules) {
  FRules = std::move(rules);
  for (auto& of : FRulesOf) of.clear();
  FMostModules = 1;
  FMostNumbers = 0;
  for (std::uint32_t k = 0; k < FRules.size(); ++k) {
    FRulesOf[static_cast<unsigned char>(FRules[k].Symbol)].push_back(k);
    std::size_t numbers = 0;
    for (const TModuleTemplate& t : FRules[k].Successor) numbers += t.Arguments.size();
    FMostModules = std::max(FMostModules, FRules[k].Successor.size());
    FMostNumbers = std::max(FMostNumbers, numbers);
  }
}

// The longest text of a number in its shortest exact form: "-1.2345678901234567e-308".
constexpr std::size_t kMostNumberLength = 24;

// One parallel rewrite of `in`: every module's successor, or the module itself, goes to
// emit(symbol, numbers, count), which returns false to end the rewrite there.
template <class Emit>
void TParametricRules::Rewrite(const TModules& in, Emit&& emit, std::int32_t& faultLine,
                               const std::function<bool()>& abort) const {
  double numbers[kMostNumbers];
  for (std::size_t m = 0; m < in.Size(); ++m) {
    system::Checkpoint();
    if (abort()) return;
    const char symbol = in.Symbols[m];
    const double* arguments = in.Numbers.data() + in.First[m];
    const std::size_t count = in.Count[m];
    const TParametricRule* chosen = nullptr;
    for (const std::uint32_t k : FRulesOf[static_cast<unsigned char>(symbol)]) {
      const TParametricRule& rule = FRules[k];
      if (rule.Parameters.size() != count) continue;
      bool divisionByZero = false;
      const bool holds =
          !rule.Condition || rule.Condition->Evaluate(arguments, divisionByZero) != 0;
      if (divisionByZero) {
        faultLine = rule.Line;
        return;
      }
      if (holds) {
        chosen = &rule;
        break;
      }
    }
    if (!chosen) {
      if (!emit(symbol, arguments, count)) return;
      continue;
    }
    for (const TModuleTemplate& t : chosen->Successor) {
      bool divisionByZero = false;
      std::size_t n = 0;
      for (const TExpression& e : t.Arguments) numbers[n++] = e.Evaluate(arguments, divisionByZero);
      if (divisionByZero) {
        faultLine = chosen->Line;
        return;
      }
      if (!emit(t.Symbol, numbers, n)) return;
    }
  }
}

void TParametricRules::ExpandOnce(const TModules& in, TModules& out, std::size_t limit, bool& cut,
                                  std::int32_t& faultLine,
                                  const std::function<bool()>& abort) const {
  out.Clear();
  cut = false;
  // Room for the most the rules can write, within the limit (a module takes a character at
  // least, a number two): the vectors grow once, not by doubling, and memory that is not
  // written is not touched.
  const std::size_t modules =
      std::min(in.Size() * FMostModules + in.Size(), limit == 0 ? std::size_t{0} : limit);
  const std::size_t numbers = std::min(in.Size() * FMostNumbers + in.Numbers.size(), limit / 2);
  out.Symbols.reserve(modules);
  out.First.reserve(modules);
  out.Count.reserve(modules);
  out.Numbers.reserve(numbers);
  // While the text cannot reach the limit even with every number at its longest, its length
  // is not counted (that would write every number once more); from where it could, it is
  // counted exactly.
  std::size_t bound = 0, length = 0;
  bool exact = false;
  const auto add = [&](char symbol, const double* values, std::size_t count) {
    if (!exact) {
      const std::size_t most = 3 + count * (kMostNumberLength + 1);
      if (most <= limit - std::min(limit, bound)) {
        bound += most;
        out.Add(symbol, values, count);
        return true;
      }
      length = out.TextSize();
      exact = true;
    }
    const std::size_t size = TModules::TextLength(symbol, values, count);
    if (size > limit - std::min(limit, length)) {
      cut = true;
      return false;
    }
    length += size;
    out.Add(symbol, values, count);
    return true;
  };
  Rewrite(in, add, faultLine, abort);
  out.TextBytes = exact ? length : TModules::kUncounted;
}

void TParametricRules::ExpandToText(const TModules& in, TCharBuffer& text, std::size_t limit,
                                    bool& cut, std::int32_t& faultLine,
                                    const std::function<bool()>& abort) const {
  cut = false;
  // A module's text is written where it goes, and taken back when it passes the limit; the
  // room beyond the limit holds the longest module (memory that is not written is not
  // touched).
  constexpr std::size_t kMostModule = 3 + kMostNumbers * (kMostNumberLength + 1);
  text.Reserve(limit + kMostModule);
  char* const begin = text.Data();
  char* at = begin;
  const auto write = [&](char symbol, const double* values, std::size_t count) {
    char* p = at;
    *p++ = symbol;
    if (count > 0) {
      *p++ = '(';
      for (std::size_t k = 0; k < count; ++k) {
        if (k > 0) *p++ = ',';
        const auto [end, error] = std::to_chars(p, p + kMostNumberLength + 8, values[k]);
        p = error == std::errc() ? end : p;
      }
      *p++ = ')';
    }
    if (static_cast<std::size_t>(p - begin) > limit) {
      cut = true;
      return false;
    }
    at = p;
    return true;
  };
  Rewrite(in, write, faultLine, abort);
  text.SetSize(static_cast<std::size_t>(at - begin));
}

}  // namespace ramiflor
