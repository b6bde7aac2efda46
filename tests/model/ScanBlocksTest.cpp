#include <gtest/gtest.h>

#include "model/LSystemUtils.h"

namespace ramiflor {
namespace {

struct Scan {
  TBlockList blocks;
  StringList names;
  StringList errors;
  int selected = -2;
};

Scan ScanOf(const StringList& lines, int preferred = 0, StringList names = {}) {
  Scan s;
  s.names = std::move(names);
  s.selected = ScanBlocks(lines, s.blocks, s.names, DefaultTabSize, preferred, s.errors);
  EXPECT_EQ(s.blocks.size(), s.names.size());
  return s;
}

TEST(ScanBlocks, CutsADocumentIntoNamedBlocks) {
  const Scan s = ScanOf({"; my plants", "Koch {", "Dirs 6", "", "Axiom F", "};Koch", "   ",
                         "\t; between", "Bush { ; comment", "Dirs 8", "\t}"});
  EXPECT_EQ(s.names, (StringList{"Koch", "Bush"}));
  ASSERT_EQ(s.blocks.size(), 2u);
  // Every line is kept as it stands. Comments before a header belong to its block; blank
  // lines straight after a closing line end that block; a tab-indented "}" closes.
  EXPECT_EQ(s.blocks[0],
            (StringList{"; my plants", "Koch {", "Dirs 6", "", "Axiom F", "};Koch", "   "}));
  EXPECT_EQ(s.blocks[1], (StringList{"\t; between", "Bush { ; comment", "Dirs 8", "\t}"}));
  EXPECT_TRUE(s.errors.empty());
  EXPECT_EQ(s.selected, 0);
  EXPECT_EQ(JoinBlocks(s.blocks).size(), 11u);
}

// Blank lines are nobody's error: after the last block they end it, before any text they
// begin the first block, and a document of blank lines alone holds no block.
TEST(ScanBlocks, BlankLinesMakeNoBadLsystem) {
  const Scan tail = ScanOf({"", "A {", "}", "", "  ", "\t"});
  EXPECT_EQ(tail.names, StringList{"A"});
  EXPECT_EQ(tail.blocks[0], (StringList{"", "A {", "}", "", "  ", "\t"}));
  EXPECT_TRUE(tail.errors.empty());

  const Scan between = ScanOf({"A {", "}", "", "; B next", "", "B {", "}"});
  EXPECT_EQ(between.blocks, (TBlockList{{"A {", "}", ""}, {"; B next", "", "B {", "}"}}));

  const Scan blank = ScanOf({"", " ", "\t"});
  EXPECT_TRUE(blank.blocks.empty());
  EXPECT_TRUE(blank.errors.empty());
  EXPECT_EQ(blank.selected, -1);
}

TEST(ScanBlocks, NamesHeadersAndKeepsSecondBracesInsideBlocks) {
  const Scan s = ScanOf({"{", "Dirs 4", "}", "Hextarb { angle 6 {", "}", "  X { F }", "}"});
  EXPECT_EQ(s.names, (StringList{"Unnamed", "Hextarb", "X"}));
  EXPECT_TRUE(s.errors.empty());
}

TEST(ScanBlocks, StrayLinesMakeABadLsystemThatIsSelected) {
  const Scan s = ScanOf({"A {", "}", "stray one", "stray two", "}", "B {", "}"}, 0);
  EXPECT_EQ(s.names, (StringList{"A", "Bad Lsystem", "B"}));
  EXPECT_EQ(s.errors, (StringList{"Missing opening brace (\"{\") : \"stray one",
                                  "Not in Lsystem : stray two", "Not in Lsystem : }"}));
  EXPECT_EQ(s.selected, 1);
}

TEST(ScanBlocks, AClosingLineAfterOnlyCommentsStillGetsAnEntry) {
  const Scan s = ScanOf({"A {", "}", "; just a comment", "}", "}"});
  EXPECT_EQ(s.names, (StringList{"A", "Bad Lsystem", "Bad Lsystem"}));
  EXPECT_EQ(s.errors, (StringList{"Missing opening brace (\"{\") : \"}",
                                  "Missing opening brace (\"{\") : \"}"}));
  EXPECT_EQ(s.selected, 2);
}

TEST(ScanBlocks, UnclosedLastBlockIsKeptAndSelected) {
  const Scan s = ScanOf({"A {", "}", "Open {", "Dirs 4"}, 0);
  EXPECT_EQ(s.names, (StringList{"A", "Open"}));
  EXPECT_EQ(s.errors, StringList{"Error loading Open: Missing closing brace"});
  EXPECT_EQ(s.blocks.back(), (StringList{"Open {", "Dirs 4"}));
  EXPECT_EQ(s.selected, 1);
}

TEST(ScanBlocks, TrailingLinesBecomeABadLsystem) {
  const Scan s = ScanOf({"A {", "}", "; the end"});
  EXPECT_EQ(s.names, (StringList{"A", "Bad Lsystem"}));
  EXPECT_EQ(s.errors, StringList{"Error loading Bad Lsystem: Missing opening brace"});
  EXPECT_EQ(s.selected, 1);

  // An lparser file has no braces at all: one "Bad Lsystem" holding every line.
  const Scan ls = ScanOf({"# lparser", "12", "20", "100", "#", "X", "X=F[+X]"});
  EXPECT_EQ(ls.names, StringList{"Bad Lsystem"});
  EXPECT_EQ(ls.blocks[0].size(), 7u);
  EXPECT_EQ(ls.errors.front(), "Missing opening brace (\"{\") : \"# lparser");
  EXPECT_EQ(ls.errors.back(), "Error loading Bad Lsystem: Missing opening brace");
}

TEST(ScanBlocks, PreferredIndexIsBroughtIntoRangeAndEmptyDocumentsSelectNothing) {
  const StringList doc{"A {", "}", "B {", "}", "C {", "}"};
  EXPECT_EQ(ScanOf(doc, 1).selected, 1);
  EXPECT_EQ(ScanOf(doc, 7).selected, 2);
  EXPECT_EQ(ScanOf(doc, -4).selected, 0);
  EXPECT_EQ(ScanOf({}, 0).selected, -1);
  EXPECT_EQ(ScanOf({"", "", ""}, 0).selected, -1);
}

TEST(ScanBlocks, BringsAnExistingNamesListIntoStep) {
  // A commit rescans with the list box's current entries: extra entries go, changed ones
  // are replaced, missing ones appended.
  const Scan fewer = ScanOf({"A {", "}", "B2 {", "}"}, 1, {"A", "B", "C", "D"});
  EXPECT_EQ(fewer.names, (StringList{"A", "B2"}));
  const Scan more = ScanOf({"A {", "}", "B {", "}", "New {", "}"}, 0, {"A"});
  EXPECT_EQ(more.names, (StringList{"A", "B", "New"}));
}

TEST(ScanBlocks, ListsStayParallelWhateverTheText) {
  // Every combination of a few awkward lines, three lines long.
  const StringList pieces{"{", "}", "x", ";c", "a { b }", "\t}", " ", "};x", "n {"};
  for (const auto& a : pieces)
    for (const auto& b : pieces)
      for (const auto& c : pieces) {
        const Scan s = ScanOf({a, b, c}, 0);
        // Every line is in a block, unless all were blank.
        const bool blank = Trim(a).empty() && Trim(b).empty() && Trim(c).empty();
        EXPECT_EQ(JoinBlocks(s.blocks).size(), blank ? 0u : 3u);
        if (!s.names.empty()) {
          EXPECT_LT(s.selected, static_cast<int>(s.names.size()));
        }
      }
}

}  // namespace
}  // namespace ramiflor
