// The turtle's two passes over the largest strings of the expansion benchmarks: measuring,
// and drawing into a 1024x768 picture.
#include <benchmark/benchmark.h>

#include <map>

#include "engine/LSystem.h"
#include "pictures/PictureSurface.h"
#include "turtle/Turtle.h"

namespace {

using namespace ramiflor;

struct System {
  const char* name;
  int directions;
  ramiflor::StringList source;
  int iterations;
};

const System kSystems[] = {
    {"Koch", 6, {"K {", "Dirs 6", "Axiom F", "F=F+F--F+F", "}"}, 11},
    {"Dragon", 4, {"D {", "Dirs 4", "Axiom FX", "X=X+YF+", "Y=-FX-Y", "}"}, 21},
    {"Plant", 14, {"P {", "Dirs 14", "Axiom X", "X=F[+X][-X]FX", "F=FF", "}"}, 13},
    {"Hilbert", 4, {"H {", "Dirs 4", "Axiom X", "X=-YF+XFX+FY-", "Y=+XF-YFY-FX+", "}"}, 10},
};

const std::string& Expanded(const System& s) {
  static std::map<std::string, std::string> cache;
  auto& e = cache[s.name];
  if (e.empty()) {
    TLSystem engine;
    engine.SetLSystemText(s.source);
    engine.SetNumberOfIterations(static_cast<std::uint8_t>(s.iterations));
    engine.Expand();
    e = engine.ExpandedString();
  }
  return e;
}

void BM_Measure(benchmark::State& state, const System& s) {
  PictureSurface surface(1024, 768);
  TTurtle turtle(&surface);
  turtle.SetNrOfDirections(static_cast<DirCount>(s.directions));
  turtle.SetCommandString(Expanded(s));
  for (auto _ : state) {
    turtle.Measure();
    benchmark::DoNotOptimize(turtle.MaxX());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Expanded(s).size()));
}

void BM_Draw(benchmark::State& state, const System& s) {
  PictureSurface surface(1024, 768);
  TTurtle turtle(&surface);
  turtle.SetNrOfDirections(static_cast<DirCount>(s.directions));
  turtle.SetCommandString(Expanded(s));
  turtle.Measure();
  for (auto _ : state) {
    turtle.ClearCanvas();
    turtle.Draw();
    benchmark::DoNotOptimize(surface.Pixels());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Expanded(s).size()));
  state.counters["lines"] = static_cast<double>(turtle.LinesDrawn());
}

const int kRegistered = [] {
  for (const auto& s : kSystems) {
    benchmark::RegisterBenchmark((std::string("Measure/") + s.name).c_str(), BM_Measure, s)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Draw1024x768/") + s.name).c_str(), BM_Draw, s)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
