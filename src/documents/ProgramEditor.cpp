#include "documents/ProgramEditor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "documents/BracketMatch.h"
#include "documents/CutNotice.h"
#include "documents/LineNumberArea.h"
#include "documents/SyntaxHighlighter.h"
#include "model/LSystemUtils.h"
#include "platform/Dialogs.h"
#include "platform/Latin1Text.h"

namespace ramiflor {

namespace {

// Blocks longer than this keep their shaped glyphs between paints.
constexpr int CachedLayoutFrom = 1000;

// A fixed-pitch font needs no shaping. Without it (and without kerning, which would bring it
// back) Qt lays a line out about twice as fast, which is what a key costs on a long line.
QFont Unshaped(QFont f) {
  f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
  f.setKerning(false);
  return f;
}

bool IsUnshaped(const QFont& f) {
  return (f.styleStrategy() & QFont::PreferNoShaping) != 0 && !f.kerning();
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// True when one of the first count characters of s has a code above 32.
bool HasTextWithin(const QString& s, int count) {
  const int end = std::min<int>(count, static_cast<int>(s.size()));
  for (int i = 0; i < end; ++i) {
    if (s.at(i).unicode() > 32) return true;
  }
  return false;
}

// The window a widget belongs to, as far as leaving the editor is concerned: its document
// sub-window inside an MDI area, otherwise its top-level window.
const QWidget* FormOf(const QWidget* w) {
  while (w && !w->isWindow() && !qobject_cast<const QMdiSubWindow*>(w)) w = w->parentWidget();
  return w;
}

// The Unicode line and paragraph separators (which some programs put on the clipboard)
// become line breaks.
QString WithPlainLineBreaks(QString text) {
  text.replace(QChar::LineSeparator, u'\n');
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

// Quiet marks on white: a bracket with its partner, a bracket without one.
const QColor MatchedBracketTint(200, 228, 200);
const QColor UnmatchedBracketTint(255, 180, 180);

}  // namespace

TProgramEditor::TProgramEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setTabChangesFocus(false);

  // The editor owns its font; a font set on the widget itself is not taken over from the
  // parent. The window that holds it only scales the pixel size with the screen.
  QFont f(QStringLiteral("Courier"));
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setPixelSize(DefaultFontPixelSize);
  if (!QFontInfo(f).fixedPitch()) f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPixelSize(DefaultFontPixelSize);
  setFont(Unshaped(f));
  SetTabSize(DefaultTabSize);

  // Qt drops the glyphs of a block once it is laid out and shapes the block again for every
  // paint, the caret's blink included. On a long line that costs as much as the layout
  // itself, so long blocks keep their glyphs until the next edit of the block.
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int from, int /*removed*/, int added) {
            const QTextDocument* doc = document();
            for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() <= from + added;
                 b = b.next()) {
              if (b.length() > CachedLayoutFrom) b.layout()->setCacheEnabled(true);
            }
          });

  FNotice = new TCutNotice(this);

  FHighlighter = new TSyntaxHighlighter(document());
  FLineNumberArea = new TLineNumberArea(this);
  // The numbers change only when the lines scroll or their count changes (every line is one
  // row high): the margin is not painted again for every key.
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] {
    UpdateMargins();
    FLineNumberArea->update();
  });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& /*rect*/, int dy) {
    if (dy != 0) FLineNumberArea->scroll(0, dy);
  });
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int from, int removed, int added) {
            ErrorLineEdited(from, removed, added);
            const bool lastRowEmpty = document()->lastBlock().length() == 1;
            if (lastRowEmpty != FLastRowEmpty) FLineNumberArea->update();
            FLastRowEmpty = lastRowEmpty;
          });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdateBrackets(); });
  UpdateMargins();
}

int TProgramEditor::ErrorLine() const {
  return FErrorCursor.isNull() ? 0 : FErrorCursor.blockNumber() + 1;
}

bool TProgramEditor::IsTextLine(int lineNr) const {
  const QTextBlock block = document()->findBlockByNumber(lineNr - 1);
  // A line break at the very end starts no line of the text.
  return lineNr >= 1 && block.isValid() &&
         !(block == document()->lastBlock() && block.length() == 1 && lineNr > 1);
}

void TProgramEditor::SetErrorLine(int lineNr) {
  const QTextBlock block = document()->findBlockByNumber(lineNr - 1);
  const bool valid = IsTextLine(lineNr);
  if (!valid && FErrorCursor.isNull()) return;
  FErrorCursor = valid ? QTextCursor(block) : QTextCursor();
  FErrorStart = valid ? block.position() : -1;
  UpdateExtraSelections();
  FLineNumberArea->update();
}

// An edit that touches the error line takes its mark away; lines that come or go before it
// only move it.
void TProgramEditor::ErrorLineEdited(int from, int removed, int added) {
  if (FErrorCursor.isNull()) return;
  const QTextBlock line = FErrorCursor.block();
  const int start = line.position();
  const int end = start + line.length() - 1;  // at its line break
  // Text removed just before the line (whole lines above it) leaves it where it starts now.
  const bool removedBefore = added == 0 && removed > 0 && from + removed == FErrorStart;
  if (from < start || from > end || removedBefore) {
    FErrorStart = start;
    return;
  }
  FErrorCursor = QTextCursor();
  FErrorStart = -1;
  UpdateExtraSelections();
  FLineNumberArea->update();
}

void TProgramEditor::UpdateBrackets() {
  FBracketMarks.clear();
  const QTextCursor c = textCursor();
  if (!c.hasSelection()) {
    if (const int at = BracketAtCaret(c); at >= 0) {
      const QTextBlock block = c.block();
      const int partner = FindPartner(block, at - block.position());
      if (partner != -2) {
        FBracketMarks.push_back({at, partner >= 0});
        if (partner >= 0) FBracketMarks.push_back({partner, true});
      }
    }
  }
  UpdateExtraSelections();
}

void TProgramEditor::UpdateExtraSelections() {
  QList<QTextEdit::ExtraSelection> selections;
  if (!FErrorCursor.isNull()) {
    QTextEdit::ExtraSelection line;
    line.format.setBackground(ErrorLineTint);
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = QTextCursor(FErrorCursor.block());
    selections << line;
  }
  for (const TBracketMark& m : FBracketMarks) {
    QTextEdit::ExtraSelection bracket;
    bracket.format.setBackground(m.Matched ? MatchedBracketTint : UnmatchedBracketTint);
    bracket.cursor = QTextCursor(document());
    bracket.cursor.setPosition(m.Position);
    bracket.cursor.setPosition(m.Position + 1, QTextCursor::KeepAnchor);
    selections << bracket;
  }
  setExtraSelections(selections);
}

int TProgramEditor::LineNumberAreaWidth() const {
  int digits = 2;
  for (int n = std::max(1, blockCount()); n >= 100; n /= 10) ++digits;
  const QFontMetrics metrics(font());
  // A column for the error mark, the numbers, and a little room before the text.
  return metrics.height() + digits * metrics.horizontalAdvance(u'9') + 6;
}

int TProgramEditor::HeightForLines(int lines) const {
  const QFontMetrics metrics(font());
  const int margin = static_cast<int>(std::ceil(document()->documentMargin()));
  int height = lines * metrics.lineSpacing() + 2 * (frameWidth() + margin) + FNoticeHeight;
  if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
    height += horizontalScrollBar()->sizeHint().height();
  return height;
}

void TProgramEditor::UpdateMargins() {
  if (!FLineNumberArea) return;  // a font set while the editor is still being built
  setViewportMargins(LineNumberAreaWidth(), FNoticeHeight, 0, 0);
  const QRect r = contentsRect();
  FLineNumberArea->setGeometry(r.left(), r.top() + FNoticeHeight, LineNumberAreaWidth(),
                               std::max(0, r.height() - FNoticeHeight));
}

void TProgramEditor::SetTabSize(int tabSize) {
  FTabSize = std::max(tabSize, 1);
  UpdateTabStops();
}

void TProgramEditor::UpdateTabStops() {
  setTabStopDistance(FTabSize * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
}

int TProgramEditor::LineNr() const { return textCursor().blockNumber() + 1; }

int TProgramEditor::ColNr() const {
  const QTextCursor c = textCursor();
  const int n = c.positionInBlock();
  const auto tabs = c.block().text().left(n).count(u'\t');
  return n + 1 + static_cast<int>(tabs) * (FTabSize - 1);
}

StringList TProgramEditor::Lines() const {
  // While lines are cut the editor is read-only: what it shows is only the start of what
  // it was given.
  if (FLinesCut) return FFullLines;
  StringList lines;
  const QTextDocument* doc = document();
  lines.reserve(static_cast<std::size_t>(doc->blockCount()));
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) lines.push_back(ToBytes(b.text()));
  // A line break at the very end starts no further line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

void TProgramEditor::SetLines(const StringList& lines) {
  const auto limit = static_cast<std::size_t>(FLongLineLimit);
  qsizetype size = 0;
  bool cut = false;
  bool colour = true;
  for (const std::string& line : lines) {
    size += static_cast<qsizetype>(std::min(line.size(), limit)) + 1;
    cut = cut || line.size() > limit;
    colour = colour && line.size() <= TSyntaxHighlighter::DefaultColourLimit;
  }
  colour = colour && size <= ColourTextLimit;
  QString text;
  text.reserve(size);
  // Every line ends with a line break, so an empty last line survives the round trip.
  for (const std::string& line : lines) {
    text += QLatin1String(line.data(), static_cast<qsizetype>(std::min(line.size(), limit)));
    text += u'\n';
  }
  if (cut) {
    FFullLines = lines;
    FNotice->SetCutLines(lines, limit);
  } else {
    FFullLines.clear();
    FFullLines.shrink_to_fit();
  }
  if (cut != FLinesCut) {
    if (cut) {
      FReadOnlyBeforeCut = isReadOnly();
    } else {
      setReadOnly(FReadOnlyBeforeCut);
    }
    FLinesCut = cut;
  }
  FErrorCursor = QTextCursor();
  FErrorStart = -1;
  // Colours come with the text, in one pass over it, or not at all.
  if (!colour) FHighlighter->setDocument(nullptr);
  if (colour && !FHighlighter->document()) {
    // Given a document that holds text, the highlighter would colour it only later, and the
    // new text after that once more.
    document()->clear();
    FHighlighter->setDocument(document());
  }
  setPlainText(text);
  if (cut) {
    // Read-only, but the caret still walks the text, so the status bar can tell where it is.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
  UpdateNotice();
  moveCursor(QTextCursor::Start);
  SetModified(false);
}

void TProgramEditor::SetLongLineLimit(int limit) { FLongLineLimit = std::max(limit, 1); }

QString TProgramEditor::CutNotice() const { return FLinesCut ? FNotice->text() : QString(); }

void TProgramEditor::UpdateNotice() {
  const QRect r = contentsRect();
  int height = 0;
  if (FLinesCut) {
    height = FNotice->heightForWidth(r.width());
    if (height < 0) height = FNotice->sizeHint().height();
    FNotice->setGeometry(r.left(), r.top(), r.width(), height);
  }
  FNotice->setVisible(FLinesCut);
  FNoticeHeight = height;
  UpdateMargins();
}

bool TProgramEditor::Modified() const { return document()->isModified(); }

void TProgramEditor::SetModified(bool modified) { document()->setModified(modified); }

void TProgramEditor::ExpandAllTabs() {
  if (FLinesCut) return;
  QTextDocument* doc = document();
  const QTextCursor caret = textCursor();
  const int caretLine = caret.blockNumber();
  int caretOffset = caret.positionInBlock();

  QTextCursor c(doc);
  bool changed = false;
  for (int i = 0; i < doc->blockCount(); ++i) {
    const QTextBlock b = doc->findBlockByNumber(i);
    const QString line = b.text();
    if (!line.contains(u'\t')) continue;
    if (!changed) c.beginEditBlock();
    changed = true;
    const std::string bytes = ToBytes(line);
    const std::string expanded = ExpandTabs(bytes, FTabSize);
    if (i == caretLine) {
      caretOffset = static_cast<int>(
          ExpandTabs(std::string_view(bytes).substr(0, static_cast<std::size_t>(caretOffset)),
                     FTabSize)
              .size());
    }
    c.setPosition(b.position());
    c.setPosition(b.position() + static_cast<int>(line.size()), QTextCursor::KeepAnchor);
    c.insertText(FromBytes(expanded));
  }
  if (!changed) return;
  c.endEditBlock();
  QTextCursor moved(doc);
  moved.setPosition(doc->findBlockByNumber(caretLine).position() + caretOffset);
  setTextCursor(moved);
}

bool TProgramEditor::event(QEvent* e) {
  // Ctrl+Y is ours (delete the line), not the platform's Redo nor a window's shortcut.
  if (e->type() == QEvent::ShortcutOverride && !isReadOnly()) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if ((k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && k->key() == Qt::Key_Y) {
      e->accept();
      return true;
    }
  }
  return QPlainTextEdit::event(e);
}

void TProgramEditor::keyPressEvent(QKeyEvent* e) {
  if (isReadOnly()) {
    QPlainTextEdit::keyPressEvent(e);
    return;
  }
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const int key = e->key();

  if (mods == Qt::ControlModifier) {
    if (key == Qt::Key_Y) {
      DeleteCaretLine();
      e->accept();
      return;
    }
    // The usual editing shortcuts (undo, copy, word moves…) still work, but no character
    // typed with Ctrl as the only modifier reaches the text.
    QKeyEvent bare(e->type(), key, e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                   e->nativeModifiers(), QString(), e->isAutoRepeat(), e->count());
    QPlainTextEdit::keyPressEvent(&bare);
    e->setAccepted(bare.isAccepted());
    return;
  }

  switch (key) {
    case Qt::Key_Tab:
      if (mods == Qt::NoModifier) {
        InsertTabSpaces();
        e->accept();
        return;
      }
      if (mods == Qt::ShiftModifier) {
        insertPlainText(QStringLiteral("\t"));
        e->accept();
        return;
      }
      break;
    case Qt::Key_Backtab:  // Shift+Tab arrives as Backtab on most platforms
      if (mods == Qt::ShiftModifier) {
        insertPlainText(QStringLiteral("\t"));
        e->accept();
        return;
      }
      break;
    case Qt::Key_Backspace:
      if ((mods == Qt::NoModifier || mods == Qt::ShiftModifier) && SmartBackspace()) {
        e->accept();
        return;
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
        InsertLineBreak();
        e->accept();
        return;
      }
      break;
    default:
      break;
  }

  // The document is 8-bit: characters outside Latin-1 cannot be typed, and the user is told.
  if (const auto refused = platform::FirstNonLatin1Character(e->text())) {
    e->accept();
    RefuseText(*refused);
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TProgramEditor::keyReleaseEvent(QKeyEvent* e) {
  QPlainTextEdit::keyReleaseEvent(e);
  emit keyReleased(e->key(), e->modifiers());
}

void TProgramEditor::mouseReleaseEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseReleaseEvent(e);
  emit mouseReleased(e->button());
}

void TProgramEditor::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  switch (e->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
      return;
    default:
      break;
  }
  // By now the application's focus widget is the one that takes the focus over.
  const QWidget* to = QApplication::focusWidget();
  if (!to || to == this || FormOf(to) != FormOf(this)) return;
  emit exited();
}

void TProgramEditor::changeEvent(QEvent* e) {
  QPlainTextEdit::changeEvent(e);
  if (e->type() != QEvent::FontChange) return;
  // A font set from outside gets the same treatment as our own (this comes back here once).
  if (!IsUnshaped(font())) {
    setFont(Unshaped(font()));
    return;
  }
  UpdateTabStops();
  UpdateMargins();
}

void TProgramEditor::resizeEvent(QResizeEvent* e) {
  QPlainTextEdit::resizeEvent(e);
  if (FLinesCut)
    UpdateNotice();
  else
    UpdateMargins();
}

void TProgramEditor::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || !source || !source->hasText()) return;
  // Pasted or dropped text that the document could not hold is refused whole: what the user
  // sees must be what is saved.
  const QString text = WithPlainLineBreaks(source->text());
  if (const auto refused = platform::FirstNonLatin1Character(text)) {
    RefuseText(*refused);
    return;
  }
  QTextCursor c = textCursor();
  c.beginEditBlock();
  c.insertText(text);
  setTextCursor(c);
  ExpandAllTabs();
  c.endEditBlock();
  ensureCursorVisible();
}

void TProgramEditor::RefuseText(char32_t character) {
  const QString message = platform::NonLatin1Message(character);
  platform::Beep();
  // A tip at the caret, not a box: the user is in the middle of typing.
  QToolTip::showText(viewport()->mapToGlobal(cursorRect().bottomLeft()), message, this);
  emit textRefused(message);
}

void TProgramEditor::InsertTabSpaces() { insertPlainText(QString(FTabSize, u' ')); }

void TProgramEditor::InsertLineBreak() {
  QTextCursor c = textCursor();
  // The new line takes the whole run of blanks and tabs that begins the line being broken,
  // wherever the caret stands in it.
  const QString line = document()->findBlock(c.selectionStart()).text();
  qsizetype indent = 0;
  while (indent < line.size() && IsBlank(line.at(indent))) ++indent;
  c.beginEditBlock();
  c.removeSelectedText();
  c.insertBlock();
  c.insertText(line.left(indent));
  c.endEditBlock();
  setTextCursor(c);
  ensureCursorVisible();
}

bool TProgramEditor::SmartBackspace() {
  QTextCursor c = textCursor();
  if (c.hasSelection()) return false;
  const int n = c.positionInBlock();  // characters before the caret on its line
  // At the start of a line the character to the left is the line break.
  if (n == 0) return false;
  const QTextBlock line = c.block();
  const QString t = line.text();
  if (!IsBlank(t.at(n - 1)) || HasTextWithin(t, n - 1)) return false;

  // Keep the blanks up to the first non-blank of the nearest earlier line that has text
  // within the blanks before the caret; without such a line, keep none.
  int keep = 0;
  for (QTextBlock u = line.previous(); u.isValid(); u = u.previous()) {
    const QString ut = u.text();
    if (!HasTextWithin(ut, n - 1)) continue;
    // A character above 32 stands within the limit, so the first non-blank does too.
    const int limit = std::min<int>(n - 1, static_cast<int>(ut.size()));
    while (keep < limit && IsBlank(ut.at(keep))) ++keep;
    break;
  }
  c.setPosition(line.position() + keep);
  c.setPosition(line.position() + n, QTextCursor::KeepAnchor);
  c.removeSelectedText();
  setTextCursor(c);
  ensureCursorVisible();
  return true;
}

void TProgramEditor::DeleteCaretLine() {
  QTextCursor c = textCursor();
  const QTextBlock line = c.block();
  const QTextBlock next = line.next();
  const QTextBlock previous = line.previous();
  const int lineEnd = line.position() + line.length() - 1;  // before its line break
  if (next.isValid()) {
    c.setPosition(line.position());
    c.setPosition(next.position(), QTextCursor::KeepAnchor);
  } else if (previous.isValid()) {
    // The last line takes the line break before it along.
    c.setPosition(previous.position() + previous.length() - 1);
    c.setPosition(lineEnd, QTextCursor::KeepAnchor);
  } else {
    c.setPosition(line.position());
    c.setPosition(lineEnd, QTextCursor::KeepAnchor);
  }
  c.removeSelectedText();
  c.movePosition(QTextCursor::StartOfBlock);
  setTextCursor(c);
  ensureCursorVisible();
}

}  // namespace ramiflor
