#pragma once

#include <QWidget>

// A float slider drawn in the throttle's style: a groove and a round handle,
// 12 px dead zones at both ends, the maximum at the top (or the right).
class SliderWidget : public QWidget
{
  Q_OBJECT

public:
  explicit SliderWidget(QWidget* parent = nullptr);
  SliderWidget(Qt::Orientation orientation, QWidget* parent);

  Qt::Orientation orientation() const { return m_orientation; }
  float minimum() const { return m_minimum; }
  float maximum() const { return m_maximum; }
  float value() const { return m_value; }

  // the range setters move the value along without valueChanged()
  void setMinimum(float value);
  void setMaximum(float value);
  void setRange(float minimum, float maximum);
  //! Clamped to the range; emits valueChanged() when the value moved. NaN
  //! is ignored.
  void setValue(float value);

Q_SIGNALS:
  void valueChanged(float value);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void setSliderValueFromPosition(const QPoint& position);
  //! Where the value lies in the range, 0 for an empty or broken range.
  double fraction() const;

  Qt::Orientation m_orientation = Qt::Vertical;
  float m_minimum = 0;
  float m_maximum = 1;
  float m_value = 0;
  bool m_mouseDown = false;
};
