// The turtle's passes over FractInt command strings. FractInt's turtle keeps, beside the
// position and the direction index of the fan, an angle in degrees for "d" and "m", a segment
// size, a flag that swaps the turns, and a colour:
//
//   f F   draw one segment along the direction index     g G  move along it
//   d D   draw one segment along the degree angle         m M  move along it
//   + -   direction index -1 / +1 (swapped after "!")     |    index + N div 2
//   \nn   degree angle + nn, /nn  - nn (swapped after "!")
//   @nnn  size * nnn; @innn / nnn; @qnnn * sqrt(nnn); @iqnnn (or @qinnn) / sqrt(nnn)
//   !     swap the turns                                  [ ]  push / pop all but the colour
//   cnn   colour nn; <nn colour + nn; >nn colour - nn, wrapping in the palette (a "<" that
//         lands on 0 gives 1, a ">" that lands on 0 gives the last entry)
//
// A number follows its command directly; a command without one takes 0 (1 for "@"). Index k
// of the fan and 360 k / N degrees point the same way. The pieces of the path, and the jumps
// over those outside the canvas, work as in the native pass.

#include <algorithm>
#include <cmath>
#include <new>

#include "system/Checkpoint.h"
#include "turtle/PassSupport.h"
#include "turtle/Turtle.h"

namespace ramiflor {

namespace {

constexpr double kDegree = pass::kTwoPi / 360;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number after a command: digits with at most one decimal point, and where it ends.
struct TNumber {
  double value;
  std::size_t last;  // the number's last character (the command's when there is none)
};

// The number after the command at commands[at], or `absent` when no digit follows.
TNumber ReadNumber(const char* commands, std::size_t n, std::size_t at, double absent) {
  std::size_t q = at + 1;
  double value = 0;
  bool any = false;
  for (; q < n && IsDigit(commands[q]); ++q) {
    value = value * 10 + (commands[q] - '0');
    any = true;
  }
  if (q < n && commands[q] == '.') {
    ++q;
    for (double unit = 0.1; q < n && IsDigit(commands[q]); ++q, unit /= 10) {
      value += (commands[q] - '0') * unit;
      any = true;
    }
  }
  return {any ? value : absent, q - 1};
}

// A colour number taken into the palette.
int ColorOf(double value) {
  if (!(value < 1e9)) return 0;
  return static_cast<int>(static_cast<long long>(value) % TTurtle::kFractIntColors);
}

// The degree angle's direction, with the fan's rotation.
void Heading(double degrees, double rotation, double& c, double& s) {
  c = std::cos(degrees * kDegree + rotation);
  s = std::sin(degrees * kDegree + rotation);
}

}  // namespace

// Both passes, as the native ones: the stop request is read only at the checkpoints, runs of commands between them go through a tight loop over locals, and the
// pieces' bookkeeping works on the members between two runs.
template <bool Drawing>
void TTurtle::RunFractIntPass() {
  using pass::ToPixel;
  const char* const commands = FCommandString.data();
  const std::size_t n = FCommandString.size();
  std::size_t p = 0;        // commands executed
  std::size_t started = 0;  // commands whose turn has come (the progress marker counts them)
  bool stackError = false;
  bool rangeError = false;
  auto& stack = FFractIntStack;
  const int dirs = FNrOfDirections;
  const double rotation = FTurtleRotation;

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
  auto& pieces = FFractIntPieces;
  bool recording = false;
  bool usePieces = false;
  std::size_t piece = 0;  // the piece under way
  const auto beginPiece = [&] {
    pieces.Begin(p, {{FTurtleX, FTurtleY, FAngle, FSize, FDirection, FReverse}, FColor}, FTurtleX,
                 FTurtleY, stack.size());
  };
  const auto endPiece = [&] {
    const auto& done = pieces.Current();
    TakeInBox(done);
    pieces.End(stack, stack.size(),
               [](const std::vector<TFractIntFrame>& frames, std::size_t from,
                  std::vector<TFractIntFrame>& out) {
                 out.insert(out.end(), frames.begin() + std::ptrdiff_t(from), frames.end());
               });
  };
  if constexpr (Drawing) {
    FCommandsSkipped = 0;
    usePieces = PiecesUsable();
  } else {
    RememberMeasuredWalk(TDialect::FractInt);
    recording = pieces.Start(n);
    if (recording) beginPiece();
  }
  const double canvasWidth = FCanvas->Width(), canvasHeight = FCanvas->Height();
  // At the start of a piece: jumps over it and the following pieces that lie wholly outside
  // the canvas, to the state the next one begins with, the pen at the turtle's pixel.
  const auto jumpOutside = [&]() -> bool {
    int penX = 0, penY = 0;
    const std::size_t last = pieces.Jump(
        piece,
        [&](const auto& at, const auto& next) {
          return pass::Outside(at, FMinX, FMinY, FScale, offsetX, offsetY, canvasWidth,
                               canvasHeight) &&
                 mapX(next.start.frame.x, penX) && mapY(next.start.frame.y, penY);
        },
        [&](const auto& at) {
          stack.resize(at.keptFrames);
          const TFractIntFrame* frames = pieces.LeftFrames(at);
          stack.insert(stack.end(), frames, frames + at.leftFrames);
          FLinesDrawn += at.lines;
        });
    if (last == piece) return false;
    const TFractIntState& next = pieces[last].start;
    FTurtleX = next.frame.x;
    FTurtleY = next.frame.y;
    FAngle = next.frame.angle;
    FSize = next.frame.size;
    FDirection = static_cast<std::uint8_t>(next.frame.direction);
    FReverse = next.frame.reverse;
    FColor = next.color;
    FCanvas->MoveTo(penX, penY);
    FCanvas->SetPenColor(FColor);
    FCommandsSkipped += pieces[last].begin - p;
    p = pieces[last].begin;
    piece = last;
    started = std::max(started, p);
    return true;
  };

  while (p < n && !stackError && !rangeError) {
    if constexpr (Drawing) {
      if (usePieces) {
        while (piece + 1 < pieces.Count() && pieces[piece + 1].begin <= p) ++piece;
        if (pieces[piece].begin == p && jumpOutside()) continue;
      }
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
      if (recording || usePieces) {
        const std::size_t pieceEnd =
            recording ? pieces.Current().begin + kPieceLength
                      : (piece + 1 < pieces.Count() ? pieces[piece + 1].begin : n);
        chunk = std::max<std::size_t>(1, std::min(chunk, pieceEnd - std::min(pieceEnd, p)));
      }
      system::SkipChecks(static_cast<std::uint32_t>(chunk));
    }

    // Hot state in locals; written back before anything that reads the members.
    double x = FTurtleX, y = FTurtleY, angle = FAngle, size = FSize;
    int dir = FDirection;
    bool reverse = FReverse;
    int color = FColor;
    double angleCos, angleSin;
    Heading(angle, rotation, angleCos, angleSin);
    // The measuring pass: the box of the piece under way (of the whole path when no pieces
    // are made), the frames of the stack it has not touched, its lines.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::size_t keptFrames = 0;
    std::int64_t lines = 0;
    if constexpr (!Drawing) {
      if (recording) {
        const auto& at = pieces.Current();
        minX = at.minX;
        maxX = at.maxX;
        minY = at.minY;
        maxY = at.maxY;
        keptFrames = at.keptFrames;
        lines = at.lines;
      } else {
        minX = FMinX;
        maxX = FMaxX;
        minY = FMinY;
        maxY = FMaxY;
      }
    }
    // One segment, or one move, of the current size along (dx, dy); false when its end has
    // no pixel.
    const auto step = [&](double dx, double dy, bool pen) -> bool {
      x += size * dx;
      y += size * dy;
      if constexpr (Drawing) {
        int px, py;
        if (!mapX(x, px) || !mapY(y, py)) return false;
        if (pen) {
          FCanvas->LineTo(px, py);
          ++FLinesDrawn;
        } else {
          FCanvas->MoveTo(px, py);
        }
      } else {
        lines += pen;
        maxX = std::max(maxX, x);
        minX = std::min(minX, x);
        maxY = std::max(maxY, y);
        minY = std::min(minY, y);
      }
      return true;
    };
    const auto setColor = [&](int c) {
      color = c;
      if constexpr (Drawing) FCanvas->SetPenColor(static_cast<std::uint8_t>(color));
    };
    const auto turnTo = [&](double degrees) {
      // Far out, a sum of many small turns would lose its fraction: keep it within a turn.
      if (std::fabs(degrees) > 1e9) degrees = std::fmod(degrees, 360.0);
      angle = degrees;
      Heading(angle, rotation, angleCos, angleSin);
    };
    const auto number = [&](double absent) {
      const TNumber read = ReadNumber(commands, n, p, absent);
      p = read.last;
      return read.value;
    };

    const std::size_t end = p + chunk;
    for (; p < end; ++p) {
      switch (commands[p]) {
        case 'f':
        case 'F':
          rangeError = !step(FCosTable[dir], FSinTable[dir], true);
          break;
        case 'g':
        case 'G':
          rangeError = !step(FCosTable[dir], FSinTable[dir], false);
          break;
        case 'd':
        case 'D':
          rangeError = !step(angleCos, angleSin, true);
          break;
        case 'm':
        case 'M':
          rangeError = !step(angleCos, angleSin, false);
          break;
        case '+':
          if (reverse)
            dir = dir + 1 == dirs ? 0 : dir + 1;
          else
            dir = dir == 0 ? dirs - 1 : dir - 1;
          break;
        case '-':
          if (reverse)
            dir = dir == 0 ? dirs - 1 : dir - 1;
          else
            dir = dir + 1 == dirs ? 0 : dir + 1;
          break;
        case '|':
          dir = (dir + dirs / 2) % dirs;
          break;
        case '\\':
        case '/': {
          const bool turnLeft = commands[p] == '\\';
          const double degrees = number(0);
          turnTo(turnLeft != reverse ? angle + degrees : angle - degrees);
          break;
        }
        case '@': {
          bool inverse = false, root = false;
          for (; p + 1 < n; ++p) {
            const char c = commands[p + 1];
            if ((c == 'i' || c == 'I') && !inverse)
              inverse = true;
            else if ((c == 'q' || c == 'Q') && !root)
              root = true;
            else
              break;
          }
          double factor = number(1);
          if (root) factor = std::sqrt(factor);
          if (!inverse)
            size *= factor;
          else if (factor != 0)
            size /= factor;
          break;
        }
        case '!':
          reverse = !reverse;
          break;
        case 'c':
        case 'C':
          setColor(ColorOf(number(0)));
          break;
        case '<': {
          const int c = (color + ColorOf(number(0))) % kFractIntColors;
          setColor(c == 0 ? 1 : c);
          break;
        }
        case '>': {
          const int c =
              ((color - ColorOf(number(0))) % kFractIntColors + kFractIntColors) % kFractIntColors;
          setColor(c == 0 ? kFractIntColors - 1 : c);
          break;
        }
        case '[':
          try {
            stack.push_back({x, y, angle, size, dir, reverse});
          } catch (const std::bad_alloc&) {
            stackError = true;
          }
          break;
        case ']': {
          if (stack.empty()) {
            stackError = true;
            break;
          }
          const TFractIntFrame& frame = stack.back();
          x = frame.x;
          y = frame.y;
          size = frame.size;
          dir = frame.direction;
          reverse = frame.reverse;
          if (angle != frame.angle) turnTo(frame.angle);
          stack.pop_back();
          if constexpr (Drawing) {
            int px, py;
            if (!mapX(x, px) || !mapY(y, py))
              rangeError = true;
            else
              FCanvas->MoveTo(px, py);
          } else if (stack.size() < keptFrames) {
            // Back to a branch an earlier piece began: the pen goes there, so the piece's
            // box takes it in.
            keptFrames = stack.size();
            maxX = std::max(maxX, x);
            minX = std::min(minX, x);
            maxY = std::max(maxY, y);
            minY = std::min(minY, y);
          }
          break;
        }
        default:
          break;
      }
      if (stackError || rangeError) {
        ++p;
        break;
      }
    }
    // A number may have carried the last command past the run's end.
    p = std::min(p, n);
    FTurtleX = x;
    FTurtleY = y;
    FAngle = angle;
    FSize = size;
    FDirection = static_cast<std::uint8_t>(dir);
    FReverse = reverse;
    FColor = static_cast<std::uint8_t>(color);
    if constexpr (!Drawing) {
      if (recording) {
        auto& at = pieces.Current();
        at.minX = minX;
        at.maxX = maxX;
        at.minY = minY;
        at.maxY = maxY;
        at.keptFrames = keptFrames;
        at.lines = lines;
        if (p >= at.begin + kPieceLength || p == n) {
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
  FCommandIndex = static_cast<std::int32_t>(std::min(started, n) / 100 * 100);
  if constexpr (!Drawing) {
    const bool whole = recording && p == n && !stackError && !rangeError && !FStopRequested;
    // Stopped or failed inside a piece: the extents still take in what was walked.
    if (recording && !whole) endPiece();
    if (recording) pieces.Finish(whole);
  }

  if (stackError || rangeError) {
    FTurtleError = true;
    FStatusText = stackError ? pass::kStackErrorText : pass::kRangeErrorText;
  }
}

template void TTurtle::RunFractIntPass<false>();
template void TTurtle::RunFractIntPass<true>();

}  // namespace ramiflor
