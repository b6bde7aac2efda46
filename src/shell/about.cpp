#include "shell/about.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <numbers>

#include "platform/Shell.h"
#include "platform/VersionInfo.h"

namespace ramiflor {

TAboutBox* AboutBox = nullptr;

namespace {

const QColor kLinkColour(0x00, 0x00, 0xFF);     // blue
const QColor kVisitedColour(0x80, 0x00, 0x00);  // maroon

void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, int left, int top) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->move(left, top);
  return label;
}

void SetCaption(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

void Branch(QPainter& painter, QPointF from, double angle, double length, int depth) {
  const QPointF to(from.x() + length * std::cos(angle), from.y() - length * std::sin(angle));
  painter.drawLine(from, to);
  if (depth == 0) return;
  constexpr double kTurn = 0.45;
  Branch(painter, to, angle + kTurn, length * 0.7, depth - 1);
  Branch(painter, to, angle - kTurn, length * 0.7, depth - 1);
  Branch(painter, to, angle, length * 0.55, depth - 1);
}

// The program's icon: the application's own when it has one, else a small drawn plant.
QPixmap ProgramIconPixmap() {
  const QIcon icon = QGuiApplication::windowIcon();
  if (!icon.isNull()) return icon.pixmap(65, 57);
  QPixmap pixmap(65, 57);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x20, 0x70, 0x20), 1.2));
  Branch(painter, QPointF(32.5, 56), std::numbers::pi / 2, 17, 4);
  return pixmap;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("About"));
  QFont font = this->font();
  font.setPointSize(8);
  setFont(font);
  setFixedSize(449, 275);

  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);  // lowered outer, raised inner bevel
  Panel1->setLineWidth(1);
  Panel1->setGeometry(8, 8, 433, 217);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setGeometry(8, 8, 65, 57);
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setPixmap(ProgramIconPixmap());

  ProductName = MakeLabel(Panel1, 88, 8);
  QFont titleFont = font;
  titleFont.setBold(true);
  titleFont.setPixelSize(16);
  ProductName->setFont(titleFont);
  ProductVersion = MakeLabel(Panel1, 88, 32);
  CompanyName = MakeLabel(Panel1, 88, 48);
  LegalCopyright = MakeLabel(Panel1, 16, 80);
  LegalTrademarks = MakeLabel(Panel1, 16, 104);
  Comments = MakeLabel(Panel1, 16, 128);
  Comments->setWordWrap(true);
  Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Comments->resize(273, 57);

  lblEMailAddress = MakeLabel(Panel1, 16, 168);
  lblURL = MakeLabel(Panel1, 16, 190);
  for (QLabel* link : {lblEMailAddress, lblURL}) {
    QFont linkFont = font;
    linkFont.setUnderline(true);
    link->setFont(linkFont);
    SetTextColour(link, kLinkColour);
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
  }

  // Placeholders until the box is filled and the frame hands over the links.
  SetCaption(ProductName, QStringLiteral("Product Name"));
  SetCaption(ProductVersion, QStringLiteral("Version"));
  SetCaption(CompanyName, QStringLiteral("Company"));
  SetCaption(LegalCopyright, QStringLiteral("Copyright"));
  SetCaption(LegalTrademarks, QStringLiteral("Trademarks"));
  Comments->setText(QStringLiteral("Comments"));
  SetCaption(lblEMailAddress, QStringLiteral("EMail"));
  SetCaption(lblURL, QStringLiteral("URL"));

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setGeometry(195, 236, 58, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  FormCreate();
}

void TAboutBox::FormCreate() {
  SetCaption(ProductName, QGuiApplication::applicationDisplayName());
  for (QLabel* label : {ProductVersion, CompanyName, Comments, LegalCopyright, LegalTrademarks})
    label->clear();

  const platform::VersionInfo info = platform::ProgramVersionInfo();
  if (info.IsEmpty()) return;
  if (!info.Query(QString::fromLatin1(platform::kTranslationPath))) return;

  // The strings are always read from the US English block; the translation table only tells
  // whether there are any.
  const QString block = QString::fromLatin1(platform::kStringBlock);
  const auto value = [&](const char* name) {
    return info.Query(platform::VersionInfo::StringPath(block, QString::fromLatin1(name)));
  };
  if (const auto v = value("ProductVersion")) SetCaption(ProductVersion, "Version: " + *v);
  if (const auto v = value("Comments")) Comments->setText(*v);
  if (const auto v = value("LegalCopyright")) SetCaption(LegalCopyright, *v);
  if (const auto v = value("LegalTrademarks")) SetCaption(LegalTrademarks, *v);
  if (const auto v = value("CompanyName")) SetCaption(CompanyName, *v);
}

void TAboutBox::SetURL(const QString& text) { SetCaption(lblURL, text.trimmed()); }

void TAboutBox::SetEMailAddress(const QString& text) {
  SetCaption(lblEMailAddress, text.trimmed());
}

void TAboutBox::GotoURL(QLabel* label) {
  const QString target = label->text().trimmed();
  if (target.isEmpty()) return;
  // A visited link stays maroon for the rest of the run.
  SetTextColour(label, kVisitedColour);
  label->repaint();
  platform::ShellOpen(target);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      (watched == lblURL || watched == lblEMailAddress)) {
    auto* label = static_cast<QLabel*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint()))
      GotoURL(label);
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutBox::showEvent(QShowEvent* event) {
  // Centred on the screen each time it is shown.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
  }
  QDialog::showEvent(event);
}

}  // namespace ramiflor
