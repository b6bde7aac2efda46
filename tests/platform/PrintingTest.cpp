#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/Printing.h"

namespace ramiflor::platform {
namespace {

// Margins narrower than 15 mm widen to it; wider ones, chosen in the page setup, stay.
TEST(Printing, MarginsAreAtLeastFifteenMillimetres) {
  const struct {
    const char* what;
    QMarginsF chosen, printed;
  } cases[] = {
      {"the PDF writer's own", {3.53, 3.53, 3.53, 3.53}, {15, 15, 15, 15}},
      {"none", {0, 0, 0, 0}, {15, 15, 15, 15}},
      {"one side wider", {20, 10, 15, 40}, {20, 15, 15, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageMargins(c.chosen, QPageLayout::Millimeter);
    ApplyPrintMargins(printer);
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    EXPECT_NEAR(margins.left(), c.printed.left(), 0.01);
    EXPECT_NEAR(margins.top(), c.printed.top(), 0.01);
    EXPECT_NEAR(margins.right(), c.printed.right(), 0.01);
    EXPECT_NEAR(margins.bottom(), c.printed.bottom(), 0.01);
  }
}

// The print dialog shows the PDF file beside the document; a file the user chose in an earlier
// print stays.
TEST(Printing, ThePrintDialogProposesAPdfBesideTheDocument) {
  EXPECT_EQ(PdfBeside("/docs/plants/", "Koch.lin"), "/docs/plants/Koch.pdf");
  EXPECT_EQ(PdfBeside("/docs/plants", "my.plants.l"), "/docs/plants/my.plants.pdf");
  EXPECT_EQ(PdfBeside("", "Untitled.lin"), "");

  QPrinter printer(QPrinter::HighResolution);
  ProposePdfFile(printer, "/docs/plants/Koch.pdf");
  {
    QPrintDialog dialog(&printer);
    auto* name = dialog.findChild<QLineEdit*>("filename");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "/docs/plants/Koch.pdf");
  }
  printer.setOutputFileName("/elsewhere/chosen.pdf");
  ProposePdfFile(printer, "/docs/plants/Koch.pdf");
  EXPECT_EQ(printer.outputFileName(), "/elsewhere/chosen.pdf");
}

}  // namespace
}  // namespace ramiflor::platform
