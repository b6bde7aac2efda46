#include "platform/VersionInfo.h"

#include <utility>

namespace ramiflor::platform {

namespace {
std::optional<VersionInfo> gStandIn;
}  // namespace

VersionInfo::VersionInfo(const std::map<QString, QString>& values) {
  for (const auto& [path, value] : values) Set(path, value);
}

QString VersionInfo::Key(const QString& path) {
  QString key = path.trimmed().toUpper();
  while (key.endsWith(u'\\')) key.chop(1);
  if (!key.startsWith(u'\\')) key.prepend(u'\\');
  return key;
}

std::optional<QString> VersionInfo::Query(const QString& path) const {
  const auto it = FValues.find(Key(path));
  if (it == FValues.end()) return std::nullopt;
  return it->second;
}

void VersionInfo::Set(const QString& path, const QString& value) { FValues[Key(path)] = value; }

QString VersionInfo::StringPath(const QString& block, const QString& name) {
  return QStringLiteral("\\StringFileInfo\\%1\\%2").arg(block, name);
}

VersionInfo BuiltInVersionInfo() {
  const QString block = QString::fromLatin1(kStringBlock);
  VersionInfo info;
  info.Set(QString::fromLatin1(kTranslationPath), block);
  const std::pair<const char*, const char*> strings[] = {
      {"CompanyName", kCompanyName},       {"FileDescription", kFileDescription},
      {"FileVersion", kProductVersion},    {"InternalName", kProductName},
      {"LegalCopyright", kLegalCopyright}, {"LegalTrademarks", kLegalTrademarks},
      {"OriginalFilename", "ramiflor"},    {"ProductName", kProductName},
      {"ProductVersion", kProductVersion}, {"Comments", kComments},
  };
  for (const auto& [name, value] : strings)
    info.Set(VersionInfo::StringPath(block, QString::fromLatin1(name)), QString::fromUtf8(value));
  return info;
}

VersionInfo ProgramVersionInfo() { return gStandIn ? *gStandIn : BuiltInVersionInfo(); }

ScopedProgramVersionInfo::ScopedProgramVersionInfo(VersionInfo info) : FPrevious(gStandIn) {
  gStandIn = std::move(info);
}

ScopedProgramVersionInfo::~ScopedProgramVersionInfo() { gStandIn = std::move(FPrevious); }

}  // namespace ramiflor::platform
