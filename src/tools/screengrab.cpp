/*
 * Grabs the whole screen and cuts the window's frame out of it, after converting the frame to
 * pixels of that picture.
 */
#include "tools/screengrab.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ScreenGrab
{
QRect frameInScreenPicture(const QRect& frame, const QPoint& screenOrigin, qreal devicePixelRatio)
{
  const QRect onScreen = frame.translated(-screenOrigin);
  // At ratio 2, a frame at (1930, 20) on a screen at (1920, 0) starts at pixel (20, 40).
  return QRect(onScreen.topLeft() * devicePixelRatio, onScreen.size() * devicePixelRatio);
}

QPixmap grabFrame(const QWidget& widget)
{
  const QWidget* window = widget.window();
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if(!screen)
    return {};
  const QPixmap whole = screen->grabWindow(0);
  if(whole.isNull())
    return {};
  return whole.copy(frameInScreenPicture(window->frameGeometry(), screen->geometry().topLeft(), whole.devicePixelRatio()));
}
}
