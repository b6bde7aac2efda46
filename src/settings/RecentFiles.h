#pragma once
// The documents opened or saved last, newest first, kept in the settings store below the
// key "RecentFiles" as the string values "File1" to "File8" (see LSystemTypes.h). A list
// shorter than eight leaves the values after it empty: nothing is ever deleted from the
// store, and the first empty or missing value ends the list.

#include <QStringList>

namespace ramiflor {

inline constexpr char RecentFilesKey[] = "RecentFiles";
inline constexpr int MaxRecentFiles = 8;

// "File1" .. "File8".
QString RecentFileValue(int index);

// Whether the two names stand for the same file (the same absolute path, or the same file
// reached another way while it exists).
bool SameFile(const QString& a, const QString& b);

// The list with path in front, another name for the same file taken out, cut to eight.
QStringList WithRecentFile(QStringList list, const QString& path);
// The list without path (or another name for the same file).
QStringList WithoutRecentFile(QStringList list, const QString& path);

// Reads the list from the store; a value that cannot be read shows its error and ends it.
QStringList LoadRecentFiles();
// Writes the list (at most eight names) to the store, the unused values empty.
void SaveRecentFiles(const QStringList& list);

}  // namespace ramiflor
