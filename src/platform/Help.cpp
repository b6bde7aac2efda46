#include "platform/Help.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/Screen.h"

// The resource's init function has to be referenced from outside any namespace.
static void InitHelpResourcesOnce() { Q_INIT_RESOURCE(help); }

namespace ramiflor::platform {

namespace {

constexpr const char* kHelpContextProperty = "ramiflorHelpContext";

ScopedHelpRecorder* gRecorder = nullptr;
QPointer<THelpViewer> gViewer;

// Turns F1 into a request for the help topic of the control that has the focus.
class HelpKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool helpKey = (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) ||
                         key->key() == Qt::Key_Help;
    if (!helpKey) return false;
    // A key press reaches the window system's window first and then the control that has the
    // focus (the window itself when nothing has it): answer it there.
    const auto* target = qobject_cast<QWidget*>(watched);
    if (!target) return false;
    const int topic = HelpContextFor(target);
    if (topic != 0)
      ShowHelpTopic(topic);
    else
      ShowHelpContents();
    return true;
  }
};

// A window shown while a modal dialog is open can only be used when it belongs to that
// dialog; otherwise it stands on its own, so closing a dialog does not take it along.
void AttachToModalDialog(THelpViewer* viewer) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == viewer || viewer->parentWidget() == modal) return;
  viewer->setParent(modal, viewer->windowFlags() | Qt::Window);
}

// The viewer opens wholly on the screen, its frame included: no larger than the free part of
// the screen allows, and in its middle. The window manager's frame is not known before the
// window is shown; this leaves room for a usual one.
void PlaceOnScreen(THelpViewer& viewer) {
  const QSize frame(16, 40);
  const QRect screen = AvailableScreenRect();
  const QSize size =
      viewer.size().boundedTo(screen.size() - frame).expandedTo(viewer.minimumSizeHint());
  viewer.resize(size);
  viewer.move(screen.x() + (screen.width() - size.width() - frame.width()) / 2,
              screen.y() + (screen.height() - size.height() - frame.height()) / 2);
}

void Open(const QUrl& url) {
  const bool fresh = !gViewer;
  if (fresh) {
    InitHelpResources();
    gViewer = new THelpViewer;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, gViewer.data(),
                     [] { delete gViewer.data(); });
  }
  AttachToModalDialog(gViewer);
  if (fresh) PlaceOnScreen(*gViewer);
  gViewer->ShowPage(url);
  gViewer->show();
  gViewer->raise();
  gViewer->activateWindow();
}

}  // namespace

void SetHelpContext(QWidget* widget, int context) {
  if (!widget) return;
  widget->setProperty(kHelpContextProperty, context == 0 ? QVariant() : QVariant(context));
}

int HelpContext(const QWidget* widget) {
  if (!widget) return 0;
  return widget->property(kHelpContextProperty).toInt();
}

int HelpContextFor(const QWidget* widget) {
  // The search ends at the window: a dialog does not take the topic of the window it was
  // opened from.
  for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
    if (const int context = HelpContext(widget); context != 0) return context;
  return 0;
}

void InitHelpResources() {
  static const bool done = (InitHelpResourcesOnce(), true);
  (void)done;
}

void InstallHelpHandler() {
  InitHelpResources();
  static QPointer<HelpKeyFilter> filter;
  if (filter || !qApp) return;
  filter = new HelpKeyFilter(qApp);
  qApp->installEventFilter(filter);
}

QUrl HelpContentsUrl() { return QUrl(QStringLiteral("qrc:/help/index.html")); }

QUrl HelpTopicUrl(int topic) { return QUrl(QStringLiteral("qrc:/help/topic-%1.html").arg(topic)); }

bool HelpTopicExists(int topic) {
  InitHelpResources();
  return QFile::exists(QStringLiteral(":/help/topic-%1.html").arg(topic));
}

void ShowHelpTopic(int topic) {
  if (gRecorder) {
    gRecorder->FRequests.push_back(topic);
    return;
  }
  Open(HelpTopicExists(topic) ? HelpTopicUrl(topic) : HelpContentsUrl());
}

void ShowHelpContents() {
  if (gRecorder) {
    gRecorder->FRequests.push_back(ScopedHelpRecorder::kContents);
    return;
  }
  Open(HelpContentsUrl());
}

THelpViewer* HelpViewer() { return gViewer.data(); }

ScopedHelpRecorder::ScopedHelpRecorder() { gRecorder = this; }

ScopedHelpRecorder::~ScopedHelpRecorder() {
  if (gRecorder == this) gRecorder = nullptr;
}

THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Ramiflor Help"));
  setAttribute(Qt::WA_DeleteOnClose);
  // The help window alone must not keep the program running.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(560, 480);

  FBack = new QPushButton(QStringLiteral("&Back"), this);
  FContents = new QPushButton(QStringLiteral("&Contents"), this);
  FBrowser = new QTextBrowser(this);
  FBrowser->setOpenExternalLinks(true);
  FBack->setEnabled(false);
  FBack->setAutoDefault(false);
  FContents->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FBack);
  buttons->addWidget(FContents);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(FBrowser);

  connect(FBack, &QPushButton::clicked, FBrowser, &QTextBrowser::backward);
  connect(FBrowser, &QTextBrowser::backwardAvailable, FBack, &QPushButton::setEnabled);
  connect(FContents, &QPushButton::clicked, this, [this] { ShowPage(HelpContentsUrl()); });
  connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
}

void THelpViewer::ShowPage(const QUrl& url) {
  if (FBrowser->source() != url) FBrowser->setSource(url);
}

}  // namespace ramiflor::platform
