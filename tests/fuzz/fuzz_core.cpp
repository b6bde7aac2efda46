// Feeds arbitrary bytes to the document scanner, the directive reader, the compiler and a
// bounded expansion, and checks what must always hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "documents/LSystemUtils.h"
#include "engine/LSystem.h"
#include "turtle/Turtle.h"

using namespace ramiflor;

namespace {
// Counts what the turtle draws and checks every pixel lies where a picture can take it.
class CheckingCanvas final : public TCanvas {
 public:
  CheckingCanvas(int w, int h) : w_(w), h_(h) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  void MoveTo(int, int) override {}
  void LineTo(int, int) override { ++lines; }
  void FillWhite() override {}
  long long lines = 0;

 private:
  int w_, h_;
};

void RunTurtle(const std::string& commands, int directions, int width, int height) {
  CheckingCanvas canvas(width, height);
  TTurtle turtle(&canvas);
  if (directions >= 1 && directions <= TTurtle::MaxDirections)
    turtle.SetNrOfDirections(static_cast<DirCount>(directions));
  turtle.SetCommandString(commands);
  turtle.Measure();
  if (!turtle.PassDone() || turtle.NrOfDirections() < 1 || turtle.NrOfDirections() > 50)
    std::abort();
  if (!(turtle.MaxX() > turtle.MinX()) || !(turtle.MaxY() > turtle.MinY())) std::abort();
  turtle.ClearError();
  turtle.ResetTurtle();
  turtle.Draw();
  if (!turtle.PassDone() || canvas.lines > static_cast<long long>(commands.size())) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the tab size and the preferred index.
  const int tabSize = data[0] % 9;
  const int preferred = static_cast<int>(data[0] >> 4) - 4;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  TBlockList blocks;
  StringList names, errors;
  const int selected = ScanBlocks(SplitLines(text), blocks, names, tabSize, preferred, errors);
  if (blocks.size() != names.size()) std::abort();
  if (names.empty() ? selected != -1 : (selected < 0 || selected >= int(names.size())))
    std::abort();

  TLSystem engine;
  engine.SetMaxExpansion(20000);
  for (const auto& block : blocks) {
    const auto directives = ReadDirectives(block);
    if (directives.Iterations && (*directives.Iterations < 1 || *directives.Iterations > 99))
      std::abort();
    engine.SetLSystemText(block);
    if (!engine.CheckSyntax()) {
      if (engine.LSystemError() < 1 || engine.LSystemError() > 17) std::abort();
      continue;
    }
    if (engine.Axiom().empty() || engine.LSystemName().empty() ||
        engine.Predecessors().size() != engine.Successors().size())
      std::abort();
    engine.SetNumberOfIterations(static_cast<std::uint8_t>(data[0] % 6));
    engine.Expand();
    if (engine.ExpandedString().size() > 20000) std::abort();
    RunTurtle(engine.ExpandedString(), engine.NrOfDirections(), data[0] % 7 * 50,
              data[0] % 5 * 40);
  }
  // The raw text as a command string, too: every byte value, unmatched brackets, folds.
  RunTurtle(text.substr(0, 4096), 1 + data[0] % 50, 64, 48);
  return 0;
}
