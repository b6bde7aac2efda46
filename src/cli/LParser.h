#pragma once
// ramiflor-cli on lparser documents (.ls): check, expand and render (--stats, model files), with
// the 3D turtle.

#include <string>
#include <vector>

#include "cli/Common.h"

namespace ramiflor::cli {

// Whether the command is to read its document as an lparser document: check, expand or render
// of a FILE whose extension is .ls, without a --dialect that says otherwise.
bool IsLParserRequest(const std::string& command, const std::vector<std::string>& args);

// Runs check, expand or render on the lparser document the arguments name.
int RunLParser(const std::string& command, const std::vector<std::string>& args, const Io& io);

}  // namespace ramiflor::cli
