#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace ramiflor::platform {

namespace {
ScopedShellRecorder* gRecorder = nullptr;

QUrl ToUrl(const QString& text) {
  // A text that names its scheme (https:, mailto:, file:) stands as it is; anything else is
  // completed the way a browser's address bar would do it.
  const QUrl url(text, QUrl::TolerantMode);
  if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1) return url;
  return QUrl::fromUserInput(text);
}
}  // namespace

bool ShellOpen(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  const QUrl url = ToUrl(trimmed);
  if (gRecorder) {
    gRecorder->FUrls.append(url.toString());
    return true;
  }
  return QDesktopServices::openUrl(url);
}

ScopedShellRecorder::ScopedShellRecorder() { gRecorder = this; }

ScopedShellRecorder::~ScopedShellRecorder() {
  if (gRecorder == this) gRecorder = nullptr;
}

}  // namespace ramiflor::platform
