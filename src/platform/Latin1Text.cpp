#include "platform/Latin1Text.h"

namespace ramiflor::platform {

std::optional<char32_t> FirstNonLatin1Character(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (unit <= 0xFF) continue;
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1].unicode()))
      return QChar::surrogateToUcs4(unit, text[i + 1].unicode());
    return unit;  // a lone surrogate is reported as it stands
  }
  return std::nullopt;
}

QString NonLatin1Message(char32_t character) {
  // A lone surrogate or a character without a glyph cannot be shown in quotes; its code can.
  const bool showable = !QChar::isSurrogate(character) && QChar::isPrint(character);
  const QString code =
      QStringLiteral("U+%1").arg(static_cast<uint>(character), 4, 16, QLatin1Char('0')).toUpper();
  const QString shown =
      showable ? QStringLiteral("\"%1\" (%2)").arg(QString::fromUcs4(&character, 1), code) : code;
  return shown + QStringLiteral(" cannot be stored in a document: only Latin-1 characters can.");
}

}  // namespace ramiflor::platform
