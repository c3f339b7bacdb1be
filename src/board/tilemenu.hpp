#pragma once

#include "mirror/objectptr.hpp"

class QMenu;
class QWidget;

// Context menu of a tile: its title, for a block one submenu per train in it,
// and its properties. Null for kinds without a menu. The caller runs the menu
// and deletes it; the menu keeps the objects its entries act on.
QMenu* getTileMenu(const ObjectPtr& tile, QWidget* parent);

namespace TileMenu
{
// The operating menu of a block: assign a train, remove a train, flip it.
QMenu* getBlockRailTileMenu(const ObjectPtr& block, QWidget* parent);
}
