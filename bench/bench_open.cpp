// Opening a document of 100,000 L-systems in the document window: reading, cutting into
// blocks, filling the list, showing and checking the first.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "documents/MDIEdit.h"

namespace {

using namespace ramiflor;

// Opens the file in a new document window once per benchmark iteration.
void OpenRepeatedly(benchmark::State& state, const QString& path) {
  TStandaloneHost host;
  for (auto _ : state) {
    TEditForm form(&host);
    form.OpenDocument(path);
    benchmark::DoNotOptimize(form.Blocks().size());
    form.ApproveClose();
  }
}

void BM_Open(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/big.lin";
  {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < state.range(0); ++i)
      f.write(QString("L%1 {\r\n  Dirs 4\r\n  Axiom F\r\n  F=F+F-F\r\n}\r\n").arg(i).toLatin1());
  }
  OpenRepeatedly(state, path);
  state.counters["blocks"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Open)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 50 MB file of text that is no L-system: half a million lines, each a message of its own.
void BM_OpenFiftyMegabytesOfStrayText(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/stray.lin";
  {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    const QByteArray line = QByteArray(99, 'X') + '\n';
    for (int i = 0; i < 500000; ++i) f.write(line);
  }
  OpenRepeatedly(state, path);
}
BENCHMARK(BM_OpenFiftyMegabytesOfStrayText)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
