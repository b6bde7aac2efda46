#pragma once
// TfrmLsystemAssistant, the "Lsystem Assistant": a modal dialog in which the user composes a
// new L-system field by field (name, axiom, kind, number of directions, default number of
// iterations, rules) while three small turtle previews follow the typing: the turning
// angle, the axiom and the successor of the rule being edited. The dialog writes no text
// itself: when it closes with OK, the editor window's Add New reads the answers through the
// queries below and builds the L-system in the syntax of the chosen kind.
//
// One instance lives for the whole run (made by main(), handed to the frame); every showing
// empties the name, the axiom and the rules and sets the directions back to 3, while the kind
// and the number of iterations keep their values from the previous use.
//
//   if (const auto answer = assistant->AskNewLSystem(this)) { ... answer->kind, answer->name ... }
//
// It is shown through platform::ExecuteModal, so a test works it through a
// platform::ModalDriver: the steps drive the real widgets (type into the fields, click OK or
// Cancel), and no test ever blocks:
//
//   platform::ModalDriver driver([](QDialog& d) {
//     auto& assistant = static_cast<TfrmLsystemAssistant&>(d);
//     QTest::keyClicks(assistant.EditName, "Koch");
//     QTest::mouseClick(assistant.ButtonOK, Qt::LeftButton);
//   });
//   ... run Add New ...

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/LSystemUtils.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ramiflor {

class TPreviewBox;
namespace platform {
class TUpDown;
}

// Empties the box and adds the names of the kinds the assistant offers: "Ramiflor" (the
// native kind), then "FractInt".
void FillKindComboBox(QComboBox* box);

class TfrmLsystemAssistant : public QDialog {
  Q_OBJECT
 public:
  // Makes the picture of one preview at the given size as a child of its panel; the default
  // makes a TPreviewBox of that size. Should one of them not be Ok() (its picture could not
  // be made, as when memory runs out), the previews are left out and the dialog says so.
  using TPreviewMaker = std::function<TPreviewBox*(int width, int height, QWidget* panel)>;

  explicit TfrmLsystemAssistant(QWidget* parent = nullptr, TPreviewMaker makePreview = {});
  ~TfrmLsystemAssistant() override;

  // Resets the fields and shows the dialog modally over parent's window (or over the
  // application when parent is null); returns when it was closed.
  void Execute(QWidget* parent);

  // ---- Answers ---------------------------------------------------------------------------
  // True unless the dialog was left through OK (set by every showing, cleared by OK).
  bool Cancelled() const { return FCancelled; }
  // Execute, and the answers as a new L-system of the chosen kind (the native kind when the
  // type box has no selection); nothing when the user cancelled.
  std::optional<TNewLSystem> AskNewLSystem(QWidget* parent);
  // The selected item of the type box: 0 the native kind, 1 FractInt, -1 none.
  int GetLSystemType() const;
  // The fields' texts without the characters of codes 0 to 32 at either end; empty when
  // the dialog was cancelled.
  QString GetLSystemName() const;
  QString GetDirections() const;
  QString GetIterations() const;
  QString GetAxiom() const;
  // The rule lines in list order, "predecessor = successor" (also when cancelled).
  QStringList GetRuleList() const;

  // ---- Handlers ----------------------------------------------------------------------------
  void FormActivate();
  void EditAxiomChange();
  void ComboBoxLsystemTypeChange();
  // Change handler of both number fields: it looks at the directions field only.
  void EditNumberOfDirectionsChange();
  // Entering either number field selects its text.
  void EditNumberOfDirectionsEnter(QLineEdit* field);
  void EditNumberOfDirectionsExit();
  void EditNumberofIterationsExit();
  // Key filter of both number fields: true when the key was dropped.
  bool FilterNumberKey(QKeyEvent* event);
  void ListBoxRulesClick();
  void ButtonAddRuleClick();
  void ButtonEditRuleClick();
  // Deletes the selected rule line (the Delete key in the rule list).
  void ButtonDeleteRuleClick();
  void EditPredecessorChange();
  void EditSuccessorChange();
  void ButtonOKRuleClick();
  void ButtonCancelRuleClick();
  void ButtonOKClick();
  void ButtonCancelClick();

  // ---- Previews ----------------------------------------------------------------------------
  // Draws the command string, unexpanded, in the preview with the number of directions of
  // the directions field, scaled to fill the preview. A non-numeric directions field is set
  // back to 3 (with a beep) and nothing is drawn; a number outside 1 to 50 leaves the
  // preview white.
  void DrawPreview(const std::string& commands, TPreviewBox* preview);
  // "F" followed by n - 1 copies of "-F": the closed polygon of n directions ("F" for n < 2).
  static std::string AnglePolygon(int n);

  // ---- Controls ----------------------------------------------------------------------------
  QLabel *LabelName1, *LabelName2;
  QLineEdit* EditName;
  QLabel* LabelAxiom;
  QLineEdit* EditAxiom;
  QFrame* Panel1;
  QLabel *LabelLsystemType1, *LabelLsystemType2;
  QComboBox* ComboBoxLsystemType;
  QLabel *LabelNumberOfDirections1, *LabelNumberOfDirections2;
  QLineEdit* EditNumberOfDirections;
  platform::TUpDown* UpDownNumberOfDirections;
  QFrame* PanelAngle;
  QGroupBox* grpNumberOfIterations;
  QLineEdit* EditNumberofIterations;
  platform::TUpDown* UpDownNumberofIterations;
  QGroupBox* GroupBoxRules;
  QListWidget* ListBoxRules;
  QPushButton* ButtonAddRule;
  QPushButton* ButtonEditRule;
  QFrame* PanelEditRule;
  QLabel* Label2;
  QLineEdit* EditPredecessor;
  QLabel* Label1;
  QLineEdit* EditSuccessor;
  QPushButton* ButtonOKRule;
  QPushButton* ButtonCancelRule;
  QFrame* PanelShowRule;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;
  // Says why text given to a field was changed or refused; emptied by every showing.
  QLabel* LabelStatus;

  // The preview surfaces; null when they could not be made at creation.
  TPreviewBox* AxiomTurtle = nullptr;
  TPreviewBox* AngleTurtle = nullptr;
  TPreviewBox* RuleTurtle = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The construction (AssistantControls.cpp): the controls in their design places, made by a
  // TControlMaker in a few steps, then the tab order, the help contexts, the scaling to the
  // screen, the previews and the handlers.
  class TControlMaker;
  void CreateControls();
  void CreateNameAndAxiom(TControlMaker& make);
  void CreateKindAndDirections(TControlMaker& make);
  void CreateIterationsGroup(TControlMaker& make);
  void CreateRulesGroup(TControlMaker& make);
  void CreateRuleEditor(TControlMaker& make);
  void CreateButtons(TControlMaker& make);
  void FormCreate(const TPreviewMaker& makePreview);
  void ScaleToScreen();
  // After scaling: every label as large as its text, and every caption clear of its field.
  void FitCaptions();
  void CreatePreviews(const TPreviewMaker& makePreview);
  void ConnectHandlers();
  void SetTabOrder();
  // The line of the rule list that is selected, -1 when none.
  int SelectedRule() const;
  void ShowRuleEditor(const QString& predecessor, const QString& successor);
  // Tells the user that a number field does not hold a number and puts the focus back.
  void WarnNotNumeric(QLineEdit* field, const QString& warning);
  // The number in the field, when it holds one; the spin position takes it.
  bool AcceptNumberField(QLineEdit* field, platform::TUpDown* spin, const QString& warning);
  void ResetDirections();
  // Every field holds one line of Latin-1 text; see OneLineValidator.
  void GuardOneLineFields();
  void TextRefused(const QString& why);
  QString Answer(const QLineEdit* field) const;

  bool FCancelled = true;
  std::vector<QWidget*> FControls;  // every designed control, in creation order
};

}  // namespace ramiflor
