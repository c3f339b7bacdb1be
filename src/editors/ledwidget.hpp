#pragma once

#include <QColor>
#include <QWidget>

// A lamp with a caption below it: a rounded rectangle filled in its off or
// on colour or left empty, scaled with the space it gets; reports clicks.
class LEDWidget : public QWidget
{
  Q_OBJECT

public:
  struct Colors
  {
    QColor undefined;
    QColor off;
    QColor on;
    QColor border;
  };

  enum class State
  {
    Undefined = 0,
    Off = 1,
    On = 2,
  };

  //! Inputs of the input monitor.
  static const Colors colors;
  //! Single outputs of the output keyboard.
  static const Colors colorsPurple;
  //! First and second lamp of a paired output.
  static const Colors colorsRed;
  static const Colors colorsGreen;

  //! The colour set must outlive the widget.
  LEDWidget(const Colors& colors, QWidget* parent = nullptr);

  //! Greys the caption only; clicks keep arriving. Hides QWidget::setEnabled.
  void setEnabled(bool value);
  //! The lamp's own flag set by setEnabled.
  bool enabled() const { return m_enabled; }
  State state() const { return m_state; }
  void setState(State value);
  const QString& text() const { return m_text; }
  void setText(const QString& value);

Q_SIGNALS:
  void clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  const Colors& m_colors;
  bool m_mouseLeftButtonPressed = false;
  bool m_enabled = true;
  State m_state = State::Undefined;
  QString m_text;
};
