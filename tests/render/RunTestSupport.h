#pragma once
// Helpers of the run, progress-dialog and turtle-window tests.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <functional>

#include "platform/MessagePump.h"
#include "platform/Screen.h"
#include "shell/LSystemTypes.h"

namespace ramiflor::test {

// Installs a message pump for the long work of a test: every `period` calls of
// platform::ProcessMessages it runs the hook (with the number of the pump, from 1), then the
// pending Qt events. Removes the pump when it goes.
class ScopedPump {
 public:
  using Hook = std::function<void(int pump)>;
  explicit ScopedPump(Hook hook = {}, std::uint32_t period = 1) : FHook(std::move(hook)) {
    platform::SetMessagePump(
        [this] {
          ++FCount;
          if (FHook) FHook(FCount);
          QCoreApplication::processEvents();
        },
        platform::PumpSettings{period, 0});
  }
  ~ScopedPump() { platform::SetMessagePump({}); }
  ScopedPump(const ScopedPump&) = delete;
  ScopedPump& operator=(const ScopedPump&) = delete;
  int Count() const { return FCount; }
  void SetHook(Hook hook) { FHook = std::move(hook); }

 private:
  Hook FHook;
  int FCount = 0;
};

// A settings store of the test's own and a screen of 1024 by 768 pixels.
class ScopedSettings {
 public:
  ScopedSettings() : FSavedKey(ApplicationKey()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SetApplicationKey(
        QStringLiteral("\\Software\\RamiflorTests\\%1%2%3\\")
            .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))
            .arg(++Counter()));
    platform::SetScreenSizeForTesting(1024, 768);
  }
  ~ScopedSettings() {
    SetApplicationKey(FSavedKey);
    platform::ClearScreenSizeForTesting();
  }

 private:
  static int& Counter() {
    static int counter = 0;
    return counter;
  }
  QString FSavedKey;
};

// Disposes of the windows whose deletion is pending (closed windows, finished dialogs).
inline void DisposeClosedWindows() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline int BlackPixels(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  int n = 0;
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) n += grey.constScanLine(y)[x] < 128;
  return n;
}

// The smallest rectangle holding every black pixel.
inline QRect BlackBounds(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  QRect bounds;
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x)
      if (grey.constScanLine(y)[x] < 128) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

}  // namespace ramiflor::test
