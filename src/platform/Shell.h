#pragma once
// Opening a web address or a mailto: link with the desktop's default action: a web address
// opens in the user's browser, a mailto: link in the user's mail program.

#include <QString>
#include <QStringList>

namespace ramiflor::platform {

// Opens text (trimmed) with the desktop's default action. Text without a scheme is taken as
// a web address ("www.example.org"). Empty text opens nothing. Returns whether the desktop
// accepted the request; callers are free to ignore it.
bool ShellOpen(const QString& text);

// Test seam: while an instance lives, ShellOpen records the address it would open instead of
// opening it. Instances do not nest.
class ScopedShellRecorder {
 public:
  ScopedShellRecorder();
  ~ScopedShellRecorder();
  ScopedShellRecorder(const ScopedShellRecorder&) = delete;
  ScopedShellRecorder& operator=(const ScopedShellRecorder&) = delete;

  // The addresses ShellOpen was asked to open, in order, as full URLs.
  const QStringList& Urls() const { return FUrls; }

 private:
  friend bool ShellOpen(const QString& text);
  QStringList FUrls;
};

}  // namespace ramiflor::platform
