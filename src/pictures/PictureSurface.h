#pragma once
// The off-screen picture every turtle drawing of the program goes to: the turtle window and
// the assistant's previews show it, Save and ramiflor-cli write it to files.

#include <QImage>
#include <QString>
#include <cstdint>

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

  // The picture: 8-bit grey, black lines on white.
  const QImage& Image() const { return FImage; }
  // Rises whenever pixels may have changed; a widget repaints when it moved.
  std::uint64_t ChangeCount() const { return FChanges; }

 private:
  void Plot(int x, int y);
  // Draws the part of a line from (x0, y0) to (x1, y1) that lies in the picture.
  void DrawClipped(int x0, int y0, int x1, int y1);
  QImage FImage;
  int FWidth = 0;
  int FHeight = 0;
  int FPenX = 0;
  int FPenY = 0;
  std::uint64_t FChanges = 0;
};

// Records the path the turtle draws as SVG path data, in the pixels of a canvas of the given
// size: the same scale and placement as a picture surface of that size.
class SvgCanvas final : public TCanvas {
 public:
  SvgCanvas(int width, int height) : FWidth(width), FHeight(height) {}
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void FillWhite() override { FPath.clear(); }
  // The whole SVG document.
  QByteArray Document() const;

 private:
  int FWidth, FHeight;
  int FPenX = 0, FPenY = 0;
  bool FPenMoved = true;
  QByteArray FPath;
};

}  // namespace ramiflor
