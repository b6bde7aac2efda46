#pragma once
// Helpers of the run, progress-dialog and turtle-window tests.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include "platform/Screen.h"
#include "settings/LSystemTypes.h"
#include "support/Pixels.h"
#include "support/ScopedEventPump.h"

namespace ramiflor::test {

// A settings store of the test's own and a screen of 1024 by 768 pixels.
class ScopedSettings {
 public:
  ScopedSettings() : FSavedKey(ApplicationKey()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SetApplicationKey(
        QStringLiteral("\\Software\\RamiflorTests\\%1%2%3\\")
            .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))
            .arg(++Counter()));
  }
  ~ScopedSettings() { SetApplicationKey(FSavedKey); }
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;

 private:
  static int& Counter() {
    static int counter = 0;
    return counter;
  }
  QString FSavedKey;
  platform::ScopedScreenSize FScreen{1024, 768};
};

// Disposes of the windows whose deletion is pending (closed windows, finished dialogs).
inline void DisposeClosedWindows() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace ramiflor::test
