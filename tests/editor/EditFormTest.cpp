/*
 * Drives the L-system editor window through its widgets, menu actions and public methods, with
 * real files, scripted dialog answers and a counting host in place of the application frame. A
 * document's bytes go to disk, OpenDocument scans them into blocks, the editor shows one block, a
 * commit puts the edited text back and rescans, and Save1Click writes the blocks out again. The
 * tests check this path at its stages, then the failures of reading and saving, closing, printing,
 * the busy state, help numbers and layout. Dialog answers must be queued before the call that asks
 * for them, and typed text reaches the stored blocks only by a commit.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <sys/stat.h>

#include "documents/MDIEdit.h"
#include "documents/ProgramEditor.h"
#include "platform/Help.h"
#include "platform/Registry.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Screen.h"
#include "platform/TUpDown.h"
#include "shell/LSystemTypes.h"
#include "support/SystemLimits.h"
#include "support/TestSupport.h"

namespace ramiflor {
namespace {

using platform::DialogKind;

// Counts the commands the form hands on to its owner, so a test can tell that a menu item reached
// the host and how often.
class FakeHost : public TEditFormHost {
 public:
  void New1Click() override { ++news; }
  void Open1Click() override { ++opens; }
  void Exit1Click() override { ++exits; }
  void SetOpenDialogFileName(const QString& f) override { openName = f; }
  bool UseAssistant() const override { return useAssistant; }
  int news = 0, opens = 0, exits = 0;
  QString openName;
  bool useAssistant = false;
};

// A file that cannot be opened gives a marker instead of an empty array, so an expectation of ""
// proves that the file exists and is empty.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE returns from the function it stands in, so a failed open ends only this helper and
// the calling test goes on. The QFile closes at the end of the scope, so the bytes are on disk
// before anyone opens the path.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class EditFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen size must be set before the form is constructed, because the form takes its
    // height from it then.
    platform::SetScreenSizeForTesting(1024, 768);
    // A folder named after the running test keeps files such as plants.lin, which many tests
    // write, apart from each other.
    folder_ = test::ScratchFolder() + "/" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    QDir().mkpath(folder_);
    form_ = new TEditForm(&host_);
    form_->show();
    form_->activateWindow();
    // Commits depend on focus changes between widgets, and those need an active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_));
    // This variable lives outside the fixture, so a value left by an earlier test would otherwise
    // carry over into this one.
    SaveAsUntitled = false;
  }
  void TearDown() override {
    form_->ApproveClose();
    // The form holds a pointer to host_, so it is deleted here, while the fixture's members still
    // exist.
    delete form_;
    platform::ClearScreenSizeForTesting();
  }
  QString Path(const QString& name) const { return folder_ + "/" + name; }
  // Writes the bytes and loads them into the one form of the fixture, replacing the document it
  // held. The full path comes back even when opening fails, since EXPECT_TRUE only records the
  // failure.
  QString Open(const QString& name, const QByteArray& bytes) {
    WriteFile(Path(name), bytes);
    EXPECT_TRUE(form_->OpenDocument(Path(name)));
    return Path(name);
  }
  QStringList ListItems() const {
    QStringList items;
    for (int i = 0; i < form_->LSystemList->count(); ++i) items << form_->LSystemList->itemText(i);
    return items;
  }
  QString Errors() const { return form_->memoErrors->toPlainText(); }
  // Appends to the end of the shown block by real key events. Line breaks are sent as Return
  // between the pieces, so "\n; more" splits into an empty piece and "; more" and gives one Return
  // followed by the text. Nothing is committed here: the caller moves the focus away or calls
  // EditorExit.
  void Type(const QString& text) {
    form_->Editor->setFocus();
    form_->Editor->moveCursor(QTextCursor::End);
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(form_->Editor, Qt::Key_Return);
      QTest::keyClicks(form_->Editor, lines[i]);
    }
  }

  FakeHost host_;
  TEditForm* form_ = nullptr;
  QString folder_;
};

// Three L-systems with one special trait each: Koch has a leading comment and an iteration
// directive, Broken has a line X that does not compile, and Bush has a tab. Without the blank line
// the blocks hold 7 + 5 + 4 = 16 lines.
const QByteArray kDoc =
    "; plants\r\nKoch {\r\n  Dirs 6\r\n  Axiom F\r\n  F=F+F--F+F\r\n  #Iterations = 3\r\n}\r\n"
    "\r\nBroken {\r\n  Dirs 4\r\n  Axiom F\r\n  X\r\n}\r\n"
    "Bush {\r\n\tDirs 8\r\n  Axiom F\r\n}\r\n";

TEST_F(EditFormTest, OpeningShowsTheFirstLSystemAndOnlyItsVerdict) {
  Open("plants.lin", kDoc);
  EXPECT_EQ(form_->windowTitle(), "plants.lin");
  EXPECT_EQ(ListItems(), (QStringList{"Koch", "Broken", "Bush"}));
  EXPECT_EQ(form_->lblNrLSystems->text(), "(3)");
  EXPECT_EQ(form_->LSystemList->currentIndex(), 0);
  EXPECT_EQ(form_->Editor->Lines(),
            (StringList{"; plants", "Koch {", "  Dirs 6", "  Axiom F", "  F=F+F--F+F",
                        "  #Iterations = 3", "}"}));
  // Broken is faulty too, but only the selected L-system is checked, so its error does not appear
  // here.
  EXPECT_EQ(Errors(), "Koch compiles");
  // The 3 comes from the #Iterations directive in Koch, and the edit field and the up-down control
  // must agree on it.
  EXPECT_EQ(form_->EditNrOfIterations->text(), "3");
  EXPECT_EQ(form_->UpDown1->Position(), 3);
  EXPECT_FALSE(form_->DocumentChanged());
  EXPECT_FALSE(form_->Editor->Modified());
  EXPECT_EQ(form_->StatusPanel1->text(), "Type: Ramiflor");
  EXPECT_EQ(form_->StatusPanel0->text(), " Line: 1 Col: 1" + QString(24, ' ') + "Koch");
  // Tabs are expanded by the scan; empty lines are gone.
  EXPECT_EQ(form_->Blocks()[2][1], "   Dirs 8");
  EXPECT_EQ(form_->Blocks()[1].front(), "Broken {");
}

TEST_F(EditFormTest, SelectingAnotherLSystemShowsAndChecksIt) {
  Open("plants.l", kDoc);
  EXPECT_EQ(form_->StatusPanel1->text(), "Type: FractInt");
  form_->LSystemList->setCurrentIndex(1);
  // The handler is called directly after the index is set, so the test does not depend on a signal
  // from a selection made by code.
  form_->LSystemListChange(1);
  EXPECT_EQ(form_->Editor->Lines(), (StringList{"Broken {", "  Dirs 4", "  Axiom F", "  X", "}"}));
  EXPECT_EQ(Errors(), "Broken: Error in line number 4 : Syntax Error");
  EXPECT_TRUE(form_->StatusPanel0->text().endsWith("Broken"));
}

TEST_F(EditFormTest, ScanProblemsAndDirectiveWarningsComeBeforeTheVerdictClearsThem) {
  WriteFile(Path("bad.lin"), "A {\nDirs 4\nAxiom F\n#Colour red\n}\n; trailing\n");
  // The verdict clears what the scan and the directives reported.
  ASSERT_TRUE(form_->OpenDocument(Path("bad.lin")));
  // The text after the last closing brace becomes a block of its own, listed as "Bad Lsystem". It
  // has no name, so nothing stands before the colon.
  EXPECT_EQ(Errors(), ": Error in line number 1 : Missing \"{\"");
  EXPECT_EQ(ListItems(), (QStringList{"A", "Bad Lsystem"}));
  // The faulty block is selected, not the first one as with a well-formed file.
  EXPECT_EQ(form_->LSystemList->currentIndex(), 1);
  form_->ClearErrors();
  // With false as the second argument the load gives no verdict, so the directive warning stays
  // visible. The pane is cleared first so that only this load can have filled it.
  form_->LoadLSystem(0, false);
  EXPECT_EQ(Errors(), "Warning: Unrecognized directive: COLOUR RED");
}

TEST_F(EditFormTest, CommitPutsTheEditedBlockBackAndRescans) {
  Open("plants.lin", kDoc);
  // The editor now holds two complete L-systems in one block. The rescan after the commit splits
  // them, and Second takes its place directly behind Koch.
  Type("\nSecond {\nDirs 4\nAxiom G\n}");
  form_->btnSyntaxCheck->setFocus();  // the editor loses the focus: commit
  QApplication::processEvents();
  EXPECT_TRUE(form_->DocumentChanged());
  EXPECT_EQ(ListItems(), (QStringList{"Koch", "Second", "Broken", "Bush"}));
  EXPECT_EQ(form_->LSystemList->currentIndex(), 0);
  EXPECT_EQ(form_->lblNrLSystems->text(), "(4)");
  // The editor shows the selected block as stored, so a second commit adds nothing twice.
  EXPECT_FALSE(form_->Editor->toPlainText().contains("Second"));
  // The flag is set by hand so that the commit has work to do although the text is the same. The
  // list must stay at four entries.
  form_->Editor->SetModified(true);
  form_->EditorExit();
  EXPECT_EQ(ListItems().size(), 4);
  EXPECT_EQ(Errors(), "");  // a commit clears the pane even when nothing changed
}

TEST_F(EditFormTest, CommittingAnEmptiedEditorRemovesTheLSystem) {
  Open("plants.lin", kDoc);
  form_->Editor->selectAll();
  form_->Editor->setFocus();
  QTest::keyClick(form_->Editor, Qt::Key_Delete);
  // An emptied block is dropped instead of being stored as an empty one, and the L-system that
  // followed it is shown in its place.
  form_->EditorExit();
  EXPECT_EQ(ListItems(), (QStringList{"Broken", "Bush"}));
  EXPECT_EQ(form_->Editor->toPlainText().left(8), "Broken {");
  EXPECT_TRUE(form_->DocumentChanged());
}

TEST_F(EditFormTest, RemoveTheOnlyOrOneOfSeveral) {
  Open("plants.lin", kDoc);
  form_->LSystemList->setCurrentIndex(2);
  form_->LSystemListChange(2);
  form_->btnRemoveClick();
  EXPECT_EQ(ListItems(), (QStringList{"Koch", "Broken"}));
  // After a removal the selection goes back to the first entry, not to a neighbour of the removed
  // one.
  EXPECT_EQ(form_->LSystemList->currentIndex(), 0);
  EXPECT_TRUE(form_->Editor->toPlainText().contains("Koch {"));

  Open("one.lin", "Only {\nDirs 4\nAxiom F\n}\n");
  form_->btnRemoveClick();
  // Removing the last L-system leaves one empty block, listed as "Unnamed" and counted as 1, so
  // the list does not become empty as it does for a new document.
  EXPECT_EQ(ListItems(), QStringList{"Unnamed"});
  EXPECT_EQ(form_->Editor->toPlainText(), "");
  EXPECT_EQ(form_->lblNrLSystems->text(), "(1)");
  ASSERT_TRUE(form_->Save1Click());
  EXPECT_EQ(ReadAll(Path("one.lin")), "");  // one empty block: an empty file
}

TEST_F(EditFormTest, SaveWritesEveryLineWithCrLfAndReopensTheSame) {
  const QString path = Open("plants.lin", kDoc);
  Type("\n; more");
  form_->btnRun->setFocus();
  ASSERT_TRUE(form_->Save1Click());
  EXPECT_FALSE(form_->DocumentChanged());
  const QByteArray saved = ReadAll(path);
  EXPECT_TRUE(saved.startsWith("; plants\r\nKoch {\r\n"));
  EXPECT_TRUE(saved.contains("}\r\n; more\r\nBroken {\r\n"));
  // The tab before Dirs was expanded to three blanks on opening, and the file keeps the blanks.
  // Saving therefore normalises a document even where it was not edited.
  EXPECT_TRUE(saved.contains("Bush {\r\n   Dirs 8\r\n"));
  EXPECT_TRUE(saved.endsWith("}\r\n"));
  // The blank line that stood before Broken is not written back, because the scan dropped it.
  EXPECT_FALSE(saved.contains("\r\n\r\n"));
}

TEST_F(EditFormTest, AFailedSaveKeepsTheOldFileAndTheChanges) {
  const QString path = Open("keep.lin", kDoc);
  Type(" ; edited");
  form_->EditorExit();
  // The folder vanishes before the save.
  test::ScriptedDialogs dialogs;
  QDir(folder_).removeRecursively();
  EXPECT_FALSE(form_->Save1Click());
  EXPECT_TRUE(form_->DocumentChanged());
  ASSERT_EQ(dialogs.Texts(DialogKind::Error).size(), 1);
  EXPECT_TRUE(dialogs.Texts(DialogKind::Error)[0].contains("keep.lin"));

  // A file that exists is replaced only once the whole text is written.
  QDir().mkpath(folder_);
  WriteFile(path, "old text");
  // Without write permission on the folder no new file can be created in it, while the old one
  // stays readable.
  QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // A privileged user can write despite the permission bits, so a trial file decides whether the
  // check can be made at all.
  const bool folderLocked = !QFile(folder_ + "/probe").open(QIODevice::WriteOnly);
  if (folderLocked) {
    test::ScriptedDialogs more;
    EXPECT_FALSE(form_->Save1Click());
    EXPECT_EQ(ReadAll(path), "old text");
    EXPECT_EQ(more.Texts(DialogKind::Error).size(), 1);
  }
  // The write permission is given back so that the folder can be cleaned up or used again.
  QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ExeOwner);
}

// A full disk: the save fails with the system's words, the file on the disk stays as it
// was and the document stays changed, for a small document and a large one. With one page
// more the same save succeeds.
TEST_F(EditFormTest, AFullDiskKeepsTheOldFileAndSaysWhy) {
  test::SmallDisk disk;
  RAMIFLOR_SKIP_UNLESS_USABLE(disk);
  QByteArray large;
  for (int i = 0; i < 10000; ++i) large += "B" + QByteArray::number(i) + " {\r\n  Axiom F\r\n}\r\n";
  for (const QByteArray& old : {kDoc, large}) {
    // On the second pass the disk is still as full as the last LeavePages left it, so room must be
    // made before the old file is written.
    QFile::remove(QString::fromStdString(disk.Path("filler")));
    const QString path = QString::fromStdString(disk.Path("doc.lin"));
    WriteFile(path, old);
    ASSERT_TRUE(form_->OpenDocument(path));
    Type(" ; edited");
    form_->EditorExit();
    std::uint64_t size = 0;
    // Works out the size of the file to be saved: the bytes of each line plus two for CR LF, so a
    // line "}" counts 3. The blocks already contain the committed edit.
    for (const auto& block : form_->Blocks())
      for (const auto& line : block) size += line.size() + 2;

    // The old file keeps its pages until the new text is complete, so the free pages alone must
    // hold the whole text. One page less must make the save fail.
    disk.LeavePages(test::SmallDisk::PagesFor(size) - 1);
    test::ScriptedDialogs dialogs;
    EXPECT_FALSE(form_->Save1Click());
    EXPECT_TRUE(form_->DocumentChanged());
    EXPECT_EQ(ReadAll(path), old);
    // Comparing the whole list also proves that exactly one error was shown.
    EXPECT_EQ(dialogs.Texts(DialogKind::Error),
              QStringList{"Cannot write file \"" + path + "\". No space left on device."});

    disk.LeavePages(test::SmallDisk::PagesFor(size));
    EXPECT_TRUE(form_->Save1Click());
    EXPECT_FALSE(form_->DocumentChanged());
    EXPECT_EQ(ReadAll(path).size(), static_cast<qsizetype>(size));
  }
}

TEST_F(EditFormTest, SaveAsFollowsTheChosenFilterAndRemembersThePath) {
  Open("plants.lin", kDoc);
  test::ScriptedDialogs dialogs;
  dialogs.ChooseFile(Path("fract.lin"), 2);  // FractInt filter, a name ending in .lin
  ASSERT_TRUE(form_->Saveas1Click());
  // The filter decides the extension and the document type. As fract.lin does not end in .l, the
  // extension is appended and not exchanged for .lin.
  EXPECT_EQ(form_->DocumentFileName(), "fract.lin.l");
  EXPECT_EQ(form_->windowTitle(), "fract.lin.l");
  EXPECT_EQ(form_->DocumentKind(), dkFractInt);
  EXPECT_EQ(form_->StatusPanel1->text(), "Type: FractInt");
  EXPECT_TRUE(QFile::exists(Path("fract.lin.l")));
  EXPECT_EQ(host_.openName, Path("fract.lin.l"));
  platform::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(ApplicationKey(), false));
  EXPECT_EQ(registry.ReadString(DataPathValue), Path("fract.lin.l"));
  // The dialog was preset from the old name.
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  // The proposed name comes without its extension, and the filter index counts from 1, so 1 stands
  // for *.lin.
  EXPECT_EQ(dialogs.Shown()[0].file.fileName, "plants");
  EXPECT_EQ(dialogs.Shown()[0].file.filterIndex, 1);
  EXPECT_EQ(dialogs.Shown()[0].file.filter,
            "Ramiflor Files (*.lin)|*.lin|FractInt Files (*.l)|*.l|lparser Files (*.ls)|*.ls");
}

TEST_F(EditFormTest, UntitledNamesAreWrittenAtOnceButAskAgainNextTime) {
  form_->NewDocument();
  EXPECT_EQ(form_->windowTitle(), "Untitled.lin");
  EXPECT_EQ(form_->LSystemList->count(), 0);
  test::ScriptedDialogs dialogs;
  dialogs.ChooseFile(Path("untitled2.lin"), 1);
  ASSERT_TRUE(form_->Save1Click());  // an untitled document goes to Save As
  EXPECT_TRUE(QFile::exists(Path("untitled2.lin")));
  dialogs.CancelFile();
  // The comparison ignores case, since the file was saved as untitled2.lin in small letters.
  EXPECT_FALSE(form_->Save1Click());  // and a name beginning with UNTITLED asks again
  EXPECT_EQ(dialogs.Shown().size(), 2u);
}

TEST_F(EditFormTest, CloseQueryAsksOnlyForChangesAndKeepsWhatWasNotSaved) {
  Open("plants.lin", kDoc);
  EXPECT_TRUE(form_->FormCloseQuery());  // nothing changed: no question

  // The blank is typed but not committed, and the close query must still count it as a change.
  Type(" ");
  {
    test::ScriptedDialogs dialogs;
    dialogs.Cancel();
    EXPECT_FALSE(form_->FormCloseQuery());
    EXPECT_EQ(dialogs.Texts(DialogKind::YesNoCancel), QStringList{"Save changes to plants.lin?"});
  }
  {
    test::ScriptedDialogs dialogs;
    dialogs.No();
    EXPECT_TRUE(form_->FormCloseQuery());
  }
  form_->NewDocument();
  // A new document has nothing to save, so the change is set by hand to bring up the question.
  form_->SetDocumentChanged(true);
  {
    // Yes on an untitled document opens Save As; cancelling it keeps the window.
    test::ScriptedDialogs dialogs;
    dialogs.Yes().CancelFile();
    EXPECT_FALSE(form_->FormCloseQuery());
    EXPECT_TRUE(form_->DocumentChanged());
  }
  form_->BeginBusy();
  EXPECT_FALSE(form_->FormCloseQuery());  // refused silently while a run is under way
  form_->EndBusy();
}

TEST_F(EditFormTest, AFileThatCannotBeReadLeavesNoWindow) {
  test::ScriptedDialogs dialogs;
  QSignalSpy closing(form_, &TEditForm::closeRequested);
  // The failed open reports the error and asks to be closed by a signal. The form itself stays
  // alive, so it can be used for the second attempt, and the spy's count adds up to 2.
  EXPECT_FALSE(form_->OpenDocument(Path("missing.lin")));
  EXPECT_EQ(closing.count(), 1);
  ASSERT_EQ(dialogs.Texts(DialogKind::Error).size(), 1);
  EXPECT_TRUE(dialogs.Texts(DialogKind::Error)[0].contains("missing.lin"));
  EXPECT_FALSE(form_->OpenDocument(folder_));  // a folder
  EXPECT_EQ(closing.count(), 2);
}

// What cannot be a document is turned away before it is read, with the reason: a device, a
// pipe with no writer (which would block for ever), a read error, a file over the limit.
TEST_F(EditFormTest, InputThatCannotBeADocumentIsTurnedAwayBeforeItIsRead) {
  const QString big = Path("big.lin");
  WriteFile(big, "");
  // Sets the length without writing 300 MB of data; the size alone must be enough for the refusal.
  QFile::resize(big, 300ll * 1024 * 1024);
  const QString fifo = Path("fifo.lin");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // /proc/self/mem presents itself as a regular file, so it passes the check of the file kind and
  // fails only when it is read, at an address where nothing is mapped.
  const struct {
    QString path;
    QString reason;
  } cases[] = {
      {"/dev/zero", "Not a regular file: a device, a pipe or a socket is no document."},
      {fifo, "Not a regular file: a device, a pipe or a socket is no document."},
      {"/proc/self/mem", "Input/output error."},
      {big, "The file is 300 MB, more than the 256 MB a document may have."},
  };
  for (const auto& c : cases) {
    test::ScriptedDialogs dialogs;
    QSignalSpy closing(form_, &TEditForm::closeRequested);
    EXPECT_FALSE(form_->OpenDocument(c.path)) << c.path.toStdString();
    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(dialogs.Texts(DialogKind::Error),
              QStringList{"Cannot read file \"" + c.path + "\". " + c.reason});
  }
}

// A document that memory does not suffice for is reported, and the window closes; the
// program goes on.
TEST_F(EditFormTest, ADocumentTooLargeForMemoryIsReported) {
  const QString path = Path("large.lin");
  // 64 MB is below the 256 MB limit for documents, so the size check lets the file through and the
  // 16 MB memory limit is what stops it.
  WriteFile(path, QByteArray(64 * 1024 * 1024, 'F'));
  // The lambda runs in a child process, where a failed expectation would not reach this test. Its
  // return value says instead which step went wrong: 1 the open succeeded, 2 the close signal
  // count, 3 the message.
  const int status = test::RunUnderMemoryLimit(16 * 1024 * 1024, [&] {
    test::ScriptedDialogs dialogs;
    QSignalSpy closing(form_, &TEditForm::closeRequested);
    if (form_->OpenDocument(path)) return 1;
    if (closing.count() != 1) return 2;
    return dialogs.Texts(DialogKind::Error) ==
                   QStringList{"Cannot read file \"" + path +
                               "\". Not enough memory to read the file."}
               ? 0
               : 3;
  });
  if (status == -1) GTEST_SKIP() << "no child processes here";
  EXPECT_EQ(status, 0);
}

TEST_F(EditFormTest, OddFilesOpenWithoutHarm) {
  // An empty file becomes a new untitled document.
  Open("empty.lin", "");
  EXPECT_EQ(form_->windowTitle(), "Untitled.lin");
  EXPECT_EQ(form_->DocumentFolder(), "");
  // Binary bytes, an unknown extension, a name with blanks and non-ASCII letters.
  QByteArray binary;
  // As 37 is odd, the products run through all 256 byte values before repeating, so 4096 bytes
  // contain each value 16 times, including zero, CR and LF.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) & 0xFF);
  Open("bin\xc3\xa4r y.dat", binary);
  EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("bin\xc3\xa4r y.dat"));
  EXPECT_EQ(form_->StatusPanel1->text(), "Type: Unknown");
  // Names and blocks are parallel lists and must stay equally long whatever the input is.
  EXPECT_EQ(form_->Names().size(), form_->Blocks().size());
  // A file of blank lines: no L-system, nothing selected.
  Open("blank.lin", "\n\n\r\n");
  EXPECT_EQ(form_->LSystemList->count(), 0);
  EXPECT_EQ(form_->lblNrLSystems->text(), "(0)");
  // Bytes 128-255 survive a round trip.
  const QByteArray high = "\xe9t\xe9 {\r\nDirs 4\r\nAxiom \xff\xfe\r\n}\r\n";
  const QString path = Open("high.lin", high);
  form_->SetDocumentChanged(true);
  ASSERT_TRUE(form_->Save1Click());
  EXPECT_EQ(ReadAll(path), high);
}

TEST_F(EditFormTest, PasteExpandsEveryTabOfTheEditor) {
  Open("plants.lin", "A {\n}\n");
  form_->Editor->SetLines({"\tkeep", "x"});
  form_->Editor->moveCursor(QTextCursor::End);
  QApplication::clipboard()->setText("\ty\tz");
  form_->Paste1Click();
  // Each tab becomes three blanks whatever its column, with no tab stops: "\ty\tz" gives three
  // blanks, y, three blanks, z. The tab that was in the editor before the paste is expanded as
  // well.
  EXPECT_EQ(form_->Editor->Lines(), (StringList{"   keep", "x", "   y   z"}));
}

TEST_F(EditFormTest, EditMenuFollowsTheSelectionAndTheClipboard) {
  Open("plants.lin", kDoc);
  QApplication::clipboard()->clear();
  // The enabled states are worked out when the Edit menu is opened, for the main and the popup
  // menu together, so the call is repeated after the selection and clipboard change.
  form_->Edit1Click();
  EXPECT_FALSE(form_->Cut1->isEnabled());
  EXPECT_FALSE(form_->Copy1->isEnabled());
  EXPECT_FALSE(form_->Delete1->isEnabled());
  EXPECT_FALSE(form_->PopupPaste->isEnabled());
  EXPECT_TRUE(form_->Selectall1->isEnabled());
  QApplication::clipboard()->setText("x");
  form_->Editor->selectAll();
  form_->Edit1Click();
  EXPECT_TRUE(form_->Cut1->isEnabled());
  EXPECT_TRUE(form_->PopupCopy->isEnabled());
  EXPECT_TRUE(form_->Paste1->isEnabled());
  form_->Delete1->trigger();
  EXPECT_EQ(form_->Editor->toPlainText(), "");
}

TEST_F(EditFormTest, PrintingAllOrTheShownLSystemToPdf) {
  Open("plants.lin", kDoc);
  {
    test::ScriptedDialogs dialogs;
    dialogs.Cancel();
    form_->Print1Click();  // Cancel: no print dialog
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Texts(DialogKind::YesNoCancel),
              QStringList{"Do you wish to print all Lsystems in this file?"});
  }
  // Many lines: a page break must come.
  StringList many;
  for (int i = 0; i < 400; ++i) many.push_back("; line " + std::to_string(i));
  // The 400 lines are only in the editor and not committed. This separates the two sources: No
  // prints the text in the editor, Yes prints the stored blocks.
  form_->Editor->SetLines(many);
  // Counts the page objects in the PDF. The character after "/Type /Page" is part of the search,
  // because "/Type /Pages", the node of the page tree, would be counted otherwise.
  const auto pages = [](const QString& pdf) {
    const QByteArray bytes = ReadAll(pdf);
    return static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                            bytes.count("/Type /Page "));
  };
  {
    test::ScriptedDialogs dialogs;
    dialogs.No().AcceptPrint(Path("shown.pdf"));
    form_->Print1Click();
  }
  {
    test::ScriptedDialogs dialogs;
    dialogs.Yes().AcceptPrint(Path("all.pdf"));
    form_->Print1Click();
  }
  EXPECT_GE(pages(Path("shown.pdf")), 2);
  EXPECT_EQ(pages(Path("all.pdf")), 1);  // the stored document, 16 lines
}

TEST_F(EditFormTest, BusyStateDisablesMenusAndControls) {
  Open("plants.lin", kDoc);
  form_->BeginBusy();
  EXPECT_TRUE(form_->Busy());
  EXPECT_FALSE(form_->File1->isEnabled());
  EXPECT_FALSE(form_->Edit1->isEnabled());
  EXPECT_FALSE(form_->Editor->isEnabled());
  EXPECT_FALSE(form_->btnRun->isEnabled());  // inside the group box
  form_->EndBusy();
  // The button is enabled again through its parent, since Qt disables the children of a disabled
  // group box and restores them with it.
  EXPECT_TRUE(form_->btnRun->isEnabled());
  EXPECT_TRUE(form_->File1->isEnabled());
}

TEST_F(EditFormTest, FileMenuCommandsCommitThenGoToTheFrame) {
  Open("plants.lin", kDoc);
  Type(" ");
  // The typed blank is still uncommitted at this point, so the document can only be marked as
  // changed if the command commits before it calls the host.
  form_->New1->trigger();
  EXPECT_EQ(host_.news, 1);
  EXPECT_TRUE(form_->DocumentChanged());  // committed first
  form_->Open1->trigger();
  form_->Exit1->trigger();
  EXPECT_EQ(host_.opens, 1);
  EXPECT_EQ(host_.exits, 1);
  QSignalSpy closing(form_, &TEditForm::closeRequested);
  // The button only emits the request to close; the form still exists for TearDown to delete.
  QTest::mouseClick(form_->btnClose, Qt::LeftButton);
  EXPECT_EQ(closing.count(), 1);
}

TEST_F(EditFormTest, HelpContextsCaptionsAndHints) {
  const std::pair<QWidget*, int> contexts[] = {
      {form_, 3},           {form_->LSystemList, 17}, {form_->btnRemove, 19},
      {form_->btnSyntaxCheck, 23}, {form_->btnRun, 24}, {form_->Editor, 33},
      {form_->btnClose, 44}, {form_->EditNrOfIterations, 54}, {form_->UpDown1, 54},
      {form_->memoErrors, 55}, {form_->btnAddNew, 72}, {form_->lblNrLSystems, 3}};
  // The label answers with 3, the number of the form, and the iteration field shares 54 with its
  // up-down control.
  for (const auto& [w, c] : contexts) EXPECT_EQ(platform::HelpContextFor(w), c);
  EXPECT_EQ(form_->btnRun->text(), "Run &Turtle");
  EXPECT_EQ(form_->btnRun->toolTip(), "Expand Lsystem in editor and send result to turtle");
  EXPECT_EQ(form_->groupBoxControls->title(), " Controls ");
  // Two digits are enough for the range of 1 to 99 set on the up-down control.
  EXPECT_EQ(form_->EditNrOfIterations->maxLength(), 2);
  EXPECT_EQ(form_->UpDown1->Min(), 1);
  EXPECT_EQ(form_->UpDown1->Max(), 99);
  EXPECT_TRUE(form_->Label2->font().bold());
}

// Stands outside the fixture because it needs two forms built under different screen sizes. The
// size is cleared before the checks, so they read what each form fixed at construction.
TEST(EditFormScaling, GrowsWithTheScreenAboveTheReferenceHeight) {
  FakeHost host;
  platform::SetScreenSizeForTesting(1024, 768);
  TEditForm plain(&host);
  platform::SetScreenSizeForTesting(1280, 1024);
  TEditForm tall(&host);
  platform::ClearScreenSizeForTesting();
  EXPECT_EQ(plain.height(), 413);
  // 1024 / 768 is about 1.333, and 413 times that is 550.67, which the cast cuts to 550.
  EXPECT_EQ(tall.height(), static_cast<int>(413 * (1024.0f / 768)));
  EXPECT_GT(tall.Editor->font().pixelSize(), plain.Editor->font().pixelSize());
}

TEST_F(EditFormTest, LayoutKeepsControlsAtTheBottomAndGivesTheEditorTheRest) {
  form_->resize(500, 700);
  QApplication::processEvents();
  const int statusTop = form_->StatusBar1->geometry().top();
  // QRect::bottom() is top + height - 1, so the last row of a form 700 pixels high is 699.
  EXPECT_EQ(form_->StatusBar1->geometry().bottom(), 699);
  EXPECT_LT(form_->groupBoxControls->geometry().bottom(), statusTop);
  EXPECT_LT(form_->memoErrors->geometry().bottom(), form_->groupBoxControls->geometry().top());
  EXPECT_LT(form_->Editor->geometry().bottom(), form_->memoErrors->geometry().top());
  const int editorHeight = form_->Editor->height();
  form_->resize(500, 800);
  QApplication::processEvents();
  // The whole 100 pixels of extra height go to the editor; the error pane, the group box and the
  // status bar keep theirs.
  EXPECT_EQ(form_->Editor->height(), editorHeight + 100);
}

}  // namespace
}  // namespace ramiflor
