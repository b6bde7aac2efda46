#pragma once
// Long work on a thread of its own, for the windows: the work's thread reports its end by
// QThread::finished (a queued signal to the window thread).

#include <QThread>
#include <functional>

namespace ramiflor {

// A thread for `work`, made with QThread::create and not yet started: it is counted in
// WorkersRunning() from now until its work has returned (or it could not start).
QThread* MakeWorker(std::function<void()> work);

// Starts a thread made by MakeWorker, once its finished signal is connected. False when no
// thread could be made (the memory or the system's limit on threads ran out): the caller then
// runs the work itself, on the window thread.
bool StartWorker(QThread& worker);

// The works of MakeWorker that run now, on whatever thread: a drawing whose window has gone
// ends alone, and a test waits for it before the next one starts.
int WorkersRunning();

}  // namespace ramiflor
