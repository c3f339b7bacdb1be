#pragma once

#include <QSvgWidget>

#include "mirror/objectptr.hpp"

// Status bar indicator shown while the world runs in simulation.
class SimulationStatusWidget : public QSvgWidget
{
public:
  SimulationStatusWidget(const ObjectPtr& object, QWidget* parent);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void labelChanged();

  const ObjectPtr m_object;
};
