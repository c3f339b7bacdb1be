/*
 * Grows the cell grid by moving the held texts into a new zeroed array, then clearing and freeing
 * the old one.
 */
#include "mirror/tablecell.hpp"

#include <cstdlib>

bool TableCells::resize(uint32_t rows, uint32_t columns)
{
  const size_t count = size_t(rows) * columns;
  // calloc: memory fresh from the system stays untouched until written;
  // one cell more to align the first one
  void* memory = std::calloc(count + 1, sizeof(TableCell));
  if(!memory)
    return false;
  const auto address = reinterpret_cast<uintptr_t>(memory);
  // Rounds up to the next multiple of 32: an address ending in 0x10 becomes 0x20.
  auto* cells = reinterpret_cast<TableCell*>((address + alignof(TableCell) - 1) & ~uintptr_t(alignof(TableCell) - 1));
  for(uint32_t r = 0; r < m_rows; ++r)
    for(uint32_t c = 0; c < m_columns; ++c)
      if(TableCell& cell = at(c, r); !cell.isNull())
        cell.moveTo(cells[size_t(r) * columns + c]);
  // Must precede the new dimensions, because size() still has to count the old cells.
  release(m_memory, m_cells, size());
  m_memory = memory;
  m_cells = cells;
  m_rows = rows;
  m_columns = columns;
  return true;
}

void TableCells::release(void* memory, TableCell* cells, size_t count)
{
  for(size_t i = 0; i < count; ++i)
    if(!cells[i].isNull())
      cells[i].clear();
  std::free(memory);
}
