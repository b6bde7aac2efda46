#pragma once
// Documents are 8-bit Latin-1 text: a character beyond U+00FF has no byte to be stored as
// (QString::toLatin1 would quietly make it "?"). Text that arrives from the keyboard, the
// clipboard or a drop is looked at with these before it goes into a document, so that the
// user hears about such a character where it is typed instead of finding a "?" later.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace ramiflor {

// The one bridge between the document's 8-bit text and Qt's strings: Latin-1, one byte one
// character, lossless for every byte. (Text with characters beyond Latin-1 must be refused
// before it gets here, see below.)
inline QString FromBytes(std::string_view s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string ToBytes(const QString& s) {
  const QByteArray b = s.toLatin1();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

}  // namespace ramiflor

namespace ramiflor::platform {

// The first character of text that Latin-1 cannot hold, as a code point (a pair of
// surrogates counts as the one character it encodes); nothing when every character fits.
std::optional<char32_t> FirstNonLatin1Character(const QString& text);

// What the user is told about such a character, e.g.
// `"€" (U+20AC) cannot be stored in a document: only Latin-1 characters can.`
QString NonLatin1Message(char32_t character);

}  // namespace ramiflor::platform
