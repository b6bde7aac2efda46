#pragma once
// TfrmLsystemAssistant, the "Lsystem Assistant": a modal dialog in which the user composes a
// new L-system field by field (name, axiom, kind, number of directions, default number of
// iterations, rules) while three small turtle previews follow the typing: the turning
// angle, the axiom and the successor of the rule being edited. The dialog writes no text
// itself: when it closes with OK, the editor window's Add New reads the answers through the
// queries below and builds the L-system in the syntax of the chosen kind.
//
// One instance lives for the whole run (frmLsystemAssistant, made by main()); every showing
// empties the name, the axiom and the rules and sets the directions back to 3, while the kind
// and the number of iterations keep their values from the previous use.
//
//   frmLsystemAssistant->Execute(this);
//   if (!frmLsystemAssistant->Cancelled()) { ... GetLSystemType(), GetDirections() ... }
//
// Test seam: SetExecuteHookForTesting installs a function that stands in for the modal loop.
// While one is installed, Execute resets the dialog as a showing does (which redraws the
// previews), shows it without a modal loop (pending events processed, so it is normally
// active by then; QTest::qWaitForWindowActive makes sure), calls the hook with the dialog
// and closes the dialog as Cancel does if the hook left it open. The hook drives the real
// widgets (types into the fields, clicks OK or Cancel), so no test ever blocks:
//
//   TfrmLsystemAssistant::SetExecuteHookForTesting([](TfrmLsystemAssistant& d) {
//     QTest::keyClicks(d.EditName, "Koch");
//     QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
//   });
//   ... run Add New ...
//   TfrmLsystemAssistant::SetExecuteHookForTesting({});

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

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
  explicit TfrmLsystemAssistant(QWidget* parent = nullptr);
  ~TfrmLsystemAssistant() override;

  // Resets the fields and shows the dialog modally over parent's window (or over the
  // application when parent is null); returns when it was closed.
  void Execute(QWidget* parent);

  // ---- Answers ---------------------------------------------------------------------------
  // True unless the dialog was left through OK (set by every showing, cleared by OK).
  bool Cancelled() const { return FCancelled; }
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

  // ---- Test seams ----------------------------------------------------------------------------
  using ExecuteHook = std::function<void(TfrmLsystemAssistant&)>;
  // See the top of this file; an empty function removes the hook.
  static void SetExecuteHookForTesting(ExecuteHook hook);
  // While set, dialogs made afterwards fail to make their previews, as when memory runs out.
  static void SetPreviewFailureForTesting(bool fail);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  void FormCreate();
  void ScaleToScreen();
  void CreatePreviews();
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
  template <class T>
  T* Control(T* control);

  bool FCancelled = true;
  std::vector<QWidget*> FControls;  // every designed control, in creation order
};

extern TfrmLsystemAssistant* frmLsystemAssistant;

}  // namespace ramiflor
