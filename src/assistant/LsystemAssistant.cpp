#include "assistant/LsystemAssistant.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <optional>

#include "assistant/PreviewBox.h"
#include "model/LSystemUtils.h"
#include "platform/Dialogs.h"
#include "platform/Latin1Text.h"
#include "platform/UpDown.h"
#include "run/RunJob.h"
#include "system/TextUtils.h"

namespace ramiflor {

namespace {

constexpr int kDefaultDirections = 3;

const QString kRuleSeparator = QStringLiteral(" = ");

// The number a field holds: optional leading blanks, an optional sign, then digits (or "$"
// and hexadecimal digits) up to the end, within 32 bits.
std::optional<std::int32_t> FieldNumber(const QLineEdit* field) {
  return ReadInteger(ToBytes(field->text()));
}

}  // namespace

void FillKindComboBox(QComboBox* box) {
  box->clear();
  box->addItem(QString::fromStdString(KindName(dkNative)));
  box->addItem(QString::fromStdString(KindName(dkFractInt)));
}

void TfrmLsystemAssistant::TextRefused(const QString& why) {
  LabelStatus->setText(why);
  platform::Beep();
}

// ---- Showing and closing ---------------------------------------------------------------------

void TfrmLsystemAssistant::Execute(QWidget* parent) {
  if (isVisible()) return;
  // The reset belongs to each showing, not to each activation: a message box of the dialog's
  // own hands the activation back and must not empty the fields.
  FormActivate();
  platform::ExecuteModal(*this, parent);
}

void TfrmLsystemAssistant::FormActivate() {
  LabelStatus->clear();
  EditName->clear();
  EditNumberOfDirections->setText(QStringLiteral(" 3"));
  EditAxiom->clear();
  FCancelled = true;
  EditName->setFocus();
  ListBoxRules->clear();
  EditPredecessor->clear();
  EditSuccessor->clear();
}

void TfrmLsystemAssistant::ButtonOKClick() {
  // The number fields must hold numbers, as leaving them demands (Enter in a field, or a
  // click on OK, skips that check); the iterations only while they count.
  if (!AcceptNumberField(EditNumberOfDirections, UpDownNumberOfDirections,
                         QStringLiteral("Warning: Number of directions not numeric")))
    return;
  if (grpNumberOfIterations->isEnabled() &&
      !AcceptNumberField(EditNumberofIterations, UpDownNumberofIterations,
                         QStringLiteral("Warning: Number of iterations not numeric")))
    return;
  FCancelled = false;
  accept();
}

void TfrmLsystemAssistant::ButtonCancelClick() { reject(); }

void TfrmLsystemAssistant::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // Escape closes the dialog as Cancel does.
      event->accept();
      ButtonCancelClick();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter presses the focused button, and means nothing elsewhere.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget());
          button && isAncestorOf(button) && event->modifiers() == Qt::NoModifier)
        button->click();
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// ---- Answers ---------------------------------------------------------------------------------

QString TfrmLsystemAssistant::Answer(const QLineEdit* field) const {
  if (FCancelled) return {};
  return FromBytes(Trim(ToBytes(field->text())));
}

int TfrmLsystemAssistant::GetLSystemType() const { return ComboBoxLsystemType->currentIndex(); }
QString TfrmLsystemAssistant::GetLSystemName() const { return Answer(EditName); }
QString TfrmLsystemAssistant::GetDirections() const { return Answer(EditNumberOfDirections); }
QString TfrmLsystemAssistant::GetIterations() const { return Answer(EditNumberofIterations); }
QString TfrmLsystemAssistant::GetAxiom() const { return Answer(EditAxiom); }

std::optional<TNewLSystem> TfrmLsystemAssistant::AskNewLSystem(QWidget* parent) {
  Execute(parent);
  if (Cancelled()) return std::nullopt;
  TNewLSystem answer;
  answer.kind = GetLSystemType() == 1 ? dkFractInt : dkNative;
  answer.name = ToBytes(GetLSystemName());
  answer.directions = ToBytes(GetDirections());
  answer.iterations = ToBytes(GetIterations());
  answer.axiom = ToBytes(GetAxiom());
  for (const QString& rule : GetRuleList()) answer.rules.push_back(ToBytes(rule));
  return answer;
}

QStringList TfrmLsystemAssistant::GetRuleList() const {
  QStringList rules;
  // A row with neither side (added and left empty) is no rule and is never written.
  for (int i = 0; i < ListBoxRules->count(); ++i) {
    const QString rule = ListBoxRules->item(i)->text();
    const QString bare = rule.trimmed();
    if (!bare.isEmpty() && bare != QStringLiteral("=")) rules << rule;
  }
  return rules;
}

// ---- Fields ----------------------------------------------------------------------------------

void TfrmLsystemAssistant::ComboBoxLsystemTypeChange() {
  grpNumberOfIterations->setEnabled(ComboBoxLsystemType->currentIndex() == 0);
}

bool TfrmLsystemAssistant::FilterNumberKey(QKeyEvent* event) {
  const QString text = event->text();
  if (text.size() != 1) return false;
  const char16_t ch = text.front().unicode();
  if (ch == u'\r') {
    ButtonOKClick();
    return true;
  }
  // Shortcuts such as Ctrl+V pass as control keys do, whatever text they carry.
  if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
  const bool control = ch < 32 || (ch >= 127 && ch < 160);
  if (control || ch == u' ' || (ch >= u'0' && ch <= u'9')) return false;
  platform::Beep();
  return true;
}

void TfrmLsystemAssistant::ResetDirections() {
  platform::Beep();
  EditNumberOfDirections->setText(QStringLiteral("3"));
  UpDownNumberOfDirections->SetPosition(kDefaultDirections);
}

void TfrmLsystemAssistant::EditNumberOfDirectionsChange() {
  const auto directions = FieldNumber(EditNumberOfDirections);
  if (!directions) {
    ResetDirections();
    return;
  }
  DrawPreview(AnglePolygon(*directions), AngleTurtle);
  DrawPreview(ToBytes(EditAxiom->text()), AxiomTurtle);
  if (!PanelEditRule->isHidden()) DrawPreview(ToBytes(EditSuccessor->text()), RuleTurtle);
}

void TfrmLsystemAssistant::EditNumberOfDirectionsEnter(QLineEdit* field) { field->selectAll(); }

void TfrmLsystemAssistant::WarnNotNumeric(QLineEdit* field, const QString& warning) {
  platform::ShowMessage(warning, this);
  platform::Beep();
  field->setFocus();
}

bool TfrmLsystemAssistant::AcceptNumberField(QLineEdit* field, platform::TUpDown* spin,
                                             const QString& warning) {
  const auto number = FieldNumber(field);
  if (!number) {
    WarnNotNumeric(field, warning);
    return false;
  }
  // The spinner takes the number, kept within its range; the field keeps what was typed.
  const QString typed = field->text();
  const QSignalBlocker block(field);
  spin->SetPosition(*number);
  if (field->text() != typed) field->setText(typed);
  return true;
}

void TfrmLsystemAssistant::EditNumberOfDirectionsExit() {
  AcceptNumberField(EditNumberOfDirections, UpDownNumberOfDirections,
                    QStringLiteral("Warning: Number of directions not numeric"));
}

void TfrmLsystemAssistant::EditNumberofIterationsExit() {
  AcceptNumberField(EditNumberofIterations, UpDownNumberofIterations,
                    QStringLiteral("Warning: Number of iterations not numeric"));
}

void TfrmLsystemAssistant::EditAxiomChange() {
  DrawPreview(ToBytes(EditAxiom->text()), AxiomTurtle);
}

bool TfrmLsystemAssistant::eventFilter(QObject* watched, QEvent* event) {
  auto* field = qobject_cast<QLineEdit*>(watched);
  const bool numberField =
      field && (field == EditNumberOfDirections || field == EditNumberofIterations);
  if (numberField) {
    switch (event->type()) {
      case QEvent::KeyPress:
        return FilterNumberKey(static_cast<QKeyEvent*>(event));
      case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
          EditNumberOfDirectionsEnter(field);
        break;
      }
      case QEvent::FocusOut: {
        // Only a move of the focus to another control of the dialog leaves the field; a field
        // that was just disabled no longer counts. OK checks the fields itself, so a click
        // on it does not warn twice.
        const QWidget* next = QApplication::focusWidget();
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (!next || next == field || !isAncestorOf(next) || next == ButtonOK ||
            !field->isEnabled() || reason == Qt::PopupFocusReason ||
            reason == Qt::ActiveWindowFocusReason || !isVisible())
          break;
        if (field == EditNumberOfDirections)
          EditNumberOfDirectionsExit();
        else
          EditNumberofIterationsExit();
        break;
      }
      default:
        break;
    }
    return false;
  }
  if (watched == ListBoxRules && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      ButtonDeleteRuleClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- Rules -----------------------------------------------------------------------------------

int TfrmLsystemAssistant::SelectedRule() const {
  const QListWidgetItem* item = ListBoxRules->currentItem();
  return item && item->isSelected() ? ListBoxRules->row(item) : -1;
}

void TfrmLsystemAssistant::ShowRuleEditor(const QString& predecessor, const QString& successor) {
  PanelEditRule->show();
  EditPredecessor->setText(predecessor.size() > 1 ? predecessor.right(1) : predecessor);
  const bool sameSuccessor = EditSuccessor->text() == successor;
  EditSuccessor->setText(successor);
  // The preview may still show the rule as drawn with other directions.
  if (sameSuccessor) EditSuccessorChange();
  EditPredecessor->setFocus();
}

void TfrmLsystemAssistant::ButtonAddRuleClick() {
  PanelEditRule->show();
  EditPredecessor->clear();
  const bool wasEmpty = EditSuccessor->text().isEmpty();
  EditSuccessor->clear();
  if (wasEmpty) EditSuccessorChange();
  ListBoxRules->addItem(QString());
  ListBoxRules->setCurrentRow(ListBoxRules->count() - 1);
  EditPredecessor->setFocus();
}

void TfrmLsystemAssistant::ButtonEditRuleClick() {
  const int row = SelectedRule();
  if (row < 0) return;  // nothing to edit
  const QString line = ListBoxRules->item(row)->text();
  const qsizetype at = line.indexOf(kRuleSeparator);
  if (at < 0)
    ShowRuleEditor(QString(), line);
  else
    ShowRuleEditor(line.left(at), line.mid(at + kRuleSeparator.size()));
}

void TfrmLsystemAssistant::ListBoxRulesClick() { ButtonEditRuleClick(); }

void TfrmLsystemAssistant::ButtonDeleteRuleClick() {
  const int row = SelectedRule();
  if (row < 0) return;
  delete ListBoxRules->takeItem(row);
  // The rule editor showed the line that is gone.
  PanelEditRule->hide();
  if (ListBoxRules->count() > 0)
    ListBoxRules->setCurrentRow(std::min(row, ListBoxRules->count() - 1));
}

void TfrmLsystemAssistant::EditPredecessorChange() {
  const QString text = EditPredecessor->text();
  if (text.size() > 1)
    EditPredecessor->setText(text.right(1));  // runs this handler again
  else if (text.size() == 1)
    EditSuccessor->setFocus();
}

void TfrmLsystemAssistant::EditSuccessorChange() {
  DrawPreview(ToBytes(EditSuccessor->text()), RuleTurtle);
}

void TfrmLsystemAssistant::ButtonOKRuleClick() {
  const QString line = EditPredecessor->text() + kRuleSeparator + EditSuccessor->text();
  const int row = SelectedRule();
  if (row >= 0) {
    ListBoxRules->item(row)->setText(line);
  } else if (!EditPredecessor->text().isEmpty() || !EditSuccessor->text().isEmpty()) {
    // The rule editor stayed open from the last showing, whose list is gone: the rule
    // becomes a new line rather than being lost.
    ListBoxRules->addItem(line);
    ListBoxRules->setCurrentRow(ListBoxRules->count() - 1);
  }
  PanelEditRule->hide();
  ButtonEditRule->setFocus();
}

void TfrmLsystemAssistant::ButtonCancelRuleClick() {
  // Abort after Add Rule: the row added for the rule goes again.
  const int row = SelectedRule();
  if (row >= 0 && ListBoxRules->item(row)->text().isEmpty()) delete ListBoxRules->takeItem(row);
  PanelEditRule->hide();
  ButtonEditRule->setFocus();
}

// ---- Previews --------------------------------------------------------------------------------

std::string TfrmLsystemAssistant::AnglePolygon(int n) {
  std::string polygon = "F";
  for (int i = 1; i < n; ++i) polygon += "-F";
  return polygon;
}

void TfrmLsystemAssistant::DrawPreview(const std::string& commands, TPreviewBox* preview) {
  const auto directions = FieldNumber(EditNumberOfDirections);
  if (!directions) {
    ResetDirections();  // the change of the field draws again, with 3 directions
    return;
  }
  if (!preview) return;
  if (preview->Busy()) {
    preview->SetPending(commands);
    return;
  }
  TTurtle& turtle = preview->Turtle();
  // "<" and ">" in the last string drawn turned the turtle's fan: every drawing starts
  // unturned, with the directions of the field, native and black on white.
  turtle.SetTurtleRotation(0);
  std::string why;
  if (!PrepareTurtle(turtle, {TDialect::Native, *directions, 0, nullptr}, why)) {
    preview->Clear();  // the turtle has no fan of that many directions
    return;
  }
  preview->SetBusy(true);
  turtle.ClearCanvas();
  turtle.SetCommandString(commands);
  turtle.ResetTurtle();
  turtle.Measure();
  turtle.Draw();
  preview->SetBusy(false);
  preview->Refresh();

  std::string pending;
  if (preview->TakePending(pending)) DrawPreview(pending, preview);
}

}  // namespace ramiflor
