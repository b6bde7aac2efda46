#pragma once
// Counts the bytes held on the heap, to report the peak memory of an expansion.

#include <cstddef>

namespace ramiflor::bench {

void ResetPeak();
std::size_t PeakBytes();
std::size_t CurrentBytes();

}  // namespace ramiflor::bench
