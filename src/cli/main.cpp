#include <iostream>

#include "cli/Cli.h"
#include "system/Files.h"

// The standard streams stay tied to C's stdio: untying them would allocate six buffers
// (120 KB), and every fresh page costs a start-up far more than what the untied streams save
// on the few large writes this tool makes.
int main(int argc, char** argv) {
  return ramiflor::cli::Run(argc, argv, std::cin, std::cout, std::cerr,
                            {ramiflor::system::IsTerminal(1), ramiflor::system::IsTerminal(2)});
}
