// The turtle's passes over the strings of parametric rules, whose modules carry their numbers
// in parentheses ("F(2.5)+(30)A(1,2)"). The commands are the native ones, and a number says how
// far or how much:
//
//   F F(l)   draw one step, or l steps, along the heading      f f(l)  move so, without drawing
//   + +(a)   turn left by the fan's angle, or by a degrees     - -(a)  turn right so
//   |        the steps go the other way                        [ ]     push / pop the state
//   < >      a fan of one direction fewer / more (only the angle of "+" and "-" changes)
//   ' '(n)   the next colour of the palette, or colour n       , ,(n)  the previous one, or n
//   # #(w)   a line one pixel wider, or w steps wide           ! !(w)  one pixel narrower, or w
//
// Any other module is no command: it goes by with its numbers. The heading is an angle, so a
// turn by any number of degrees keeps its exact direction; "[" keeps the position, the
// heading, the way the steps go, the colour and the width (not the fan, as in the native
// turtle). A width given in steps grows and shrinks with the view; "#" and "!" step by a
// pixel, and a line is never drawn narrower than one pixel.

#include <charconv>
#include <cmath>
#include <new>

#include "turtle/PassSupport.h"
#include "turtle/Turtle.h"

namespace ramiflor {

namespace {

constexpr double kDegree = pass::kTwoPi / 360;
// The most numbers a command reads; the rest of a module's numbers go by unread.
constexpr int kCommandNumbers = 1;

// A colour number taken into the palette.
int ColorIndex(double value) {
  if (!(value >= 0 && value < 1e9)) return 0;
  return static_cast<int>(static_cast<long long>(value) % TTurtle::kFractIntColors);
}

}  // namespace

struct TTurtle::TModuleRun {
  const char* commands;
  std::size_t n;
  double x, y;
  double heading;  // radians, in the fan's terms: direction k of the fan is 2 pi k / N + rotation
  double fanAngle;
  int dirs;
  int sign;
  int color;
  double width;  // > 0: steps; < 0: pixels (-w); the pen's width is never below one pixel
  std::size_t p;
  bool stackError = false;
  bool rangeError = false;
  TPieceTally tally;
  // The numbers of the module under way: how many, and the first of them.
  int count = 0;
  double number = 0;

  TModuleRun(const TTurtle& t, const pass::TWalk& walk)
      : commands(walk.commands),
        n(walk.n),
        x(t.FTurtleX),
        y(t.FTurtleY),
        heading(t.FModuleHeading),
        fanAngle(pass::kTwoPi / t.FModuleDirections),
        dirs(t.FModuleDirections),
        sign(t.FStepSign),
        color(t.FColor),
        width(t.FModuleWidth),
        p(walk.p) {}
  void Store(TTurtle& t) const {
    t.FTurtleX = x;
    t.FTurtleY = y;
    t.FModuleHeading = heading;
    t.FModuleDirections = dirs;
    t.FStepSign = static_cast<std::int8_t>(sign);
    t.FColor = static_cast<std::uint8_t>(color);
    t.FModuleWidth = width;
  }
  // Reads the numbers in parentheses after the command at p, if any; p goes to the last
  // character of the module. A number that does not read counts as 0.
  void ReadNumbers() {
    count = 0;
    if (p + 1 >= n || commands[p + 1] != '(') return;
    std::size_t q = p + 2;
    while (q < n && commands[q] != ')') {
      std::size_t end = q;
      while (end < n && commands[end] != ',' && commands[end] != ')') ++end;
      if (count < kCommandNumbers) {
        double value = 0;
        const auto [ptr, ec] = std::from_chars(commands + q, commands + end, value);
        number = ec == std::errc() && ptr == commands + end ? value : 0;
      }
      ++count;
      q = end < n && commands[end] == ',' ? end + 1 : end;
    }
    p = q < n ? q : n - 1;
  }
  void TurnBy(double radians) {
    heading += radians;
    // Far out, a sum of many small turns would lose its fraction: keep it within a turn.
    if (std::fabs(heading) > 1e9) heading = std::fmod(heading, pass::kTwoPi);
  }
};

// The pen's width in pixels for the run's width at the drawing's scale.
double TTurtle::ModulePenWidth(double width) const {
  const double pixels = width > 0 ? width * FScale : -width;
  return pixels < 1 || !std::isfinite(pixels) ? 1.0 : pixels;
}

template <bool Drawing>
bool TTurtle::ModuleStep(TModuleRun& run, const pass::TPixelMap& map, double steps, bool pen) {
  run.x += run.sign * steps * std::cos(run.heading);
  run.y += run.sign * steps * std::sin(run.heading);
  if constexpr (!Drawing) run.tally.lines += pen;
  return PenTo<Drawing>(run, map, pen);
}

template <bool Drawing>
void TTurtle::ModuleStyle(TModuleRun& run, int color, double width) {
  const bool newColor = color != run.color, newWidth = width != run.width;
  run.color = color;
  run.width = width;
  if constexpr (Drawing) {
    if (newColor) FCanvas->SetPenColor(static_cast<std::uint8_t>(color));
    if (newWidth) FCanvas->SetPenWidth(ModulePenWidth(width));
  }
}

template <bool Drawing>
bool TTurtle::ModuleCommand(TModuleRun& run, const pass::TPixelMap& map) {
  const char ch = run.commands[run.p];
  run.ReadNumbers();
  const bool given = run.count > 0;
  switch (ch) {
    case 'F':
    case 'f':
      return ModuleStep<Drawing>(run, map, given ? run.number : 1.0, ch == 'F');
    case '+':
      run.TurnBy(given ? -run.number * kDegree : -run.fanAngle);
      break;
    case '-':
      run.TurnBy(given ? run.number * kDegree : run.fanAngle);
      break;
    case '|':
      run.sign = -run.sign;
      break;
    case '<':
      run.dirs = run.dirs == 1 ? MaxDirections : run.dirs - 1;
      run.fanAngle = pass::kTwoPi / run.dirs;
      break;
    case '>':
      run.dirs = run.dirs % MaxDirections + 1;
      run.fanAngle = pass::kTwoPi / run.dirs;
      break;
    case '\'':
      ModuleStyle<Drawing>(run, given ? ColorIndex(run.number) : (run.color + 1) % kFractIntColors,
                           run.width);
      break;
    case ',':
      ModuleStyle<Drawing>(
          run, given ? ColorIndex(run.number) : (run.color + kFractIntColors - 1) % kFractIntColors,
          run.width);
      break;
    case '#':
    case '!': {
      double width = run.width;
      if (given)
        width = run.number > 0 ? run.number : -1;
      else
        width = -std::max(1.0, ModulePenWidth(run.width) + (ch == '#' ? 1 : -1));
      ModuleStyle<Drawing>(run, run.color, width);
      break;
    }
    case '[':
      try {
        FModuleStack.push_back({run.x, run.y, run.heading, run.width, run.sign, run.color});
      } catch (const std::bad_alloc&) {
        run.stackError = true;
        return false;
      }
      break;
    case ']': {
      if (FModuleStack.empty()) {
        run.stackError = true;
        return false;
      }
      const TModuleFrame frame = FModuleStack.back();
      FModuleStack.pop_back();
      run.x = frame.x;
      run.y = frame.y;
      run.heading = frame.heading;
      run.sign = frame.sign;
      ModuleStyle<Drawing>(run, frame.color, frame.width);
      if (!PenTo<Drawing>(run, map, false)) return false;
      break;
    }
    default:
      break;
  }
  return true;
}

// A pass: runs of commands between the checkpoints through a tight loop over the run's
// locals. The path is not cut into pieces: a zoomed drawing walks all of it.
template <bool Drawing>
void TTurtle::RunModulePass() {
  pass::TWalk walk{FCommandString.data(), FCommandString.size(), PixelMap()};
  if constexpr (Drawing) {
    FCommandsSkipped = 0;
    FCanvas->SetPenWidth(ModulePenWidth(FModuleWidth));
  } else {
    DropPieces();
  }
  while (walk.Going()) {
    const std::size_t length = NextRun(walk, walk.n);
    if (length == 0) break;
    const std::size_t end = walk.p + length;
    TModuleRun run(*this, walk);
    if constexpr (!Drawing) run.tally = {FMinX, FMaxX, FMinY, FMaxY, false, 0, 0};
    for (; run.p < end; ++run.p) {
      if (!ModuleCommand<Drawing>(run, walk.map)) {
        ++run.p;
        break;
      }
    }
    // A module's numbers may have carried the last command past the run's end.
    run.p = std::min(run.p, run.n);
    run.Store(*this);
    walk.p = run.p;
    walk.stackError = run.stackError;
    walk.rangeError = run.rangeError;
    if constexpr (!Drawing) KeepTally(run.tally, nullptr);
    walk.started = std::max(walk.started, walk.p);
  }
  if constexpr (Drawing) FCanvas->SetPenWidth(1);
  EndWalk(walk);
}

template void TTurtle::RunModulePass<false>();
template void TTurtle::RunModulePass<true>();

}  // namespace ramiflor
