#pragma once
// The size of the primary screen in logical pixels, as the windows use it to scale
// themselves and their stored placements. Tests can stand in a screen of any size.

namespace ramiflor::platform {

int ScreenWidth();
int ScreenHeight();

// Until cleared, ScreenWidth() and ScreenHeight() answer these sizes.
void SetScreenSizeForTesting(int width, int height);
void ClearScreenSizeForTesting();

}  // namespace ramiflor::platform
