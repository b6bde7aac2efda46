// The physical floor of a whole expansion to the limit, the yardstick of bench/whole-process.sh:
// a small static program that writes ten million characters into fresh memory, mapped on
// huge-page boundaries and backed by huge pages where the system has them (as the engine's
// long strings are), and exits. Nothing a program does with that many characters can cost
// less than starting, having the pages cleared by the kernel, writing them and ending.
//
//   huge_page_floor [BYTES]   (default 10000000)
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const std::size_t bytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const std::size_t mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p =
      mmap(nullptr, mapped + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return 1;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  char* at = reinterpret_cast<char*>((start + kHugePage - 1) / kHugePage * kHugePage);
  madvise(at, mapped, MADV_HUGEPAGE);
  std::memset(at, 'F', bytes);
  // The last character written, so that the writing cannot be left out.
  char line[48];
  const int n = std::snprintf(line, sizeof line, "length: %zu (%c)\n", bytes,
                              bytes > 0 ? at[bytes - 1] : '-');
  return write(1, line, static_cast<std::size_t>(n)) == n ? 0 : 1;
}
