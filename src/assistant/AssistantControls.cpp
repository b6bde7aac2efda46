// The assistant's controls: their creation in their design places and fonts, the tab order,
// the help contexts, the scaling to the screen, the previews and the wiring of the handlers
// (see LsystemAssistant.h).
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QValidator>
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "assistant/LsystemAssistant.h"
#include "assistant/PreviewBox.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Latin1Text.h"
#include "platform/Screen.h"
#include "platform/UpDown.h"

namespace ramiflor {

namespace {

constexpr int kDesignWidth = 622;
constexpr int kDesignHeight = 486;
constexpr int kDesignScreenWidth = 1024;
constexpr int kDesignScreenHeight = 768;
constexpr int kFontPointSize = 8;

void SetHint(QWidget* widget, const QString& hint) {
  widget->setToolTip(hint);
  widget->setStatusTip(hint);
}

QFont WithBold(QFont font) {
  font.setBold(true);
  return font;
}

// Keeps a field to one line of Latin-1 text, however the text arrives: typed, pasted, dropped
// or composed. A line break pasted into the name or the axiom would split the L-system's
// header over two lines, so line breaks and other control characters are left out of what
// arrives; a character beyond Latin-1 has no byte in the document, so text holding one is
// refused as a whole. The field's change goes through either way (or does not) before the
// user is told, by refused, which must not open a modal box: it runs inside the edit.
class OneLineValidator : public QValidator {
 public:
  OneLineValidator(std::function<void(const QString&)> refused, QObject* parent)
      : QValidator(parent), FRefused(std::move(refused)) {}

  State validate(QString& input, int& pos) const override {
    if (const auto wide = platform::FirstNonLatin1Character(input)) {
      FRefused(platform::NonLatin1Message(*wide));
      return Invalid;
    }
    const auto isControl = [](QChar c) {
      const char16_t u = c.unicode();
      return u < 32 || (u >= 127 && u < 160);
    };
    if (std::none_of(input.cbegin(), input.cend(), isControl)) return Acceptable;
    QString kept;
    kept.reserve(input.size());
    int keptBeforeCursor = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
      if (isControl(input[i])) continue;
      kept += input[i];
      if (i < pos) ++keptBeforeCursor;
    }
    input = kept;
    pos = keptBeforeCursor;
    FRefused(
        QStringLiteral("Line breaks and control characters were left out: a field holds "
                       "one line."));
    return Acceptable;
  }

 private:
  std::function<void(const QString&)> FRefused;
};

// Scales one edge the way the platform scales controls: rounded to the nearest pixel.
int ScaleEdge(int value, int numerator, int denominator) {
  return static_cast<int>(
      std::lround(static_cast<double>(value) * numerator / static_cast<double>(denominator)));
}

}  // namespace

// Makes the dialog's designed controls in its fonts and lists each of them, in creation
// order, for the scaling to the screen.
class TfrmLsystemAssistant::TControlMaker {
 public:
  TControlMaker(std::vector<QWidget*>& controls, const QFont& plain)
      : Plain(plain), Bold(WithBold(plain)), FControls(controls) {}

  template <class T>
  T* Add(T* control) {
    FControls.push_back(control);
    return control;
  }
  QLabel* Label(QWidget* parent, int left, int top, const QString& text, QWidget* buddy = nullptr,
                bool rightAligned = false);
  QLineEdit* Edit(QWidget* parent, const QRect& geometry, const QString& hint);
  QPushButton* Button(QWidget* parent, const QRect& geometry, const QString& caption,
                      const QString& hint);
  QFrame* Panel(QWidget* parent, const QRect& geometry, bool white);
  platform::TUpDown* Spin(QWidget* parent, const QRect& geometry, QLineEdit* associate,
                          const QString& hint);

  const QFont Plain;
  const QFont Bold;

 private:
  std::vector<QWidget*>& FControls;
};

QLabel* TfrmLsystemAssistant::TControlMaker::Label(QWidget* parent, int left, int top,
                                                   const QString& text, QWidget* buddy,
                                                   bool rightAligned) {
  auto* l = Add(new QLabel(text, parent));
  l->setFont(Bold);
  l->setTextFormat(Qt::PlainText);
  if (buddy) l->setBuddy(buddy);
  if (rightAligned) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->adjustSize();
  l->move(left, top);
  // A right-aligned caption grows to the left when the font is wider than designed, so
  // it never runs into its field.
  if (rightAligned && buddy && l->x() + l->width() > buddy->x() - 3)
    l->move(std::max(0, buddy->x() - 3 - l->width()), top);
  return l;
}

QLineEdit* TfrmLsystemAssistant::TControlMaker::Edit(QWidget* parent, const QRect& geometry,
                                                     const QString& hint) {
  auto* e = Add(new QLineEdit(parent));
  e->setFont(Plain);
  e->setGeometry(geometry);
  SetHint(e, hint);
  return e;
}

QPushButton* TfrmLsystemAssistant::TControlMaker::Button(QWidget* parent, const QRect& geometry,
                                                         const QString& caption,
                                                         const QString& hint) {
  auto* b = Add(new QPushButton(caption, parent));
  b->setFont(Plain);
  b->setGeometry(geometry);
  // Enter and Esc have no meaning for the whole dialog: no button is its default.
  b->setAutoDefault(false);
  b->setDefault(false);
  SetHint(b, hint);
  return b;
}

QFrame* TfrmLsystemAssistant::TControlMaker::Panel(QWidget* parent, const QRect& geometry,
                                                   bool white) {
  auto* p = Add(new QFrame(parent));
  p->setFrameStyle(QFrame::Panel | QFrame::Raised);
  p->setLineWidth(1);
  p->setGeometry(geometry);
  p->setFocusPolicy(Qt::NoFocus);
  if (white) {
    QPalette palette = p->palette();
    palette.setColor(QPalette::Window, Qt::white);
    p->setPalette(palette);
    p->setAutoFillBackground(true);
  }
  return p;
}

platform::TUpDown* TfrmLsystemAssistant::TControlMaker::Spin(QWidget* parent, const QRect& geometry,
                                                             QLineEdit* associate,
                                                             const QString& hint) {
  auto* s = Add(new platform::TUpDown(parent));
  s->setGeometry(geometry);
  s->SetRange(3, 50);
  s->SetPosition(3);
  s->SetAssociate(associate);
  SetHint(s, hint);
  return s;
}

// ---- Creation ------------------------------------------------------------------------------

TfrmLsystemAssistant::TfrmLsystemAssistant(QWidget* parent, TPreviewMaker makePreview)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Lsystem Assistant"));
  QFont font = this->font();
  font.setPointSize(kFontPointSize);
  setFont(font);
  CreateControls();
  SetTabOrder();
  FormCreate(makePreview);
  ConnectHandlers();
}

TfrmLsystemAssistant::~TfrmLsystemAssistant() = default;

void TfrmLsystemAssistant::CreateControls() {
  TControlMaker make(FControls, font());
  CreateNameAndAxiom(make);
  CreateKindAndDirections(make);
  CreateIterationsGroup(make);
  CreateRulesGroup(make);
  CreateRuleEditor(make);
  CreateButtons(make);

  // The panels of the previews and the rule editor lie above the labels that share their
  // area; the number fields and the spinners above their labels too.
  for (QWidget* w :
       {static_cast<QWidget*>(EditName), static_cast<QWidget*>(EditAxiom),
        static_cast<QWidget*>(EditNumberOfDirections),
        static_cast<QWidget*>(UpDownNumberOfDirections), static_cast<QWidget*>(PanelEditRule)})
    w->raise();

  resize(kDesignWidth, kDesignHeight);
}

// The name, and the axiom with its preview beside it.
void TfrmLsystemAssistant::CreateNameAndAxiom(TControlMaker& make) {
  EditName = make.Edit(this, {55, 4, 266, 21}, QStringLiteral("Enter Lsystem name"));
  LabelName1 = make.Label(this, 3, 1, QStringLiteral("Lsystem"));
  LabelName2 = make.Label(this, 3, 13, QStringLiteral("&Name:"), EditName, true);

  EditAxiom = make.Edit(this, {56, 40, 265, 21}, QStringLiteral("Enter Lsystem start string"));
  LabelAxiom = make.Label(this, 8, 48, QStringLiteral("A&xiom:"), EditAxiom, true);
  Panel1 = make.Panel(this, {336, 39, 97, 90}, true);
}

// The kind, and the number of directions with the angle's preview.
void TfrmLsystemAssistant::CreateKindAndDirections(TControlMaker& make) {
  ComboBoxLsystemType = make.Add(new QComboBox(this));
  ComboBoxLsystemType->setFont(make.Plain);
  ComboBoxLsystemType->setGeometry(512, 12, 97, 21);
  SetHint(ComboBoxLsystemType, QStringLiteral("Select Lsystem type"));
  LabelLsystemType1 = make.Label(this, 457, 10, QStringLiteral("Lsystem"));
  LabelLsystemType2 = make.Label(this, 457, 23, QStringLiteral("&Type:"), ComboBoxLsystemType);

  // The hint speaks of an angle though the field takes a number of directions: the program's
  // own text, kept word for word.
  EditNumberOfDirections = make.Edit(this, {512, 69, 23, 21}, QStringLiteral("Enter Turtle angle"));
  EditNumberOfDirections->setText(QStringLiteral("3"));
  LabelNumberOfDirections1 = make.Label(this, 446, 67, QStringLiteral("Number of"));
  LabelNumberOfDirections2 =
      // Alt+S: every letter of "Done" is taken by another control, so Done keeps Alt+D.
      make.Label(this, 446, 78, QStringLiteral("Direction&s:"), EditNumberOfDirections, true);
  UpDownNumberOfDirections = make.Spin(this, {535, 69, 15, 21}, EditNumberOfDirections,
                                       QStringLiteral("Increment/Decrement Turtle angle"));
  // Its hint, "Displays Turtle angle", is never shown: the panel shows no hints.
  PanelAngle = make.Panel(this, {556, 55, 52, 47}, false);
}

void TfrmLsystemAssistant::CreateIterationsGroup(TControlMaker& make) {
  grpNumberOfIterations = make.Add(new QGroupBox(QStringLiteral(" Number of &Iterations "), this));
  grpNumberOfIterations->setFont(make.Bold);
  grpNumberOfIterations->setGeometry(450, 112, 159, 73);
  SetHint(grpNumberOfIterations, QStringLiteral("Set default number of iterations"));
  EditNumberofIterations = make.Edit(grpNumberOfIterations, {59, 29, 23, 21},
                                     QStringLiteral("Edit Number of Iterations"));
  EditNumberofIterations->setText(QStringLiteral("3"));
  UpDownNumberofIterations =
      make.Spin(grpNumberOfIterations, {82, 29, 15, 21}, EditNumberofIterations,
                QStringLiteral("Increment/Decrement Number of Iterations"));
}

// The list of rules and its buttons.
void TfrmLsystemAssistant::CreateRulesGroup(TControlMaker& make) {
  GroupBoxRules = make.Add(new QGroupBox(QStringLiteral(" &Rules "), this));
  GroupBoxRules->setFont(make.Bold);
  GroupBoxRules->setGeometry(8, 72, 313, 377);
  ListBoxRules = make.Add(new QListWidget(GroupBoxRules));
  ListBoxRules->setFont(make.Plain);
  ListBoxRules->setGeometry(16, 18, 281, 311);
  ListBoxRules->setSelectionMode(QAbstractItemView::SingleSelection);
  SetHint(ListBoxRules, QStringLiteral("Displays the Lsystem rules"));
  ButtonAddRule = make.Button(GroupBoxRules, {16, 344, 62, 25}, QStringLiteral("&Add Rule"),
                              QStringLiteral("Click to add new rule"));
  ButtonEditRule = make.Button(GroupBoxRules, {88, 344, 62, 25}, QStringLiteral("&Edit Rule"),
                               QStringLiteral("Click to edit selected rule"));
}

// The rule being edited, with its preview: shown by Add Rule and Edit Rule.
void TfrmLsystemAssistant::CreateRuleEditor(TControlMaker& make) {
  PanelEditRule = make.Panel(this, {328, 200, 281, 201}, false);
  Label2 =
      make.Add(new QLabel(QStringLiteral("_Rule________________________________"), PanelEditRule));
  QFont underlined = make.Bold;
  underlined.setUnderline(true);
  Label2->setFont(underlined);
  Label2->setTextFormat(Qt::PlainText);
  Label2->setGeometry(15, 12, 258, 13);
  EditPredecessor = make.Edit(PanelEditRule, {12, 40, 25, 21},
                              QStringLiteral("Enter predesessor character for rule"));
  // Typing stops at one character; a longer text set by the program is cut by the change
  // handler.
  EditPredecessor->setMaxLength(1);
  Label1 = make.Label(PanelEditRule, 42, 38, QStringLiteral("="));
  QFont equals = make.Bold;
  equals.setPixelSize(19);
  Label1->setFont(equals);
  Label1->adjustSize();
  EditSuccessor = make.Edit(PanelEditRule, {57, 40, 216, 21},
                            QStringLiteral("Enter successor production for rule"));
  ButtonOKRule = make.Button(PanelEditRule, {10, 131, 62, 25}, QStringLiteral("&Done"),
                             QStringLiteral("Click to save rule "));
  ButtonCancelRule = make.Button(PanelEditRule, {11, 168, 62, 25}, QStringLiteral("A&bort"),
                                 QStringLiteral("Click to quit editing rule without saving"));
  PanelShowRule = make.Panel(PanelEditRule, {143, 72, 129, 121}, true);
  PanelEditRule->hide();
}

// OK, Cancel, and the strip that says why a field's text was changed or refused.
void TfrmLsystemAssistant::CreateButtons(TControlMaker& make) {
  ButtonOK = make.Button(this, {550, 419, 62, 25}, QStringLiteral("&OK"),
                         QStringLiteral("Save Lsystem and close Lsystem Wizard"));
  ButtonCancel = make.Button(this, {550, 451, 62, 25}, QStringLiteral("&Cancel"),
                             QStringLiteral("CloseLsystem Wizard without saving Lsystem"));
  // The free strip below the rules, left of Cancel.
  LabelStatus = make.Add(new QLabel(this));
  LabelStatus->setFont(make.Plain);
  LabelStatus->setTextFormat(Qt::PlainText);
  LabelStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  LabelStatus->setGeometry(8, 455, 530, 21);
}

// The tab order within each parent: the dialog's own controls, then the ones of the
// iterations group, the rules group and the rule editor, at their places in the dialog's
// order. Panels and spinners never take the focus.
void TfrmLsystemAssistant::SetTabOrder() {
  QWidget* const order[] = {EditName,
                            EditAxiom,
                            ComboBoxLsystemType,
                            EditNumberOfDirections,
                            EditNumberofIterations,
                            ListBoxRules,
                            ButtonAddRule,
                            ButtonEditRule,
                            ButtonOK,
                            ButtonCancel,
                            EditPredecessor,
                            EditSuccessor,
                            ButtonOKRule,
                            ButtonCancelRule};
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TfrmLsystemAssistant::FormCreate(const TPreviewMaker& makePreview) {
  FillKindComboBox(ComboBoxLsystemType);
  ComboBoxLsystemType->setCurrentIndex(0);

  platform::SetHelpContext(this, platform::help::Assistant);
  platform::SetHelpContext(EditNumberofIterations, platform::help::Iterations);
  platform::SetHelpContext(EditAxiom, platform::help::Axiom);
  platform::SetHelpContext(ComboBoxLsystemType, platform::help::LsystemType);
  platform::SetHelpContext(ListBoxRules, platform::help::RuleList);
  platform::SetHelpContext(ButtonAddRule, platform::help::AddRule);
  platform::SetHelpContext(ButtonEditRule, platform::help::EditRule);
  platform::SetHelpContext(ButtonOKRule, platform::help::Done);
  platform::SetHelpContext(ButtonCancelRule, platform::help::Abort);
  platform::SetHelpContext(EditNumberOfDirections, platform::help::Directions);

  ScaleToScreen();

  const int screenWidth = platform::ScreenWidth();
  const int screenHeight = platform::ScreenHeight();
  move(screenWidth / 2 - width() / 2, screenHeight / 2 - height() / 2);

  CreatePreviews(makePreview);
  GuardOneLineFields();
}

// The fonts are rounded where the boxes are scaled, and the desktop's bold font can be wider
// than the one the dialog was designed with: each label takes its text's size again (a caption
// set to the right grows to the left), and each caption keeps a gap before its field, moving
// left where nothing stands there, else taking the room from the field's left end.
void TfrmLsystemAssistant::FitCaptions() {
  for (QWidget* control : FControls) {
    auto* label = qobject_cast<QLabel*>(control);
    if (!label || label->wordWrap()) continue;
    const QSize need = label->sizeHint();
    QRect g = label->geometry();
    if (need.width() > g.width()) {
      if (label->alignment() & Qt::AlignRight)
        g.setLeft(std::max(0, g.right() + 1 - need.width()));
      else
        g.setWidth(need.width());
    }
    if (need.height() > g.height()) g.setHeight(need.height());
    label->setGeometry(g);
  }

  // Where a label's text ends.
  const auto textRight = [](const QLabel* l) {
    return (l->alignment() & Qt::AlignRight)
               ? l->x() + l->width()
               : l->x() + l->fontMetrics().horizontalAdvance(QString(l->text()).remove('&'));
  };
  const int gap = std::max(3, fontMetrics().averageCharWidth() / 2);
  const struct {
    std::vector<QLabel*> lines;
    QWidget* field;
  } captions[] = {{{LabelName1, LabelName2}, EditName},
                  {{LabelAxiom}, EditAxiom},
                  {{LabelLsystemType1, LabelLsystemType2}, ComboBoxLsystemType},
                  {{LabelNumberOfDirections1, LabelNumberOfDirections2}, EditNumberOfDirections}};
  for (const auto& caption : captions) {
    // The lines' boxes from the left, their text to the right.
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (const QLabel* line : caption.lines) {
      left = std::min(left, line->x());
      right = std::max(right, textRight(line));
      top = std::min(top, line->y());
      bottom = std::max(bottom, line->y() + line->height());
    }
    int over = right + gap - caption.field->x();
    if (over <= 0) continue;
    // The room on the left: up to the nearest control beside the caption's lines, or a gap
    // from the edge.
    int wall = std::min(left, gap);
    for (QWidget* other : FControls) {
      if (other->parentWidget() != caption.field->parentWidget() || other == caption.field ||
          std::find(caption.lines.begin(), caption.lines.end(), other) != caption.lines.end())
        continue;
      const QRect g = other->geometry();
      if (g.bottom() < top || g.top() >= bottom || g.right() >= left) continue;
      wall = std::max(wall, g.right() + 1 + gap);
    }
    const int shift = std::clamp(left - wall, 0, over);
    for (QLabel* line : caption.lines) line->move(line->x() - shift, line->y());
    over -= shift;
    if (over > 0) {
      QRect g = caption.field->geometry();
      g.setLeft(g.left() + over);
      caption.field->setGeometry(g);
    }
  }
}

void TfrmLsystemAssistant::GuardOneLineFields() {
  for (QLineEdit* field : {EditName, EditAxiom, EditNumberOfDirections, EditNumberofIterations,
                           EditPredecessor, EditSuccessor})
    field->setValidator(
        new OneLineValidator([this](const QString& why) { TextRefused(why); }, field));
}

// The dialog is designed for a screen 768 pixels high; on any other screen every control
// grows or shrinks with the screen's height (edges and own fonts rounded), the dialog's
// height and font with the height and its width with the screen's width (both truncated).
// A smaller screen never makes the dialog's font smaller than the desktop's (nor than
// designed, where that is smaller still): the controls then shrink only as far as their font
// does, and the dialog takes the room they need.
void TfrmLsystemAssistant::ScaleToScreen() {
  const int screenHeight = platform::ScreenHeight();
  const int screenWidth = platform::ScreenWidth();
  if (screenHeight == kDesignScreenHeight || screenHeight <= 0) {
    FitCaptions();
    setFixedSize(kDesignWidth, kDesignHeight);
    return;
  }
  const float rh = static_cast<float>(screenHeight) / kDesignScreenHeight;
  const float rw = static_cast<float>(screenWidth) / kDesignScreenWidth;
  QFont dialogFont = font();
  dialogFont.setPointSize(static_cast<int>(static_cast<float>(kFontPointSize) * rh));
  dialogFont = platform::NotBelowDefaultSize(dialogFont, font());
  // The controls scale as the screen, or as the font where it may not shrink that far.
  int numerator = screenHeight, denominator = kDesignScreenHeight;
  if (dialogFont.pointSize() * kDesignScreenHeight > kFontPointSize * screenHeight) {
    numerator = dialogFont.pointSize();
    denominator = kFontPointSize;
  }

  for (QWidget* control : FControls) {
    const QRect g = control->geometry();
    const int left = ScaleEdge(g.left(), numerator, denominator);
    const int top = ScaleEdge(g.top(), numerator, denominator);
    const int right = ScaleEdge(g.left() + g.width(), numerator, denominator);
    const int bottom = ScaleEdge(g.top() + g.height(), numerator, denominator);
    control->setGeometry(left, top, right - left, bottom - top);
    if (control->testAttribute(Qt::WA_SetFont)) {
      QFont f = control->font();
      if (f.pixelSize() > 0)
        f.setPixelSize(ScaleEdge(f.pixelSize(), numerator, denominator));
      else
        f.setPointSize(ScaleEdge(f.pointSize(), numerator, denominator));
      control->setFont(platform::NotBelowDefaultSize(f, control->font()));
    }
  }
  FitCaptions();
  // On a screen that is not 4:3 the width ratio is smaller than the height ratio the
  // controls grew by: the dialog then takes the width its controls need, so none is cut off.
  int right = 0, bottom = 0;
  for (QWidget* control : FControls) {
    if (control->parentWidget() != this) continue;
    right = std::max(right, control->geometry().right() + 1);
    bottom = std::max(bottom, control->geometry().bottom() + 1);
  }
  const int margin = ScaleEdge(8, numerator, denominator);
  setFixedSize(std::max(static_cast<int>(static_cast<float>(kDesignWidth) * rw), right + margin),
               std::max(static_cast<int>(static_cast<float>(kDesignHeight) * rh), bottom + margin));
  setFont(dialogFont);
}

// Each preview fills its panel inside the panel's bevel, at the size the panel has now.
void TfrmLsystemAssistant::CreatePreviews(const TPreviewMaker& makePreview) {
  const auto make = [&makePreview](QFrame* panel) {
    const QRect inside = panel->contentsRect();
    auto* box = makePreview ? makePreview(inside.width(), inside.height(), panel)
                            : new TPreviewBox(inside.width(), inside.height(), panel);
    if (!box) return static_cast<TPreviewBox*>(nullptr);
    box->move(inside.topLeft());
    if (box->Ok()) return box;
    delete box;
    return static_cast<TPreviewBox*>(nullptr);
  };
  try {
    AxiomTurtle = make(Panel1);
    AngleTurtle = make(PanelAngle);
    RuleTurtle = make(PanelShowRule);
  } catch (const std::bad_alloc&) {
  }
  if (AxiomTurtle && AngleTurtle && RuleTurtle) return;
  // Without all three the previews are left out altogether.
  for (TPreviewBox** box : {&AxiomTurtle, &AngleTurtle, &RuleTurtle}) {
    delete *box;
    *box = nullptr;
  }
  platform::ShowMessage(QStringLiteral("Error creating Lsystem Wizard"), this);
}

void TfrmLsystemAssistant::ConnectHandlers() {
  connect(EditAxiom, &QLineEdit::textChanged, this, &TfrmLsystemAssistant::EditAxiomChange);
  connect(ComboBoxLsystemType, &QComboBox::currentIndexChanged, this,
          &TfrmLsystemAssistant::ComboBoxLsystemTypeChange);
  for (QLineEdit* field : {EditNumberOfDirections, EditNumberofIterations}) {
    connect(field, &QLineEdit::textChanged, this,
            &TfrmLsystemAssistant::EditNumberOfDirectionsChange);
    field->installEventFilter(this);
  }
  connect(ListBoxRules, &QListWidget::itemClicked, this, &TfrmLsystemAssistant::ListBoxRulesClick);
  ListBoxRules->installEventFilter(this);
  connect(ButtonAddRule, &QPushButton::clicked, this, &TfrmLsystemAssistant::ButtonAddRuleClick);
  connect(ButtonEditRule, &QPushButton::clicked, this, &TfrmLsystemAssistant::ButtonEditRuleClick);
  connect(EditPredecessor, &QLineEdit::textChanged, this,
          &TfrmLsystemAssistant::EditPredecessorChange);
  connect(EditSuccessor, &QLineEdit::textChanged, this, &TfrmLsystemAssistant::EditSuccessorChange);
  connect(ButtonOKRule, &QPushButton::clicked, this, &TfrmLsystemAssistant::ButtonOKRuleClick);
  connect(ButtonCancelRule, &QPushButton::clicked, this,
          &TfrmLsystemAssistant::ButtonCancelRuleClick);
  connect(ButtonOK, &QPushButton::clicked, this, &TfrmLsystemAssistant::ButtonOKClick);
  connect(ButtonCancel, &QPushButton::clicked, this, &TfrmLsystemAssistant::ButtonCancelClick);
}

}  // namespace ramiflor
