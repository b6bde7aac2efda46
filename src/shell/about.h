#pragma once
// The About box: the program's title, the version strings it was built with, and two links,
// the home page and an e-mail address, that open in the user's browser or mail program.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace ramiflor {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  // The two link texts, with leading and trailing blanks removed. The e-mail link is given
  // as "mailto:" followed by the address.
  void SetURL(const QString& text);
  void SetEMailAddress(const QString& text);

  // Fills the title and the five version labels; runs once, when the box is created.
  void FormCreate();
  // Click on a link label: marks it visited and opens its text with the desktop's default
  // action. A label holding only blanks does nothing.
  void GotoURL(QLabel* label);

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* ProductVersion;
  QLabel* CompanyName;
  QLabel* LegalCopyright;
  QLabel* LegalTrademarks;
  QLabel* Comments;
  QLabel* lblEMailAddress;
  QLabel* lblURL;
  QPushButton* OKButton;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

// The one About box of the program, created at start-up right after the frame and alive
// until the program ends; nullptr before.
extern TAboutBox* AboutBox;

}  // namespace ramiflor
