#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <memory>

#include "documents/MDIEdit.h"
#include "documents/ProgramEditor.h"
#include "platform/Help.h"
#include "platform/Registry.h"
#include "platform/ScriptedDialogs.h"
#include "shell/LSystemTypes.h"
#include "shell/MDIFrame.h"
#include "support/TestSupport.h"

namespace ramiflor {
namespace {

using platform::DialogKind;

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::ScratchFolder() + "/frame-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    QDir().mkpath(folder_);
    originalKey_ = ApplicationKey();
    SetApplicationKey("\\Software\\RamiflorTests\\Frame\\");
    platform::TRegistry().DeleteKey(ApplicationKey());
  }
  void TearDown() override { SetApplicationKey(originalKey_); }
  QString Write(const QString& name, const QByteArray& bytes = "A {\nDirs 4\nAxiom F\n}\n") {
    QFile f(folder_ + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  static QStringList MenuTitles(QMainWindow& w) {
    QStringList titles;
    for (QAction* a : w.menuBar()->actions()) titles << a->text();
    return titles;
  }
  static QStringList Captions(TFrameForm& frame) {
    QStringList c;
    for (TEditForm* f : frame.EditForms()) c << f->windowTitle();
    return c;
  }
  QString folder_;
  QString originalKey_;
};

TEST_F(FrameTest, DocumentMenusStandInPlaceOfTheFramesFileMenu) {
  TFrameForm frame;
  EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&Settings", "&Window", "&Help"}));
  TEditForm* form = frame.OpenFile(Write("a.lin"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(frame.ActiveEditForm(), form);
  EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&Edit", "&Settings", "&Window", "&Help"}));
  EXPECT_EQ(frame.menuBar()->actions()[0]->menu(), form->File1);
  form->ApproveClose();
  frame.MdiArea()->closeAllSubWindows();
  QApplication::processEvents();
  EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&Settings", "&Window", "&Help"}));
  EXPECT_FALSE(frame.ColorMap1->menuAction()->isVisible());
}

TEST_F(FrameTest, CommandLineNamesEndingInLinKeepTheirCase) {
  Write("First.lin");
  Write("Second.LIN");
  Write("My Docs.lin");
  Write("x.l y.lin");
  const struct {
    QStringList parameters;
    QStringList captions;
  } cases[] = {
      {{}, {}},
      {{folder_ + "/First.lin", folder_ + "/Second.LIN"}, {"First.lin", "Second.LIN"}},
      {{folder_ + "/My", "Docs.lin"}, {"My Docs.lin"}},  // a path with a blank, rejoined
      {{folder_ + "/x.l", "y.lin"}, {"x.l y.lin"}},
      {{folder_ + "/x.l"}, {}},
  };
  for (const auto& c : cases) {
    TFrameForm frame;
    frame.OpenCommandLine(c.parameters);
    EXPECT_EQ(Captions(frame), c.captions) << c.parameters.join(' ').toStdString();
    for (TEditForm* f : frame.EditForms()) f->ApproveClose();
  }
}

TEST_F(FrameTest, ACommandLineNameThatCannotBeReadStopsTheRest) {
  test::ScriptedDialogs dialogs;
  TFrameForm frame;
  frame.OpenCommandLine({folder_ + "/missing.lin", Write("later.lin")});
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(frame.EditForms().isEmpty());  // the failed window went, the later name never came
  EXPECT_EQ(dialogs.Texts(DialogKind::Error).size(), 1);
}

TEST_F(FrameTest, OpenStartsAtTheRememberedFileAndRemembersTheChosenOne) {
  TFrameForm frame;
  {
    test::ScriptedDialogs dialogs;
    dialogs.CancelFile();
    frame.Open1Click();  // nothing stored: no preset
    EXPECT_EQ(dialogs.Shown()[0].file.fileName, "");
    EXPECT_TRUE(frame.EditForms().isEmpty());
    EXPECT_FALSE(platform::TRegistry().KeyExists(ApplicationKey()));
  }
  const QString ls = Write("tree.ls", "# no braces\n5\n");
  {
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(ApplicationKey(), true));
    registry.WriteString(DataPathValue, ls);
  }
  const QString lin = Write("b.lin");
  test::ScriptedDialogs dialogs;
  dialogs.ChooseFile(lin, 1);
  frame.Open1Click();
  EXPECT_EQ(dialogs.Shown()[0].file.fileName, ls);
  EXPECT_EQ(dialogs.Shown()[0].file.filterIndex, 3);
  EXPECT_EQ(Captions(frame), QStringList{"b.lin"});
  platform::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(ApplicationKey(), false));
  EXPECT_EQ(registry.ReadString(DataPathValue), lin);
  for (TEditForm* f : frame.EditForms()) f->ApproveClose();
}

TEST_F(FrameTest, ClosingAsksEveryDocumentAndTheFirstRefusalKeepsThemAll) {
  auto frame = std::make_unique<TFrameForm>();
  TEditForm* a = frame->OpenFile(Write("a.lin"));
  TEditForm* b = frame->OpenFile(Write("b.lin"));
  a->SetDocumentChanged(true);
  b->SetDocumentChanged(true);
  {
    test::ScriptedDialogs dialogs;
    dialogs.No().Cancel();
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(dialogs.Texts(DialogKind::YesNoCancel),
              (QStringList{"Save changes to a.lin?", "Save changes to b.lin?"}));
  }
  EXPECT_EQ(frame->EditForms().size(), 2);
  frame->UseAssistant1->setChecked(false);
  frame->resize(700, 500);
  {
    test::ScriptedDialogs dialogs;
    dialogs.No().No();
    EXPECT_TRUE(frame->close());
  }
  // Placement and options are kept for the next start.
  platform::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(ApplicationSubKey(SettingsKey), false));
  EXPECT_EQ(registry.ReadBool(UseAssistantValue), false);
  EXPECT_EQ(registry.ReadBool(UseDefaultColorsValue), true);
  ASSERT_TRUE(registry.OpenKey(ApplicationSubKey(FrameKey), false));
  EXPECT_EQ(registry.ReadInteger(WidthValue), 700);
  TFrameForm next;
  EXPECT_FALSE(next.UseAssistant1->isChecked());
  EXPECT_EQ(next.width(), 700);
}

TEST_F(FrameTest, OptionsOfTheWrongTypeAreReportedAndTheRestStaysChecked) {
  {
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(ApplicationSubKey(SettingsKey), true));
    registry.WriteString(UseAssistantValue, "yes please");
    registry.WriteBool(UseDefaultColorsValue, false);
  }
  test::ScriptedDialogs dialogs;
  TFrameForm frame;
  EXPECT_TRUE(frame.UseAssistant1->isChecked());
  EXPECT_TRUE(frame.UseDefaultColors1->isChecked());  // the read stopped before it
  EXPECT_EQ(dialogs.Texts(DialogKind::Error), QStringList{"Invalid data type for 'UseAssistant'"});
}

TEST_F(FrameTest, WindowMenuTileCascadeAndColorMaps) {
  TFrameForm frame;
  frame.resize(800, 600);
  frame.show();
  frame.OpenFile(Write("a.lin"));
  frame.OpenFile(Write("b.lin"));
  emit frame.Window1->aboutToShow();
  QStringList items;
  for (QAction* a : frame.Window1->actions())
    if (!a->isSeparator()) items << a->text();
  EXPECT_EQ(items, (QStringList{"&Tile", "&Cascade", "&Arrange icons", "&1 a.lin", "&2 b.lin"}));
  EXPECT_TRUE(frame.Window1->actions().last()->isChecked());
  frame.Tile1Click();
  const auto windows = frame.MdiArea()->subWindowList();
  EXPECT_NE(windows[0]->geometry().topLeft(), windows[1]->geometry().topLeft());
  EXPECT_FALSE(windows[0]->geometry().intersects(windows[1]->geometry()));
  frame.Cascade1Click();
  EXPECT_TRUE(windows[0]->geometry().intersects(windows[1]->geometry()));
  test::ScriptedDialogs dialogs;
  frame.UseColorMapFile1Click();
  EXPECT_EQ(dialogs.Texts(DialogKind::Message), QStringList{"Color Maps not yet implemented"});
  platform::ScopedHelpRecorder help;
  frame.HelpTopics1Click();
  EXPECT_EQ(help.Requests(), std::vector<int>{platform::ScopedHelpRecorder::kContents});
  for (TEditForm* f : frame.EditForms()) f->ApproveClose();
}

TEST_F(FrameTest, AccessKeysOpenTheMergedMenusFromTheEditor) {
  TFrameForm frame;
  frame.show();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  TEditForm* form = frame.OpenFile(Write("a.lin"));
  form->Editor->setFocus();
  const QString before = form->Editor->toPlainText();
  bool shown = false;
  QObject::connect(frame.Window1, &QMenu::aboutToShow, [&] {
    shown = true;
    QMetaObject::invokeMethod(frame.Window1, &QMenu::close, Qt::QueuedConnection);
  });
  QTest::keyClick(form->Editor, Qt::Key_W, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_TRUE(shown);
  EXPECT_EQ(form->Editor->toPlainText(), before);  // the key typed nothing
  form->ApproveClose();
}

TEST_F(FrameTest, NewDocumentWithoutTheAssistantHasNoLSystem) {
  TFrameForm frame;
  frame.UseAssistant1->setChecked(false);
  frame.New1Click();
  ASSERT_EQ(frame.EditForms().size(), 1);
  TEditForm* form = frame.EditForms()[0];
  EXPECT_EQ(form->windowTitle(), "Untitled.lin");
  EXPECT_TRUE(form->Blocks().empty());
  form->ApproveClose();
}

}  // namespace
}  // namespace ramiflor
