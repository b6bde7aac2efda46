// The plain expander as a program of its own, the yardstick of a whole process: expands the
// Koch curve (axiom F, F=F+F--F+F) the number of times given and prints the length.
//
//   plain_expander ITERATIONS
#include <cstdio>
#include <cstdlib>

#include "PlainExpander.h"

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::atoi(argv[1]) : 11;
  const std::string s =
      ramiflor::bench::PlainExpand("F", {{'F', "F+F--F+F"}}, iterations, 10000000);
  std::printf("length: %zu\n", s.size());
  return 0;
}
