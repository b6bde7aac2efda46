#pragma once
// ramiflor-cli: headless check and expansion of L-system documents.

#include <iosfwd>
#include <string>
#include <vector>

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

// The part of a file name that render --all makes of an L-system's name: letters, digits,
// '-', '_' and '.' kept, every other byte '_', cut at 200 bytes; never empty, "." or "..".
std::string SafeFileName(const std::string& name);

// The file names (without extension) for the L-systems of one document, in order: each
// name's safe form, with "-2", "-3", ... added to one already taken (told apart without case).
std::vector<std::string> BatchFileNames(const std::vector<std::string>& names);

}  // namespace ramiflor::cli
