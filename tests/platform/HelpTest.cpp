#include <gtest/gtest.h>

#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/Help.h"
#include "platform/Screen.h"

namespace ramiflor::platform {
namespace {

QString ReadResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Every help page compiled into the program, by file name.
QStringList HelpPages() {
  InitHelpResources();
  QStringList pages;
  QDirIterator it(QStringLiteral(":/help"), {QStringLiteral("*.html")}, QDir::Files);
  while (it.hasNext()) pages << QFileInfo(it.next()).fileName();
  pages.sort();
  return pages;
}

// The targets of the links on a page, without their #fragments.
QStringList Links(const QString& html) {
  QStringList links;
  static const QRegularExpression href(QStringLiteral("href=\"([^\"#]*)[^\"]*\""));
  for (auto it = href.globalMatch(html); it.hasNext();) links << it.next().captured(1);
  return links;
}

// A window with contexts on some controls:
//   window (3) > group (0) > name (0), list (17);  window > panel (54) > number (0)
struct ContextTree {
  QWidget window;
  QWidget* group = new QWidget(&window);
  QLineEdit* name = new QLineEdit(group);
  QLineEdit* list = new QLineEdit(group);
  QWidget* panel = new QWidget(&window);
  QLineEdit* number = new QLineEdit(panel);

  ContextTree() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(group);
    layout->addWidget(panel);
    new QVBoxLayout(group);
    group->layout()->addWidget(name);
    group->layout()->addWidget(list);
    new QVBoxLayout(panel);
    panel->layout()->addWidget(number);
    SetHelpContext(&window, 3);
    SetHelpContext(list, 17);
    SetHelpContext(panel, 54);
  }
};

TEST(HelpContext, IsTheControlsOwnOrItsNearestEnclosingWidgets) {
  ContextTree tree;
  const struct {
    const char* what;
    QWidget* widget;
    int own;
    int effective;
  } cases[] = {
      {"window", &tree.window, 3, 3}, {"list", tree.list, 17, 17},   {"name", tree.name, 0, 3},
      {"group", tree.group, 0, 3},    {"panel", tree.panel, 54, 54}, {"number", tree.number, 0, 54},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HelpContext(c.widget), c.own) << c.what;
    EXPECT_EQ(HelpContextFor(c.widget), c.effective) << c.what;
  }

  // A dialog opened from the window is a window of its own: no topic of the window's.
  QWidget dialog(&tree.window, Qt::Dialog);
  auto* inDialog = new QLineEdit(&dialog);
  EXPECT_EQ(HelpContextFor(inDialog), 0);
  SetHelpContext(&dialog, 76);
  EXPECT_EQ(HelpContextFor(inDialog), 76);

  QWidget orphan;
  EXPECT_EQ(HelpContextFor(&orphan), 0);
  EXPECT_EQ(HelpContextFor(nullptr), 0);

  SetHelpContext(tree.panel, 0);  // removes it: the number box falls back to the window's
  EXPECT_EQ(HelpContext(tree.panel), 0);
  EXPECT_EQ(HelpContextFor(tree.number), 3);
}

TEST(HelpKey, F1AsksForTheTopicOfTheFocusedControl) {
  InstallHelpHandler();
  InstallHelpHandler();  // a second install must not answer F1 twice
  ContextTree tree;
  tree.window.show();
  tree.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tree.window));

  const struct {
    const char* what;
    QWidget* focus;
    int topic;
  } cases[] = {
      {"own context", tree.list, 17},
      {"group without one: the window's", tree.name, 3},
      {"the panel's", tree.number, 54},
  };
  for (const auto& c : cases) {
    c.focus->setFocus();
    ScopedHelpRecorder help;
    QTest::keyClick(c.focus, Qt::Key_F1);
    EXPECT_EQ(help.Requests(), std::vector<int>{c.topic}) << c.what;
  }

  // As a real key press arrives: at the window system's window, which hands it to the control
  // that has the focus.
  tree.list->setFocus();
  ScopedHelpRecorder help;
  QTest::keyClick(tree.window.windowHandle(), Qt::Key_F1);
  EXPECT_EQ(help.Requests(), std::vector<int>{17});
}

TEST(HelpKey, F1WithoutAnyContextOpensTheContentsAndOtherKeysOpenNothing) {
  InstallHelpHandler();
  QWidget window;
  auto* edit = new QLineEdit(&window);
  window.show();
  edit->setFocus();

  ScopedHelpRecorder help;
  QTest::keyClick(edit, Qt::Key_F2);
  QTest::keyClick(edit, Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_TRUE(help.Requests().empty());
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(help.Requests(), std::vector<int>{ScopedHelpRecorder::kContents});
  EXPECT_TRUE(edit->text().isEmpty());
}

TEST(HelpPages, EveryTopicTheProgramUsesHasAPageWithATitle) {
  const QStringList pages = HelpPages();
  for (const int topic : kHelpTopics) {
    EXPECT_TRUE(HelpTopicExists(topic)) << "topic " << topic;
    const QString html = ReadResource(QStringLiteral(":/help/topic-%1.html").arg(topic));
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<title>[^<]+</title>"))))
        << "topic " << topic;
  }
  EXPECT_FALSE(HelpTopicExists(0));

  // No page for a topic that nothing uses: it could never be reached by F1.
  QSet<int> used(std::begin(kHelpTopics), std::end(kHelpTopics));
  static const QRegularExpression topicPage(QStringLiteral("^topic-(\\d+)\\.html$"));
  for (const QString& page : pages) {
    const auto match = topicPage.match(page);
    if (!match.hasMatch()) continue;
    EXPECT_TRUE(used.contains(match.captured(1).toInt())) << page.toStdString();
  }
}

TEST(HelpPages, TheContentsLinkEveryPageAndNoLinkIsBroken) {
  const QStringList pages = HelpPages();
  ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
  const QStringList contents = Links(ReadResource(QStringLiteral(":/help/index.html")));
  for (const QString& page : pages) {
    if (page == QStringLiteral("index.html")) continue;
    EXPECT_TRUE(contents.contains(page)) << page.toStdString() << " is not in the contents";
  }
  for (const QString& page : pages) {
    for (const QString& link : Links(ReadResource(QStringLiteral(":/help/") + page))) {
      if (link.startsWith(QStringLiteral("http")) || link.startsWith(QStringLiteral("mailto:")))
        continue;
      EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + link))
          << page.toStdString() << " links to " << link.toStdString();
    }
  }
}

class HelpViewerTest : public ::testing::Test {
 protected:
  void TearDown() override { delete HelpViewer(); }
};

TEST_F(HelpViewerTest, OpensAtTheTopicsPageAndGoesToTheContentsAndBack) {
  ShowHelpTopic(24);
  THelpViewer* viewer = HelpViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_FALSE(viewer->isModal());
  QTextBrowser* browser = viewer->Browser();
  EXPECT_EQ(browser->source(), HelpTopicUrl(24));
  EXPECT_EQ(browser->documentTitle(), QStringLiteral("Run Turtle"));

  QPushButton* back = nullptr;
  QPushButton* contents = nullptr;
  for (auto* button : viewer->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("&Back")) back = button;
    if (button->text() == QStringLiteral("&Contents")) contents = button;
  }
  ASSERT_NE(back, nullptr);
  ASSERT_NE(contents, nullptr);
  EXPECT_FALSE(back->isEnabled());
  QTest::mouseClick(contents, Qt::LeftButton);
  EXPECT_EQ(browser->source(), HelpContentsUrl());
  EXPECT_FALSE(browser->toPlainText().isEmpty());
  ASSERT_TRUE(back->isEnabled());
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(browser->source(), HelpTopicUrl(24));

  // The same window serves the next request.
  ShowHelpTopic(999);  // no such topic: the contents
  EXPECT_EQ(HelpViewer(), viewer);
  EXPECT_EQ(browser->source(), HelpContentsUrl());
  ShowHelpContents();
  EXPECT_EQ(browser->source(), HelpContentsUrl());
}

TEST_F(HelpViewerTest, BelongsToAnOpenModalDialogSoItCanBeUsed) {
  QDialog dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

  ShowHelpTopic(76);
  THelpViewer* viewer = HelpViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  ASSERT_NE(viewer->windowHandle(), nullptr);
  EXPECT_EQ(viewer->windowHandle()->transientParent(), dialog.windowHandle());

  dialog.hide();
  ShowHelpTopic(3);  // no dialog open any more: a window of its own again
  viewer = HelpViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->parentWidget(), nullptr);
  EXPECT_EQ(viewer->Browser()->source(), HelpTopicUrl(3));
}

// The viewer opens wholly on the screen, with room for the title bar a window manager puts
// above it: smaller than it likes to be on a small screen, as it likes on a large one.
TEST_F(HelpViewerTest, OpensWhollyOnTheScreen) {
  const int titleBar = 30;
  for (const QSize screen : {QSize(512, 300), QSize(1024, 600), QSize(1920, 1080)}) {
    ScopedScreenSize size(screen.width(), screen.height());
    ShowHelpContents();
    THelpViewer* viewer = HelpViewer();
    ASSERT_NE(viewer, nullptr);
    const QRect outer(viewer->pos(), viewer->size() + QSize(0, titleBar));
    EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(outer))
        << screen.width() << " x " << screen.height() << ": " << outer.x() << ", " << outer.y()
        << ", " << outer.width() << " x " << outer.height();
    if (screen.height() > 600) {
      EXPECT_EQ(viewer->size(), QSize(560, 480));
    }
    delete viewer;
  }
}

}  // namespace
}  // namespace ramiflor::platform
