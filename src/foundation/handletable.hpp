#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

// Pointers by a 32-bit handle in one array with open addressing: a look-up
// reads one slot, mostly within one cache line, where a hash of nodes reads
// a bucket and then its node. Beside each pointer an extra value is kept in
// an array of its own, out of the look-up's way. At most half the slots are
// in use; an erase moves the later slots of its run back, so no deleted
// marks pile up.
template<class T, class Extra>
class HandleTable
{
public:
  //! The first slot of a handle comes from the handle times the odd
  //! multiplier; a random one by default, so that handles a peer chooses
  //! cannot be made to share slots, as a seeded hash keeps them from sharing
  //! buckets.
  explicit HandleTable(uint32_t multiplier = std::random_device{}())
    : m_multiplier{multiplier | 1u}
  {
  }

  static constexpr size_t npos = ~size_t(0);

  //! The pointer stored under handle, or null.
  T* find(uint32_t handle) const
  {
    const size_t i = indexOf(handle);
    return i != npos ? m_slots[i].value : nullptr;
  }

  //! The slot of handle, or npos: for its extra value without a second
  //! look-up. Valid until the table changes.
  size_t slotOf(uint32_t handle) const { return indexOf(handle); }
  const Extra& extraAt(size_t slot) const { return m_extras[slot]; }
  //! Starts fetching the home slot of handle and the extra value beside it,
  //! where a look-up mostly ends.
  void prefetch(uint32_t handle) const
  {
    if(m_slots.empty())
      return;
    const size_t i = home(handle);
    __builtin_prefetch(&m_slots[i]);
    __builtin_prefetch(&m_extras[i]);
  }

  //! The extra value stored with handle, or null.
  const Extra* extra(uint32_t handle) const
  {
    const size_t i = indexOf(handle);
    return i != npos ? &m_extras[i] : nullptr;
  }
  Extra* extra(uint32_t handle)
  {
    const size_t i = indexOf(handle);
    return i != npos ? &m_extras[i] : nullptr;
  }

  //! Stores a non-null value and its extra under handle, replacing what was there.
  void insert(uint32_t handle, T* value, Extra extra)
  {
    if(2 * (m_size + 1) > m_slots.size())
      grow();
    for(size_t i = home(handle);; i = next(i))
    {
      Slot& slot = m_slots[i];
      if(!slot.value)
        ++m_size;
      else if(slot.handle != handle)
        continue;
      slot = {handle, value};
      m_extras[i] = std::move(extra);
      return;
    }
  }

  //! Removes what is stored under handle; false when nothing was.
  bool erase(uint32_t handle)
  {
    if(m_slots.empty())
      return false;
    size_t hole = home(handle);
    for(; m_slots[hole].handle != handle || !m_slots[hole].value; hole = next(hole))
      if(!m_slots[hole].value)
        return false;
    // a later slot of the run moves into the hole unless its home lies
    // after the hole, up to the slot itself
    for(size_t i = next(hole); m_slots[i].value; i = next(i))
    {
      const size_t h = home(m_slots[i].handle);
      const bool stays = hole < i ? (hole < h && h <= i) : (hole < h || h <= i);
      if(!stays)
      {
        m_slots[hole] = m_slots[i];
        m_extras[hole] = std::move(m_extras[i]);
        hole = i;
      }
    }
    m_slots[hole] = {};
    m_extras[hole] = Extra{};
    --m_size;
    return true;
  }

  size_t size() const { return m_size; }

private:
  struct Slot
  {
    uint32_t handle = 0;
    T* value = nullptr;
  };

  size_t indexOf(uint32_t handle) const
  {
    if(m_slots.empty())
      return npos;
    for(size_t i = home(handle);; i = next(i))
    {
      const Slot& slot = m_slots[i];
      if(!slot.value)
        return npos;
      if(slot.handle == handle)
        return i;
    }
  }

  size_t home(uint32_t handle) const { return (handle * m_multiplier) >> m_shift; }
  size_t next(size_t i) const { return (i + 1) & (m_slots.size() - 1); }

  void grow()
  {
    std::vector<Slot> old = std::move(m_slots);
    std::vector<Extra> oldExtras = std::move(m_extras);
    const size_t count = old.empty() ? 16 : 2 * old.size();
    m_slots.assign(count, Slot{});
    m_extras.clear();
    m_extras.resize(count);
    m_shift = 32;
    for(size_t c = count; c > 1; c >>= 1)
      --m_shift;
    m_size = 0;
    for(size_t i = 0; i < old.size(); ++i)
      if(old[i].value)
        insert(old[i].handle, old[i].value, std::move(oldExtras[i]));
  }

  std::vector<Slot> m_slots;
  std::vector<Extra> m_extras;
  size_t m_size = 0;
  unsigned m_shift = 32;
  uint32_t m_multiplier;
};
