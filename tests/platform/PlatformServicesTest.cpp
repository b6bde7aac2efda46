#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "platform/Cursor.h"
#include "platform/Screen.h"

namespace ramiflor::platform {
namespace {

TEST(Screen, AnswersThePrimaryScreenUnlessATestSetsASize) {
  const QSize primary = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(ScreenWidth(), primary.width());
  EXPECT_EQ(ScreenHeight(), primary.height());
  {
    ScopedScreenSize screen(1280, 1024);
    EXPECT_EQ(ScreenWidth(), 1280);
    EXPECT_EQ(ScreenHeight(), 1024);
    {
      ScopedScreenSize inner(800, 600);
      EXPECT_EQ(ScreenHeight(), 600);
      inner.Resize(640, 480);
      EXPECT_EQ(ScreenWidth(), 640);
    }
    EXPECT_EQ(ScreenHeight(), 1024);  // the outer one stands in again
  }
  EXPECT_EQ(ScreenHeight(), primary.height());
}

Qt::CursorShape OverrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor ? cursor->shape() : Qt::ArrowCursor;
}

// The cursor is one setting, not a stack: any sequence of calls ends with no override left
// once the default is set.
TEST(ScreenCursor, SettingReplacesTheCursorAndTheDefaultRemovesIt) {
  SetScreenCursor(ScreenCursor::Default);  // unbalanced: harmless
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  SetScreenCursor(ScreenCursor::HourGlass);
  EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
  SetScreenCursor(ScreenCursor::AppStart);
  EXPECT_EQ(OverrideShape(), Qt::BusyCursor);
  EXPECT_EQ(CurrentScreenCursor(), ScreenCursor::AppStart);
  SetScreenCursor(ScreenCursor::HourGlass);
  SetScreenCursor(ScreenCursor::Default);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  SetScreenCursor(ScreenCursor::Default);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(CurrentScreenCursor(), ScreenCursor::Default);
}

}  // namespace
}  // namespace ramiflor::platform
