#include "platform/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ramiflor::platform {

namespace {
ScreenCursor gCursor = ScreenCursor::Default;
bool gOverridden = false;  // one override cursor of ours is on QGuiApplication's stack
}  // namespace

void SetScreenCursor(ScreenCursor cursor) {
  gCursor = cursor;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (cursor == ScreenCursor::Default) {
    if (gOverridden) QGuiApplication::restoreOverrideCursor();
    gOverridden = false;
    return;
  }
  const QCursor shape(cursor == ScreenCursor::HourGlass ? Qt::WaitCursor : Qt::BusyCursor);
  if (gOverridden)
    QGuiApplication::changeOverrideCursor(shape);
  else
    QGuiApplication::setOverrideCursor(shape);
  gOverridden = true;
}

ScreenCursor CurrentScreenCursor() { return gCursor; }

}  // namespace ramiflor::platform
