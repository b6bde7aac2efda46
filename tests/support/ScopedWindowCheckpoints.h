#pragma once
// The checkpoint observer of the window tests: the work runs on a worker thread, and at each
// observed checkpoint the hook runs on the window thread while the work waits for it, then
// the pending events are delivered. A test can so click, resize or close at a chosen point of
// the work, as a user could. Work that runs on the window thread itself runs the hook there.

#include <QCoreApplication>
#include <QThread>
#include <cstdint>
#include <utility>

#include "support/ScopedCheckpoints.h"
#include "support/WindowThread.h"

namespace ramiflor::test {

class ScopedWindowCheckpoints : public ScopedCheckpoints {
 public:
  explicit ScopedWindowCheckpoints(Hook hook = {}, std::uint32_t period = 1)
      : ScopedCheckpoints(std::move(hook), period, [](const std::function<void()>& step) {
          RunOnWindowThread([&step] {
            step();
            QCoreApplication::processEvents();
          });
        }) {}
};

}  // namespace ramiflor::test
