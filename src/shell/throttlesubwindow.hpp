/*
 * Declares the sub-window kind that shows a throttle, leaving fetching, titles and stored geometry
 * to the base class.
 */
#pragma once

#include "shell/subwindow.hpp"

// Sub-window of a throttle driving one train.
class ThrottleSubWindow : public SubWindow
{
  Q_OBJECT

public:
  static ThrottleSubWindow* create(const ObjectPtr& object, QWidget* parent = nullptr);
  static ThrottleSubWindow* create(std::shared_ptr<Connection> connection, const QString& id, QWidget* parent = nullptr);

protected:
  using SubWindow::SubWindow;

  QWidget* createWidget(const ObjectPtr& object) override;
};
