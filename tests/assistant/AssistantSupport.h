#pragma once
// Helpers of the assistant tests: a dialog made on the designed 1024 x 768 screen with every
// message box scripted, a way to show it as Add New does, and typing into its fields.

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QRect>
#include <QTest>
#include <functional>
#include <memory>

#include "assistant/LsystemAssistant.h"
#include "assistant/PreviewBox.h"
#include "platform/Dialogs.h"
#include "platform/Screen.h"

namespace ramiflor::test {

// Every message box is recorded instead of shown; one nothing was scripted for, or an
// answer never used, fails the test.
class AssistantDialogs : public platform::DialogScript {
 public:
  AssistantDialogs()
      : DialogScript([](const QString& fault) { ADD_FAILURE() << fault.toStdString(); }) {}
  QStringList Messages() const { return Texts(platform::DialogKind::Message); }
};

class AssistantTest : public ::testing::Test {
 protected:
  AssistantTest() {
    platform::SetScreenSizeForTesting(1024, 768);
    dialog = std::make_unique<TfrmLsystemAssistant>();
  }
  ~AssistantTest() override {
    TfrmLsystemAssistant::SetExecuteHookForTesting({});
    dialog.reset();
    platform::ClearScreenSizeForTesting();
  }

  // Shows the dialog as Add New does and runs steps while it is open and active.
  void Show(const std::function<void(TfrmLsystemAssistant&)>& steps) {
    TfrmLsystemAssistant::SetExecuteHookForTesting([&](TfrmLsystemAssistant& d) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
      steps(d);
    });
    dialog->Execute(nullptr);
  }

  AssistantDialogs dialogs;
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

// The black pixels of a preview's picture.
inline int BlackPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++count;
  return count;
}

inline QRect BlackBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

}  // namespace ramiflor::test
