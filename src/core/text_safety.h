#pragma once

#include <QString>

namespace core {

// Whether XML 1.0 can carry the code point: tab, line feed, carriage return, and everything from
// U+0020 on except the surrogates and the non-characters U+FFFE and U+FFFF.
bool isXmlCharacter(char32_t codePoint);

// The text without the characters XML 1.0 cannot carry (C0 controls other than tab, line feed and
// carriage return, lone surrogates, U+FFFE, U+FFFF); everything else stays as it is.
QString xmlCharactersOnly(const QString &text);

// A name or one-line field as typed or scanned: the C0 controls, DEL, lone surrogates and the
// non-characters U+FFFE/U+FFFF are removed (a scanner's group separator, an escape sequence, NUL);
// tabs and line breaks become blanks.
QString enteredText(const QString &text);

// Whether the text is well-formed XML (one root element, every character allowed).
bool isWellFormedXml(const QString &text);

// A file name built from data: letters, digits, '_' and '-' (everything else becomes '_'), then
// '.' and the extension. The whole name stays within 255 bytes of UTF-8; a longer stem is cut and
// ends with '-' and a hash of the full stem, so two long names that differ only at the end stay
// apart. An empty stem becomes the fallback; a Windows device name (CON, NUL, COM1…) gets a '_'.
QString safeFileName(const QString &stem, const QString &extension, const QString &fallback = QStringLiteral("document"));

// The longest file name safeFileName writes, in bytes of UTF-8.
constexpr int maxFileNameBytes = 255;

} // namespace core
