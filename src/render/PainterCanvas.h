#pragma once
// A turtle canvas that draws onto a QPainter: the lines as vectors, for a printer or a PDF file,
// in the picture's pixels (the painter scales them to the page).

#include <QPainter>
#include <cstdint>
#include <memory>

#include "pictures/Palette.h"
#include "turtle/Turtle.h"

namespace ramiflor {

class TPainterCanvas final : public TCanvas {
 public:
  // A canvas of width x height pixels; lines penWidth pixels wide. Without a palette the
  // lines are black on white, as on a picture surface.
  TPainterCanvas(QPainter& painter, int width, int height, std::shared_ptr<const TPalette> palette,
                 double penWidth);
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void FillWhite() override;
  void SetPenColor(std::uint8_t index) override;
  // The lines become so many times the width the canvas was made with.
  void SetPenWidth(double pixels) override;

 private:
  QPainter& FPainter;
  int FWidth, FHeight;
  std::shared_ptr<const TPalette> FPalette;
  QPen FPen;
  double FBaseWidth;
  int FX = 0, FY = 0;
};

}  // namespace ramiflor
