#pragma once
// The size of the primary screen in logical pixels, as the windows use it to scale
// themselves and their stored placements. Tests can stand in a screen of any size.

#include <optional>
#include <utility>

namespace ramiflor::platform {

int ScreenWidth();
int ScreenHeight();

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
