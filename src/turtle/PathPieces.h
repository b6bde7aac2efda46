#pragma once
// The path of a measuring pass in pieces of 2048 commands: for each piece the turtle's state
// where it begins, the box all its positions lie in, the lines it draws, and the branch
// frames it leaves pushed. A drawing in a zoomed view jumps over the pieces that lie wholly
// outside the canvas, to the state the next piece begins with: lines far outside the view
// cost next to nothing. Both command sets use it, each with its own state and frame.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "turtle/PassSupport.h"

namespace ramiflor {

// What the measuring pass adds up over a piece while it walks it (without pieces: the box
// of the whole path).
struct TPieceTally {
  double minX = 0, maxX = 0, minY = 0, maxY = 0;  // its positions, its start too
  bool skippable = true;                          // false: it is always walked
  std::int64_t lines = 0;
  // The branch frames below this depth it never touches.
  std::size_t keptFrames = 0;

  void TakeIn(double x, double y) {
    maxX = std::max(maxX, x);
    minX = std::min(minX, x);
    maxY = std::max(maxY, y);
    minY = std::min(minY, y);
  }
};

template <class TState, class TFrame>
class TPathPieces {
 public:
  static constexpr std::size_t kLength = 2048;

  struct TPiece : TPieceTally {
    std::size_t begin = 0;  // its first command (a command's number may carry it further)
    TState start{};
    std::size_t leftFrom = 0;    // the frames it leaves pushed: Frames() from here
    std::size_t leftFrames = 0;  // and how many
  };

  // ---- Recording, by the measuring pass --------------------------------------------------
  // Starts a new record for a path of `commands` commands; false when memory does not
  // suffice (the path is then measured as a whole, and every drawing walks all of it).
  bool Start(std::size_t commands) {
    FValid = false;
    FPieces.clear();
    FFrames.clear();
    try {
      FPieces.reserve(commands / kLength + 2);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  // A piece begins at command `at` in `state` at (x, y), with `frames` branch frames pushed.
  void Begin(std::size_t at, const TState& state, double x, double y, std::size_t frames) {
    TPiece& piece = FPieces.emplace_back();
    piece.begin = at;
    piece.start = state;
    piece.minX = piece.maxX = x;
    piece.minY = piece.maxY = y;
    piece.keptFrames = frames;
  }
  TPiece& Current() { return FPieces.back(); }
  bool Ends(std::size_t at) const { return at >= FPieces.back().begin + kLength; }
  // The piece under way ends with `stack` as it stands: the frames it leaves pushed are kept
  // for the jumps (copy(stack, from, out) appends the frames from depth `from` on).
  template <class TStack, class TCopy>
  void End(const TStack& stack, std::size_t depth, TCopy copy) {
    TPiece& piece = FPieces.back();
    piece.leftFrom = FFrames.size();
    piece.leftFrames = depth - piece.keptFrames;
    piece.skippable = piece.skippable && piece.leftFrom + piece.leftFrames <= pass::kMaxPieceFrames;
    if (!piece.skippable) return;
    try {
      copy(stack, piece.keptFrames, FFrames);
    } catch (const std::bad_alloc&) {
      // Without room for the frames, this piece is drawn rather than jumped over.
      FFrames.resize(piece.leftFrom);
      piece.skippable = false;
    }
  }
  // The record is whole (the last piece holds the state the path ends with) or, when the
  // pass stopped or failed, given up.
  void Finish(bool whole) {
    FValid = whole;
    if (!whole) FPieces.clear();
  }

  // ---- Jumping, by a drawing pass --------------------------------------------------------
  bool Valid() const { return FValid; }
  void Invalidate() { FValid = false; }
  std::size_t Count() const { return FPieces.size(); }
  const TPiece& operator[](std::size_t i) const { return FPieces[i]; }
  const TFrame* LeftFrames(const TPiece& piece) const { return FFrames.data() + piece.leftFrom; }

  // From piece `first`, where the drawing stands: the pieces it may jump over, one after the
  // other, while skip(piece, next) agrees to each; restore(piece) puts back what the piece
  // leaves on the stack. Returns the piece the drawing goes on from.
  template <class TSkip, class TRestore>
  std::size_t Jump(std::size_t first, TSkip skip, TRestore restore) const {
    std::size_t i = first;
    for (; i + 1 < FPieces.size(); ++i) {
      const TPiece& piece = FPieces[i];
      if (!piece.skippable || !skip(piece, FPieces[i + 1])) break;
      restore(piece);
    }
    return i;
  }

 private:
  std::vector<TPiece> FPieces;  // one more than the pieces: the last holds the end state
  std::vector<TFrame> FFrames;  // the frames the pieces leave pushed, one after the other
  bool FValid = false;
};

}  // namespace ramiflor
