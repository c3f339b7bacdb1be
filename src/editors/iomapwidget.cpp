/*
 * Builds the map's editor in stages: the constructor lays out the settings form and an empty
 * table, then asks for the parent object and the map's entries. The entries' reply fills one row
 * each and starts a further fetch per row for the objects edited in the address columns. The
 * replies may come in any order, so the methods that draw and label check what is there and run
 * again when more arrives. The fetched objects are held in members because editors and lambdas
 * refer to their items.
 */
#include "editors/iomapwidget.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "board/boardcolorscheme.hpp"
#include "board/tileid.hpp"
#include "board/tilepainter.hpp"
#include "editors/createwidget.hpp"
#include "editors/editorsupport.hpp"
#include "editors/interfaceitemnamelabel.hpp"
#include "editors/methodicon.hpp"
#include "editors/objectpropertycombobox.hpp"
#include "editors/propertyaddresses.hpp"
#include "editors/propertycheckbox.hpp"
#include "editors/propertycombobox.hpp"
#include "editors/propertyspinbox.hpp"
#include "foundation/boardsettings.hpp"
#include "foundation/enum.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"

namespace
{

// The width follows the widget's font: 25 characters averaging 7 pixels give at least 175 pixels.
void setMinimumCharacters(QWidget& widget, int characters)
{
  widget.setMinimumWidth(characters * QFontMetrics(widget.font()).averageCharWidth());
}

bool itemVisible(const InterfaceItem& item)
{
  return item.getAttributeBool(AttributeName::Visible, true);
}

// Text for the key column: enum keys are translated, booleans use their alias text or else true or
// false, and a key of another type shows a question mark.
QString keyText(const AbstractProperty& key)
{
  switch(key.type())
  {
    case ValueType::Enum:
      return translateEnum(key);

    case ValueType::Boolean:
    {
      const bool value = key.toBool();
      if(key.hasAttribute(AttributeName::AliasKeys) && key.hasAttribute(AttributeName::AliasValues))
      {
        const QVariantList keys = key.getAttribute(AttributeName::AliasKeys, QVariant()).toList();
        const QVariantList values = key.getAttribute(AttributeName::AliasValues, QVariant()).toList();
        // Lists of unequal length cannot be paired and are passed over. With keys false, true and
        // values Closed, Open a true key matches at index 1 and gives Open.
        if(keys.size() == values.size())
          for(qsizetype i = 0; i < keys.size(); ++i)
            if(keys[i] == QVariant(value))
            {
              const QString text = values[i].toString();
              return Locale::instance ? Locale::instance->parse(text) : text;
            }
      }
      return value ? QStringLiteral("true") : QStringLiteral("false");
    }

    default:
      return QStringLiteral("?");
  }
}

//! The element's picture for the key's state; false for tile kinds without one.
bool paintKeyIcon(TilePainter& painter, TileId tileId, const QRectF& rect, const AbstractProperty& key)
{
  // The key's number is cast straight to the state enum of the tile kind, so it has to use that
  // enum's numbering. Only the switch reads the key as a boolean.
  if(isRailTurnout(tileId))
    painter.drawTurnout(tileId, rect, TileRotate::Deg0, TurnoutPosition::Unknown, static_cast<TurnoutPosition>(key.toInt()));
  else if(isRailSignal(tileId))
    painter.drawSignal(tileId, rect, TileRotate::Deg0, false, static_cast<SignalAspect>(key.toInt()));
  else if(tileId == TileId::RailDirectionControl)
    painter.drawDirectionControl(tileId, rect, TileRotate::Deg0, false, static_cast<DirectionControlState>(key.toInt()));
  else if(tileId == TileId::RailDecoupler)
    painter.drawRailDecoupler(rect, TileRotate::Deg90, false, static_cast<DecouplerState>(key.toInt()));
  else if(tileId == TileId::Switch)
    painter.drawSwitch(rect, key.toBool() ? Color::Yellow : Color::Gray, Color::White, QString());
  else
    return false;
  return true;
}

}

// The object must not be null, as the initialisers dereference it. The items looked up may be
// null, and a null one leaves out its form row, column or connection. m_firstAddressColumn is
// computed from m_signalMap and m_test, so both must stay declared before it in the class. A
// signal map with a test method has 1 + 1 + 1 = 3 fixed columns, so its addresses start at column
// 3; with neither they start at column 1.
IOMapWidget::IOMapWidget(std::shared_ptr<Object> object, QWidget* parent)
  : QWidget(parent)
  , m_object{std::move(object)}
  , m_signalMap{m_object->classId() == QLatin1String("output_map.signal")}
  , m_addresses{m_object->getVectorProperty(QStringLiteral("addresses"))}
  , m_ecosObject{dynamic_cast<Property*>(m_object->getProperty(QStringLiteral("ecos_object")))}
  , m_items{m_object->getObjectVectorProperty(QStringLiteral("items"))}
  , m_test{m_object->getMethod(QStringLiteral("test"))}
  , m_table{new QTableWidget(this)}
  , m_firstAddressColumn{1 + (m_signalMap ? 1 : 0) + (m_test ? 1 : 0)}
{
  auto* layout = new QVBoxLayout();
  auto* form = new QFormLayout();

  if(auto* interface = m_object->getObjectProperty(QStringLiteral("interface")))
  {
    auto* editor = new ObjectPropertyComboBox(*interface, this);
    setMinimumCharacters(*editor, 25);
    form->addRow(new InterfaceItemNameLabel(*interface, this), editor);
  }
  if(auto* channel = dynamic_cast<Property*>(m_object->getProperty(QStringLiteral("channel"))))
  {
    auto* editor = new PropertyComboBox(*channel, this);
    setMinimumCharacters(*editor, 25);
    form->addRow(new InterfaceItemNameLabel(*channel, this), editor);
  }
  // This editor is made without a parent; setLayout() below hands it to this widget, so
  // deleteChildren() reaches it too.
  if(auto* node = dynamic_cast<Property*>(m_object->getProperty(QStringLiteral("node"))))
    form->addRow(new InterfaceItemNameLabel(*node, this), createWidget(*node, nullptr));
  if(m_addresses)
  {
    form->addRow(new InterfaceItemNameLabel(*m_addresses, this),
      new PropertyAddresses(*m_addresses, m_object->getMethod(QStringLiteral("add_address")), m_object->getMethod(QStringLiteral("remove_address")), this));
    // The addresses decide both the number of columns and their headings, so a change has to
    // update the two together.
    connect(m_addresses, &BaseProperty::valueChanged, this, &IOMapWidget::updateTableColumnLabels);
  }
  if(m_ecosObject)
  {
    auto* editor = new PropertyComboBox(*m_ecosObject, this);
    setMinimumCharacters(*editor, 25);
    form->addRow(new InterfaceItemNameLabel(*m_ecosObject, this), editor);
    connect(m_ecosObject, &BaseProperty::valueChanged, this, &IOMapWidget::updateTableColumnLabels);
  }

  layout->addLayout(form);
  layout->addWidget(m_table);

  const int iconSide = m_table->style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, m_table);
  m_table->setIconSize(QSize(iconSide, iconSide));
  // Only the fixed columns exist at first; updateTableColumnLabels() adds the others.
  m_table->setColumnCount(m_firstAddressColumn);
  m_table->setRowCount(0);
  // The order of the headings must match the cells set in updateItems(): key, then use, then test.
  QStringList labels{Locale::tr(m_object->classId() + QStringLiteral(":key"))};
  if(m_signalMap)
    labels.append(Locale::tr(QStringLiteral("output_map:use")));
  if(m_test)
    labels.append(Locale::tr(QStringLiteral("output_map:test")));
  m_table->setHorizontalHeaderLabels(labels);
  m_table->verticalHeader()->setVisible(false);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

  if(Method* swap = m_object->getMethod(QStringLiteral("swap_outputs")))
  {
    // The icon is a child laid over the table, not part of a layout, so eventFilter() has to place
    // it. The table is watched for resizes and the icon for the moment it is shown.
    m_swapIcon = new MethodIcon(*swap, QIcon(Theme::getIconFile(QStringLiteral("swap"))), m_table);
    if(!itemVisible(*swap))
      m_swapIcon->hide();
    m_table->installEventFilter(this);
    m_swapIcon->installEventFilter(this);
  }

  setLayout(layout);

  if(auto* parentProperty = m_object->getObjectProperty(QStringLiteral("parent")))
  {
    // The parent is needed only for its tile id, which picks the pictures in the key column;
    // without it the rows show text alone.
    m_parentRequest = PendingRequest(m_object->connection(),
      parentProperty->getObject(
        [this](const std::shared_ptr<Object>& parentObject, std::optional<const Error> /*error*/)
        {
          if(parentObject)
          {
            m_parentObject = parentObject;
            updateKeyIcons();
          }
        }));
  }

  if(m_items)
  {
    // The range includes its last index, so three entries are asked for as 0 to 2. After an error
    // the table stays without rows.
    m_itemsRequest = PendingRequest(m_object->connection(),
      m_items->getObjects(0, m_items->size() - 1,
        [this](const std::vector<std::shared_ptr<Object>>& objects, std::optional<const Error> error)
        {
          if(!error)
            updateItems(objects);
        }));
    connect(&BoardSettings::instance(), &SettingsBase::changed, this, &IOMapWidget::updateKeyIcons);
  }

  if(m_test)
  {
    connect(m_test, &InterfaceItem::attributeChanged, this,
      [this](AttributeName name, const QVariant& value)
      {
        // Buttons made later read the attribute in updateItems(), so only the existing ones need
        // the change.
        if(name != AttributeName::Enabled)
          return;
        for(QPushButton* button : m_testButtons)
          button->setEnabled(value.toBool());
      });
  }
}

IOMapWidget::~IOMapWidget()
{
  // The reply handlers capture this widget, so the open fetches are dropped before anything they
  // touch is deleted.
  m_parentRequest.cancel();
  m_itemsRequest.cancel();
  m_subItemsRequests.clear();
  // The editors in the form and the cells are bound to items of the objects
  // held here; they go first, while those items surely exist.
  m_swapIcon = nullptr;
  // The swap icon is a child of the table and is deleted with it. Its pointer is already null,
  // which keeps eventFilter() from touching either one while the table is being destroyed.
  delete m_table;
  m_table = nullptr;
  Editor::deleteChildren(*this);
}

int IOMapWidget::pendingSubItemFetches() const
{
  return static_cast<int>(std::count_if(m_subItemsRequests.begin(), m_subItemsRequests.end(), [](const PendingRequest& request) { return request.isPending(); }));
}

// Fills the table from the fetched entries. An entry's index, its table row and its place in the
// per-row vectors are the same number, and the lambdas below rely on that. The vectors are sized
// before the loop because updateSubItems() writes to them by row.
void IOMapWidget::updateItems(const std::vector<std::shared_ptr<Object>>& items)
{
  const int rows = static_cast<int>(items.size());
  m_table->setRowCount(rows);
  m_itemObjects = items;
  m_subItemObjects.resize(items.size());
  // rows dropped here take their pending fetches with them
  m_subItemsRequests.resize(items.size());

  for(int row = 0; row < rows; ++row)
  {
    // m_itemObjects keeps the entry alive, so the property pointers that editors and lambdas take
    // from it below stay valid.
    Object& item = *m_itemObjects[static_cast<std::size_t>(row)];

    if(const auto* key = item.getProperty(QStringLiteral("key")))
      m_table->setItem(row, 0, new QTableWidgetItem(keyText(*key)));

    if(m_signalMap)
    {
      if(auto* use = dynamic_cast<Property*>(item.getProperty(QStringLiteral("use"))))
      {
        // A cell widget fills its whole cell, so the check box sits in a holder whose layout
        // centres it.
        auto* cell = new QWidget(m_table);
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setAlignment(Qt::AlignCenter);
        cellLayout->addWidget(new PropertyCheckBox(*use, cell));
        m_table->setCellWidget(row, 1, cell);
      }
    }

    if(m_test)
    {
      auto* button = new QPushButton(Locale::tr(QStringLiteral("output_map:test")), m_table);
      button->setEnabled(m_test->getAttributeBool(AttributeName::Enabled, true));
      // Each row adds one button, so this index equals the row and testClicked() can find the
      // entry with it.
      const std::size_t index = m_testButtons.size();
      connect(button, &QPushButton::clicked, this, [this, index]() { testClicked(index); });
      // The test cell follows the use cell where there is one: column 2 in a signal map, else
      // column 1.
      m_table->setCellWidget(row, m_signalMap ? 2 : 1, button);
      m_testButtons.push_back(button);
    }

    // The signal reports later changes only, so the present value is applied first.
    if(auto* visible = item.getProperty(QStringLiteral("visible")))
    {
      m_table->setRowHidden(row, !visible->toBool());
      connect(visible, &AbstractProperty::valueChangedBool, this, [this, row](bool value) { m_table->setRowHidden(row, !value); });
    }

    // An entry carries the objects for its address columns under one of two names; the second is
    // tried only when the first is missing.
    ObjectVectorProperty* subItems = item.getObjectVectorProperty(QStringLiteral("output_actions"));
    if(!subItems)
      subItems = item.getObjectVectorProperty(QStringLiteral("input_conditions"));
    if(subItems)
    {
      updateSubItems(*subItems, row);
      connect(subItems, &BaseProperty::valueChanged, this, [this, subItems, row]() { updateSubItems(*subItems, row); });
    }
  }

  // The pictures go into the key cells made above, so this runs after the loop. If the parent has
  // not arrived yet it does nothing, and the parent's reply draws them.
  updateKeyIcons();
  updateTableColumnLabels();
}

void IOMapWidget::updateSubItems(ObjectVectorProperty& property, int row)
{
  // An empty list has nothing to fetch, and its last index would be -1.
  if(property.size() == 0)
    return;
  // only the answer for the row's current list matters
  m_subItemsRequests[static_cast<std::size_t>(row)] = PendingRequest(m_object->connection(),
    property.getObjects(0, property.size() - 1,
      [this, row](const std::vector<std::shared_ptr<Object>>& objects, std::optional<const Error> /*error*/) { subItemsReceived(row, objects); }));
}

// Puts an editor for each object into the row, object k in column m_firstAddressColumn + k: with 3
// fixed columns the second object (k = 1) lands in column 4.
void IOMapWidget::subItemsReceived(int row, const std::vector<std::shared_ptr<Object>>& objects)
{
  const int count = static_cast<int>(objects.size());
  // The reply may hold more objects than the table has columns for, so the columns are brought up
  // to date first. Their number follows the addresses and not this list, so objects beyond the
  // last column are skipped below.
  if(m_table->columnCount() < m_firstAddressColumn + count)
    updateTableColumnLabels();

  auto& kept = m_subItemObjects[static_cast<std::size_t>(row)];
  for(int k = 0; k < count; ++k)
  {
    const int column = m_firstAddressColumn + k;
    const auto& object = objects[static_cast<std::size_t>(k)];
    // The same object in the same place keeps its editor, so a list that only grew leaves the
    // earlier cells and any input in them alone.
    if(static_cast<std::size_t>(k) < kept.size() && kept[static_cast<std::size_t>(k)] == object)
      continue;
    if(column >= m_table->columnCount() || !object)
      continue;

    QWidget* editor = nullptr;
    // The first of these properties that the object has picks the editor; an object with none of
    // them gets no editor.
    if(auto* action = dynamic_cast<Property*>(object->getProperty(QStringLiteral("action"))))
      editor = createWidget(*action, this);
    else if(auto* aspect = dynamic_cast<Property*>(object->getProperty(QStringLiteral("aspect"))))
      editor = new PropertySpinBox(*aspect, this);
    else if(auto* state = dynamic_cast<Property*>(object->getProperty(QStringLiteral("state"))))
      editor = new PropertySpinBox(*state, this);
    else if(auto* condition = dynamic_cast<Property*>(object->getProperty(QStringLiteral("condition"))))
      editor = createWidget(*condition, this);
    // The table takes over the editor and discards the one the cell held before.
    if(editor)
      m_table->setCellWidget(row, column, editor);
  }
  // The list is kept for the comparison with the next reply, and to hold the objects the row's
  // editors are bound to.
  kept = objects;
}

// Sets the number of columns and the headings after the fixed ones. Visible addresses take
// precedence over a visible ecos_object, and with neither only the fixed columns remain. With 3
// fixed columns and the addresses 12 and 13 the table gets 5 columns, the last two headed #12 and
// #13.
void IOMapWidget::updateTableColumnLabels()
{
  if(m_addresses && itemVisible(*m_addresses))
  {
    // a column per address the row of spin boxes shows, whatever the server sends
    const int count = std::min(m_addresses->size(), PropertyAddresses::maxSpinBoxes);
    m_table->setColumnCount(m_firstAddressColumn + count);
    for(int i = 0; i < count; ++i)
    {
      const int address = m_addresses->getInt(i);
      // The table owns the heading and deletes the one it replaces, so a new item can be made on
      // each update.
      auto* header = new QTableWidgetItem(QStringLiteral("#%1").arg(address));
      header->setData(Qt::ToolTipRole, Locale::tr(QStringLiteral("output_map:address_x")).arg(address));
      m_table->setHorizontalHeaderItem(m_firstAddressColumn + i, header);
    }
  }
  else if(m_ecosObject && itemVisible(*m_ecosObject))
  {
    m_table->setColumnCount(m_firstAddressColumn + 1);
    m_table->setHorizontalHeaderItem(m_firstAddressColumn, new QTableWidgetItem(Locale::tr(QStringLiteral("output.ecos_object:state"))));
  }
  else
    m_table->setColumnCount(m_firstAddressColumn);
}

// Draws the pictures in the key column. It needs both the parent and the rows, whose replies come
// in either order; each reply calls it, and the call that finds both in place does the drawing.
void IOMapWidget::updateKeyIcons()
{
  if(!m_parentObject)
    return;
  const auto* tileIdProperty = m_parentObject->getProperty(QStringLiteral("tile_id"));
  if(!tileIdProperty)
    return;
  const auto tileId = static_cast<TileId>(tileIdProperty->toInt64());

  // The scheme follows the background the pictures stand on: a window lightness of 0.8 takes the
  // light scheme, 0.3 the dark one.
  const bool light = m_table->palette().color(QPalette::Window).lightnessF() >= 0.5;
  const BoardColorScheme& scheme = getBoardColorScheme(light ? BoardSettings::ColorScheme::Light : BoardSettings::ColorScheme::Dark);

  const int side = m_table->iconSize().height();
  // One image serves all rows, since each icon gets its own pixmap made from it. It is declared
  // before the painter so that the painter is destroyed first.
  QImage image(side, side, QImage::Format_ARGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  TilePainter tilePainter(painter, side, scheme);

  const int rows = std::min(m_table->rowCount(), static_cast<int>(m_itemObjects.size()));
  for(int row = 0; row < rows; ++row)
  {
    const auto* key = m_itemObjects[static_cast<std::size_t>(row)]->getProperty(QStringLiteral("key"));
    if(!key)
      continue;
    // the painter draws over the image; clear what the last row left
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Source mode writes the transparent pixels as they are; in SourceOver mode the fill would
    // leave the old picture standing. The mode is switched back for the drawing that follows.
    painter.fillRect(image.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(Qt::NoBrush);
    // The tile id is the same for every row, so the first refusal ends the whole pass and the keys
    // stay text alone.
    if(!paintKeyIcon(tilePainter, tileId, QRectF(image.rect()), *key))
      return;
    if(QTableWidgetItem* cell = m_table->item(row, 0))
      cell->setData(Qt::DecorationRole, QIcon(QPixmap::fromImage(image)));
  }
}

// Calls the test method with the key of the button's row, as a boolean or a 64-bit number by the
// key's type. A key of another type sends nothing.
void IOMapWidget::testClicked(std::size_t index)
{
  if(!m_test || index >= m_itemObjects.size())
    return;
  const auto* key = m_itemObjects[index]->getProperty(QStringLiteral("key"));
  if(!key)
    return;
  if(key->type() == ValueType::Boolean)
    callMethod(*m_test, nullptr, key->toBool());
  else if(key->type() == ValueType::Enum)
    callMethod(*m_test, nullptr, static_cast<qint64>(key->toInt64()));
}

// Keeps the swap icon in the table's bottom-right corner, with a gap of about a quarter of its
// size. An icon 16 pixels wide gives lround(15 / 4.0) = 4, so in a table 400 wide it sits at x =
// 400 - 16 - 4 = 380. The event still goes to the base class, so the watched widget handles it as
// usual.
bool IOMapWidget::eventFilter(QObject* watched, QEvent* event)
{
  if(m_swapIcon && m_table && ((watched == m_table && event->type() == QEvent::Resize) || (watched == m_swapIcon && event->type() == QEvent::Show)))
  {
    const int width = m_swapIcon->width();
    const int height = m_swapIcon->height();
    m_swapIcon->move(m_table->width() - width - static_cast<int>(std::lround((width - 1) / 4.0)),
      m_table->height() - height - static_cast<int>(std::lround((height - 1) / 4.0)));
  }
  return QWidget::eventFilter(watched, event);
}
