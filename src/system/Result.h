#pragma once
// What an operation that can fail gives back: its value, or the reason it failed, in words a
// user may read ("No space left on device"). Every fallible call of the files and pictures
// returns one, so a reason travels up to the window or the command line that shows it
// without an out-parameter at each step. TResult<void> is success or a reason alone.
//
//   TResult<std::string> read = ReadFileBytes(path, limit);
//   if (!read) return Failure("Cannot read \"" + path + "\": " + read.Error());
//   Use(read.value());

#include <optional>
#include <string>
#include <utility>

namespace ramiflor::system {

// A reason, which becomes a failed TResult of whatever type the function returns.
struct TFailure {
  std::string Reason;
};
inline TFailure Failure(std::string reason) { return {std::move(reason)}; }

template <typename T>
class [[nodiscard]] TResult {
 public:
  TResult(T value) : FValue(std::move(value)) {}
  TResult(TFailure failure) : FError(std::move(failure.Reason)) {}

  bool ok() const { return FValue.has_value(); }
  explicit operator bool() const { return ok(); }
  // The value; only when ok() (otherwise std::bad_optional_access).
  T& value() & { return FValue.value(); }
  const T& value() const& { return FValue.value(); }
  T&& value() && { return std::move(FValue.value()); }
  // The reason; empty when ok().
  const std::string& Error() const { return FError; }

 private:
  std::optional<T> FValue;
  std::string FError;
};

template <>
class [[nodiscard]] TResult<void> {
 public:
  TResult() = default;
  TResult(TFailure failure) : FOk(false), FError(std::move(failure.Reason)) {}

  bool ok() const { return FOk; }
  explicit operator bool() const { return ok(); }
  const std::string& Error() const { return FError; }

 private:
  bool FOk = true;
  std::string FError;
};

}  // namespace ramiflor::system
