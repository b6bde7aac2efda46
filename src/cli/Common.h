#pragma once
// What the commands of ramiflor-cli share: exit statuses, where they write, the help texts,
// and the document read from a file or standard input.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Dialect.h"
#include "model/LSystemUtils.h"

namespace ramiflor::cli {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

extern const char* const kToolHelp;
extern const char* const kCheckHelp;
extern const char* const kRenderHelp;
extern const char* const kExpandHelp;

struct Document {
  TDialect dialect = TDialect::Native;
  TBlockList blocks;
  StringList names;
  StringList messages;
  bool empty = false;
};

inline bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

// Where the command writes: standard output and standard error, and whether each is a
// terminal (text from a document is then shown with its control characters escaped, so
// that a document cannot move the cursor or retitle the window).
struct Io {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool outIsTerminal = false;
  bool errIsTerminal = false;
  std::string Out(std::string_view text) const { return Shown(text, outIsTerminal); }
  std::string Err(std::string_view text) const { return Shown(text, errIsTerminal); }

  // The text as it is, or with its control characters escaped ("\x1b").
  static std::string Shown(std::string_view text, bool escape);
};

// Reads the whole document as bytes; on failure returns nothing and reports why. Only
// regular files (or standard input) of at most the document size limit are read.
std::optional<std::string> ReadDocumentBytes(const std::string& path, const Io& io);
// The document cut into blocks, as the document window cuts it.
std::optional<Document> LoadDocument(const std::string& path, const Io& io);
// Writes an expanded string and a line end: as it is to a file or a pipe, made readable for a
// terminal.
void WriteExpanded(const Io& io, std::string_view s);
// "standard input" for "-", else the name in quotes.
std::string Quoted(const std::string& path);
// The rule language: as given by --dialect, else by the document's kind (FractInt's for .l
// documents; standard input is read as a native document). kOk or a usage error (reported).
int ReadDialect(const std::optional<std::string>& given, const std::string& file,
                const char* command, const Io& io, TDialect& dialect);

// Reads render's --size, WIDTHxHEIGHT: two whole decimal numbers joined by "x" or "X", nothing
// else (no blanks, no signs, no "$" of hexadecimal), each at least `least`. kOk, or kUsage
// when the text is not that (reported).
int ReadPictureSize(const std::string& text, std::int32_t least, const Io& io, std::int32_t& width,
                    std::int32_t& height);

// The commands, each given the arguments after its name.
int Check(const std::vector<std::string>& args, const Io& io);
int Expand(const std::vector<std::string>& args, const Io& io);
int Render(const std::vector<std::string>& args, const Io& io);

}  // namespace ramiflor::cli
