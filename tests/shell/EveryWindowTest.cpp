// Every window of the program, walked control by control.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assistant/LsystemAssistant.h"
#include "documents/MDIEdit.h"
#include "platform/Help.h"
#include "render/FrmTurtle.h"
#include "render/frmShowProgress.h"
#include "settings/LSystemTypes.h"
#include "shell/MDIFrame.h"
#include "shell/about.h"
#include "support/ScopedSettings.h"

namespace ramiflor {
namespace {

using platform::HelpContext;
using platform::HelpTopicExists;
using platform::kHelpTopics;

// One of each of the program's windows: the frame with a new document window, a turtle
// window, the assistant, the About box and the progress dialog.
struct ProgramWindows {
  test::ScopedSettings settings;  // the frame reads and writes its settings
  TFrameForm frame;
  TEditForm* document = frame.NewEditForm();
  TTurtleForm turtle;
  TfrmLsystemAssistant assistant;
  TAboutBox about;
  TShowProgress progress;

  std::vector<std::pair<const char*, QWidget*>> All() {
    return {{"frame", &frame},          {"document window", document},
            {"turtle window", &turtle}, {"assistant", &assistant},
            {"About box", &about},      {"progress dialog", &progress}};
  }
};

// Each topic a control carries has its page, and the program's list of topics is exactly what
// the controls carry.
TEST(HelpPages, EveryTopicAControlCarriesHasAPage) {
  ProgramWindows program;
  std::set<int> carried;
  for (const auto& [name, window] : program.All()) {
    ASSERT_NE(window, nullptr) << name;
    QList<QWidget*> controls = window->findChildren<QWidget*>();
    controls.prepend(window);
    for (const QWidget* control : controls) {
      const int topic = HelpContext(control);
      if (topic == 0) continue;
      carried.insert(topic);
      const auto* button = qobject_cast<const QAbstractButton*>(control);
      EXPECT_TRUE(HelpTopicExists(topic))
          << name << ": " << control->metaObject()->className() << " \""
          << (button ? button->text() : control->objectName()).toStdString() << "\" carries topic "
          << topic;
    }
  }
  EXPECT_EQ(carried, std::set<int>(std::begin(kHelpTopics), std::end(kHelpTopics)));
}

// The controls a window lays out itself: its visible widgets but the parts of a compound
// control (the viewport of an editor, the arrows of a combo box).
std::vector<QWidget*> OwnControls(QWidget* window) {
  std::vector<QWidget*> controls;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->isWindow() || !w->isVisibleTo(window)) continue;
    bool part = false;
    for (QWidget* p = w->parentWidget(); p != window && !part; p = p->parentWidget())
      part = qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QComboBox*>(p) ||
             qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QMenuBar*>(p) ||
             qobject_cast<QStatusBar*>(p) || p->isWindow();
    if (!part) controls.push_back(w);
  }
  return controls;
}

QString TextOf(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  return {};
}

std::string Describe(const QWidget* w) {
  return std::string(w->metaObject()->className()) + " \"" + TextOf(w).toStdString() + "\"";
}

// Where a control shows something: a label only where its text stands (a label's box may be
// taller than its text: captions of two lines are two labels set a line apart), any other
// control its whole box.
QRect InkBox(const QWidget* w) {
  const auto* label = qobject_cast<const QLabel*>(w);
  if (!label) return w->geometry();
  const int height =
      label->wordWrap() ? label->heightForWidth(label->width()) : label->fontMetrics().height();
  const Qt::Alignment align = label->alignment();
  const int top = align & Qt::AlignTop      ? 0
                  : align & Qt::AlignBottom ? label->height() - height
                                            : (label->height() - height) / 2;
  return {label->x(), label->y() + top, label->width(), height};
}

// Whether two sibling controls cover each other. The line below a label may start within the
// descent of the label's text, where only the tails of letters like "g" stand.
bool Cover(const QWidget* a, const QWidget* b) {
  const QRect shared = InkBox(a).intersected(InkBox(b));
  if (shared.isEmpty()) return false;
  if (qobject_cast<const QLabel*>(a) && qobject_cast<const QLabel*>(b)) {
    const QWidget* upper = InkBox(a).top() <= InkBox(b).top() ? a : b;
    return shared.height() > upper->fontMetrics().descent();
  }
  return true;
}

// Laid out on the reference screen, on a larger one and on a small one, no window cuts off or
// covers a control: each lies within its parent and covers none of its siblings, each label is
// as large as its text and each button holds its text within its frame. A label that names a
// control by an access key focuses a control that can take the focus. The small screen makes
// no text smaller than on the reference screen, or than the desktop's default font where that
// is smaller, and every window still fits on it.
TEST(EveryWindow, ShowsEachControlWholeAndEachLabelFocusesTheControlItNames) {
  std::map<std::string, int> referencePixels;  // the text's height of each control
  const int desktopPixels = QFontInfo(QApplication::font()).pixelSize();
  for (const QSize screen :
       {QSize(ReferenceScreenWidth, ReferenceScreenHeight), QSize(1280, 1024), QSize(1024, 600)}) {
    platform::ScopedScreenSize screenSize(screen.width(), screen.height());
    ProgramWindows program;
    for (const auto& [name, window] : program.All()) {
      SCOPED_TRACE(std::string(name) + " on a screen " + std::to_string(screen.height()) +
                   " pixels high");
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
      const std::vector<QWidget*> controls = OwnControls(window);
      if (screen.height() < ReferenceScreenHeight) {
        EXPECT_LE(window->frameGeometry().width(), screen.width());
        EXPECT_LE(window->frameGeometry().height(), screen.height());
      }
      for (std::size_t i = 0; i < controls.size(); ++i) {
        const std::string key =
            std::string(name) + " " + std::to_string(i) + " " + Describe(controls[i]);
        const int pixels = QFontInfo(controls[i]->font()).pixelSize();
        if (screen.height() == ReferenceScreenHeight)
          referencePixels[key] = pixels;
        else if (screen.height() < ReferenceScreenHeight && referencePixels.count(key)) {
          EXPECT_GE(pixels, std::min(referencePixels[key], desktopPixels))
              << key << ": its text shrank with the screen";
        }
      }
      for (QWidget* w : controls) {
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
            << Describe(w) << " reaches out of its parent";
        for (QWidget* other : controls) {
          if (other->parentWidget() == w->parentWidget() && w < other) {
            EXPECT_FALSE(Cover(w, other))
                << Describe(w) << " and " << Describe(other) << " overlap";
          }
        }
        const QString text = QString(TextOf(w)).remove('&');
        if (text.isEmpty()) continue;
        if (const auto* label = qobject_cast<QLabel*>(w)) {
          if (!label->wordWrap()) {
            EXPECT_GE(w->width(), w->sizeHint().width()) << Describe(w) << " is cut off";
          }
          EXPECT_GE(w->height(), InkBox(w).height()) << Describe(w) << " is cut off";
          if (label->text().remove("&&").contains('&')) {
            const QWidget* buddy = label->buddy();
            EXPECT_TRUE(buddy && buddy->isVisibleTo(window) && buddy->focusPolicy() != Qt::NoFocus)
                << Describe(w) << " focuses no control";
          }
        } else {
          const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
          EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(text) + 2 * frame)
              << Describe(w) << " is cut off";
          EXPECT_GE(w->height(), w->fontMetrics().height() + 2 * frame)
              << Describe(w) << " is cut off";
        }
      }
      window->hide();
    }
    program.document->ApproveClose();
  }
}

}  // namespace
}  // namespace ramiflor
