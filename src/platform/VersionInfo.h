#pragma once
// The version strings of the program. On Windows a program carries them in its version
// resource and readers look them up by path ("\StringFileInfo\040904E4\ProductVersion");
// here they are built in from the build, and looked up by the same paths, so the About box
// reads them the way it always has.

#include <QString>
#include <map>
#include <optional>

namespace ramiflor::platform {

// The values the program is built with. The product version comes from the build.
inline constexpr const char* kProductName = "Ramiflor";
inline constexpr const char* kCompanyName = "Ramiflor";
inline constexpr const char* kProductVersion = RAMIFLOR_VERSION;
inline constexpr const char* kFileDescription = "Ramiflor L-system editor";
inline constexpr const char* kLegalCopyright = "Copyright (C) 2026 the Ramiflor developers";
inline constexpr const char* kLegalTrademarks = "";
inline constexpr const char* kComments =
    "Write, check and draw Lindenmayer systems (L-systems) with turtle graphics.";
// The two links of the About box, handed to it by the frame.
inline constexpr const char* kHomePage = "https://ramiflor.example.org/";
inline constexpr const char* kEMailAddress = "ramiflor@example.org";

// The string block the program's strings stand in: US English, Windows Latin-1 code page.
inline constexpr const char* kStringBlock = "040904E4";
// The translation table's path; its value names the string blocks present.
inline constexpr const char* kTranslationPath = "\\VarFileInfo\\Translation";

// A set of version values keyed by path. Paths compare ignoring letter case and a trailing
// backslash, as the system's lookup does. An empty set stands for a program without any
// version information.
class VersionInfo {
 public:
  VersionInfo() = default;
  explicit VersionInfo(const std::map<QString, QString>& values);

  bool IsEmpty() const { return FValues.empty(); }
  // The value at path, or nothing when the path is not present.
  std::optional<QString> Query(const QString& path) const;
  void Set(const QString& path, const QString& value);

  // "\StringFileInfo\<block>\<name>"
  static QString StringPath(const QString& block, const QString& name);

 private:
  static QString Key(const QString& path);
  std::map<QString, QString> FValues;
};

// The version information the program was built with: a translation table naming the block
// "040904E4" and, in that block, CompanyName, FileDescription, FileVersion, InternalName,
// LegalCopyright, LegalTrademarks, OriginalFilename, ProductName, ProductVersion, Comments.
VersionInfo BuiltInVersionInfo();

// The version information of the running program: the built-in one, unless a test has put
// another in its place.
VersionInfo ProgramVersionInfo();

// While one exists, ProgramVersionInfo() returns its information (an empty one: a program
// without version information) in place of the built-in one; a later one stands in for an
// earlier one until it goes.
class ScopedProgramVersionInfo {
 public:
  explicit ScopedProgramVersionInfo(VersionInfo info);
  ~ScopedProgramVersionInfo();
  ScopedProgramVersionInfo(const ScopedProgramVersionInfo&) = delete;
  ScopedProgramVersionInfo& operator=(const ScopedProgramVersionInfo&) = delete;

 private:
  std::optional<VersionInfo> FPrevious;
};

}  // namespace ramiflor::platform
