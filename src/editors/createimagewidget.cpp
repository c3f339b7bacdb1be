/*
 * Tests for a null object before its class id is read, then builds the tile picture.
 */
#include "editors/createimagewidget.hpp"

#include "board/tileimagewidget.hpp"
#include "mirror/object.hpp"

QWidget* createImageWidget(const std::shared_ptr<Object>& object, QWidget* parent)
{
  if(!object || !object->classId().startsWith(QLatin1String("board_tile.")))
    return nullptr;
  return new TileImageWidget(object, parent);
}
