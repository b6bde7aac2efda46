// Every L-system of the FractInt documents in tests/data, read, expanded and drawn by FractInt's
// rules, against the numbers of tests/tools/fractint_reference.py: a separate, plain reading
// of the same rules (its table is tests/data/fractint/expected.tsv).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/LSystem.h"
#include "model/LSystemUtils.h"
#include "system/Files.h"
#include "turtle/Turtle.h"

namespace ramiflor {
namespace {

namespace fs = std::filesystem;

class CountingCanvas final : public TCanvas {
 public:
  int Width() const override { return 1024; }
  int Height() const override { return 768; }
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void FillWhite() override {}
};

struct Expected {
  std::string file, name;
  int occurrence = 0;  // among the blocks of that name in the file
  int iterations = 0;
  std::size_t length = 0;
  long long segments = 0;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool ok = false;
};

std::vector<Expected> ReadExpectations() {
  std::ifstream in(fs::path(RAMIFLOR_TEST_DATA_DIR) / "fractint" / "expected.tsv");
  std::vector<Expected> rows;
  std::map<std::pair<std::string, std::string>, int> seen;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream cut(line);
    for (std::string cell; std::getline(cut, cell, '\t');) cells.push_back(cell);
    cells.resize(11);
    Expected e;
    e.file = cells[0];
    e.name = cells[2];
    e.occurrence = seen[{e.file, e.name}]++;
    e.ok = cells[10] == "ok";
    if (e.ok) {
      e.iterations = std::stoi(cells[3]);
      e.length = std::stoull(cells[4]);
      e.segments = std::stoll(cells[5]);
      e.minX = std::stod(cells[6]);
      e.maxX = std::stod(cells[7]);
      e.minY = std::stod(cells[8]);
      e.maxY = std::stod(cells[9]);
    }
    rows.push_back(e);
  }
  return rows;
}

// The blocks of a document as the document window cuts them, by name.
std::multimap<std::string, TBlock> BlocksOf(const std::string& file) {
  const system::TResult<std::string> text = system::ReadFileBytes(
      (fs::path(RAMIFLOR_TEST_DATA_DIR) / "fractint" / file).string(), 1 << 20);
  EXPECT_TRUE(text) << text.Error();
  TBlockList blocks;
  StringList names, errors;
  ScanBlocks(SplitLines(text ? text.value() : std::string()), blocks, names, DefaultTabSize, 0,
             errors);
  std::multimap<std::string, TBlock> byName;
  for (std::size_t k = 0; k < blocks.size(); ++k) byName.emplace(names[k], blocks[k]);
  return byName;
}

TEST(FractIntDocuments, EveryLSystemDrawsTheSegmentsAndExtentsOfFractIntsRules) {
  const std::vector<Expected> rows = ReadExpectations();
  ASSERT_GT(rows.size(), 800u);
  std::map<std::string, std::multimap<std::string, TBlock>> documents;
  int drawn = 0;
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.file + ": " + e.name);
    if (!documents.count(e.file)) documents[e.file] = BlocksOf(e.file);
    auto [first, last] = documents[e.file].equal_range(e.name);
    ASSERT_LT(e.occurrence, std::distance(first, last)) << "no such block";
    std::advance(first, e.occurrence);

    TLSystem engine;
    engine.SetDialect(TDialect::FractInt);
    engine.SetLSystemText(first->second);
    ASSERT_EQ(engine.CheckSyntax(), e.ok) << engine.ErrorMessage();
    if (!e.ok) continue;
    engine.SetNumberOfIterations(static_cast<std::uint8_t>(e.iterations));
    engine.Expand();
    ASSERT_EQ(engine.ExpandedString().size(), e.length);

    CountingCanvas canvas;
    TTurtle turtle(&canvas);
    turtle.SetDialect(TDialect::FractInt);
    turtle.SetNrOfDirections(static_cast<DirCount>(engine.NrOfDirections()));
    turtle.SetCommandString(std::string(engine.ExpandedString()));
    turtle.Measure();
    turtle.Draw();
    ASSERT_FALSE(turtle.TurtleError()) << turtle.StatusText();
    EXPECT_EQ(turtle.LinesDrawn(), e.segments);
    // A path that stays on one line gets one step of height (or width) for the fitting.
    const double tolerance = 2e-6 * std::max(1.0, e.maxX - e.minX + e.maxY - e.minY);
    EXPECT_NEAR(turtle.MinX(), e.minX, tolerance);
    EXPECT_NEAR(turtle.MaxX(), e.maxX == e.minX ? e.minX + 1 : e.maxX, tolerance);
    EXPECT_NEAR(turtle.MinY(), e.minY, tolerance);
    EXPECT_NEAR(turtle.MaxY(), e.maxY == e.minY ? e.minY + 1 : e.maxY, tolerance);
    if (e.segments > 0) ++drawn;
  }
  // Nearly all of them drew a blank picture under the native rules.
  EXPECT_GT(drawn, 800);
}

}  // namespace
}  // namespace ramiflor
