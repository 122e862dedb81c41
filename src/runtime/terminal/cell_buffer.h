// The screen as a grid of cells, each a character and an attribute. Menus
// draw here; a terminal shows the grid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bk {

// What a cell looks like; a terminal maps each to its colours.
enum class Attr : std::uint8_t {
  kNormal,
  kHighlight,  // emphasised text: titles, hints, messages
  kSelected,   // the current command or the chosen line of a list
  kField,      // the text of an editable field
  kActiveField,
  kBorder,
};

struct Cell {
  char ch = ' ';
  Attr attr = Attr::kNormal;
  bool operator==(const Cell&) const = default;
};

class CellBuffer {
 public:
  CellBuffer() = default;
  CellBuffer(int rows, int columns) { resize(rows, columns); }

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Keeps what fits of the old content; new cells are blank.
  void resize(int rows, int columns);

  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
  // Writes `text` from (row, column), clipped at the right edge and ignored
  // outside the grid.
  void put(int row, int column, std::string_view text, Attr attr);
  void fill(int row, int column, int length, char ch, Attr attr);
  // Blanks `lines` rows from `row`.
  void clear_rows(int row, int lines);

  // The characters of one row, trailing blanks included.
  std::string row_text(int row) const;

 private:
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
  }

  int rows_ = 0;
  int columns_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace bk
