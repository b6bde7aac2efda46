#include "ResidentMemory.h"

#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ramiflor::bench {

namespace {
// The value of a "Name:   1234 kB" line of /proc/self/status, in bytes.
std::size_t StatusBytes(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, name.size() + 1, name + ":") == 0)
      return static_cast<std::size_t>(std::stoull(line.substr(name.size() + 1))) * 1024;
  return 0;
}
}  // namespace

std::size_t ResidentBytes() { return StatusBytes("VmRSS"); }
std::size_t PeakResidentBytes() { return StatusBytes("VmHWM"); }

bool ResetPeakResident() {
  // "5" resets the peak to the resident size (Linux 4.0 and later).
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

void HeapBlocksFromTheSystem() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace ramiflor::bench
