#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSize>
#include <optional>

namespace ramiflor::platform {

namespace {
std::optional<std::pair<int, int>> gStandIn;

// Without a screen (no application object yet) the windows get the reference screen.
QSize PrimarySize() {
  if (gStandIn) return QSize(gStandIn->first, gStandIn->second);
  if (QGuiApplication::instance() != nullptr)
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->size();
  return QSize(1024, 768);
}
}  // namespace

int ScreenWidth() { return PrimarySize().width(); }
int ScreenHeight() { return PrimarySize().height(); }

QRect AvailableScreenRect() {
  if (!gStandIn && QGuiApplication::instance() != nullptr)
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      return screen->availableGeometry();
  return QRect(QPoint(0, 0), PrimarySize());
}

namespace {
// A font's height in pixels, whether it was given in pixels or in points.
double PixelHeight(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  double dpi = 96;
  if (QGuiApplication::instance() != nullptr)
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      dpi = screen->logicalDotsPerInchY();
  return font.pointSizeF() * dpi / 72;
}
}  // namespace

QFont NotBelowDefaultSize(QFont scaled, const QFont& designed) {
  const QFont desktop = QGuiApplication::instance() != nullptr ? QGuiApplication::font() : designed;
  const QFont& least = PixelHeight(designed) <= PixelHeight(desktop) ? designed : desktop;
  if (PixelHeight(scaled) >= PixelHeight(least)) return scaled;
  if (least.pixelSize() > 0)
    scaled.setPixelSize(least.pixelSize());
  else
    scaled.setPointSizeF(least.pointSizeF());
  return scaled;
}

ScopedScreenSize::ScopedScreenSize(int width, int height) : FPrevious(gStandIn) {
  gStandIn.emplace(width, height);
}

ScopedScreenSize::~ScopedScreenSize() { gStandIn = FPrevious; }

void ScopedScreenSize::Resize(int width, int height) { gStandIn.emplace(width, height); }

}  // namespace ramiflor::platform
