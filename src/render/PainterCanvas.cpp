#include "render/PainterCanvas.h"

#include <utility>

namespace ramiflor {

namespace {
// The entry lines are drawn in until the string sets another, as on a picture surface.
constexpr std::uint8_t kFirstPen = 15;

QColor ColorOf(const TRgb& rgb) { return QColor(rgb.r, rgb.g, rgb.b); }
}  // namespace

TPainterCanvas::TPainterCanvas(QPainter& painter, int width, int height,
                               std::shared_ptr<const TPalette> palette, double penWidth)
    : FPainter(painter),
      FWidth(width),
      FHeight(height),
      FPalette(std::move(palette)),
      FBaseWidth(penWidth) {
  FPen = QPen(Qt::black, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  SetPenColor(kFirstPen);
}

void TPainterCanvas::MoveTo(int x, int y) {
  FX = x;
  FY = y;
}

void TPainterCanvas::LineTo(int x, int y) {
  // Through the middle of the pixels, as the picture shows them.
  FPainter.drawLine(QPointF(FX + 0.5, FY + 0.5), QPointF(x + 0.5, y + 0.5));
  FX = x;
  FY = y;
}

void TPainterCanvas::FillWhite() {
  FPainter.fillRect(QRectF(0, 0, FWidth, FHeight),
                    FPalette ? ColorOf((*FPalette)[0]) : QColor(Qt::white));
  SetPenColor(kFirstPen);
}

void TPainterCanvas::SetPenColor(std::uint8_t index) {
  if (FPalette) FPen.setColor(ColorOf((*FPalette)[index]));
  FPainter.setPen(FPen);
}

void TPainterCanvas::SetPenWidth(double pixels) {
  FPen.setWidthF(FBaseWidth * (pixels >= 1 ? pixels : 1));
  FPainter.setPen(FPen);
}

}  // namespace ramiflor
