// Expansion speed and memory: the engine against the plain std::string expander.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "PlainExpander.h"
#include "ResidentMemory.h"
#include "engine/LSystem.h"

namespace {

using namespace ramiflor;

struct System {
  const char* name;
  std::string axiom;
  std::vector<std::pair<char, std::string>> rules;
  int iterations;  // the largest count within the 10,000,000-character limit
};

const System kSystems[] = {
    {"Koch", "F", {{'F', "F+F--F+F"}}, 11},
    {"Dragon", "FX", {{'X', "X+YF+"}, {'Y', "-FX-Y"}}, 21},
    {"Plant", "X", {{'X', "F[+X][-X]FX"}, {'F', "FF"}}, 13},
    {"Hilbert", "X", {{'X', "-YF+XFX+FY-"}, {'Y', "+XF-YFY-FX+"}}, 10},
    // One more iteration of the Koch curve: cut at the limit.
    {"KochAtLimit", "F", {{'F', "F+F--F+F"}}, 12},
};

StringList Source(const System& s) {
  StringList lines{std::string(s.name) + " {", "Dirs 6", "Axiom " + s.axiom};
  for (const auto& [p, t] : s.rules) lines.push_back(std::string(1, p) + "=" + t);
  lines.push_back("}");
  return lines;
}

// The peak resident memory of one run of `work` from fresh memory, above what was resident
// before (its result included), or 0 where the system cannot tell.
template <typename Work>
std::size_t PeakOf(Work&& work) {
  const std::size_t before = bench::ResidentBytes();
  if (!bench::ResetPeakResident()) return 0;
  work();
  const std::size_t peak = bench::PeakResidentBytes();
  return peak > before ? peak - before : 0;
}

void Report(benchmark::State& state, std::size_t length, std::size_t peak) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * length));
  state.counters["length"] = static_cast<double>(length);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_x_result"] = static_cast<double>(peak) / static_cast<double>(length);
}

void BM_Expand(benchmark::State& state, const System& s) {
  // One expansion by an engine of its own, from fresh memory, for the peak.
  const std::size_t peak = PeakOf([&] {
    TLSystem fresh;
    fresh.SetLSystemText(Source(s));
    fresh.SetNumberOfIterations(static_cast<std::uint8_t>(s.iterations));
    fresh.Expand();
    benchmark::DoNotOptimize(fresh.ExpandedString().data());
  });
  TLSystem e;
  e.SetLSystemText(Source(s));
  e.SetNumberOfIterations(static_cast<std::uint8_t>(s.iterations));
  std::size_t length = 0;
  for (auto _ : state) {
    e.Expand();
    length = e.ExpandedString().size();
    benchmark::DoNotOptimize(e.ExpandedString().data());
  }
  Report(state, length, peak);
}

void BM_PlainExpand(benchmark::State& state, const System& s) {
  const auto expand = [&] {
    return bench::PlainExpand(s.axiom, s.rules, s.iterations, TLSystem::DefaultMaxExpansion);
  };
  const std::size_t peak = PeakOf([&] { benchmark::DoNotOptimize(expand().data()); });
  std::size_t length = 0;
  for (auto _ : state) {
    const std::string r = expand();
    length = r.size();
    benchmark::DoNotOptimize(r.data());
  }
  Report(state, length, peak);
}

// Blocks of rules with arrows, each expanded to the 10,000,000-character limit: the
// context-free Koch curve written with an arrow, and as parametric rules whose modules carry
// the length of their segment (about 20 characters an F).
struct PlantSystem {
  const char* name;
  StringList lines;
  int iterations;
};

const PlantSystem kPlantSystems[] = {
    {"ArrowKoch", {"ArrowKoch {", "Dirs 6", "Axiom F", "F -> F+F--F+F", "}"}, 12},
    {"ParametricKoch",
     {"ParametricKoch {", "Dirs 6", "Axiom F(1)", "F(x) -> F(x/3)+F(x/3)--F(x/3)+F(x/3)", "}"},
     10},
    {"StochasticFig127",
     {"Fig127 {", "#Seed = 42", "Dirs 14", "Axiom F", "F -> F[+F]F[-F]F : 0.33",
      "F -> F[+F]F : 0.33", "F -> F[-F]F : 0.34", "}"},
     9},
};

void BM_ExpandPlant(benchmark::State& state, const PlantSystem& s) {
  TLSystem e;
  e.SetLSystemText(s.lines);
  e.SetNumberOfIterations(static_cast<std::uint8_t>(s.iterations));
  std::size_t length = 0;
  for (auto _ : state) {
    e.Expand();
    length = e.ExpandedString().size();
    benchmark::DoNotOptimize(e.ExpandedString().data());
  }
  Report(state, length, 0);
}

const int kRegistered = [] {
  for (const auto& s : kPlantSystems)
    benchmark::RegisterBenchmark((std::string("ExpandPlant/") + s.name).c_str(), BM_ExpandPlant, s)
        ->Unit(benchmark::kMillisecond);
  for (const auto& s : kSystems) {
    benchmark::RegisterBenchmark((std::string("Expand/") + s.name).c_str(), BM_Expand, s)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("PlainExpand/") + s.name).c_str(), BM_PlainExpand, s)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace

int main(int argc, char** argv) {
  ramiflor::bench::HeapBlocksFromTheSystem();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
