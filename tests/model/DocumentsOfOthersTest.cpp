// Real FractInt and lparser documents written by other people (tests/data, sources in
// tests/data/SOURCES.md), cut into blocks and compiled the way the editor and
// "ramiflor-cli check" do it. Each file keeps its own list of names and verdicts, so a
// change in how one kind of document is read shows up with the file and block it hits.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/LSystem.h"
#include "model/LSystemUtils.h"

namespace ramiflor {

void PrintTo(TLSystemErrorCode code, std::ostream* os) {
  *os << static_cast<int>(code) << " (" << TLSystem::MessageOfCode(code) << ")";
}

namespace {

namespace fs = std::filesystem;
using Code = TLSystemErrorCode;

fs::path DataDir() { return RAMIFLOR_TEST_DATA_DIR; }

std::string ReadBytes(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// What one block of a document comes to: the name the L-system list shows and the
// compiler's verdict. A block that compiles carries its number of directions, a block
// that fails its error code and line.
struct Verdict {
  std::string name;
  Code code = Code::NoError;
  std::int32_t lineOrDirections = 0;
};
Verdict Compiles(std::string name, std::int32_t directions) {
  return {std::move(name), Code::NoError, directions};
}
Verdict Fails(std::string name, Code code, std::int32_t line) {
  return {std::move(name), code, line};
}

struct Document {
  const char* file;
  std::vector<Verdict> blocks;
  std::size_t messages;     // what the scan reported about text outside the blocks
  const char* lastMessage;  // the last of them, or "" when there are none
};

const Document kDocuments[] = {
    {"fractint/penrose.l",
     // A nameless prose block opens the file.
     {Fails("Unnamed", Code::SyntaxError, 1), Compiles("Penrose1", 10), Compiles("Losanges", 10),
      Compiles("PentaColor", 20), Compiles("Penta", 20), Compiles("Kites&Darts", 10),
      Compiles("Kites&Darts2", 10), Compiles("Kites&Darts3", 10), Compiles("Kites&DartsColor", 10),
      Compiles("AmmannPolyColor", 10), Compiles("AmmannPoly", 10),
      Compiles("Stars&PentasColor", 20), Compiles("Stars&Pentas1", 20),
      Compiles("Stars&Pentas2", 10)},
     0,
     ""},
    {"fractint/rouse.l",
     // "angle 6 {" opens Hextarb a second time: the value is not a number.
     {Compiles("Hextar", 6), Fails("Hextarb", Code::DirsNotNumeric, 2), Compiles("HexGasket", 6),
      Compiles("AntiKochCurve101", 6), Compiles("AntiKochStar", 6)},
     0,
     ""},
    {"fractint/alex.l",  // CRLF, tabs, no line end after the last "}"
     {Compiles("pdec", 4), Compiles("pdecColour", 4)},
     0,
     ""},
    {"fractint/a.l",  // CRLF, indented names and braces
     {Compiles("Weed", 50), Compiles("Alien", 11), Compiles("Trigrid1", 6), Compiles("Grid", 4),
      Compiles("Hex", 6), Compiles("Isocepent", 10), Compiles("Terdragon", 3),
      Compiles("Dekking", 4), Compiles("Pentive3", 10), Compiles("Cross", 4),
      Compiles("SierpinskiCarpet", 4), Compiles("Pentigree", 5), Compiles("Xmastree", 10)},
     0,
     ""},
    {"fractint/jbartrol.l",  // Latin-1 bytes in comments, "PT1    {;"
     {Compiles("PT1", 8),   Compiles("PT2", 12),  Compiles("PT3", 12),  Compiles("PT4", 3),
      Compiles("PT5", 3),   Compiles("PT6", 3),   Compiles("PT7", 3),   Compiles("PT8", 3),
      Compiles("PT9", 12),  Compiles("PT10", 3),  Compiles("PT11", 12), Compiles("PT12", 12),
      Compiles("PT13", 12), Compiles("PT14", 12), Compiles("PT15", 12), Compiles("PT16", 3),
      Compiles("ROT1", 4),  Compiles("ROT2", 5),  Compiles("ROT3", 30), Compiles("ROT4", 3),
      Compiles("ROT5", 3),  Compiles("ROT6", 3)},
     0,
     ""},
    // lparser documents hold no braced blocks: all of their text ends up in one bad block.
    {"lparser/fractint.ls",
     {Fails("Bad Lsystem", Code::OpenBraceExpected, 3)},
     10,
     "Error loading Bad Lsystem: Missing opening brace"},
    {"lparser/lparser5-fern.ls",  // CRLF; its polygon "{" opens a block that never closes
     {Fails("rule L = [~(15)", Code::OpenBraceExpected, 3)},
     33,
     "Error loading rule L = [~(15): Missing closing brace"},
    {"lparser/cees-koch.ls",  // CP437 box drawing in the header
     {Fails("l=", Code::OpenBraceExpected, 11)},
     18,
     "Error loading l=: Missing closing brace"},
};

TEST(DocumentsOfOthers, EveryBlockKeepsItsNameAndVerdict) {
  for (const auto& doc : kDocuments) {
    SCOPED_TRACE(doc.file);
    const fs::path path = DataDir() / doc.file;
    ASSERT_TRUE(fs::is_regular_file(path)) << path;

    TBlockList blocks;
    StringList names, messages;
    ScanBlocks(SplitLines(ReadBytes(path)), blocks, names, DefaultTabSize, 0, messages);

    StringList expectedNames;
    for (const auto& v : doc.blocks) expectedNames.push_back(v.name);
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(messages.size(), doc.messages);
    EXPECT_EQ(messages.empty() ? std::string() : messages.back(), doc.lastMessage);
    ASSERT_EQ(blocks.size(), doc.blocks.size());

    TLSystem engine;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      const Verdict& want = doc.blocks[k];
      SCOPED_TRACE(want.name);
      engine.SetLSystemText(blocks[k]);
      EXPECT_EQ(engine.CheckSyntax(), want.code == Code::NoError) << engine.ErrorMessage();
      EXPECT_EQ(engine.LSystemError(), want.code);
      if (want.code == Code::NoError) {
        EXPECT_EQ(engine.LSystemName(), want.name);
        EXPECT_EQ(engine.NrOfDirections(), want.lineOrDirections);
        EXPECT_FALSE(engine.Axiom().empty());
        EXPECT_EQ(engine.Predecessors().size(), engine.Successors().size());
      } else {
        EXPECT_EQ(engine.ErrorLine(), want.lineOrDirections);
      }
    }
  }
}

}  // namespace
}  // namespace ramiflor
