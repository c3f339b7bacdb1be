#pragma once

#include "shell/subwindow.hpp"

// Sub-window of an object editor or list view: the content the widget
// factory picks for the object.
class ObjectSubWindow : public SubWindow
{
  Q_OBJECT

public:
  static ObjectSubWindow* create(const ObjectPtr& object, QWidget* parent = nullptr);
  static ObjectSubWindow* create(std::shared_ptr<Connection> connection, const QString& id, QWidget* parent = nullptr);

protected:
  using SubWindow::SubWindow;

  QWidget* createWidget(const ObjectPtr& object) override;
};
