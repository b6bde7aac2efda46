#include <gtest/gtest.h>

#include <ostream>

#include "engine/LSystem.h"

namespace ramiflor {

// Failures name the code and its message instead of the enum's bytes.
void PrintTo(TLSystemErrorCode code, std::ostream* os) {
  *os << static_cast<int>(code) << " (" << TLSystem::MessageOfCode(code) << ")";
}

namespace {

using Code = TLSystemErrorCode;

TLSystem Compiled(const StringList& lines) {
  TLSystem e;
  e.SetLSystemText(lines);
  return e;
}

TEST(Compile, KochBlockCompilesIntoItsParts) {
  TLSystem e = Compiled({"Koch {", "Dirs = 6", "Axiom F", "F = F+F--F+F", "}"});
  EXPECT_TRUE(e.CheckSyntax());
  EXPECT_EQ(e.LSystemError(), Code::NoError);
  EXPECT_EQ(e.ErrorMessage(), "No error");
  EXPECT_EQ(e.LSystemName(), "Koch");
  EXPECT_EQ(e.NrOfDirections(), 6);
  EXPECT_EQ(e.Axiom(), "F");
  EXPECT_EQ(e.Rules(), StringList{"F = F+F--F+F"});
}

TEST(Compile, ReadsFractIntStyleBlocksWithCommentsAndKeywordsInAnyCase) {
  TLSystem e = Compiled({"  Dragon { ; Adrian Mariano", "; from Mandelbrot", "  angle=8",
                         "  axiom FX", "  F=", "  y=+FX--FY+ ; second", "  x=-FX++FY-", "   # note",
                         "  }", "garbage after the block"});
  ASSERT_TRUE(e.CheckSyntax()) << e.ErrorMessage();
  EXPECT_EQ(e.LSystemName(), "Dragon");
  EXPECT_EQ(e.NrOfDirections(), 8);
  EXPECT_EQ(e.Axiom(), "FX");
  EXPECT_EQ(e.Predecessors(), "Fyx");
  EXPECT_EQ(e.Rules(), (StringList{"F = ", "y = +FX--FY+", "x = -FX++FY-"}));
}

TEST(Compile, RulesSpreadOverLinesAndBracesInsideSuccessors) {
  TLSystem e = Compiled({"{", "Dirs 4", "Axiom X", "F = F+F", "-F", "", "X = {F}", "}"});
  ASSERT_TRUE(e.CheckSyntax()) << e.ErrorMessage();
  EXPECT_EQ(e.LSystemName(), "Unnamed");
  EXPECT_EQ(e.Successors(), (StringList{"F+F-F", "{F}"}));

  // The same predecessor twice keeps both rules.
  TLSystem twice = Compiled({"T {", "Dirs 4", "Axiom F", "F=FF", "F=F+F", "}"});
  EXPECT_EQ(twice.Rules(), (StringList{"F = FF", "F = F+F"}));
}

TEST(Compile, DirectionsDeclarationsInEverySpelling) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"Angle 6", 6},  {"ANGLE=6", 6},  {"dirs = 6", 6},        {"Dirs6", 6},
      {"Dirs $C", 12}, {"Dirs -3", -3}, {"Dirs $FFFFFFFF", -1},
  };
  for (const auto& [line, dirs] : cases) {
    TLSystem e = Compiled({"T {", line, "Axiom F", "}"});
    EXPECT_TRUE(e.CheckSyntax()) << line << ": " << e.ErrorMessage();
    EXPECT_EQ(e.NrOfDirections(), dirs) << line;
  }
  // A keyword glued to more letters is still the keyword; "=" must follow it directly.
  TLSystem glued = Compiled({"T {", "DIRSX=6", "Axiom F", "}"});
  EXPECT_EQ(glued.LSystemError(), Code::DirsSyntax);
}

struct ErrorCase {
  StringList lines;
  TLSystemErrorCode code;
  std::int32_t line;
  const char* message;
};

TEST(Compile, ReportsTheFirstErrorWithItsLineAndMessage) {
  const ErrorCase cases[] = {
      {{}, Code::MissingOpenBrace, 0, "Error in line number 0 : Missing \"{\""},
      {{"Koch {}", "Dirs 4", "Axiom F", "}"},
       Code::SyntaxError,
       1,
       "Error in line number 1 : Syntax Error"},
      {{"T {", "Dirs 6 7", "Axiom F", "}"},
       Code::DirsNotNumeric,
       2,
       "Error in line number 2 : Number of directions not a numeric value"},
      {{"T {", "Dirs", "Axiom F", "}"}, Code::DirsNotNumeric, 2, nullptr},
      {{"T {", "Dirs x=6", "Axiom F", "}"},
       Code::DirsSyntax,
       2,
       "Error in line number 2 : Syntax error in Dirs declaration"},
      {{"T {", "Dirs = = 6", "Axiom F", "}"},
       Code::UnexpectedEquals,
       2,
       "Error in line number 2 : Unexpected \"=\""},
      {{"T {", "Dirs 4", "Angle 4", "}"},
       Code::DuplicateDirs,
       3,
       "Error in line number 3 : Duplicate \"Dirs\""},
      {{"T {", "Dirs 4", "Axiom", "}"},
       Code::EmptyAxiom,
       3,
       "Error in line number 3 : Empty axiom"},
      {{"T {", "Dirs 4", "Axiom =", "}"}, Code::EmptyAxiom, 3, nullptr},
      {{"T {", "Dirs 4", "Axiom F }", "}"},
       Code::UnexpectedCloseBrace,
       3,
       "Error in line number 3 : Unexpected \"}\" - neither in rule nor on a line by itself"},
      {{"T {", "Dirs 4", "Axiom F{", "}"},
       Code::DuplicateOpenBrace,
       3,
       "Error in line number 3 : Duplicate \"{\""},
      {{"T {", "Dirs 4", "Axiom x=F", "}"},
       Code::AxiomSyntax,
       3,
       "Error in line number 3 : Syntax error in axiom declaration"},
      {{"T {", "Dirs 4", "Axiom = F=", "}"}, Code::UnexpectedEquals, 3, nullptr},
      {{"T {", "Dirs 4", "Axiom F", "Axiom G", "}"},
       Code::DuplicateAxiom,
       4,
       "Error in line number 4 : Duplicate \"Axiom\""},
      {{"T {", "Dirs 4", "Axiom F", "FF = F", "}"},
       Code::RuleSyntax,
       4,
       "Error in line number 4 : Syntax error in rule declaration"},
      {{"T {", "Dirs 4", "Axiom F", "= F", "}"}, Code::RuleSyntax, 4, nullptr},
      {{"T {", "Dirs 4", "Axiom F", "F = F = F", "}"}, Code::UnexpectedEquals, 4, nullptr},
      {{"T {", "Dirs 4", "Axiom F", "X", "}"}, Code::SyntaxError, 4, nullptr},
      {{"", "; comment", "Koch", "T {", "}"},
       Code::OpenBraceExpected,
       3,
       "Error in line number 3 : \"{\" expected"},
      {{"T {", "Axiom F", "}"}, Code::MissingDirs, 3, "Error in line number 3 : Missing \"Dirs\""},
      {{"T {", "Dirs 4", "", "}"},
       Code::MissingAxiom,
       4,
       "Error in line number 4 : Missing \"Axiom\""},
      // Only a line of its own closes: here "}" is part of the successor.
      {{"T {", "Dirs 4", "Axiom F", "F = F }"},
       Code::MissingCloseBrace,
       4,
       "Error in line number 4 : Missing \"}\""},
      // A "}" line before the "{" line ends the reading; faults after it go unreported.
      {{"}", "T {", "junk"}, Code::MissingOpenBrace, 3, nullptr},
  };
  for (const auto& c : cases) {
    TLSystem e = Compiled(c.lines);
    const std::string where = c.lines.empty() ? "<empty>" : c.lines[std::max(0, c.line - 1)];
    EXPECT_FALSE(e.CheckSyntax()) << where;
    EXPECT_EQ(e.LSystemError(), c.code) << where;
    EXPECT_EQ(e.ErrorLine(), c.line) << where;
    if (c.message) {
      EXPECT_EQ(e.ErrorMessage(), c.message) << where;
    }
  }
  // The one code no text raises keeps its message; values beyond the codes have none.
  EXPECT_STREQ(TLSystem::MessageOfCode(Code::DuplicateCloseBrace), "Duplicate \"}\"");
  EXPECT_STREQ(TLSystem::MessageOfCode(static_cast<Code>(20)), "Unknown error");
  EXPECT_STREQ(TLSystem::MessageOfCode(static_cast<Code>(-1)), "Unknown error");
}

TEST(Compile, LinesAfterTheClosingLineAreNeverRead) {
  TLSystem e = Compiled({"T {", "Dirs 4", "Axiom F", "}", "Dirs = nonsense", "X"});
  EXPECT_TRUE(e.CheckSyntax()) << e.ErrorMessage();
}

TEST(Compile, EveryCompileStartsAfreshButKeepsTheDirections) {
  TLSystem e = Compiled({"A {", "Dirs 5", "Axiom FX", "F=FF", "}"});
  ASSERT_TRUE(e.CheckSyntax());
  e.SetLSystemText({"B {", "Axiom G", "}"});
  EXPECT_EQ(e.LSystemError(), Code::MissingDirs);
  EXPECT_EQ(e.LSystemName(), "B");
  EXPECT_EQ(e.Axiom(), "G");
  EXPECT_TRUE(e.Rules().empty());
  EXPECT_EQ(e.NrOfDirections(), 5);  // not reset until a directions declaration is read
  EXPECT_EQ(e.ErrorMessage(), "Error in line number 3 : Missing \"Dirs\"");
}

TEST(Compile, SurvivesHostileBytes) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  TLSystem e = Compiled({all, "T {" + all, "Dirs 4", "Axiom " + all, all, "}", all});
  EXPECT_FALSE(e.CheckSyntax());
  const std::string longLine(5 * 1024 * 1024, 'F');
  TLSystem big = Compiled({"T {", "Dirs 4", "Axiom " + longLine, "F=" + longLine, "}"});
  EXPECT_TRUE(big.CheckSyntax());
  EXPECT_EQ(big.Axiom().size(), longLine.size());
}

}  // namespace
}  // namespace ramiflor
