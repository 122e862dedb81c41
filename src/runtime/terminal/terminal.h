// What the screen needs of a terminal: its size, showing the cell grid, and
// reading one key.
#pragma once

#include "runtime/terminal/cell_buffer.h"
#include "runtime/terminal/keys.h"

namespace bk {

struct Cursor {
  int row = 0;
  int column = 0;
  bool visible = false;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  virtual int rows() const = 0;
  virtual int columns() const = 0;
  // Shows `screen`; only the cells that differ from the last call are sent.
  virtual void draw(const CellBuffer& screen, const Cursor& cursor) = 0;
  // Waits for the next key.
  virtual Key read_key() = 0;
};

}  // namespace bk
