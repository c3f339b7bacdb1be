#pragma once

#include <QString>
#include <QWidget>
#include <limits>

// The round speed gauge of the throttle window: 109 ticks over 270 degrees
// coloured by the speed and an optional limit, one white tick at the target
// speed, the speed as a number with its unit below, and an "ESTOP" badge
// during an emergency stop. Limit and target are unset while not finite.
class SpeedoMeterWidget : public QWidget
{
  Q_OBJECT

public:
  static constexpr int tickCount = 109;

  explicit SpeedoMeterWidget(QWidget* parent = nullptr);

  bool eStop() const { return m_eStop; }
  double speed() const { return m_speed; }
  double speedMax() const { return m_speedMax; }
  double speedLimit() const { return m_speedLimit; }
  double speedTarget() const { return m_speedTarget; }
  const QString& unit() const { return m_unit; }

  //! The tick of a speed on the scale 0..tickCount - 1, or -1 when it lies
  //! off the scale or is not a number (also for a maximum of 0).
  static int tickIndex(double value, double maximum);

  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;
  bool hasHeightForWidth() const override;

public Q_SLOTS:
  void setEStop(bool value);
  void setSpeed(double value);
  void setSpeedMax(double value);
  void setSpeedLimit(double value);
  void setSpeedTarget(double value);
  void setUnit(QString value);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool m_eStop = false;
  double m_speed = 0.0;
  double m_speedMax = 1.0;
  double m_speedLimit = std::numeric_limits<double>::quiet_NaN();
  double m_speedTarget = std::numeric_limits<double>::quiet_NaN();
  QString m_unit;
};
