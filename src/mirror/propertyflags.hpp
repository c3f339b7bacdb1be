#pragma once

#include <cstdint>

// The 16-bit flags of a property, kept as received; only the access bits and
// SubObject mean something to the client.
enum class PropertyFlags : uint16_t
{
  None = 0,
  AccessRead = 0x0001,
  AccessWrite = 0x0002,
  //! Both access bits: the property is editable only when both are set.
  ReadWrite = 0x0003,
  //! An object property whose object is edited inside its owner's window.
  SubObject = 0x0010,
};

constexpr PropertyFlags operator|(PropertyFlags a, PropertyFlags b)
{
  return static_cast<PropertyFlags>(static_cast<uint16_t>(a) | static_cast<uint16_t>(b));
}

constexpr PropertyFlags operator&(PropertyFlags a, PropertyFlags b)
{
  return static_cast<PropertyFlags>(static_cast<uint16_t>(a) & static_cast<uint16_t>(b));
}

//! True when every bit of mask is set in flags.
constexpr bool contains(PropertyFlags flags, PropertyFlags mask)
{
  return (flags & mask) == mask;
}
