#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

// Constant map fixed at compile time: an array of pairs sorted by key,
// looked up by binary search. The owner checks the order with a static_assert
// on isStrictlySorted().
template<class Key, class Value, std::size_t N>
class SortedMap
{
public:
  using value_type = std::pair<Key, Value>;
  using const_iterator = typename std::array<value_type, N>::const_iterator;

  constexpr SortedMap(const std::array<value_type, N>& items)
    : m_items(items)
  {
  }

  // Ascending keys without duplicates.
  constexpr bool isStrictlySorted() const
  {
    for(std::size_t i = 1; i < N; ++i)
      if(!(m_items[i - 1].first < m_items[i].first))
        return false;
    return true;
  }

  constexpr const_iterator find(const Key& key) const
  {
    auto it = std::lower_bound(m_items.begin(), m_items.end(), key,
      [](const value_type& item, const Key& k) { return item.first < k; });
    return (it != m_items.end() && it->first == key) ? it : m_items.end();
  }

  constexpr bool contains(const Key& key) const
  {
    return find(key) != end();
  }

  constexpr const_iterator begin() const { return m_items.begin(); }
  constexpr const_iterator end() const { return m_items.end(); }
  constexpr std::size_t size() const { return N; }

private:
  std::array<value_type, N> m_items;
};
