#pragma once
// TTurtleView: the picture of a turtle window. It shows the window's surface, a held picture
// while a new view is drawn, or the drawing under way as it grows; the wheel, drags and
// double-clicks go to the window as zoom, pan and fit.
//
// The surface has the view's size in device pixels: on a screen that shows a logical pixel as
// two device pixels a side, the picture is drawn at twice the logical size and shown pixel for
// pixel, sharp, not drawn small and magnified. Everything the view tells its window (where the
// pointer zooms, how far a drag pans) is in the surface's pixels.

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <memory>

class QTimer;

namespace ramiflor {

class PictureSurface;

// What the picture asks of its window.
class TTurtleViewHost {
 public:
  // The picture took a new size: a new drawing is needed.
  virtual void PictureNeeded() = 0;
  // Magnifies by `factor` about the picture's pixel `at`.
  virtual void ZoomAt(double factor, double atX, double atY) = 0;
  // Moves the picture by (dx, dy) pixels.
  virtual void PanBy(double dx, double dy) = 0;
  // Back to the fitted view.
  virtual void FitView() = 0;
  // The magnification of one wheel notch.
  static constexpr double kZoomStep = 1.25;

 protected:
  ~TTurtleViewHost() = default;
};

// The surface's own pixels as an image, without a copy: valid while the surface keeps its size.
// In colour its bytes are indexes into the palette, which becomes the image's colour table.
QImage ImageOf(const PictureSurface& surface);

// The surface's picture in the screen's own format (32-bit RGB), written into `image`, whose
// memory is used again when the size has not changed: a paint then only copies it.
void PaintableCopy(const PictureSurface& surface, QImage& image);

// Shows the turtle window's surface; its size is the surface's size in logical pixels.
class TTurtleView : public QWidget {
  Q_OBJECT
 public:
  TTurtleView(TTurtleViewHost* host, std::shared_ptr<PictureSurface> surface, QWidget* parent);
  // Device pixels a logical pixel a side, as the surface is sized and shown.
  double PixelRatio() const { return FPixelRatio; }
  // Repaints when the surface has changed since it was last shown.
  void Refresh();
  // Goes on showing the picture the surface holds now, while a new view is drawn there, for at
  // most `milliseconds` or until ShowSurface: a step of zoom or pan shows no white paper and
  // no half-drawn picture unless its drawing takes long.
  void HoldPicture(int milliseconds);
  // The surface's picture as painted (converted when the surface has changed).
  const QImage& SurfaceImage();
  // A pan: the held picture moves with it (while only pans followed the hold), and the hold
  // lasts `milliseconds` from now, so that a drag shows the picture under the pointer.
  void PanHeld(double dx, double dy, int milliseconds);
  // A zoom: the held picture stays where it is.
  void ZoomHeld() { FHeldMoves = false; }
  // Shows the surface again.
  void ShowSurface();
  // While a drawing runs, the view shows the picture it has drawn so far (white paper until
  // the first look), unless a held picture is shown; then the surface again.
  void BeginGrowing();
  void ShowGrowing(const PictureSurface& picture);
  void EndGrowing();
  // What the view shows of the drawing under way: null when it shows none, white paper
  // until the first look.
  QImage Growing() const;
  bool Holding() const { return !FHeld.isNull(); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Gives the surface the view's size in device pixels; a new size asks for a new picture.
  void FitSurface();
  // In the surface's pixels.
  QPointF DevicePoint(const QPointF& logical) const { return logical * FPixelRatio; }

  TTurtleViewHost* FHost;
  double FPixelRatio = 1;
  bool FDragging = false;
  QPointF FDragFrom;
  std::shared_ptr<PictureSurface> FSurface;
  std::uint64_t FShownChange = ~std::uint64_t{0};
  bool FGrowingShown = false;
  QImage FGrowing;  // the picture of the drawing under way, so far
  QImage FHeld;     // the picture shown instead of the surface while it is redrawn
  // The surface's picture as painted, and the change of the surface it shows.
  QImage FConverted;
  std::uint64_t FConvertedChange = ~std::uint64_t{0};
  QPointF FHeldAt;  // where it is shown: moved by the pans since
  bool FHeldMoves = true;
  QTimer* FHoldTimer;  // ends the hold
};

}  // namespace ramiflor
