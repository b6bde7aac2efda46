#include "system/Checkpoint.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace ramiflor::system {

namespace {
std::mutex gMutex;
std::shared_ptr<const std::function<void()>> gObserver;  // under gMutex
std::atomic<std::uint32_t> gPeriod{kCheckpointPeriod};
// Raised by every new observer: each thread then counts the period from its next call.
std::atomic<std::uint64_t> gGeneration{0};
std::atomic<std::uint64_t> gCount{0};
thread_local std::uint64_t tGeneration = ~std::uint64_t{0};  // none seen yet
}  // namespace

namespace detail {
// A thread's first call reaches a checkpoint at once, which counts the period from there.
thread_local std::uint32_t gChecksLeft = 1;

void CheckpointReached() {
  const std::uint32_t period = gPeriod.load(std::memory_order_relaxed);
  const std::uint64_t generation = gGeneration.load(std::memory_order_relaxed);
  if (tGeneration != generation) {
    // The thread's first call, or its first since the observer was set: the first call of
    // the period.
    tGeneration = generation;
    if (period > 1) {
      gChecksLeft = period - 1;
      return;
    }
  }
  gChecksLeft = period;
  if (generation == 0) return;  // never observed
  std::shared_ptr<const std::function<void()>> observer;
  {
    const std::lock_guard lock(gMutex);
    observer = gObserver;
  }
  if (!observer) return;
  gCount.fetch_add(1, std::memory_order_relaxed);
  // The observer may cancel the work, or set another observer.
  (*observer)();
  gChecksLeft = gPeriod.load(std::memory_order_relaxed);
}
}  // namespace detail

void SetCheckpointObserver(std::function<void()> observer, std::uint32_t period) {
  const bool observing = static_cast<bool>(observer);
  {
    const std::lock_guard lock(gMutex);
    gObserver =
        observing ? std::make_shared<const std::function<void()>>(std::move(observer)) : nullptr;
  }
  gPeriod.store(observing && period > 0 ? period : kCheckpointPeriod);
  gCount.store(0);
  tGeneration = gGeneration.fetch_add(1) + 1;
  detail::gChecksLeft = gPeriod.load();
}

std::uint64_t CheckpointCount() { return gCount.load(); }

}  // namespace ramiflor::system
