/*
 * Holds the page number and caption grouping shared by the lamp monitors, and maps between
 * addresses, page slots and captions. Toolbar actions and keys end in setPage() or setGroupBy(),
 * which refresh through updateLEDs() only when the value really changes. updateLEDs() relies on
 * the derived class for the page count and for painting the lamps.
 */
#include "lists/lamppageswidget.hpp"

#include <QActionGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"

LampPagesWidget::LampPagesWidget(Object& object, const QString& titleKey, const QString& icon, std::initializer_list<uint32_t> groupings, QWidget* parent)
  : QWidget(parent)
  , m_addressMin{object.getProperty(QStringLiteral("address_min"))}
  , m_addressMax{object.getProperty(QStringLiteral("address_max"))}
  , m_toolbar{new QToolBar(this)}
  , m_grid{new QGridLayout()}
{
  setWindowTitle(Locale::tr(titleKey));
  setWindowIcon(QIcon(Theme::getIconFile(icon)));
  // Key events go to the focused widget, so without a focus policy the page keys would not get
  // here by click or Tab.
  setFocusPolicy(Qt::StrongFocus);

  m_previousPageAction = m_toolbar->addAction(Theme::getIcon(QStringLiteral("previous_page")), Locale::tr(QStringLiteral("qtapp:previous")), this,
    [this]()
    {
      if(m_page != 0)
        setPage(m_page - 1);
    });
  // Needs no bound check of its own, as setPage() ignores a page at or past pageCount().
  m_nextPageAction = m_toolbar->addAction(Theme::getIcon(QStringLiteral("next_page")), Locale::tr(QStringLiteral("qtapp:next")), this,
    [this]() { setPage(m_page + 1); });
  m_toolbar->addSeparator();
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  for(uint32_t grouping : groupings)
  {
    QAction* action = m_toolbar->addAction(QString::number(grouping), this, [this, grouping]() { setGroupBy(grouping); });
    action->setCheckable(true);
    // Matches the initial m_groupBy of 1, so the checked button and the captions agree from the
    // start.
    action->setChecked(grouping == 1);
    group->addAction(action);
  }

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(m_toolbar);
  box->addLayout(m_grid);
}

uint32_t LampPagesWidget::addressMin() const
{
  return m_addressMin ? static_cast<uint32_t>(m_addressMin->toInt64()) : 0;
}

uint32_t LampPagesWidget::addressMax() const
{
  return m_addressMax ? static_cast<uint32_t>(m_addressMax->toInt64()) : 0;
}

std::optional<uint32_t> LampPagesWidget::pageSlot(uint32_t address, uint32_t perPage) const
{
  const uint32_t base = pageAddress(0, perPage);
  // With address_min 1 and 128 slots, page 1 covers 129 to 256: address 130 is slot 1, address 257
  // has none.
  if(address < base || address > base + perPage - 1)
    return std::nullopt;
  return address - base;
}

LEDWidget* LampPagesWidget::addLamp(int index, const LEDWidget::Colors& colors, int row, int column)
{
  auto* led = new LEDWidget(colors, this);
  // The index must be below lampCount. The widget is the lamp's parent and deletes it; m_leds only
  // refers to it.
  m_leds[static_cast<size_t>(index)] = led;
  m_grid->addWidget(led, row, column);
  connect(led, &LEDWidget::clicked, this, [this, index]() { lampClicked(index); });
  return led;
}

QString LampPagesWidget::caption(uint32_t address) const
{
  const uint32_t min = addressMin();
  // Groups count from 1, positions from address_min. With grouping 8, address 10 becomes "2.2"
  // when the range starts at 1, and "2.3" when it starts at 0.
  if(m_groupBy > 1)
    return QStringLiteral("%1.%2").arg((address - min) / m_groupBy + 1).arg((address - min) % m_groupBy + min);
  return QString::number(address);
}

// Calls pure virtual methods, so the constructor of this class must not call it; a derived
// constructor does so once its lamps exist.
void LampPagesWidget::updateLEDs()
{
  m_previousPageAction->setEnabled(m_page != 0);
  // also off for a monitor without pages
  m_nextPageAction->setEnabled(m_page + 1 < pageCount());
  updateLamps();
}

void LampPagesWidget::setPage(uint32_t page)
{
  if(page != m_page && page < pageCount())
  {
    m_page = page;
    updateLEDs();
  }
}

void LampPagesWidget::setGroupBy(uint32_t groupBy)
{
  if(groupBy != m_groupBy)
  {
    m_groupBy = groupBy;
    updateLEDs();
  }
}

void LampPagesWidget::keyReleaseEvent(QKeyEvent* event)
{
  switch(event->key())
  {
    case Qt::Key_Home:
      setPage(0);
      break;
    case Qt::Key_End:
      // The page number is unsigned: with no pages, 0 - 1 would wrap to a huge value.
      if(pageCount() > 0)
        setPage(pageCount() - 1);
      break;
    case Qt::Key_Left:
      // Goes through the action so that a key does nothing while its button is disabled.
      m_previousPageAction->activate(QAction::Trigger);
      break;
    case Qt::Key_Right:
      m_nextPageAction->activate(QAction::Trigger);
      break;
    default:
      QWidget::keyReleaseEvent(event);
      break;
  }
}
