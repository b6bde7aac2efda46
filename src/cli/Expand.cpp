// ramiflor-cli expand: the expanded string of one L-system, or its figures.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/RunRequest.h"

namespace ramiflor::cli {

int Expand(const std::vector<std::string>& args, const Io& io) {
  if (std::any_of(args.begin(), args.end(), IsHelp)) {
    io.out << kExpandHelp;
    return kOk;
  }
  RunRequest r;
  if (const int status = ParseRunRequest(args, false, r, io.err); status != kOk) return status;
  std::optional<std::int32_t> m;
  if (r.maxExpansion) {
    m = ReadInteger(*r.maxExpansion);
    if (!m || *m < 0) {
      io.err << "ramiflor-cli expand: --max-expansion must be a whole number from 0 to "
                "2147483647, not \""
             << io.Err(*r.maxExpansion) << "\"\n";
      return kUsage;
    }
  }
  Chosen chosen;
  if (const int status = Choose(r, "expand", io, chosen); status != kOk) return status;
  if (m) chosen.maxExpansion = *m;
  TRunJob job;
  if (const int status = CompileAndExpand(job, chosen, io); status != kOk) return status;
  const TLSystem& engine = job.Engine();

  const std::string_view s = engine.ExpandedString();
  if (r.stats) {
    // The counts come with the expansion: the ten million characters are not read again.
    const TSymbolCounts counts = engine.SymbolCounts();
    io.out << "name: " << io.Out(engine.LSystemName()) << "\n"
           << "directions: " << engine.NrOfDirections() << "\n"
           << "iterations: " << chosen.iterations << "\n"
           << "length: " << s.size() << "\n"
           << "overflowed: " << (engine.Overflowed() ? "yes" : "no") << "\n"
           << "F: "
           // FractInt's lines are read in lower case: its "F" is "f".
           << counts['F'] + (engine.Dialect() == TDialect::FractInt ? counts['f'] : 0) << "\n";
  } else {
    WriteExpanded(io, s);
  }
  return kOk;
}

}  // namespace ramiflor::cli
