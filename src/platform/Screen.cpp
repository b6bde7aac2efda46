#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSize>
#include <optional>

namespace ramiflor::platform {

namespace {
std::optional<QSize> gTestSize;

// Without a screen (no application object yet) the windows get the reference screen.
QSize PrimarySize() {
  if (gTestSize) return *gTestSize;
  if (QGuiApplication::instance() != nullptr)
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->size();
  return QSize(1024, 768);
}
}  // namespace

int ScreenWidth() { return PrimarySize().width(); }
int ScreenHeight() { return PrimarySize().height(); }

void SetScreenSizeForTesting(int width, int height) { gTestSize = QSize(width, height); }
void ClearScreenSizeForTesting() { gTestSize.reset(); }

}  // namespace ramiflor::platform
