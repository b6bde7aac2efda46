// The run job without windows: each step's outcome and reason, worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "pictures/PictureSurface.h"
#include "run/RunJob.h"
#include "support/ScopedCheckpoints.h"

namespace ramiflor {
namespace {

class CountingCanvas final : public TCanvas {
 public:
  int Width() const override { return 300; }
  int Height() const override { return 200; }
  void MoveTo(int, int) override {}
  void LineTo(int, int) override { ++lines; }
  void FillWhite() override {}
  int lines = 0;
};

const StringList kKoch = {"Koch {", "Dirs 6", "Axiom F", "F=F+F--F+F", "}"};

TEST(RunJob, CompilesExpandsAndDrawsInTheFittedView) {
  TRunJob job;
  ASSERT_EQ(job.Compile(kKoch, TDialect::Native), TRunStatus::Ok);
  ASSERT_EQ(job.Expand(1), TRunStatus::Ok);
  EXPECT_EQ(job.Engine().ExpandedString(), "F+F--F+F");
  CountingCanvas canvas;
  TDrawResult result;
  ASSERT_EQ(job.Draw(canvas, {}, job.Style(), result), TRunStatus::Ok) << job.Reason();
  // Four steps: right, up-right by 60 degrees ("+" turns to -60: y grows downwards), down
  // again, right.
  EXPECT_EQ(result.lines, 4);
  EXPECT_EQ(canvas.lines, 4);
  EXPECT_NEAR(result.minX, 0, 1e-12);
  EXPECT_NEAR(result.maxX, 3, 1e-12);
  EXPECT_NEAR(result.minY, -std::sqrt(3.0) / 2, 1e-12);
  EXPECT_NEAR(result.maxY, 0, 1e-12);
  EXPECT_FALSE(result.viewed);
  // min(300 / 3, 200 / (sqrt(3) / 2)) * 0.97
  EXPECT_NEAR(result.step, 97, 1e-9);
}

TEST(RunJob, EachStepSaysWhyItFailed) {
  TRunJob job;
  EXPECT_EQ(job.Compile({"Koch {", "Dirs 6", "}"}, TDialect::Native), TRunStatus::CompileError);
  EXPECT_EQ(job.Reason(), "Koch: Error in line number 3 : Missing \"Axiom\"");

  CountingCanvas canvas;
  TDrawResult result;
  ASSERT_EQ(job.Compile({"Wide {", "Dirs 51", "Axiom F", "}"}, TDialect::Native), TRunStatus::Ok);
  ASSERT_EQ(job.Expand(0), TRunStatus::Ok);
  EXPECT_EQ(job.Draw(canvas, {}, job.Style(), result), TRunStatus::TurtleError);
  EXPECT_EQ(job.Reason(), "Illegal number of turtle directions: 51.\nMust be in range of 1 to 50.");

  ASSERT_EQ(job.Compile({"Stack {", "Dirs 4", "Axiom FF]F", "}"}, TDialect::Native),
            TRunStatus::Ok);
  ASSERT_EQ(job.Expand(0), TRunStatus::Ok);
  EXPECT_EQ(job.Draw(canvas, {}, job.Style(), result), TRunStatus::TurtleError);
  EXPECT_EQ(job.Reason(), "Turtle stack error");
}

TEST(RunJob, TheDialectThePaletteAndTheViewReachTheDrawing) {
  TRunJob job;
  const StringList steps = {"Steps {", "Angle 4", "Axiom ffg@2f", "}"};
  ASSERT_EQ(job.Compile(steps, TDialect::FractInt), TRunStatus::Ok);
  ASSERT_EQ(job.Expand(0), TRunStatus::Ok);
  auto palette = std::make_shared<TPalette>();
  PictureSurface surface(300, 200);
  TDrawResult result;
  ASSERT_EQ(job.Draw(surface, {2.0, std::make_pair(1.5, 0.0)}, job.Style(palette), result),
            TRunStatus::Ok);
  EXPECT_EQ(surface.Palette(), palette.get());
  EXPECT_EQ(result.lines, 3);  // f, f and the doubled f; g only moves
  EXPECT_NEAR(result.maxX, 5, 1e-12);
  EXPECT_TRUE(result.viewed);
  EXPECT_EQ(result.zoom, 2);
  EXPECT_EQ(result.centerX, 1.5);
  EXPECT_EQ(result.centerY, 0);

  // The same text as a native block: "f" and "g" only move, nothing is drawn.
  ASSERT_EQ(job.Compile(steps, TDialect::Native), TRunStatus::Ok);
  ASSERT_EQ(job.Expand(0), TRunStatus::Ok);
  ASSERT_EQ(job.Draw(surface, {}, job.Style(), result), TRunStatus::Ok);
  EXPECT_EQ(result.lines, 0);
  EXPECT_EQ(surface.Palette(), nullptr);
}

TEST(RunJob, ACancelEndsTheStepUnderWay) {
  TRunJob job;
  ASSERT_EQ(job.Compile(kKoch, TDialect::Native), TRunStatus::Ok);
  {
    // Cancelled from the messages the drawing lets through, half-way.
    ASSERT_EQ(job.Expand(6), TRunStatus::Ok);
    test::ScopedCheckpoints checkpoints([&](int count) {
      if (count == 1000) job.Cancel();
    });
    CountingCanvas canvas;
    TDrawResult result;
    EXPECT_EQ(job.Draw(canvas, {}, job.Style(), result), TRunStatus::Cancelled);
    EXPECT_LT(canvas.lines, 4096);
  }
  // Once cancelled, a job stays cancelled.
  EXPECT_EQ(job.Expand(2), TRunStatus::Cancelled);
}

// An lparser document through the same job: F up the Z axis, "+" turns toward -X.
TEST(RunJob, LParserDocumentsCompileExpandAndBuildTheirModel) {
  TRunJob job;
  ASSERT_EQ(job.CompileLParser({"1", "90", "10", "F", "F=F+F", "@"}, "up"), TRunStatus::Ok);
  ASSERT_EQ(job.ExpandLParser(job.LParser().Recursion()), TRunStatus::Ok);
  EXPECT_EQ(job.LParser().ExpandedString(), "F+F");
  TModel3D model;
  ASSERT_EQ(job.Build3D(1, model), TRunStatus::Ok) << job.Reason();
  EXPECT_EQ(model.segments.size(), 2u);
  EXPECT_EQ(model.pathBox.minX, -1);
  EXPECT_EQ(model.pathBox.maxZ, 1);

  EXPECT_EQ(job.CompileLParser({"1", "ninety"}, "bad"), TRunStatus::CompileError);
  EXPECT_EQ(job.Reason(), "bad: Error in line number 2 : Angle not a numeric value");
  ASSERT_EQ(job.CompileLParser({"0", "90", "10", "F]F"}, "stack"), TRunStatus::Ok);
  ASSERT_EQ(job.ExpandLParser(0), TRunStatus::Ok);
  EXPECT_EQ(job.Build3D(1, model), TRunStatus::TurtleError);
  EXPECT_EQ(job.Reason(), "Turtle stack error");
}

TEST(RunJob, ACancelEndsTheBuildOfAModel) {
  TRunJob job;
  ASSERT_EQ(job.CompileLParser({"9", "90", "10", "F", "F=F+F-F"}, "long"), TRunStatus::Ok);
  ASSERT_EQ(job.ExpandLParser(9), TRunStatus::Ok);
  {
    test::ScopedCheckpoints checkpoints([&](int count) {
      if (count == 1000) job.Cancel();
    });
    TModel3D model;
    EXPECT_EQ(job.Build3D(1, model), TRunStatus::Cancelled);
    EXPECT_LT(model.segments.size(), 1000u);  // of about 20,000
  }
  EXPECT_EQ(job.ExpandLParser(2), TRunStatus::Cancelled);
}

}  // namespace
}  // namespace ramiflor
