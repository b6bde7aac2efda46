// Writing the model files of a large lparser model, side by side with what a writer cannot do
// without: building the whole mesh in memory once (MeshOf, which a writer that first made the
// mesh would need) and writing the same number of bytes from memory to a file
// (system::WriteFileAtomically). The model: the bush of bench_lparser at the 10,000,000-
// character limit, 1,041,400 cylinders (16.7 M vertices, 29.2 M triangles). Each figure comes
// with the peak resident memory above the model's own (the most of its runs); the files go to
// RAMIFLOR_BENCH_DIR or the system's temporary folder and are removed again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "LParserBush.h"
#include "ResidentMemory.h"
#include "lparser/LParserSystem.h"
#include "lparser/Mesh3D.h"
#include "lparser/ModelFiles.h"
#include "lparser/Turtle3D.h"
#include "system/Files.h"

namespace {

using namespace ramiflor;

const TModel3D& Bush() {
  static const TModel3D model = [] {
    TLParserSystem s = bench::CompiledBush();
    s.Expand(30);
    TModel3D m;
    TTurtle3D().Build(s.ExpandedString(), s, TTurtle3D::kDefaultSeed, m);
    return m;
  }();
  return model;
}

std::string Target(const char* name) {
  const char* folder = std::getenv("RAMIFLOR_BENCH_DIR");
  return (std::filesystem::path(folder ? folder : std::filesystem::temp_directory_path()) / name)
      .string();
}

// The peak resident memory above what was resident before the work, in MB.
class PeakAbove {
 public:
  PeakAbove() : FBefore(bench::ResidentBytes()) { bench::ResetPeakResident(); }
  double MB() const {
    const std::size_t peak = bench::PeakResidentBytes();
    return peak > FBefore ? (peak - FBefore) / 1e6 : 0;
  }

 private:
  std::size_t FBefore;
};

void BM_MeshOf(benchmark::State& state) {
  const TModel3D& model = Bush();
  double peak = 0;
  for (auto _ : state) {
    const PeakAbove above;
    const TMesh3D mesh = MeshOf(model);
    benchmark::DoNotOptimize(mesh.positions.data());
    peak = std::max(peak, above.MB());
  }
  state.counters["peakMB"] = peak;
  state.counters["triangles"] = static_cast<double>(model.Triangles());
}
BENCHMARK(BM_MeshOf)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WriteModel(benchmark::State& state, TModelFormat format, const char* name) {
  const TModel3D& model = Bush();
  const std::string file = Target(name);
  double peak = 0;
  for (auto _ : state) {
    const PeakAbove above;
    if (WriteModelFile(model, file, format, "bush")) state.SkipWithError("cannot write");
    peak = std::max(peak, above.MB());
  }
  state.counters["peakMB"] = peak;
  state.counters["fileMB"] = std::filesystem::file_size(file) / 1e6;
  std::filesystem::remove(file);
  std::filesystem::remove(MaterialFileOf(file));
}
BENCHMARK_CAPTURE(BM_WriteModel, glb, TModelFormat::Glb, "bench-model.glb")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_WriteModel, ply, TModelFormat::Ply, "bench-model.ply")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_WriteModel, obj, TModelFormat::Obj, "bench-model.obj")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_WriteModel, wrl, TModelFormat::Wrl, "bench-model.wrl")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The GLB file's bytes (16 a vertex, 12 a triangle), from memory to a file.
void BM_WriteBytesOfTheGlb(benchmark::State& state) {
  const TModel3D& model = Bush();
  const std::string bytes(16 * model.Vertices() + 12 * model.Triangles(), 'x');
  const std::string file = Target("bench-model.bytes");
  for (auto _ : state) {
    if (!system::WriteFileAtomically(file, bytes)) state.SkipWithError("cannot write");
  }
  state.counters["fileMB"] = bytes.size() / 1e6;
  std::filesystem::remove(file);
}
BENCHMARK(BM_WriteBytesOfTheGlb)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
