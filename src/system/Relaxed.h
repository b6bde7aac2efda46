#pragma once
// A value that one thread writes and another reads while the work runs: a cancel flag, a
// progress counter. Reads and writes are atomic and order nothing else (the result of the
// work is handed over when the work has ended, by whoever waited for it). Unlike
// std::atomic it copies, taking the value, so the objects that hold one stay copyable.

#include <atomic>

namespace ramiflor::system {

template <class T>
class TRelaxed {
 public:
  TRelaxed(T value = T{}) : FValue(value) {}
  TRelaxed(const TRelaxed& other) : FValue(other.load()) {}
  TRelaxed& operator=(const TRelaxed& other) {
    store(other.load());
    return *this;
  }
  TRelaxed& operator=(T value) {
    store(value);
    return *this;
  }
  operator T() const { return load(); }

  T load() const { return FValue.load(std::memory_order_relaxed); }
  void store(T value) { FValue.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<T> FValue;
};

}  // namespace ramiflor::system
