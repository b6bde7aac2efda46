#pragma once
// TCharBuffer: characters in memory of their own that is never initialised. A writer fills
// what it uses, and no page is touched before the writer gets to it, so a long string costs
// one pass over its memory instead of two (a std::string that grows by resize() clears
// every byte before it is written).
//
// Long buffers come straight from the system, aligned to huge pages and, where the system
// offers them, backed by them: ten million characters then take a handful of page faults
// instead of thousands.

#include <cstddef>
#include <string_view>

namespace ramiflor {

class TCharBuffer {
 public:
  TCharBuffer() noexcept = default;
  ~TCharBuffer() { Release(); }
  TCharBuffer(TCharBuffer&& other) noexcept;
  TCharBuffer& operator=(TCharBuffer&& other) noexcept;
  TCharBuffer(const TCharBuffer&) = delete;
  TCharBuffer& operator=(const TCharBuffer&) = delete;

  // Room for at least n characters, size 0. A buffer that is large enough is kept as it is;
  // one that has to grow gives its old memory back first (what it held is lost either way).
  // Throws std::bad_alloc when the memory cannot be had.
  void Reserve(std::size_t n);
  // Gives the memory back; the buffer is then empty.
  void Release() noexcept;
  // The characters of s, in a buffer of at least `room` characters.
  void Assign(std::string_view s, std::size_t room = 0);

  char* Data() noexcept { return FData; }
  const char* Data() const noexcept { return FData; }
  std::size_t Size() const noexcept { return FSize; }
  std::size_t Capacity() const noexcept { return FCapacity; }
  // The first n characters are the contents; n is at most Capacity().
  void SetSize(std::size_t n) noexcept { FSize = n; }
  std::string_view View() const noexcept { return {FData, FSize}; }
  // True when the memory was mapped from the system (a long buffer).
  bool Mapped() const noexcept { return FMapped; }

  void swap(TCharBuffer& other) noexcept;

  // From this many characters on, a buffer is mapped from the system.
  static constexpr std::size_t kMapThreshold = std::size_t{2} << 20;

 private:
  char* FData = nullptr;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;
  bool FMapped = false;
};

inline void swap(TCharBuffer& a, TCharBuffer& b) noexcept { a.swap(b); }

// The memory of long buffers, for other long arrays: from TCharBuffer::kMapThreshold bytes on
// mapped on huge-page boundaries (with huge pages where the system has them), else from the
// heap. Nothing is touched. AllocateBlock gives null when the memory cannot be had; the block
// holds BlockCapacity(bytes) bytes and goes back by FreeBlock with the same `bytes`.
void* AllocateBlock(std::size_t bytes);
std::size_t BlockCapacity(std::size_t bytes);
void FreeBlock(void* block, std::size_t bytes) noexcept;

}  // namespace ramiflor
