#pragma once
// Runs a step on the window thread and waits for it: from a worker thread, the step is queued
// to the window thread's event loop (which must be running, as it is while a window waits for
// its work); on the window thread, the step runs at once.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <functional>

namespace ramiflor::test {

inline void RunOnWindowThread(const std::function<void()>& step) {
  QCoreApplication* app = QCoreApplication::instance();
  if (QThread::currentThread() == app->thread()) {
    step();
    return;
  }
  QMetaObject::invokeMethod(
      app, [&step] { step(); }, Qt::BlockingQueuedConnection);
}

// Serves the window thread's events until `done` holds (true) or the time is up (false). Unlike
// QTest::qWaitFor, which sleeps between two looks, it waits for the next event: a worker that
// waits for the window thread at each of its checkpoints is served at once.
inline bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000) {
  QElapsedTimer clock;
  clock.start();
  QTimer tick;  // wakes the wait now and then, so that `done` is looked at
  tick.start(5);
  while (!done()) {
    if (clock.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

}  // namespace ramiflor::test
