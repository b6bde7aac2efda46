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

#include <QSaveFile>
#include <QString>
#include <cstdio>

#include "documents/LSystemUtils.h"
#include "engine/LSystem.h"
#include "render/PictureSurface.h"
#include "render/PictureWriters.h"
#include "turtle/Turtle.h"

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
    "  render FILE    draw one L-system with the turtle into a picture file\n"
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

const char* const kRenderHelp =
    "Usage: ramiflor-cli render FILE (--lsystem NAME | --index K) [--iterations N]\n"
    "                           [--size WxH] -o OUT [--stats]\n"
    "\n"
    "Runs what Run Turtle runs, without windows: compiles the L-system, expands it,\n"
    "measures the turtle's path and draws it black on white, scaled to fill 97 percent\n"
    "of the picture's tighter side, then writes OUT by its extension:\n"
    "  .bmp  Windows bitmap, 1 bit per pixel     .gif  GIF\n"
    "  .jpg  JPEG, quality 90, baseline          .png  PNG\n"
    "  .svg  the same lines as a vector path, same scale and placement\n"
    "\n"
    "  --lsystem NAME, --index K, --iterations N   as for expand\n"
    "  --size WxH           picture size in pixels (default 1024x768)\n"
    "  -o OUT, --output OUT the picture file to write (replaced when it exists)\n"
    "  --stats              print MinX, MaxX, MinY, MaxY (the measured extents),\n"
    "                       TurtleStep and lines (lines drawn)\n"
    "\n"
    "Exit status: 0 on success, 1 when the L-system does not compile or the turtle\n"
    "fails (nothing is written then), 2 for a usage or file error.\n";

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

// What expand and render share: the document, the L-system in it and the iterations.
struct RunRequest {
  std::optional<std::string> file, name, index, iterations, maxExpansion, size, output;
  bool stats = false;
};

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
    if (a == "--lsystem") slot = &r.name;
    else if (a == "--index") slot = &r.index;
    else if (a == "--iterations") slot = &r.iterations;
    else if (a == "--max-expansion" && !render) slot = &r.maxExpansion;
    else if ((a == "--size") && render) slot = &r.size;
    else if ((a == "-o" || a == "--output") && render) slot = &r.output;
    else if (a.size() > 1 && a[0] == '-') return usage("unknown option " + a);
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
  if (r.name.has_value() == r.index.has_value())
    return usage("give exactly one of --lsystem NAME and --index K");
  if (render && !r.output) return usage("expected -o OUT");
  return kOk;
}

struct Chosen {
  Document doc;
  std::size_t index = 0;
  int iterations = 1;
};

// Loads the document, picks the block and works out the iterations; kOk or an exit status.
int Choose(const RunRequest& r, const char* command, std::istream& in, std::ostream& err,
           Chosen& chosen) {
  std::optional<std::int32_t> n;
  if (r.iterations) {
    n = ReadInteger(*r.iterations);
    if (!n || *n < 0 || *n > 255) {
      err << "ramiflor-cli " << command
          << ": --iterations must be a whole number from 0 to 255, not \"" << *r.iterations
          << "\"\n";
      return kUsage;
    }
  }
  auto doc = LoadDocument(*r.file, in, err);
  if (!doc) return kUsage;
  chosen.doc = std::move(*doc);
  const Document& d = chosen.doc;
  if (r.name) {
    const auto it = std::find(d.names.begin(), d.names.end(), *r.name);
    if (it == d.names.end()) {
      err << "ramiflor-cli " << command << ": no L-system named \"" << *r.name << "\" in '"
          << *r.file << "'; it holds: " << JoinNames(d.names) << "\n";
      return kUsage;
    }
    chosen.index = static_cast<std::size_t>(it - d.names.begin());
  } else {
    const auto k = ReadInteger(*r.index);
    if (!k || *k < 0 || static_cast<std::size_t>(*k) >= d.blocks.size()) {
      err << "ramiflor-cli " << command << ": --index " << *r.index << " is out of range; '"
          << *r.file << "' holds " << d.blocks.size() << " L-system(s)"
          << (d.blocks.empty() ? "" : ", numbered from 0") << "\n";
      return kUsage;
    }
    chosen.index = static_cast<std::size_t>(*k);
  }
  chosen.iterations = n ? *n : ReadDirectives(d.blocks[chosen.index]).Iterations.value_or(1);
  return kOk;
}

// Compiles and expands the chosen block; false (verdict reported) when it does not compile.
bool CompileAndExpand(TLSystem& engine, const Chosen& chosen, std::ostream& err) {
  engine.SetLSystemText(chosen.doc.blocks[chosen.index]);
  if (!engine.CheckSyntax()) {
    err << engine.LSystemName() << ": " << engine.ErrorMessage() << "\n";
    return false;
  }
  engine.SetNumberOfIterations(static_cast<std::uint8_t>(chosen.iterations));
  engine.Expand();
  return true;
}

int Expand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  if (std::any_of(args.begin(), args.end(), IsHelp)) {
    out << kExpandHelp;
    return kOk;
  }
  RunRequest r;
  if (const int status = ParseRunRequest(args, false, r, err); status != kOk) return status;
  std::optional<std::int32_t> m;
  if (r.maxExpansion) {
    m = ReadInteger(*r.maxExpansion);
    if (!m || *m < 0) {
      err << "ramiflor-cli expand: --max-expansion must be a whole number from 0 to "
             "2147483647, not \""
          << *r.maxExpansion << "\"\n";
      return kUsage;
    }
  }
  Chosen chosen;
  if (const int status = Choose(r, "expand", in, err, chosen); status != kOk) return status;
  TLSystem engine;
  if (m) engine.SetMaxExpansion(*m);
  if (!CompileAndExpand(engine, chosen, err)) return kFailed;

  const std::string& s = engine.ExpandedString();
  if (r.stats) {
    out << "name: " << engine.LSystemName() << "\n"
        << "directions: " << engine.NrOfDirections() << "\n"
        << "iterations: " << chosen.iterations << "\n"
        << "length: " << s.size() << "\n"
        << "overflowed: " << (engine.Overflowed() ? "yes" : "no") << "\n"
        << "F: " << std::count(s.begin(), s.end(), 'F') << "\n";
  } else {
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
    out << '\n';
  }
  return kOk;
}

std::string Full(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

int Render(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  if (std::any_of(args.begin(), args.end(), IsHelp)) {
    out << kRenderHelp;
    return kOk;
  }
  RunRequest r;
  if (const int status = ParseRunRequest(args, true, r, err); status != kOk) return status;

  int width = 1024, height = 768;
  if (r.size) {
    const auto x = r.size->find_first_of("xX");
    const auto w = x == std::string::npos ? std::nullopt : ReadInteger(r.size->substr(0, x));
    const auto h = x == std::string::npos ? std::nullopt : ReadInteger(r.size->substr(x + 1));
    if (!w || !h || *w < 0 || *h < 0) {
      err << "ramiflor-cli render: --size must be WIDTHxHEIGHT in pixels, such as 1024x768, "
             "not \""
          << *r.size << "\"\n";
      return kUsage;
    }
    width = *w;
    height = *h;
  }
  const QString outName = QString::fromLocal8Bit(r.output->c_str());
  PictureType type = PictureType::Bitmap;
  const bool svg = outName.endsWith(".svg", Qt::CaseInsensitive);
  if (!svg && !PictureTypeOfFile(outName, type)) {
    err << "ramiflor-cli render: cannot tell the picture type of '" << *r.output
        << "': use .bmp, .jpg, .gif, .png or .svg\n";
    return kUsage;
  }

  Chosen chosen;
  if (const int status = Choose(r, "render", in, err, chosen); status != kOk) return status;
  TLSystem engine;
  if (!CompileAndExpand(engine, chosen, err)) return kFailed;

  const std::int32_t directions = engine.NrOfDirections();
  if (directions < 1 || directions > TTurtle::MaxDirections) {
    err << "Illegal number of turtle directions: " << directions << ".\nMust be in range of 1 to "
        << TTurtle::MaxDirections << ".\n";
    return kFailed;
  }

  PictureSurface surface;
  SvgCanvas vector(width, height);
  if (!svg && !surface.Resize(width, height)) {
    err << "ramiflor-cli render: not enough memory for a picture of " << width << "x" << height
        << " pixels\n";
    return kUsage;
  }
  TTurtle turtle(svg ? static_cast<TCanvas*>(&vector) : &surface);
  turtle.SetNrOfDirections(static_cast<DirCount>(directions));
  turtle.SetStopRequest(false);
  turtle.SetCommandString(engine.ExpandedString());
  turtle.Measure();
  if (turtle.TurtleError()) {
    err << turtle.StatusText() << "\n";
    return kFailed;
  }
  const double step = turtle.TurtleStep();
  turtle.ClearCanvas();
  turtle.Draw();
  if (turtle.TurtleError()) {
    err << turtle.StatusText() << "\n";
    return kFailed;
  }

  QString error;
  bool written = false;
  if (svg) {
    QSaveFile file(outName);
    const QByteArray document = vector.Document();
    written = file.open(QIODevice::WriteOnly) && file.write(document) == document.size() &&
              file.commit();
    if (!written) error = QString("Cannot write \"%1\": %2").arg(outName, file.errorString());
  } else {
    written = WritePicture(MonochromeCopy(surface.Image()), type, outName, {}, &error);
  }
  if (!written) {
    err << "ramiflor-cli render: " << error.toLocal8Bit().constData() << "\n";
    return kUsage;
  }
  if (r.stats) {
    out << "MinX: " << Full(turtle.MinX()) << "\n"
        << "MaxX: " << Full(turtle.MaxX()) << "\n"
        << "MinY: " << Full(turtle.MinY()) << "\n"
        << "MaxY: " << Full(turtle.MaxY()) << "\n"
        << "TurtleStep: " << Full(step) << "\n"
        << "lines: " << turtle.LinesDrawn() << "\n";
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
  int status = kUsage;
  if (command == "check")
    status = Check(args, in, out, err);
  else if (command == "expand")
    status = Expand(args, in, out, err);
  else if (command == "render")
    status = Render(args, in, out, err);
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
