#pragma once
// The fixtures of the turtle window's tests: windows owned by a widget of the test's own, a
// settings store and the reference screen of their own, and, for the saves, a folder of the
// test's own.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "render/FrmTurtle.h"
#include "support/Pixels.h"
#include "support/ScopedSettings.h"
#include "support/ScopedWindowCheckpoints.h"
#include "support/TestSupport.h"
#include "support/WindowThread.h"

namespace ramiflor::test {

class TurtleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { owner_ = std::make_unique<QWidget>(); }
  void TearDown() override {
    owner_.reset();
    DisposeClosedWindows();
  }

  // A hidden window of the commands, not measured yet.
  TTurtleForm* Make(const std::string& commands, int directions, const QString& title = "Koch(3)") {
    auto* form = new TTurtleForm(owner_.get());
    form->SetTitle(title);
    form->SetExpandedString(commands);
    form->SetDirections(directions);
    return form;
  }

  static bool Idle(TTurtleForm* form, std::uint64_t drawings = 1) {
    return form->DrawingsStarted() >= drawings && !form->PassRunning();
  }
  // Measures, shows, and waits until the first drawing is done.
  TTurtleForm* Shown(const std::string& commands, int directions,
                     const QString& title = "Koch(3)") {
    TTurtleForm* form = Make(commands, directions, title);
    EXPECT_TRUE(form->SizeDrawing());
    form->show();
    EXPECT_TRUE(WaitFor([&] { return Idle(form); }));
    return form;
  }

  ScopedSettings settings_{1024, 768};
  std::unique_ptr<QWidget> owner_;
};

// A fixture of the turtle window's tests with a fresh folder for the pictures a save writes.
template <class Fixture>
class SaveTest : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    folder_ = FreshTestFolder();
  }
  QString Path(const QString& name) const { return folder_ + QDir::separator() + name; }
  QString folder_;
};

}  // namespace ramiflor::test
