/*
 * Hands out colours by scanning the entries in constructor order, so the earliest free one goes
 * first.
 */
#include "board/colorpool.hpp"

ColorPool::ColorPool(std::initializer_list<Color> colors)
{
  m_entries.reserve(colors.size());
  for(Color color : colors)
    m_entries.push_back({color, false});
}

Color ColorPool::aquire()
{
  for(auto& entry : m_entries)
  {
    if(!entry.used)
    {
      entry.used = true;
      return entry.color;
    }
  }
  return Color::None;
}

// A colour without an entry runs through the loop and changes nothing.
void ColorPool::release(Color color)
{
  for(auto& entry : m_entries)
  {
    if(entry.color == color)
    {
      entry.used = false;
      return;
    }
  }
}
