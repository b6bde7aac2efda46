#pragma once
// Reading the pictures the turtle drew: a pixel counts as black when its grey is below 128.

#include <QImage>
#include <QRect>

#include "pictures/PictureSurface.h"

namespace ramiflor::test {

// The surface's pixels as an image, without a copy: valid while the surface keeps its size.
inline QImage ImageOf(const PictureSurface& surface) {
  return QImage(surface.Pixels(), surface.Width(), surface.Height(), surface.Stride(),
                QImage::Format_Grayscale8);
}

inline int BlackPixels(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  int n = 0;
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) n += grey.constScanLine(y)[x] < 128;
  return n;
}

// The smallest rectangle holding every black pixel (empty when there is none).
inline QRect BlackBounds(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  QRect bounds;
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x)
      if (grey.constScanLine(y)[x] < 128) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

}  // namespace ramiflor::test
