// Expansion speed and memory: the engine against the plain std::string expander, with and
// without the per-character message pump.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "AllocationCounter.h"
#include "PlainExpander.h"
#include "engine/LSystem.h"
#include "system/Checkpoint.h"

#ifdef RAMIFLOR_BENCH_WITH_QT
#include <QCoreApplication>
#endif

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

enum class Pump { None, Qt };

void InstallPump(Pump pump) {
#ifdef RAMIFLOR_BENCH_WITH_QT
  if (pump == Pump::Qt) {
    system::SetMessagePump([] { QCoreApplication::processEvents(); });
    return;
  }
#endif
  (void)pump;
  system::SetMessagePump({});
}

void BM_Expand(benchmark::State& state, const System& s, Pump pump) {
  InstallPump(pump);
  TLSystem e;
  e.SetLSystemText(Source(s));
  e.SetNumberOfIterations(static_cast<std::uint8_t>(s.iterations));
  std::size_t length = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = bench::CurrentBytes();
    bench::ResetPeak();
    e.Expand();
    peak = std::max(peak, bench::PeakBytes() - before);
    length = e.ExpandedString().size();
    benchmark::DoNotOptimize(e.ExpandedString().data());
  }
  system::SetMessagePump({});
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * length));
  state.counters["length"] = static_cast<double>(length);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_x_result"] = static_cast<double>(peak) / static_cast<double>(length);
}

void BM_PlainExpand(benchmark::State& state, const System& s) {
  std::size_t length = 0;
  for (auto _ : state) {
    const std::string r =
        bench::PlainExpand(s.axiom, s.rules, s.iterations, TLSystem::DefaultMaxExpansion);
    length = r.size();
    benchmark::DoNotOptimize(r.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * length));
  state.counters["length"] = static_cast<double>(length);
}

const int kRegistered = [] {
  for (const auto& s : kSystems) {
    benchmark::RegisterBenchmark((std::string("Expand/") + s.name).c_str(), BM_Expand, s,
                                 Pump::None)
        ->Unit(benchmark::kMillisecond);
#ifdef RAMIFLOR_BENCH_WITH_QT
    benchmark::RegisterBenchmark((std::string("ExpandQtPump/") + s.name).c_str(), BM_Expand, s,
                                 Pump::Qt)
        ->Unit(benchmark::kMillisecond);
#endif
    benchmark::RegisterBenchmark((std::string("PlainExpand/") + s.name).c_str(), BM_PlainExpand, s)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace

int main(int argc, char** argv) {
#ifdef RAMIFLOR_BENCH_WITH_QT
  QCoreApplication app(argc, argv);
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
