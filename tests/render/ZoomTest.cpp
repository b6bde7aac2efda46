// The turtle window's view: zoom, pan, fit, a new size, and what Save and Copy take from it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "pictures/PictureSurface.h"
#include "pictures/PictureWriters.h"
#include "render/FrmTurtle.h"
#include "render/TurtleWindowTest.h"
#include "support/ChildProbe.h"
#include "support/PdfReadBack.h"
#include "support/ScopedWindowCheckpoints.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "support/WindowThread.h"

namespace ramiflor {
namespace {

// A square with a tail and a branch: not symmetric, so a wrong centre shows.
const std::string kCommands = "F+F+F+F-FF[+FF]F-F";
constexpr int kDirections = 4;

// The view a window shows: fitted, or a zoom and the path's point at the centre.
struct View {
  bool fitted = true;
  double zoom = 1, centerX = 0, centerY = 0;
};

View ViewOf(const TTurtle& turtle) {
  return {turtle.ViewFitted(), turtle.ViewZoom(), turtle.ViewCenterX(), turtle.ViewCenterY()};
}

// Draws the commands from scratch in the view onto `canvas` (a surface or an SvgCanvas).
void DrawView(TCanvas& canvas, const std::string& commands, const View& view) {
  TTurtle turtle(&canvas);
  turtle.SetNrOfDirections(static_cast<DirCount>(kDirections));
  turtle.SetCommandString(commands);
  turtle.Measure();
  if (!view.fitted) turtle.SetView(view.zoom, view.centerX, view.centerY);
  turtle.ClearCanvas();
  turtle.Draw();
}

QImage Reference(const std::string& commands, QSize size, const View& view) {
  PictureSurface surface(size.width(), size.height());
  DrawView(surface, commands, view);
  return test::ImageOf(surface).copy();
}

QSize SizeOf(const TTurtleForm* form) {
  return {form->Surface().Width(), form->Surface().Height()};
}

void Wheel(QWidget* widget, QPointF at, int angle, Qt::KeyboardModifiers modifiers) {
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

void Mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

class ZoomTest : public test::TurtleWindowTest {
 protected:
  static bool Idle(TTurtleForm* form, std::uint64_t drawings) {
    return form->DrawingsStarted() >= drawings && !form->PassRunning() && form->PictureWhole();
  }
  TTurtleForm* Shown(const std::string& commands = kCommands) {
    TTurtleForm* form = Make(commands, kDirections);
    EXPECT_TRUE(form->SizeDrawing());
    form->show();
    EXPECT_TRUE(test::WaitFor([&] { return Idle(form, 1); }));
    return form;
  }
  // Waits for the drawing a change of view asked for.
  static bool Redrawn(TTurtleForm* form, std::uint64_t before) {
    return test::WaitFor([&] { return Idle(form, before + 1); });
  }
  // The window shows exactly what a fresh turtle draws from the string in the same view.
  static void ExpectDrawnAfresh(TTurtleForm* form, const std::string& commands = kCommands) {
    EXPECT_EQ(test::ImageOf(form->Surface()),
              Reference(commands, SizeOf(form), ViewOf(*form->Turtle())));
  }
};

TEST_F(ZoomTest, TheWheelZoomsAboutThePointerANotchAQuarterAtATime) {
  TTurtleForm* form = Shown();
  TTurtle& turtle = *form->Turtle();
  const double extents[] = {turtle.MinX(), turtle.MaxX(), turtle.MinY(), turtle.MaxY()};
  const QImage fitted = test::ImageOf(form->Surface()).copy();
  const struct {
    int angle;
    Qt::KeyboardModifiers modifiers;
    QPointF at;
    double zoom;  // afterwards
    const char* title;
  } cases[] = {
      {120, Qt::NoModifier, {100, 80}, 1.25, "Koch(3) - 125 %"},
      {240, Qt::ControlModifier, {300.5, 40}, 1.25 * 1.25 * 1.25, "Koch(3) - 195 %"},
      {-120, Qt::NoModifier, {20, 200}, 1.25 * 1.25, "Koch(3) - 156 %"},
  };
  for (const auto& c : cases) {
    const double x = turtle.StepX(c.at.x()), y = turtle.StepY(c.at.y());
    const std::uint64_t before = form->DrawingsStarted();
    Wheel(form->TurtleImage, c.at, c.angle, c.modifiers);
    ASSERT_TRUE(Redrawn(form, before)) << c.angle;
    EXPECT_DOUBLE_EQ(form->Zoom(), c.zoom);
    EXPECT_FALSE(form->ViewFitted());
    EXPECT_EQ(form->windowTitle(), c.title);
    // The point under the pointer stays there.
    EXPECT_NEAR(turtle.PixelX(x), c.at.x(), 1e-6) << c.angle;
    EXPECT_NEAR(turtle.PixelY(y), c.at.y(), 1e-6) << c.angle;
    ExpectDrawnAfresh(form);
    EXPECT_EQ(turtle.LinesDrawn(), 10) << "every line of the string, drawn again";
    EXPECT_NE(test::ImageOf(form->Surface()), fitted);
  }
  const double after[] = {turtle.MinX(), turtle.MaxX(), turtle.MinY(), turtle.MaxY()};
  EXPECT_TRUE(std::equal(std::begin(extents), std::end(extents), std::begin(after)))
      << "the measured extents stay";
}

TEST_F(ZoomTest, KeysZoomAboutTheCentreAndZeroOrADoubleClickFitsPixelForPixel) {
  TTurtleForm* form = Shown();
  const QImage fitted = test::ImageOf(form->Surface()).copy();
  TTurtle& turtle = *form->Turtle();
  const QPointF centre(SizeOf(form).width() / 2.0, SizeOf(form).height() / 2.0);
  const double cx = turtle.StepX(centre.x()), cy = turtle.StepY(centre.y());
  const std::function<void()> fits[] = {
      [&] { QTest::keyClick(form, Qt::Key_0); },
      [&] {
        Mouse(form->TurtleImage, QEvent::MouseButtonDblClick, {50, 50}, Qt::LeftButton);
      },
  };
  for (const auto& fit : fits) {
    std::uint64_t before = form->DrawingsStarted();
    QTest::keyClick(form, Qt::Key_Plus);
    ASSERT_TRUE(Redrawn(form, before));
    before = form->DrawingsStarted();
    QTest::keyClick(form, Qt::Key_Plus, Qt::ShiftModifier);
    ASSERT_TRUE(Redrawn(form, before));
    before = form->DrawingsStarted();
    QTest::keyClick(form, Qt::Key_Minus);
    ASSERT_TRUE(Redrawn(form, before));
    EXPECT_DOUBLE_EQ(form->Zoom(), 1.25);
    EXPECT_NEAR(turtle.ViewCenterX(), cx, 1e-9);
    EXPECT_NEAR(turtle.ViewCenterY(), cy, 1e-9);
    ExpectDrawnAfresh(form);

    before = form->DrawingsStarted();
    fit();
    ASSERT_TRUE(Redrawn(form, before));
    EXPECT_TRUE(form->ViewFitted());
    EXPECT_EQ(form->Zoom(), 1.0);
    EXPECT_EQ(form->windowTitle(), "Koch(3)");
    EXPECT_TRUE(form->TurtleImage->toolTip().isEmpty());
    EXPECT_EQ(test::ImageOf(form->Surface()), fitted);
  }
  // In the fitted view, fitting again draws nothing.
  const std::uint64_t drawings = form->DrawingsStarted();
  QTest::keyClick(form, Qt::Key_0);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->DrawingsStarted(), drawings);
}

TEST_F(ZoomTest, DraggingPansByThePixelsMovedAndAResizeKeepsZoomAndCentre) {
  TTurtleForm* form = Shown();
  TTurtle& turtle = *form->Turtle();
  std::uint64_t before = form->DrawingsStarted();
  form->ZoomAboutCentre(2);
  ASSERT_TRUE(Redrawn(form, before));

  const QPointF from(100, 100), to(130, 80);
  const double x = turtle.StepX(from.x()), y = turtle.StepY(from.y());
  before = form->DrawingsStarted();
  Mouse(form->TurtleImage, QEvent::MouseButtonPress, from, Qt::LeftButton);
  Mouse(form->TurtleImage, QEvent::MouseMove, {115, 90}, Qt::LeftButton);
  Mouse(form->TurtleImage, QEvent::MouseMove, to, Qt::LeftButton);
  Mouse(form->TurtleImage, QEvent::MouseButtonRelease, to, Qt::NoButton);
  ASSERT_TRUE(Redrawn(form, before));
  EXPECT_NEAR(turtle.PixelX(x), to.x(), 1e-6);
  EXPECT_NEAR(turtle.PixelY(y), to.y(), 1e-6);
  EXPECT_DOUBLE_EQ(form->Zoom(), 2);
  ExpectDrawnAfresh(form);
  // A move without the button pans nothing.
  const View panned = ViewOf(turtle);
  Mouse(form->TurtleImage, QEvent::MouseMove, {10, 10}, Qt::NoButton);
  EXPECT_EQ(turtle.ViewCenterX(), panned.centerX);

  before = form->DrawingsStarted();
  form->resize(form->width() + 90, form->height() + 60);
  ASSERT_TRUE(test::WaitFor(
      [&] { return SizeOf(form) == form->TurtleImage->size() && Idle(form, before + 1); }));
  EXPECT_DOUBLE_EQ(form->Zoom(), 2);
  EXPECT_EQ(turtle.ViewCenterX(), panned.centerX);
  EXPECT_EQ(turtle.ViewCenterY(), panned.centerY);
  EXPECT_EQ(form->windowTitle(), "Koch(3) - 200 %");
  // The tool tip names the view for ramiflor-cli render, to the last digit.
  const QStringList options = form->TurtleImage->toolTip().split(' ');
  ASSERT_EQ(options.size(), 4) << form->TurtleImage->toolTip().toStdString();
  EXPECT_EQ(options[0], "--zoom");
  EXPECT_EQ(options[1].toDouble(), 2);
  EXPECT_EQ(options[2], "--center");
  EXPECT_EQ(options[3].section(',', 0, 0).toDouble(), panned.centerX);
  EXPECT_EQ(options[3].section(',', 1, 1).toDouble(), panned.centerY);
  ExpectDrawnAfresh(form);
}

TEST_F(ZoomTest, AZoomDuringAPassStopsItAndDrawsTheNewView) {
  const std::string commands = [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "F+";
    return s;
  }();
  TTurtleForm* form = Make(commands, kDirections);
  ASSERT_TRUE(form->SizeDrawing());
  std::vector<std::int64_t> linesAtEnd;
  QObject::connect(form, &TTurtleForm::drawingEnded, form,
                   [&] { linesAtEnd.push_back(form->Turtle()->LinesDrawn()); });
  test::ScopedWindowCheckpoints checkpoints(
      [&](int n) {
        if (form->DrawingsStarted() == 1 && n == 20) form->ZoomAt(3, 40, 40);
      },
      64);
  form->show();
  ASSERT_TRUE(test::WaitFor([&] { return Idle(form, 2); }, 20000));
  EXPECT_EQ(form->DrawingsStarted(), 2u);
  ASSERT_EQ(linesAtEnd.size(), 2u);
  EXPECT_LT(linesAtEnd[0], 100000) << "the first pass stopped early";
  EXPECT_EQ(linesAtEnd[1], 100000);
  EXPECT_DOUBLE_EQ(form->Zoom(), 3);
  ExpectDrawnAfresh(form, commands);
}

// While a step of zoom or pan is drawn, the window goes on showing the last whole picture,
// not white paper or half a picture; when the drawing takes long it shows it growing after all.
TEST_F(ZoomTest, ANewViewShowsTheLastWholePictureWhileItIsDrawn) {
  // Many commands after the lines: the passes reach many checkpoints.
  const std::string commands = kCommands + std::string(300000, '+');
  TTurtleForm* form = Shown(commands);
  const auto shown = [&] {
    return form->TurtleImage->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  };
  const QImage fitted = test::ImageOf(form->Surface()).copy();
  ASSERT_EQ(shown(), fitted);

  int heldTurns = 0, growingTurns = 0, otherTurns = 0;
  bool slow = false;
  QImage held = fitted;
  test::ScopedWindowCheckpoints checkpoints(
      [&](int) {
        if (!form->PassRunning() || form->DrawingsStarted() < 2) return;
        const QImage now = shown();
        if (now == held) {
          ++heldTurns;
          // A drawing that takes longer than the hold: the next checkpoint ends it.
          if (slow && form->DrawingsStarted() == 3 && heldTurns == 1) QThread::msleep(300);
        } else if (now == form->TurtleImage->Growing().convertToFormat(QImage::Format_Grayscale8))
          ++growingTurns;
        else
          ++otherTurns;
      },
      4096);
  const std::uint64_t before = form->DrawingsStarted();
  form->SetViewHoldMilliseconds(60000);  // however slow the machine, the hold outlasts the pass
  form->ZoomAt(2.5, 10, 10);
  ASSERT_TRUE(Redrawn(form, before));
  EXPECT_GT(heldTurns, 10);
  EXPECT_EQ(growingTurns, 0);
  EXPECT_EQ(otherTurns, 0);
  EXPECT_EQ(shown(), test::ImageOf(form->Surface())) << "the new view once it is whole";
  EXPECT_NE(shown(), fitted);

  // A pan moves the held picture with it; after a long wait the growing one shows instead.
  heldTurns = growingTurns = 0;
  slow = true;  // the pass sleeps longer than this hold
  form->SetViewHoldMilliseconds(100);
  const QImage zoomed = test::ImageOf(form->Surface()).copy();
  held = QImage(zoomed.size(), QImage::Format_Grayscale8);
  held.fill(Qt::white);
  QPainter(&held).drawImage(30, -4, zoomed);
  form->PanBy(30, -4);
  ASSERT_TRUE(Redrawn(form, before + 1));
  EXPECT_GE(heldTurns, 1);
  EXPECT_GT(growingTurns, 0) << "after a long wait the growing picture shows";
  EXPECT_EQ(otherTurns, 0);
  EXPECT_EQ(shown(), test::ImageOf(form->Surface()));
  EXPECT_NE(shown(), zoomed);
}

// ---- Save and Copy take the view shown -------------------------------------------------------

using ZoomSaveTest = test::SaveTest<ZoomTest>;

// The save dialog's filter lists the types in the order of their indexes, PNG and SVG last.
static_assert(std::ranges::count(std::string_view(PictureSaveFilter), '|') ==
              2 * PictureSaveFilterCount - 1);
static_assert(
    std::string_view(PictureSaveFilter).ends_with("|PNG (*.png)|*.png|SVG (*.svg)|*.svg"));

TEST_F(ZoomSaveTest, PngAndSvgHoldTheViewShownUnderTheNameTheExtensionRuleGives) {
  TTurtleForm* form = Shown();
  for (const bool zoomed : {false, true}) {
    if (zoomed) {
      const std::uint64_t before = form->DrawingsStarted();
      form->ZoomAt(2.5, 60, 70);
      ASSERT_TRUE(Redrawn(form, before));
    }
    const QImage shown = test::ImageOf(form->Surface()).copy();
    const QString stem = zoomed ? "zoomed" : "fitted";
    const struct {
      QString chosen;
      int filterIndex;
      QString written;
      int type;  // typed extensions choose the type
    } cases[] = {
        {stem, 4, stem + ".png", 4},
        {stem + ".SVG", 5, stem + ".SVG", 5},
        {stem + "-typed.svg", 4, stem + "-typed.svg", 5},
        {stem + "-typed.png", 5, stem + "-typed.png", 4},
    };
    for (const auto& c : cases) {
      test::ScriptedDialogs dialogs;
      dialogs.ChooseFile(Path(c.chosen), c.filterIndex);
      form->buttonSaveClick();
      EXPECT_EQ(form->SaveFilterIndex(), c.type);
      QFile file(Path(c.written));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.written.toStdString();
      const QByteArray bytes = file.readAll();
      if (c.type == 4) {
        QImage read;
        ASSERT_TRUE(read.loadFromData(bytes, "PNG"));
        EXPECT_EQ(read.convertToFormat(QImage::Format_Grayscale8), shown) << zoomed;
      } else {
        SvgCanvas expected(shown.width(), shown.height());
        DrawView(expected, kCommands, ViewOf(*form->Turtle()));
        EXPECT_EQ(bytes.toStdString(), expected.Document()) << zoomed;
      }
    }
  }
  // The overwrite question covers the new types too.
  test::ScriptedDialogs dialogs;
  dialogs.ChooseFile(Path("zoomed.SVG"), 5).No();
  form->buttonSaveClick();
  EXPECT_EQ(dialogs.Texts(platform::DialogKind::YesNo).size(), 1);
}

TEST_F(ZoomTest, CopyPutsThePictureShownOnTheClipboard) {
  TTurtleForm* form = Shown();
  EXPECT_EQ(form->Copy1->shortcut(), QKeySequence(QKeySequence::Copy));
  EXPECT_TRUE(form->TurtleImage->actions().contains(form->Copy1));
  EXPECT_EQ(form->TurtleImage->contextMenuPolicy(), Qt::ActionsContextMenu);
  const std::uint64_t before = form->DrawingsStarted();
  form->ZoomAt(1.5, 10, 10);
  ASSERT_TRUE(Redrawn(form, before));
  const QImage shown = test::ImageOf(form->Surface()).copy();
  const std::function<void()> copies[] = {
      [&] { form->Copy1->trigger(); },
      [&] { form->CopyPicture(); },
  };
  for (const auto& copy : copies) {
    QApplication::clipboard()->clear();
    copy();
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_Grayscale8), shown);
  }
}

// Ctrl+P prints the view shown on one page, read back by another program: a header with the
// title and "Page 1 of 1", and the picture fitted to the width inside margins of 15 mm, in the
// proportions the window shows; the dialog proposes a PDF file in the document's folder.
TEST_F(ZoomTest, PrintPutsThePictureShownOnAPageInsideTheMargins) {
  TTurtleForm* form = Shown();
  EXPECT_TRUE(form->TurtleImage->actions().contains(form->Print1));
  const QImage shown = test::ImageOf(form->Surface()).copy();
  const QString folder = QDir::tempPath() + "/ramiflor-print-" + QString::number(getpid());
  QDir().mkpath(folder);
  form->SetDocumentFolder(folder + "/");
  const QString pdf = folder + "/printed.pdf";
  {
    test::ScriptedDialogs dialogs;
    dialogs.AcceptPrint(pdf);
    QTest::keyClick(form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs.Texts(platform::DialogKind::Print), QStringList{folder + "/Koch(3).pdf"});
  }
  const std::vector<test::PdfPage> pages = test::ReadPdfWords(pdf);
  ASSERT_EQ(pages.size(), 1u) << "pdftotext (poppler-utils) reads the file back";
  EXPECT_EQ(pages[0].Text(), "Koch(3) Page 1 of 1");

  constexpr int kDpi = 150;
  const QImage page = test::RenderPdfPage(pdf, 1, kDpi).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) draws the page";
  const double margin = 15 * kDpi / 25.4;
  // The dark pixels of an image below row `top`, as a box.
  const auto darkBox = [](const QImage& image, int top) {
    QRect box;
    for (int y = top; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 160) box |= QRect(x, y, 1, 1);
    return box;
  };
  const QRect all = darkBox(page, 0);
  EXPECT_GE(all.left(), margin - 1);
  EXPECT_GE(all.top(), margin - 1);
  EXPECT_LE(all.right(), page.width() - margin + 1);
  EXPECT_LE(all.bottom(), page.height() - margin + 1);
  // Below the header's rule (a dark row across the page) only the picture.
  int rule = static_cast<int>(margin);
  const auto darkInRow = [&page](int y) {
    int n = 0;
    for (int x = 0; x < page.width(); ++x) n += qGray(page.pixel(x, y)) < 160;
    return n;
  };
  while (rule < page.height() && darkInRow(rule) < (page.width() - 2 * margin) * 0.9) ++rule;
  ASSERT_LT(rule, page.height() / 4);
  while (darkInRow(rule) > 0) ++rule;
  const QRect picture = darkBox(page, rule);
  const QRect drawn = darkBox(shown, 0);
  ASSERT_FALSE(picture.isEmpty());
  const double scale = (page.width() - 2 * margin) / shown.width();
  EXPECT_NEAR(picture.width(), drawn.width() * scale, scale + 2);
  EXPECT_NEAR(picture.height(), drawn.height() * scale, scale + 2);
  EXPECT_NEAR(picture.left() - margin, drawn.left() * scale, scale + 2);
  QDir(folder).removeRecursively();
}

// ---- Screens with more device pixels than logical ones -----------------------------------------

// The black pixels of one column of a picture.
int BlackInColumn(const QImage& image, int x) {
  return test::BlackPixels(image.copy(x, 0, 1, image.height()));
}

// Run by the tests below in a child process whose screen shows a logical pixel as two device
// pixels a side (QT_SCALE_FACTOR=2).
class DevicePixelProbe : public ZoomSaveTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(qApp->devicePixelRatio(), 2) << "run by ZoomTest.*DevicePixels* only";
    ZoomSaveTest::SetUp();
  }
};

TEST_F(ZoomTest, OnAScreenOfTwoDevicePixelsALineIsOneDevicePixelWide) {
  QProcessEnvironment env;
  env.insert("QT_SCALE_FACTOR", "2");
  test::RunProbe("DevicePixelProbe", "PicturesAreDrawnAtDevicePixelsAndThePointerFindsThem", env);
}

TEST_F(ZoomTest, OnAScreenOfTwoDevicePixelsSaveAndCopyKeepTheSizeTheWindowShows) {
  QProcessEnvironment env;
  env.insert("QT_SCALE_FACTOR", "2");
  test::RunProbe("DevicePixelProbe", "SaveAndCopyHoldTheViewAtItsLogicalSize", env);
}

TEST_F(DevicePixelProbe, DISABLED_PicturesAreDrawnAtDevicePixelsAndThePointerFindsThem) {
  TTurtleForm* form = Shown("F+F+F+F");  // a square
  const QSize logical = form->TurtleImage->size();
  EXPECT_EQ(SizeOf(form), logical * 2);
  const QImage shown = form->TurtleImage->grab().toImage();
  ASSERT_EQ(shown.size(), logical * 2);
  EXPECT_EQ(shown.convertToFormat(QImage::Format_Grayscale8), test::ImageOf(form->Surface()));
  // Across the middle of the square: its top and bottom sides, one device pixel each (a picture
  // drawn at the logical size and magnified would show two each).
  const QRect square = test::BlackBounds(shown);
  EXPECT_GT(square.height(), logical.height());  // drawn on the whole of the device pixels
  EXPECT_EQ(BlackInColumn(shown, square.center().x()), 2);

  // The wheel zooms about the device pixel under the pointer; a drag pans by the device pixels
  // it moved.
  TTurtle& turtle = *form->Turtle();
  const QPointF at(40, 30);
  const double x = turtle.StepX(2 * at.x()), y = turtle.StepY(2 * at.y());
  std::uint64_t before = form->DrawingsStarted();
  Wheel(form->TurtleImage, at, 120, Qt::NoModifier);
  ASSERT_TRUE(Redrawn(form, before));
  EXPECT_NEAR(turtle.PixelX(x), 2 * at.x(), 1e-6);
  EXPECT_NEAR(turtle.PixelY(y), 2 * at.y(), 1e-6);
  const double centerX = turtle.ViewCenterX();
  before = form->DrawingsStarted();
  Mouse(form->TurtleImage, QEvent::MouseButtonPress, at, Qt::LeftButton);
  Mouse(form->TurtleImage, QEvent::MouseMove, at + QPointF(10, 0), Qt::LeftButton);
  Mouse(form->TurtleImage, QEvent::MouseButtonRelease, at + QPointF(10, 0), Qt::NoButton);
  ASSERT_TRUE(Redrawn(form, before));
  EXPECT_NEAR((centerX - turtle.ViewCenterX()) * turtle.ViewScale(), 20, 1e-6);
}

TEST_F(DevicePixelProbe, DISABLED_SaveAndCopyHoldTheViewAtItsLogicalSize) {
  TTurtleForm* form = Shown();
  const std::uint64_t before = form->DrawingsStarted();
  form->ZoomAt(2.5, 120, 140);
  ASSERT_TRUE(Redrawn(form, before));
  const QSize logical = form->TurtleImage->size();
  const QImage expected = Reference(kCommands, logical, ViewOf(*form->Turtle()));
  ASSERT_GT(test::BlackPixels(expected), 0);

  test::ScriptedDialogs dialogs;
  dialogs.ChooseFile(Path("view.png"), 4).ChooseFile(Path("view.svg"), 5);
  form->buttonSaveClick();
  QImage saved;
  ASSERT_TRUE(saved.load(Path("view.png")));
  EXPECT_EQ(saved.size(), logical);
  EXPECT_EQ(saved.convertToFormat(QImage::Format_Grayscale8), expected);
  form->buttonSaveClick();
  QFile svg(Path("view.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  SvgCanvas drawn(logical.width(), logical.height());
  DrawView(drawn, kCommands, ViewOf(*form->Turtle()));
  EXPECT_EQ(svg.readAll().toStdString(), drawn.Document());

  QApplication::clipboard()->clear();
  form->CopyPicture();
  EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_Grayscale8),
            expected);
}

// ---- The turtle's view ----------------------------------------------------------------------

TEST(TurtleViewTest, TheFittedViewIsThePlainScalingAndAViewMapsBothWays) {
  PictureSurface surface(300, 200);
  TTurtle turtle(&surface);
  turtle.SetNrOfDirections(4);
  turtle.SetCommandString(kCommands);
  turtle.Measure();
  EXPECT_TRUE(turtle.ViewFitted());
  EXPECT_EQ(turtle.ViewScale(), turtle.TurtleStep());
  EXPECT_EQ(turtle.PixelX(turtle.MinX()), 0);
  EXPECT_EQ(turtle.PixelY(turtle.MinY()), 0);

  turtle.SetView(2, 1.5, 0.5);
  EXPECT_EQ(turtle.ViewScale(), 2 * turtle.TurtleStep());
  EXPECT_DOUBLE_EQ(turtle.PixelX(1.5), 150);
  EXPECT_DOUBLE_EQ(turtle.PixelY(0.5), 100);
  for (const double px : {0.0, 33.3, 299.0}) EXPECT_NEAR(turtle.PixelX(turtle.StepX(px)), px, 1e-9);

  // Out of reach values are held: the zoom to its range, the centre near the path.
  turtle.SetView(1e9, 1e12, -1e12);
  EXPECT_EQ(turtle.ViewZoom(), TTurtle::kMaxZoom);
  EXPECT_LT(turtle.ViewCenterX(), 1e3);
  EXPECT_GT(turtle.ViewCenterY(), -1e3);
  turtle.ClearCanvas();
  turtle.Draw();
  EXPECT_FALSE(turtle.TurtleError()) << turtle.StatusText();
  turtle.SetView(0, 0, 0);
  EXPECT_EQ(turtle.ViewZoom(), TTurtle::kMinZoom);
  turtle.FitView();
  EXPECT_EQ(turtle.ViewZoom(), 1);
}

}  // namespace
}  // namespace ramiflor
