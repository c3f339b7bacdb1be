/*
 * Adds to the plain mirror a flag that is changed locally; setting it sends nothing to the server.
 */
#include "mirror/nxbuttonrailtile.hpp"

const QString NXButtonRailTile::classId = QStringLiteral("board_tile.rail.nx_button");

NXButtonRailTile::NXButtonRailTile(const std::shared_ptr<Connection>& connection, unsigned int handle, const QString& classId_)
  : Object(connection, handle, classId_)
{
}

void NXButtonRailTile::setPressed(bool pressed)
{
  if(pressed == m_pressed)
    return;
  // Stored before the signal, so a slot that calls isPressed() reads the new value.
  m_pressed = pressed;
  Q_EMIT isPressedChanged();
}
