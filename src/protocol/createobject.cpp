/*
 * Picks the mirror type to construct from a server class id, through a chain of tests that ends in
 * a plain Object.
 */
#include "protocol/createobject.hpp"

#include "mirror/blockrailtile.hpp"
#include "mirror/board.hpp"
#include "mirror/inputmonitor.hpp"
#include "mirror/nxbuttonrailtile.hpp"
#include "mirror/object.hpp"
#include "mirror/outputkeyboard.hpp"
#include "mirror/trainblockstatus.hpp"

// Specialised mirrors are tested here in order, first match wins; class ids
// compare case-sensitively.
Object* createObject(std::shared_ptr<Connection> connection, unsigned int handle, const QString& classId)
{
  if(classId == InputMonitor::classId)
    return new InputMonitor(connection, handle, classId);
  // A prefix test, so ids that differ only after the prefix share this class; the full id is
  // passed on. Moving the connection is possible because the branch returns and no later test
  // needs it.
  if(classId.startsWith(OutputKeyboard::classIdPrefix))
    return new OutputKeyboard(std::move(connection), handle, classId);
  if(classId == Board::classId)
    return new Board(std::move(connection), handle);
  if(classId == BlockRailTile::classId)
    return new BlockRailTile(connection, handle, classId);
  if(classId == NXButtonRailTile::classId)
    return new NXButtonRailTile(connection, handle, classId);
  if(classId == TrainBlockStatus::classId)
    return new TrainBlockStatus(connection, handle, classId);
  return new Object(std::move(connection), handle, classId);
}
