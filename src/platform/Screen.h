#pragma once
// The size of the primary screen in logical pixels, as the windows use it to scale
// themselves and their stored placements. Tests can stand in a screen of any size.

#include <QFont>
#include <QRect>
#include <optional>
#include <utility>

namespace ramiflor::platform {

int ScreenWidth();
int ScreenHeight();
// The part of the primary screen that windows may take (without the desktop's panels), in
// logical pixels; the whole of a screen that a test stands in.
QRect AvailableScreenRect();

// A font scaled down with the screen stays readable: `scaled`, but never smaller than the
// desktop's default font, nor than `designed` where that is smaller still. Larger screens
// scale fonts up freely.
QFont NotBelowDefaultSize(QFont scaled, const QFont& designed);

// While one exists, ScreenWidth() and ScreenHeight() answer its size (a later one stands in
// for an earlier one until it goes); Resize() changes the size it stands in.
class ScopedScreenSize {
 public:
  ScopedScreenSize(int width, int height);
  ~ScopedScreenSize();
  ScopedScreenSize(const ScopedScreenSize&) = delete;
  ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

  void Resize(int width, int height);

 private:
  std::optional<std::pair<int, int>> FPrevious;
};

}  // namespace ramiflor::platform
