// Ramiflor: writing, checking and drawing L-systems.
#include <QApplication>
#include <QIcon>
#include <new>
#include <stdexcept>

#include "assistant/LsystemAssistant.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "settings/LSystemTypes.h"
#include "shell/MDIFrame.h"
#include "shell/about.h"

namespace {

// The last line of defence: memory that runs out inside any handler that does not catch it
// itself ends that handler with a message, not the program with every open document.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
      ramiflor::platform::ShowErrorMessage("There is not enough memory to complete the operation.");
    } catch (const std::length_error&) {
      ramiflor::platform::ShowErrorMessage("There is not enough memory to complete the operation.");
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  // The settings key comes from the program's own default title, before it is renamed.
  ramiflor::ApplicationKey();
  // The name is also the display name (message boxes take it as their caption). It is not set
  // as a display name of its own: Qt would then append it to every window's title ("Ramiflor
  // - [b.ls] — Ramiflor", "Koch(4) — Ramiflor").
  QApplication::setApplicationName("Ramiflor");
  QApplication::setOrganizationName("Ramiflor");
  // The program's own icon on every window, and the desktop entry it belongs to.
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/ramiflor-%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(QStringLiteral("ramiflor"));
  ramiflor::platform::InstallHelpHandler();

  ramiflor::TFrameForm frame;
  ramiflor::TAboutBox about(&frame);
  ramiflor::AboutBox = &about;
  ramiflor::TfrmLsystemAssistant assistant(&frame);
  frame.SetAssistant(&assistant);
  frame.show();
  frame.OpenCommandLine(QApplication::arguments().mid(1));
  const int rc = app.exec();
  ramiflor::AboutBox = nullptr;
  return rc;
}
