#include "settings/LSystemTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/PathParts.h"
#include "platform/Registry.h"
#include "platform/Screen.h"

namespace ramiflor {

namespace {

std::optional<QString> gApplicationKey;

QString ExecutablePath() {
  if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationFilePath();
  return QStringLiteral("Ramiflor");
}

// The stored screen height and the current one give the ratio, held as a 32-bit float;
// 1 when they are equal or nothing sensible was stored.
float PlacementRatio(int storedScreenHeight) {
  const int current = platform::ScreenHeight();
  if (current == storedScreenHeight || storedScreenHeight == 0) return 1.0f;
  return static_cast<float>(static_cast<long double>(current) / storedScreenHeight);
}

// The product is formed at full precision from the 32-bit ratio and cut to its integer part.
int Scale(int value, float ratio) {
  const long double product = std::trunc(static_cast<long double>(value) * ratio);
  if (product > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (product < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(product);
}

// A window is never larger than the screen, and one that lies wholly off the screen comes
// back onto it (a placement stored on a larger screen, or a value edited by hand, would
// otherwise make a window of gigabytes or one nobody can reach).
void FitToScreen(int& left, int& top, int& width, int& height) {
  const int screenWidth = platform::ScreenWidth(), screenHeight = platform::ScreenHeight();
  if (screenWidth <= 0 || screenHeight <= 0) return;
  const bool tooLarge = width > screenWidth || height > screenHeight;
  width = std::clamp(width, 0, screenWidth);
  height = std::clamp(height, 0, screenHeight);
  const bool off = left >= screenWidth || top >= screenHeight || left <= -width || top <= -height ||
                   width == 0 || height == 0;
  if (tooLarge || off) {
    left = std::clamp(left, 0, screenWidth - width);
    top = std::clamp(top, 0, screenHeight - height);
  }
}

}  // namespace

QString DefaultTitle(const QString& executablePath) {
  QString title = platform::FileNamePart(executablePath);
  const qsizetype dot = title.indexOf(QLatin1Char('.'));
  if (dot >= 0) title.truncate(dot);
  if (title.size() > 1) title = title.left(1) + title.mid(1).toLower();
  return title;
}

const QString& ApplicationKey() {
  if (!gApplicationKey)
    gApplicationKey = QStringLiteral("\\Software\\Ramiflor\\") + DefaultTitle(ExecutablePath()) +
                      QLatin1Char('\\');
  return *gApplicationKey;
}

QString ApplicationSubKey(const QString& name) { return ApplicationKey() + name; }

void SetApplicationKey(const QString& key) { gApplicationKey = key; }

QString DefaultColorMapFile() {
  const QString folder = QCoreApplication::instance() != nullptr
                             ? QCoreApplication::applicationDirPath()
                             : QDir::currentPath();
  return QDir::toNativeSeparators(folder + QLatin1Char('/')) + QStringLiteral("*.MAP");
}

bool LoadFormPlacement(const QString& name, int& left, int& top, int& width, int& height) {
  platform::TRegistry registry;
  const QString key = ApplicationSubKey(name);
  if (!registry.KeyExists(key) || !registry.OpenKey(key, false)) return true;

  // Read in this order, up to the first value that is missing; a value not read counts 0.
  const char* const names[] = {ScreenHeightValue, WidthValue, HeightValue, TopValue, LeftValue};
  int stored[5] = {};
  int count = 0;
  for (; count < 5 && registry.ValueExists(QLatin1String(names[count])); ++count) {
    const auto value = registry.ReadInteger(QLatin1String(names[count]));
    if (!value) return false;
    stored[count] = *value;
  }
  const int storedScreenHeight = stored[0], storedWidth = stored[1], storedHeight = stored[2];
  const int storedTop = stored[3], storedLeft = stored[4];

  if (count == 5) {
    const float ratio = PlacementRatio(storedScreenHeight);
    left = Scale(storedLeft, ratio);
    top = Scale(storedTop, ratio);
    width = Scale(storedWidth, ratio);
    height = Scale(storedHeight, ratio);
    FitToScreen(left, top, width, height);
  } else if (count >= 3 && storedScreenHeight != 0 && storedWidth != 0 && storedHeight != 0) {
    // Only a size was stored (by SaveFormSize): the window keeps its own position.
    const float ratio = PlacementRatio(storedScreenHeight);
    width = Scale(storedWidth, ratio);
    height = Scale(storedHeight, ratio);
    int ownLeft = left, ownTop = top;
    FitToScreen(ownLeft, ownTop, width, height);
  }
  return true;
}

void SaveFormPlacement(const QString& name, int left, int top, int width, int height) {
  FitToScreen(left, top, width, height);
  platform::TRegistry registry;
  if (!registry.OpenKey(ApplicationSubKey(name), true)) return;
  registry.WriteInteger(QLatin1String(ScreenHeightValue), platform::ScreenHeight());
  registry.WriteInteger(QLatin1String(TopValue), top);
  registry.WriteInteger(QLatin1String(LeftValue), left);
  registry.WriteInteger(QLatin1String(WidthValue), width);
  registry.WriteInteger(QLatin1String(HeightValue), height);
}

void SaveFormSize(const QString& name, int width, int height) {
  int left = 0, top = 0;
  FitToScreen(left, top, width, height);
  platform::TRegistry registry;
  if (!registry.OpenKey(ApplicationSubKey(name), true)) return;
  registry.WriteInteger(QLatin1String(ScreenHeightValue), platform::ScreenHeight());
  registry.WriteInteger(QLatin1String(WidthValue), width);
  registry.WriteInteger(QLatin1String(HeightValue), height);
}

bool LoadFormMaximized(const QString& name) {
  platform::TRegistry registry;
  const QString key = ApplicationSubKey(name);
  if (!registry.KeyExists(key) || !registry.OpenKey(key, false) ||
      !registry.ValueExists(QLatin1String(MaximizedValue)))
    return false;
  return registry.ReadBool(QLatin1String(MaximizedValue)).value_or(false);
}

void SaveFormMaximized(const QString& name, bool maximized) {
  platform::TRegistry registry;
  if (!registry.OpenKey(ApplicationSubKey(name), true)) return;
  registry.WriteBool(QLatin1String(MaximizedValue), maximized);
}

}  // namespace ramiflor
