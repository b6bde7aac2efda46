#include "assistant/LsystemAssistant.h"

namespace ramiflor {
TfrmLsystemAssistant* frmLsystemAssistant = nullptr;
}
