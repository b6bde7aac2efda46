// Checkpoints: the observer runs on whichever thread reaches one, every period counted from
// that thread's first call; without an observer nothing is called at all.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "support/ScopedCheckpoints.h"
#include "system/Checkpoint.h"

namespace ramiflor {
namespace {

TEST(Checkpoint, TheObserverRunsOnTheThreadThatReachesItEveryPeriodFromItsFirstCall) {
  struct Case {
    std::uint32_t period;
    int calls;
    int expected;  // calls / period, worked out by hand
  };
  for (const Case& c : {Case{1, 10, 10}, Case{7, 20, 2}, Case{7, 21, 3}, Case{4096, 4095, 0}}) {
    std::atomic<int> onWorker{0}, onMain{0};
    const auto main = std::this_thread::get_id();
    test::ScopedCheckpoints checkpoints(
        [&](int) { ++(std::this_thread::get_id() == main ? onMain : onWorker); }, c.period);
    std::thread worker([&] {
      for (int i = 0; i < c.calls; ++i) system::Checkpoint();
    });
    worker.join();
    EXPECT_EQ(onWorker.load(), c.expected) << c.period << " " << c.calls;
    for (int i = 0; i < c.calls; ++i) system::Checkpoint();
    EXPECT_EQ(onMain.load(), c.expected) << c.period << " " << c.calls;
  }
}

TEST(Checkpoint, WithoutAnObserverTheCountdownOnlyWrapsAtTheProgramsPeriod) {
  system::SetCheckpointObserver({});
  std::thread worker([] {
    system::Checkpoint();  // a new thread's first call is the first of its period
    EXPECT_EQ(system::ChecksLeft(), system::kCheckpointPeriod - 1);
  });
  worker.join();
  EXPECT_EQ(system::CheckpointCount(), 0u);
}

}  // namespace
}  // namespace ramiflor
