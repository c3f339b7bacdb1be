#pragma once

#include "mirror/object.hpp"

// Tile object of an entrance-exit button, with a pressed flag that lives only
// in the client while the user selects a route by two buttons.
class NXButtonRailTile : public Object
{
  Q_OBJECT

public:
  static const QString classId;

  NXButtonRailTile(const std::shared_ptr<Connection>& connection, unsigned int handle, const QString& classId);

  inline bool isPressed() const { return m_pressed; }
  //! Emits isPressedChanged() only when the flag changes.
  void setPressed(bool pressed);

Q_SIGNALS:
  void isPressedChanged();

private:
  bool m_pressed = false;
};
