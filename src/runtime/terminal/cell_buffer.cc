#include "runtime/terminal/cell_buffer.h"

#include <algorithm>

namespace bk {

void CellBuffer::resize(int rows, int columns) {
  std::vector<Cell> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  for (int r = 0; r < std::min(rows, rows_); ++r) {
    for (int c = 0; c < std::min(columns, columns_); ++c) {
      cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] = at(r, c);
    }
  }
  rows_ = rows;
  columns_ = columns;
  cells_ = std::move(cells);
}

void CellBuffer::put(int row, int column, std::string_view text, Attr attr) {
  if (row < 0 || row >= rows_) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    if (c < 0) continue;
    if (c >= columns_) break;
    const char ch = text[i];
    cells_[index(row, c)] = {static_cast<unsigned char>(ch) < 0x20 ? ' ' : ch, attr};
  }
}

void CellBuffer::fill(int row, int column, int length, char ch, Attr attr) {
  if (row < 0 || row >= rows_) return;
  for (int c = std::max(column, 0); c < std::min(column + length, columns_); ++c) cells_[index(row, c)] = {ch, attr};
}

void CellBuffer::clear_rows(int row, int lines) {
  for (int r = row; r < row + lines; ++r) fill(r, 0, columns_, ' ', Attr::kNormal);
}

std::string CellBuffer::row_text(int row) const {
  std::string text;
  if (row < 0 || row >= rows_) return text;
  for (int c = 0; c < columns_; ++c) text += at(row, c).ch;
  return text;
}

}  // namespace bk
