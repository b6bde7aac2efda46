#pragma once
// What the turtle's passes share, native and FractInt: their error texts, the pixel mapping,
// the limits of the jumps over pieces outside the canvas, and where a pass stands.

#include <cstddef>
#include <cstdint>
#include <numbers>

namespace ramiflor::pass {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
inline constexpr const char* kStackErrorText = "Turtle stack error";
inline constexpr const char* kRangeErrorText = "Range check error";
// A piece of the path is jumped over only when it lies this many pixels beyond the canvas's
// edges: more than any canvas keeps of the lines just outside it.
inline constexpr double kPieceMargin = 64;
// The most branch frames the pieces may keep for the jumps (24 bytes each).
inline constexpr std::size_t kMaxPieceFrames = std::size_t{1} << 18;

// A pixel coordinate must fit in a signed 32-bit integer.
inline bool ToPixel(double v, int offset, int& out) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
  const long long p = static_cast<long long>(v) + offset;  // truncation toward zero
  if (p < INT32_MIN || p > INT32_MAX) return false;
  out = static_cast<int>(p);
  return true;
}

// The pixels of a drawing pass: pixel = (step - min) * scale + offset, at the canvas's corner.
struct TPixelMap {
  double minX, minY, scale, offsetX, offsetY;
  int left, top;
  double width, height;  // the canvas's size

  // The pixel of the path's point (x, y); false when it has none.
  bool Map(double x, double y, int& px, int& py) const {
    return ToPixel((x - minX) * scale + offsetX, left, px) &&
           ToPixel((y - minY) * scale + offsetY, top, py);
  }
  // Whether a piece of the path lies wholly beyond the canvas's edges (with the margin).
  template <class TPiece>
  bool Outside(const TPiece& piece) const {
    return (piece.maxX - minX) * scale + offsetX < -kPieceMargin ||
           (piece.minX - minX) * scale + offsetX > width + kPieceMargin ||
           (piece.maxY - minY) * scale + offsetY < -kPieceMargin ||
           (piece.minY - minY) * scale + offsetY > height + kPieceMargin;
  }
};

// A pass on its way through the commands: how far it got, what ended it, and what it does
// with the pieces of the path. The runs of commands between two checkpoints take what they
// need of it into locals.
struct TWalk {
  const char* commands;
  std::size_t n;
  TPixelMap map;            // the drawing pass's
  std::size_t p = 0;        // commands executed
  std::size_t started = 0;  // commands whose turn has come (the progress marker counts them)
  bool stackError = false;
  bool rangeError = false;
  bool recording = false;  // the measuring pass: cut the path into pieces
  bool usePieces = false;  // the drawing pass: jump over the pieces outside the canvas
  std::size_t piece = 0;   // the piece under way, where a number may carry a command past its end

  bool Going() const { return p < n && !stackError && !rangeError; }
};

}  // namespace ramiflor::pass
