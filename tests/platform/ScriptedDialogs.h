#pragma once
// A dialog script for the window tests: every fault of the script (a question nothing was
// scripted for, an answer that was never used) fails the running test.
//
//   test::ScriptedDialogs dialogs;
//   dialogs.Yes();
//   ... close the window ...
//   EXPECT_EQ(dialogs.Texts(platform::DialogKind::YesNoCancel), QStringList{"Save changes to x?"});

#include <gtest/gtest.h>

#include "platform/Dialogs.h"

namespace ramiflor::test {

class ScriptedDialogs : public platform::DialogScript {
 public:
  ScriptedDialogs()
      : DialogScript([](const QString& fault) { ADD_FAILURE() << fault.toStdString(); }) {}
};

}  // namespace ramiflor::test
