#pragma once

#include <QWidget>
#include <memory>

class AbstractProperty;
class AnalogClock;
class Object;

// Window content of the model clock: shows the "hour" and "minute" of the
// world's clock object on an analogue dial and follows their changes.
class Clock : public QWidget
{
public:
  //! A null clock, or one without the two properties, shows the unset time.
  Clock(std::shared_ptr<Object> clock, QWidget* parent = nullptr);

  AnalogClock* analogClock() const { return m_analogClock; }

private:
  void timeChanged();

  // held for the window's life so that the object stays mirrored
  const std::shared_ptr<Object> m_clock;
  AbstractProperty* m_hour = nullptr;
  AbstractProperty* m_minute = nullptr;
  AnalogClock* m_analogClock;
};
