#include "cli/RunRequest.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace ramiflor::cli {

namespace {

// How far apart two names are: the edits (insert, delete, replace) that turn one into the
// other, letters compared without case.
std::size_t NameDistance(const std::string& a, const std::string& b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min(
          {row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The few names nearest to the one asked for, nearest first, or none when nothing is near.
StringList NearNames(const std::string& wanted, const StringList& names) {
  constexpr std::size_t kMost = 5;
  std::vector<std::pair<std::size_t, const std::string*>> near;
  // Short names have short distances to everything: a name counts as near when at most a
  // third of it differs, or when one holds the other.
  const auto lowered = [](std::string s) {
    for (char& c : s) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return s;
  };
  const std::string w = lowered(wanted);
  for (const auto& n : names) {
    // Names far longer than the one asked for cannot be near; skip the quadratic work.
    if (n.size() > 3 * wanted.size() + 8 || n.size() > 256) continue;
    const std::size_t d = NameDistance(wanted, n);
    const std::string l = lowered(n);
    const bool contains =
        !w.empty() && (l.find(w) != std::string::npos || w.find(l) != std::string::npos);
    if (d <= std::max<std::size_t>(1, std::max(wanted.size(), n.size()) / 3) || contains)
      near.emplace_back(d, &n);
  }
  std::stable_sort(near.begin(), near.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  StringList r;
  for (const auto& [d, n] : near) {
    if (r.size() == kMost) break;
    if (std::find(r.begin(), r.end(), *n) == r.end()) r.push_back(*n);
  }
  return r;
}

}  // namespace

// Parses the options; returns kOk or the exit status of a usage error (already reported).
int ParseRunRequest(const std::vector<std::string>& args, bool render, RunRequest& r,
                    std::ostream& err) {
  const char* command = render ? "render" : "expand";
  const char* help = render ? kRenderHelp : kExpandHelp;
  const auto usage = [&](const std::string& why) {
    err << "ramiflor-cli " << command << ": " << why << "\n" << help;
    return kUsage;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::optional<std::string>* slot = nullptr;
    if (a == "--stats") {
      r.stats = true;
      continue;
    }
    if (a == "--all" && render) {
      r.all = true;
      continue;
    }
    if (a == "--frames" && render) {
      r.frames = true;
      continue;
    }
    if (a == "--lsystem")
      slot = &r.name;
    else if (a == "--index")
      slot = &r.index;
    else if (a == "--iterations")
      slot = &r.iterations;
    else if (a == "--max-expansion" && !render)
      slot = &r.maxExpansion;
    else if ((a == "--size") && render)
      slot = &r.size;
    else if ((a == "-o" || a == "--output") && render)
      slot = &r.output;
    else if (a == "--format" && render)
      slot = &r.format;
    else if (a == "--zoom" && render)
      slot = &r.zoom;
    else if (a == "--center" && render)
      slot = &r.center;
    else if (a == "--dialect")
      slot = &r.dialect;
    else if (a == "--colors" && render)
      slot = &r.colors;
    else if (a == "--jobs" && render)
      slot = &r.jobs;
    else if (a == "--seed")
      slot = &r.seed;
    else if (a.size() > 1 && a[0] == '-')
      return usage("unknown option " + a);
    else if (!r.file) {
      r.file = a;
      continue;
    } else {
      return usage("more than one FILE given");
    }
    if (i + 1 >= args.size()) return usage(a + " needs a value");
    *slot = args[++i];
  }
  if (!r.file) return usage("expected a FILE");
  if (r.frames && r.all) return usage("--frames is for one L-system, not --all");
  if (r.frames && (r.zoom || r.center))
    return usage(
        "--frames draws every frame in the last picture's fitted view: no --zoom or "
        "--center");
  if (r.all) {
    if (r.name || r.index) return usage("--all draws every L-system: no --lsystem or --index");
    if (r.stats) return usage("--stats is for one L-system, not --all");
    if (r.zoom || r.center) return usage("--zoom and --center are for one L-system, not --all");
    if (!r.output) return usage("expected -o DIR");
    return kOk;
  }
  if (r.format) return usage("--format goes with --all; otherwise OUT's extension tells");
  if (r.jobs) return usage("--jobs goes with --all: one L-system is drawn by one processor");
  if (r.name.has_value() == r.index.has_value())
    return usage("give exactly one of --lsystem NAME and --index K");
  if (render && !r.output) return usage("expected -o OUT");
  return kOk;
}

// Reads --iterations when given; kOk or the exit status of a usage error (reported).
int ReadIterations(const RunRequest& r, const char* command, const Io& io,
                   std::optional<std::int32_t>& n) {
  if (!r.iterations) return kOk;
  n = ReadInteger(*r.iterations);
  if (!n || *n < 0 || *n > 255) {
    io.err << "ramiflor-cli " << command
           << ": --iterations must be a whole number from 0 to 255, not \"" << io.Err(*r.iterations)
           << "\"\n";
    return kUsage;
  }
  return kOk;
}

// The document of the request, read in its dialect; nothing when it cannot be read or the
// dialect is not known (reported).
std::optional<Document> LoadRequested(const RunRequest& r, const char* command, const Io& io) {
  TDialect dialect;
  if (ReadDialect(r.dialect, *r.file, command, io, dialect) != kOk) return std::nullopt;
  auto doc = LoadDocument(*r.file, io);
  if (doc) doc->dialect = dialect;
  return doc;
}

int ReadSeedOption(const RunRequest& r, const char* command, const Io& io,
                   std::optional<std::uint64_t>& seed) {
  if (!r.seed) return kOk;
  std::uint64_t value = 0;
  const std::string& text = *r.seed;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    io.err << "ramiflor-cli " << command
           << ": --seed must be a whole number from 0 to 18446744073709551615, not \""
           << io.Err(text) << "\"\n";
    return kUsage;
  }
  seed = value;
  return kOk;
}

int Choose(const RunRequest& r, const char* command, const Io& io, Chosen& chosen) {
  std::optional<std::int32_t> n;
  if (const int status = ReadIterations(r, command, io, n); status != kOk) return status;
  if (const int status = ReadSeedOption(r, command, io, chosen.seed); status != kOk) return status;
  auto doc = LoadRequested(r, command, io);
  if (!doc) return kUsage;
  chosen.doc = std::move(*doc);
  const Document& d = chosen.doc;
  if (r.name) {
    auto it = std::find(d.names.begin(), d.names.end(), *r.name);
    // FractInt finds its L-systems without regard to case.
    if (it == d.names.end() && d.dialect == TDialect::FractInt) {
      const std::string wanted = LowerCase(*r.name);
      it = std::find_if(d.names.begin(), d.names.end(),
                        [&](const std::string& name) { return LowerCase(name) == wanted; });
    }
    if (it == d.names.end()) {
      io.err << "ramiflor-cli " << command << ": no L-system named \"" << io.Err(*r.name)
             << "\" in " << io.Err(Quoted(*r.file)) << " (it holds " << d.names.size()
             << " L-system" << (d.names.size() == 1 ? "" : "s") << ")";
      const StringList near = NearNames(*r.name, d.names);
      for (std::size_t i = 0; i < near.size(); ++i)
        io.err << (i == 0                 ? "; did you mean "
                   : i + 1 == near.size() ? " or "
                                          : ", ")
               << "\"" << io.Err(near[i]) << "\"";
      io.err << (near.empty() ? "\n" : "?\n");
      return kUsage;
    }
    chosen.index = static_cast<std::size_t>(it - d.names.begin());
  } else {
    const auto k = ReadInteger(*r.index);
    if (!k || *k < 0 || static_cast<std::size_t>(*k) >= d.blocks.size()) {
      io.err << "ramiflor-cli " << command << ": --index " << io.Err(*r.index)
             << " is out of range; " << io.Err(Quoted(*r.file)) << " holds " << d.blocks.size()
             << " L-system(s)" << (d.blocks.empty() ? "" : ", numbered from 0") << "\n";
      return kUsage;
    }
    chosen.index = static_cast<std::size_t>(*k);
  }
  chosen.iterations = n ? *n : ReadDirectives(d.blocks[chosen.index]).Iterations.value_or(1);
  return kOk;
}

// Compiles and expands the chosen block; kOk, or the exit status of a block that does not
// compile or of memory that ran out (reported).
int CompileAndExpand(TRunJob& job, const Chosen& chosen, const Io& io) {
  const TRunStatus compiled = job.Compile(chosen.doc.blocks[chosen.index], chosen.doc.dialect);
  for (const auto& w : job.Engine().Warnings()) io.err << io.Err(w) << "\n";
  if (compiled != TRunStatus::Ok) {
    io.err << io.Err(job.Reason()) << "\n";
    return kFailed;
  }
  job.Engine().SetSeed(chosen.seed);
  if (job.Expand(chosen.iterations, chosen.maxExpansion) == TRunStatus::OutOfMemory) {
    io.err << "ramiflor-cli: " << io.Err(job.Reason()) << "\n";
    return kUsage;
  }
  if (const std::string& fault = job.Engine().ExpansionError(); !fault.empty()) {
    io.err << io.Err(fault) << "\n";
    return kFailed;
  }
  return kOk;
}

}  // namespace ramiflor::cli
