#pragma once
// The off-screen picture every turtle drawing of the program goes to: the turtle window and
// the assistant's previews show it, Save and ramiflor-cli write it to files.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "turtle/Turtle.h"

namespace ramiflor {

class PictureSurface final : public TCanvas {
 public:
  // A white picture of the given size; 0 x 0 is a valid, empty surface.
  explicit PictureSurface(int width = 0, int height = 0);

  // Makes the picture width x height and white. False, with the surface left empty, when the
  // size is negative or memory would not do.
  bool Resize(int width, int height);

  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void FillWhite() override;

  // The picture: 8-bit grey, one byte a pixel, white 255 and black lines 0; row y starts at
  // Pixels() + y * Stride(). Rows are 4-byte aligned, so a window can show the buffer as it
  // is. Null while the surface is empty.
  const std::uint8_t* Pixels() const { return FPixels.get(); }
  std::ptrdiff_t Stride() const { return FStride; }
  const std::uint8_t* Row(int y) const { return FPixels.get() + y * FStride; }
  bool Empty() const { return !FPixels; }
  // Rises whenever pixels may have changed; a widget repaints when it moved.
  std::uint64_t ChangeCount() const { return FChanges; }

 private:
  void Plot(int x, int y);
  // Draws the part of a line from (x0, y0) to (x1, y1) that lies in the picture.
  void DrawClipped(int x0, int y0, int x1, int y1);
  std::unique_ptr<std::uint8_t[]> FPixels;
  std::ptrdiff_t FStride = 0;
  int FWidth = 0;
  int FHeight = 0;
  int FPenX = 0;
  int FPenY = 0;
  std::uint64_t FChanges = 0;
};

// Records the lines the turtle draws as SVG paths, in the pixels of a canvas of the given size:
// the same scale and placement as a picture surface of that size. Each run of connected lines
// becomes one path. What the picture would not show is left out: a line back onto its own
// pixel, and the parts of lines beyond the picture's edges; a line that goes on in the same
// direction lengthens the one before.
class SvgCanvas final : public TCanvas {
 public:
  SvgCanvas(int width, int height) : FWidth(width), FHeight(height) {}
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void FillWhite() override;
  // The whole SVG document.
  std::string Document() const;

 private:
  // Ends the run under way: its last line goes into the path data.
  void EndRun();
  std::string RunElement() const;
  void AppendPoint(char command, long long x, long long y);
  int FWidth, FHeight;
  long long FPenX = 0, FPenY = 0;
  bool FInRun = false;  // a run has begun: its "M" and all lines but the last are written
  // The last line of the run, held back while the next one may lengthen it.
  long long FFromX = 0, FFromY = 0, FToX = 0, FToY = 0;
  std::string FPaths;  // the finished runs, one <path> element each
  std::string FRun;    // the path data of the run under way
};

}  // namespace ramiflor
