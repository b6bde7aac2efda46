#pragma once
// The message pump of the window tests: a ScopedPump that also delivers the pending Qt
// events, as the program's own pump does, after every run of the hook.

#include <QCoreApplication>
#include <cstdint>
#include <utility>

#include "support/ScopedPump.h"

namespace ramiflor::test {

class ScopedEventPump : public ScopedPump {
 public:
  explicit ScopedEventPump(Hook hook = {}, std::uint32_t period = 1)
      : ScopedPump(std::move(hook), period, [] { QCoreApplication::processEvents(); }) {}
};

}  // namespace ramiflor::test
