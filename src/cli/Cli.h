#pragma once
// ramiflor-cli: headless check and expansion of L-system documents.

#include <iosfwd>

namespace ramiflor::cli {

// Runs the command line; returns the exit status (0 success, 1 an L-system failed,
// 2 a usage or file error). FILE "-" reads `in`.
int Run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace ramiflor::cli
