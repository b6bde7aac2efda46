#pragma once
// One small turtle preview of the assistant: an off-screen picture, the turtle that draws on
// it, and the widget that shows the picture. The picture keeps the size it was made with;
// the widget only shows it, so a repaint never runs the turtle again.

#include <QImage>
#include <QWidget>
#include <string>

#include "pictures/PictureSurface.h"
#include "turtle/Turtle.h"

namespace ramiflor {

class TPreviewBox : public QWidget {
  Q_OBJECT
 public:
  // A white picture of width x height at the widget's top-left corner. Ok() tells whether
  // the picture could be made.
  TPreviewBox(int width, int height, QWidget* parent = nullptr);

  bool Ok() const { return FOk; }
  TTurtle& Turtle() { return FTurtle; }
  const TTurtle& Turtle() const { return FTurtle; }
  // The picture, shown through the surface's own pixels (no copy): valid while the surface
  // keeps its size. Null while the surface is empty.
  QImage Image() const {
    return QImage(FSurface.Pixels(), FSurface.Width(), FSurface.Height(), FSurface.Stride(),
                  QImage::Format_Grayscale8);
  }
  // Paints the picture white: nothing to show.
  void Clear();
  // Shows what the turtle drew since the last call.
  void Refresh() { update(); }

  // Guards against a drawing that starts inside a drawing of the same preview (a preview is
  // drawn on the window thread, and whatever runs at the turtle's checkpoints, as a test's
  // observer does, may type a key that asks for a new drawing): the later request waits and
  // is drawn once the running one has finished.
  bool Busy() const { return FBusy; }
  void SetBusy(bool busy) { FBusy = busy; }
  void SetPending(std::string commands) {
    FPending = std::move(commands);
    FHasPending = true;
  }
  bool TakePending(std::string& commands) {
    if (!FHasPending) return false;
    FHasPending = false;
    commands = std::move(FPending);
    return true;
  }

  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PictureSurface FSurface;
  TTurtle FTurtle;
  bool FOk = false;
  bool FBusy = false;
  bool FHasPending = false;
  std::string FPending;
};

}  // namespace ramiflor
