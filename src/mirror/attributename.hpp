#pragma once

#include <QMetaType>
#include <cstdint>

// Attribute of an interface item, as numbered on the wire. Values the client
// does not know are stored and kept like the others.
enum class AttributeName : uint16_t
{
  Visible = 0,
  Enabled = 1,
  Min = 2,
  Max = 3,
  Category = 4,
  ObjectEditor = 5,
  Values = 6,
  ClassList = 8,
  ObjectList = 9,
  DisplayName = 10,
  AliasKeys = 11,
  AliasValues = 12,
  Unit = 14,
  Step = 15,
  Help = 16,
  AllowCustomValue = 17,
  Precision = 18,
};

Q_DECLARE_METATYPE(AttributeName)
