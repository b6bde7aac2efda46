#include "run/RunJob.h"

#include <utility>

#include "pictures/PictureSurface.h"

namespace ramiflor {

std::string DirectionsProblem(std::int32_t directions) {
  if (directions >= 1 && directions <= TTurtle::MaxDirections) return {};
  return "Illegal number of turtle directions: " + std::to_string(directions) +
         ".\nMust be in range of 1 to " + std::to_string(TTurtle::MaxDirections) + ".";
}

bool PrepareTurtle(TTurtle& turtle, const TDrawStyle& style, std::string& why) {
  why = DirectionsProblem(style.directions);
  if (!why.empty()) return false;
  turtle.SetDialect(style.dialect);
  turtle.SetModules(style.modules);
  turtle.SetNrOfDirections(static_cast<DirCount>(style.directions));
  if (style.rotation != 0) turtle.SetTurtleRotation(style.rotation);
  turtle.SetStopRequest(false);
  return true;
}

TRunStatus TRunJob::Compile(const StringList& block, TDialect dialect) {
  FReason.clear();
  FEngine.SetDialect(dialect);
  FEngine.SetLSystemText(block);
  if (FEngine.CheckSyntax()) return TRunStatus::Ok;
  FReason = FEngine.LSystemName() + ": " + FEngine.ErrorMessage();
  return TRunStatus::CompileError;
}

TRunStatus TRunJob::Expand(int iterations, std::int32_t maxExpansion) {
  FReason.clear();
  FEngine.SetNumberOfIterations(static_cast<std::uint8_t>(iterations));
  FEngine.SetMaxExpansion(maxExpansion);
  if (FCancelled.load()) return TRunStatus::Cancelled;
  FEngine.Expand();
  if (FEngine.OutOfMemory()) {
    FReason = "not enough memory to expand " + FEngine.LSystemName() + " " +
              std::to_string(iterations) + " times";
    return TRunStatus::OutOfMemory;
  }
  if (FEngine.Aborted() || FCancelled.load()) return TRunStatus::Cancelled;
  return TRunStatus::Ok;
}

TDrawStyle TRunJob::Style(std::shared_ptr<const TPalette> palette) const {
  // Blocks of rules with arrows draw through the turtle that reads modules, with their colour
  // and width commands, parameters or not.
  return {FEngine.Dialect(), FEngine.NrOfDirections(), 0, std::move(palette),
          FEngine.ArrowRules() || FEngine.Parametric()};
}

TRunStatus TRunJob::Draw(TCanvas& canvas, const TDrawView& view, const TDrawStyle& style,
                         TDrawResult& result) {
  FReason.clear();
  if (auto* surface = dynamic_cast<PictureSurface*>(&canvas);
      surface && surface->Palette() != style.palette.get())
    surface->SetPalette(style.palette);
  if (auto* svg = dynamic_cast<SvgCanvas*>(&canvas)) svg->SetPalette(style.palette);
  TTurtle turtle(&canvas);
  if (!PrepareTurtle(turtle, style, FReason)) return TRunStatus::TurtleError;
  turtle.SetCommands(FEngine.SharedExpandedString(), FEngine.ExpandedString());
  FTurtle.store(&turtle);
  // A cancel that came before the turtle was there reaches it now.
  if (FCancelled.load()) turtle.Stop();
  const auto finish = [&](TRunStatus status) {
    FTurtle.store(nullptr);
    if (status == TRunStatus::TurtleError) FReason = turtle.StatusText();
    return status;
  };
  turtle.Measure();
  if (turtle.StopRequested()) return finish(TRunStatus::Cancelled);
  if (turtle.TurtleError()) return finish(TRunStatus::TurtleError);
  result.step = turtle.TurtleStep();
  result.viewed = view.zoom || view.center;
  if (result.viewed) {
    // The window's view: its zoom about the point it shows at the centre.
    const double x = view.center ? view.center->first : turtle.ViewCenterX();
    const double y = view.center ? view.center->second : turtle.ViewCenterY();
    turtle.SetView(view.zoom.value_or(1.0), x, y);
    result.zoom = turtle.ViewZoom();
    result.centerX = turtle.ViewCenterX();
    result.centerY = turtle.ViewCenterY();
  }
  turtle.ClearCanvas();
  turtle.Draw();
  if (turtle.StopRequested()) return finish(TRunStatus::Cancelled);
  if (turtle.TurtleError()) return finish(TRunStatus::TurtleError);
  result.minX = turtle.MinX();
  result.maxX = turtle.MaxX();
  result.minY = turtle.MinY();
  result.maxY = turtle.MaxY();
  result.lines = turtle.LinesDrawn();
  return finish(TRunStatus::Ok);
}

TRunStatus TRunJob::DrawGrowth(int iterations, std::int32_t maxExpansion, TCanvas& canvas,
                               const TDrawStyle& style, const std::function<bool(int)>& drawn,
                               TDrawResult& frame) {
  FReason.clear();
  if (auto* surface = dynamic_cast<PictureSurface*>(&canvas);
      surface && surface->Palette() != style.palette.get())
    surface->SetPalette(style.palette);
  // The frame: the last picture's extents, measured first.
  TTurtle measured(&canvas);
  {
    if (const TRunStatus expanded = Expand(iterations, maxExpansion);
        expanded != TRunStatus::Ok || !FEngine.ExpansionError().empty())
      return expanded;
    TTurtle last(&canvas);
    if (!PrepareTurtle(last, style, FReason)) return TRunStatus::TurtleError;
    last.SetCommands(FEngine.SharedExpandedString(), FEngine.ExpandedString());
    FTurtle.store(&last);
    if (FCancelled.load()) last.Stop();
    last.Measure();
    FTurtle.store(nullptr);
    if (last.StopRequested()) return TRunStatus::Cancelled;
    if (last.TurtleError()) {
      FReason = last.StatusText();
      return TRunStatus::TurtleError;
    }
    measured.AdoptMeasurements(last);
    frame.minX = last.MinX();
    frame.maxX = last.MaxX();
    frame.minY = last.MinY();
    frame.maxY = last.MaxY();
    frame.step = last.TurtleStep();
  }
  for (int k = 0; k <= iterations; ++k) {
    // Each picture from the axiom again: the same seed makes the same choices on the way.
    if (const TRunStatus expanded = Expand(k, maxExpansion);
        expanded != TRunStatus::Ok || !FEngine.ExpansionError().empty())
      return expanded;
    TTurtle turtle(&canvas);
    if (!PrepareTurtle(turtle, style, FReason)) return TRunStatus::TurtleError;
    turtle.SetCommands(FEngine.SharedExpandedString(), FEngine.ExpandedString());
    turtle.AdoptMeasurements(measured);
    FTurtle.store(&turtle);
    if (FCancelled.load()) turtle.Stop();
    turtle.ClearCanvas();
    turtle.Draw();
    FTurtle.store(nullptr);
    if (turtle.StopRequested()) return TRunStatus::Cancelled;
    if (turtle.TurtleError()) {
      FReason = turtle.StatusText();
      return TRunStatus::TurtleError;
    }
    frame.lines = turtle.LinesDrawn();
    if (!drawn(k)) return TRunStatus::Cancelled;
  }
  return TRunStatus::Ok;
}

TRunStatus TRunJob::CompileLParser(const StringList& lines, std::string name) {
  FReason.clear();
  FLParser.SetCancelFlag(&FCancelled);
  if (FLParser.Compile(lines, std::move(name))) return TRunStatus::Ok;
  FReason = FLParser.Name() + ": " + FLParser.ErrorMessage();
  return TRunStatus::CompileError;
}

TRunStatus TRunJob::ExpandLParser(int iterations, std::int32_t maxExpansion) {
  FReason.clear();
  if (FCancelled.load()) return TRunStatus::Cancelled;
  FLParserExpanding.store(true);
  FLParser.Expand(iterations, maxExpansion);
  FLParserExpanding.store(false);
  if (FLParser.OutOfMemory()) {
    FReason = "not enough memory to expand " + FLParser.Name() + " " + std::to_string(iterations) +
              " times";
    return TRunStatus::OutOfMemory;
  }
  if (FLParser.Aborted() || FCancelled.load()) return TRunStatus::Cancelled;
  return TRunStatus::Ok;
}

TRunStatus TRunJob::Build3D(std::uint64_t seed, TModel3D& model) {
  FReason.clear();
  TTurtle3D turtle;
  turtle.SetCancelFlag(&FCancelled);
  FTurtle3D.store(&turtle);
  const TBuildStatus built = turtle.Build(FLParser.ExpandedString(), FLParser, seed, model);
  FTurtle3D.store(nullptr);
  switch (built) {
    case TBuildStatus::Ok:
      return TRunStatus::Ok;
    case TBuildStatus::Cancelled:
      return TRunStatus::Cancelled;
    case TBuildStatus::TurtleError:
      FReason = turtle.StatusText();
      return TRunStatus::TurtleError;
    case TBuildStatus::OutOfMemory:
      break;
  }
  FReason = "not enough memory for the model of " + FLParser.Name();
  return TRunStatus::OutOfMemory;
}

void TRunJob::Cancel() {
  FCancelled.store(true);
  FEngine.Abort();
  if (TTurtle* turtle = FTurtle.load()) turtle->Stop();
}

std::int32_t TRunJob::Progress() const {
  if (const TTurtle* turtle = FTurtle.load()) return turtle->GetProgress();
  if (const TTurtle3D* turtle = FTurtle3D.load()) return turtle->GetProgress();
  if (FLParserExpanding.load()) return FLParser.GetProgress();
  return FEngine.GetProgress();
}

bool DrawMeasured(const TTurtle& measured, const TDrawStyle& style, TCanvas& canvas,
                  std::string& why) {
  TTurtle turtle(&canvas);
  if (!PrepareTurtle(turtle, style, why)) return false;
  turtle.SetCommands(nullptr, measured.CommandString());
  turtle.AdoptMeasurements(measured);
  turtle.ClearCanvas();
  turtle.Draw();
  if (turtle.TurtleError()) {
    why = turtle.StatusText();
    return false;
  }
  return true;
}

bool DrawSvg(const TTurtle& measured, const TDrawStyle& style, int width, int height,
             std::string& document, std::string& why) {
  SvgCanvas vector(width, height);
  vector.SetPalette(style.palette);
  if (!DrawMeasured(measured, style, vector, why)) return false;
  document = vector.Document();
  return true;
}

}  // namespace ramiflor
