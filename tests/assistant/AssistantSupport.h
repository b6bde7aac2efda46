#pragma once
// Helpers of the assistant tests: a dialog made on the designed 1024 x 768 screen with every
// message box scripted, a way to show it as Add New does, and typing into its fields.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "assistant/LsystemAssistant.h"
#include "assistant/PreviewBox.h"
#include "documents/EditFormHost.h"
#include "platform/Screen.h"
#include "support/Pixels.h"
#include "support/ScriptedDialogs.h"

namespace ramiflor::test {

// A document window's host that asks through the dialog, as the frame does.
class AssistantHost final : public TEditFormHost {
 public:
  explicit AssistantHost(TfrmLsystemAssistant* assistant) : FAssistant(assistant) {}
  void New1Click() override {}
  void Open1Click() override {}
  void Exit1Click() override {}
  void SetOpenDialogFileName(const QString&) override {}
  bool UseAssistant() const override { return true; }
  std::optional<TNewLSystem> AskNewLSystem(QWidget* parent) override {
    return FAssistant->AskNewLSystem(parent);
  }

 private:
  TfrmLsystemAssistant* FAssistant;
};

class AssistantTest : public ::testing::Test {
 protected:
  AssistantTest() : dialog(std::make_unique<TfrmLsystemAssistant>()) {}

  // Shows the dialog as Add New does and runs steps while it is open and active.
  void Show(const std::function<void(TfrmLsystemAssistant&)>& steps) {
    DriveModal<TfrmLsystemAssistant> driver([&](TfrmLsystemAssistant& d) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
      steps(d);
    });
    dialog->Execute(nullptr);
  }

  platform::ScopedScreenSize screen{1024, 768};
  ScriptedDialogs dialogs;
  std::unique_ptr<TfrmLsystemAssistant> dialog;
};

// Focuses the field, selects its text and types over it, key by key.
inline void TypeOver(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  if (text.isEmpty())
    QTest::keyClick(field, Qt::Key_Backspace);
  else
    QTest::keyClicks(field, text);
}

}  // namespace ramiflor::test
