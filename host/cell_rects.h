#pragma once
// Rectangles that cover the marked cells of a picture cut into squares:
// marked cells side by side in a row of cells form a run, and runs of the
// same columns in rows below each other one rectangle. Presenters use it to
// send only what changed without sending everything between two changes.
#include <cstddef>
#include <functional>
#include <vector>

#include "host/geometry.h"

namespace host {

// Cells are `cell` pixels square over a width x height picture (the last row
// and column cut to it); more than `most` rectangles become their bounding box.
std::vector<IntRect> JoinMarkedCells(int width, int height, int cell, size_t most,
                                     const std::function<bool(int column, int row)>& marked);

}  // namespace host
