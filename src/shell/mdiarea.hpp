#pragma once

#include <QList>
#include <QMdiArea>
#include <utility>

class BigIconPushButton;
class QAction;
class QSvgRenderer;

// The main window's sub-window area: draws a faint emblem behind the windows
// and a centred row of big buttons for the actions handed to it.
class MdiArea : public QMdiArea
{
public:
  explicit MdiArea(QWidget* parent = nullptr);

  //! Adds a big button that triggers action; icon and text are copied once.
  void addBackgroundAction(QAction* action);
  //! Removes the button of the first entry holding action, if any.
  void removeBackgroundAction(QAction* action);
  void updateButtonPositions();

  //! Where the emblem goes in a viewport of that size: a centred square of
  //! two thirds of the shorter side, at least 64 pixels.
  static QRectF emblemRect(const QSize& viewport);

  //! The buttons in row order, for the main window's tests and screenshots.
  QList<BigIconPushButton*> backgroundButtons() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QSvgRenderer* m_backgroundRenderer;
  QList<std::pair<QAction*, BigIconPushButton*>> m_backgroundActions;
};
