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

ScopedScreenSize::ScopedScreenSize(int width, int height) : FPrevious(gStandIn) {
  gStandIn.emplace(width, height);
}

ScopedScreenSize::~ScopedScreenSize() { gStandIn = FPrevious; }

void ScopedScreenSize::Resize(int width, int height) { gStandIn.emplace(width, height); }

}  // namespace ramiflor::platform
