/*
 * Walks the cells row by row, turns each unbroken run of marked cells into a pixel rectangle, and
 * lengthens a rectangle from the row above where the columns match exactly.
 */
#include "host/cell_rects.h"

#include <algorithm>

namespace host {

std::vector<IntRect> JoinMarkedCells(int width, int height, int cell, size_t most,
                                     const std::function<bool(int column, int row)>& marked) {
  std::vector<IntRect> rects;
  // Rectangles that reach down to the row of cells above the current one; a
  // run with the same columns extends one of them.
  std::vector<size_t> open, still_open;
  // Rounds up so that a partial last cell counts: width 100 with cell 32 gives 131 / 32 = 4
  // columns, the last one 4 pixels wide.
  const int columns = (width + cell - 1) / cell, rows = (height + cell - 1) / cell;
  for (int row = 0; row < rows; ++row) {
    const int top = row * cell, bottom = std::min(top + cell, height);
    still_open.clear();
    for (int column = 0; column < columns;) {
      if (!marked(column, row)) {
        ++column;
        continue;
      }
      int end = column + 1;
      while (end < columns && marked(end, row)) ++end;
      const IntRect run{column * cell, top, std::min(end * cell, width), bottom};
      auto above = std::find_if(open.begin(), open.end(),
                                [&](size_t i) { return rects[i].left == run.left && rects[i].right == run.right; });
      if (above != open.end()) {
        rects[*above].bottom = bottom;
        still_open.push_back(*above);
      } else {
        still_open.push_back(rects.size());
        rects.push_back(run);
      }
      column = end;
    }
    // Only rectangles that this row touched can grow in the next; a row without marks empties the
    // list.
    open.swap(still_open);
  }
  // An empty result leaves here even when `most` is 0, so front() below has an element.
  if (rects.size() <= most) return rects;
  IntRect box = rects.front();
  for (const IntRect& r : rects) box = Unite(box, r);
  return {box};
}

}  // namespace host
