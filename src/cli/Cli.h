#pragma once
// ramiflor-cli: headless check and expansion of L-system documents.

#include <iosfwd>

namespace ramiflor::cli {

// Whether standard output and standard error are terminals: text from a document then has
// its control characters shown escaped ("\x1b").
struct Terminals {
  bool out = false;
  bool err = false;
};

// Runs the command line; returns the exit status (0 success, 1 an L-system failed,
// 2 a usage, file or memory error). FILE "-" reads `in` (std::cin: the descriptor itself).
int Run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
        Terminals terminals = {});

}  // namespace ramiflor::cli
