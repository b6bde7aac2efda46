#pragma once
// The memory this process holds in RAM, as the kernel counts it (/proc/self/status on Linux):
// the engine's long strings come straight from the system, so only the resident size sees
// all of an expansion's memory. Zero where the system does not tell.

#include <cstddef>

namespace ramiflor::bench {

// Resident now.
std::size_t ResidentBytes();
// The most resident since the last ResetPeakResident (or since the start).
std::size_t PeakResidentBytes();
// Starts a new peak from what is resident now; false where the system cannot.
bool ResetPeakResident();
// Long blocks of the C heap come from the system and go back to it when freed, every time, so
// that each expansion measured starts from fresh memory (glibc would otherwise raise that
// threshold after a free and keep the next such blocks resident in its heap).
void HeapBlocksFromTheSystem();

}  // namespace ramiflor::bench
