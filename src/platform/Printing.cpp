#include "platform/Printing.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace ramiflor::platform {

namespace {

constexpr double kMmPerInch = 25.4;
// A fine line on paper, as a pen drawing one would choose.
constexpr double kFineLineMm = 0.2;

QString StartFailed(const QPrinter& printer) {
  return QString("Printing failed: the printer \"%1\" could not be started")
      .arg(printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName());
}

const QString kNewPageFailed = QStringLiteral("Printing failed: a new page could not be started");

// The printable rectangle inside the margins, in the painter's coordinates (device pixels from
// the top left corner of the margins).
QRectF PaintRect(const QPrinter& printer) {
  return QRectF(QPointF(0, 0),
                QSizeF(printer.pageLayout().paintRectPixels(printer.resolution()).size()));
}

// Rows of at most `width`: a longer line goes on in the next row, character by character
// (L-system lines have few blanks to break at).
QStringList Wrap(const QString& text, const QFontMetricsF& metrics, qreal width) {
  if (text.isEmpty() || metrics.horizontalAdvance(text) <= width) return {text};
  QStringList rows;
  QString row;
  qreal used = 0;
  for (const QChar c : text) {
    const qreal advance = metrics.horizontalAdvance(c);
    if (!row.isEmpty() && used + advance > width) {
      rows << row;
      row.clear();
      used = 0;
    }
    row += c;
    used += advance;
  }
  rows << row;
  return rows;
}

// The header at the top of the page: what is printed at the left, the page number at the
// right, a rule below. Returns the height it takes, the gap to the text below included.
qreal DrawHeader(QPainter& painter, const QRectF& page, const QString& left, const QString& right) {
  const QFontMetricsF metrics(painter.font(), painter.device());
  const qreal line = metrics.lineSpacing();
  const qreal rightWidth = metrics.horizontalAdvance(right);
  const qreal leftWidth =
      std::max<qreal>(0, page.width() - rightWidth - metrics.averageCharWidth() * 2);
  painter.drawText(QPointF(0, metrics.ascent()),
                   metrics.elidedText(left, Qt::ElideRight, leftWidth));
  painter.drawText(QPointF(page.width() - rightWidth, metrics.ascent()), right);
  const qreal rule = line * 1.25;
  QPen pen = painter.pen();
  pen.setWidthF(std::max<qreal>(1, painter.device()->logicalDpiY() * 0.1 / kMmPerInch));
  painter.save();
  painter.setPen(pen);
  painter.drawLine(QPointF(0, rule), QPointF(page.width(), rule));
  painter.restore();
  return line * 2;
}

}  // namespace

void ApplyPrintMargins(QPrinter& printer) {
  QPageLayout layout = printer.pageLayout();
  layout.setUnits(QPageLayout::Millimeter);  // the margins and the printer's minimum too
  const QMarginsF current = layout.margins();
  const QMarginsF own = layout.minimumMargins();
  const auto wide = [](double a, double b) { return std::max({a, b, MinPrintMarginMm}); };
  const QMarginsF margins(wide(current.left(), own.left()), wide(current.top(), own.top()),
                          wide(current.right(), own.right()), wide(current.bottom(), own.bottom()));
  printer.setPageMargins(margins, QPageLayout::Millimeter);
}

QString PdfBeside(const QString& folder, const QString& fileName) {
  if (folder.isEmpty()) return {};
  QString base = QFileInfo(fileName).completeBaseName();
  if (base.isEmpty()) base = fileName;
  QString path = folder;
  if (!path.endsWith('/')) path += '/';
  return path + base + ".pdf";
}

void ProposePdfFile(QPrinter& printer, const QString& pdfPath) {
  if (pdfPath.isEmpty() || !printer.outputFileName().isEmpty()) return;
  const QString name = printer.printerName();
  const bool realPrinter = printer.outputFormat() == QPrinter::NativeFormat && !name.isEmpty();
  printer.setOutputFileName(pdfPath);  // makes it a PDF printer
  if (realPrinter) printer.setPrinterName(name);
}

QString PageHeaderText(const QString& title, const QString& section) {
  return section.isEmpty() ? title : title + " - " + section;
}

QString PageNumberText(int page, int pages) {
  return QString("Page %1 of %2").arg(page).arg(pages);
}

QString PrintTextPages(QPrinter& printer, const QFont& font, const QString& title,
                       const std::vector<TPrintLine>& lines) {
  ApplyPrintMargins(printer);
  QPainter painter;
  if (!painter.begin(&printer)) return StartFailed(printer);
  painter.setFont(QFont(font, &printer));
  const QFontMetricsF metrics(painter.font(), &printer);
  const QRectF page = PaintRect(printer);
  const qreal lineHeight = metrics.lineSpacing();
  const qreal headerHeight = lineHeight * 2;

  struct Row {
    QString text;
    std::size_t line;
  };
  std::vector<Row> rows;
  rows.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const QString& row : Wrap(lines[i].Text, metrics, page.width())) rows.push_back({row, i});

  const auto perPage = static_cast<std::size_t>(
      std::max(1.0, std::floor((page.height() - headerHeight) / lineHeight)));
  const std::size_t pages = std::max<std::size_t>(1, (rows.size() + perPage - 1) / perPage);
  for (std::size_t p = 0; p < pages; ++p) {
    if (p > 0 && !printer.newPage()) {
      painter.end();
      return kNewPageFailed;
    }
    const std::size_t first = p * perPage;
    const QString section = first < rows.size() ? lines[rows[first].line].Section : QString();
    DrawHeader(painter, page, PageHeaderText(title, section),
               PageNumberText(static_cast<int>(p + 1), static_cast<int>(pages)));
    qreal y = headerHeight;
    for (std::size_t r = first; r < std::min(rows.size(), first + perPage); ++r) {
      painter.drawText(QPointF(0, y + metrics.ascent()), rows[r].text);
      y += lineHeight;
    }
  }
  painter.end();
  return {};
}

QString PrintPicturePage(QPrinter& printer, const QString& title, QSizeF size,
                         const std::function<void(QPainter&, double penWidth)>& draw) {
  ApplyPrintMargins(printer);
  QPainter painter;
  if (!painter.begin(&printer)) return StartFailed(printer);
  painter.setFont(QFont(QGuiApplication::font(), &printer));
  const QRectF page = PaintRect(printer);
  const qreal header = DrawHeader(painter, page, title, PageNumberText(1, 1));
  if (size.width() > 0 && size.height() > 0) {
    const QRectF room(0, header, page.width(), std::max<qreal>(0, page.height() - header));
    const qreal scale = std::min(room.width() / size.width(), room.height() / size.height());
    painter.translate(room.left() + (room.width() - size.width() * scale) / 2, room.top());
    painter.scale(scale, scale);
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    const double fine = printer.resolution() * kFineLineMm / kMmPerInch;
    draw(painter, fine / scale);
  }
  painter.end();
  return {};
}

}  // namespace ramiflor::platform
