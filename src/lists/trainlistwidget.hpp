#pragma once

#include "lists/throttleobjectlistwidget.hpp"

class QMimeData;

// The world's trains: a row dragged out of the table carries the train, so
// that dropping it on a block of a board assigns the train there.
class TrainListWidget : public ThrottleObjectListWidget
{
public:
  TrainListWidget(const ObjectPtr& object, QWidget* parent = nullptr);

  //! The drag payload of a row; null for a row whose id is not loaded.
  QMimeData* dragData(int row) const;

private:
  void startDrag(int row);
};
