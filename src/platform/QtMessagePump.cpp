#include "platform/QtMessagePump.h"

#include <QCoreApplication>

#include "platform/MessagePump.h"

namespace ramiflor::platform {

void InstallQtMessagePump() {
  SetMessagePump([] { QCoreApplication::processEvents(); });
}

}  // namespace ramiflor::platform
