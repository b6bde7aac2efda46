// The assistant's three previews: what each draws, when it is drawn, that no drawing leaves
// the turtle turned for the next one, and the dialog without previews.
#include <QListWidget>
#include <QPushButton>

#include "assistant/AssistantSupport.h"
#include "platform/UpDown.h"
#include "support/ScopedCheckpoints.h"

namespace ramiflor {
namespace {

using test::AssistantTest;
using test::BlackBounds;
using test::BlackPixels;
using test::TypeOver;

// The string drawn by a fresh turtle, unturned, on a picture of the preview's size.
QImage Reference(const std::string& commands, int directions, const TPreviewBox* preview) {
  PictureSurface surface(preview->width(), preview->height());
  TTurtle turtle(&surface);
  turtle.ClearCanvas();
  turtle.SetCommandString(commands);
  turtle.SetNrOfDirections(static_cast<DirCount>(directions));
  turtle.ResetTurtle();
  turtle.Measure();
  turtle.Draw();
  return test::ImageOf(surface).copy();
}

TEST(AnglePolygon, IsOneStepPerDirectionWithATurnBetween) {
  EXPECT_EQ(TfrmLsystemAssistant::AnglePolygon(0), "F");
  EXPECT_EQ(TfrmLsystemAssistant::AnglePolygon(1), "F");
  EXPECT_EQ(TfrmLsystemAssistant::AnglePolygon(3), "F-F-F");
  EXPECT_EQ(TfrmLsystemAssistant::AnglePolygon(4), "F-F-F-F");
}

TEST_F(AssistantTest, TheAnglePreviewIsThePolygonOfTheDirections) {
  const struct {
    const char* directions;
    int lines;
    bool flat;  // every black pixel in one row: a single segment
  } cases[] = {{"2", 2, true}, {"3", 3, false}, {"4", 4, false}, {"50", 50, false}};
  Show([&](TfrmLsystemAssistant& d) {
    for (const auto& c : cases) {
      TypeOver(d.EditNumberOfDirections, c.directions);
      const TPreviewBox& angle = *d.AngleTurtle;
      EXPECT_EQ(angle.Turtle().LinesDrawn(), c.lines) << c.directions;
      const QRect bounds = BlackBounds(angle.Image());
      EXPECT_EQ(bounds.height() == 1, c.flat) << c.directions;
      // Scaled to fill 97 percent of the preview's tighter side.
      EXPECT_GE(std::max(bounds.width(), bounds.height()),
                std::min(angle.width(), angle.height()) * 9 / 10)
          << c.directions;
    }
    // A square is as wide as it is high.
    TypeOver(d.EditNumberOfDirections, "4");
    const QRect square = BlackBounds(d.AngleTurtle->Image());
    EXPECT_NEAR(square.width(), square.height(), 1);
  });
}

TEST_F(AssistantTest, AKochCurveIsPreviewedInTheAxiomAndTheRulePreviews) {
  Show([](TfrmLsystemAssistant& d) {
    EXPECT_EQ(BlackPixels(d.AxiomTurtle->Image()), 0);  // an empty axiom: white
    TypeOver(d.EditNumberOfDirections, "4");
    QTest::keyClicks(d.EditAxiom, "F");
    EXPECT_EQ(d.AxiomTurtle->Turtle().LinesDrawn(), 1);
    EXPECT_GT(BlackPixels(d.AxiomTurtle->Image()), 50);

    QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
    QTest::keyClicks(d.EditPredecessor, "F");
    QTest::keyClicks(d.EditSuccessor, "F+F-F-F+F");
    EXPECT_EQ(d.RuleTurtle->Turtle().LinesDrawn(), 5);
    const QRect koch = BlackBounds(d.RuleTurtle->Image());
    // Three steps wide, one step high: the curve fills the preview's width.
    EXPECT_GE(koch.width(), d.RuleTurtle->width() * 9 / 10);
    EXPECT_NEAR(koch.height() * 3.0, koch.width(), 6);
  });
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(AssistantTest, NoPreviewStaysTurnedAfterAFold) {
  // "<" and ">" turn the turtle's fan; the next drawing must start unturned, with the
  // directions of the field.
  const char* const folds[] = {"+<F", "->F", "F+>F<", "--<<F"};
  for (const char* fold : folds) {
    Show([&](TfrmLsystemAssistant& d) {
      TypeOver(d.EditNumberOfDirections, "4");
      QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
      QTest::keyClicks(d.EditPredecessor, "F");
      for (QLineEdit* field : {d.EditAxiom, d.EditSuccessor}) {
        TPreviewBox* preview = field == d.EditAxiom ? d.AxiomTurtle : d.RuleTurtle;
        TypeOver(field, fold);
        TypeOver(field, "FF+F");
        EXPECT_EQ(preview->Image(), Reference("FF+F", 4, preview)) << fold;
        EXPECT_EQ(preview->Turtle().NrOfDirections(), 4) << fold;
      }
      // A change of the directions redraws unturned as well.
      TypeOver(d.EditAxiom, fold);
      TypeOver(d.EditNumberOfDirections, "6");
      TypeOver(d.EditAxiom, "FF+F");
      EXPECT_EQ(d.AxiomTurtle->Image(), Reference("FF+F", 6, d.AxiomTurtle)) << fold;
      EXPECT_EQ(d.RuleTurtle->Image(), Reference("FF+F", 6, d.RuleTurtle)) << fold;
    });
  }
}

TEST_F(AssistantTest, TheDirectionsRedrawTheRulePreviewOnlyWhileTheRuleEditorIsOpen) {
  Show([](TfrmLsystemAssistant& d) {
    TypeOver(d.EditNumberOfDirections, "4");
    QTest::keyClicks(d.EditAxiom, "F+F");
    QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
    QTest::keyClicks(d.EditPredecessor, "F");
    QTest::keyClicks(d.EditSuccessor, "F+F");
    QTest::mouseClick(d.ButtonOKRule, Qt::LeftButton);
    EXPECT_EQ(d.RuleTurtle->Image(), Reference("F+F", 4, d.RuleTurtle));

    TypeOver(d.EditNumberOfDirections, "6");  // rule editor hidden
    EXPECT_EQ(d.AngleTurtle->Image(), Reference("F-F-F-F-F-F", 6, d.AngleTurtle));
    EXPECT_EQ(d.AxiomTurtle->Image(), Reference("F+F", 6, d.AxiomTurtle));
    EXPECT_EQ(d.RuleTurtle->Image(), Reference("F+F", 4, d.RuleTurtle));

    // Opening the editor shows the rule as the directions draw it now.
    QTest::mouseClick(d.ButtonEditRule, Qt::LeftButton);
    EXPECT_EQ(d.RuleTurtle->Image(), Reference("F+F", 6, d.RuleTurtle));
    TypeOver(d.EditNumberOfDirections, "3");  // rule editor open
    EXPECT_EQ(d.RuleTurtle->Image(), Reference("F+F", 3, d.RuleTurtle));
  });
}

TEST_F(AssistantTest, DirectionsTheTurtleCannotDrawLeaveThePreviewsWhite) {
  Show([this](TfrmLsystemAssistant& d) {
    QTest::keyClicks(d.EditAxiom, "F+F");
    for (const char* directions : {"0", "51", "99999"}) {
      TypeOver(d.EditNumberOfDirections, directions);
      EXPECT_EQ(d.EditNumberOfDirections->text(), directions);
      EXPECT_EQ(BlackPixels(d.AngleTurtle->Image()), 0) << directions;
      EXPECT_EQ(BlackPixels(d.AxiomTurtle->Image()), 0) << directions;
    }
    EXPECT_EQ(dialogs.Beeps(), 0);
    TypeOver(d.EditNumberOfDirections, "1");
    EXPECT_EQ(d.AngleTurtle->Turtle().LinesDrawn(), 1);
    EXPECT_GT(BlackPixels(d.AxiomTurtle->Image()), 0);
  });
}

TEST_F(AssistantTest, AFaultyStringDrawsUpToTheFaultWithoutAMessage) {
  Show([this](TfrmLsystemAssistant& d) {
    QTest::keyClicks(d.EditAxiom, "F]F");
    EXPECT_EQ(d.AxiomTurtle->Turtle().LinesDrawn(), 1);
    EXPECT_GT(BlackPixels(d.AxiomTurtle->Image()), 0);
  });
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(dialogs.Beeps(), 0);
}

TEST_F(AssistantTest, ShowingTheDialogRedrawsTheAngleAndClearsTheAxiomPreview) {
  Show([](TfrmLsystemAssistant& d) {
    TypeOver(d.EditNumberOfDirections, "5");
    QTest::keyClicks(d.EditAxiom, "FF");
    QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
  });
  Show([](TfrmLsystemAssistant& d) {
    EXPECT_EQ(d.AngleTurtle->Turtle().LinesDrawn(), 3);
    EXPECT_EQ(BlackPixels(d.AxiomTurtle->Image()), 0);
  });
}

TEST_F(AssistantTest, TypingWhileAPreviewIsDrawnDrawsTheNewTextAfterwards) {
  Show([](TfrmLsystemAssistant& d) {
    TypeOver(d.EditNumberOfDirections, "4");
    // The drawing's message processing delivers a key typed meanwhile: the axiom changes in
    // the middle of the drawing of the old one.
    bool typed = false;
    {
      test::ScopedCheckpoints checkpoints([&](int) {
        if (typed) return;
        typed = true;
        d.EditAxiom->setText("F+F+F");
      });
      d.EditAxiom->setText("FFFF-FF");
    }
    EXPECT_TRUE(typed);
    EXPECT_EQ(d.AxiomTurtle->Image(), Reference("F+F+F", 4, d.AxiomTurtle));
  });
}

TEST(AssistantWithoutPreviews, SaysSoAndStillWorks) {
  platform::ScopedScreenSize screen(1024, 768);
  test::ScriptedDialogs dialogs;
  // Pictures that cannot be made, as when memory runs out.
  TfrmLsystemAssistant d(nullptr,
                         [](int, int, QWidget* panel) { return new TPreviewBox(0, 0, panel); });
  EXPECT_EQ(dialogs.Messages(), QStringList{"Error creating Lsystem Wizard"});
  EXPECT_EQ(d.AxiomTurtle, nullptr);
  EXPECT_EQ(d.AngleTurtle, nullptr);
  EXPECT_EQ(d.RuleTurtle, nullptr);

  test::DriveModal<TfrmLsystemAssistant> driver([&](TfrmLsystemAssistant& shown) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    QTest::keyClicks(shown.EditAxiom, "F+F");
    TypeOver(shown.EditNumberOfDirections, "");  // still set back to 3, with a beep
    EXPECT_EQ(shown.EditNumberOfDirections->text(), "3");
    QTest::mouseClick(shown.ButtonAddRule, Qt::LeftButton);
    QTest::keyClicks(shown.EditPredecessor, "F");
    QTest::keyClicks(shown.EditSuccessor, "FF");
    QTest::mouseClick(shown.ButtonOKRule, Qt::LeftButton);
    QTest::mouseClick(shown.ButtonOK, Qt::LeftButton);
  });
  d.Execute(nullptr);
  EXPECT_EQ(driver.Runs(), 1);
  EXPECT_FALSE(d.Cancelled());
  EXPECT_EQ(d.GetAxiom(), "F+F");
  EXPECT_EQ(d.GetRuleList(), QStringList{"F = FF"});
  EXPECT_EQ(dialogs.Beeps(), 1);
}

}  // namespace
}  // namespace ramiflor
