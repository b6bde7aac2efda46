// Placement and stacking as a real window manager does them: window managers frame, place
// and stack windows in ways the offscreen platform does not imitate. These tests start an
// X server (Xvfb) with a window manager (openbox) on a free display and run the probes below
// in a child process of this test program on the xcb platform. Without Xvfb, openbox or
// xprop they are skipped.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <memory>
#include <ostream>

#include "documents/MDIEdit.h"
#include "platform/Registry.h"
#include "render/FrmTurtle.h"
#include "settings/LSystemTypes.h"
#include "shell/MDIFrame.h"
#include "support/ChildProbe.h"
#include "support/ScopedSettings.h"
#include "support/TestSupport.h"

inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}

namespace ramiflor {
namespace {

// ---- The X server and its window manager --------------------------------------------------------

class WindowManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString openbox = QStandardPaths::findExecutable("openbox");
    const QString xprop = QStandardPaths::findExecutable("xprop");
    if (xvfb.isEmpty() || openbox.isEmpty() || xprop.isEmpty()) {
      gSkipReason = "Xvfb, openbox and xprop are needed (scripts/install-deps installs them)";
      return;
    }
    // Xvfb picks a free display itself and tells its number: no race with other servers.
    gServer = new QProcess;
    gServer->setProcessChannelMode(QProcess::SeparateChannels);
    gServer->setStandardErrorFile(QProcess::nullDevice());
    gServer->start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    QDeadlineTimer deadline(15000);
    QByteArray number;
    while (!number.endsWith('\n') && !deadline.hasExpired() &&
           gServer->state() != QProcess::NotRunning) {
      gServer->waitForReadyRead(100);
      number += gServer->readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
      gSkipReason = "Xvfb did not start";
      return;
    }
    gDisplay = ":" + QString::fromLatin1(number.trimmed());
    gWindowManager = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", gDisplay);
    gWindowManager->setProcessEnvironment(env);
    gWindowManager->start(openbox, {"--sm-disable"});
    // Windows mapped before the window manager has taken over the screen get no frame.
    const auto managed = [&] {
      QProcess query;
      query.setProcessEnvironment(env);
      query.start(xprop, {"-root", "_NET_SUPPORTING_WM_CHECK"});
      query.waitForFinished(5000);
      return query.readAllStandardOutput().contains("window id #");
    };
    deadline.setRemainingTime(15000);
    while (!managed() && !deadline.hasExpired() && gWindowManager->state() != QProcess::NotRunning)
      QThread::msleep(50);
    if (!managed()) gSkipReason = "openbox did not take over the screen " + gDisplay;
  }

  static void TearDownTestSuite() {
    for (QProcess** p : {&gWindowManager, &gServer}) {
      if (!*p) continue;
      (*p)->terminate();
      if (!(*p)->waitForFinished(5000)) {
        (*p)->kill();
        (*p)->waitForFinished(5000);
      }
      delete *p;
      *p = nullptr;
    }
    gDisplay.clear();
  }

  void SetUp() override {
    if (!gSkipReason.isEmpty()) GTEST_SKIP() << gSkipReason.toStdString();
  }

  // Runs one probe of this program on the X server and reports its output when it fails.
  static void RunProbe(const QString& probe) {
    QProcessEnvironment env;
    env.insert("DISPLAY", gDisplay);
    env.insert("QT_QPA_PLATFORM", "xcb");
    test::RunProbe("WindowManagerProbe", probe, env);
  }

  static inline QProcess* gServer = nullptr;
  static inline QProcess* gWindowManager = nullptr;
  static inline QString gDisplay;
  static inline QString gSkipReason;
};

TEST_F(WindowManagerTest, FrameComesBackWhereItWasAfterTenRestarts) {
  RunProbe("FrameComesBackWhereItWasAfterTenRestarts");
}

TEST_F(WindowManagerTest, APlacementOffTheScreenComesBackOnIt) {
  RunProbe("APlacementOffTheScreenComesBackOnIt");
}

TEST_F(WindowManagerTest, TurtleWindowsStayAboveTheFrameButNotAboveOtherWindows) {
  RunProbe("TurtleWindowsStayAboveTheFrameButNotAboveOtherWindows");
}

TEST_F(WindowManagerTest, EveryLabelAndButtonIsTallEnoughForItsText) {
  RunProbe("EveryLabelAndButtonIsTallEnoughForItsText");
}

// ---- The probes: run only on the X server above ---------------------------------------------

class WindowManagerProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run by WindowManagerTest only";
  }

  static void StoreFramePlacement(int left, int top, int width, int height) {
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(ApplicationSubKey(FrameKey), true));
    registry.WriteInteger(ScreenHeightValue, QGuiApplication::primaryScreen()->size().height());
    registry.WriteInteger(LeftValue, left);
    registry.WriteInteger(TopValue, top);
    registry.WriteInteger(WidthValue, width);
    registry.WriteInteger(HeightValue, height);
  }
  // Shown, and framed by the window manager.
  static void ShowFramed(QWidget& w) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.frameGeometry() != w.geometry(); }, 10000))
        << "no window manager put a frame around the window";
  }
  // The client windows from bottom to top, as the window manager stacks them.
  static QList<WId> Stacking() {
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished(10000);
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    QList<WId> ids;
    for (QString id : text.mid(text.indexOf('#') + 1).split(',', Qt::SkipEmptyParts))
      ids << id.trimmed().toULongLong(nullptr, 16);
    return ids;
  }
  static bool Above(const QWidget& upper, const QWidget& lower) {
    const QList<WId> ids = Stacking();
    return ids.indexOf(upper.winId()) > ids.indexOf(lower.winId()) &&
           ids.indexOf(lower.winId()) >= 0;
  }
  // The frame shown with the examples open, and a turtle window of that document shown.
  static void OpenWithTurtle(TFrameForm& frame, TEditForm*& form, TTurtleForm*& turtle) {
    frame.UseAssistant1->setChecked(false);
    ShowFramed(frame);
    form = frame.OpenFile(RAMIFLOR_EXAMPLES_DIR "/classics.lin");
    ASSERT_NE(form, nullptr);
    turtle = new TTurtleForm(form);
    turtle->SetTitle("Probe turtle");
    ShowFramed(*turtle);
  }
  static void BringToFront(QWidget& w) {
    w.raise();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }

  test::ScopedSettings settings_;
};

TEST_F(WindowManagerProbe, DISABLED_FrameComesBackWhereItWasAfterTenRestarts) {
  const QRect placed(100, 80, 700, 500);  // the frame's outer position, its inner size
  StoreFramePlacement(placed.x(), placed.y(), placed.width(), placed.height());
  bool closedMaximized = false;
  for (int start = 1; start <= 10; ++start) {
    auto frame = std::make_unique<TFrameForm>();
    ShowFramed(*frame);
    const auto where = [&] { return QRect(frame->pos(), frame->size()); };
    if (closedMaximized) {
      // It comes back maximized, and un-maximizing gives the normal placement kept under it.
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return frame->isMaximized() && frame->width() > placed.width(); }, 5000))
          << "start " << start;
      frame->showNormal();
    }
    (void)QTest::qWaitFor([&] { return where() == placed; }, 3000);
    ASSERT_EQ(where(), placed) << "start " << start;
    closedMaximized = start % 3 == 0;  // closed maximized now and then
    if (closedMaximized) {
      frame->showMaximized();
      ASSERT_TRUE(QTest::qWaitFor([&] { return frame->width() > placed.width(); }, 5000));
    }
    ASSERT_TRUE(frame->close());
  }
}

TEST_F(WindowManagerProbe, DISABLED_APlacementOffTheScreenComesBackOnIt) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint stored[] = {{5000, 300},  {-5000, 300}, {300, 5000},
                           {300, -5000}, {5000, 5000}, {-5000, -5000}};
  for (const QPoint& p : stored) {
    StoreFramePlacement(p.x(), p.y(), 700, 500);
    TFrameForm frame;
    ShowFramed(frame);
    // The title bar, by which the user moves the window, is wholly on the screen; the
    // borders may hang over by their own width (the store knows the inner size only).
    const QRect outer = frame.frameGeometry();
    const QRect titleBar(outer.topLeft(),
                         QSize(outer.width() - 4, frame.geometry().top() - outer.top()));
    EXPECT_TRUE(screen.contains(titleBar))
        << "stored at " << p.x() << ", " << p.y() << ": title bar at " << titleBar.x() << ", "
        << titleBar.y();
    EXPECT_GE(screen.intersected(outer).height(), outer.height() - 32);
    frame.close();
  }
}

TEST_F(WindowManagerProbe, DISABLED_TurtleWindowsStayAboveTheFrameButNotAboveOtherWindows) {
  TFrameForm frame;
  TEditForm* form = nullptr;
  TTurtleForm* turtle = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenWithTurtle(frame, form, turtle));
  QWidget other;  // stands for another program's window: nobody owns it
  other.setWindowTitle("Other");
  other.resize(300, 200);
  ShowFramed(other);

  BringToFront(frame);
  (void)QTest::qWaitFor([&] { return Above(*turtle, frame); }, 3000);
  EXPECT_TRUE(Above(*turtle, frame)) << "the frame came up over its turtle window";
  EXPECT_TRUE(Above(frame, other));

  BringToFront(other);
  (void)QTest::qWaitFor([&] { return Above(other, *turtle); }, 3000);
  EXPECT_TRUE(Above(other, *turtle)) << "the turtle window stays above every window";
  form->ApproveClose();
}

// On a real display the fonts are only known once the windows are shown, after the controls
// were first placed: nothing may stay at the height it had before.
TEST_F(WindowManagerProbe, DISABLED_EveryLabelAndButtonIsTallEnoughForItsText) {
  TFrameForm frame;
  TEditForm* form = nullptr;
  TTurtleForm* turtle = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenWithTurtle(frame, form, turtle));
  QTest::qWait(200);
  for (QWidget* window : {static_cast<QWidget*>(form), static_cast<QWidget*>(turtle)}) {
    int checked = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (w->window() != window->window() || !w->isVisible() ||
          (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)))
        continue;
      const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                    : qobject_cast<QAbstractButton*>(w)->text();
      if (text.isEmpty()) continue;
      ++checked;
      EXPECT_GE(w->height(), w->fontMetrics().height())
          << window->metaObject()->className() << ": \"" << text.toStdString() << "\" is "
          << w->height() << " pixels high";
      // And it is not cut off by the window's edge.
      const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
      EXPECT_TRUE(window->rect().contains(inWindow))
          << window->metaObject()->className() << ": \"" << text.toStdString() << "\"";
    }
    EXPECT_GE(checked, 2) << window->metaObject()->className();
  }
  form->ApproveClose();
}

}  // namespace
}  // namespace ramiflor
