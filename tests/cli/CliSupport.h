#pragma once
// Runs ramiflor-cli in the test's own process, as its main() would, and keeps what it wrote.

#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"

namespace ramiflor::test {

struct CliResult {
  int status;
  std::string out, err;
};

// args without the program's name; input is what standard input holds.
inline CliResult RunCli(std::vector<std::string> args, const std::string& input = {},
                        cli::Terminals terminals = {}) {
  args.insert(args.begin(), "ramiflor-cli");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = cli::Run(static_cast<int>(argv.size()), argv.data(), in, out, err, terminals);
  return {status, out.str(), err.str()};
}

}  // namespace ramiflor::test
