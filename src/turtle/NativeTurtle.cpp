// The turtle's passes over native command strings:
//
//   F     draw one step along the heading                 f    move one step along it
//   + -   heading -1 / +1 in the fan                      |    the steps go the other way
//   [ ]   push / pop the position, the heading and the way the steps go
//   < >   a fan of one direction fewer / more, direction 0 of it where the turtle heads
//
// The measuring pass cuts the path into pieces (turtle/PathPieces.h); a drawing in a zoomed
// view jumps over those that lie wholly outside the canvas.

#include <algorithm>
#include <vector>

#include "turtle/PassSupport.h"
#include "turtle/Turtle.h"

namespace ramiflor {

// The turtle's state while a run of commands goes by.
struct TTurtle::TNativeRun {
  double x, y;
  int dir, sign, dirs;
  std::size_t p;  // the command under way
  bool stackError = false;
  bool rangeError = false;
  TPieceTally tally;  // the measuring pass's

  [[gnu::always_inline]] TNativeRun(const TTurtle& t, std::size_t at) : p(at) { Load(t); }
  // From the members and back: a run begins and ends so, and so does a command that works on
  // the members.
  [[gnu::always_inline]] void Load(const TTurtle& t) {
    x = t.FTurtleX;
    y = t.FTurtleY;
    dir = t.FDirection;
    sign = t.FStepSign;
    dirs = t.FNrOfDirections;
  }
  [[gnu::always_inline]] void Store(TTurtle& t) const {
    t.FTurtleX = x;
    t.FTurtleY = y;
    t.FDirection = static_cast<std::uint8_t>(dir);
    t.FStepSign = static_cast<std::int8_t>(sign);
  }
};

// A command that works on the members (a push without room, a pop from an empty stack, a new
// fan): the run's state goes there and back. False on a stack error.
[[gnu::always_inline]] inline bool TTurtle::ExecuteInRun(TNativeRun& run, char ch) {
  run.Store(*this);
  ExecuteCommand(ch);
  run.Load(*this);
  if (TakeStackError()) run.stackError = true;
  return !run.stackError;
}

// "F" and "f": one step along the heading, the pen down or up.
template <bool Drawing>
[[gnu::always_inline]] inline bool TTurtle::Advance(TNativeRun& run, const pass::TPixelMap& map,
                                                    bool pen) {
  run.x += run.sign * FCosTable[run.dir];
  run.y += run.sign * FSinTable[run.dir];
  return PenTo<Drawing>(run, map, pen);
}

// "[": branches are frequent in plants, so the frame is pushed in place while there is room.
[[gnu::always_inline]] inline bool TTurtle::PushBranch(TNativeRun& run) {
  auto& positions = FPositionStack.Items;
  auto& states = FStateStack.Items;
  if (positions.size() + 2 <= positions.capacity() && states.size() + 2 <= states.capacity()) {
    positions.push_back(run.x);
    positions.push_back(run.y);
    states.push_back(run.dir);
    states.push_back(run.sign);
    return true;
  }
  return ExecuteInRun(run, '[');
}

// "]": back to the frame on top of the stack, the pen too.
template <bool Drawing>
[[gnu::always_inline]] inline bool TTurtle::PopBranch(TNativeRun& run, const pass::TPixelMap& map) {
  auto& positions = FPositionStack.Items;
  auto& states = FStateStack.Items;
  if (positions.size() >= 2 && states.size() >= 2) {
    run.sign = states.back();
    states.pop_back();
    run.dir = states.back();
    states.pop_back();
    run.y = positions.back();
    positions.pop_back();
    run.x = positions.back();
    positions.pop_back();
  } else if (!ExecuteInRun(run, ']')) {
    return false;
  }
  if constexpr (Drawing) {
    return PenTo<Drawing>(run, map, false);
  } else if (positions.size() / 2 < run.tally.keptFrames) {
    // Back to a branch an earlier piece began: the pen goes there, so the piece's box takes
    // it in. (A branch of this piece's own began inside the box.)
    run.tally.keptFrames = positions.size() / 2;
    run.tally.TakeIn(run.x, run.y);
  }
  return true;
}

// One command; false when it fails (the run says why).
template <bool Drawing>
[[gnu::always_inline]] inline bool TTurtle::NativeCommand(TNativeRun& run,
                                                          const pass::TPixelMap& map, char ch) {
  switch (ch) {
    case 'F':
      if constexpr (!Drawing) ++run.tally.lines;
      [[fallthrough]];
    case 'f':
      return Advance<Drawing>(run, map, ch == 'F');
    case '+':
      run.dir = run.dir == 0 ? run.dirs - 1 : run.dir - 1;
      break;
    case '-':
      run.dir = (run.dir + 1) % run.dirs;
      break;
    case '|':
      run.sign = -run.sign;
      break;
    case '[':
      return PushBranch(run);
    case ']':
      return PopBranch<Drawing>(run, map);
    case '<':
    case '>':
      if constexpr (!Drawing) run.tally.skippable = false;  // the fan changes
      return ExecuteInRun(run, ch);
    default:
      break;
  }
  return true;
}

// One run of commands, from walk.p to `end` or to the first that fails, through a tight loop
// over the run's locals that tests nothing else; the members take its state back at its end.
template <bool Drawing>
void TTurtle::RunNativeCommands(pass::TWalk& walk, std::size_t end) {
  const char* const commands = walk.commands;
  const pass::TPixelMap map = walk.map;
  TNativeRun run(*this, walk.p);
  // The measuring pass: the box of the piece under way (of the whole path when no pieces are
  // made), the frames of the stack it has not touched, whether it may be jumped over, its lines.
  if constexpr (!Drawing) {
    if (walk.recording)
      run.tally = FNativePieces->Current();
    else
      run.tally = {FMinX, FMaxX, FMinY, FMaxY, false, 0, 0};
  }
  for (; run.p < end; ++run.p) {
    if (!NativeCommand<Drawing>(run, map, commands[run.p])) {
      ++run.p;
      break;
    }
  }
  run.Store(*this);
  walk.p = run.p;
  walk.stackError = run.stackError;
  walk.rangeError = run.rangeError;
  if constexpr (!Drawing)
    KeepTally(run.tally, walk.recording ? &FNativePieces->Current() : nullptr);
}

// The measuring pass's pieces: one begins at command `at`, with the turtle as it stands.
void TTurtle::BeginNativePiece(std::size_t at) {
  FNativePieces->Begin(at, {FTurtleX, FTurtleY, FDirection, FStepSign}, FTurtleX, FTurtleY,
                       FPositionStack.Items.size() / 2);
}

// The piece under way ends: the extents take in its box, and it keeps the frames it leaves
// pushed.
void TTurtle::EndNativePiece() {
  const auto& positions = FPositionStack.Items;
  const auto& states = FStateStack.Items;
  TakeInBox(FNativePieces->Current());
  FNativePieces->End(
      positions, positions.size() / 2,
      [&](const std::vector<double>&, std::size_t from, std::vector<TNativeFrame>& out) {
        for (std::size_t k = from; 2 * k < positions.size(); ++k)
          out.push_back({positions[2 * k], positions[2 * k + 1], states[2 * k], states[2 * k + 1]});
      });
}

// At the start of a piece: jumps over it and the following pieces that lie wholly outside
// the canvas, the turtle and the branch stack as they would be after them, the pen at the
// turtle's pixel. False when there was nothing to jump over.
bool TTurtle::JumpNativePieces(pass::TWalk& walk) {
  auto& positions = FPositionStack.Items;
  auto& states = FStateStack.Items;
  const auto& pieces = *FNativePieces;
  const std::size_t first = walk.p / kPieceLength;
  int penX = 0, penY = 0;
  const std::size_t last = pieces.Jump(
      first,
      [&](const auto& piece, const auto& next) {
        return walk.map.Outside(piece) && walk.map.Map(next.start.x, next.start.y, penX, penY);
      },
      [&](const auto& piece) {
        positions.resize(2 * piece.keptFrames);
        states.resize(2 * piece.keptFrames);
        const TNativeFrame* frames = pieces.LeftFrames(piece);
        for (std::size_t k = 0; k < piece.leftFrames; ++k) {
          positions.push_back(frames[k].x);
          positions.push_back(frames[k].y);
          states.push_back(frames[k].direction);
          states.push_back(frames[k].sign);
        }
        FLinesDrawn += piece.lines;
      });
  if (last == first) return false;
  const TNativeFrame& at = pieces[last].start;
  FTurtleX = at.x;
  FTurtleY = at.y;
  FDirection = static_cast<std::uint8_t>(at.direction);
  FStepSign = static_cast<std::int8_t>(at.sign);
  FCanvas->MoveTo(penX, penY);
  const std::size_t to = std::min(walk.n, pieces[last].begin);
  FCommandsSkipped += to - walk.p;
  walk.p = to;
  walk.started = std::max(walk.started, walk.p);
  return true;
}

// Both passes: one checkpoint call per command, the stop request (which may come from
// another thread at any time) read at every checkpoint, the stacks' error flag read after
// every command. Runs of commands between two checkpoints go through a tight loop that tests
// nothing; the stop takes effect at the next checkpoint, as if it had come there.
template <bool Drawing>
void TTurtle::RunPass() {
  TakeStackError();  // a fault left behind by a command on its own is not this pass's
  pass::TWalk walk = StartWalk(Drawing, TDialect::Native);
  if (walk.recording) BeginNativePiece(0);
  while (walk.Going()) {
    if constexpr (Drawing) {
      if (walk.usePieces && walk.p % kPieceLength == 0 && JumpNativePieces(walk)) continue;
    }
    // Runs end where pieces do, when pieces are made or jumped by.
    const bool pieces = walk.recording || walk.usePieces;
    const std::size_t run =
        NextRun(walk, pieces ? (walk.p / kPieceLength + 1) * kPieceLength : walk.n);
    if (run == 0) break;
    RunNativeCommands<Drawing>(walk, walk.p + run);
    if constexpr (!Drawing) {
      if (walk.recording && (walk.p % kPieceLength == 0 || walk.p == walk.n)) {
        EndNativePiece();
        BeginNativePiece(walk.p);  // after the last piece: the state the path ends with
      }
    }
    walk.started = std::max(walk.started, walk.p);
  }
  if constexpr (!Drawing) {
    if (walk.recording) {
      const bool whole =
          walk.p == walk.n && !walk.stackError && !walk.rangeError && !FStopRequested;
      // Stopped or failed inside a piece: the extents still take in what was walked.
      if (!whole) EndNativePiece();
      FNativePieces->Finish(whole);
    }
  }
  EndWalk(walk);
}

template void TTurtle::RunPass<false>();
template void TTurtle::RunPass<true>();

}  // namespace ramiflor
