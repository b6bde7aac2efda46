// Ramiflor: writing, checking and drawing L-systems.
#include <QApplication>
#include <QIcon>

#include "assistant/LsystemAssistant.h"
#include "platform/Help.h"
#include "platform/QtMessagePump.h"
#include "shell/LSystemTypes.h"
#include "shell/MDIFrame.h"
#include "shell/about.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The settings key comes from the program's own default title, before it is renamed.
  ramiflor::ApplicationKey();
  QApplication::setApplicationName("Ramiflor");
  QApplication::setApplicationDisplayName("Ramiflor");
  QApplication::setOrganizationName("Ramiflor");
  ramiflor::platform::InstallQtMessagePump();
  ramiflor::platform::InstallHelpHandler();

  ramiflor::TFrameForm frame;
  ramiflor::TAboutBox about(&frame);
  ramiflor::AboutBox = &about;
  ramiflor::TfrmLsystemAssistant assistant(&frame);
  ramiflor::frmLsystemAssistant = &assistant;
  frame.show();
  frame.OpenCommandLine(QApplication::arguments().mid(1));
  const int rc = app.exec();
  ramiflor::frmLsystemAssistant = nullptr;
  ramiflor::AboutBox = nullptr;
  return rc;
}
