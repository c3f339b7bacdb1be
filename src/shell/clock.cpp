/*
 * Passes the hour and minute properties of a mirrored object to an AnalogClock, once at
 * construction and again whenever either property signals a change.
 */
#include "shell/clock.hpp"

#include <QVBoxLayout>

#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/abstractproperty.hpp"
#include "mirror/object.hpp"
#include "shell/analogclock.hpp"

Clock::Clock(std::shared_ptr<Object> clock, QWidget* parent)
  : QWidget(parent)
  , m_clock{std::move(clock)}
  , m_analogClock{new AnalogClock(this)}
{
  // With no clock object both pointers stay null, which the connect loop and timeChanged() check
  // for.
  if(m_clock)
  {
    m_hour = m_clock->getProperty(QStringLiteral("hour"));
    m_minute = m_clock->getProperty(QStringLiteral("minute"));
  }

  setWindowTitle(Locale::tr(QStringLiteral("world:clock")));
  setWindowIcon(QIcon(Theme::getIconFile(QStringLiteral("clock"))));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_analogClock);

  // the properties live as long as the object this window holds
  for(AbstractProperty* property : {m_hour, m_minute})
    if(property)
      connect(property, &AbstractProperty::valueChanged, this, &Clock::timeChanged);

  // The signals report only later changes, so the present time is fetched here.
  timeChanged();
}

void Clock::timeChanged()
{
  // Both values are read on either signal; a missing property counts as -1, the dial's unset
  // value.
  m_analogClock->setTime(m_hour ? m_hour->toInt() : -1, m_minute ? m_minute->toInt() : -1);
}
