#pragma once

#include <initializer_list>
#include <vector>

#include "board/color.hpp"

// Hands out distinct highlight colours; a taker gives its colour back when done.
class ColorPool
{
public:
  ColorPool(std::initializer_list<Color> colors);

  //! The first free colour, now in use; Color::None when all are taken.
  Color aquire();
  //! Frees the first entry of that colour, in use or not.
  void release(Color color);

private:
  struct Entry
  {
    Color color;
    bool used;
  };
  std::vector<Entry> m_entries;
};
