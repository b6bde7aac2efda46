#include "render/Worker.h"

#include <atomic>
#include <utility>

namespace ramiflor {

namespace {
std::atomic<int> gRunning{0};
}  // namespace

QThread* MakeWorker(std::function<void()> work) {
  ++gRunning;  // from now: a test that waits for the workers must not miss one about to start
  return QThread::create([work = std::move(work)] {
    struct Done {
      ~Done() { --gRunning; }
    } done;
    work();
  });
}

bool StartWorker(QThread& worker) {
  worker.start();
  if (worker.isRunning() || worker.isFinished()) return true;
  --gRunning;  // its work will not run there
  return false;
}

int WorkersRunning() { return gRunning.load(); }

}  // namespace ramiflor
