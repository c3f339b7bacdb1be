#pragma once

#include <QWidget>

#include "mirror/objectptr.hpp"

class QLabel;
class QSvgWidget;

// Status bar indicator of the world's Lua scripts: how many run and how many
// are in error; a click opens the script list.
class LuaStatusWidget : public QWidget
{
public:
  LuaStatusWidget(const ObjectPtr& object, QWidget* parent);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void runningChanged();
  void errorChanged();
  void labelChanged();
  int64_t value(const char* name) const;

  const ObjectPtr m_object;
  QSvgWidget* m_icon;
  QLabel* m_running;
  QLabel* m_error;
  bool m_pressed = false;
};
