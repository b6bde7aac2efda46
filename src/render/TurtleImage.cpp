#include "render/TurtleImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <array>
#include <cmath>

#include "pictures/PictureSurface.h"

namespace ramiflor {

namespace {
// One wheel notch is 120 eighths of a degree.
constexpr double kWheelNotch = 120.0;
}  // namespace

QImage ImageOf(const PictureSurface& surface) {
  const TPalette* palette = surface.Palette();
  QImage image(surface.Pixels(), surface.Width(), surface.Height(), surface.Stride(),
               palette ? QImage::Format_Indexed8 : QImage::Format_Grayscale8);
  if (palette) {
    QList<QRgb> table;
    table.reserve(static_cast<qsizetype>(palette->size()));
    for (const TRgb& c : *palette) table.push_back(qRgb(c.r, c.g, c.b));
    image.setColorTable(table);
  }
  return image;
}

void PaintableCopy(const PictureSurface& surface, QImage& image) {
  const int width = surface.Width(), height = surface.Height();
  if (surface.Empty() || width <= 0 || height <= 0) {
    image = QImage();
    return;
  }
  if (image.size() != QSize(width, height) || image.format() != QImage::Format_RGB32)
    image = QImage(width, height, QImage::Format_RGB32);
  std::array<QRgb, 256> table;
  const TPalette* palette = surface.Palette();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!palette)
      table[i] = qRgb(static_cast<int>(i), static_cast<int>(i), static_cast<int>(i));
    else if (i < palette->size())
      table[i] = qRgb((*palette)[i].r, (*palette)[i].g, (*palette)[i].b);
    else
      table[i] = qRgb(0, 0, 0);
  }
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = surface.Row(y);
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) to[x] = table[from[x]];
  }
}

// ---- TTurtleView --------------------------------------------------------------------------------

TTurtleView::TTurtleView(TTurtleViewHost* host, std::shared_ptr<PictureSurface> surface,
                         QWidget* parent)
    : QWidget(parent), FHost(host), FSurface(std::move(surface)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  FHoldTimer = new QTimer(this);
  FHoldTimer->setSingleShot(true);
  connect(FHoldTimer, &QTimer::timeout, this, &TTurtleView::ShowSurface);
}

const QImage& TTurtleView::SurfaceImage() {
  if (FSurface->ChangeCount() != FConvertedChange) {
    PaintableCopy(*FSurface, FConverted);
    FConverted.setDevicePixelRatio(FPixelRatio);
    FConvertedChange = FSurface->ChangeCount();
  }
  return FConverted;
}

void TTurtleView::HoldPicture(int milliseconds) {
  if (FSurface->Empty()) return;
  FHeld = SurfaceImage();  // shared until the next picture is converted
  FHeldAt = QPointF();
  FHeldMoves = true;
  FHoldTimer->start(milliseconds);
}

void TTurtleView::PanHeld(double dx, double dy, int milliseconds) {
  if (FHeld.isNull() || !FHeldMoves) return;
  FHeldAt += QPointF(dx, dy) / FPixelRatio;
  FHoldTimer->start(milliseconds);
  update();
}

void TTurtleView::ShowSurface() {
  FHoldTimer->stop();
  if (FHeld.isNull()) return;
  FHeld = QImage();
  FShownChange = ~std::uint64_t{0};
  update();
}

void TTurtleView::BeginGrowing() {
  FGrowingShown = true;
  FGrowing = QImage();
  update();
}

void TTurtleView::ShowGrowing(const PictureSurface& picture) {
  if (!FGrowingShown) return;
  PaintableCopy(picture, FGrowing);
  FGrowing.setDevicePixelRatio(FPixelRatio);
  update();
}

void TTurtleView::EndGrowing() {
  FGrowingShown = false;
  FGrowing = QImage();
  FShownChange = ~std::uint64_t{0};
  update();
}

QImage TTurtleView::Growing() const {
  if (!FGrowingShown) return {};
  if (!FGrowing.isNull()) return FGrowing;
  QImage white(FSurface->Width(), FSurface->Height(), QImage::Format_Grayscale8);
  white.setDevicePixelRatio(FPixelRatio);
  white.fill(Qt::white);
  return white;
}

void TTurtleView::Refresh() {
  if (FSurface->ChangeCount() != FShownChange) update();
}

void TTurtleView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!FHeld.isNull()) {
    const QPoint at = FHeldAt.toPoint();
    if (!at.isNull()) painter.fillRect(rect(), Qt::white);
    painter.drawImage(at, FHeld);
    return;
  }
  if (FGrowingShown) {
    painter.fillRect(rect(), Qt::white);
    if (!FGrowing.isNull()) painter.drawImage(0, 0, FGrowing);
    return;
  }
  const QImage& image = SurfaceImage();
  if (image.isNull())
    painter.fillRect(rect(), Qt::white);
  else
    painter.drawImage(0, 0, image);
  FShownChange = FSurface->ChangeCount();
}

void TTurtleView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitSurface();
}

bool TTurtleView::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // Moved to a screen with other device pixels: the surface takes their number.
  if (event->type() == QEvent::ScreenChangeInternal && devicePixelRatioF() != FPixelRatio)
    FitSurface();
  return handled;
}

void TTurtleView::FitSurface() {
  ShowSurface();  // the held picture has the old size
  FPixelRatio = devicePixelRatioF();
  FSurface->Resize(static_cast<int>(std::lround(width() * FPixelRatio)),
                   static_cast<int>(std::lround(height() * FPixelRatio)));
  FConvertedChange = ~std::uint64_t{0};
  update();
  FHost->PictureNeeded();
}

void TTurtleView::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / kWheelNotch;
  if (notches == 0) {
    event->ignore();
    return;
  }
  const QPointF at = DevicePoint(event->position());
  FHost->ZoomAt(std::pow(TTurtleViewHost::kZoomStep, notches), at.x(), at.y());
  event->accept();
}

void TTurtleView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  FDragging = true;
  FDragFrom = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void TTurtleView::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging || !(event->buttons() & Qt::LeftButton)) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  const QPointF moved = DevicePoint(event->position() - FDragFrom);
  FDragFrom = event->position();
  if (!moved.isNull()) FHost->PanBy(moved.x(), moved.y());
}

void TTurtleView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && FDragging) {
    FDragging = false;
    unsetCursor();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void TTurtleView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    FDragging = false;
    unsetCursor();
    FHost->FitView();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace ramiflor
