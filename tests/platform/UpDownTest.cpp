#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "platform/UpDown.h"

namespace ramiflor::platform {
namespace {

// The iterations box of the editor window: an edit of two characters with its spinner,
// range 1 to 99, position 1.
class UpDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QHBoxLayout(&FWindow);
    FEdit = new QLineEdit(QStringLiteral("1"), &FWindow);
    FEdit->setMaxLength(2);
    FUpDown = new TUpDown(&FWindow);
    layout->addWidget(FEdit);
    layout->addWidget(FUpDown);
    FUpDown->SetRange(1, 99);
    FUpDown->SetPosition(1);
    FUpDown->SetAssociate(FEdit);
    FSpy = std::make_unique<QSignalSpy>(FUpDown, &TUpDown::PositionChanged);
  }

  QList<int> Signalled() const {
    QList<int> positions;
    for (const auto& args : *FSpy) positions << args.at(0).toInt();
    return positions;
  }
  void ClickUp() { QTest::mouseClick(FUpDown->UpButton(), Qt::LeftButton); }
  void ClickDown() { QTest::mouseClick(FUpDown->DownButton(), Qt::LeftButton); }

  QWidget FWindow;
  QLineEdit* FEdit = nullptr;
  TUpDown* FUpDown = nullptr;
  std::unique_ptr<QSignalSpy> FSpy;
};

TEST_F(UpDownTest, ArrowsAndKeysMoveWithinTheRangeAndWriteTheEdit) {
  EXPECT_EQ(FEdit->text(), QStringLiteral("1"));
  ClickUp();
  ClickUp();
  EXPECT_EQ(FUpDown->Position(), 3);
  EXPECT_EQ(FEdit->text(), QStringLiteral("3"));
  QTest::keyClick(FEdit, Qt::Key_Down);
  EXPECT_EQ(FEdit->text(), QStringLiteral("2"));
  QTest::keyClick(FEdit, Qt::Key_Up);
  QTest::keyClick(FEdit, Qt::Key_Up);
  EXPECT_EQ(FEdit->text(), QStringLiteral("4"));
  EXPECT_EQ(Signalled(), (QList<int>{2, 3, 2, 3, 4}));

  // No wrap-around at either end.
  FUpDown->SetPosition(1);
  FSpy->clear();
  ClickDown();
  QTest::keyClick(FEdit, Qt::Key_Down);
  EXPECT_EQ(FEdit->text(), QStringLiteral("1"));
  FUpDown->SetPosition(99);
  ClickUp();
  QTest::keyClick(FEdit, Qt::Key_Up);
  EXPECT_EQ(FUpDown->Position(), 99);
  EXPECT_EQ(FEdit->text(), QStringLiteral("99"));
  EXPECT_EQ(Signalled(), QList<int>{99});
}

TEST_F(UpDownTest, SettingThePositionClampsAndWritesOnlyOnAChange) {
  struct Case {
    int set;
    int position;
  };
  for (const Case c : {Case{5, 5}, Case{150, 99}, Case{0, 1}, Case{-3, 1}, Case{42, 42}}) {
    FUpDown->SetPosition(c.set);
    EXPECT_EQ(FUpDown->Position(), c.position) << c.set;
    EXPECT_EQ(FEdit->text(), QString::number(c.position)) << c.set;
  }
  EXPECT_EQ(Signalled(), (QList<int>{5, 99, 1, 42}));

  // The same position again leaves whatever the user typed; a new one rewrites it as plain
  // digits (a leading blank or zero disappears).
  FUpDown->SetPosition(9);
  FEdit->setText(QStringLiteral(" 9"));
  FUpDown->SetPosition(9);
  EXPECT_EQ(FEdit->text(), QStringLiteral(" 9"));
  FEdit->setText(QStringLiteral("07"));
  FUpDown->SetPosition(7);
  EXPECT_EQ(FEdit->text(), QStringLiteral("7"));

  // A narrower range pulls the position into it.
  FUpDown->SetRange(3, 50);
  EXPECT_EQ(FUpDown->Position(), 7);
  FUpDown->SetMax(5);
  EXPECT_EQ(FUpDown->Position(), 5);
  EXPECT_EQ(FEdit->text(), QStringLiteral("5"));
}

// The user may type a number and click an arrow at once: the arrow goes on from the
// number shown when it is one within the range, otherwise from the position.
TEST_F(UpDownTest, ArrowsGoOnFromATypedNumberInRange) {
  struct Case {
    const char* typed;
    int position;
    bool up;
    const char* shown;
  };
  const Case cases[] = {
      {"7", 1, true, "8"}, {" 7", 1, false, "6"},  {"abc", 3, true, "4"}, {"", 3, false, "2"},
      {"0", 5, true, "6"}, {"98", 99, true, "99"}, {"99", 1, true, "99"},
  };
  for (const auto& c : cases) {
    FUpDown->SetPosition(c.position);
    FEdit->setText(QString::fromLatin1(c.typed));
    c.up ? ClickUp() : ClickDown();
    EXPECT_EQ(FEdit->text(), QString::fromLatin1(c.shown)) << '"' << c.typed << '"';
    EXPECT_EQ(FUpDown->Position(), FEdit->text().toInt()) << '"' << c.typed << '"';
  }
}

TEST_F(UpDownTest, ClickingAnArrowLeavesTheFocusInTheEdit) {
  FWindow.show();
  FWindow.activateWindow();
  if (!QTest::qWaitForWindowActive(&FWindow)) GTEST_SKIP() << "no active window here";
  FEdit->setFocus();
  ASSERT_TRUE(FEdit->hasFocus());
  ClickUp();
  EXPECT_TRUE(FEdit->hasFocus());
  EXPECT_EQ(FEdit->text(), QStringLiteral("2"));
}

}  // namespace
}  // namespace ramiflor::platform
