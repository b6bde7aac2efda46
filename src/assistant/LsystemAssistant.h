#pragma once
// Placeholder until the assistant dialog lands: the interface Add New uses.
#include <QDialog>
#include <QStringList>

namespace ramiflor {

class TfrmLsystemAssistant : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLsystemAssistant(QWidget* parent = nullptr) : QDialog(parent) {}
  // Shows the dialog modally over parent.
  void Execute(QWidget*) {}
  bool Cancelled() const { return true; }
  int GetLSystemType() const { return 0; }
  QString GetLSystemName() const { return {}; }
  QString GetDirections() const { return {}; }
  QString GetIterations() const { return {}; }
  QString GetAxiom() const { return {}; }
  QStringList GetRuleList() const { return {}; }
};

extern TfrmLsystemAssistant* frmLsystemAssistant;

}  // namespace ramiflor
