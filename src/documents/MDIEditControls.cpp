// The document window's controls: their creation, the menus, the wiring of their handlers,
// their design sizes grown with the screen, and their layout at every new size (see MDIEdit.h).
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "documents/MDIEdit.h"
#include "documents/MDIEditRun.h"
#include "documents/ProgramEditor.h"
#include "platform/Help.h"
#include "platform/Screen.h"
#include "platform/UpDown.h"
#include "settings/LSystemTypes.h"

namespace ramiflor {

namespace {

// Around the editor, the error pane and the controls box.
constexpr int FormMargin = 4;

QPushButton* Button(const QString& caption, const QString& hint, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setToolTip(hint);
  b->setStatusTip(hint);
  return b;
}

QAction* MenuItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut = {}) {
  QAction* a = menu->addAction(caption);
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  return a;
}

// The L-system list. Stepping through it by key or by the wheel leaves the focus in the
// list, so that the next key steps on instead of moving the editor's caret.
class TLSystemListBox : public QComboBox {
 public:
  TLSystemListBox(bool& stepping, QWidget* parent) : QComboBox(parent), FStepping(stepping) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    Stepping step(FStepping);
    QComboBox::keyPressEvent(e);
  }
  void wheelEvent(QWheelEvent* e) override {
    Stepping step(FStepping);
    QComboBox::wheelEvent(e);
  }

 private:
  struct Stepping {
    explicit Stepping(bool& flag) : Flag(flag), Was(flag) { Flag = true; }
    ~Stepping() { Flag = Was; }
    bool& Flag;
    bool Was;
  };
  bool& FStepping;
};
}  // namespace

TEditForm::TEditForm(TEditFormHost* host, QWidget* parent) : QWidget(parent), FHost(host) {
  setAttribute(Qt::WA_DeleteOnClose);
  CreateControls();
  CreateMenus();
  ConnectHandlers();
  FormCreate();
}

TEditForm::~TEditForm() = default;

void TEditForm::CreateControls() {
  CreateEditor();
  CreateControlsGroup();
  CreateStatusBar();
}

void TEditForm::CreateEditor() {
  Editor = new TProgramEditor(this);
  Editor->setToolTip("Edit Lsystem");
  Editor->setStatusTip("Edit Lsystem");
  Editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Editor->SetTabSize(3);
  FDocument.SetTabSize(Editor->TabSize());

  memoErrors = new QPlainTextEdit(this);
  memoErrors->setReadOnly(true);
  memoErrors->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoErrors->setToolTip("Displays results of syntax check on Lsystem in editor");
  memoErrors->setStatusTip(memoErrors->toolTip());
}

// The list and the buttons in three rows: the list and its count, Syntax Check, Run and the
// iterations, then Add New, Remove and Close.
void TEditForm::CreateControlsGroup() {
  groupBoxControls = new QGroupBox(" Controls ", this);
  lblLSystems = new QLabel("L-Systems:", groupBoxControls);
  lblLSystems->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblNrLSystems = new QLabel("(none)", groupBoxControls);
  lblNrLSystems->setAlignment(Qt::AlignCenter);
  LSystemList = new TLSystemListBox(FListStepping, groupBoxControls);
  LSystemList->setEditable(false);
  LSystemList->setToolTip("Select Lsystem from list");
  LSystemList->setStatusTip(LSystemList->toolTip());
  LSystemList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  LSystemList->setMinimumContentsLength(18);
  btnSyntaxCheck = Button("&Syntax Check", "Check syntax of Lsystem in editor", groupBoxControls);
  btnRun =
      Button("Run &Turtle", "Expand Lsystem in editor and send result to turtle", groupBoxControls);
  CreateIterationsPanel();
  btnAddNew = Button("&Add New", "Add new Lsystem to document", groupBoxControls);
  btnRemove = Button("&Remove", "Delete Lsystem in editor", groupBoxControls);
  // A click must not take the focus from the editor first: leaving an emptied editor commits
  // it, and that commit is a removal by itself, so the click would remove a second L-system.
  // Without the focus change, Remove itself commits and removes once.
  btnRemove->setFocusPolicy(Qt::TabFocus);
  btnClose = Button("&Close", "Close this Lsystem document", groupBoxControls);

  auto* grid = new QGridLayout(groupBoxControls);
  grid->addWidget(lblLSystems, 0, 0);
  grid->addWidget(LSystemList, 0, 1, 1, 2);
  grid->addWidget(lblNrLSystems, 0, 3);
  grid->addWidget(btnSyntaxCheck, 1, 0);
  grid->addWidget(btnRun, 1, 1);
  grid->addWidget(PanelIterations, 1, 2, 1, 2);
  grid->addWidget(btnAddNew, 2, 0);
  grid->addWidget(btnRemove, 2, 1);
  grid->addWidget(btnClose, 2, 2, 1, 2);
}

// "Number of" over "Iterations:", the box and its arrows, in one row.
void TEditForm::CreateIterationsPanel() {
  PanelIterations = new QFrame(groupBoxControls);
  Label1 = new QLabel("Number of", PanelIterations);
  Label2 = new QLabel("&Iterations:", PanelIterations);
  EditNrOfIterations = new QLineEdit("1", PanelIterations);
  EditNrOfIterations->setMaxLength(2);
  EditNrOfIterations->setFixedWidth(EditNrOfIterations->fontMetrics().horizontalAdvance("000") +
                                    10);
  Label2->setBuddy(EditNrOfIterations);
  UpDown1 = new platform::TUpDown(PanelIterations);
  UpDown1->SetRange(1, 99);
  UpDown1->SetAssociate(EditNrOfIterations);
  UpDown1->SetPosition(1);
  for (QWidget* w : {static_cast<QWidget*>(PanelIterations),
                     static_cast<QWidget*>(EditNrOfIterations), static_cast<QWidget*>(UpDown1),
                     static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2)}) {
    w->setToolTip("Set number of iterations for Lsystem expansion");
    w->setStatusTip(w->toolTip());
  }
  QFont f = PanelIterations->font();
  f.setPixelSize(13);
  PanelIterations->setFont(f);
  auto* labels = new QVBoxLayout;
  labels->setSpacing(0);
  labels->addWidget(Label1);
  labels->addWidget(Label2);
  auto* row = new QHBoxLayout(PanelIterations);
  row->setContentsMargins(2, 0, 2, 0);
  row->addLayout(labels);
  row->addWidget(EditNrOfIterations);
  row->addWidget(UpDown1);
  row->addStretch();
  UpDown1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The caret's place, the document's kind and the live check's verdict.
void TEditForm::CreateStatusBar() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  StatusPanel0 = new QLabel(StatusBar1);
  StatusPanel1 = new QLabel(StatusBar1);
  StatusPanel0->setMinimumWidth(300);
  StatusPanel1->setMinimumWidth(50);
  StatusBar1->addWidget(StatusPanel0, 6);
  StatusBar1->addWidget(StatusPanel1, 1);
  // Quiet: grey, at the right, and it never makes the window wider (the whole text is its tip).
  StatusCheck = new QLabel(StatusBar1);
  StatusCheck->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusCheck->setMinimumWidth(0);
  QPalette quiet = StatusCheck->palette();
  quiet.setColor(QPalette::WindowText, QColor(110, 110, 105));
  StatusCheck->setPalette(quiet);
  StatusBar1->addWidget(StatusCheck, 4);
  LiveCheckTimer = new QTimer(this);
  LiveCheckTimer->setSingleShot(true);
  LiveCheckTimer->setInterval(LiveCheckDelay);
}

// The frame shows these menus in its menu bar while this window is active.
void TEditForm::CreateMenus() {
  File1 = new QMenu("&File", this);
  New1 = MenuItem(File1, "&New", QKeySequence("Ctrl+N"));
  Open1 = MenuItem(File1, "&Open...", QKeySequence("Ctrl+O"));
  Close1 = MenuItem(File1, "&Close");
  Save1 = MenuItem(File1, "&Save", QKeySequence("Ctrl+S"));
  Saveas1 = MenuItem(File1, "Save &as...");
  Print1 = MenuItem(File1, "&Print", QKeySequence("Ctrl+P"));
  Printersetup1 = MenuItem(File1, "Printer setup...", QKeySequence("Shift+Ctrl+P"));
  File1->addSeparator();
  Exit1 = MenuItem(File1, "E&xit");
  Edit1 = new QMenu("&Edit", this);
  Undo1 = MenuItem(Edit1, "&Undo", QKeySequence::Undo);
  // Ctrl+Y deletes a line in the editor, so Redo keeps the other usual key.
  Redo1 = MenuItem(Edit1, "&Redo", QKeySequence("Ctrl+Shift+Z"));
  Edit1->addSeparator();
  Cut1 = MenuItem(Edit1, "Cu&t", QKeySequence("Ctrl+X"));
  Copy1 = MenuItem(Edit1, "&Copy", QKeySequence("Ctrl+C"));
  Paste1 = MenuItem(Edit1, "&Paste", QKeySequence("Ctrl+V"));
  Delete1 = MenuItem(Edit1, "De&lete", QKeySequence("Ctrl+D"));
  Edit1->addSeparator();
  Selectall1 = MenuItem(Edit1, "Select &all", QKeySequence("Ctrl+A"));
  PopupMenu1 = new QMenu(this);
  PopupCut = MenuItem(PopupMenu1, "Cu&t");
  PopupCopy = MenuItem(PopupMenu1, "&Copy");
  PopupPaste = MenuItem(PopupMenu1, "&Paste");
  // The editor handles its own clipboard keys; the menu's shortcuts serve the rest of the
  // window and show the keys in the menu.
  for (QAction* a : {Undo1, Redo1, Cut1, Copy1, Paste1, Selectall1})
    a->setShortcutContext(Qt::WidgetShortcut);
}

void TEditForm::ConnectHandlers() {
  connect(New1, &QAction::triggered, this, [this] {
    CommitIfModified();
    if (FHost) FHost->New1Click();
  });
  connect(Open1, &QAction::triggered, this, [this] {
    CommitIfModified();
    if (FHost) FHost->Open1Click();
  });
  connect(Exit1, &QAction::triggered, this, [this] {
    CommitIfModified();
    if (FHost) FHost->Exit1Click();
  });
  const auto close = [this] {
    CommitIfModified();
    emit closeRequested();
  };
  connect(Close1, &QAction::triggered, this, close);
  connect(btnClose, &QPushButton::clicked, this, close);
  connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
  connect(Saveas1, &QAction::triggered, this, [this] { Saveas1Click(); });
  connect(Print1, &QAction::triggered, this, &TEditForm::Print1Click);
  connect(Printersetup1, &QAction::triggered, this, &TEditForm::Printersetup1Click);
  connect(Edit1, &QMenu::aboutToShow, this, &TEditForm::Edit1Click);
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TEditForm::Edit1Click);
  for (QAction* a : {Cut1, PopupCut}) connect(a, &QAction::triggered, Editor, &QPlainTextEdit::cut);
  for (QAction* a : {Copy1, PopupCopy})
    connect(a, &QAction::triggered, Editor, &QPlainTextEdit::copy);
  for (QAction* a : {Paste1, PopupPaste})
    connect(a, &QAction::triggered, this, &TEditForm::Paste1Click);
  // Cut and paste leave a read-only editor alone by themselves; a cursor edit does not.
  connect(Delete1, &QAction::triggered, this, [this] {
    if (!Editor->isReadOnly()) Editor->textCursor().removeSelectedText();
  });
  connect(Selectall1, &QAction::triggered, Editor, &QPlainTextEdit::selectAll);
  connect(Undo1, &QAction::triggered, Editor, &QPlainTextEdit::undo);
  connect(Redo1, &QAction::triggered, Editor, &QPlainTextEdit::redo);
  // Undo and Redo follow the editor's history also while the menu is closed: the menu bar
  // shows their state, and a shortcut of a disabled item does nothing.
  connect(Editor, &QPlainTextEdit::undoAvailable, Undo1, &QAction::setEnabled);
  connect(Editor, &QPlainTextEdit::redoAvailable, Redo1, &QAction::setEnabled);
  Undo1->setEnabled(false);
  Redo1->setEnabled(false);
  connect(Editor->document(), &QTextDocument::modificationChanged, this, &TEditForm::ShowModified);
  Editor->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Editor, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->exec(Editor->mapToGlobal(p)); });

  connect(Editor, &TProgramEditor::exited, this, &TEditForm::EditorExit);
  // Every edit puts the live check off again, so it runs once the typing pauses.
  connect(Editor->document(), &QTextDocument::contentsChanged, LiveCheckTimer,
          qOverload<>(&QTimer::start));
  connect(LiveCheckTimer, &QTimer::timeout, this, &TEditForm::LiveCheck);
  memoErrors->viewport()->installEventFilter(this);
  connect(Editor, &TProgramEditor::keyReleased, this, [this] { UpdateStatus(); });
  connect(Editor, &TProgramEditor::mouseReleased, this, [this] { UpdateStatus(); });
  connect(LSystemList, &QComboBox::activated, this, &TEditForm::LSystemListChange);
  connect(btnSyntaxCheck, &QPushButton::clicked, this, &TEditForm::btnSyntaxCheckClick);
  FRun = new TRunController(this);
  connect(btnAddNew, &QPushButton::clicked, this, &TEditForm::btnAddNewClick);
  connect(btnRemove, &QPushButton::clicked, this, &TEditForm::btnRemoveClick);
}

void TEditForm::FormCreate() {
  platform::SetHelpContext(this, platform::help::DocumentWindow);
  platform::SetHelpContext(LSystemList, platform::help::LSystemList);
  platform::SetHelpContext(btnRemove, platform::help::Remove);
  platform::SetHelpContext(btnSyntaxCheck, platform::help::SyntaxCheck);
  platform::SetHelpContext(btnRun, platform::help::RunTurtle);
  platform::SetHelpContext(Editor, platform::help::Editor);
  platform::SetHelpContext(btnClose, platform::help::Close);
  for (QWidget* w : {static_cast<QWidget*>(PanelIterations),
                     static_cast<QWidget*>(EditNrOfIterations), static_cast<QWidget*>(UpDown1)})
    platform::SetHelpContext(w, platform::help::Iterations);
  platform::SetHelpContext(memoErrors, platform::help::Messages);
  platform::SetHelpContext(btnAddNew, platform::help::AddNew);

  for (QLabel* l : {Label1, Label2, lblLSystems}) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }

  // Design sizes, on a screen 768 pixels high; other screens scale them and the fonts, though
  // a smaller screen never makes a font smaller than the desktop's.
  int height = 413;
  FDesignMemoHeight = 64;
  groupBoxControls->adjustSize();
  FDesignGroupHeight = groupBoxControls->sizeHint().height();
  const int screenHeight = platform::ScreenHeight();
  if (screenHeight != ReferenceScreenHeight && screenHeight > 0) {
    const float f = static_cast<float>(screenHeight) / ReferenceScreenHeight;
    QFont font = this->font();
    if (font.pointSizeF() > 0) font.setPointSizeF(static_cast<int>(font.pointSizeF() * f));
    setFont(platform::NotBelowDefaultSize(font, this->font()));
    QFont editorFont = Editor->font();
    editorFont.setPixelSize(static_cast<int>(editorFont.pixelSize() * f));
    Editor->setFont(platform::NotBelowDefaultSize(editorFont, Editor->font()));
    QFont panelFont = PanelIterations->font();
    panelFont.setPixelSize(static_cast<int>(panelFont.pixelSize() * f));
    PanelIterations->setFont(platform::NotBelowDefaultSize(panelFont, PanelIterations->font()));
    height = static_cast<int>(height * f);
    FDesignMemoHeight = static_cast<int>(FDesignMemoHeight * f);
    StatusPanel0->setMinimumWidth(static_cast<int>(300 * f));
    StatusPanel1->setMinimumWidth(static_cast<int>(50 * f));
    groupBoxControls->adjustSize();
    FDesignGroupHeight = groupBoxControls->sizeHint().height();
  }
  // Wide enough for the controls and for both status panels.
  StatusPanel1->setMinimumWidth(
      std::max(StatusPanel1->minimumWidth(),
               StatusPanel1->fontMetrics().horizontalAdvance("Type: Ramiflor") + 8));
  // Room in the status bar for the live check's usual verdicts too.
  const int width = std::max(
      groupBoxControls->sizeHint().width() + 24,
      StatusPanel0->minimumWidth() + StatusPanel1->minimumWidth() +
          StatusCheck->fontMetrics().horizontalAdvance("Error in line 10: Syntax Error") + 24);
  setMinimumSize(width / 2, FDesignGroupHeight + FDesignMemoHeight + 80);
  // The editor shows a few lines however small the screen: the window grows for them.
  resize(std::max(width, 470), std::max(height, HeightForEditorLines(LeastEditorLines)));

  ShowCaption();
  ShowKind();
  UpdateLSystemCount();
  FormResize();
}

void TEditForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

// The editor stays at the top and takes the height that the error pane and the controls
// leave; the status bar stands below the controls.
void TEditForm::FormResize() {
  const int w = width(), h = height();
  const int margin = FormMargin;
  const int statusHeight = StatusBar1->sizeHint().height();
  StatusBar1->setGeometry(0, h - statusHeight, w, statusHeight);
  const int groupHeight = FDesignGroupHeight;
  const int groupTop = h - statusHeight - groupHeight - margin;
  groupBoxControls->setGeometry(margin, groupTop, w - 2 * margin, groupHeight);
  const int memoTop = groupTop - FDesignMemoHeight - margin;
  memoErrors->setGeometry(margin, memoTop, w - 2 * margin, FDesignMemoHeight);
  Editor->setGeometry(margin, margin, w - 2 * margin, std::max(0, memoTop - 2 * margin));
}

int TEditForm::HeightForEditorLines(int lines) const {
  // As FormResize stacks them: a margin above the editor, the editor, two margins, the error
  // pane, a margin, the controls, a margin and the status bar.
  return FormMargin + Editor->HeightForLines(lines) + 2 * FormMargin + FDesignMemoHeight +
         FormMargin + FDesignGroupHeight + FormMargin + StatusBar1->sizeHint().height();
}

bool TEditForm::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) FormResize();
  return QWidget::event(event);
}

}  // namespace ramiflor
