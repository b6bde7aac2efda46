#pragma once
// Printing on paper or into a PDF file: margins that a printer can print inside, a header on
// every page (what is printed, and "Page n of m"), long lines wrapped rather than cut, and the
// PDF file that the print dialog proposes.

#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

class QFont;
class QPainter;
class QPrinter;

namespace ramiflor::platform {

// Nothing is printed nearer to the paper's edge than this, nor inside the printer's own
// unprintable border where that is wider.
inline constexpr double MinPrintMarginMm = 15.0;

// Widens the printer's margins to MinPrintMarginMm, or to the printer's own minimum where that
// is larger, on every side; wider margins chosen in the page setup stay.
void ApplyPrintMargins(QPrinter& printer);

// A print into a PDF file proposes pdfPath (beside the document) unless this printer already
// printed into a file the user chose. A real printer chosen before stays chosen.
void ProposePdfFile(QPrinter& printer, const QString& pdfPath);

// The PDF file proposed for a document: its name with ".pdf" in place of its extension, in
// its folder. Empty for a document without a folder.
QString PdfBeside(const QString& folder, const QString& fileName);

struct TPrintLine {
  QString Text;     // tabs already expanded
  QString Section;  // what the header names on a page that begins with this line
};

// The header of page `page` of `pages`: "title - section" and "Page n of m".
QString PageHeaderText(const QString& title, const QString& section);
QString PageNumberText(int page, int pages);

// Prints the lines in the font inside the margins, a header on every page, lines too long for
// the page wrapped. Empty when done, else the message that says why printing failed.
QString PrintTextPages(QPrinter& printer, const QFont& font, const QString& title,
                       const std::vector<TPrintLine>& lines);

// Prints one page: the header, and below it a picture of `size` units drawn by draw, scaled
// to fit the rest of the page inside the margins, its proportions kept. draw gets the pen width
// that prints a fine line, in the picture's units. Empty when done, else why it failed.
QString PrintPicturePage(QPrinter& printer, const QString& title, QSizeF size,
                         const std::function<void(QPainter&, double penWidth)>& draw);

}  // namespace ramiflor::platform
