#pragma once
// The options that expand and render share, and the L-system they choose.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/Common.h"
#include "engine/LSystem.h"
#include "run/RunJob.h"

namespace ramiflor::cli {

// What expand and render share: the document, the L-system in it and the iterations.
struct RunRequest {
  std::optional<std::string> file, name, index, iterations, maxExpansion, size, output, format,
      zoom, center, dialect, colors, jobs, seed;
  std::optional<std::string> view;  // the view of a 3D picture
  bool stats = false;
  bool all = false;
  bool frames = false;  // render: the growth, iterations 0 to N, as frames
};

// Parses the options; returns kOk or the exit status of a usage error (already reported).
int ParseRunRequest(const std::vector<std::string>& args, bool render, RunRequest& r,
                    std::ostream& err);

// The document, the block chosen in it and the iterations to run.
struct Chosen {
  Document doc;
  std::size_t index = 0;
  int iterations = 1;
  std::int32_t maxExpansion = TLSystem::DefaultMaxExpansion;
  std::optional<std::uint64_t> seed;  // --seed: the stochastic rules' seed
};

// Reads --seed when given: a whole number from 0 to 2^64 - 1. kOk or the exit status of a
// usage error (reported).
int ReadSeedOption(const RunRequest& r, const char* command, const Io& io,
                   std::optional<std::uint64_t>& seed);

// Reads --iterations when given; kOk or the exit status of a usage error (reported).
int ReadIterations(const RunRequest& r, const char* command, const Io& io,
                   std::optional<std::int32_t>& n);
// The document of the request, read in its dialect; nothing when it cannot be read or the
// dialect is not known (reported).
std::optional<Document> LoadRequested(const RunRequest& r, const char* command, const Io& io);
// Loads the document, picks the block and works out the iterations; kOk or an exit status.
int Choose(const RunRequest& r, const char* command, const Io& io, Chosen& chosen);
// Compiles and expands the chosen block; kOk, or the exit status of a block that does not
// compile or of memory that ran out (reported).
int CompileAndExpand(TRunJob& job, const Chosen& chosen, const Io& io);

}  // namespace ramiflor::cli
