// The turtle's view: the scale that fits the measured path to the canvas, and the zoom and
// centre of another view, with the mapping between the path's steps and the canvas's pixels.
#include <algorithm>

#include "turtle/Turtle.h"

namespace ramiflor {

namespace {
// How many lengths of the path a view's centre may lie beyond it.
constexpr double kViewReach = 16;
}  // namespace

double TTurtle::TurtleStep() const {
  const double sx = CanvasWidth() / (FMaxX - FMinX);
  const double sy = CanvasHeight() / (FMaxY - FMinY);
  return std::min(sx, sy) * 0.97;
}

void TTurtle::SetTurtleStep(double s) {
  FMinX = 0;
  FMinY = 0;
  if (s == 0) {
    FMaxX = 1;
    FMaxY = 1;
    return;
  }
  FMaxX = CanvasWidth() / s;
  if (FMaxX == 0) FMaxX = 1;
  FMaxY = CanvasHeight() / s;
  if (FMaxY == 0) FMaxY = 1;
}

void TTurtle::SetView(double zoom, double centerX, double centerY) {
  if (!(zoom == zoom)) zoom = 1;  // NaN
  FViewZoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  // The centre may leave the path by some lengths of it, not further: the pixels of its
  // farthest points then still fit in 32 bits at the largest zoom.
  const double reach = kViewReach * std::max(FMaxX - FMinX, FMaxY - FMinY);
  FViewCenterX =
      centerX == centerX ? std::clamp(centerX, FMinX - reach, FMaxX + reach) : (FMinX + FMaxX) / 2;
  FViewCenterY =
      centerY == centerY ? std::clamp(centerY, FMinY - reach, FMaxY + reach) : (FMinY + FMaxY) / 2;
  FViewFitted = false;
}

void TTurtle::AdoptMeasurements(const TTurtle& measured) {
  FMinX = measured.FMinX;
  FMaxX = measured.FMaxX;
  FMinY = measured.FMinY;
  FMaxY = measured.FMaxY;
  FViewFitted = measured.FViewFitted;
  FViewZoom = measured.FViewZoom;
  FViewCenterX = measured.FViewCenterX;
  FViewCenterY = measured.FViewCenterY;
}

std::unique_ptr<TTurtle> TTurtle::CopyFor(TCanvas* canvas) const {
  std::unique_ptr<TTurtle> copy(new TTurtle(*this));
  copy->SetCanvas(canvas);
  copy->FStopRequested = false;
  copy->FPassDone = true;
  copy->FCommandIndex = 0;
  return copy;
}

void TTurtle::AdoptDrawingCounts(const TTurtle& drawing) {
  FLinesDrawn = drawing.FLinesDrawn;
  FCommandsSkipped = drawing.FCommandsSkipped;
}

double TTurtle::ViewScale() const { return FViewFitted ? TurtleStep() : TurtleStep() * FViewZoom; }

double TTurtle::ViewCenterX() const {
  return FViewFitted ? StepX(CanvasWidth() / 2.0) : FViewCenterX;
}

double TTurtle::ViewCenterY() const {
  return FViewFitted ? StepY(CanvasHeight() / 2.0) : FViewCenterY;
}

double TTurtle::PixelX(double x) const {
  if (FViewFitted) return (x - FMinX) * TurtleStep();
  return (x - FViewCenterX) * ViewScale() + CanvasWidth() / 2.0;
}

double TTurtle::PixelY(double y) const {
  if (FViewFitted) return (y - FMinY) * TurtleStep();
  return (y - FViewCenterY) * ViewScale() + CanvasHeight() / 2.0;
}

double TTurtle::StepX(double px) const {
  const double scale = ViewScale();
  if (!(scale > 0)) return FMinX;
  if (FViewFitted) return FMinX + px / scale;
  return FViewCenterX + (px - CanvasWidth() / 2.0) / scale;
}

double TTurtle::StepY(double py) const {
  const double scale = ViewScale();
  if (!(scale > 0)) return FMinY;
  if (FViewFitted) return FMinY + py / scale;
  return FViewCenterY + (py - CanvasHeight() / 2.0) / scale;
}

}  // namespace ramiflor
