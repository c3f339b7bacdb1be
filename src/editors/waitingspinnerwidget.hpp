#pragma once

#include <QTimer>
#include <QWidget>

// Busy indicator shown while an object or table is being fetched: a ring of
// spokes whose brightest spoke turns. Optionally keeps itself centred on its
// parent and disables the parent while it spins; deleting it stops it.
class WaitingSpinnerWidget : public QWidget
{
  Q_OBJECT

public:
  WaitingSpinnerWidget(QWidget* parent, bool centerOnParent = true, bool disableParentWhenSpinning = true);
  ~WaitingSpinnerWidget() override;

  void start();
  void stop();
  bool isSpinning() const { return m_timer.isActive(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void advance();
  void updatePosition();
  //! Gives the parent back the enabled state it had before start().
  void restoreParent();

  const bool m_centerOnParent;
  const bool m_disableParentWhenSpinning;
  QTimer m_timer;
  int m_currentSpoke = 0;
  //! Set while the parent is disabled because of this spinner.
  bool m_parentDisabled = false;
};
