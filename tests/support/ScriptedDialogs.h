#pragma once
// The dialog seams of the window tests, both undone when they go.
//
// ScriptedDialogs: a dialog script in which every fault (a question nothing was scripted
// for, an answer that was never used) fails the running test.
//
//   test::ScriptedDialogs dialogs;
//   dialogs.Yes();
//   ... close the window ...
//   EXPECT_EQ(dialogs.Texts(platform::DialogKind::YesNoCancel), QStringList{"Save changes to x?"});
//
// DriveModal<Dialog>: the steps run in place of the modal loop of every dialog of the
// program's own that is shown meanwhile (see platform::ExecuteModal); a dialog of another
// class fails the test.
//
//   test::DriveModal<TfrmLsystemAssistant> driver([](TfrmLsystemAssistant& d) {
//     QTest::keyClicks(d.EditName, "Koch");
//     QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
//   });

#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <utility>

#include "platform/Dialogs.h"

namespace ramiflor::test {

class ScriptedDialogs : public platform::DialogScript {
 public:
  ScriptedDialogs()
      : DialogScript([](const QString& fault) { ADD_FAILURE() << fault.toStdString(); }) {}
  // The texts of the plain message boxes, in order.
  QStringList Messages() const { return Texts(platform::DialogKind::Message); }
};

template <class Dialog>
class DriveModal : public platform::ModalDriver {
 public:
  explicit DriveModal(std::function<void(Dialog&)> steps)
      : ModalDriver([steps = std::move(steps)](QDialog& shown) {
          auto* dialog = qobject_cast<Dialog*>(&shown);
          ASSERT_NE(dialog, nullptr)
              << "unexpected modal dialog \"" << shown.windowTitle().toStdString() << '"';
          if (steps) steps(*dialog);
        }) {}
};

}  // namespace ramiflor::test
