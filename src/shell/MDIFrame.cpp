#include "shell/MDIFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/VersionInfo.h"
#include "shell/LSystemTypes.h"
#include "shell/about.h"

namespace ramiflor {

namespace {
// Upper-cases the ASCII letters only, so that every character keeps its position.
QString AsciiUpper(const QString& s) {
  QString r = s;
  for (QChar& c : r)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return r;
}
}  // namespace

TFrameForm::TFrameForm(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Ramiflor");
  const QString hint = "Open/close/save documents, manipulate windows, or get help by using the menu";
  setToolTip(hint);
  setStatusTip(hint);
  FMdiArea = new QMdiArea(this);
  FMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(FMdiArea);
  statusBar()->showMessage(hint);

  File1 = new QMenu("&File", this);
  New1 = File1->addAction("&New", QKeySequence("Ctrl+N"), this, &TFrameForm::New1Click);
  Open1 = File1->addAction("&Open...", QKeySequence("Ctrl+O"), this, &TFrameForm::Open1Click);
  File1->addSeparator();
  Exit1 = File1->addAction("E&xit", this, &TFrameForm::Exit1Click);

  Settings1 = new QMenu("&Settings", this);
  UseAssistant1 = Settings1->addAction("Use &Assistant");
  UseAssistant1->setCheckable(true);
  UseAssistant1->setChecked(true);
  ColorMap1 = Settings1->addMenu("&Color Map...");
  ColorMap1->menuAction()->setVisible(false);  // colour maps are not there yet
  UseDefaultColors1 = ColorMap1->addAction("Use &Default Colors");
  UseDefaultColors1->setCheckable(true);
  UseDefaultColors1->setChecked(true);
  UseColorMapFile1 =
      ColorMap1->addAction("Use Color Map &File...", this, &TFrameForm::UseColorMapFile1Click);

  Window1 = new QMenu("&Window", this);
  Tile1 = Window1->addAction("&Tile", this, &TFrameForm::Tile1Click);
  Cascade1 = Window1->addAction("&Cascade", this, &TFrameForm::Cascade1Click);
  Arrangeicons1 = Window1->addAction("&Arrange icons", this, &TFrameForm::Arrangeicons1Click);
  connect(Window1, &QMenu::aboutToShow, this, &TFrameForm::FillWindowMenu);

  Help1 = new QMenu("&Help", this);
  HelpTopics1 = Help1->addAction("&Help Topics", this, &TFrameForm::HelpTopics1Click);
  About1 = Help1->addAction("&About", this, &TFrameForm::About1Click);

  connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (w)
      if (auto* form = qobject_cast<TEditForm*>(w->widget())) form->FormActivate();
    MergeMenus();
  });
  MergeMenus();
  FormCreate();
}

// The document windows go after the frame's own parts: no menu merging on the way out.
TFrameForm::~TFrameForm() { FMdiArea->disconnect(this); }

void TFrameForm::FormCreate() {
  // The design size, grown with the screen like the document windows it holds.
  const float f = platform::ScreenHeight() > 0
                      ? static_cast<float>(platform::ScreenHeight()) / ReferenceScreenHeight
                      : 1.0f;
  int left = x(), top = y(), width = static_cast<int>(654 * f), height = static_cast<int>(514 * f);
  const bool stored = LoadFormPlacement(FrameKey, left, top, width, height);
  LoadSettings();
  resize(width, height);
  if (stored) move(left, top);
}

void TFrameForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFrameForm::FormActivate() {
  if (AboutBox) {
    AboutBox->SetURL(platform::kHomePage);
    AboutBox->SetEMailAddress(QString("mailto:") + platform::kEMailAddress);
  }
}

// With a document window active its File and Edit menus stand in place of the frame's File.
void TFrameForm::MergeMenus() {
  QMenuBar* bar = menuBar();
  bar->clear();
  if (TEditForm* form = ActiveEditForm()) {
    bar->addMenu(form->File1);
    bar->addMenu(form->Edit1);
  } else {
    bar->addMenu(File1);
  }
  bar->addMenu(Settings1);
  bar->addMenu(Window1);
  bar->addMenu(Help1);
}

void TFrameForm::FillWindowMenu() {
  for (QAction* a : FWindowListActions) {
    Window1->removeAction(a);
    a->deleteLater();
  }
  FWindowListActions.clear();
  const auto windows = FMdiArea->subWindowList();
  if (windows.isEmpty()) return;
  FWindowListActions << Window1->addSeparator();
  int n = 1;
  for (QMdiSubWindow* w : windows) {
    QAction* a = Window1->addAction(QString("&%1 %2").arg(n++).arg(w->windowTitle()));
    a->setCheckable(true);
    a->setChecked(w == FMdiArea->activeSubWindow());
    connect(a, &QAction::triggered, this, [this, w] { FMdiArea->setActiveSubWindow(w); });
    FWindowListActions << a;
  }
}

TEditForm* TFrameForm::ActiveEditForm() const {
  QMdiSubWindow* w = FMdiArea->activeSubWindow();
  return w ? qobject_cast<TEditForm*>(w->widget()) : nullptr;
}

QList<TEditForm*> TFrameForm::EditForms() const {
  QList<TEditForm*> forms;
  for (QMdiSubWindow* w : FMdiArea->subWindowList(QMdiArea::CreationOrder))
    if (auto* form = qobject_cast<TEditForm*>(w->widget())) forms << form;
  return forms;
}

QMdiSubWindow* TFrameForm::SubWindowOf(TEditForm* form) const {
  for (QMdiSubWindow* w : FMdiArea->subWindowList())
    if (w->widget() == form) return w;
  return nullptr;
}

bool TFrameForm::UseAssistant() const { return UseAssistant1->isChecked(); }

TEditForm* TFrameForm::NewEditForm() {
  auto* form = new TEditForm(this);
  QMdiSubWindow* sub = FMdiArea->addSubWindow(form);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowIcon(windowIcon());
  sub->resize(form->size() + QSize(8, 30));
  connect(form, &TEditForm::captionChanged, sub, [sub](const QString& c) { sub->setWindowTitle(c); });
  connect(form, &TEditForm::closeRequested, sub, [sub] { sub->close(); }, Qt::QueuedConnection);
  sub->setWindowTitle(form->windowTitle());
  if (OnEditFormCreated) OnEditFormCreated(*form);
  sub->show();
  FMdiArea->setActiveSubWindow(sub);
  return form;
}

void TFrameForm::New1Click() {
  TEditForm* form = NewEditForm();
  form->NewDocument();
}

TEditForm* TFrameForm::OpenFile(const QString& path) {
  TEditForm* form = NewEditForm();
  if (!form->OpenDocument(path)) return nullptr;
  return form;
}

void TFrameForm::Open1Click() {
  {
    platform::TRegistry registry;
    if (registry.KeyExists(ApplicationKey()) && registry.OpenKey(ApplicationKey(), false) &&
        registry.ValueExists(DataPathValue)) {
      if (const auto path = registry.ReadString(DataPathValue)) {
        FOpenFileName = *path;
        FOpenFilterIndex = ExtensionToFilterIndex(ExtractFileExt(ToBytes(QFileInfo(*path).fileName())));
      }  // a failed read has shown its error already
    }
  }
  platform::FileDialogOptions options;
  options.caption = "Open";
  options.filter = FromBytes(FileFilter());
  options.filterIndex = FOpenFilterIndex;
  options.fileName = FOpenFileName;
  options.defaultExtension = "lin";
  options.fileMustExist = true;
  // Picking another type forgets the remembered name.
  options.typeChanged = [this](int) { FOpenFileName.clear(); };
  const platform::FileDialogResult chosen = platform::ExecuteOpenDialog(options, this);
  if (!chosen.accepted) return;
  FOpenFilterIndex = chosen.filterIndex;
  FOpenFileName = chosen.fileName;
  {
    platform::TRegistry registry;
    if (registry.OpenKey(ApplicationKey(), true)) registry.WriteString(DataPathValue, chosen.fileName);
  }
  OpenFile(chosen.fileName);
}

void TFrameForm::Exit1Click() { close(); }

void TFrameForm::Tile1Click() { FMdiArea->tileSubWindows(); }
void TFrameForm::Cascade1Click() { FMdiArea->cascadeSubWindows(); }

// Lines up the minimized document windows along the bottom of the frame.
void TFrameForm::Arrangeicons1Click() {
  int x = 0;
  const int bottom = FMdiArea->viewport()->height();
  for (QMdiSubWindow* w : FMdiArea->subWindowList()) {
    if (!w->isMinimized()) continue;
    w->move(x, bottom - w->height());
    x += w->width();
  }
}

void TFrameForm::HelpTopics1Click() { platform::ShowHelpContents(); }

void TFrameForm::About1Click() {
  if (AboutBox) AboutBox->exec();
}

void TFrameForm::UseColorMapFile1Click() { platform::ShowMessage("Color Maps not yet implemented", this); }

void TFrameForm::OpenCommandLine(const QStringList& parameters) {
  QString text;
  for (const QString& p : parameters) text += p + ' ';
  QString upper = AsciiUpper(text);
  for (qsizetype p = upper.indexOf(".LIN"); p >= 0; p = upper.indexOf(".LIN")) {
    // The name up to and including ".LIN" and one character more, trimmed.
    const QString name = text.left(p + 5).trimmed();
    text.remove(0, p + 5);
    upper.remove(0, p + 5);
    if (!OpenFile(name)) break;  // the names after a failed one are not opened
  }
}

void TFrameForm::LoadSettings() {
  UseAssistant1->setChecked(true);
  UseDefaultColors1->setChecked(true);
  FColorMapFile = DefaultColorMapFile();
  platform::TRegistry registry;
  const QString key = ApplicationSubKey(SettingsKey);
  if (!registry.KeyExists(key) || !registry.OpenKey(key, false)) return;
  const auto readBool = [&](const char* name, QAction* action) {
    if (!registry.ValueExists(name)) return true;
    // A failed read shows its error itself; the options not read yet stay checked.
    const auto value = registry.ReadBool(name);
    if (!value) return false;
    action->setChecked(*value);
    return true;
  };
  if (!readBool(UseAssistantValue, UseAssistant1)) return;
  if (!readBool(UseDefaultColorsValue, UseDefaultColors1)) return;
  if (registry.ValueExists(ColorMapFileValue)) {
    const auto file = registry.ReadString(ColorMapFileValue);
    if (!file) return;
    FColorMapFile = *file;
  }
}

void TFrameForm::SaveSettings() {
  platform::TRegistry registry;
  if (!registry.OpenKey(ApplicationSubKey(SettingsKey), true)) return;
  registry.WriteBool(UseAssistantValue, UseAssistant1->isChecked());
  registry.WriteBool(UseDefaultColorsValue, UseDefaultColors1->isChecked());
  registry.WriteString(ColorMapFileValue, FColorMapFile);
}

void TFrameForm::closeEvent(QCloseEvent* event) {
  // Every document window is asked first, in order; the first refusal keeps them all.
  const QList<TEditForm*> forms = EditForms();
  for (TEditForm* form : forms) {
    if (!form->FormCloseQuery()) {
      event->ignore();
      return;
    }
  }
  for (TEditForm* form : forms) {
    form->ApproveClose();
    if (QMdiSubWindow* w = SubWindowOf(form)) w->close();
  }
  const QRect g = normalGeometry();
  SaveFormPlacement(FrameKey, g.x(), g.y(), g.width(), g.height());
  SaveSettings();
  event->accept();
}

}  // namespace ramiflor
