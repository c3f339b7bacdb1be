/*
 * Builds a board window and turns what the user does on the canvas into calls on the board and its
 * tile objects. The constructor makes the tools, palette and status bar first, then sets the mode
 * from the world's edit property. A canvas click goes by that mode either to the checked tool or
 * to the operating action of the clicked tile. Placing and moving share one pending rotation,
 * which keys and right clicks turn. NX buttons work in pairs on one timer, which first limits the
 * wait for the second press and then releases both.
 */
#include "board/boardwidget.hpp"

#include <QActionGroup>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "board/boardareawidget.hpp"
#include "board/boardcolorscheme.hpp"
#include "board/tilemenu.hpp"
#include "board/tilepainter.hpp"
#include "editors/editorsupport.hpp"
#include "foundation/boardsettings.hpp"
#include "foundation/enum.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "foundation/trysetlocalename.hpp"
#include "mirror/nxbuttonrailtile.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"
#include "shell/mainwindow.hpp"

namespace
{
//! Runs a menu made for one click and deletes it, also when the parent goes meanwhile.
void runMenu(QMenu* menu)
{
  // exec runs its own event loop, in which the parent may delete the menu. The guard then reads
  // null and the delete below does nothing, instead of freeing the menu twice.
  QPointer<QMenu> guard(menu);
  menu->exec(QCursor::pos());
  delete guard.data();
}
}

// m_board is declared before m_boardArea, so it is already filled when the canvas is built from
// it, while the parameter has been moved from by then. Keep that order in the header.
BoardWidget::BoardWidget(std::shared_ptr<Board> board, QWidget* parent)
  : QWidget(parent)
  , m_board{std::move(board)}
  , m_boardArea{new BoardAreaWidget(m_board, this)}
  , m_statusBar{new QStatusBar(this)}
  , m_statusBarMessage{new QLabel(this)}
  , m_statusBarLocation{new QLabel(this)}
  , m_statusBarZoom{new QLabel(this)}
  , m_editToolGroup{new QActionGroup(this)}
{
  Theme::setWindowIcon(*this, Board::classId);
  // Lets the window take keyboard focus by click or Tab, which keyPressEvent needs for the
  // rotation keys and Escape.
  setFocusPolicy(Qt::StrongFocus);
  // One timeout per start: it releases the lit buttons once, and a later press starts the timer
  // again.
  m_nxTimer.setSingleShot(true);
  m_nxTimer.setTimerType(Qt::CoarseTimer);
  connect(&m_nxTimer, &QTimer::timeout, this, &BoardWidget::stopTimerAndReleaseButtons);

  if(AbstractProperty* name = m_board->getProperty(QStringLiteral("name")))
  {
    setWindowTitle(Editor::titleText(name->toString()));
    connect(name, &AbstractProperty::valueChangedString, this, [this](const QString& value) { setWindowTitle(Editor::titleText(value)); });
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* toolbar = new QToolBar(this);
  connect(toolbar->addAction(Theme::getIcon(QStringLiteral("edit")), Locale::tr(QStringLiteral("qtapp:board_properties"))), &QAction::triggered, this,
    [this]()
    {
      if(MainWindow::instance)
        MainWindow::instance->showObject(m_board, SubWindowType::Object);
    });
  toolbar->addSeparator();
  m_zoomInAction = toolbar->addAction(Theme::getIcon(QStringLiteral("zoom_in")), Locale::tr(QStringLiteral("qtapp:zoom_in")), m_boardArea, &BoardAreaWidget::zoomIn);
  m_zoomOutAction = toolbar->addAction(Theme::getIcon(QStringLiteral("zoom_out")), Locale::tr(QStringLiteral("qtapp:zoom_out")), m_boardArea, &BoardAreaWidget::zoomOut);
  layout->addWidget(toolbar);

  m_editToolBar = new QToolBar(this);
  m_editToolGroup->setExclusive(true);
  // Makes one checkable tool of the exclusive group. The data of -1 marks it as no palette kind,
  // since palette entries carry an index into Board::tileInfo there.
  const auto tool = [this](const QString& icon, const QString& text)
  {
    QAction* action = m_editToolBar->addAction(Theme::getIcon(icon), text);
    action->setCheckable(true);
    action->setData(-1);
    m_editToolGroup->addAction(action);
    connect(action, &QAction::triggered, this, [this]() { actionSelected(nullptr); });
    return action;
  };
  // Follows no board method and so is not disabled with one, which lets it serve as the fallback
  // for tools that are.
  m_mouseToolAction = tool(QStringLiteral("mouse"), QString());
  m_moveToolAction = tool(QStringLiteral("move_tile"), Locale::tr(QStringLiteral("board:move_tile")));
  followMethod(m_moveToolAction, QStringLiteral("move_tile"), true);
  m_resizeToolAction = tool(QStringLiteral("resize_tile"), Locale::tr(QStringLiteral("board:resize_tile")));
  followMethod(m_resizeToolAction, QStringLiteral("resize_tile"), true);
  m_deleteToolAction = tool(QStringLiteral("delete"), Locale::tr(QStringLiteral("board:delete_tile")));
  followMethod(m_deleteToolAction, QStringLiteral("delete_tile"), true);
  m_editToolBar->addSeparator();
  buildPalette();
  m_editToolBar->addSeparator();
  // Not in the tool group: it sends its call at once and leaves the checked tool as it is.
  m_resizeToContentsAction = m_editToolBar->addAction(Theme::getIcon(QStringLiteral("resize_to_contents")), Locale::tr(QStringLiteral("board:resize_to_contents")), this,
    [this]() { m_board->callMethod(QStringLiteral("resize_to_contents")); });
  followMethod(m_resizeToContentsAction, QStringLiteral("resize_to_contents"), false);
  // setChecked does not emit triggered, so actionSelected is not run here; the initial values of
  // the members already fit a plain tool.
  m_mouseToolAction->setChecked(true);
  layout->addWidget(m_editToolBar);

  auto* scrollArea = new QScrollArea(this);
  scrollArea->setWidgetResizable(true);
  scrollArea->setWidget(m_boardArea);
  layout->addWidget(scrollArea);
  m_statusBar->addWidget(m_statusBarMessage, 1);
  m_statusBar->addWidget(m_statusBarLocation, 0);
  m_statusBar->addWidget(m_statusBarZoom, 0);
  layout->addWidget(m_statusBar);

  // Comes after the tools, toolbars and canvas are made, because worldEditChanged uses them.
  // Without a world or an edit property the window starts in operating mode and stays there.
  m_world = m_board->connection()->world();
  if(AbstractProperty* edit = m_world ? m_world->getProperty(QStringLiteral("edit")) : nullptr)
  {
    worldEditChanged(edit->toBool());
    connect(edit, &AbstractProperty::valueChangedBool, this, &BoardWidget::worldEditChanged);
  }
  else
    worldEditChanged(false);

  m_board->getTileData();
  // Until the reply brings the object, or if it brings none, m_nxManager stays null and
  // nxButtonClicked lights a pair without sending a select. Holding the request as a member keeps
  // the captured window valid for the callback.
  m_nxManagerRequest = PendingRequest(m_board->connection(), m_board->connection()->getObject(QStringLiteral("world.nx_manager"),
    [this](const ObjectPtr& object, std::optional<const Error>)
    {
      if(object)
        m_nxManager = object;
    }));

  connect(m_board.get(), &Board::tileDataChanged, m_boardArea, qOverload<>(&QWidget::update));
  connect(m_board.get(), &Board::tileObjectAdded, m_boardArea, &BoardAreaWidget::tileObjectAdded);
  connect(m_boardArea, &BoardAreaWidget::zoomLevelChanged, this, &BoardWidget::zoomLevelChanged);
  connect(m_boardArea, &BoardAreaWidget::tileClicked, this, &BoardWidget::tileClicked);
  connect(m_boardArea, &BoardAreaWidget::rightClicked, this, &BoardWidget::rightClicked);
  connect(m_boardArea, &BoardAreaWidget::mouseTileLocationChanged, this, &BoardWidget::mouseTileLocationChanged);
  // Without tracking, Qt reports mouse moves only while a button is held down, so the shown
  // location could not follow the free pointer.
  m_boardArea->setMouseTracking(true);
  m_boardArea->installEventFilter(this);
  zoomLevelChanged(m_boardArea->zoomLevel());
}

BoardWidget::~BoardWidget()
{
  // The buttons are shared objects that can outlive the window; without this call they could stay
  // pressed with no timer left to release them.
  stopTimerAndReleaseButtons();
  // the pending requests are cancelled as their members go
}

// Reads the current state once and then follows attribute changes. A board without the method
// leaves the action disabled for good, while a method without an Enabled attribute counts as
// enabled. The action is the context of the connection, so the lambda goes with it.
void BoardWidget::followMethod(QAction* action, const QString& methodName, bool fallBackToMouse)
{
  Method* method = m_board->getMethod(methodName);
  action->setEnabled(method && method->getAttributeBool(AttributeName::Enabled, true));
  if(!method)
    return;
  connect(method, &InterfaceItem::attributeChanged, action,
    [this, action, fallBackToMouse](AttributeName name, const QVariant& value)
    {
      if(name != AttributeName::Enabled)
        return;
      action->setEnabled(value.toBool());
      // A disabled tool must not stay the checked one. Activating the mouse tool, rather than only
      // checking it, emits triggered, so actionSelected also drops a started move or resize.
      if(fallBackToMouse && !action->isEnabled() && action->isChecked())
        m_mouseToolAction->activate(QAction::Trigger);
    });
}

// Makes one toolbar entry for each run of neighbouring kinds with the same menu value. With menus
// A, A, B the first two kinds share an entry with a drop-down and the third gets a plain one. Only
// neighbours are joined, so the order of Board::tileInfo shapes the palette.
void BoardWidget::buildPalette()
{
  const auto& kinds = Board::tileInfo;
  Method* addTile = m_board->getMethod(QStringLiteral("add_tile"));
  size_t runStart = 0;
  for(size_t i = 0; i < kinds.size(); ++i)
  {
    if(i + 1 < kinds.size() && kinds[i + 1].menu == kinds[runStart].menu)
      continue;
    // the run [runStart, i]
    QList<QAction*> run;
    for(size_t k = runStart; k <= i; ++k)
    {
      auto* action = new QAction(QIcon(Theme::getIconFile(kinds[k].classId)), Locale::tr(QStringLiteral("class_id:") + kinds[k].classId));
      // The index into Board::tileInfo is how a click later finds the kind to place.
      action->setData(static_cast<int>(k));
      run.append(action);
    }
    QAction* entry = nullptr;
    if(run.size() == 1)
    {
      entry = run.first();
      // QToolBar::addAction does not take ownership of an existing action, so the window becomes
      // its parent; in a longer run the menu does.
      entry->setParent(this);
      m_editToolBar->addAction(entry);
    }
    else
    {
      entry = m_editToolBar->addAction(QString());
      auto* menu = new QMenu(this);
      for(QAction* action : run)
      {
        action->setParent(menu);
        menu->addAction(action);
        // Choosing from the drop-down makes the entry take over the icon, text and index of that
        // kind, so a later click on the button itself places the same kind again. setChecked emits
        // no triggered signal, hence the direct call of actionSelected.
        connect(action, &QAction::triggered, this,
          [this, entry, action]()
          {
            entry->setIcon(action->icon());
            entry->setText(action->text());
            entry->setData(action->data());
            entry->setChecked(true);
            actionSelected(&Board::tileInfo.at(static_cast<size_t>(action->data().toInt())));
          });
      }
      entry->setIcon(run.first()->icon());
      entry->setText(run.first()->text());
      entry->setData(run.first()->data());
      entry->setMenu(menu);
      // The button itself triggers the entry and only its arrow opens the menu.
      if(auto* button = qobject_cast<QToolButton*>(m_editToolBar->widgetForAction(entry)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    entry->setCheckable(true);
    m_editToolGroup->addAction(entry);
    m_paletteActions.append(entry);
    // The index is read at the time of the click, because a choice from the drop-down replaces it.
    connect(entry, &QAction::triggered, this,
      [this, entry]()
      {
        const int index = entry->data().toInt();
        if(index >= 0 && static_cast<size_t>(index) < Board::tileInfo.size())
          actionSelected(&Board::tileInfo[static_cast<size_t>(index)]);
      });
    runStart = i + 1;
  }

  // All entries depend on the one add_tile method: without it they stay disabled, and when it
  // becomes disabled a checked entry gives way to the mouse tool.
  for(QAction* entry : std::as_const(m_paletteActions))
  {
    entry->setEnabled(addTile && addTile->getAttributeBool(AttributeName::Enabled, true));
    if(addTile)
      connect(addTile, &InterfaceItem::attributeChanged, entry,
        [this, entry](AttributeName name, const QVariant& value)
        {
          if(name != AttributeName::Enabled)
            return;
          entry->setEnabled(value.toBool());
          if(!entry->isEnabled() && entry->isChecked())
            m_mouseToolAction->activate(QAction::Trigger);
        });
  }
}

// The toolbar's own hidden flag holds the mode. isVisible would not do, as it is also false while
// the window itself is not shown.
bool BoardWidget::editMode() const
{
  return m_editToolBar && !m_editToolBar->isHidden();
}

void BoardWidget::worldEditChanged(bool value)
{
  if(value)
  {
    m_editToolBar->show();
    m_statusBar->show();
    m_boardArea->updateGrid();
    // NX buttons lit while operating are released now, because clicks in edit mode no longer reach
    // nxButtonClicked.
    stopTimerAndReleaseButtons();
  }
  else
  {
    // Triggering the mouse tool ends a pending placement, move or resize, which would otherwise
    // carry on with its toolbar hidden.
    m_mouseToolAction->activate(QAction::Trigger);
    m_editToolBar->hide();
    m_statusBar->hide();
    m_boardArea->updateGrid();
  }
}

// Zooming in is offered up to level 14 and zooming out down to level -1, so the outermost levels
// reached by single steps are 15 and -2. Each level adds 20 points to the percentage: level 0
// shows 100 %, level 15 shows 400 % and level -2 shows 60 %.
void BoardWidget::zoomLevelChanged(int value)
{
  m_zoomInAction->setEnabled(value <= 14);
  m_zoomOutAction->setEnabled(value >= -1);
  const float percent = static_cast<float>(5 * m_boardArea->zoomLevel() + 25) / 25.0f * 100.0f;
  m_statusBarZoom->setText(QString::number(percent, 'f', 0) + QStringLiteral(" %"));
}

// Updates the location text and picks the cursor for the tile under the pointer. The invalid
// location clears the text and leaves the cursor unchanged.
void BoardWidget::mouseTileLocationChanged(int16_t x, int16_t y)
{
  if(x == TileLocation::invalid.x && y == TileLocation::invalid.y)
  {
    m_statusBarLocation->clear();
    return;
  }
  m_statusBarLocation->setText(QString::number(x) + QStringLiteral(", ") + QString::number(y));

  const TileId id = m_board->getTileId({x, y});
  Qt::CursorShape shape = Qt::ArrowCursor;
  if(editMode())
  {
    // Only the mouse tool opens an object on a click, so the other tools keep the arrow.
    if(m_mouseToolAction->isChecked() && tileKind(id).hasObject)
      shape = Qt::PointingHandCursor;
  }
  else if(isRailTurnout(id))
    shape = Qt::PointingHandCursor;
  else
  {
    switch(id)
    {
      case TileId::RailSignal2Aspect:
      case TileId::RailSignal3Aspect:
      case TileId::RailDirectionControl:
      case TileId::PushButton:
      case TileId::RailDecoupler:
      case TileId::Switch:
        shape = Qt::PointingHandCursor;
        break;
      case TileId::RailSensor:
        // A sensor gets the hand only if its trigger can be simulated now; a missing Enabled
        // attribute counts as disabled here, unlike in followMethod.
        if(const ObjectPtr object = m_board->getTileObject({x, y}))
          if(const Method* trigger = object->getMethod(QStringLiteral("simulate_trigger")); trigger && trigger->getAttributeBool(AttributeName::Enabled, false))
            shape = Qt::PointingHandCursor;
        break;
      case TileId::RailNXButton:
        if(const ObjectPtr object = m_board->getTileObject({x, y}); object && object->getPropertyValueBool(QStringLiteral("enabled"), false))
          shape = Qt::PointingHandCursor;
        break;
      default:
        break;
    }
  }
  setCursor(shape);
}

// Each selection first drops a started move or resize, so a half-done edit never carries over to
// another tool. The last rotation is kept between kinds and only stepped on when the new kind does
// not allow it.
void BoardWidget::actionSelected(const Board::TileInfo* info)
{
  m_boardArea->setMouseMoveAction(BoardAreaWidget::MouseMoveAction::None);
  m_moveStarted = false;
  m_resizeStarted = false;
  if(!info)
  {
    // An empty mask turns rotateTile into a no-op while no tile is pending.
    m_pendingRotateMask = 0;
    return;
  }
  // Bit n of the mask allows the rotation whose enum value is n. The empty mask needs its own
  // branch, since the loop below would never find a set bit in it.
  m_pendingRotateMask = info->rotates;
  if(m_pendingRotateMask == 0)
    m_pendingRotate = TileRotate::Deg0; // a kind that allows no rotation is placed unturned
  else
    while(!(m_pendingRotateMask & (1u << static_cast<uint8_t>(m_pendingRotate))))
      m_pendingRotate = rotateBy(m_pendingRotate, 1);
  m_boardArea->setMouseMoveAction(BoardAreaWidget::MouseMoveAction::AddTile);
  m_boardArea->setMouseMoveTileRotate(m_pendingRotate);
  m_boardArea->setMouseMoveTileId(info->id);
}

// Steps at least once and then on to the next rotation whose bit is set, so a kind with a single
// allowed rotation comes back to the same one. The check for an empty mask keeps the loop from
// running forever.
void BoardWidget::rotateTile(bool counterClockwise)
{
  if(m_pendingRotateMask == 0)
    return;
  TileRotate r = m_boardArea->mouseMoveTileRotate();
  do
    r = rotateBy(r, counterClockwise ? -1 : 1);
  while(!(m_pendingRotateMask & (1u << static_cast<uint8_t>(r))));
  m_boardArea->setMouseMoveTileRotate(r);
  const uint8_t w = m_boardArea->mouseMoveTileWidth();
  const uint8_t h = m_boardArea->mouseMoveTileHeight();
  if(w != h && std::abs(static_cast<int>(m_pendingRotate) - static_cast<int>(r)) == 2)
    m_boardArea->setMouseMoveTileSize(h, w);
  m_pendingRotate = r;
}

// Only a plain click or one with Shift alone turns the tile; any other modifier combination is
// ignored.
void BoardWidget::rightClicked()
{
  const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
  if(modifiers == Qt::NoModifier)
    rotateTile(false);
  else if(modifiers == Qt::ShiftModifier)
    rotateTile(true);
}

void BoardWidget::keyPressEvent(QKeyEvent* event)
{
  switch(event->key())
  {
    case Qt::Key_Left:
      rotateTile(true);
      break;
    case Qt::Key_Right:
      rotateTile(false);
      break;
    case Qt::Key_Escape:
      // Escape works in two stages: the first press abandons a started move or resize but keeps
      // the tool, and the next one returns to the mouse tool.
      if(m_moveStarted || m_resizeStarted)
      {
        m_moveStarted = false;
        m_resizeStarted = false;
        m_boardArea->setMouseMoveAction(BoardAreaWidget::MouseMoveAction::None);
      }
      else
        m_mouseToolAction->activate(QAction::Trigger);
      break;
    default:
      QWidget::keyPressEvent(event);
      break;
  }
}

bool BoardWidget::eventFilter(QObject* watched, QEvent* event)
{
  // The scroll area would take Left and Right to scroll the canvas before this
  // window saw them; while a tile is being placed they turn it instead.
  if(watched == m_boardArea && event->type() == QEvent::KeyPress)
  {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const BoardAreaWidget::MouseMoveAction action = m_boardArea->mouseMoveAction();
    // Only placing and moving claim the arrow keys; otherwise they pass on, so the board can still
    // be scrolled with them. Returning true stops the event, so it does not turn the tile a second
    // time in keyPressEvent.
    if((key == Qt::Key_Left || key == Qt::Key_Right) &&
       (action == BoardAreaWidget::MouseMoveAction::AddTile || action == BoardAreaWidget::MouseMoveAction::MoveTile))
    {
      rotateTile(key == Qt::Key_Left);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void BoardWidget::tileClicked(int16_t x, int16_t y)
{
  if(editMode())
    editClicked(x, y);
  else
    operateClicked(x, y);
}

// Applies the checked tool to the clicked cell. Moving and resizing take two clicks, with the
// started flags telling them apart: the first sets up the preview and the second sends the
// request.
void BoardWidget::editClicked(int16_t x, int16_t y)
{
  QAction* checked = m_editToolGroup->checkedAction();
  if(!checked)
    return;
  // the reply is not looked at, but the request is kept until it comes, so the window cancels it when it goes
  const Board::ResultCallback ignoreReply = [](const bool&, std::optional<const Error>) {};
  const auto keep = [this](int requestId) { m_editRequests.add(*m_board->connection(), requestId); };

  if(checked == m_mouseToolAction)
  {
    if(const ObjectPtr object = m_board->getTileObject({x, y}); object && MainWindow::instance)
      MainWindow::instance->showObject(object, SubWindowType::Object);
  }
  else if(checked == m_moveToolAction)
  {
    // The first click copies the kind, rotation and size of the tile into the preview and hides
    // the tile at its origin. A click on a cell without a tile starts nothing.
    if(!m_moveStarted)
    {
      TileLocation origin{x, y};
      if(!m_board->getTileOrigin(origin))
        return;
      const TileData data = m_board->tileData().at(origin);
      m_moveFrom = {x, y};
      m_moveStarted = true;
      m_boardArea->setMouseMoveAction(BoardAreaWidget::MouseMoveAction::MoveTile);
      m_boardArea->setMouseMoveTileId(data.id());
      m_boardArea->setMouseMoveTileRotate(data.rotate());
      m_boardArea->setMouseMoveTileSize(data.width(), data.height());
      m_boardArea->setMouseMoveHideTileLocation(origin);
      m_pendingRotate = data.rotate();
      // Takes over the allowed rotations of this kind, so that rotateTile can turn the tile during
      // the move.
      for(const auto& info : Board::tileInfo)
        if(info.id == data.id())
        {
          m_pendingRotateMask = info.rotates;
          break;
        }
    }
    else
    {
      // Sends the rotation as the preview has it now, including turns made since the first click.
      keep(m_board->moveTile(m_moveFrom.x, m_moveFrom.y, x, y, m_boardArea->mouseMoveTileRotate(), false, ignoreReply));
      m_moveStarted = false;
      m_boardArea->setMouseMoveAction(BoardAreaWidget::MouseMoveAction::None);
    }
  }
  else if(checked == m_resizeToolAction)
  {
    if(!m_resizeStarted)
    {
      TileLocation origin{x, y};
      if(!m_board->getTileOrigin(origin))
        return;
      const ObjectPtr object = m_board->getTileObject(origin);
      if(!object)
        return;
      // A missing property or Max attribute gives 1, meaning not resizable in that direction. The
      // clamp keeps the narrowing to uint8_t from wrapping: 300 becomes 255, not 44.
      const auto maximum = [&object](const QString& name) -> uint8_t
      {
        const AbstractProperty* property = object->getProperty(name);
        if(!property)
          return 1;
        return static_cast<uint8_t>(std::clamp<qint64>(property->getAttributeInt64(AttributeName::Max, 1), 0, 255));
      };
      const uint8_t maxWidth = maximum(QStringLiteral("width"));
      const uint8_t maxHeight = maximum(QStringLiteral("height"));
      // A tile that can grow in neither direction does not start a resize.
      if(maxWidth < 2 && maxHeight < 2)
        return;
      const TileData data = m_board->tileData().at(origin);
      m_resizeStarted = true;
      m_resizeOrigin = origin;
      m_boardArea->setMouseMoveAction(BoardAreaWidget::MouseMoveAction::ResizeTile);
      m_boardArea->setMouseMoveTileId(data.id());
      m_boardArea->setMouseMoveTileRotate(data.rotate());
      m_boardArea->setMouseMoveHideTileLocation(origin);
      m_boardArea->setMouseMoveTileSizeMax(maxWidth, maxHeight);
    }
    else
    {
      // The second click names the far corner, counted inclusively: origin 5 and click 7 give a
      // difference of 2 and a size of 3. A click one cell left of or above the origin wraps to
      // 65535 and is refused by the check below, which also keeps the size within 255. The resize
      // then stays started for another click.
      const auto dx = static_cast<uint16_t>(x - m_resizeOrigin.x);
      const auto dy = static_cast<uint16_t>(y - m_resizeOrigin.y);
      if(dx > 254 || dy > 254)
        return;
      keep(m_board->resizeTile(m_resizeOrigin.x, m_resizeOrigin.y, static_cast<uint8_t>(dx + 1), static_cast<uint8_t>(dy + 1), ignoreReply));
      m_resizeStarted = false;
      m_boardArea->setMouseMoveAction(BoardAreaWidget::MouseMoveAction::None);
    }
  }
  else if(checked == m_deleteToolAction)
  {
    keep(m_board->deleteTile(x, y, ignoreReply));
  }
  else
  {
    // Tools carry -1 here, so only palette entries get past this check.
    const int index = checked->data().toInt();
    if(index < 0 || static_cast<size_t>(index) >= Board::tileInfo.size())
      return;
    // A click with no modifier or with Ctrl alone adds a tile; Ctrl is passed on as a flag of the
    // request.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if(modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)
      return;
    // The callback runs when the reply comes, perhaps after further clicks, so it keeps its own
    // copy of the location. A refused add leaves nothing to name.
    const int id = m_board->addTile(x, y, m_boardArea->mouseMoveTileRotate(), Board::tileInfo[static_cast<size_t>(index)].classId,
      modifiers == Qt::ControlModifier,
      [this, x, y](const bool& added, std::optional<const Error>)
      {
        if(!added)
          return;
        if(const ObjectPtr object = m_board->getTileObject({x, y}))
          trySetLocaleName(*object);
      });
    // a new add cancels none: every added tile gets its name
    m_addTileRequests.add(*m_board->connection(), id);
  }
}

// Operates the tile by its kind. Turnouts are tested first because isRailTurnout covers them as a
// group; kinds not listed in the switch do nothing.
void BoardWidget::operateClicked(int16_t x, int16_t y)
{
  const ObjectPtr object = m_board->getTileObject({x, y});
  if(!object)
    return;
  const TileId id = m_board->getTileId({x, y});
  if(isRailTurnout(id))
  {
    chooseValue(object, id, QStringLiteral("position"), QStringLiteral("set_position"));
    return;
  }
  switch(id)
  {
    case TileId::RailSensor:
      object->callMethod(QStringLiteral("simulate_trigger"));
      break;
    case TileId::PushButton:
      if(Method* pressed = object->getMethod(QStringLiteral("pressed")))
        pressed->call();
      break;
    case TileId::RailDecoupler:
      // The call depends on the current state; any value other than 1 and 2 sends nothing.
      if(const AbstractProperty* state = object->getProperty(QStringLiteral("state")))
      {
        if(state->toInt64() == 1)
          object->callMethod(QStringLiteral("activate"));
        else if(state->toInt64() == 2)
          object->callMethod(QStringLiteral("deactivate"));
      }
      break;
    case TileId::Switch:
    {
      // Sends the opposite of the value held now, so each click flips the switch once that value
      // has been updated.
      const AbstractProperty* value = object->getProperty(QStringLiteral("value"));
      Method* setValue = object->getMethod(QStringLiteral("set_value"));
      if(value && setValue)
        callMethod(*setValue, nullptr, !value->toBool());
      break;
    }
    case TileId::RailSignal2Aspect:
    case TileId::RailSignal3Aspect:
      chooseValue(object, id, QStringLiteral("aspect"), QStringLiteral("set_aspect"));
      break;
    case TileId::RailDirectionControl:
      chooseValue(object, id, QStringLiteral("state"), QStringLiteral("set_state"));
      break;
    case TileId::RailNXButton:
      if(auto button = std::dynamic_pointer_cast<NXButtonRailTile>(object))
        nxButtonClicked(button);
      break;
    case TileId::RailBlock:
      runMenu(TileMenu::getBlockRailTileMenu(object, this));
      break;
    default:
      break;
  }
}

// The choice comes from the Values attribute of the method, and the property gives the current
// value. With fewer than two values there is nothing to choose and no call is made.
void BoardWidget::chooseValue(const ObjectPtr& object, TileId id, const QString& propertyName, const QString& methodName)
{
  const AbstractProperty* property = object->getProperty(propertyName);
  Method* method = object->getMethod(methodName);
  if(!property || !method)
    return;
  const QVariantList values = method->getAttribute(AttributeName::Values, QVariant()).toList();
  if(values.size() < 2)
    return;
  // Two values work as a toggle without a menu: with 1 and 2, a current 1 sends 2 and a current 2
  // sends 1. A current value that matches neither, such as 0, sends the first.
  if(values.size() == 2)
  {
    callMethod(*method, nullptr, property->toInt() == values[0].toInt() ? values[1].toInt() : values[0].toInt());
    return;
  }

  auto* menu = new QMenu(this);
  const BoardColorScheme& scheme = getBoardColorScheme(BoardSettings::instance().colorScheme.value());
  // The mask keeps the number within the eight rotations 0 to 7 before the cast. Each icon is
  // drawn with it, so the menu shows the tile turned as it lies on the board.
  const auto rotate = static_cast<TileRotate>(object->getPropertyValue(QStringLiteral("rotate"), 0).toLongLong() & 7);
  // the menu keeps the object its entries call
  const ObjectPtr held = object;
  for(const QVariant& value : values)
  {
    const int v = value.toInt();
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing, true);
      TilePainter tilePainter(painter, 16, scheme);
      const QRectF r(0, 0, 16, 16);
      if(isRailTurnout(id))
        tilePainter.drawTurnout(id, r, rotate, TurnoutPosition::Unknown, static_cast<TurnoutPosition>(v));
      else if(id == TileId::RailDirectionControl)
        tilePainter.drawDirectionControl(id, r, rotate, false, static_cast<DirectionControlState>(v));
      else
        tilePainter.drawSignal(id, r, rotate, false, static_cast<SignalAspect>(v));
    }
    QAction* action = menu->addAction(QIcon(QPixmap::fromImage(image)), translateEnum(property->enumName(), v));
    // The captured object keeps the raw method pointer valid while the menu is open, even if the
    // board drops the tile. The direct connection makes the call within the trigger, before
    // runMenu deletes the menu.
    connect(action, &QAction::triggered, menu, [held, method, v]() { callMethod(*method, nullptr, v); }, Qt::DirectConnection);
  }
  runMenu(menu);
}

// The first press lights a button and starts the hold time; a second press on another button
// within that time sends the pair to the NX manager. With the default intervals, presses at 0 and
// 1000 ms leave both lit until about 1200 ms.
void BoardWidget::nxButtonClicked(const std::shared_ptr<NXButtonRailTile>& button)
{
  if(!button->getPropertyValueBool(QStringLiteral("enabled"), false))
    return;
  // Clicking a lit button cancels the selection, so a button is not paired with itself.
  if(button->isPressed())
  {
    stopTimerAndReleaseButtons();
    return;
  }
  button->setPressed(true);
  // If the first button has been deleted meanwhile, the lock fails and this press counts as a new
  // first one.
  if(auto first = m_nxFirstPressed.lock())
  {
    if(Method* select = m_nxManager ? m_nxManager->getMethod(QStringLiteral("select")) : nullptr)
      callMethod(*select, nullptr, first, button);
    // Forgotten before the release time starts, so a third press during it opens a new pair.
    m_nxFirstPressed.reset();
    startReleaseTimer(first, button);
  }
  else
  {
    m_nxFirstPressed = button;
    startHoldTimer(button);
  }
}

void BoardWidget::startHoldTimer(const std::shared_ptr<NXButtonRailTile>& button)
{
  // Releases a pair still lit from before. This must precede the assignment, or the new button
  // would be released at once.
  stopTimerAndReleaseButtons();
  m_nxReleaseA = button;
  m_nxTimer.start(m_nxHoldInterval);
}

void BoardWidget::startReleaseTimer(const std::shared_ptr<NXButtonRailTile>& first, const std::shared_ptr<NXButtonRailTile>& second)
{
  // The first button is still stored here from its hold time. Clearing it first keeps the next
  // call from releasing it, so both buttons stay lit for the release interval.
  m_nxReleaseA.reset();
  stopTimerAndReleaseButtons();
  m_nxReleaseA = first;
  m_nxReleaseB = second;
  m_nxTimer.start(m_nxReleaseInterval);
}

// Also the timeout handler of both intervals. Buttons deleted meanwhile fail to lock and are
// skipped, and a repeated call finds both pointers empty, so it may be called at any time.
void BoardWidget::stopTimerAndReleaseButtons()
{
  // the buttons to release are set only while the timer runs, and when it has just fired
  m_nxTimer.stop();
  if(auto a = m_nxReleaseA.lock())
    releaseNXButton(a);
  m_nxReleaseA.reset();
  if(auto b = m_nxReleaseB.lock())
    releaseNXButton(b);
  m_nxReleaseB.reset();
}

void BoardWidget::releaseNXButton(const std::shared_ptr<NXButtonRailTile>& button)
{
  button->setPressed(false);
  // When the hold time runs out, this also forgets the waiting button, so the next press starts a
  // new pair. Releasing an older button leaves a newer first press in place.
  if(m_nxFirstPressed.lock() == button)
    m_nxFirstPressed.reset();
}
