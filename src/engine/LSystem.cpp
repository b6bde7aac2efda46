#include "engine/LSystem.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <stdexcept>

#include "system/Checkpoint.h"

namespace ramiflor {

namespace {

using enum TLSystemErrorCode;

constexpr std::array<const char*, 18> kMessages = {
    "No error",
    "Duplicate \"{\"",
    "Missing \"{\"",
    "Duplicate \"}\"",
    "Missing \"}\"",
    "Duplicate \"Dirs\"",
    "Missing \"Dirs\"",
    "Syntax error in Dirs declaration",
    "Number of directions not a numeric value",
    "Duplicate \"Axiom\"",
    "Missing \"Axiom\"",
    "Syntax error in axiom declaration",
    "Empty axiom",
    "Syntax error in rule declaration",
    "Unexpected \"=\"",
    "\"{\" expected",
    "Syntax Error",
    "Unexpected \"}\" - neither in rule nor on a line by itself",
};
static_assert(kMessages.size() == static_cast<std::size_t>(UnexpectedCloseBrace) + 1,
              "one message per error code");

// A line as the compiler sees it: trimmed, "#" lines empty, comments from ";" cut off.
std::string_view PrepareLine(std::string_view line) {
  line = Trim(line);
  if (!line.empty() && line.front() == '#') return {};
  if (const auto semi = line.find(';'); semi != std::string_view::npos)
    line = Trim(line.substr(0, semi));
  return line;
}

bool Contains(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }

// The value part of a "Dirs"/"Angle"/"Axiom" declaration after its keyword: "=" may
// stand right after the keyword only. Returns the error code, or NoError with the value.
TLSystemErrorCode DeclarationValue(std::string_view rest, TLSystemErrorCode syntaxError,
                                   std::string_view& value) {
  rest = Trim(rest);
  const auto eq = rest.find('=');
  if (eq != std::string_view::npos && eq > 0) return syntaxError;
  if (eq == 0) rest = Trim(rest.substr(1));
  if (Contains(rest, '=')) return UnexpectedEquals;
  value = rest;
  return NoError;
}

// FractInt's reading of a number after its keyword: blanks and one "=" skipped, then the
// first word.
std::string_view FirstWord(std::string_view rest) {
  rest = Trim(rest);
  if (!rest.empty() && rest.front() == '=') rest = Trim(rest.substr(1));
  std::size_t end = 0;
  while (end < rest.size() && static_cast<unsigned char>(rest[end]) > 32) ++end;
  return rest.substr(0, end);
}

}  // namespace

TLSystem::TLSystem() = default;

const char* TLSystem::MessageOfCode(TLSystemErrorCode code) {
  const auto index = static_cast<std::int32_t>(code);
  if (index < 0 || index >= static_cast<std::int32_t>(kMessages.size())) return "Unknown error";
  return kMessages[static_cast<std::size_t>(index)];
}

void TLSystem::SetLSystemText(const StringList& lines) {
  FLSystemText = lines;
  Compile();
}

TLSystemErrorCode TLSystem::ReadDirections(std::string_view line, std::size_t keyword) {
  std::string_view value;
  if (FDialect == TDialect::FractInt) {
    // The first word after the keyword (and an "=") is the number; the rest of the line is
    // not read ("angle 6 {").
    value = FirstWord(line.substr(keyword));
  } else if (auto e = DeclarationValue(line.substr(keyword), DirsSyntax, value); e != NoError) {
    return e;
  }
  const auto number = ReadInteger(value);
  if (!number) return DirsNotNumeric;
  FNrOfDirections = *number;
  return NoError;
}

TLSystemErrorCode TLSystem::ReadAxiom(std::string_view line) {
  std::string_view value;
  if (auto e = DeclarationValue(line.substr(5), AxiomSyntax, value); e != NoError) return e;
  if (value.empty()) return EmptyAxiom;
  if (Contains(value, '}')) return UnexpectedCloseBrace;
  if (Contains(value, '{')) return DuplicateOpenBrace;
  FAxiom = std::string(value);
  return NoError;
}

TLSystemErrorCode TLSystem::ReadRule(std::string_view line, std::size_t eq, std::size_t index,
                                     bool& dropped) {
  const std::string_view predecessor = Trim(line.substr(0, eq));
  if (predecessor.size() != 1) return RuleSyntax;
  const std::string_view successor = Trim(line.substr(eq + 1));
  if (Contains(successor, '=')) return UnexpectedEquals;
  // A FractInt rule for a command symbol is read (with its continuation lines) and dropped.
  dropped = FDialect == TDialect::FractInt && Contains(kFractIntReserved, predecessor.front());
  if (dropped) {
    FWarnings.push_back("Warning: Rule for the command \"" + std::string(predecessor) +
                        "\" in line number " + std::to_string(index + 1) + " left out");
    return NoError;
  }
  FPredecessors += predecessor.front();
  FSuccessors.emplace_back(successor);
  return NoError;
}

bool TLSystem::Compile() {
  FLSystemError = NoError;
  FErrorLine = static_cast<std::int32_t>(FLSystemText.size());
  FWarnings.clear();
  FLSystemName.clear();
  FAxiom.clear();
  FPredecessors.clear();
  FSuccessors.clear();

  bool open = false, closed = false, dirsSeen = false, axiomSeen = false, ruleOpen = false;
  bool ruleDropped = false;
  std::string lowered;
  const auto fail = [this](TLSystemErrorCode code, std::size_t index) {
    FLSystemError = code;
    FErrorLine = static_cast<std::int32_t>(index + 1);
    return false;
  };

  for (std::size_t index = 0; index < FLSystemText.size(); ++index) {
    std::string_view line = PrepareLine(FLSystemText[index]);
    // FractInt reads every line in lower case; the name, taken from the line as written, keeps
    // its case for display.
    const std::string_view asWritten = line;
    if (FDialect == TDialect::FractInt) line = lowered = LowerCase(line);
    if (line == "}") {
      closed = true;
      break;
    }
    if (!open) {
      const auto brace = line.find('{');
      if (brace == std::string_view::npos) {
        if (!line.empty()) return fail(OpenBraceExpected, index);
        continue;
      }
      const std::string_view name = Trim(asWritten.substr(0, brace));
      FLSystemName = name.empty() ? std::string("Unnamed") : std::string(name);
      open = true;
      line = Trim(line.substr(brace + 1));
    }

    const std::string upper = UpperCase(line);
    const bool isDirs = StartsWith(upper, "DIRS");
    TLSystemErrorCode e = NoError;
    if (isDirs || StartsWith(upper, "ANGLE")) {
      e = dirsSeen ? DuplicateDirs : ReadDirections(line, isDirs ? 4 : 5);
      dirsSeen = true;
      ruleOpen = false;
    } else if (StartsWith(upper, "AXIOM")) {
      e = axiomSeen ? DuplicateAxiom : ReadAxiom(line);
      axiomSeen = true;
      ruleOpen = false;
    } else if (const auto eq = line.find('='); eq != std::string_view::npos) {
      ruleOpen = true;
      e = ReadRule(line, eq, index, ruleDropped);
    } else if (ruleOpen) {
      if (!ruleDropped) FSuccessors.back() += line;
    } else if (!line.empty()) {
      e = SyntaxError;
    }
    if (e != NoError) return fail(e, index);
  }

  if (!open)
    FLSystemError = MissingOpenBrace;
  else if (!dirsSeen)
    FLSystemError = MissingDirs;
  else if (!axiomSeen)
    FLSystemError = MissingAxiom;
  else if (!closed)
    FLSystemError = MissingCloseBrace;
  return FLSystemError == NoError;
}

StringList TLSystem::Rules() const {
  StringList rules;
  rules.reserve(FSuccessors.size());
  for (std::size_t k = 0; k < FSuccessors.size() && k < FPredecessors.size(); ++k)
    rules.push_back(std::string(1, FPredecessors[k]) + " = " + FSuccessors[k]);
  return rules;
}

std::string TLSystem::ErrorMessage() const {
  if (FLSystemError == NoError) return kMessages[0];
  return "Error in line number " + std::to_string(FErrorLine) + " : " +
         MessageOfCode(FLSystemError);
}

void TLSystem::Expand() {
  FAborted = false;
  FOverflowed = false;
  FOutOfMemory = false;
  FCurrentIteration = 0;
  try {
    // A result that a turtle window still draws from stays with it; this run writes into
    // memory of its own.
    if (!FExpansion || FExpansion.use_count() > 1) FExpansion = std::make_shared<TCharBuffer>();
    FExpansion->Assign(FAxiom);
    if (Compile()) {
      // Only rules for the characters of a command's number ("@iq1.5") could rewrite it; the
      // quick expansion serves every other string.
      const bool keepNumbers = FDialect == TDialect::FractInt &&
                               FPredecessors.find_first_of("0123456789.iq") != std::string::npos;
      for (unsigned i = 1; i <= FNumberOfIterations; ++i) {
        FCurrentIteration = static_cast<std::uint8_t>(i);
        if (AbortAsked()) break;
        // The two buffers take turns: the one read last time is written this time, and
        // keeps its memory when it is large enough.
        if (keepNumbers)
          ExpandOnceKeepingNumbers(FExpansion->View(), FSpare);
        else
          ExpandOnce(FExpansion->View(), FSpare);
        FExpansion->swap(FSpare);
        // A cancel leaves the iteration it arrived in as the current one.
        if (AbortAsked()) break;
      }
    }
  } catch (const std::bad_alloc&) {
    // The string of the last whole iteration is not a useful result either: give the memory
    // back at once, so that the caller can report it.
    FOutOfMemory = true;
    FExpansion.reset();
  } catch (const std::length_error&) {
    FOutOfMemory = true;
    FExpansion.reset();
  }
  // The string before the last is no longer wanted.
  FSpare.Release();
}

std::int32_t TLSystem::GetProgress() const {
  // Nothing is left to do when there is nothing to iterate.
  if (FNumberOfIterations == 0) return 100;
  return static_cast<std::int32_t>(static_cast<double>(FCurrentIteration) / FNumberOfIterations *
                                   100.0);
}

namespace {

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

}  // namespace

namespace {
// Characters read between two looks at the cancel flag when a string is only measured.
constexpr std::size_t kScanSlice = std::size_t{1} << 16;
}  // namespace

void TLSystem::ExpandOnce(std::string_view s, TCharBuffer& r) {
  const std::size_t n = s.size();
  if (n == 0 || AbortAsked()) {
    r.Reserve(SuccessorTable::kPad);
    // Each character first looks at the cancel flag: nothing is rewritten after a cancel.
    if (n != 0) system::Checkpoint();
    return;
  }

  const SuccessorTable table(FPredecessors, FSuccessors, FDialect == TDialect::FractInt);
  const std::size_t limit = FMaxExpansion > 0 ? static_cast<std::size_t>(FMaxExpansion) : 0;
  // The length to reserve, measured a slice at a time: a cancel need not wait for the whole
  // string to be read.
  std::uint64_t expanded = 0;
  for (std::size_t at = 0; at < n && expanded < limit; at += kScanSlice) {
    if (AbortAsked()) {
      r.Reserve(SuccessorTable::kPad);
      return;
    }
    expanded += table.ExpandedLength(s.substr(at, kScanSlice));
  }
  const std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(expanded, limit));
  // One reservation, never initialised: the pages of a long string are first touched by
  // the copy itself, a chunk at a time between two checkpoints, never all at once (on some
  // machines the first touch of fresh memory is slow enough to stall the event loop).
  r.Reserve(capacity + SuccessorTable::kPad);
  char* const out = r.Data();
  const char* in = s.data();
  const std::size_t longest = std::max<std::size_t>(table.Longest(), 1);
  std::size_t length = 0;  // characters written so far
  std::size_t i = 0;       // characters read so far

  while (i < n) {
    // Characters that need no look at the cancel flag (no checkpoint falls among them) and
    // none at the limit (even the longest successor still fits).
    const std::size_t chunk =
        std::min({n - i, std::size_t(system::ChecksLeft() - 1), (limit - length) / longest});
    if (chunk > 0) {
      system::SkipChecks(static_cast<std::uint32_t>(chunk));
      for (const char* end = in + i + chunk; in + i < end; ++i) {
        const auto& e = table[in[i]];
        if (e.length <= SuccessorTable::kPad)
          std::memcpy(out + length, e.text, SuccessorTable::kPad);
        else
          std::memcpy(out + length, e.text, e.length);
        length += e.length;
      }
      continue;
    }

    // One character, every check made.
    system::Checkpoint();
    if (AbortAsked()) break;
    if (length >= limit) {
      FOverflowed = true;
      break;
    }
    const auto& e = table[in[i]];
    if (e.length > limit - length) {
      FOverflowed = true;
      break;
    }
    std::memcpy(out + length, e.text, e.length);
    length += e.length;
    ++i;
  }

  r.SetSize(length);
}

namespace {
// The FractInt commands that take a number, and the characters of that number after the
// command at s[i]: for "@" the letters "i" and "q" (each once, in either order), then for all
// of them digits with at most one decimal point.
bool TakesNumber(char c) {
  return c == '\\' || c == '/' || c == '@' || c == 'c' || c == '<' || c == '>';
}

std::size_t NumberLength(std::string_view s, std::size_t i) {
  std::size_t j = i + 1;
  if (s[i] == '@') {
    bool inverse = false, root = false;
    for (; j < s.size(); ++j) {
      if (s[j] == 'i' && !inverse)
        inverse = true;
      else if (s[j] == 'q' && !root)
        root = true;
      else
        break;
    }
  }
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  if (j < s.size() && s[j] == '.') {
    ++j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  }
  return j - i - 1;
}
}  // namespace

void TLSystem::ExpandOnceKeepingNumbers(std::string_view s, TCharBuffer& r) {
  const SuccessorTable table(FPredecessors, FSuccessors, true);
  const std::size_t limit = FMaxExpansion > 0 ? static_cast<std::size_t>(FMaxExpansion) : 0;
  std::uint64_t capacity = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i % kScanSlice == 0 && AbortAsked()) {
      r.Reserve(SuccessorTable::kPad);
      return;
    }
    const std::size_t number = TakesNumber(s[i]) ? NumberLength(s, i) : 0;
    capacity += number > 0 ? 1 + number : table[s[i]].length;
    i += number;
  }
  r.Reserve(static_cast<std::size_t>(std::min<std::uint64_t>(capacity, limit)) +
            SuccessorTable::kPad);
  char* const out = r.Data();
  std::size_t length = 0;
  for (std::size_t i = 0; i < s.size();) {
    system::Checkpoint();
    if (AbortAsked()) break;
    const std::size_t number = TakesNumber(s[i]) ? NumberLength(s, i) : 0;
    const char* text = s.data() + i;
    std::size_t size = 1 + number;
    if (number == 0) {
      const auto& e = table[s[i]];
      text = e.text;
      size = e.length;
    }
    if (size > limit - std::min(length, limit) || length >= limit) {
      FOverflowed = true;
      break;
    }
    std::memcpy(out + length, text, size);
    length += size;
    i += 1 + number;
  }
  r.SetSize(length);
}

}  // namespace ramiflor
