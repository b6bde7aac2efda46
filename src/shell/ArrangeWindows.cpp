#include "shell/ArrangeWindows.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace ramiflor {

namespace {

// The step between cascaded windows: one title bar.
int CascadeStep(const QWidget* w) {
  return std::max(w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w), 16);
}

}  // namespace

void PlaceNewSubWindow(QMdiArea& mdi, QMdiSubWindow* sub) {
  const QSize area = mdi.viewport()->size();
  if (area.width() < 50 || area.height() < 50) return;  // not laid out yet
  QSize size = sub->size().boundedTo(area).expandedTo(sub->minimumSizeHint());
  QPoint at(0, 0);
  const int step = CascadeStep(sub);
  for (QMdiSubWindow* w : mdi.subWindowList(QMdiArea::StackingOrder))
    if (w != sub && !w->isHidden() && !w->isMinimized() && !w->isMaximized())
      at = w->pos() + QPoint(step, step);
  // It gives up size, down to what its controls need, before it hangs out of the visible
  // part; where even that does not fit it goes back to the corner.
  size = size.boundedTo(QSize(area.width() - at.x(), area.height() - at.y()))
             .expandedTo(sub->minimumSizeHint());
  if (at.x() + size.width() > area.width() || at.y() + size.height() > area.height())
    at = QPoint(0, 0);
  sub->setGeometry(QRect(at, size));
}

void CascadeSubWindows(QMdiArea& mdi, const LeastSizeOf& least) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : mdi.subWindowList(QMdiArea::CreationOrder))
    if (!w->isHidden() && !w->isMinimized()) windows << w;
  if (windows.isEmpty()) return;
  const QSize area = mdi.viewport()->size();
  const int step = CascadeStep(windows.first());
  const int count = static_cast<int>(windows.size());
  const QSize room = area - QSize(step, step) * (count - 1);
  int i = 0;
  for (QMdiSubWindow* w : windows) {
    if (w->isMaximized()) w->showNormal();
    const QSize size = room.expandedTo(least ? least(w) : w->minimumSizeHint());
    QPoint at(step * i, step * i);
    if (at.x() + size.width() > area.width() || at.y() + size.height() > area.height()) {
      i = 0;  // no room left down the diagonal: start again at the corner
      at = QPoint(0, 0);
    }
    w->setGeometry(QRect(at, size));
    w->raise();
    ++i;
  }
  mdi.setActiveSubWindow(windows.last());
}

namespace {

// Columns and rows of a tiling; the last row may hold fewer windows.
struct TGrid {
  int columns = 1, rows = 1;
};

TGrid GridOf(int count, int columns) { return {columns, (count + columns - 1) / columns}; }

// The smallest cell of the grid in the area: the area cut into equal parts, rounded down.
QSize SmallestCell(const QSize& area, const TGrid& grid) {
  return {area.width() / grid.columns, area.height() / grid.rows};
}

// The grid's cells in the windows' order, row by row. When the last row is not full, the first
// windows of the top row take the cells below them too, so the grid has no hole.
QList<QRect> Cells(const QSize& area, const TGrid& grid, int count) {
  const auto edge = [](int length, int parts, int i) {
    return static_cast<int>(static_cast<long long>(length) * i / parts);
  };
  const int tall = grid.columns * grid.rows - count;
  QList<QRect> cells;
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column) {
      if (row == 1 && column < tall) continue;
      const int bottomRow = row == 0 && column < tall ? row + 2 : row + 1;
      cells << QRect(
          QPoint(edge(area.width(), grid.columns, column), edge(area.height(), grid.rows, row)),
          QPoint(edge(area.width(), grid.columns, column + 1) - 1,
                 edge(area.height(), grid.rows, bottomRow) - 1));
    }
  return cells;
}

}  // namespace

bool TileSubWindows(QMdiArea& mdi, const LeastSizeOf& least) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : mdi.subWindowList(QMdiArea::CreationOrder))
    if (!w->isHidden() && !w->isMinimized()) windows << w;
  if (windows.isEmpty()) return true;
  const int count = static_cast<int>(windows.size());
  const QSize area = mdi.viewport()->size();
  QSize needed(0, 0);
  for (QMdiSubWindow* w : windows)
    needed = needed.expandedTo(least(w)).expandedTo(w->minimumSizeHint());
  const auto fits = [&](const TGrid& grid) {
    const QSize cell = SmallestCell(area, grid);
    return cell.width() >= needed.width() && cell.height() >= needed.height();
  };
  // About as many columns as rows, as tiling has always laid them out; else the grid whose
  // cells leave the most room over the least size, in the tighter direction.
  TGrid grid = GridOf(count, std::max(static_cast<int>(std::ceil(std::sqrt(count))), 1));
  if (!fits(grid)) {
    double best = 0;
    for (int columns = 1; columns <= count; ++columns) {
      const TGrid candidate = GridOf(count, columns);
      if (!fits(candidate)) continue;
      const QSize cell = SmallestCell(area, candidate);
      const double room =
          std::min(static_cast<double>(cell.width()) / std::max(needed.width(), 1),
                   static_cast<double>(cell.height()) / std::max(needed.height(), 1));
      if (room > best) {
        best = room;
        grid = candidate;
      }
    }
    if (best == 0) {
      CascadeSubWindows(mdi, least);
      return false;
    }
  }
  const QList<QRect> cells = Cells(area, grid, count);
  for (int i = 0; i < count; ++i) {
    if (windows[i]->isMaximized()) windows[i]->showNormal();
    windows[i]->setGeometry(cells[i]);
  }
  return true;
}

TTiling::TTiling(QMdiArea& area, LeastSizeOf least)
    : QObject(&area), FArea(area), FLeast(std::move(least)) {
  area.viewport()->installEventFilter(this);
}

void TTiling::Tile() {
  FArranging = true;
  for (QMdiSubWindow* w : FArea.subWindowList()) w->installEventFilter(this);
  // Windows that hung out of the area had it show scroll bars: once they are gone, the area
  // is larger, and the windows fill it.
  for (int pass = 0; pass < 3; ++pass) {
    const QSize before = FArea.viewport()->size();
    TileSubWindows(FArea, FLeast);
    if (FArea.viewport()->size() == before) break;
  }
  FArranging = false;
  FTiled = true;
}

bool TTiling::eventFilter(QObject* watched, QEvent* event) {
  const bool sized = event->type() == QEvent::Resize || event->type() == QEvent::Move;
  if (sized && FTiled && !FArranging) {
    if (watched == FArea.viewport()) {
      if (event->type() == QEvent::Resize) Tile();
    } else if (auto* w = qobject_cast<QMdiSubWindow*>(watched); w && !w->isMinimized()) {
      FTiled = false;  // moved or resized by other hands: no longer tiled
    }
  }
  return QObject::eventFilter(watched, event);
}

void ArrangeMinimizedSubWindows(QMdiArea& mdi) {
  int x = 0;
  const int bottom = mdi.viewport()->height();
  for (QMdiSubWindow* w : mdi.subWindowList()) {
    if (!w->isMinimized()) continue;
    w->move(x, bottom - w->height());
    x += w->width();
  }
}

}  // namespace ramiflor
