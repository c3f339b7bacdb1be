#pragma once

#include <QMetaType>

// Kind of an MDI sub-window showing a server object.
enum class SubWindowType : int
{
  Object = 0,
  Board = 1,
  Throttle = 2,
};

Q_DECLARE_METATYPE(SubWindowType)
