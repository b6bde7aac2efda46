// Every field of the assistant holds one line of Latin-1 text, however the text arrives:
// line breaks and other control characters are left out of pasted or dropped text, and text
// with a character beyond Latin-1 is refused, with a word in the dialog's status line.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

#include "assistant/AssistantSupport.h"
#include "documents/MDIEdit.h"
#include "engine/LSystem.h"
#include "platform/Latin1Text.h"

namespace ramiflor {
namespace {

using test::AssistantHost;
using test::AssistantTest;

enum class Arrival { Typed, Pasted, Dropped };

// Puts text into the field the way the user would: typed key by key at its end, pasted over
// the whole field with Ctrl+V, or dropped at its start.
void Give(QLineEdit* field, Arrival how, const QString& text) {
  field->setFocus();
  switch (how) {
    case Arrival::Typed:
      field->end(false);
      for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
      }
      break;
    case Arrival::Pasted:
      QApplication::clipboard()->setText(text);
      field->selectAll();
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      break;
    case Arrival::Dropped: {
      QMimeData data;
      data.setText(text);
      QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      // Straight to the field: the application hands a drop on only during a drag.
      static_cast<QObject*>(field)->event(&drop);
      break;
    }
  }
}

QLineEdit* FieldNamed(TfrmLsystemAssistant& d, const std::string& name) {
  if (name == "name") return d.EditName;
  if (name == "axiom") return d.EditAxiom;
  if (name == "directions") return d.EditNumberOfDirections;
  if (name == "iterations") return d.EditNumberofIterations;
  if (name == "predecessor") return d.EditPredecessor;
  return d.EditSuccessor;
}

const QString kOneLine =
    QStringLiteral("Line breaks and control characters were left out: a field holds one line.");

TEST_F(AssistantTest, ControlCharactersArrivingInAnyFieldAreLeftOutWithAWord) {
  const struct {
    const char* field;
    Arrival how;
    QString text, result;
  } cases[] = {
      {"name", Arrival::Pasted, "Koch\r\nsnowflake", "Kochsnowflake"},
      {"name", Arrival::Dropped, "\nKoch", "Koch"},
      {"axiom", Arrival::Pasted, "F--F--F\n", "F--F--F"},
      {"axiom", Arrival::Dropped, "F\tX\x1b", "FX"},
      {"directions", Arrival::Pasted, "6\r\n", "6"},
      {"iterations", Arrival::Pasted, "4\n", "4"},
      {"predecessor", Arrival::Pasted, "\n", ""},
      {"successor", Arrival::Pasted, "F+F\r\n--F+F", "F+F--F+F"},
      {"successor", Arrival::Pasted, QString("F") + QChar(0x85) + "F", "FF"},  // NEL
  };
  for (const auto& c : cases) {
    test::ScriptedDialogs script;
    Show([&](TfrmLsystemAssistant& d) {
      QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
      QLineEdit* field = FieldNamed(d, c.field);
      Give(field, c.how, c.text);
      EXPECT_EQ(field->text(), c.result) << c.field << " " << c.text.toStdString();
      EXPECT_EQ(d.LabelStatus->text(), kOneLine) << c.field;
      EXPECT_EQ(script.Beeps(), 1) << c.field;
    });
    EXPECT_TRUE(script.Shown().empty()) << "no box interrupts the typing";
  }
  // Clean text goes in without a word, and the next showing has no word left over.
  Show([&](TfrmLsystemAssistant& d) {
    EXPECT_EQ(d.LabelStatus->text(), "");
    Give(d.EditAxiom, Arrival::Pasted, "F++F");
    EXPECT_EQ(d.EditAxiom->text(), "F++F");
    EXPECT_EQ(d.LabelStatus->text(), "");
  });
}

TEST_F(AssistantTest, TextBeyondLatin1IsRefusedWhereItArrivesNamingTheCharacter) {
  const QString euro = QString::fromUtf8("\u20ac");
  const QString smile = QString::fromUtf8("\U0001F600");
  const struct {
    const char* field;
    Arrival how;
    QString text, result, message;
  } cases[] = {
      {"name", Arrival::Typed, "K" + euro + "och", "Koch",
       QString::fromUtf8("\"\u20ac\" (U+20AC) cannot be stored in a document: only Latin-1 "
                         "characters can.")},
      {"axiom", Arrival::Pasted, "F" + smile + "F", "",
       QString::fromUtf8("\"\U0001F600\" (U+1F600) cannot be stored in a document: only "
                         "Latin-1 characters can.")},
      {"successor", Arrival::Dropped, QString::fromUtf8("F\u03b1F"), "",
       QString::fromUtf8("\"\u03b1\" (U+03B1) cannot be stored in a document: only Latin-1 "
                         "characters can.")},
      {"directions", Arrival::Pasted, "4" + euro, " 3",
       QString::fromUtf8("\"\u20ac\" (U+20AC) cannot be stored in a document: only Latin-1 "
                         "characters can.")},
  };
  for (const auto& c : cases) {
    test::ScriptedDialogs script;
    Show([&](TfrmLsystemAssistant& d) {
      QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
      QLineEdit* field = FieldNamed(d, c.field);
      Give(field, c.how, c.text);
      EXPECT_EQ(field->text(), c.result) << c.field;
      EXPECT_EQ(d.LabelStatus->text(), c.message) << c.field;
      EXPECT_GE(script.Beeps(), 1) << c.field;
    });
    EXPECT_TRUE(script.Shown().empty());
  }
  // Latin-1 beyond ASCII is a document's own.
  Show([&](TfrmLsystemAssistant& d) {
    Give(d.EditName, Arrival::Pasted, QString::fromUtf8("Fl\u00f6te \u00bd"));
    EXPECT_EQ(d.EditName->text(), QString::fromUtf8("Fl\u00f6te \u00bd"));
    EXPECT_EQ(d.LabelStatus->text(), "");
  });
}

TEST(NonLatin1, TheFirstCharacterOutsideLatin1AndTheWordAboutIt) {
  const struct {
    QString text;
    std::optional<char32_t> first;
    const char* message;
  } cases[] = {
      {"", std::nullopt, nullptr},
      {QString::fromUtf8("F+F \u00ff\u00a0"), std::nullopt, nullptr},
      {QString::fromUtf8("ab\u0100\u20ac"), 0x100,
       "\"\xc4\x80\" (U+0100) cannot be stored in a document: only Latin-1 characters can."},
      {QString::fromUtf8("\U0001F600x"), 0x1F600,
       "\"\xf0\x9f\x98\x80\" (U+1F600) cannot be stored in a document: only Latin-1 characters "
       "can."},
      // A lone half of a pair and an invisible character are named by their code only.
      {QString(QChar(0xD83D)) + "F", 0xD83D,
       "U+D83D cannot be stored in a document: only Latin-1 characters can."},
      {QString::fromUtf8("F\u200bF"), 0x200B,
       "U+200B cannot be stored in a document: only Latin-1 characters can."},
  };
  for (const auto& c : cases) {
    const auto first = platform::FirstNonLatin1Character(c.text);
    EXPECT_EQ(first, c.first) << c.text.toStdString();
    if (first) {
      EXPECT_EQ(platform::NonLatin1Message(*first), QString::fromUtf8(c.message));
    }
  }
}

// What the assistant hands over always makes a block that compiles, whatever was pasted.
TEST_F(AssistantTest, PastedLineBreaksNeverReachTheNewBlock) {
  AssistantHost host(dialog.get());
  TEditForm editor(&host);
  test::DriveModal<TfrmLsystemAssistant> driver([](TfrmLsystemAssistant& d) {
    Give(d.EditName, Arrival::Pasted, "Koch\r\n");
    Give(d.EditAxiom, Arrival::Pasted, "F\n--F\n--F");
    Give(d.EditNumberOfDirections, Arrival::Pasted, "6\n");
    QTest::mouseClick(d.ButtonAddRule, Qt::LeftButton);
    Give(d.EditPredecessor, Arrival::Typed, "F");
    Give(d.EditSuccessor, Arrival::Pasted, "F+F\r\n--F+F\r\n");
    QTest::mouseClick(d.ButtonOKRule, Qt::LeftButton);
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
  });
  editor.btnAddNewClick();
  ASSERT_FALSE(editor.Blocks().empty());
  const TBlock& block = editor.Blocks().back();
  EXPECT_EQ(block, (TBlock{"Koch{", "   Dirs = 6", "   Axiom = F--F--F", "   #Iterations = 3",
                           "   F = F+F--F+F", "", "};Koch"}));
  TLSystem engine;
  engine.SetLSystemText(block);
  EXPECT_TRUE(engine.CheckSyntax()) << engine.ErrorMessage();
  EXPECT_EQ(engine.LSystemName(), "Koch");
}

}  // namespace
}  // namespace ramiflor
