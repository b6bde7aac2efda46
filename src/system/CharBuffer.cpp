#include "system/CharBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ramiflor {

namespace {

constexpr std::size_t kHugePage = TCharBuffer::kMapThreshold;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

#if defined(__linux__)
// A mapping of `bytes` (a multiple of kHugePage) that starts on a huge-page boundary, so
// that the kernel can back all of it with huge pages. Nothing is touched here: the pages
// arrive as the writer reaches them.
char* MapAligned(std::size_t bytes) {
  const std::size_t span = bytes + kHugePage;
  void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) munmap(p, aligned - start);
  const std::uintptr_t end = aligned + bytes;
  if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
  // Only advice: without huge pages the mapping works with small ones.
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<char*>(aligned);
}

void Unmap(char* data, std::size_t bytes) { munmap(data, bytes); }
#endif

}  // namespace

TCharBuffer::TCharBuffer(TCharBuffer&& other) noexcept { swap(other); }

TCharBuffer& TCharBuffer::operator=(TCharBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    swap(other);
  }
  return *this;
}

void TCharBuffer::swap(TCharBuffer& other) noexcept {
  std::swap(FData, other.FData);
  std::swap(FSize, other.FSize);
  std::swap(FCapacity, other.FCapacity);
  std::swap(FMapped, other.FMapped);
}

namespace {
// Whether a block of that many bytes comes straight from the system.
bool BlockIsMapped(std::size_t bytes) {
#if defined(__linux__)
  return bytes >= TCharBuffer::kMapThreshold;
#else
  (void)bytes;
  return false;
#endif
}
}  // namespace

std::size_t BlockCapacity(std::size_t bytes) {
  if (bytes == 0) return 1;
  if (!BlockIsMapped(bytes)) return bytes;
  const std::size_t rounded = RoundUp(bytes, kHugePage);
  return rounded < bytes ? 0 : rounded;
}

void* AllocateBlock(std::size_t bytes) {
  const std::size_t capacity = BlockCapacity(bytes);
  if (capacity < bytes) return nullptr;  // beyond the address space
#if defined(__linux__)
  if (BlockIsMapped(bytes)) return MapAligned(capacity);
#endif
  return std::malloc(capacity);
}

void FreeBlock(void* block, std::size_t bytes) noexcept {
  if (!block) return;
#if defined(__linux__)
  if (BlockIsMapped(bytes)) {
    Unmap(static_cast<char*>(block), BlockCapacity(bytes));
    return;
  }
#endif
  std::free(block);
}

void TCharBuffer::Release() noexcept {
  FreeBlock(FData, FCapacity);
  FData = nullptr;
  FSize = FCapacity = 0;
  FMapped = false;
}

void TCharBuffer::Reserve(std::size_t n) {
  FSize = 0;
  if (n <= FCapacity && FData) return;
  // The old contents are not wanted: the memory goes back before the new one is taken,
  // so that the two never count together.
  Release();
  void* p = AllocateBlock(n);
  if (!p) throw std::bad_alloc();
  FData = static_cast<char*>(p);
  FCapacity = BlockCapacity(n);
  FMapped = BlockIsMapped(n);
}

void TCharBuffer::Assign(std::string_view s, std::size_t room) {
  Reserve(std::max(s.size(), room));
  if (!s.empty()) std::memcpy(FData, s.data(), s.size());
  FSize = s.size();
}

}  // namespace ramiflor
