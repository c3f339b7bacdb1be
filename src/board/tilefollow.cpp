/*
 * Connects one callback to the signals that can alter a tile's picture, choosing them by the
 * tileKind row of its kind.
 */
#include "board/tilefollow.hpp"

#include "mirror/blockrailtile.hpp"
#include "mirror/nxbuttonrailtile.hpp"
#include "mirror/object.hpp"

void followTilePicture(Object& object, TileId id, QObject* context, const std::function<void()>& changed)
{
  // An empty list, as for unknown kinds, connects nothing. An item that is not a BaseProperty
  // casts to null and is skipped.
  for(const std::string_view name : tileKind(id).shows)
    if(auto* property = dynamic_cast<BaseProperty*>(object.getInterfaceItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())))))
      QObject::connect(property, &BaseProperty::valueChanged, context, changed);
  const TilePicture picture = tileKind(id).picture;
  if(picture == TilePicture::Block)
  {
    // The cast guards against an object whose class does not match the kind.
    if(auto* block = dynamic_cast<BlockRailTile*>(&object))
      QObject::connect(block, &BlockRailTile::trainsChanged, context, changed);
  }
  else if(picture == TilePicture::NXButton)
  {
    if(auto* button = dynamic_cast<NXButtonRailTile*>(&object))
      QObject::connect(button, &NXButtonRailTile::isPressedChanged, context, changed);
  }
}
