#pragma once

#include "shell/subwindow.hpp"

// Sub-window of a track diagram; keeps its zoom level beside its geometry.
class BoardSubWindow : public SubWindow
{
  Q_OBJECT

public:
  static BoardSubWindow* create(const ObjectPtr& object, QWidget* parent = nullptr);
  static BoardSubWindow* create(std::shared_ptr<Connection> connection, const QString& id, QWidget* parent = nullptr);

  //! Stores the zoom level of its board, then the geometry.
  ~BoardSubWindow() override;

protected:
  using SubWindow::SubWindow;

  QWidget* createWidget(const ObjectPtr& object) override;
  QSize defaultSize() const override;
};
