#include "render/PictureSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace ramiflor {

namespace {
constexpr uchar kWhite = 255;
constexpr uchar kBlack = 0;
}  // namespace

PictureSurface::PictureSurface(int width, int height) { Resize(width, height); }

bool PictureSurface::Resize(int width, int height) {
  ++FChanges;
  FImage = QImage();
  FWidth = FHeight = 0;
  if (width < 0 || height < 0) return false;
  if (width == 0 || height == 0) {
    FWidth = width;
    FHeight = height;
    return true;
  }
  try {
    QImage image(width, height, QImage::Format_Grayscale8);
    if (image.isNull()) return false;
    FImage = std::move(image);
  } catch (const std::bad_alloc&) {
    return false;
  }
  FWidth = width;
  FHeight = height;
  FImage.fill(kWhite);
  return true;
}

void PictureSurface::FillWhite() {
  ++FChanges;
  if (!FImage.isNull()) FImage.fill(kWhite);
}

void PictureSurface::MoveTo(int x, int y) {
  FPenX = x;
  FPenY = y;
}

void PictureSurface::Plot(int x, int y) {
  if (static_cast<unsigned>(x) < static_cast<unsigned>(FWidth) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(FHeight))
    FImage.scanLine(y)[x] = kBlack;
}

// Bresenham from the pen to (x, y), the end pixel excluded, as a pen line on a window's
// canvas draws it; the next line starts there and draws it.
void PictureSurface::LineTo(int x, int y) {
  int x0 = FPenX, y0 = FPenY;
  FPenX = x;
  FPenY = y;
  if (FImage.isNull() || (x0 == x && y0 == y)) return;
  ++FChanges;

  const bool inside = x0 >= 0 && x0 < FWidth && y0 >= 0 && y0 < FHeight && x >= 0 &&
                      x < FWidth && y >= 0 && y < FHeight;
  if (!inside && !ClipToPicture(x0, y0, x, y)) return;

  uchar* const bits = FImage.bits();
  const qsizetype stride = FImage.bytesPerLine();
  const int dx = std::abs(x - x0);
  const int dy = -std::abs(y - y0);
  const int sx = x0 < x ? 1 : -1;
  const int sy = y0 < y ? 1 : -1;
  int err = dx + dy;
  int cx = x0, cy = y0;
  while (cx != x || cy != y) {
    if (inside) bits[cy * stride + cx] = kBlack;
    else Plot(cx, cy);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      cx += sx;
    }
    if (e2 <= dx) {
      err += dx;
      cy += sy;
    }
  }
}

// Cuts a line that leaves the picture down to the part near it (Liang-Barsky against the
// picture grown by one pixel all round), so that a line from far away costs no more than
// one across the picture. False when nothing of it is near the picture.
bool PictureSurface::ClipToPicture(int& x0, int& y0, int& x1, int& y1) {
  const double fx0 = x0, fy0 = y0, ddx = double(x1) - x0, ddy = double(y1) - y0;
  double t0 = 0, t1 = 1;
  const double p[4] = {-ddx, ddx, -ddy, ddy};
  const double q[4] = {fx0 + 1, FWidth - fx0, fy0 + 1, FHeight - fy0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const auto round = [](double v) { return static_cast<int>(std::lround(v)); };
  const int nx0 = round(fx0 + t0 * ddx), ny0 = round(fy0 + t0 * ddy);
  const int nx1 = round(fx0 + t1 * ddx), ny1 = round(fy0 + t1 * ddy);
  // The end pixel stays excluded only when the line really ends there.
  const bool endCut = t1 < 1;
  x0 = nx0;
  y0 = ny0;
  x1 = nx1;
  y1 = ny1;
  if (endCut) Plot(x1, y1);
  return x0 != x1 || y0 != y1;
}

void SvgCanvas::MoveTo(int x, int y) {
  FPenX = x;
  FPenY = y;
  FPenMoved = true;
}

void SvgCanvas::LineTo(int x, int y) {
  if (FPenMoved) {
    FPath += 'M' + QByteArray::number(FPenX) + ' ' + QByteArray::number(FPenY);
    FPenMoved = false;
  }
  FPath += 'L' + QByteArray::number(x) + ' ' + QByteArray::number(y);
  FPenX = x;
  FPenY = y;
}

QByteArray SvgCanvas::Document() const {
  const QByteArray w = QByteArray::number(FWidth), h = QByteArray::number(FHeight);
  QByteArray svg;
  svg.reserve(FPath.size() + 400);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + ' ' + h + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  // Pixel centres, so that the lines land where the picture's pixels are.
  svg += "<path transform=\"translate(0.5 0.5)\" fill=\"none\" stroke=\"black\" "
         "stroke-width=\"1\" stroke-linecap=\"square\" stroke-linejoin=\"miter\" d=\"";
  svg += FPath;
  svg += "\"/>\n</svg>\n";
  return svg;
}

}  // namespace ramiflor
