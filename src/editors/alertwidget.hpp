#pragma once

#include <QColor>
#include <QWidget>

// One-line banner with a message in a rounded rectangle; shown by windows in
// place of content whose fetch failed.
class AlertWidget : public QWidget
{
  Q_OBJECT

public:
  enum class Type : int
  {
    Error = 0,
  };

  explicit AlertWidget(QWidget* parent = nullptr);

  //! A red error banner showing text.
  static AlertWidget* error(const QString& text, QWidget* parent = nullptr);

  Type type() const { return m_type; }
  void setType(Type type);
  const QString& text() const { return m_text; }
  void setText(const QString& text);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void setColors();

  Type m_type = Type::Error;
  QString m_text;
  QColor m_fillColor;
  QColor m_borderColor;
  QColor m_textColor;
};
