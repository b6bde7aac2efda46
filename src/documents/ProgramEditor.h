#pragma once
// TProgramEditor: the plain-text control in which the user edits one L-system. A
// QPlainTextEdit with a few aids for indented source text:
//
//   Tab            inserts TabSize spaces (Shift+Tab inserts a real tab character)
//   Enter          starts the new line with the whole run of blanks and tabs that begins the
//                  line it was pressed on
//   Backspace      in the leading blanks of a line steps back to the indentation of the
//                  nearest earlier line that has text within the blanks before the caret
//                  (a tab counts as one character here)
//   Ctrl+Y         deletes the caret's line
//
// and it reports the caret's line and column (LineNr, ColNr) for the window's status bar.
// The text is coloured by kind (TSyntaxHighlighter), the bracket at the caret is shown with
// its partner (or as unmatched), and a margin at the left numbers the lines and marks the
// line a check found an error in.
// Each aid is a single edit (one undo step); Enter inserts the line break and the
// indentation together, so a handler of keyReleased already sees the caret after the
// indentation.
//
// Text is 8-bit: every character of the control is one byte of the document (Latin-1 at
// the Qt boundary, lossless). Characters outside Latin-1 cannot be typed, pasted or
// dropped: such text is refused with a beep and a tip that names the character.

#include <QPlainTextEdit>
#include <QTextCursor>
#include <vector>

#include "system/TextUtils.h"

class QFocusEvent;
class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QResizeEvent;

namespace ramiflor {

class TCutNotice;
class TSyntaxHighlighter;

class TProgramEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int DefaultFontPixelSize = 11;

  explicit TProgramEditor(QWidget* parent = nullptr);

  // Number of spaces that Tab inserts and the width of a tab character in ColNr (at least
  // 1). On screen, tab stops stand every TabSize character cells.
  int TabSize() const { return FTabSize; }
  void SetTabSize(int tabSize);

  // The caret's line and column, both from 1. A tab character before the caret counts as
  // TabSize columns wherever it stands (there are no tab stops).
  int LineNr() const;
  int ColNr() const;

  // The control's lines. A line break at the very end starts no further line, so an empty
  // control holds no lines and the text "F\n" one line, as in a document file.
  StringList Lines() const;
  // Replaces the whole text, clears the undo history, puts the caret at the start and
  // clears the modified flag. Lines() then returns exactly the lines given.
  void SetLines(const StringList& lines);

  // A line longer than LongLineLimit characters (an expansion pasted into an axiom, say) is
  // more than the text layout can follow key by key: every key would lay the whole line out
  // again. SetLines shows such a line cut after LongLineLimit characters, shows a notice
  // above the text and makes the editor read-only (the caret still moves and selects) until
  // the next SetLines. Lines() keeps returning the whole lines given, so nothing that reads
  // the editor ever sees the cut; the modified flag stays clear. Lines up to the limit stay
  // editable. A new limit (at least 1) applies from the next SetLines.
  static constexpr int DefaultLongLineLimit = 250000;
  int LongLineLimit() const { return FLongLineLimit; }
  void SetLongLineLimit(int limit);
  // True while the editor shows cut lines; the notice then says which.
  bool LinesCut() const { return FLinesCut; }
  QString CutNotice() const;

  // The modified flag: set by every edit, cleared by SetLines and SetModified(false).
  bool Modified() const;
  void SetModified(bool modified);

  // Replaces every tab character of every line by TabSize blanks (ExpandTabs), keeping the
  // caret where it was in the text. Runs by itself after every paste and drop, so pasted
  // text never brings tabs in; a window's Paste command only needs to call paste().
  void ExpandAllTabs();

  // The line a check found an error in, from 1, or 0 when none is marked. The line gets a
  // tint and a mark in the margin; both go at the next edit of that line and at SetLines.
  // The mark stays with the line's text when lines before it come or go.
  int ErrorLine() const;
  void SetErrorLine(int lineNr);
  // True when lineNr (from 1) is one of the lines of the text.
  bool IsTextLine(int lineNr) const;

  // The bracket at the caret ("[]", "{}" or "()" outside comments: the one right of the
  // caret, else the one left of it) and its partner, or the bracket alone when it has none.
  struct TBracketMark {
    int Position;  // in the document
    bool Matched;
  };
  const std::vector<TBracketMark>& BracketMarks() const { return FBracketMarks; }

  // Text given to SetLines is coloured unless it is larger than ColourTextLimit characters or
  // holds a line longer than TSyntaxHighlighter::DefaultColourLimit: the colours of such a
  // text would cost more at every key than they tell (the highlighter's document is then
  // null, until the next SetLines of a text that fits).
  static constexpr int ColourTextLimit = 4000000;
  TSyntaxHighlighter* Highlighter() const { return FHighlighter; }
  // The editor's height that shows `lines` lines of text, with its frame, the notice of cut
  // lines when it shows one, and room for the horizontal scroll bar.
  int HeightForLines(int lines) const;
  // The margin with the line numbers, drawn in the editor's font.
  QWidget* LineNumberArea() const { return FLineNumberArea; }

  // The editor's font is fixed-pitch ("Courier" when the system has a fixed-pitch font of
  // that name, else the system's fixed font), DefaultFontPixelSize pixels high. font() is what
  // printing should use; setFont() may replace it (tab widths follow). Whatever font it gets, the
  // editor turns kerning off and asks for no shaping: a fixed-pitch font looks the same without,
  // and long lines lay out twice as fast.

 signals:
  // Typed, pasted or dropped text held a character the document cannot store (outside
  // Latin-1); it was refused with a beep and a tip at the caret. The message names it.
  void textRefused(const QString& message);
  // The user left the editor for another control of the same window: the window's exit
  // (commit) event. Emitted from focusOutEvent only when the focus moved to a widget of the
  // editor's own window (its MDI sub-window, or its top-level window outside an MDI area).
  // Not emitted when the window is merely deactivated (another window, a dialog or a
  // message box takes over), when a popup or context menu or the menu bar takes the focus,
  // or when the focus moves into another document's sub-window: in each of those cases the
  // editor still is its window's current control and gets the focus back unchanged.
  void exited();
  // Emitted after a key was released in the editor, once the editor has handled it, so
  // LineNr and ColNr already tell where the caret stands.
  void keyReleased(int key, Qt::KeyboardModifiers modifiers);
  // Emitted after a mouse button was released in the editor (the caret has moved).
  void mouseReleased(Qt::MouseButton button);

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void RefuseText(char32_t character);
  void InsertTabSpaces();
  void InsertLineBreak();
  // Backspace in the leading blanks: removes the blanks itself and returns true, or returns
  // false and leaves the key to the ordinary backspace.
  bool SmartBackspace();
  void DeleteCaretLine();
  void UpdateTabStops();
  void UpdateNotice();
  // The viewport leaves room for the line numbers at the left and the notice on top.
  void UpdateMargins();
  int LineNumberAreaWidth() const;
  void ErrorLineEdited(int from, int removed, int added);
  void UpdateBrackets();
  void UpdateExtraSelections();
  // The margin paints the line numbers from the editor's own view of its blocks.
  friend class TLineNumberArea;

  int FTabSize = 3;
  int FLongLineLimit = DefaultLongLineLimit;
  bool FLinesCut = false;
  // Whether the row after the last line break is empty: it gets a number once typed into.
  bool FLastRowEmpty = true;
  bool FReadOnlyBeforeCut = false;
  StringList FFullLines;  // the lines given to SetLines, kept only while some are cut
  TCutNotice* FNotice = nullptr;
  int FNoticeHeight = 0;
  TSyntaxHighlighter* FHighlighter = nullptr;
  QWidget* FLineNumberArea = nullptr;
  QTextCursor FErrorCursor;  // in the error line while one is marked, else null
  int FErrorStart = -1;      // where the error line started before the latest edit
  std::vector<TBracketMark> FBracketMarks;
};

}  // namespace ramiflor
