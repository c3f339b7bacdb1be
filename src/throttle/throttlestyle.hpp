#pragma once

#include <QColor>

// The fixed dark colours of the throttle window and its controls.
namespace ThrottleStyle
{
inline const QColor buttonTextColor{0x00, 0x00, 0x00};
inline const QColor buttonEStopColor{0xCF, 0x66, 0x79};
inline const QColor buttonDisabledColor{0x80, 0x80, 0x80};
inline const QColor buttonActiveColor{0x03, 0xDA, 0xC6};
inline const QColor buttonColor{0xBB, 0x86, 0xFC};
inline const QColor textColor{0xFF, 0xFF, 0xFF};
inline const QColor backgroundColor{0x10, 0x10, 0x10};
}
