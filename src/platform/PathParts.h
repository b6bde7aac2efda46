#pragma once
// The parts of a file name as the user's system writes it: "/" and, on any system, "\" (a
// name typed or stored on Windows) separate folders.

#include <QString>
#include <algorithm>

namespace ramiflor::platform {

// The position of the last folder separator, or -1.
inline qsizetype LastPathSeparator(const QString& path) {
  return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// Everything up to and including the last folder separator (or the colon of a drive).
inline QString FolderPart(const QString& path) {
  qsizetype last = LastPathSeparator(path);
  if (last < 1 && path.size() >= 2 && path[1] == QLatin1Char(':')) last = 1;
  return path.left(last + 1);
}

// The file's own name, after the last folder separator.
inline QString FileNamePart(const QString& path) { return path.mid(LastPathSeparator(path) + 1); }

}  // namespace ramiflor::platform
