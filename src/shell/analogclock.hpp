#pragma once

#include <QWidget>

// Paints an hour and a minute hand on a plain round dial, in black or white
// to stand out from the window colour.
class AnalogClock : public QWidget
{
public:
  explicit AnalogClock(QWidget* parent = nullptr);

  int hour() const { return m_hour; }
  int minute() const { return m_minute; }
  //! Neither value is unset (-1).
  bool isTimeValid() const { return m_hour != -1 && m_minute != -1; }

  //! Stores both values when either one is in range and differs from the
  //! stored one; otherwise nothing.
  void setTime(int hour, int minute);
  void setHour(int hour);
  void setMinute(int minute);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int m_hour = -1;   // -1..23, -1 unset
  int m_minute = -1; // -1..59, -1 unset
};
