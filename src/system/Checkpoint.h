#pragma once
// The long work of the program (expansion, turtle passes) runs on a worker thread and stops
// now and then at a checkpoint: there it publishes its progress and looks at its own cancel
// flag, both atomic, so that the window thread can follow it and stop it without ever waiting
// for it. A look at a flag for every character would cost more than the work, so the call is
// an inline countdown: only every kCheckpointPeriod calls is a checkpoint reached, and long
// loops run that many characters at a time through a tight loop that tests nothing (see
// ChecksLeft).
//
// The countdown belongs to each thread. Tests may watch the checkpoints: an observer runs at
// every checkpoint reached (on the thread that reaches it), and the period may be shortened to
// one call, so that a test can cancel at a chosen character.

#include <cstdint>
#include <functional>

namespace ramiflor::system {

namespace detail {
extern thread_local std::uint32_t gChecksLeft;
void CheckpointReached();
}  // namespace detail

// Calls between two checkpoints when no observer has chosen another period.
inline constexpr std::uint32_t kCheckpointPeriod = 4096;

// One unit of work done: counts down to the next checkpoint. The caller reads its flags after
// the call.
inline void Checkpoint() {
  if (--detail::gChecksLeft == 0) [[unlikely]]
    detail::CheckpointReached();
}

// How many more Checkpoint() calls may be made before one of them reaches a checkpoint. Long
// loops run that many units minus one without the call, then make the call for the next one;
// the checkpoint then falls exactly where the one-per-unit calls would have put it.
inline std::uint32_t ChecksLeft() { return detail::gChecksLeft; }

// Accounts for n calls that were skipped; n must be less than ChecksLeft().
inline void SkipChecks(std::uint32_t n) { detail::gChecksLeft -= n; }

// For tests: runs `observer` at every checkpoint reached, every `period` calls (1: every
// call), on whichever thread reaches it; an empty observer goes back to the program's own
// period. The calls are counted from the setting thread's next call, and from a new thread's
// first one.
void SetCheckpointObserver(std::function<void()> observer, std::uint32_t period = 1);

// Checkpoints reached since the observer was set.
std::uint64_t CheckpointCount();

}  // namespace ramiflor::system
