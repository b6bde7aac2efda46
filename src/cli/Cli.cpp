#include "cli/Cli.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Common.h"
#include "cli/LParser.h"

#ifndef RAMIFLOR_VERSION
#define RAMIFLOR_VERSION "0.0.0"
#endif

namespace ramiflor::cli {

namespace {

int RunCommand(const std::string& command, const std::vector<std::string>& args, const Io& io) {
  if (IsLParserRequest(command, args)) return RunLParser(command, args, io);
  if (command == "check") return Check(args, io);
  if (command == "expand") return Expand(args, io);
  if (command == "render") return Render(args, io);
  io.err << "ramiflor-cli: unknown command \"" << io.Err(command) << "\"\n" << kToolHelp;
  return kUsage;
}

}  // namespace

int Run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
        Terminals terminals) {
  std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  if (args.empty()) {
    err << kToolHelp;
    return kUsage;
  }
  const std::string command = args.front();
  args.erase(args.begin());
  if (IsHelp(command) || command == "help") {
    if (!args.empty() && args[0] == "check")
      out << kCheckHelp;
    else if (!args.empty() && args[0] == "expand")
      out << kExpandHelp;
    else if (!args.empty() && args[0] == "render")
      out << kRenderHelp;
    else
      out << kToolHelp;
    return kOk;
  }
  if (command == "--version") {
    out << "ramiflor-cli " << RAMIFLOR_VERSION << "\n";
    return kOk;
  }
  const Io io{in, out, err, terminals.out, terminals.err};
  int status = kUsage;
  // Memory that runs out anywhere in the work ends the command with a message; nothing
  // has been written then (a picture file is only replaced once it is whole).
  try {
    status = RunCommand(command, args, io);
  } catch (const std::bad_alloc&) {
    err << "ramiflor-cli " << command << ": not enough memory\n";
    return kUsage;
  } catch (const std::length_error&) {
    err << "ramiflor-cli " << command << ": not enough memory\n";
    return kUsage;
  }
  out.flush();
  if (!out) {
    err << "ramiflor-cli: cannot write the output\n";
    return kUsage;
  }
  return status;
}

}  // namespace ramiflor::cli
