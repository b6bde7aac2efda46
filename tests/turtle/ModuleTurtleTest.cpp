// The turtle on the strings of parametric rules, command by command: where it ends up, how
// many lines it draws and in which colour and width, worked out by hand. Direction 0 points
// along +x, y downwards, so a turn to the left (+) of 90 degrees from there heads along -y.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "turtle/Turtle.h"
#include "turtle/TurtleTestSupport.h"

namespace ramiflor {
namespace {

// Records the colour and the width of every line.
class StyleCanvas final : public TCanvas {
 public:
  struct Line {
    int colour;
    double width;
    bool operator==(const Line&) const = default;
  };
  int Width() const override { return 400; }
  int Height() const override { return 300; }
  void MoveTo(int, int) override {}
  void LineTo(int, int) override { lines.push_back({colour, width}); }
  void FillWhite() override {}
  void SetPenColor(std::uint8_t index) override { colour = index; }
  void SetPenWidth(double pixels) override { width = pixels; }
  std::vector<Line> lines;
  int colour = -1;
  double width = -1;
};

struct Walk {
  double endX, endY;
  long long lines;
  double scale;  // pixels a step of the drawing
};

Walk Walked(const std::string& commands, int n, StyleCanvas* canvas = nullptr) {
  StyleCanvas own;
  TTurtle t(canvas ? canvas : &own);
  t.SetModules(true);
  t.SetNrOfDirections(static_cast<DirCount>(n));
  t.SetCommandString(commands);
  t.Measure();
  EXPECT_FALSE(t.TurtleError()) << t.StatusText();
  t.Draw();
  EXPECT_FALSE(t.TurtleError()) << t.StatusText();
  return {t.TurtleX(), t.TurtleY(), t.LinesDrawn(), t.Scale()};
}

TEST(ModuleTurtle, NumbersSayHowFarAndHowMuch) {
  const double r3 = std::sqrt(3.0);
  const double c72 = std::cos(2 * std::numbers::pi / 5), s72 = std::sin(2 * std::numbers::pi / 5);
  struct Case {
    const char* commands;
    int n;
    double x, y;
    long long lines;
  };
  const Case cases[] = {
      {"F", 4, 1, 0, 1},
      {"F(2)", 4, 2, 0, 1},
      {"f(2.5)", 4, 2.5, 0, 0},
      {"F(1e1)", 4, 10, 0, 1},
      {"F(-1)", 4, -1, 0, 1},
      {"F()", 4, 1, 0, 1},  // no number: one step
      {"+F", 4, 0, -1, 1},  // the fan's angle, to the left
      {"-F", 4, 0, 1, 1},
      {"+(90)F", 12, 0, -1, 1},  // degrees, whatever the fan
      {"-(90)F(3)", 12, 0, 3, 1},
      {"+(30)F(2)", 4, r3, -1, 1},    // off the fan
      {"+(30)+F(2)", 4, -1, -r3, 1},  // and the fan's turns go on from there
      {"+(45)+(45)F", 4, 0, -1, 1},
      {"+(25.5)-(25.5)F", 4, 1, 0, 1},
      {"|F(3)", 4, -3, 0, 1},
      {"|+(90)F", 4, 0, 1, 1},  // the steps go the other way, turns too
      {"[+(90)F(2)]F", 4, 1, 0, 2},
      {"[+(30)[-(60)f]f]F", 4, 1, 0, 1},
      {"<+F", 4, -0.5, -r3 / 2, 1},  // three directions: 120 degrees
      {">-F", 4, c72, s72, 1},       // five: 72
      {"A(1,2)F(1,7)", 4, 1, 0, 1},  // other modules go by; a command reads its first number
      {"B(F)F(2)", 4, 2, 0, 1},      // a module's text is no command
      {"'F,(3)F#(2)F!F", 4, 4, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    const Walk w = Walked(c.commands, c.n);
    EXPECT_NEAR(w.endX, c.x, 1e-12);
    EXPECT_NEAR(w.endY, c.y, 1e-12);
    EXPECT_EQ(w.lines, c.lines);
  }
}

TEST(ModuleTurtle, ColourAndWidthStepOrAreSetAndABranchKeepsThem) {
  using Line = StyleCanvas::Line;
  struct Case {
    const char* commands;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {"F", {{15, 1}}},
      {"'F'F,F,F", {{16, 1}, {17, 1}, {16, 1}, {15, 1}}},
      {"'(3)F,(7)F'(256)F,(0),F", {{3, 1}, {7, 1}, {0, 1}, {255, 1}}},
      {"#F#F!F!F!F", {{15, 2}, {15, 3}, {15, 2}, {15, 1}, {15, 1}}},  // never below a pixel
      {"[#'(4)F]F", {{4, 2}, {15, 1}}},
      {"#(0)F", {{15, 1}}},  // no width: one pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    StyleCanvas canvas;
    Walked(c.commands, 4, &canvas);
    EXPECT_EQ(canvas.lines, c.lines);
  }
}

TEST(ModuleTurtle, AWidthInStepsGrowsWithThePicture) {
  StyleCanvas canvas;
  const Walk w = Walked("#(0.5)F(10)f(1)!(2)F", 4, &canvas);
  ASSERT_EQ(canvas.lines.size(), 2u);
  EXPECT_DOUBLE_EQ(canvas.lines[0].width, 0.5 * w.scale);
  EXPECT_DOUBLE_EQ(canvas.lines[1].width, 2 * w.scale);
}

// Without numbers, the commands mean what the native turtle makes of them: the same extents
// and lines, on random strings. A fan changed inside a branch is left out: there the native
// turtle takes its direction index back into the new fan, this one its heading.
TEST(ModuleTurtle, StringsWithoutNumbersDrawAsTheNativeTurtleDoes) {
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  const std::string alphabet = "FFFff++--|AB[[]]";
  for (int round = 0; round < 200; ++round) {
    std::string s = round % 2 ? "<" : ">>";
    int depth = 0;
    for (int k = 0; k < 60; ++k) {
      char c = alphabet[next() % alphabet.size()];
      if (c == ']' && depth == 0) c = 'F';
      depth += c == '[' ? 1 : c == ']' ? -1 : 0;
      s += c;
    }
    s.append(static_cast<std::size_t>(depth), ']');
    SCOPED_TRACE(s);
    const int n = 3 + static_cast<int>(next() % 10);
    test::VisibleLines a(400, 300), b(400, 300);
    TTurtle native(&a), modules(&b);
    for (TTurtle* t : {&native, &modules}) {
      t->SetModules(t == &modules);
      t->SetNrOfDirections(static_cast<DirCount>(n));
      t->SetCommandString(s);
      t->Measure();
    }
    EXPECT_NEAR(modules.MinX(), native.MinX(), 1e-9);
    EXPECT_NEAR(modules.MaxX(), native.MaxX(), 1e-9);
    EXPECT_NEAR(modules.MinY(), native.MinY(), 1e-9);
    EXPECT_NEAR(modules.MaxY(), native.MaxY(), 1e-9);
    native.Draw();
    modules.Draw();
    EXPECT_EQ(modules.LinesDrawn(), native.LinesDrawn());
  }
}

TEST(ModuleTurtle, FaultsAndBrokenModulesEndThePassOrGoBy) {
  StyleCanvas canvas;
  TTurtle t(&canvas);
  t.SetModules(true);
  t.SetNrOfDirections(4);
  t.SetCommandString("F(2)]F");
  t.Measure();
  EXPECT_TRUE(t.TurtleError());
  EXPECT_EQ(t.StatusText(), "Turtle stack error");
  EXPECT_DOUBLE_EQ(t.MaxX(), 2);  // the extents take in what was walked
  // A module cut off at the end of the string, or numbers that do not read, harm nothing.
  for (const char* s : {"F(", "F(2", "F(2,", "+(x)F", "F(1e999)", "F(,,)F", "((F))"}) {
    SCOPED_TRACE(s);
    t.SetCommandString(s);
    t.Measure();
    t.Draw();
  }
}

}  // namespace
}  // namespace ramiflor
