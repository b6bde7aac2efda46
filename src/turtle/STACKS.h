#pragma once
// Value stacks of the turtle: integer and double stacks with one error flag shared by all
// stacks of all turtles. A pop from an empty stack returns 0 and sets the flag; a push that
// finds no memory sets it and leaves the stack as it was. Nothing here throws.

#include <cstdint>
#include <vector>

namespace ramiflor {

// Contiguous storage: branches push and pop millions of times in a long drawing, and a
// node per push would cost an allocation each time.
struct IntStack {
  std::vector<std::int32_t> Items;
};
struct DoubleStack {
  std::vector<double> Items;
};

void InitIntStack(IntStack& s);
void InitDoubleStack(DoubleStack& s);
void PushInt(IntStack& s, std::int32_t value);
void PushDouble(DoubleStack& s, double value);
std::int32_t PopInt(IntStack& s);
double PopDouble(DoubleStack& s);
void ClearIntStack(IntStack& s);
void ClearDoubleStack(DoubleStack& s);

// Returns the shared error flag and clears it.
bool StackError();

}  // namespace ramiflor
