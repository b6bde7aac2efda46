#pragma once
// Reads a PDF file back with another program than the one that wrote it (poppler's pdftotext
// and pdftoppm): the words on each page with their boxes, in points from the page's top left
// corner, and a page as a picture.

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <vector>

namespace ramiflor::test {

struct PdfWord {
  QString text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PdfPage {
  double width = 0, height = 0;  // points
  std::vector<PdfWord> words;
  // The page's words in reading order, one blank apart.
  QString Text() const {
    QStringList all;
    for (const PdfWord& w : words) all << w.text;
    return all.join(' ');
  }
};

inline constexpr double kPointsPerMm = 72.0 / 25.4;

// Empty when pdftotext is missing or the file cannot be read.
inline std::vector<PdfPage> ReadPdfWords(const QString& pdf) {
  const QString tool = QStandardPaths::findExecutable("pdftotext");
  if (tool.isEmpty()) return {};
  QProcess process;
  process.start(tool, {"-bbox", pdf, "-"});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  std::vector<PdfPage> pages;
  QXmlStreamReader xml(process.readAllStandardOutput());
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == QLatin1String("page")) {
      pages.push_back({a.value("width").toDouble(), a.value("height").toDouble(), {}});
    } else if (xml.name() == QLatin1String("word") && !pages.empty()) {
      PdfWord w;
      w.xMin = a.value("xMin").toDouble();
      w.yMin = a.value("yMin").toDouble();
      w.xMax = a.value("xMax").toDouble();
      w.yMax = a.value("yMax").toDouble();
      w.text = xml.readElementText();
      pages.back().words.push_back(w);
    }
  }
  return pages;
}

// Page `page` (from 1) drawn in grey at `dpi`; a null image when pdftoppm is missing.
inline QImage RenderPdfPage(const QString& pdf, int page, int dpi) {
  const QString tool = QStandardPaths::findExecutable("pdftoppm");
  QTemporaryDir dir;
  if (tool.isEmpty() || !dir.isValid()) return {};
  QProcess process;
  const QString base = dir.filePath("page");
  process.start(tool, {"-png", "-gray", "-r", QString::number(dpi), "-f", QString::number(page),
                       "-l", QString::number(page), "-singlefile", pdf, base});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return QImage(base + ".png");
}

}  // namespace ramiflor::test
