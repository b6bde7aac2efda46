// ramiflor-cli and the FractInt dialect: chosen by the document's kind or by --dialect, and
// pictures in colour with --colors. Expectations are worked out by hand from FractInt's rules.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "support/ScratchDir.h"

namespace ramiflor {
namespace {

namespace fs = std::filesystem;

class DialectTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) const {
    return scratch_.Write(name, text);
  }
  std::string Path(const std::string& name) const { return scratch_.Path(name); }
  test::ScratchDir scratch_{"ramiflor-dialect-test"};
};

// Lowercase "f" draws in FractInt's dialect and only moves in the native one; "g" moves and
// "@2" doubles the step in FractInt's, and mean nothing in the native one.
const char* const kSteps = "Steps { ; f draws, g moves\n  Angle 4\n  Axiom ffg@2f\n}\n";

TEST_F(DialectTest, TheDocumentsKindChoosesTheDialectAndDialectOverridesIt) {
  const std::string l = Write("steps.l", kSteps), lin = Write("steps.lin", kSteps);
  struct Case {
    std::vector<std::string> args;
    const char* lines;
    const char* maxX;
  };
  const Case cases[] = {
      {{l}, "lines: 3", "MaxX: 5"},
      {{l, "--dialect", "native"}, "lines: 0", "MaxX: 3"},
      {{lin}, "lines: 0", "MaxX: 3"},
      {{lin, "--dialect", "fractint"}, "lines: 3", "MaxX: 5"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"render"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    for (const char* more : {"--index", "0", "-o", "", "--stats"}) args.push_back(more);
    args[args.size() - 2] = Path("steps.png");
    SCOPED_TRACE(args[1] + (c.args.size() > 1 ? " " + c.args[2] : ""));
    const auto r = test::RunCli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::string(c.lines) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string(c.maxX) + "\n"), std::string::npos) << r.out;
  }
}

TEST_F(DialectTest, ExpandJoinsRulesAndFindsNamesWithoutCase) {
  const std::string text = "Joined {\n angle 4\n axiom FX\n X=ab\n x=c\n}\n";
  const std::string l = Write("joined.l", text);
  EXPECT_EQ(test::RunCli({"expand", l, "--lsystem", "JOINED"}).out, "fabc\n");
  // Standard input is a native document unless told otherwise.
  EXPECT_EQ(test::RunCli({"expand", "-", "--index", "0"}, text).out, "Fab\n");
  EXPECT_EQ(test::RunCli({"expand", "-", "--index", "0", "--dialect", "fractint"}, text).out,
            "fabc\n");
  const auto native = test::RunCli({"expand", "-", "--lsystem", "JOINED"}, text);
  EXPECT_EQ(native.status, 2);
  EXPECT_NE(native.err.find("no L-system named \"JOINED\""), std::string::npos) << native.err;
  // FractInt's "F" is "f".
  const auto stats = test::RunCli({"expand", l, "--index", "0", "--stats"});
  EXPECT_NE(stats.out.find("F: 1\n"), std::string::npos) << stats.out;
}

// expand --stats works its figures out from the counts the expansion carries; counting the
// string that plain expand prints must give the same, on every L-system of real documents, in
// the dialect of each, with iterations that run into the limit and numbers FractInt keeps.
TEST(ExpandStats, AgreeWithTheExpandedStringOnEveryRealDocument) {
  // Rules with arrows, chosen by chance among three: strings whose counts are not carried.
  test::ScratchDir scratch{"ramiflor-stats-test"};
  const std::string arrows = scratch.Write(
      "arrows.lin",
      "Chance {\n Dirs 16\n Axiom F\n F -> F[+F]F[-F]F : 0.33\n F -> F[+F]F : 0.33\n"
      " F -> F[-F]F : 0.34\n}\nArrow {\n Dirs 16\n Axiom X\n X -> F[+X]F[-X]+X\n F -> FF\n}\n");
  std::vector<fs::path> files{fs::path(RAMIFLOR_EXAMPLES_DIR) / "classics.lin",
                              fs::path(RAMIFLOR_EXAMPLES_DIR) / "classics.l", arrows};
  for (const char* folder : {"fractint", "lparser"})
    for (const auto& entry : fs::directory_iterator(fs::path(RAMIFLOR_TEST_DATA_DIR) / folder))
      if (entry.path().extension() != ".tsv") files.push_back(entry.path());
  std::size_t compared = 0, cut = 0;
  // Compares block k of the file; false when the file has no block k.
  const auto compare = [&](const fs::path& file, int k, const char* iterations) {
    std::vector<std::string> args{"expand",          file.string(),  "--index",
                                  std::to_string(k), "--iterations", iterations,
                                  "--max-expansion", "60000"};
    const auto plain = test::RunCli(args);
    args.push_back("--stats");
    const auto stats = test::RunCli(args);
    SCOPED_TRACE(file.filename().string() + " --index " + args[3] + " --iterations " + iterations);
    EXPECT_EQ(stats.status, plain.status) << stats.err;
    if (plain.status != 0) return plain.status != 2;  // 1: a block that does not compile
    const std::string s = plain.out.substr(0, plain.out.size() - 1);  // without its "\n"
    const bool fractInt = file.extension() == ".l";
    const auto f =
        std::count(s.begin(), s.end(), 'F') + (fractInt ? std::count(s.begin(), s.end(), 'f') : 0);
    EXPECT_NE(stats.out.find("\nlength: " + std::to_string(s.size()) + "\n"), std::string::npos)
        << stats.out;
    EXPECT_NE(stats.out.find("\nF: " + std::to_string(f) + "\n"), std::string::npos) << stats.out;
    ++compared;
    cut += stats.out.find("overflowed: yes") != std::string::npos;
    return true;
  };
  for (const fs::path& file : files)
    for (int k = 0; compare(file, k, "1") && compare(file, k, "7"); ++k) {
    }
  // horizons.l alone holds 555 L-systems; many run into the limit at 7 iterations.
  EXPECT_GT(compared, 1500u);
  EXPECT_GT(cut, 300u);
}

TEST_F(DialectTest, CheckNamesRulesLeftOutBeforeTheVerdict) {
  const std::string l = Write("snow.l", "Snow {\n angle 6\n axiom f\n f=f-f++f-f\n <=[c12]\n}\n");
  auto r = test::RunCli({"check", l});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Warning: Rule for the command \"<\" in line number 5 left out\n"
            "Snow compiles\n");
  r = test::RunCli({"check", l, "--dialect", "native"});
  EXPECT_EQ(r.out, "Snow compiles\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", l, "--dialect", "lparser"},
        std::vector<std::string>{"expand", l, "--index", "0", "--dialect", "FRACTINT"},
        std::vector<std::string>{"check", l, "--dialect"}}) {
    r = test::RunCli(args);
    EXPECT_EQ(r.status, 2) << args.back();
  }
}

TEST_F(DialectTest, ColoursComeFromTheMapAndTheColourCommands) {
  // Four segments to the right in colour 4, then four down in the starting colour 15.
  const std::string l = Write("corner.l", "Corner {\n angle 4\n axiom c4ffff c15-ffff\n}\n");
  const std::string png = Path("corner.png");
  auto r = test::RunCli(
      {"render", l, "--index", "0", "--size", "100x100", "--colors", "vga", "-o", png});
  ASSERT_EQ(r.status, 0) << r.err;
  QImage image(QString::fromStdString(png));
  ASSERT_FALSE(image.isNull());
  // The fitted path: 4 x 4 steps, 24.25 pixels each; the line along the top in VGA's red
  // (entry 4: 42 of 63 scaled to 170), the one down the right side in white (entry 15), the
  // rest VGA's black background (entry 0).
  EXPECT_EQ(image.pixelColor(40, 0), QColor(170, 0, 0));
  EXPECT_EQ(image.pixelColor(97, 40), QColor(255, 255, 255));
  EXPECT_EQ(image.pixelColor(40, 40), QColor(0, 0, 0));

  // A map of two entries: a blue background; the other entries, 4 and 15 among them, black.
  const std::string map = Write("two.map", "0 0 255 blue\n255 255 0\n");
  r = test::RunCli({"render", l, "--index", "0", "--size", "100x100", "--colors", map, "-o", png});
  ASSERT_EQ(r.status, 0) << r.err;
  image.load(QString::fromStdString(png));
  EXPECT_EQ(image.pixelColor(40, 40), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(40, 0), QColor(0, 0, 0));

  // The SVG strokes each run in its colour.
  const std::string svg = Path("corner.svg");
  r = test::RunCli(
      {"render", l, "--index", "0", "--size", "100x100", "--colors", "vga", "-o", svg});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(svg);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("#aa0000"), std::string::npos) << text;
  EXPECT_NE(text.find("#ffffff"), std::string::npos) << text;

  // A map that cannot be read is a usage error, and nothing is written.
  fs::remove(png);
  const std::string bad = Write("bad.map", "0 0 300\n");
  for (const std::string& colors : {bad, Path("missing.map")}) {
    r = test::RunCli({"render", l, "--index", "0", "--colors", colors, "-o", png});
    EXPECT_EQ(r.status, 2) << colors;
    EXPECT_NE(r.err.find("--colors"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(png));
  }
}

}  // namespace
}  // namespace ramiflor
