#include "cli/Cli.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "documents/LSystemUtils.h"
#include "engine/LSystem.h"

#ifndef RAMIFLOR_VERSION
#define RAMIFLOR_VERSION "0.0.0"
#endif

namespace ramiflor::cli {

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kToolHelp =
    "Usage: ramiflor-cli COMMAND [OPTIONS]\n"
    "\n"
    "Checks and expands the L-systems of Ramiflor (.lin), FractInt (.l) and lparser (.ls)\n"
    "documents without opening a window.\n"
    "\n"
    "Commands:\n"
    "  check FILE     cut the document into L-systems and check the syntax of each\n"
    "  expand FILE    expand one L-system and print the resulting string\n"
    "\n"
    "FILE \"-\" reads standard input.\n"
    "Run 'ramiflor-cli COMMAND --help' for the options of a command.\n"
    "  --help         show this help\n"
    "  --version      show the version\n";

const char* const kCheckHelp =
    "Usage: ramiflor-cli check FILE\n"
    "\n"
    "Cuts the document into L-system blocks as the editor window does, prints the\n"
    "problems found while doing so, then one line per L-system with the verdict of\n"
    "its syntax check: \"NAME compiles\" or \"NAME: Error in line number N : MESSAGE\"\n"
    "(line numbers count within the block). Warnings about #directives come just\n"
    "before the verdict of their block.\n"
    "\n"
    "Exit status: 0 when every L-system compiles, 1 when one does not, 2 for a usage\n"
    "or file error.\n";

const char* const kExpandHelp =
    "Usage: ramiflor-cli expand FILE (--lsystem NAME | --index K) [--iterations N]\n"
    "                           [--max-expansion M] [--stats]\n"
    "\n"
    "Compiles one L-system of the document and expands its axiom.\n"
    "\n"
    "  --lsystem NAME       the L-system of that name (as the editor's list shows it)\n"
    "  --index K            the K-th L-system, counted from 0 in document order\n"
    "  --iterations N       iterations, 0 to 255; default: the block's\n"
    "                       \"#Iterations = N\" directive, else 1\n"
    "  --max-expansion M    the most characters the string may hold (default 10000000)\n"
    "  --stats              print name, directions, iterations, length, overflowed and\n"
    "                       the number of F commands instead of the string\n"
    "\n"
    "Exit status: 0 on success, 1 when the L-system does not compile, 2 for a usage\n"
    "or file error.\n";

struct Document {
  TBlockList blocks;
  StringList names;
  StringList messages;
};

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

// Reads the whole file as bytes; on failure returns nothing and reports why.
std::optional<std::string> ReadFileBytes(const std::string& path, std::istream& in,
                                         std::ostream& err) {
  if (path == "-") {
    std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
      err << "ramiflor-cli: cannot read standard input\n";
      return std::nullopt;
    }
    return data;
  }
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    err << "ramiflor-cli: cannot read '" << path << "': No such file or directory\n";
    return std::nullopt;
  }
  if (std::filesystem::is_directory(status)) {
    err << "ramiflor-cli: cannot read '" << path << "': Is a directory\n";
    return std::nullopt;
  }
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    const int e = errno;
    err << "ramiflor-cli: cannot read '" << path
        << "': " << (e ? std::strerror(e) : "cannot open the file") << "\n";
    return std::nullopt;
  }
  std::ostringstream data;
  data << file.rdbuf();
  if (file.bad()) {
    err << "ramiflor-cli: cannot read '" << path << "': read error\n";
    return std::nullopt;
  }
  return std::move(data).str();
}

std::optional<Document> LoadDocument(const std::string& path, std::istream& in, std::ostream& err) {
  const auto bytes = ReadFileBytes(path, in, err);
  if (!bytes) return std::nullopt;
  Document doc;
  ScanBlocks(SplitLines(*bytes), doc.blocks, doc.names, DefaultTabSize, 0, doc.messages);
  return doc;
}

int Check(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
          std::ostream& err) {
  if (std::any_of(args.begin(), args.end(), IsHelp)) {
    out << kCheckHelp;
    return kOk;
  }
  if (args.size() != 1) {
    err << "ramiflor-cli check: expected one FILE\n" << kCheckHelp;
    return kUsage;
  }
  const auto doc = LoadDocument(args[0], in, err);
  if (!doc) return kUsage;

  for (const auto& m : doc->messages) out << m << '\n';
  TLSystem engine;
  bool allCompile = true;
  for (const auto& block : doc->blocks) {
    for (const auto& w : ReadDirectives(block).Warnings) out << w << '\n';
    engine.SetLSystemText(block);
    const bool ok = engine.CheckSyntax();
    allCompile = allCompile && ok;
    out << (ok ? engine.LSystemName() + " compiles"
               : engine.LSystemName() + ": " + engine.ErrorMessage())
        << '\n';
  }
  return allCompile ? kOk : kFailed;
}

std::string JoinNames(const StringList& names) {
  std::string r;
  for (const auto& n : names) {
    if (!r.empty()) r += ", ";
    r += "\"" + n + "\"";
  }
  return r.empty() ? "none" : r;
}

int Expand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  if (std::any_of(args.begin(), args.end(), IsHelp)) {
    out << kExpandHelp;
    return kOk;
  }
  std::optional<std::string> file, name, index, iterations, maxExpansion;
  bool stats = false;
  const auto usage = [&](const std::string& why) {
    err << "ramiflor-cli expand: " << why << "\n" << kExpandHelp;
    return kUsage;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&](std::optional<std::string>& slot) {
      if (i + 1 >= args.size()) return false;
      slot = args[++i];
      return true;
    };
    if (a == "--stats")
      stats = true;
    else if (a == "--lsystem") {
      if (!value(name)) return usage("--lsystem needs a NAME");
    } else if (a == "--index") {
      if (!value(index)) return usage("--index needs a number");
    } else if (a == "--iterations") {
      if (!value(iterations)) return usage("--iterations needs a number");
    } else if (a == "--max-expansion") {
      if (!value(maxExpansion)) return usage("--max-expansion needs a number");
    } else if (a.size() > 1 && a[0] == '-' && a != "-")
      return usage("unknown option " + a);
    else if (!file)
      file = a;
    else
      return usage("more than one FILE given");
  }
  if (!file) return usage("expected a FILE");
  if (name.has_value() == index.has_value())
    return usage("give exactly one of --lsystem NAME and --index K");

  std::optional<std::int32_t> n, m;
  if (iterations) {
    n = ReadInteger(*iterations);
    if (!n || *n < 0 || *n > 255) {
      err << "ramiflor-cli expand: --iterations must be a whole number from 0 to 255, not \""
          << *iterations << "\"\n";
      return kUsage;
    }
  }
  if (maxExpansion) {
    m = ReadInteger(*maxExpansion);
    if (!m || *m < 0) {
      err << "ramiflor-cli expand: --max-expansion must be a whole number from 0 to "
             "2147483647, not \""
          << *maxExpansion << "\"\n";
      return kUsage;
    }
  }

  const auto doc = LoadDocument(*file, in, err);
  if (!doc) return kUsage;

  std::size_t chosen = 0;
  if (name) {
    const auto it = std::find(doc->names.begin(), doc->names.end(), *name);
    if (it == doc->names.end()) {
      err << "ramiflor-cli expand: no L-system named \"" << *name << "\" in '" << *file
          << "'; it holds: " << JoinNames(doc->names) << "\n";
      return kUsage;
    }
    chosen = static_cast<std::size_t>(it - doc->names.begin());
  } else {
    const auto k = ReadInteger(*index);
    if (!k || *k < 0 || static_cast<std::size_t>(*k) >= doc->blocks.size()) {
      err << "ramiflor-cli expand: --index " << *index << " is out of range; '" << *file
          << "' holds " << doc->blocks.size() << " L-system(s)"
          << (doc->blocks.empty() ? "" : ", numbered from 0") << "\n";
      return kUsage;
    }
    chosen = static_cast<std::size_t>(*k);
  }

  const TBlock& block = doc->blocks[chosen];
  TLSystem engine;
  engine.SetLSystemText(block);
  if (!engine.CheckSyntax()) {
    err << engine.LSystemName() << ": " << engine.ErrorMessage() << "\n";
    return kFailed;
  }
  if (!n) n = ReadDirectives(block).Iterations.value_or(1);
  if (m) engine.SetMaxExpansion(*m);
  engine.SetNumberOfIterations(static_cast<std::uint8_t>(*n));
  engine.Expand();

  const std::string& s = engine.ExpandedString();
  if (stats) {
    out << "name: " << engine.LSystemName() << "\n"
        << "directions: " << engine.NrOfDirections() << "\n"
        << "iterations: " << *n << "\n"
        << "length: " << s.size() << "\n"
        << "overflowed: " << (engine.Overflowed() ? "yes" : "no") << "\n"
        << "F: " << std::count(s.begin(), s.end(), 'F') << "\n";
  } else {
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
    out << '\n';
  }
  return kOk;
}

}  // namespace

int Run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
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
    else
      out << kToolHelp;
    return kOk;
  }
  if (command == "--version") {
    out << "ramiflor-cli " << RAMIFLOR_VERSION << "\n";
    return kOk;
  }
  int status = kUsage;
  if (command == "check")
    status = Check(args, in, out, err);
  else if (command == "expand")
    status = Expand(args, in, out, err);
  else {
    err << "ramiflor-cli: unknown command \"" << command << "\"\n" << kToolHelp;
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
