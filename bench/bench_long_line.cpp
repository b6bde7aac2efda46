// One very long line in the program editor, as an expansion written out by ramiflor-cli gives
// it: showing it, typing at its end, repainting it unchanged (the caret's blink) and opening a
// document that holds it. Each measured key press is a real key event on the shown editor
// followed by the repaint it asks for, so "ms per key" is what a user waits for. Offscreen by
// default; QT_QPA_PLATFORM=xcb with a DISPLAY measures a real X server.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "documents/MDIEdit.h"
#include "documents/ProgramEditor.h"

namespace {

using namespace ramiflor;

// A Koch curve's expansion cut to the given length.
std::string KochLine(std::size_t length) {
  std::string s = "F";
  while (s.size() < length) {
    std::string next;
    next.reserve(s.size() * 5);
    for (char c : s) {
      if (c == 'F')
        next += "F+F--F+F";
      else
        next += c;
    }
    s.swap(next);
  }
  s.resize(length);
  return s;
}

// An L-system whose second line is exactly length characters long.
StringList BigBlock(std::size_t length) {
  const std::string axiom = "  Axiom ";
  return {"Big {", axiom + KochLine(length - axiom.size()), "}"};
}

void ShowAndSettle(TProgramEditor& ed) {
  ed.resize(800, 500);
  ed.show();
  QApplication::processEvents();
  ed.viewport()->repaint();
}

// SetLines of the block and the first paint, in a shown editor.
void BM_ShowLongLine(benchmark::State& state) {
  const StringList block = BigBlock(static_cast<std::size_t>(state.range(0)));
  TProgramEditor ed;
  ShowAndSettle(ed);
  for (auto _ : state) {
    ed.SetLines(block);
    ed.viewport()->repaint();
    QApplication::processEvents();
  }
  state.counters["chars"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ShowLongLine)
    ->Arg(200000)
    ->Arg(600000)
    ->Arg(5000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A key typed at the end of the long line (the caret there, the view scrolled to it).
void BM_TypeAtEndOfLongLine(benchmark::State& state) {
  TProgramEditor ed;
  ShowAndSettle(ed);
  ed.SetLines(BigBlock(static_cast<std::size_t>(state.range(0))));
  QTextCursor c = ed.textCursor();
  c.movePosition(QTextCursor::NextBlock);
  c.movePosition(QTextCursor::EndOfBlock);
  ed.setTextCursor(c);
  ed.setFocus();
  ed.viewport()->repaint();
  QApplication::processEvents();
  for (auto _ : state) {
    QTest::keyClick(&ed, Qt::Key_F);
    ed.viewport()->repaint();
    QApplication::processEvents();
  }
  state.counters["chars"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TypeAtEndOfLongLine)
    ->Arg(2000)
    ->Arg(200000)
    ->Arg(TProgramEditor::DefaultLongLineLimit)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// A paint with nothing changed, as the caret's blink asks for twice a second.
void BM_RepaintLongLine(benchmark::State& state) {
  TProgramEditor ed;
  ShowAndSettle(ed);
  ed.SetLines(BigBlock(static_cast<std::size_t>(state.range(0))));
  ed.viewport()->repaint();
  for (auto _ : state) ed.viewport()->repaint();
  state.counters["chars"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RepaintLongLine)
    ->Arg(200000)
    ->Arg(600000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Opening a document whose only L-system holds the long line, up to the shown window.
void BM_OpenLongLineDocument(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/big.lin";
  {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (const std::string& line : BigBlock(static_cast<std::size_t>(state.range(0))))
      f.write((line + "\r\n").c_str());
  }
  TStandaloneHost host;
  for (auto _ : state) {
    TEditForm form(&host);
    form.OpenDocument(path);
    form.show();
    QApplication::processEvents();
    form.repaint();
    benchmark::DoNotOptimize(form.Blocks().size());
    form.ApproveClose();
  }
  state.counters["chars"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_OpenLongLineDocument)
    ->Arg(600000)
    ->Arg(5000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless told otherwise (QT_QPA_PLATFORM=xcb measures a real X display).
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
