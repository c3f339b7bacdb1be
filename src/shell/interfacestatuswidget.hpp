#pragma once

#include <QSvgWidget>

#include "mirror/objectptr.hpp"

// Status bar indicator of one interface: its state as an image, its label
// and state as the tooltip.
class InterfaceStatusWidget : public QSvgWidget
{
public:
  InterfaceStatusWidget(const ObjectPtr& object, QWidget* parent);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void stateChanged();
  void labelChanged();

  const ObjectPtr m_object;
};
