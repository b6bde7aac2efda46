#pragma once
// A checkpoint observer of one test's own, removed when it goes, so that none outlives its
// test. Free of Qt: the core tests use it as it is, the window tests through
// ScopedWindowCheckpoints.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "system/Checkpoint.h"

namespace ramiflor::test {

// Every `period` checkpoint calls (1: every call) the hook runs with the number of the
// checkpoint (from 1), on the thread that reached it.
class ScopedCheckpoints {
 public:
  using Hook = std::function<void(int count)>;
  explicit ScopedCheckpoints(Hook hook = {}, std::uint32_t period = 1)
      : ScopedCheckpoints(std::move(hook), period, {}) {}
  // A worker may still reach a checkpoint after this (a drawing that ends alone): the hook
  // is then no longer run.
  ~ScopedCheckpoints() {
    FState->alive = false;
    system::SetCheckpointObserver({});
  }
  ScopedCheckpoints(const ScopedCheckpoints&) = delete;
  ScopedCheckpoints& operator=(const ScopedCheckpoints&) = delete;

  int Count() const { return FState->count.load(); }
  // Only while no work runs.
  void SetHook(Hook hook) { FState->hook = std::move(hook); }

 protected:
  // The hook runs through `run` (the window tests: on the window thread).
  using Runner = std::function<void(const std::function<void()>&)>;
  ScopedCheckpoints(Hook hook, std::uint32_t period, Runner run)
      : FState(std::make_shared<State>()) {
    FState->hook = std::move(hook);
    FState->run = std::move(run);
    system::SetCheckpointObserver(
        [state = FState] {
          if (!state->alive) return;
          const int count = ++state->count;
          if (!state->hook) return;
          const auto step = [state, count] {
            if (state->alive) state->hook(count);
          };
          if (state->run)
            state->run(step);
          else
            step();
        },
        period);
  }

 private:
  // Shared with the observer, which a worker may still hold when this has gone.
  struct State {
    Hook hook;
    Runner run;
    std::atomic<int> count{0};
    std::atomic<bool> alive{true};
  };
  std::shared_ptr<State> FState;
};

}  // namespace ramiflor::test
