/*
 * Drives the turtle first command by command, then through whole passes over a string, and checks
 * position, heading, extents, canvas calls and status text. Measuring comes before drawing,
 * because the scale that fits the picture to the canvas is worked out from the measured extents.
 * The later tests compare two ways to the same result: a plain model that runs one character at a
 * time against the passes, and a drawing that walks every command against one that may jump over
 * parts of the path. Random cases use fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/ScopedCheckpoints.h"
#include "turtle/Turtle.h"
#include "turtle/TurtleTestSupport.h"

namespace ramiflor {
namespace {

constexpr double kPi = std::numbers::pi;

// Records what the turtle asks of its canvas.
class RecordingCanvas final : public TCanvas {
 public:
  // The offset defaults to 0, so recorded pixels then count from the drawing's own corner.
  RecordingCanvas(int w, int h, int left = 0, int top = 0) : w_(w), h_(h), l_(left), t_(top) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  int Left() const override { return l_; }
  int Top() const override { return t_; }
  // The pen is kept as well as the move, since LineTo is given just the far end and needs the near
  // one for its record.
  void MoveTo(int x, int y) override {
    moves.push_back({x, y});
    pen = {x, y};
  }
  void LineTo(int x, int y) override {
    lines.push_back({pen.first, pen.second, x, y});
    pen = {x, y};
  }
  void FillWhite() override { ++fills; }

  // Both ends are compared, so two drawings are equal just when they join the same pixels in the
  // same order.
  struct Line {
    int x0, y0, x1, y1;
    bool operator==(const Line&) const = default;
  };
  std::vector<std::pair<int, int>> moves;
  std::vector<Line> lines;
  std::pair<int, int> pen{0, 0};
  int fills = 0;

 private:
  int w_, h_, l_, t_;
};

// Runs commands on the turtle's members, with no pass, extents or canvas calls. A stack error does
// not end the loop; it stays pending until TakeStackError reads it.
void Execute(TTurtle& t, const std::string& commands) {
  for (char c : commands) t.ExecuteCommand(c);
}

TEST(TurtleFan, IllegalNumbersOfDirectionsKeepTheOldFan) {
  TTurtle t;
  EXPECT_EQ(t.NrOfDirections(), 50);
  t.SetNrOfDirections(4);
  // The values lie just below the range, just above it and far beyond it. Each refusal must leave
  // the 4 directions set before.
  for (DirCount bad : {DirCount(0), DirCount(51), DirCount(255)}) {
    t.SetNrOfDirections(bad);
    EXPECT_TRUE(t.TurtleError());
    EXPECT_EQ(t.StatusText(), "Turtle Error : Illegal number of turtle directions: " +
                                  std::to_string(bad) + ".\r\nMust be in range of 1 to 50.");
    EXPECT_EQ(t.NrOfDirections(), 4);
  }
  // A legal number takes back the error of the refused one, without a call to ClearError.
  t.SetNrOfDirections(6);
  EXPECT_FALSE(t.TurtleError());
  EXPECT_EQ(t.StatusText(), "OK");
}

TEST(TurtleCommands, HeadingsTurnsAndSteps) {
  TTurtle t;
  t.SetNrOfDirections(4);
  // Right, down, left, up on the surface (y grows downward).
  const double expect[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  // Each "-" adds a quarter turn, so d = 1 heads for (0, 1), which is down. ResetTurtle brings
  // back the origin and direction 0 for the next round.
  for (int d = 0; d < 4; ++d) {
    t.ResetTurtle();
    for (int k = 0; k < d; ++k) t.ExecuteCommand('-');
    t.ExecuteCommand('F');
    EXPECT_NEAR(t.TurtleX(), expect[d][0], 1e-12) << d;
    EXPECT_NEAR(t.TurtleY(), expect[d][1], 1e-12) << d;
  }
  t.ResetTurtle();
  // The direction index wraps: "+" from 0 gives 3 in a fan of four, and "-" from 3 gives 0 again.
  t.ExecuteCommand('+');
  EXPECT_EQ(t.Direction(), 3);
  t.ExecuteCommand('-');
  EXPECT_EQ(t.Direction(), 0);

  t.ResetTurtle();
  // "|" flips the sign of the step: F goes to 1 and the reversed F back to 0. The second "|" below
  // undoes the first, so the next F ends at 1.
  Execute(t, "F|F");
  EXPECT_NEAR(t.TurtleX(), 0, 1e-12);
  Execute(t, "|F");
  EXPECT_NEAR(t.TurtleX(), 1, 1e-12);

  t.ResetTurtle();
  // Inside the branch the turtle reaches (2, 0) and then (2, -1) heading up; "]" must bring back
  // both the position (1, 0) and direction 0.
  Execute(t, "F[F+F]");
  EXPECT_NEAR(t.TurtleX(), 1, 1e-12);
  EXPECT_NEAR(t.TurtleY(), 0, 1e-12);
  EXPECT_EQ(t.Direction(), 0);

  t.ResetTurtle();
  Execute(t, "XG0 7");  // not commands
  EXPECT_EQ(t.TurtleX(), 0);
  EXPECT_EQ(t.Direction(), 0);
}

TEST(TurtleCommands, OneDirectionAndTheFoldCommands) {
  TTurtle t;
  // With one direction a turn is a whole circle, so the index stays 0. The folds wrap at the ends
  // of the range: "<" takes 1 to 50 and ">" takes 50 to 1.
  t.SetNrOfDirections(1);
  Execute(t, "+-");
  EXPECT_EQ(t.Direction(), 0);
  t.ExecuteCommand('<');
  EXPECT_EQ(t.NrOfDirections(), 50);
  t.SetNrOfDirections(1);
  t.ExecuteCommand('>');
  EXPECT_EQ(t.NrOfDirections(), 2);
  t.SetNrOfDirections(50);
  t.ExecuteCommand('>');
  EXPECT_EQ(t.NrOfDirections(), 1);

  // The heading survives a fold: 120 degrees, then a turn of 72.
  t.SetNrOfDirections(6);
  t.ResetTurtle();
  // Two turns of 60 degrees make 120. The fold to five directions moves that heading into the
  // rotation and starts the index again at 0, so the next "-" adds 72 degrees and F heads along
  // 192.
  Execute(t, "--<");
  EXPECT_NEAR(t.TurtleRotation(), 2 * kPi / 3, 1e-12);
  EXPECT_EQ(t.NrOfDirections(), 5);
  EXPECT_EQ(t.Direction(), 0);
  Execute(t, "-F");
  const double a = 2 * kPi / 3 + 2 * kPi / 5;
  EXPECT_NEAR(t.TurtleX(), std::cos(a), 1e-12);
  EXPECT_NEAR(t.TurtleY(), std::sin(a), 1e-12);
}

TEST(TurtleCommands, UnmatchedCloseBracketEmptiesTheTurtle) {
  TTurtle t, other;
  // The "]" finds nothing to return to. The state is zeroed, the step sign included, so the
  // position 1 that F reached is lost.
  Execute(t, "F]");
  EXPECT_EQ(t.StepSign(), 0);
  EXPECT_EQ(t.Direction(), 0);
  EXPECT_EQ(t.TurtleX(), 0);
  EXPECT_FALSE(other.TakeStackError());  // one turtle's fault is not another's
  EXPECT_TRUE(t.TakeStackError());
  EXPECT_FALSE(t.TakeStackError());  // reading clears it
}

TEST(TurtleRotation, FoldedIntoOneTurnEvenFromFarAway) {
  TTurtle t;
  // A quarter turn below zero comes back as three quarters: the rotation is kept from 0 up to, but
  // not including, a full turn.
  t.SetTurtleRotation(-kPi / 2);
  EXPECT_NEAR(t.TurtleRotation(), 3 * kPi / 2, 1e-12);
  // At this size a single full turn is lost in rounding, so a loop taking off one turn at a time
  // would never end.
  t.SetTurtleRotation(1e300);  // must not hang
  EXPECT_GE(t.TurtleRotation(), 0);
  EXPECT_LT(t.TurtleRotation(), 2 * kPi);
}

TEST(TurtlePasses, MeasureRecordsExtentsAndDrawFitsThemToTheCanvas) {
  RecordingCanvas canvas(300, 200);
  TTurtle t(&canvas);
  t.SetNrOfDirections(4);
  t.SetCommandString("FFF");
  t.Measure();
  EXPECT_FALSE(t.TurtleError());
  EXPECT_EQ(t.MinX(), 0);
  EXPECT_NEAR(t.MaxX(), 3, 1e-12);
  EXPECT_EQ(t.MinY(), 0);
  EXPECT_EQ(t.MaxY(), 1);  // a zero span becomes one step
  // The tighter side decides: 300 / 3 = 100 pixels a step across, 200 / 1 = 200 down, so 100 *
  // 0.97 = 97.
  EXPECT_DOUBLE_EQ(t.TurtleStep(), std::min(300 / 3.0, 200 / 1.0) * 0.97);
  EXPECT_TRUE(t.PassDone());

  t.ResetTurtle();
  t.Draw();
  ASSERT_EQ(canvas.lines.size(), 3u);
  EXPECT_EQ(canvas.moves.front(), std::make_pair(0, 0));
  EXPECT_EQ(canvas.lines[2], (RecordingCanvas::Line{194, 0, 291, 0}));  // trunc(3 * 97)
  EXPECT_EQ(t.LinesDrawn(), 3);
}

TEST(TurtlePasses, EmptyStringAndOffsetCanvas) {
  RecordingCanvas canvas(100, 100, 7, 9);
  TTurtle t(&canvas);
  // With no command run, both spans become one step. Drawing still places the pen once, at the
  // canvas's offset (7, 9), and draws no line.
  t.SetCommandString("");
  t.Measure();
  EXPECT_EQ(t.MinX(), 0);
  EXPECT_EQ(t.MaxX(), 1);
  EXPECT_EQ(t.MinY(), 0);
  EXPECT_EQ(t.MaxY(), 1);
  t.Draw();
  EXPECT_TRUE(canvas.lines.empty());
  EXPECT_EQ(canvas.moves, (std::vector<std::pair<int, int>>{{7, 9}}));
}

TEST(TurtlePasses, StackErrorEndsBothPassesKeepingWhatCameBefore) {
  RecordingCanvas canvas(100, 100);
  TTurtle t(&canvas);
  t.SetNrOfDirections(4);
  // The first F reaches x = 1, the "]" fails, and the four F after it must not widen the extents
  // or be drawn.
  t.SetCommandString("F]FFFF");
  t.Measure();
  EXPECT_TRUE(t.TurtleError());
  EXPECT_EQ(t.StatusText(), "Turtle stack error");
  EXPECT_NEAR(t.MaxX(), 1, 1e-12);  // extents of the command before
  // Clearing the measuring pass's error makes sure that the one checked below was raised by Draw
  // itself.
  t.ClearError();
  t.ResetTurtle();
  t.Draw();
  EXPECT_TRUE(t.TurtleError());
  EXPECT_EQ(t.StatusText(), "Turtle stack error");
  EXPECT_EQ(canvas.lines.size(), 1u);

  // More "[" than "]" is no fault; a fault in one turtle is not seen by another.
  TTurtle other(&canvas);
  // Three branches are left open at the end of the string, which the pass accepts.
  other.SetCommandString("[[[F");
  other.Measure();
  EXPECT_FALSE(other.TurtleError());
}

TEST(TurtlePasses, StopRequestEndsThePassQuietly) {
  RecordingCanvas canvas(100, 100);
  TTurtle t(&canvas);
  t.SetCommandString("FFFF");
  // The request is made before either pass and is still in force for Draw, so neither runs a
  // command. Stopping is no error, and the pass still counts as done.
  t.SetStopRequest(true);
  t.Measure();
  EXPECT_FALSE(t.TurtleError());
  EXPECT_EQ(t.MaxX(), 1);  // no command ran: the empty extents
  t.Draw();
  EXPECT_TRUE(canvas.lines.empty());
  EXPECT_TRUE(t.PassDone());
}

TEST(TurtlePasses, ProgressMovesEveryHundredCommandsAndStopLandsAtOnce) {
  RecordingCanvas canvas(100, 100);
  TTurtle t(&canvas);
  t.SetCommandString(std::string(250, 'F'));
  std::vector<int> progress;
  int calls = 0;
  // The hook runs once for each of the 250 commands here. Progress is a percentage renewed every
  // 100 commands: 100 / 250 gives 40 and 200 / 250 gives 80, and the last 50 commands bring no
  // further change.
  test::ScopedCheckpoints checkpoints([&](int) {
    ++calls;
    progress.push_back(t.GetProgress());
    EXPECT_FALSE(t.PassDone());
  });
  t.Measure();
  EXPECT_EQ(calls, 250);
  EXPECT_EQ(progress[98], 0);    // command 99
  EXPECT_EQ(progress[99], 40);   // command 100
  EXPECT_EQ(progress[199], 80);  // command 200
  EXPECT_EQ(progress.back(), 80);
  EXPECT_EQ(t.GetProgress(), 80);

  // A Stop at a checkpoint (the progress dialog's Cancel) ends the drawing at that command.
  calls = 0;
  checkpoints.SetHook([&](int) {
    // The checkpoint comes before its command, so a stop at the 120th call leaves 119 lines.
    if (++calls == 120) t.Stop();
  });
  t.ResetTurtle();
  t.Draw();
  EXPECT_EQ(canvas.lines.size(), 119u);
  EXPECT_FALSE(t.TurtleError());
  t.SetStopRequest(false);
}

TEST(TurtlePasses, AStopAtACheckpointEndsWhereThePerCommandCallsWould) {
  RecordingCanvas canvas(100, 100);
  TTurtle t(&canvas);
  t.SetNrOfDirections(4);
  t.SetCommandString(std::string(1000, 'F'));
  // The hook is called at every 37th command instead of at each one, yet the stop must land at the
  // same command as if it had been called each time.
  test::ScopedCheckpoints checkpoints([&](int) { t.Stop(); }, 37);
  t.Measure();
  EXPECT_NEAR(t.MaxX(), 36, 1e-9);  // 36 commands ran before the 37th call
}

TEST(TurtlePasses, FoldsInAStringChangeTheFanOfTheNextDrawing) {
  RecordingCanvas canvas(100, 100);
  TTurtle t(&canvas);
  t.SetNrOfDirections(4);
  // "<" takes the fan from 4 to 3. Measuring has to undo this, or the drawing that follows would
  // start with another fan than the one measured.
  t.SetCommandString("F<F");
  t.Measure();
  EXPECT_EQ(t.NrOfDirections(), 4);  // measuring restores the fan
  t.ResetTurtle();
  t.Draw();
  EXPECT_EQ(t.NrOfDirections(), 3);  // drawing keeps what "<" made of it
}

TEST(TurtleStep, WritingSetsExtentsThatYieldTheStep) {
  RecordingCanvas canvas(200, 100);
  TTurtle t(&canvas);
  // The step is not stored as given: it becomes extents, from which TurtleStep is worked out with
  // the 0.97 margin, so 4 reads back as 3.88.
  t.SetTurtleStep(4);
  EXPECT_DOUBLE_EQ(t.TurtleStep(), 0.97 * 4);
  t.SetTurtleStep(0);
  EXPECT_EQ(t.MaxX(), 1);
  // A canvas without width gives a scale of 0, so every line shrinks to the single pixel (0, 0)
  // and no division fails.
  RecordingCanvas flat(0, 100);
  TTurtle z(&flat);
  z.SetCommandString("F+F");
  z.Measure();
  EXPECT_EQ(z.TurtleStep(), 0);
  z.ResetTurtle();
  z.Draw();
  for (const auto& l : flat.lines) EXPECT_EQ(l, (RecordingCanvas::Line{0, 0, 0, 0}));
}

TEST(TurtlePasses, HostileStringsNeverHarm) {
  RecordingCanvas canvas(64, 48);
  TTurtle t(&canvas);
  std::string every;
  // All byte values are taken, the zero byte too, which appending one character at a time keeps in
  // the string.
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  const std::string cases[] = {
      std::string(5000, ']'),
      std::string(5000, '['),
      every + every,
      std::string(300, '<') + "F" + std::string(300, '>') + "F",
      std::string(100000, 'F'),
  };
  for (const auto& s : cases) {
    // Drawing keeps the fan that folds left behind, so each string needs a fresh one. The 300
    // folds each way in the fourth string run past both ends of the range, and the count must
    // still lie in 1 to 50.
    t.SetNrOfDirections(7);
    t.SetCommandString(s);
    t.Measure();
    t.ClearError();
    t.ResetTurtle();
    t.Draw();
    t.ClearError();
    EXPECT_TRUE(t.PassDone());
    EXPECT_GE(t.NrOfDirections(), 1);
    EXPECT_LE(t.NrOfDirections(), 50);
  }
}

// The passes run their commands in batches with the hot state in locals; ExecuteCommand
// runs one command on the members. Driven one character at a time, ExecuteCommand is the
// plain model of both passes: the same extents, the same moves and lines on the canvas,
// the same state and verdict at the end, wherever the checkpoints cut the batches.
class OneCommandAtATime {
 public:
  // The fan and rotation are kept aside because folds change both in the turtle; RestoreFan needs
  // the values from before.
  OneCommandAtATime(TCanvas& canvas, DirCount directions, double rotation)
      : FTurtle(&canvas), FCanvas(canvas), FDirections(directions), FRotation(rotation) {
    RestoreFan();
  }

  TTurtle& Turtle() { return FTurtle; }
  double MinX() const { return FMinX; }
  double MaxX() const { return FMaxX; }
  double MinY() const { return FMinY; }
  double MaxY() const { return FMaxY; }
  const char* Verdict() const { return FVerdict; }

  void Measure(const std::string& commands) {
    FTurtle.ResetTurtle();
    // Reading the flag clears it, so a fault left over from an earlier run is not charged to this
    // one.
    FTurtle.TakeStackError();
    // The extents start at the origin, so the starting point belongs to the picture even if the
    // path leads away from it.
    FMinX = FMaxX = FMinY = FMaxY = 0;
    FVerdict = "OK";
    for (char c : commands) {
      FTurtle.ExecuteCommand(c);
      if (FTurtle.TakeStackError()) {
        FVerdict = "Turtle stack error";
        break;
      }
      // Turns do not move the turtle, and "]" returns to a place already taken in, so the extents
      // can grow at "F" and "f" alone.
      if (c == 'F' || c == 'f') {
        FMinX = std::min(FMinX, FTurtle.TurtleX());
        FMaxX = std::max(FMaxX, FTurtle.TurtleX());
        FMinY = std::min(FMinY, FTurtle.TurtleY());
        FMaxY = std::max(FMaxY, FTurtle.TurtleY());
      }
    }
    // An empty span becomes one step, which keeps Draw from dividing by zero.
    if (FMaxX == FMinX) FMaxX = FMinX + 1;
    if (FMaxY == FMinY) FMaxY = FMinY + 1;
    RestoreFan();  // measuring leaves the fan as it found it
    FTurtle.ResetTurtle();
  }

  void Draw(const std::string& commands) {
    FVerdict = "OK";
    // Relies on the extents left by Measure, and takes the smaller of the two ratios so that the
    // picture fits both ways.
    FScale = std::min(FCanvas.Width() / (FMaxX - FMinX), FCanvas.Height() / (FMaxY - FMinY)) * 0.97;
    int x, y;
    if (!Pixel(x, y)) return;
    FCanvas.MoveTo(x, y);
    for (char c : commands) {
      FTurtle.ExecuteCommand(c);
      if (FTurtle.TakeStackError()) {
        FVerdict = "Turtle stack error";
        return;
      }
      // "]" needs a move as well, since the turtle is back at the start of the branch while the
      // pen is still at its end.
      if (c != 'F' && c != 'f' && c != ']') continue;
      if (!Pixel(x, y)) return;
      if (c == 'F')
        FCanvas.LineTo(x, y);
      else
        FCanvas.MoveTo(x, y);
    }
  }

 private:
  void RestoreFan() {
    FTurtle.SetNrOfDirections(FDirections);
    FTurtle.SetTurtleRotation(FRotation);
  }
  // The turtle's position in pixels of the canvas's parent, cut toward zero.
  bool Pixel(int& px, int& py) {
    // The smallest x lands on pixel 0. With a minimum of 0 and a scale of 97, x = 2 gives 194.
    const double vx = (FTurtle.TurtleX() - FMinX) * FScale;
    const double vy = (FTurtle.TurtleY() - FMinY) * FScale;
    // The bounds lie one beyond the int range below and at its first excluded value above, because
    // the cut toward zero brings -2147483648.5 back into range. The test must come before the
    // cast, which is undefined for values that do not fit; NaN fails both comparisons.
    const auto fits = [](double v) { return v > -2147483649.0 && v < 2147483648.0; };
    if (!fits(vx) || !fits(vy)) {
      FVerdict = "Range check error";
      return false;
    }
    // The offset is added in 64 bits, so the sum cannot overflow before it is checked against the
    // int range.
    const long long lx = static_cast<long long>(vx) + FCanvas.Left();
    const long long ly = static_cast<long long>(vy) + FCanvas.Top();
    if (lx < INT32_MIN || lx > INT32_MAX || ly < INT32_MIN || ly > INT32_MAX) {
      FVerdict = "Range check error";
      return false;
    }
    px = static_cast<int>(lx);
    py = static_cast<int>(ly);
    return true;
  }

  TTurtle FTurtle;
  TCanvas& FCanvas;
  DirCount FDirections;
  double FRotation;
  double FMinX = 0, FMaxX = 1, FMinY = 0, FMaxY = 1, FScale = 1;
  const char* FVerdict = "OK";
};

// Commands with balanced brackets mostly, now and then a "]" too many or any byte at all.
std::string RandomCommands(std::mt19937& rng) {
  static const char kCommands[] = "FFFFff++--||[<>X";
  // sizeof counts the closing zero, so the last index to pick is sizeof - 2, here 15 for 16
  // commands.
  std::uniform_int_distribution<int> length(0, 300), pick(0, sizeof kCommands - 2), percent(0, 99),
      byte(0, 255);
  const int n = length(rng);
  std::string s;
  int depth = 0;
  for (int k = 0; k < n; ++k) {
    const int p = percent(rng);
    // About 8 in 100 draws close an open branch; with none open they fall through to an ordinary
    // command. One in 100 gives the odd cases, a fifth of them a "]" whatever the depth. Branches
    // may stay open at the end.
    if (p < 8 && depth > 0) {
      s += ']';
      --depth;
    } else if (p == 8) {
      s += percent(rng) < 20 ? ']' : static_cast<char>(byte(rng));
    } else {
      const char c = kCommands[pick(rng)];
      depth += c == '[';
      s += c;
    }
  }
  return s;
}

TEST(TurtlePasses, BatchedPassesAgreeWithOneCommandAtATime) {
  constexpr int kCases = 5000;
  std::mt19937 rng(20240613);
  std::uniform_int_distribution<int> directions(1, 50), size(0, 900), offset(-40, 40),
      period(1, 64), percent(0, 99);
  std::uniform_real_distribution<double> rotation(-10, 10);
  int stackErrors = 0, withLines = 0;

  for (int k = 0; k < kCases; ++k) {
    const std::string commands = RandomCommands(rng);
    const auto dirs = static_cast<DirCount>(directions(rng));
    const double turn = rotation(rng);
    const int w = size(rng), h = size(rng), left = offset(rng), top = offset(rng);
    // The checkpoints cut the batches at other places in every case.
    std::optional<test::ScopedCheckpoints> checkpoints;
    // About one case in five runs without checkpoints of its own, and the others get a period of 1
    // to 64 commands. The optional keeps them in force until the end of the case.
    if (percent(rng) < 80)
      checkpoints.emplace(test::ScopedCheckpoints::Hook{}, std::uint32_t(period(rng)));
    SCOPED_TRACE("case " + std::to_string(k) + ": " + std::to_string(dirs) + " directions, \"" +
                 commands + "\"");

    RecordingCanvas canvas(w, h, left, top), expectedCanvas(w, h, left, top);
    TTurtle turtle(&canvas);
    turtle.SetNrOfDirections(dirs);
    turtle.SetTurtleRotation(turn);
    turtle.SetCommandString(commands);
    // The model takes the rotation read back from the turtle, already folded into one turn, so
    // both start from the same double.
    OneCommandAtATime model(expectedCanvas, dirs, turtle.TurtleRotation());

    turtle.Measure();
    model.Measure(commands);
    // Exact equality is meant, here and for the end state: the batches must do the same arithmetic
    // in the same order as single commands, down to the last bit.
    ASSERT_EQ(turtle.MinX(), model.MinX());
    ASSERT_EQ(turtle.MaxX(), model.MaxX());
    ASSERT_EQ(turtle.MinY(), model.MinY());
    ASSERT_EQ(turtle.MaxY(), model.MaxY());
    ASSERT_EQ(turtle.StatusText(), model.Verdict());
    ASSERT_EQ(turtle.NrOfDirections(), dirs);

    turtle.Draw();
    model.Draw(commands);
    ASSERT_EQ(canvas.moves, expectedCanvas.moves);
    ASSERT_EQ(canvas.lines, expectedCanvas.lines);
    ASSERT_EQ(turtle.LinesDrawn(), static_cast<std::int64_t>(expectedCanvas.lines.size()));
    ASSERT_EQ(turtle.StatusText(), model.Verdict());
    ASSERT_EQ(turtle.TurtleX(), model.Turtle().TurtleX());
    ASSERT_EQ(turtle.TurtleY(), model.Turtle().TurtleY());
    ASSERT_EQ(turtle.Direction(), model.Turtle().Direction());
    ASSERT_EQ(turtle.StepSign(), model.Turtle().StepSign());
    ASSERT_EQ(turtle.NrOfDirections(), model.Turtle().NrOfDirections());
    ASSERT_EQ(turtle.TurtleRotation(), model.Turtle().TurtleRotation());
    stackErrors += std::string(model.Verdict()) == "Turtle stack error";
    withLines += !expectedCanvas.lines.empty();
  }
  // The cases reach both endings and draw something.
  EXPECT_GT(stackErrors, kCases / 50);
  EXPECT_GT(withLines, kCases / 2);
}

// A zoomed drawing jumps over the stretches of the path that lie wholly outside the canvas,
// using the states the measuring pass kept; what the canvas shows, the lines counted and
// where the turtle ends must be exactly those of a drawing that walks every command.
TEST(TurtlePasses, JumpingOverTheUnseenDrawsWhatWalkingDraws) {
  using test::Expand;
  using test::VisibleLines;
  const struct {
    const char* name;
    std::string commands;
    DirCount directions;
    bool jumps;  // some view jumps over part of the path
  } cases[] = {
      {"Koch curve", Expand("F", {{'F', "F+F--F+F"}}, 7), 6, true},
      {"plant: branches open across pieces", Expand("X", {{'X', "F[+X][-X]FX"}, {'F', "FF"}}, 9),
       14, true},
      {"deep nesting", Expand("X", {{'X', "F[[+X]-X]"}}, 12), 8, true},
      {"moves, reversals and unknown commands", Expand("X", {{'X', "Ff[+X]|f-XaF"}}, 12), 10, true},
      {"the fan changes", Expand("X", {{'X', "F<[+X]F>[-X]FX"}, {'F', "FF"}}, 7), 12, false},
      {"a stack error at the end", Expand("F", {{'F', "F+F--F+F"}}, 7) + "]]", 6, false},
  };
  std::mt19937 rng(20261216);
  std::uniform_real_distribution<double> unit(0, 1), exponent(0, 12);
  std::uniform_int_distribution<int> period(1, 5000), size(1, 400);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.commands.size(), 8u * 2048);
    std::size_t skipped = 0;
    for (int view = 0; view < 40; ++view) {
      const int w = size(rng), h = size(rng);
      VisibleLines jumping(w, h), walking(w, h);
      TTurtle measured(&jumping), walker(&walking);
      for (TTurtle* t : {&measured, &walker}) {
        t->SetNrOfDirections(c.directions);
        t->SetTurtleRotation(0.3);
        t->SetCommandString(c.commands);
      }
      measured.Measure();
      // The second turtle has the extents but not the pieces of a measuring pass of its own.
      walker.AdoptMeasurements(measured);
      // The first view is zoomed out to 1/64. The others range from 1 to 4096, with every doubling
      // equally likely, so both slight and strong zooms occur.
      const double zoom = view == 0 ? 1.0 / 64 : std::pow(2.0, exponent(rng));
      const double x = measured.MinX() + (measured.MaxX() - measured.MinX()) * unit(rng);
      const double y = measured.MinY() + (measured.MaxY() - measured.MinY()) * unit(rng);
      std::optional<test::ScopedCheckpoints> checkpoints;
      // Every other view has checkpoints, so jumps are tried both with and without them.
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
      ASSERT_EQ(measured.StepSign(), walker.StepSign());
      // Shows that the reference really walked every command; otherwise two equal drawings would
      // prove nothing.
      EXPECT_EQ(walker.CommandsSkipped(), 0u);
      skipped += measured.CommandsSkipped();
    }
    // The sum runs over all 40 views, as a single one may have nothing to jump over. Where the fan
    // changes or the string ends in a stack error, no view at all may jump.
    EXPECT_EQ(skipped > 0, c.jumps);
  }
}

}  // namespace
}  // namespace ramiflor
