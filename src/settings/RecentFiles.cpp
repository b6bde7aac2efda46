#include "settings/RecentFiles.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Registry.h"
#include "settings/LSystemTypes.h"

namespace ramiflor {

QString RecentFileValue(int index) { return QStringLiteral("File%1").arg(index + 1); }

bool SameFile(const QString& a, const QString& b) {
  const QFileInfo fa(a), fb(b);
  if (QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath())) return true;
  // Two ways to one existing file (a link, a folder named twice, letter case on Windows).
  return fa.exists() && fb.exists() && fa == fb;
}

QStringList WithoutRecentFile(QStringList list, const QString& path) {
  list.removeIf([&](const QString& entry) { return SameFile(entry, path); });
  return list;
}

QStringList WithRecentFile(QStringList list, const QString& path) {
  list = WithoutRecentFile(std::move(list), path);
  list.prepend(path);
  while (list.size() > MaxRecentFiles) list.removeLast();
  return list;
}

QStringList LoadRecentFiles() {
  QStringList list;
  platform::TRegistry registry;
  const QString key = ApplicationSubKey(RecentFilesKey);
  if (!registry.KeyExists(key) || !registry.OpenKey(key, false)) return list;
  for (int i = 0; i < MaxRecentFiles; ++i) {
    const QString name = RecentFileValue(i);
    if (!registry.ValueExists(name)) break;
    const auto path = registry.ReadString(name);
    if (!path || path->isEmpty()) break;  // a failed read has shown its error
    // A list edited by hand may name a file twice; it is shown once.
    if (WithoutRecentFile(list, *path).size() != list.size()) continue;
    list << *path;
  }
  return list;
}

void SaveRecentFiles(const QStringList& list) {
  platform::TRegistry registry;
  if (!registry.OpenKey(ApplicationSubKey(RecentFilesKey), true)) return;
  for (int i = 0; i < MaxRecentFiles; ++i)
    registry.WriteString(RecentFileValue(i), i < list.size() ? list[i] : QString());
}

}  // namespace ramiflor
