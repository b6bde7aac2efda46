// The assistant dialog: closing and the answers, the number fields' key filter and checks,
// rule editing, what a second showing keeps, the kind box, tab order, help topics, screen
// scaling, and Add New of the editor window reading the answers. Driven through the real
// widgets of a shown dialog.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "assistant/AssistantSupport.h"
#include "documents/MDIEdit.h"
#include "platform/Help.h"
#include "platform/UpDown.h"

namespace ramiflor {
namespace {

using test::AssistantHost;
using test::AssistantTest;
using test::TypeOver;

// Enters a whole L-system through the widgets and leaves the dialog open, so the caller picks the
// way of closing. The name and the axiom are typed with blanks around them to let a test see them
// trimmed. Afterwards the rule editor is closed and the list holds the one line "F = F+F-F-F+F".
void FillKoch(TfrmLsystemAssistant& d) {
  QTest::keyClicks(d.EditName, "  Koch  ");
  QTest::keyClicks(d.EditAxiom, " F ");
  // The number fields already hold a text when the dialog opens, so they are typed over; plain key
  // clicks could join the old digits.
  TypeOver(d.EditNumberOfDirections, "4");
  TypeOver(d.EditNumberofIterations, "5");
  // Add Rule comes first because it opens the editor that holds the two rule fields.
  QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
  QTest::keyClicks(d.EditPredecessor, "F");
  QTest::keyClicks(d.EditSuccessor, "F+F-F-F+F");
  QTest::mouseClick(d.ButtonOKRule, Qt::LeftButton);
}

// ---- Closing and the answers ------------------------------------------------------------------

TEST_F(AssistantTest, OkHandsOverTheTrimmedFieldsTheKindAndTheRules) {
  Show([](TfrmLsystemAssistant& d) {
    // While the dialog is open it already counts as cancelled; pressing OK is what changes that.
    EXPECT_TRUE(d.Cancelled());
    FillKoch(d);
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
  });
  // The answers are read after Execute has returned: the fixture owns the dialog, so its getters
  // still work once it is hidden.
  EXPECT_FALSE(dialog->Cancelled());
  EXPECT_EQ(dialog->GetLSystemType(), 0);
  EXPECT_EQ(dialog->GetLSystemName(), "Koch");
  EXPECT_EQ(dialog->GetDirections(), "4");
  EXPECT_EQ(dialog->GetIterations(), "5");
  EXPECT_EQ(dialog->GetAxiom(), "F");
  // A rule is handed over as one line, predecessor and successor joined by " = ".
  EXPECT_EQ(dialog->GetRuleList(), QStringList{"F = F+F-F-F+F"});
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(AssistantTest, EveryWayOfClosingSetsCancelledAsOnlyOkClears) {
  // Each row closes the dialog in one way and tells whether that must count as a cancel. Enter
  // accepts from the two number fields and the OK button; Escape cancels from the axiom as well as
  // from the list.
  const struct {
    const char* how;
    std::function<void(TfrmLsystemAssistant&)> close;
    bool cancelled;
  } cases[] = {
      {"OK", [](auto& d) { QTest::mouseClick(d.ButtonOK, Qt::LeftButton); }, false},
      {"Enter in the iterations",
       [](auto& d) { QTest::keyClick(d.EditNumberofIterations, Qt::Key_Return); }, false},
      {"Enter in the directions",
       [](auto& d) { QTest::keyClick(d.EditNumberOfDirections, Qt::Key_Enter); }, false},
      {"Enter on the focused OK button",
       [](auto& d) {
         d.ButtonOK->setFocus();
         QTest::keyClick(d.ButtonOK, Qt::Key_Return);
       },
       false},
      {"Cancel", [](auto& d) { QTest::mouseClick(d.ButtonCancel, Qt::LeftButton); }, true},
      {"the close box", [](auto& d) { d.close(); }, true},
      {"Escape in the axiom", [](auto& d) { QTest::keyClick(d.EditAxiom, Qt::Key_Escape); }, true},
      {"Escape in the rules", [](auto& d) { QTest::keyClick(d.ListBoxRules, Qt::Key_Escape); },
       true},
  };
  // All rows share the fixture's dialog, so every showing has to start afresh: if the name of the
  // row before were still there, the typed text would read "NameName" and an OK row would fail.
  for (const auto& c : cases) {
    Show([&](TfrmLsystemAssistant& d) {
      QTest::keyClicks(d.EditName, "Name");
      c.close(d);
      EXPECT_FALSE(d.isVisible()) << c.how;
    });
    EXPECT_EQ(dialog->Cancelled(), c.cancelled) << c.how;
    // A cancelled showing must give an empty name although "Name" was typed.
    EXPECT_EQ(dialog->GetLSystemName(), c.cancelled ? "" : "Name") << c.how;
  }
}

TEST_F(AssistantTest, EnterInOtherControlsDoesNotClose) {
  Show([](TfrmLsystemAssistant& d) {
    // In these two fields Enter must not act as OK, unlike in the number fields, where it closes
    // the dialog.
    QTest::keyClick(d.EditName, Qt::Key_Return);
    QTest::keyClick(d.EditAxiom, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    // Enter on a focused button presses that button.
    d.ButtonAddRule->setFocus();
    // Add Rule puts its line into the list at once, so a count of 1 shows that the button was
    // pressed.
    QTest::keyClick(d.ButtonAddRule, Qt::Key_Return);
    EXPECT_EQ(d.ListBoxRules->count(), 1);
    EXPECT_TRUE(d.isVisible());
  });
  // The steps end with the dialog still open, so the showing ends as a cancel.
  EXPECT_TRUE(dialog->Cancelled());
}

TEST_F(AssistantTest, CancelEmptiesTheTextAnswersButKeepsTheRulesAndTheKind) {
  Show([](TfrmLsystemAssistant& d) {
    FillKoch(d);
    // One step down goes from the first kind, 0, to the second, 1, which is the kind expected
    // after the cancel.
    QTest::keyClick(d.ComboBoxLsystemType, Qt::Key_Down);
    QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
  });
  EXPECT_TRUE(dialog->Cancelled());
  // After a cancel the four text answers are empty, but the rules and the kind still report what
  // was entered. A caller therefore has to ask Cancelled() and can't judge by the rule list.
  for (const QString& answer : {dialog->GetLSystemName(), dialog->GetDirections(),
                                dialog->GetIterations(), dialog->GetAxiom()})
    EXPECT_EQ(answer, "");
  EXPECT_EQ(dialog->GetRuleList(), QStringList{"F = F+F-F-F+F"});
  EXPECT_EQ(dialog->GetLSystemType(), 1);
}

TEST_F(AssistantTest, AHookThatLeavesTheDialogOpenCountsAsCancel) {
  // Other tests rely on this: their steps may simply return, and Execute still comes back with the
  // dialog hidden and cancelled.
  Show([](TfrmLsystemAssistant& d) { QTest::keyClicks(d.EditName, "Open"); });
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->Cancelled());
}

// ---- Number fields ------------------------------------------------------------------------------

TEST_F(AssistantTest, NumberFieldsDropAnythingButDigitsBlanksAndControlKeys) {
  enum Field { Directions, Iterations };
  // The two fields differ in when they are checked. The directions are checked at every change: a
  // blank after " 3" gives " 3 ", which is no number, so the field goes back to "3" with a beep.
  // The iterations may hold "30 " or nothing while they are being edited. A refused key beeps too,
  // but leaves the text as it was, " 3" with its blank.
  const struct {
    const char* what;
    Field field;
    const char* typed;  // typed at the end of the field's text
    bool backspace;     // then one Backspace
    const char* text;   // the field's text afterwards
    int beeps;
  } cases[] = {
      {"a letter in the directions", Directions, "a", false, " 3", 1},
      {"a sign in the directions", Directions, "-", false, " 3", 1},
      {"a digit in the directions", Directions, "2", false, " 32", 0},
      {"a trailing blank makes the directions no number", Directions, " ", false, "3", 1},
      {"clearing the directions", Directions, "", true, "3", 1},
      {"a letter in the iterations", Iterations, "x", false, "3", 1},
      {"a dollar sign in the iterations", Iterations, "$", false, "3", 1},
      {"digits and a blank in the iterations", Iterations, "0 ", false, "30 ", 0},
      {"clearing the iterations is not checked at once", Iterations, "", true, "", 0},
  };
  for (const auto& c : cases) {
    Show([&](TfrmLsystemAssistant& d) {
      QLineEdit* field =
          c.field == Directions ? d.EditNumberOfDirections : d.EditNumberofIterations;
      {
        // The start text is set with the field's signals blocked, so the dialog does not react to
        // it. The inner scope ends the blocking before the first key, as the checks under test
        // depend on those signals.
        const QSignalBlocker keepPreviews(field);
        field->setText(c.field == Directions ? " 3" : "3");
      }
      field->setFocus();
      // Taking the focus selects the field's text, and a key would then replace it. Moving the
      // caret to the end drops the selection, so "2" after " 3" makes " 32".
      field->end(false);
      // A recorder made anew for each row counts that row's beeps from zero.
      test::ScriptedDialogs script;
      QTest::keyClicks(field, c.typed);
      // In the directions Backspace turns " 3" into a lone blank, which is no number, so "3" comes
      // back; in the iterations it leaves the field empty.
      if (c.backspace) QTest::keyClick(field, Qt::Key_Backspace);
      EXPECT_EQ(field->text(), c.text) << c.what;
      EXPECT_EQ(script.Beeps(), c.beeps) << c.what;
      EXPECT_TRUE(script.Shown().empty()) << c.what;
      // Picks the rows in which the directions were set back. Rows with a refused key also beep
      // once but keep " 3", so the text tells them apart. The spinner must then stand at 3 as
      // well.
      if (c.field == Directions && c.beeps == 1 && QString(c.text) == "3") {
        EXPECT_EQ(d.UpDownNumberOfDirections->Position(), 3) << c.what;
      }
    });
  }
}

TEST_F(AssistantTest, EnteringANumberFieldSelectsItsText) {
  Show([](TfrmLsystemAssistant& d) {
    for (QLineEdit* field : {d.EditNumberOfDirections, d.EditNumberofIterations}) {
      // The focus goes elsewhere and the selection is cleared first, so that a selection seen
      // afterwards comes from entering the field.
      d.EditName->setFocus();
      field->deselect();
      // QLineEdit selects its text by itself when entered with Tab, but not for a mouse focus;
      // with this reason the selection has to be the dialog's doing.
      field->setFocus(Qt::MouseFocusReason);
      EXPECT_EQ(field->selectedText(), field->text());
    }
  });
}

TEST_F(AssistantTest, LeavingAFieldWithoutANumberWarnsAndKeepsTheFocusThere) {
  Show([this](TfrmLsystemAssistant& d) {
    TypeOver(d.EditNumberofIterations, "");
    // An emptied iterations field is accepted while typing; the check comes on leaving, with one
    // warning, one beep and the focus put back.
    QTest::keyClick(d.EditNumberofIterations, Qt::Key_Tab);
    EXPECT_EQ(dialogs.Messages(), QStringList{"Warning: Number of iterations not numeric"});
    EXPECT_EQ(dialogs.Beeps(), 1);
    EXPECT_EQ(QApplication::focusWidget(), d.EditNumberofIterations);

    // A pasted sign alone is no number either, and the directions field says so when left.
    d.EditNumberofIterations->insert("4");
    // The iterations hold "4" by now, so leaving them is silent and the focus can move on to the
    // directions.
    d.EditNumberOfDirections->setFocus();
    {
      // Without the blocker the directions would be set back to 3 as soon as they read "+", and
      // the check on leaving would find a number.
      const QSignalBlocker noReset(d.EditNumberOfDirections);
      d.EditNumberOfDirections->setText("+");
    }
    d.EditName->setFocus(Qt::TabFocusReason);
    // The warning about the iterations is still in the recorder, so the newest message is the one
    // to look at.
    EXPECT_EQ(dialogs.Messages().last(), "Warning: Number of directions not numeric");
    EXPECT_EQ(QApplication::focusWidget(), d.EditNumberOfDirections);
  });
}

TEST_F(AssistantTest, LeavingAFieldWithANumberMovesItsSpinnerButKeepsTheText) {
  // The spinner stays within its range while the text is kept as entered: "99" puts the directions
  // spinner at 50, "1" leaves the iterations spinner at 3. A "$" marks hexadecimal, so "$A" moves
  // the spinner to 10.
  const struct {
    const char* what;
    bool directions;
    const char* typed;
    int position;
  } cases[] = {
      {"directions within range", true, "12", 12},
      {"directions beyond the spinner", true, "99", 50},
      {"iterations below the spinner", false, "1", 3},
      {"iterations in hexadecimal", false, "$A", 10},
  };
  for (const auto& c : cases) {
    Show([&](TfrmLsystemAssistant& d) {
      QLineEdit* field = c.directions ? d.EditNumberOfDirections : d.EditNumberofIterations;
      platform::TUpDown* spin =
          c.directions ? d.UpDownNumberOfDirections : d.UpDownNumberofIterations;
      field->setFocus();
      field->selectAll();
      field->insert(c.typed);  // as pasted: "$" cannot be typed
      // Tab leaves the field, which is the moment the spinner takes over the number.
      QTest::keyClick(field, Qt::Key_Tab);
      EXPECT_EQ(spin->Position(), c.position) << c.what;
      EXPECT_EQ(field->text(), c.typed) << c.what;
      EXPECT_NE(QApplication::focusWidget(), field) << c.what;
    });
  }
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(AssistantTest, OkRefusesAnIterationsFieldWithoutANumberWhileItCounts) {
  Show([this](TfrmLsystemAssistant& d) {
    TypeOver(d.EditNumberofIterations, "");
    // Enter in this field acts as OK; with the field empty it must warn, stay open and keep the
    // focus there.
    QTest::keyClick(d.EditNumberofIterations, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(dialogs.Messages(), QStringList{"Warning: Number of iterations not numeric"});
    EXPECT_EQ(QApplication::focusWidget(), d.EditNumberofIterations);

    // FractInt has no iterations: the disabled field holds neither the focus nor OK up.
    QTest::keyClick(d.ComboBoxLsystemType, Qt::Key_Down);
    // The iterations are still empty here. With the second kind chosen their field is disabled, so
    // OK goes through.
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_FALSE(dialog->Cancelled());
  // Still the one message from before: neither changing the kind nor the second OK adds a warning.
  EXPECT_EQ(dialogs.Messages().size(), 1);
}

// ---- The kind box -------------------------------------------------------------------------------

TEST_F(AssistantTest, TheKindBoxOffersTwoKindsAndTheIterationsCountOnlyForTheNativeKind) {
  Show([](TfrmLsystemAssistant& d) {
    QComboBox* box = d.ComboBoxLsystemType;
    // An assertion, since the lines below read entries 0 and 1 by index.
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "Ramiflor");
    EXPECT_EQ(box->itemText(1), "FractInt");
    EXPECT_EQ(d.GetLSystemType(), 0);
    EXPECT_TRUE(d.grpNumberOfIterations->isEnabled());

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(d.GetLSystemType(), 1);
    // The group is disabled as a whole, and Qt disables a group's children with it, so the field
    // inside can be neither focused nor typed into.
    EXPECT_FALSE(d.grpNumberOfIterations->isEnabled());
    EXPECT_FALSE(d.EditNumberofIterations->isEnabled());
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(d.GetLSystemType(), 0);
    EXPECT_TRUE(d.EditNumberofIterations->isEnabled());
  });
}

TEST(FillKindComboBox, LeavesExactlyTheNativeAndTheFractIntKind) {
  QComboBox box;
  // Entries put in beforehand show that the function replaces a box's contents instead of adding
  // to them.
  box.addItems({"old", "entries", "here"});
  FillKindComboBox(&box);
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.itemText(0), "Ramiflor");
  EXPECT_EQ(box.itemText(1), "FractInt");
}

// ---- Rules --------------------------------------------------------------------------------------

TEST_F(AssistantTest, AddRuleDoneAndEditRuleRoundTripALine) {
  Show([](TfrmLsystemAssistant& d) {
    EXPECT_TRUE(d.PanelEditRule->isHidden());
    // Add Rule does three things before anything is typed: it opens the editor, adds a line to the
    // list and focuses the predecessor.
    QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
    EXPECT_FALSE(d.PanelEditRule->isHidden());
    EXPECT_EQ(d.ListBoxRules->count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), d.EditPredecessor);
    QTest::keyClicks(d.EditPredecessor, "F");
    // One character is a whole predecessor: the focus moves on by itself.
    EXPECT_EQ(QApplication::focusWidget(), d.EditSuccessor);
    QTest::keyClicks(d.EditSuccessor, "F+F");
    QTest::mouseClick(d.ButtonOKRule, Qt::LeftButton);
    EXPECT_TRUE(d.PanelEditRule->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), d.ButtonEditRule);
    EXPECT_EQ(d.GetRuleList(), QStringList{"F = F+F"});

    // The line just made is still the selected one, so Edit Rule takes it apart again into its two
    // fields.
    QTest::mouseClick(d.ButtonEditRule, Qt::LeftButton);
    EXPECT_FALSE(d.PanelEditRule->isHidden());
    EXPECT_EQ(d.EditPredecessor->text(), "F");
    EXPECT_EQ(d.EditSuccessor->text(), "F+F");
    EXPECT_EQ(QApplication::focusWidget(), d.EditPredecessor);

    // Changing it replaces the line in place.
    d.EditPredecessor->selectAll();
    QTest::keyClicks(d.EditPredecessor, "G");
    // The successor is not selected first, so "G" joins the end of "F+F" and the line becomes "G =
    // F+FG". The list still has one line, as the edit replaced the old one.
    QTest::keyClicks(d.EditSuccessor, "G");
    QTest::mouseClick(d.ButtonOKRule, Qt::LeftButton);
    EXPECT_EQ(d.GetRuleList(), QStringList{"G = F+FG"});
  });
}

TEST_F(AssistantTest, AClickOnALineEditsThatLine) {
  Show([](TfrmLsystemAssistant& d) {
    // The first character is the predecessor and the whole string the successor, giving "A = AB"
    // and "B = BA". The second is added last, so the click below has to move to another line.
    for (const char* rule : {"AB", "BA"}) {
      QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
      QTest::keyClicks(d.EditPredecessor, QString(QChar(rule[0])));
      QTest::keyClicks(d.EditSuccessor, rule);
      QTest::mouseClick(d.ButtonOKRule, Qt::LeftButton);
    }
    QListWidget* list = d.ListBoxRules;
    const QRect first = list->visualItemRect(list->item(0));
    // A list view takes its mouse events in the viewport, and visualItemRect gives coordinates of
    // that viewport, so the click is sent there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_FALSE(d.PanelEditRule->isHidden());
    EXPECT_EQ(d.EditPredecessor->text(), "A");
    EXPECT_EQ(d.EditSuccessor->text(), "AB");
  });
}

TEST_F(AssistantTest, AbortTakesTheAddedLineAwayAndEmptyLinesAreNeverRules) {
  Show([](TfrmLsystemAssistant& d) {
    FillKoch(d);
    QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
    QTest::keyClicks(d.EditPredecessor, "G");
    QTest::keyClicks(d.EditSuccessor, "GG");
    // Abort removes the line that Add Rule had put in, with whatever was typed for it, and hides
    // the editor.
    QTest::mouseClick(d.ButtonCancelRule, Qt::LeftButton);
    EXPECT_TRUE(d.PanelEditRule->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), d.ButtonEditRule);
    EXPECT_EQ(d.ListBoxRules->count(), 1) << "the list as it was before Add Rule";
    EXPECT_EQ(d.GetRuleList(), QStringList{"F = F+F-F-F+F"});

    // Abort on a line that was there leaves it.
    d.ListBoxRules->setCurrentRow(0);
    QTest::mouseClick(d.ButtonEditRule, Qt::LeftButton);
    QTest::mouseClick(d.ButtonCancelRule, Qt::LeftButton);
    EXPECT_EQ(d.GetRuleList(), QStringList{"F = F+F-F-F+F"});

    // Done with nothing typed leaves a line with neither side: it is no rule.
    QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
    QTest::mouseClick(d.ButtonOKRule, Qt::LeftButton);
    // The list box shows two lines while GetRuleList returns one: a line with both sides empty is
    // skipped when the rules are read, so the two counts may differ.
    EXPECT_EQ(d.ListBoxRules->count(), 2);
    EXPECT_EQ(d.GetRuleList(), QStringList{"F = F+F-F-F+F"});

    // One side is enough to make a rule, written as it stands.
    QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
    QTest::keyClicks(d.EditSuccessor, "X");
    QTest::mouseClick(d.ButtonOKRule, Qt::LeftButton);
    // With no predecessor the line starts with the separator's blank, " = X", and is returned
    // untrimmed.
    EXPECT_EQ(d.GetRuleList(), (QStringList{"F = F+F-F-F+F", " = X"}));
  });
}

TEST_F(AssistantTest, AltDPressesDoneAndAltSGoesToTheDirections) {
  Show([](TfrmLsystemAssistant& d) {
    d.activateWindow();
    // Access keys work in the active window, so the test is skipped where the desktop gives none.
    if (!QTest::qWaitForWindowActive(&d)) GTEST_SKIP() << "no active window here";
    QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
    QTest::keyClicks(d.EditPredecessor, "F");
    QTest::keyClicks(d.EditSuccessor, "FF");
    // An access key presses its button and lets it go a moment later, as a click.
    QTest::keyClick(d.EditSuccessor, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.PanelEditRule->isHidden(); })) << "Done pressed";
    EXPECT_EQ(d.GetRuleList(), QStringList{"F = FF"});
    // Done has hidden the editor and its fields, so the key goes to whichever control has the
    // focus now.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), d.EditNumberOfDirections);
  });
}

TEST_F(AssistantTest, EditRuleWithoutASelectedLineDoesNothing) {
  Show([](TfrmLsystemAssistant& d) {
    // The list of a fresh showing is empty, so there is no line to open.
    QTest::mouseClick(d.ButtonEditRule, Qt::LeftButton);
    EXPECT_TRUE(d.PanelEditRule->isHidden());
    EXPECT_TRUE(d.GetRuleList().isEmpty());
  });
}

TEST_F(AssistantTest, TheDeleteKeyRemovesTheSelectedLine) {
  Show([](TfrmLsystemAssistant& d) {
    for (const char* rule : {"A = 1", "B = 2", "C = 3"}) {
      QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
      QTest::keyClicks(d.EditPredecessor, QString(QChar(rule[0])));
      // Skips the four characters "A = " to leave the successor, here "1".
      QTest::keyClicks(d.EditSuccessor, rule + 4);
      QTest::mouseClick(d.ButtonOKRule, Qt::LeftButton);
    }
    QListWidget* list = d.ListBoxRules;
    list->setFocus();
    list->setCurrentRow(1);
    // The editor is opened on the line about to be deleted; deleting it must also hide the editor,
    // which would otherwise show a rule that is gone.
    QTest::mouseClick(d.ButtonEditRule, Qt::LeftButton);  // the editor shows B
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(d.GetRuleList(), (QStringList{"A = 1", "C = 3"}));
    EXPECT_TRUE(d.PanelEditRule->isHidden());
    // Taking row 1 out of three moves "C = 3" up to row 1, and the selection stays on that row.
    EXPECT_EQ(list->currentRow(), 1);  // the line that moved up

    // The first key removes C and the second A, so the selection must have passed to the line that
    // was left; the third meets an empty list.
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Delete);  // nothing left: nothing happens
    EXPECT_TRUE(d.GetRuleList().isEmpty());
  });
}

// ---- A second showing ---------------------------------------------------------------------------

TEST_F(AssistantTest, ASecondShowingEmptiesTheLSystemButKeepsKindAndIterations) {
  Show([](TfrmLsystemAssistant& d) {
    FillKoch(d);
    // A count that is not the usual 3, so that finding it at the second showing proves that it was
    // kept.
    TypeOver(d.EditNumberofIterations, "7");
    QTest::keyClick(d.ComboBoxLsystemType, Qt::Key_Down);  // FractInt
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
  });
  ASSERT_FALSE(dialog->Cancelled());
  Show([](TfrmLsystemAssistant& d) {
    // The OK of the first showing must not carry over: a new showing starts as cancelled.
    EXPECT_TRUE(d.Cancelled());
    EXPECT_EQ(d.EditName->text(), "");
    EXPECT_EQ(d.EditAxiom->text(), "");
    EXPECT_EQ(d.EditNumberOfDirections->text(), " 3");
    EXPECT_EQ(d.ListBoxRules->count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), d.EditName);
    EXPECT_EQ(d.EditNumberofIterations->text(), "7");
    EXPECT_EQ(d.GetLSystemType(), 1);
    // The kind is kept, and with it the state of the group: the iterations open disabled because
    // FractInt is still chosen.
    EXPECT_FALSE(d.grpNumberOfIterations->isEnabled());
    QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
  });
}

TEST_F(AssistantTest, ARuleEditorLeftOpenIsOpenAtTheNextShowingWithEmptyFields) {
  Show([](TfrmLsystemAssistant& d) {
    QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
    QTest::keyClicks(d.EditPredecessor, "F");
    QTest::keyClicks(d.EditSuccessor, "F-F");
    // Cancelled while the rule editor is open, so the editor's visible state is carried into the
    // next showing.
    QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
  });
  Show([](TfrmLsystemAssistant& d) {
    EXPECT_FALSE(d.PanelEditRule->isHidden());
    EXPECT_EQ(d.EditPredecessor->text(), "");
    EXPECT_EQ(d.EditSuccessor->text(), "");
    EXPECT_EQ(d.ListBoxRules->count(), 0);
    // The list it showed a line of is gone: Done makes the rule a line of its own.
    d.EditPredecessor->setFocus();
    QTest::keyClicks(d.EditPredecessor, "G");
    QTest::keyClicks(d.EditSuccessor, "GG");
    QTest::mouseClick(d.ButtonOKRule, Qt::LeftButton);
    // The typed rule ends up as a single line, and that line is selected.
    EXPECT_EQ(d.GetRuleList(), QStringList{"G = GG"});
    EXPECT_EQ(d.ListBoxRules->currentRow(), 0);
  });
}

// ---- Tab order, help, hints
// ----------------------------------------------------------------------

TEST_F(AssistantTest, TabVisitsTheControlsInTheirDesignedOrder) {
  Show([](TfrmLsystemAssistant& d) {
    QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);  // shows the rule editor
    // The last four stops before the name belong to the rule editor, which is why it was opened
    // first. The name stands at both ends, so the fourteenth Tab has to close the circle.
    const QWidget* const expected[] = {d.EditName,
                                       d.EditAxiom,
                                       d.ComboBoxLsystemType,
                                       d.EditNumberOfDirections,
                                       d.EditNumberofIterations,
                                       d.ListBoxRules,
                                       d.ButtonAddRule,
                                       d.ButtonEditRule,
                                       d.ButtonOK,
                                       d.ButtonCancel,
                                       d.EditPredecessor,
                                       d.EditSuccessor,
                                       d.ButtonOKRule,
                                       d.ButtonCancelRule,
                                       d.EditName};
    d.EditName->setFocus();
    for (std::size_t i = 1; i < std::size(expected); ++i) {
      // The key goes to the control that really has the focus. The number fields hold numbers, so
      // leaving them raises no warning that would pull the focus back.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), expected[i]) << "tab " << i;
    }
  });
  EXPECT_TRUE(dialogs.Shown().empty());
}

// F1 works while the assistant is shown modally.
TEST_F(AssistantTest, F1AsksForTheTopicOfTheFocusedControl) {
  platform::InstallHelpHandler();
  Show([](TfrmLsystemAssistant& d) {
    const int topic = platform::HelpContext(d.EditNumberofIterations);
    // A topic of 0 would make the comparison below say little, so the field must have one of its
    // own.
    ASSERT_NE(topic, 0);
    d.EditNumberofIterations->setFocus();
    platform::ScopedHelpRecorder help;
    QTest::keyClick(d.EditNumberofIterations, Qt::Key_F1);
    // One request exactly: F1 must neither be lost in the modal dialog nor be answered twice.
    EXPECT_EQ(help.Requests(), std::vector<int>{topic});
  });
}

TEST_F(AssistantTest, CaptionsAndHintsAreThePrograms) {
  // The dialog is not shown here: captions and hints are in place once it is constructed.
  TfrmLsystemAssistant& d = *dialog;
  EXPECT_EQ(d.windowTitle(), "Lsystem Assistant");
  const struct {
    QWidget* control;
    const char* hint;
  } hints[] = {
      {d.EditName, "Enter Lsystem name"},
      {d.EditNumberOfDirections, "Enter Turtle angle"},
      {d.UpDownNumberofIterations, "Increment/Decrement Number of Iterations"},
      {d.ButtonOKRule, "Click to save rule "},
      {d.ButtonCancel, "CloseLsystem Wizard without saving Lsystem"},
      {d.EditPredecessor, "Enter predesessor character for rule"},
  };
  for (const auto& h : hints) {
    EXPECT_EQ(h.control->toolTip(), h.hint);
    // The same text serves as tool tip and as status tip, compared letter for letter, the trailing
    // blank of "Click to save rule " included.
    EXPECT_EQ(h.control->statusTip(), h.hint);
  }
  EXPECT_EQ(d.PanelAngle->toolTip(), "");
  EXPECT_EQ(d.grpNumberOfIterations->title(), " Number of &Iterations ");
  EXPECT_EQ(d.LabelName2->buddy(), d.EditName);
  EXPECT_EQ(d.LabelLsystemType2->buddy(), d.ComboBoxLsystemType);
  EXPECT_EQ(d.ButtonCancelRule->text(), "A&bort");
  EXPECT_TRUE(d.LabelAxiom->font().bold());
}

// ---- Screen
// ---------------------------------------------------------------------------------------

TEST(AssistantScreen, TheDialogScalesWithTheScreenAndStandsInItsMiddle) {
  // On the smaller screen the dialog stands at (1024 - 622) / 2 = 201 and (768 - 486) / 2 = 141.
  // On the larger one the factor is 4/3: the name field's edges 55 and 321 go to 73 and 428, so it
  // is 355 wide. Rounding the edges and not the width keeps neighbouring controls in line. The
  // font goes from 8 to 10, as 10.67 is cut off.
  const struct {
    int screenWidth, screenHeight;
    QRect dialog;      // position and client size
    QRect editName;    // a control of the dialog
    QRect iterations;  // a control inside a group
    int fontSize;
  } cases[] = {
      {1024, 768, {201, 141, 622, 486}, {55, 4, 266, 21}, {59, 29, 23, 21}, 8},
      // Controls: edges x 1024 / 768, rounded; the dialog: 486 x 4/3 high, and as wide as
      // its controls need, as 622 x 1.25 would cut them off.
      {1280, 1024, {227, 188, 827, 648}, {73, 5, 355, 28}, {79, 39, 30, 28}, 10},
  };
  for (const auto& c : cases) {
    {
      // The screen must be set before the dialog is made, as the geometry is checked without ever
      // showing it. A plain TEST is used because the fixture fixes the screen at 1024 x 768.
      platform::ScopedScreenSize screen(c.screenWidth, c.screenHeight);
      TfrmLsystemAssistant d;
      EXPECT_EQ(QRect(d.pos(), d.size()), c.dialog) << c.screenHeight;
      // The name field keeps its scaled right edge, top and height; its left end gives way to
      // its caption where the desktop's bold font needs more room than designed.
      const QRect name = d.EditName->geometry();
      EXPECT_EQ(name.right(), c.editName.right()) << c.screenHeight;
      EXPECT_EQ(name.top(), c.editName.top()) << c.screenHeight;
      EXPECT_EQ(name.height(), c.editName.height()) << c.screenHeight;
      EXPECT_GE(name.left(), c.editName.left()) << c.screenHeight;
      for (const QLabel* line : {d.LabelName1, d.LabelName2})
        EXPECT_LT(line->geometry().right(), name.left()) << c.screenHeight;
      EXPECT_EQ(d.EditNumberofIterations->geometry(), c.iterations) << c.screenHeight;
      EXPECT_EQ(d.font().pointSize(), c.fontSize) << c.screenHeight;
      // The previews fill their panels inside the bevel at the scaled size.
      EXPECT_EQ(d.AxiomTurtle->Image().size(), d.Panel1->contentsRect().size());
      // On a screen that is not 4:3 no control is cut off at the dialog's edge.
      for (QWidget* child : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) {
          EXPECT_TRUE(d.rect().contains(child->geometry())) << c.screenHeight;
        }
      }
    }
  }
}

// ---- Add New
// -------------------------------------------------------------------------------------

TEST_F(AssistantTest, AddNewWritesTheAnswersAsANewNativeLSystem) {
  // The host sends the editor's question to the fixture's dialog, so the click runs from the
  // editor through AskNewLSystem to the modal dialog and back with the answers.
  AssistantHost host(dialog.get());
  TEditForm editor(&host);
  // The driver is set up before the click, because btnAddNewClick does not return until the dialog
  // has closed.
  test::DriveModal<TfrmLsystemAssistant> driver([](TfrmLsystemAssistant& d) {
    FillKoch(d);
    // Replaces the 5 of FillKoch, so the block must show the count typed last.
    TypeOver(d.EditNumberofIterations, "3");
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
  });
  editor.btnAddNewClick();
  // An assertion, as back() on an empty list is undefined.
  ASSERT_FALSE(editor.Blocks().empty());
  EXPECT_EQ(editor.Blocks().back(),
            (TBlock{"Koch{", "   Dirs = 4", "   Axiom = F", "   #Iterations = 3",
                    "   F = F+F-F-F+F", "", "};Koch"}));

  // Taken after the first block was added, so that the cancelled second round can be seen to add
  // none.
  const std::size_t blocks = editor.Blocks().size();
  test::DriveModal<TfrmLsystemAssistant> cancel(
      [](TfrmLsystemAssistant& d) { QTest::mouseClick(d.ButtonCancel, Qt::LeftButton); });
  editor.btnAddNewClick();
  EXPECT_EQ(editor.Blocks().size(), blocks);
}

}  // namespace
}  // namespace ramiflor
