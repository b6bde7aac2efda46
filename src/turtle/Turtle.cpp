#include "turtle/Turtle.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <utility>

#include "system/Checkpoint.h"
#include "turtle/PassSupport.h"

namespace ramiflor {

namespace {
using pass::kRangeErrorText;
using pass::kStackErrorText;
using pass::kTwoPi;
using pass::ToPixel;
}  // namespace

namespace {
// Stands in when no canvas is attached: nothing to see, size 0 x 0.
class NullCanvas final : public TCanvas {
 public:
  int Width() const override { return 0; }
  int Height() const override { return 0; }
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void FillWhite() override {}
};
NullCanvas gNullCanvas;
}  // namespace

TCanvas* TTurtle::NoCanvas() { return &gNullCanvas; }

double NormalizeAngle(double a) {
  // Far out of range the subtraction below would never get anywhere.
  if (std::fabs(a) > 1e6) a = std::fmod(a, kTwoPi);
  while (a >= kTwoPi) a -= kTwoPi;
  while (a < 0) a += kTwoPi;
  return a;
}

TTurtle::TTurtle(TCanvas* canvas) : FCanvas(canvas ? canvas : NoCanvas()) {
  ResetTurtle();
  FTurtleRotation = 0;
  SetNrOfDirections(MaxDirections);
  SetTurtleStep(1.0);
  FScale = 1.0;
  FStopRequested = false;
  FPassDone = true;
}

void TTurtle::BuildDirectionTables() {
  const double increment = kTwoPi / FNrOfDirections;
  for (int k = 0; k < FNrOfDirections; ++k) {
    FCosTable[k] = std::cos(k * increment + FTurtleRotation);
    FSinTable[k] = std::sin(k * increment + FTurtleRotation);
  }
}

void TTurtle::SetNrOfDirections(DirCount v) {
  if (v >= 1 && v <= MaxDirections) {
    FTurtleError = false;
    FStatusText = "OK";
    FNrOfDirections = v;
    BuildDirectionTables();
    return;
  }
  FStatusText = "Turtle Error : Illegal number of turtle directions: " + std::to_string(v) +
                ".\r\nMust be in range of 1 to " + std::to_string(MaxDirections) + ".";
  FTurtleError = true;
}

void TTurtle::SetTurtleRotation(double r) {
  FTurtleRotation = NormalizeAngle(r);
  SetNrOfDirections(FNrOfDirections);
}

// "<" and ">": the heading becomes direction 0 of a fan with another number of directions.
void TTurtle::Fold(int newDirections) {
  FTurtleRotation = NormalizeAngle(FTurtleRotation + FDirection * kTwoPi / FNrOfDirections);
  FDirection = 0;
  SetNrOfDirections(static_cast<DirCount>(newDirections));
}

void TTurtle::ExecuteCommand(char ch) {
  if (FStopRequested) return;
  FTurtleError = false;
  FStatusText = "OK";
  const int n = FNrOfDirections;
  switch (ch) {
    case 'F':
    case 'f':
      FTurtleX += FStepSign * FCosTable[FDirection];
      FTurtleY += FStepSign * FSinTable[FDirection];
      break;
    case '+':
      FDirection = static_cast<std::uint8_t>(FDirection == 0 ? n - 1 : FDirection - 1);
      break;
    case '-':
      FDirection = static_cast<std::uint8_t>((FDirection + 1) % n);
      break;
    case '|':
      FStepSign = static_cast<std::int8_t>(-FStepSign);
      break;
    case '[':
      PushDouble(FPositionStack, FTurtleX);
      PushDouble(FPositionStack, FTurtleY);
      PushInt(FStateStack, FDirection);
      PushInt(FStateStack, FStepSign);
      break;
    case ']':
      FStepSign = static_cast<std::int8_t>(PopInt(FStateStack));
      FDirection = static_cast<std::uint8_t>(PopInt(FStateStack));
      FTurtleY = PopDouble(FPositionStack);
      FTurtleX = PopDouble(FPositionStack);
      break;
    case '<':
      Fold(n == 1 ? MaxDirections : n - 1);
      break;
    case '>':
      Fold(n % MaxDirections + 1);
      break;
    default:
      break;
  }
}

void TTurtle::SetDialect(TDialect dialect) {
  FDialect = dialect;
  FNativePieces.Invalidate();
  FFractIntPieces.Invalidate();
}

void TTurtle::ResetTurtle() {
  FDirection = 0;
  FTurtleX = 0;
  FTurtleY = 0;
  FStepSign = 1;
  FAngle = 0;
  FSize = 1;
  FReverse = false;
  FColor = kStartColor;
  FFractIntStack.clear();
  ClearDoubleStack(FPositionStack);
  ClearIntStack(FStateStack);
  ClearDoubleStack(FRotationStack);
  ClearIntStack(FDirectionsStack);
}

bool TTurtle::TakeStackError() {
  // Every flag is read, so that none is left for later.
  const bool positions = TakeError(FPositionStack), states = TakeError(FStateStack),
             rotations = TakeError(FRotationStack), fans = TakeError(FDirectionsStack);
  return positions || states || rotations || fans;
}

void TTurtle::ClearError() {
  FTurtleError = false;
  FStatusText = "OK";
}

void TTurtle::SetCommandString(std::string s) {
  auto owner = std::make_shared<const std::string>(std::move(s));
  FCommandString = *owner;
  FCommandOwner = std::move(owner);
  FNativePieces.Invalidate();
  FFractIntPieces.Invalidate();
}

void TTurtle::SetCommands(std::shared_ptr<const void> owner, std::string_view commands) {
  FCommandOwner = std::move(owner);
  FCommandString = commands;
  FNativePieces.Invalidate();
  FFractIntPieces.Invalidate();
}

// The pieces hold the states of the measured walk: a drawing may jump by them only when it
// walks the same commands from the same start with the same fan. In the fitted view every
// piece is on the canvas.
bool TTurtle::PiecesUsable() const {
  const bool valid =
      FDialect == TDialect::FractInt ? FFractIntPieces.Valid() : FNativePieces.Valid();
  return valid && !FViewFitted && FPiecesDialect == FDialect && FAngle == 0 && FSize == 1 &&
         !FReverse && FColor == kStartColor && FFractIntStack.empty() &&
         FPiecesCommands == FCommandString.data() && FPiecesLength == FCommandString.size() &&
         FPiecesDirections == FNrOfDirections && FPiecesRotation == FTurtleRotation &&
         FTurtleX == 0 && FTurtleY == 0 && FDirection == 0 && FStepSign == 1 &&
         FPositionStack.Items.empty() && FStateStack.Items.empty();
}

void TTurtle::RememberMeasuredWalk(TDialect dialect) {
  FPiecesDialect = dialect;
  FPiecesCommands = FCommandString.data();
  FPiecesLength = FCommandString.size();
  FPiecesDirections = FNrOfDirections;
  FPiecesRotation = FTurtleRotation;
}

void TTurtle::Release() {
  ResetTurtle();
  FPositionStack.Items.shrink_to_fit();
  FStateStack.Items.shrink_to_fit();
  FFractIntStack.shrink_to_fit();
}

std::int32_t TTurtle::GetProgress() const {
  if (FCommandString.empty()) return 100;  // nothing left to do
  return static_cast<std::int32_t>(static_cast<double>(FCommandIndex) /
                                   static_cast<double>(FCommandString.size()) * 100.0);
}

void TTurtle::ClearCanvas() {
  FCanvas->FillWhite();
  ResetTurtle();
}

// Both passes: one checkpoint call per command, the stop request (which may come from
// another thread at any time) read at every checkpoint, the stacks' error flag read after
// every command. Runs of commands between two checkpoints go through a tight loop that tests
// nothing; the stop takes effect at the next checkpoint, as if it had come there.
template <bool Drawing>
void TTurtle::RunPass() {
  const char* const commands = FCommandString.data();
  const std::size_t n = FCommandString.size();
  std::size_t p = 0;        // commands executed
  std::size_t started = 0;  // commands whose turn has come (the progress marker counts them)
  bool stackError = false;
  bool rangeError = false;
  TakeStackError();  // a fault left behind by a command on its own is not this pass's
  auto& positions = FPositionStack.Items;
  auto& states = FStateStack.Items;

  const int left = FCanvas->Left();
  const int top = FCanvas->Top();
  const double offsetX = FOffsetX, offsetY = FOffsetY;
  const auto mapX = [&](double x, int& px) {
    return ToPixel((x - FMinX) * FScale + offsetX, left, px);
  };
  const auto mapY = [&](double y, int& py) {
    return ToPixel((y - FMinY) * FScale + offsetY, top, py);
  };

  // The measuring pass cuts the path into pieces; the drawing pass jumps over those outside.
  auto& pieces = FNativePieces;
  const auto beginPiece = [&] {
    pieces.Begin(p, {FTurtleX, FTurtleY, FDirection, FStepSign}, FTurtleX, FTurtleY,
                 positions.size() / 2);
  };
  const auto endPiece = [&] {
    const auto& piece = pieces.Current();
    TakeInBox(piece);
    pieces.End(positions, positions.size() / 2,
               [&](const std::vector<double>&, std::size_t from, std::vector<TNativeFrame>& out) {
                 for (std::size_t k = from; 2 * k < positions.size(); ++k)
                   out.push_back(
                       {positions[2 * k], positions[2 * k + 1], states[2 * k], states[2 * k + 1]});
               });
  };
  bool usePieces = false;  // the drawing pass: jump over the pieces outside the canvas
  bool recording = false;  // the measuring pass: cut the path into pieces
  if constexpr (Drawing) {
    FCommandsSkipped = 0;
    usePieces = PiecesUsable();
  } else {
    RememberMeasuredWalk(TDialect::Native);
    recording = pieces.Start(n);
    if (recording) beginPiece();
  }
  const double canvasWidth = FCanvas->Width(), canvasHeight = FCanvas->Height();
  // Jumps from the start of a piece over it and the following pieces that lie wholly outside
  // the canvas: the turtle and the branch stack as they would be after them, the pen at the
  // turtle's pixel. False when there was nothing to jump over.
  const auto jumpOutside = [&]() -> bool {
    const std::size_t first = p / kPieceLength;
    int penX = 0, penY = 0;
    const std::size_t last = pieces.Jump(
        first,
        [&](const auto& piece, const auto& next) {
          return pass::Outside(piece, FMinX, FMinY, FScale, offsetX, offsetY, canvasWidth,
                               canvasHeight) &&
                 mapX(next.start.x, penX) && mapY(next.start.y, penY);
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
    const std::size_t to = std::min(n, pieces[last].begin);
    FCommandsSkipped += to - p;
    p = to;
    started = std::max(started, p);
    return true;
  };

  while (p < n && !stackError && !rangeError) {
    if constexpr (Drawing) {
      if (usePieces && p % kPieceLength == 0 && jumpOutside()) continue;
    }
    std::size_t chunk = std::min<std::size_t>(n - p, system::ChecksLeft() - 1);
    if (chunk == 0 || FStopRequested) {
      started = p + 1;
      FCommandIndex = static_cast<std::int32_t>(started / 100 * 100);
      if constexpr (Drawing) FCanvas->Checkpoint();
      system::Checkpoint();
      if (FStopRequested) break;
      chunk = 1;
    } else {
      // Runs end where pieces do, when pieces are made or jumped by.
      if (recording || usePieces)
        chunk = std::min(chunk, (p / kPieceLength + 1) * kPieceLength - p);
      system::SkipChecks(static_cast<std::uint32_t>(chunk));
    }

    // Hot state in locals; written back before anything that reads the members.
    double x = FTurtleX, y = FTurtleY;
    int dir = FDirection;
    int sign = FStepSign;
    int dirs = FNrOfDirections;
    // The measuring pass: the box of the piece under way, the frames of the stack it has not
    // touched, whether it may be jumped over, its lines.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::size_t keptFrames = 0;
    bool skippable = false;
    std::int64_t lines = 0;
    if constexpr (!Drawing) {
      if (recording) {
        const auto& piece = pieces.Current();
        minX = piece.minX;
        maxX = piece.maxX;
        minY = piece.minY;
        maxY = piece.maxY;
        keptFrames = piece.keptFrames;
        skippable = piece.skippable;
        lines = piece.lines;
      } else {
        minX = FMinX;
        maxX = FMaxX;
        minY = FMinY;
        maxY = FMaxY;
      }
    }
    const auto store = [&] {
      FTurtleX = x;
      FTurtleY = y;
      FDirection = static_cast<std::uint8_t>(dir);
      FStepSign = static_cast<std::int8_t>(sign);
    };
    const auto load = [&] {
      x = FTurtleX;
      y = FTurtleY;
      dir = FDirection;
      sign = FStepSign;
      dirs = FNrOfDirections;
    };

    const std::size_t end = p + chunk;
    for (; p < end; ++p) {
      switch (commands[p]) {
        case 'F':
          if constexpr (!Drawing) ++lines;
          [[fallthrough]];
        case 'f': {
          x += sign * FCosTable[dir];
          y += sign * FSinTable[dir];
          if constexpr (Drawing) {
            int px, py;
            if (!mapX(x, px) || !mapY(y, py)) {
              rangeError = true;
              break;
            }
            if (commands[p] == 'F') {
              FCanvas->LineTo(px, py);
              ++FLinesDrawn;
            } else {
              FCanvas->MoveTo(px, py);
            }
          } else {
            maxX = std::max(maxX, x);
            minX = std::min(minX, x);
            maxY = std::max(maxY, y);
            minY = std::min(minY, y);
          }
          break;
        }
        case '+':
          dir = dir == 0 ? dirs - 1 : dir - 1;
          break;
        case '-':
          dir = (dir + 1) % dirs;
          break;
        case '|':
          sign = -sign;
          break;
        case '[': {
          // Branches are frequent in plants: push in place while there is room.
          if (positions.size() + 2 <= positions.capacity() &&
              states.size() + 2 <= states.capacity()) {
            positions.push_back(x);
            positions.push_back(y);
            states.push_back(dir);
            states.push_back(sign);
            break;
          }
          store();
          ExecuteCommand('[');
          load();
          if (TakeStackError()) stackError = true;
          break;
        }
        case ']': {
          if (positions.size() >= 2 && states.size() >= 2) {
            sign = states.back();
            states.pop_back();
            dir = states.back();
            states.pop_back();
            y = positions.back();
            positions.pop_back();
            x = positions.back();
            positions.pop_back();
          } else {
            store();
            ExecuteCommand(']');
            load();
            if (TakeStackError()) {
              stackError = true;
              break;
            }
          }
          if constexpr (Drawing) {
            int px, py;
            if (!mapX(x, px) || !mapY(y, py))
              rangeError = true;
            else
              FCanvas->MoveTo(px, py);
          } else if (positions.size() / 2 < keptFrames) {
            // Back to a branch an earlier piece began: the pen goes there, so the piece's box
            // takes it in. (A branch of this piece's own began inside the box.)
            keptFrames = positions.size() / 2;
            maxX = std::max(maxX, x);
            minX = std::min(minX, x);
            maxY = std::max(maxY, y);
            minY = std::min(minY, y);
          }
          break;
        }
        case '<':
        case '>':
          if constexpr (!Drawing) skippable = false;  // the fan changes
          store();
          ExecuteCommand(commands[p]);
          load();
          if (TakeStackError()) stackError = true;
          break;
        default:
          break;
      }
      if (stackError || rangeError) {
        ++p;
        break;
      }
    }
    store();
    if constexpr (!Drawing) {
      if (recording) {
        auto& piece = pieces.Current();
        piece.minX = minX;
        piece.maxX = maxX;
        piece.minY = minY;
        piece.maxY = maxY;
        piece.keptFrames = keptFrames;
        piece.skippable = skippable;
        piece.lines = lines;
        if (p % kPieceLength == 0 || p == n) {
          endPiece();
          beginPiece();  // after the last piece: the state the path ends with
        }
      } else {
        FMinX = minX;
        FMaxX = maxX;
        FMinY = minY;
        FMaxY = maxY;
      }
    }
    started = std::max(started, p);
  }
  FCommandIndex = static_cast<std::int32_t>(started / 100 * 100);
  if constexpr (!Drawing) {
    const bool whole = recording && p == n && !stackError && !rangeError && !FStopRequested;
    // Stopped or failed inside a piece: the extents still take in what was walked.
    if (recording && !whole) endPiece();
    if (recording) pieces.Finish(whole);
  }

  if (stackError || rangeError) {
    FTurtleError = true;
    FStatusText = stackError ? kStackErrorText : kRangeErrorText;
  }
}

void TTurtle::Measure() {
  ResetTurtle();
  FPassDone = false;
  FCommandIndex = 0;
  FTurtleError = false;
  FStatusText = "OK";
  PushInt(FDirectionsStack, FNrOfDirections);
  PushDouble(FRotationStack, FTurtleRotation);
  FMinX = FMaxX = FMinY = FMaxY = 0;

  if (FDialect == TDialect::FractInt)
    RunFractIntPass<false>();
  else
    RunPass<false>();

  if (FMaxX == FMinX) FMaxX = FMinX + 1;
  if (FMaxY == FMinY) FMaxY = FMinY + 1;
  FTurtleRotation = PopDouble(FRotationStack);
  const int restored = PopInt(FDirectionsStack);
  TakeStackError();
  if (restored >= 1 && restored <= MaxDirections) {
    FNrOfDirections = static_cast<DirCount>(restored);
    BuildDirectionTables();
  } else {
    FTurtleError = true;
    FStatusText = kRangeErrorText;
  }
  FPassDone = true;
  ResetTurtle();
}

void TTurtle::Draw() {
  FPassDone = false;
  FCommandIndex = 0;
  FTurtleError = false;
  FStatusText = "OK";
  FLinesDrawn = 0;
  FScale = ViewScale();
  // The fitted view adds nothing: its pixels are exactly those of the plain scaling.
  FOffsetX = FViewFitted ? 0.0 : PixelX(FMinX);
  FOffsetY = FViewFitted ? 0.0 : PixelY(FMinY);
  int px, py;
  if (!ToPixel((FTurtleX - FMinX) * FScale + FOffsetX, FCanvas->Left(), px) ||
      !ToPixel((FTurtleY - FMinY) * FScale + FOffsetY, FCanvas->Top(), py)) {
    FTurtleError = true;
    FStatusText = kRangeErrorText;
    FPassDone = true;
    return;
  }
  FCanvas->MoveTo(px, py);
  FCanvas->SetPenColor(FColor);
  if (FDialect == TDialect::FractInt)
    RunFractIntPass<true>();
  else
    RunPass<true>();
  FPassDone = true;
}

}  // namespace ramiflor
