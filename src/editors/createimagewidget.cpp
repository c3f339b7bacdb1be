#include "editors/createimagewidget.hpp"

#include "mirror/object.hpp"

QWidget* createImageWidget(const std::shared_ptr<Object>& object, QWidget* parent)
{
  Q_UNUSED(parent);
  if(!object || !object->classId().startsWith(QLatin1String("board_tile.")))
    return nullptr;
  // the track diagram's TileImageWidget is returned here once it exists
  return nullptr;
}
