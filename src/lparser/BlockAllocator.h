#pragma once
// An allocator for the model's long arrays: millions of segments take their memory as long
// strings do (system/CharBuffer.h), mapped on huge-page boundaries, so that the first touch of
// a hundred megabytes costs a few dozen page faults instead of tens of thousands.

#include <cstddef>
#include <limits>
#include <new>

#include "system/CharBuffer.h"

namespace ramiflor {

template <class T>
struct TBlockAllocator {
  using value_type = T;
  TBlockAllocator() noexcept = default;
  template <class U>
  TBlockAllocator(const TBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    void* p = AllocateBlock(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }

  template <class U>
  bool operator==(const TBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace ramiflor
