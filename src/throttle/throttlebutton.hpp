#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <memory>

class QSvgRenderer;

// A rounded button of the throttle window showing a text or an SVG image;
// reports every press and release, and a click when the release lies near
// the press. Takes no keyboard focus.
class ThrottleButton : public QWidget
{
  Q_OBJECT

public:
  explicit ThrottleButton(QWidget* parent = nullptr);
  ThrottleButton(const QString& text, QWidget* parent);
  ~ThrottleButton() override;

  const QColor& color() const { return m_color; }
  void setColor(const QColor& value);
  const QString& text() const { return m_text; }
  void setText(const QString& value);
  //! Path of the SVG image shown instead of the text; empty for none.
  const QString& resource() const { return m_resource; }
  void setResource(const QString& value);

  QSize minimumSizeHint() const override;

Q_SIGNALS:
  void pressed();
  void released();
  void clicked();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  //! The resource names a readable SVG image.
  bool hasImage() const { return m_image != nullptr; }

  QString m_resource;
  //! Loaded once per resource, not on every paint.
  std::unique_ptr<QSvgRenderer> m_image;
  QString m_text;
  QColor m_color;
  QPoint m_mousePressPos;
};
