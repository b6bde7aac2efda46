#pragma once
// Where the document windows stand in the frame's multiple-document area: the place of a new
// one, and the Window menu's Tile, Cascade and Arrange Icons. Each window keeps room for its
// controls (its minimum size) whatever the area's size.

#include <QObject>
#include <QSize>
#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace ramiflor {

// The least size a window may be given, frame included.
using LeastSizeOf = std::function<QSize(const QMdiSubWindow*)>;

// Puts a new document window inside the visible part of the area, one step below and to the
// right of the window on top. The area must have its size already.
void PlaceNewSubWindow(QMdiArea& area, QMdiSubWindow* sub);

// One title bar apart, each window as large as the rest of the area allows, but never
// smaller than `least` says (by default what its controls need); the last one becomes the
// active window.
void CascadeSubWindows(QMdiArea& area, const LeastSizeOf& least = {});

// Side by side in columns and rows that fill the area, in the order the windows were opened:
// about as many columns as rows, the first windows of the top row two rows high when the last
// row is not full. When that grid would make a window smaller than `least` says, the grid
// that gives every window that size with the most room to spare; when none does, the windows
// are cascaded. True when they were tiled, false when cascaded.
bool TileSubWindows(QMdiArea& area, const LeastSizeOf& least);

// Lines up the minimized document windows along the bottom of the area.
void ArrangeMinimizedSubWindows(QMdiArea& area);

// Keeps the windows tiled: Tile() tiles them, and every new size of the area tiles them again,
// until a window is moved or resized otherwise (a new window placed, a drag, a maximize).
class TTiling : public QObject {
 public:
  TTiling(QMdiArea& area, LeastSizeOf least);
  void Tile();
  bool Tiled() const { return FTiled; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMdiArea& FArea;
  LeastSizeOf FLeast;
  bool FTiled = false;
  bool FArranging = false;  // the moves are our own
};

}  // namespace ramiflor
