#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>

class QWidget;

// Pictures of windows cut out of a picture of their screen, as the screen
// shows them with their frame.
namespace ScreenGrab
{
//! Where a frame (global coordinates, device-independent pixels) lies in a
//! picture of the whole screen with that origin and pixel ratio.
QRect frameInScreenPicture(const QRect& frame, const QPoint& screenOrigin, qreal devicePixelRatio);

//! The widget's window with its frame as its screen shows it; null when
//! there is no screen or the screen gives no picture.
QPixmap grabFrame(const QWidget& widget);
}
