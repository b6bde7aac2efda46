#include "assistant/PreviewBox.h"

#include <QPainter>

namespace ramiflor {

TPreviewBox::TPreviewBox(int width, int height, QWidget* parent)
    : QWidget(parent), FTurtle(&FSurface) {
  FOk = width > 0 && height > 0 && FSurface.Resize(width, height);
  setFixedSize(FSurface.Width(), FSurface.Height());
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void TPreviewBox::Clear() {
  FSurface.FillWhite();
  FTurtle.ResetTurtle();
  update();
}

void TPreviewBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage image = Image();
  if (image.isNull())
    painter.fillRect(rect(), Qt::white);
  else
    painter.drawImage(0, 0, image);
}

}  // namespace ramiflor
