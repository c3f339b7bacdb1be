#pragma once

#include <QString>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// The text of one table cell in 32 bytes, aligned so that a cell never
// spans two cache lines. A text of up to inlineSize UTF-16 units is held in
// the cell itself, so reading it touches no other memory and no shared
// reference count; a longer one is kept as a QString. A zeroed cell is null;
// the owner clears a cell before releasing its memory.
class alignas(32) TableCell
{
public:
  static constexpr qsizetype inlineSize = 15;

  TableCell() = default;
  TableCell(const TableCell&) = delete;
  TableCell& operator=(const TableCell&) = delete;

  //! Whether the cell holds no text: never set, or set to a null text.
  bool isNull() const { return m_tag == nullTag; }

  //! Keeps text; a null text leaves the cell null.
  void assign(const QString& text)
  {
    const bool fits = text.size() <= inlineSize;
    if(m_tag == sharedTag && !text.isNull() && !fits)
    {
      shared() = text;
      return;
    }
    clear();
    if(text.isNull())
      return;
    if(fits)
    {
      std::memcpy(m_storage, text.constData(), static_cast<size_t>(text.size()) * sizeof(char16_t));
      m_tag = static_cast<uint16_t>(text.size() + 1);
    }
    else
    {
      new(m_storage) QString(text);
      m_tag = sharedTag;
    }
  }

  //! The text, or a null text; an empty text stays empty, not null.
  QString text() const
  {
    if(m_tag == nullTag)
      return {};
    if(m_tag == sharedTag)
      return shared();
    return QString(reinterpret_cast<const QChar*>(m_storage), m_tag - 1);
  }

  void clear() noexcept
  {
    if(m_tag == sharedTag)
      shared().~QString();
    m_tag = nullTag;
  }

  //! Moves the text to a null cell; this one is null afterwards.
  void moveTo(TableCell& cell) noexcept
  {
    if(m_tag == sharedTag)
      new(cell.m_storage) QString(std::move(shared()));
    else
      std::memcpy(cell.m_storage, m_storage, sizeof(m_storage));
    cell.m_tag = m_tag;
    clear();
  }

private:
  // 0: null; 1 + size for an inline text; sharedTag: a QString in m_storage
  static constexpr uint16_t nullTag = 0;
  static constexpr uint16_t sharedTag = 0xFFFF;

  QString& shared() { return *std::launder(reinterpret_cast<QString*>(m_storage)); }
  const QString& shared() const { return *std::launder(reinterpret_cast<const QString*>(m_storage)); }

  alignas(QString) unsigned char m_storage[inlineSize * sizeof(char16_t)];
  uint16_t m_tag;
};

static_assert(sizeof(TableCell) == 32);
static_assert(sizeof(QString) <= TableCell::inlineSize * sizeof(char16_t));
// zeroed memory holds null cells without a constructor having run
static_assert(std::is_trivially_default_constructible_v<TableCell> && std::is_trivially_destructible_v<TableCell>);

// The cells of rows x columns, row by row, in one zeroed allocation: pages
// that no cell was written to stay untouched, so a large table costs memory
// only for the cells received.
class TableCells
{
public:
  TableCells() = default;
  TableCells(const TableCells&) = delete;
  TableCells& operator=(const TableCells&) = delete;
  ~TableCells() { release(m_memory, m_cells, size()); }

  uint32_t rows() const { return m_rows; }
  uint32_t columns() const { return m_columns; }

  //! The cell, or nullptr outside rows x columns.
  const TableCell* find(uint32_t column, uint32_t row) const
  {
    return column < m_columns && row < m_rows ? &m_cells[size_t(row) * m_columns + column] : nullptr;
  }

  //! The cell, inside rows x columns.
  TableCell& at(uint32_t column, uint32_t row) { return m_cells[size_t(row) * m_columns + column]; }

  //! Makes room for rows x columns, at least what is there, keeping every
  //! text; false when there is no memory for it.
  bool resize(uint32_t rows, uint32_t columns);

private:
  size_t size() const { return size_t(m_rows) * m_columns; }

  //! Clears the cells that hold a text, leaving pages never written untouched.
  static void release(void* memory, TableCell* cells, size_t count);

  void* m_memory = nullptr;
  TableCell* m_cells = nullptr;
  uint32_t m_rows = 0;
  uint32_t m_columns = 0;
};
