// Run Turtle and the iterations box of the document window (placeholder until the run
// pipeline lands).
#include <QKeyEvent>

#include "documents/MDIEdit.h"

namespace ramiflor {

void TEditForm::ConnectRun() {}
void TEditForm::btnRunClick() {}
void TEditForm::EditNrOfIterationsKeyPress(QKeyEvent*) {}
void TEditForm::EditNrOfIterationsEnter() {}
void TEditForm::EditNrOfIterationsExit() {}

}  // namespace ramiflor
