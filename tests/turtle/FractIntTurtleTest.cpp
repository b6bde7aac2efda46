// FractInt's turtle command by command: where it ends up and in which colours it draws, worked
// out by hand. Index k of a fan of N points along 360 k / N degrees, y downwards.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/ScopedCheckpoints.h"
#include "turtle/Turtle.h"
#include "turtle/TurtleTestSupport.h"

namespace ramiflor {
namespace {

// Records the colour of every line and every change of colour.
class ColourCanvas final : public TCanvas {
 public:
  int Width() const override { return 400; }
  int Height() const override { return 300; }
  void MoveTo(int, int) override {}
  void LineTo(int, int) override { lineColours.push_back(pen); }
  void FillWhite() override {}
  void SetPenColor(std::uint8_t index) override { pen = index; }
  std::vector<int> lineColours;
  int pen = -1;
};

struct Walk {
  double endX, endY;
  long long lines;
};

// Measures and draws the commands on a fan of n directions; the drawing leaves the turtle
// where the walk ends.
Walk Walked(const std::string& commands, int n, ColourCanvas* canvas = nullptr) {
  ColourCanvas own;
  TTurtle t(canvas ? canvas : &own);
  t.SetDialect(TDialect::FractInt);
  t.SetNrOfDirections(static_cast<DirCount>(n));
  t.SetCommandString(commands);
  t.Measure();
  EXPECT_FALSE(t.TurtleError()) << t.StatusText();
  t.Draw();
  return {t.TurtleX(), t.TurtleY(), t.LinesDrawn()};
}

TEST(FractIntTurtle, CommandsMoveTheTurtleAsFractIntDoes) {
  const double c144 = std::cos(0.8 * M_PI), s144 = std::sin(0.8 * M_PI);
  struct Case {
    const char* commands;
    int n;
    double x, y;
    long long lines;
  };
  const Case cases[] = {
      {"f", 4, 1, 0, 1},
      {"F", 4, 1, 0, 1},  // both cases draw
      {"g", 4, 1, 0, 0},
      {"+f", 4, 0, -1, 1},
      {"-f", 4, 0, 1, 1},
      {"!+f", 4, 0, 1, 1},  // reversed turns
      {"!-f!-f", 4, 1, -1, 2},
      {"|f", 4, -1, 0, 1},
      {"|f", 5, c144, s144, 1},  // the largest turn under half a circle
      {"\\90d", 4, 0, 1, 1},
      {"/90d", 4, 0, -1, 1},
      {"!\\90d", 4, 0, -1, 1},
      {"\\90m", 4, 0, 1, 0},
      {"\\45\\45f", 4, 1, 0, 1},  // the degree angle leaves the index alone
      {"+d", 4, 1, 0, 1},         // and the index leaves the degree angle alone
      {"\\d", 4, 1, 0, 1},        // no number: 0 degrees
      {"@2f", 4, 2, 0, 1},
      {"@i2f", 4, 0.5, 0, 1},
      {"@q4f", 4, 2, 0, 1},
      {"@iq4f", 4, 0.5, 0, 1},
      {"@qi4f", 4, 0.5, 0, 1},
      {"@1.5f@.5f", 4, 2.25, 0, 2},
      {"@f", 4, 1, 0, 1},
      {"@i0f", 4, 1, 0, 1},          // nothing to divide by: the size stays
      {"[@3\\90-f]d", 4, 1, 0, 2},   // a pop restores size, angles and index
      {"[!]+f", 4, 0, -1, 1},        // and the reverse flag
      {"-\\30c5<9>2f", 4, 0, 1, 1},  // colours do not move the turtle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    const Walk w = Walked(c.commands, c.n);
    EXPECT_NEAR(w.endX, c.x, 1e-12);
    EXPECT_NEAR(w.endY, c.y, 1e-12);
    EXPECT_EQ(w.lines, c.lines);
  }
}

TEST(FractIntTurtle, ColoursWrapInThePaletteAndAreNotRestoredByAPop) {
  struct Case {
    const char* commands;
    std::vector<int> colours;
  };
  const Case cases[] = {
      {"f", {15}},
      {"c3fc300f", {3, 44}},
      {"<5f>20f", {20, 255}},     // 15 + 5; 20 - 20 lands on 0: the last entry
      {"c0<f", {1}},              // "<" landing on 0 gives 1
      {"c255<1f", {1}},           // wraps past the end onto 0: 1
      {"c1>1f>20f", {255, 235}},  // ">" landing on 0 gives the last entry
      {">20f", {251}},            // 15 - 20 wraps
      {"[c7f]f", {7, 7}},         // the colour is not on the stack
      {"c9d<m>f", {9, 9}},        // no number: 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    ColourCanvas canvas;
    Walked(c.commands, 4, &canvas);
    EXPECT_EQ(canvas.lineColours, c.colours);
  }
}

TEST(FractIntTurtle, StackAndRangeFaultsEndThePassAsInTheNativeTurtle) {
  ColourCanvas canvas;
  TTurtle t(&canvas);
  t.SetDialect(TDialect::FractInt);
  t.SetNrOfDirections(4);
  t.SetCommandString("ff]f");
  t.Measure();
  EXPECT_TRUE(t.TurtleError());
  EXPECT_EQ(t.StatusText(), "Turtle stack error");
  EXPECT_DOUBLE_EQ(t.MaxX(), 2);  // the extents take in what was walked

  // A size beyond any number: no pixel for the line's end.
  t.SetCommandString("f@" + std::string(400, '9') + "f");
  t.Measure();
  t.Draw();
  EXPECT_TRUE(t.TurtleError());
  EXPECT_EQ(t.StatusText(), "Range check error");
}

// As in the native passes: a zoomed drawing that jumps over the pieces outside the canvas
// shows, counts and ends exactly as one that walks every command, colours, sizes, degree
// angles and reversed turns included.
TEST(FractIntTurtle, JumpingOverTheUnseenDrawsWhatWalkingDraws) {
  using test::Expand;
  const struct {
    const char* name;
    std::string commands;
    DirCount directions;
    bool jumps;
  } cases[] = {
      {"Koch curve in changing colours", Expand("f", {{'f', "f+f--f<1+f"}}, 7), 6, true},
      {"plant: sizes, degree turns and colours on branches",
       Expand("x", {{'x', "f[\\25@.7<2x]f[/25@i1.3!x]d>1x"}, {'f', "ff"}}, 7), 14, true},
      {"moves, half turns and unknown commands", Expand("x", {{'x', "fg[+x]|m-xad@q2f@iq2"}}, 10),
       10, true},
      {"a stack error at the end", Expand("f", {{'f', "f+f--f+f"}}, 7) + "]]", 6, false},
  };
  std::mt19937 rng(20261216);
  std::uniform_real_distribution<double> unit(0, 1), exponent(0, 12);
  std::uniform_int_distribution<int> period(1, 5000), size(1, 400);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.commands.size(), 8u * 2048);
    std::size_t skipped = 0;
    for (int view = 0; view < 30; ++view) {
      const int w = size(rng), h = size(rng);
      test::VisibleLines jumping(w, h), walking(w, h);
      TTurtle measured(&jumping), walker(&walking);
      for (TTurtle* t : {&measured, &walker}) {
        t->SetDialect(TDialect::FractInt);
        t->SetNrOfDirections(c.directions);
        t->SetTurtleRotation(0.3);
        t->SetCommandString(c.commands);
      }
      measured.Measure();
      walker.AdoptMeasurements(measured);
      const double zoom = view == 0 ? 1.0 / 64 : std::pow(2.0, exponent(rng));
      const double x = measured.MinX() + (measured.MaxX() - measured.MinX()) * unit(rng);
      const double y = measured.MinY() + (measured.MaxY() - measured.MinY()) * unit(rng);
      std::optional<test::ScopedCheckpoints> checkpoints;
      if (view % 2)
        checkpoints.emplace(test::ScopedCheckpoints::Hook{}, std::uint32_t(period(rng)));
      for (TTurtle* t : {&measured, &walker}) {
        t->SetView(zoom, x, y);
        t->ClearCanvas();
        t->Draw();
      }
      SCOPED_TRACE("view " + std::to_string(view) + ": zoom " + std::to_string(zoom));
      ASSERT_EQ(jumping.lines, walking.lines);
      ASSERT_EQ(measured.LinesDrawn(), walker.LinesDrawn());
      ASSERT_EQ(measured.StatusText(), walker.StatusText());
      ASSERT_EQ(measured.TurtleX(), walker.TurtleX());
      ASSERT_EQ(measured.TurtleY(), walker.TurtleY());
      ASSERT_EQ(measured.Direction(), walker.Direction());
      ASSERT_EQ(measured.AngleDegrees(), walker.AngleDegrees());
      ASSERT_EQ(measured.SegmentSize(), walker.SegmentSize());
      ASSERT_EQ(measured.Reversed(), walker.Reversed());
      ASSERT_EQ(measured.Color(), walker.Color());
      ASSERT_EQ(jumping.colour, walking.colour);
      EXPECT_EQ(walker.CommandsSkipped(), 0u);
      skipped += measured.CommandsSkipped();
    }
    EXPECT_EQ(skipped > 0, c.jumps);
  }
}

}  // namespace
}  // namespace ramiflor
