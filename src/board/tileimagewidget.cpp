/*
 * Shows a single tile object as a scalable picture outside the board. The constructor reads the
 * kind once and connects settings and object changes to update(); each paint then reads the
 * current property values and passes them to the TilePainter call for that kind. Size hints and
 * painting share the same proportions: blocks are twice as wide as high, other kinds are square.
 */
#include "board/tileimagewidget.hpp"

#include <QPainter>

#include "board/blocktilestate.hpp"
#include "board/boardcolorscheme.hpp"
#include "board/tilefollow.hpp"
#include "board/tilepainter.hpp"
#include "foundation/boardsettings.hpp"
#include "mirror/object.hpp"

TileImageWidget::TileImageWidget(std::shared_ptr<Object> object, QWidget* parent)
  : QWidget(parent)
  , m_colorScheme{&getBoardColorScheme(BoardSettings::instance().colorScheme.value())}
  , m_object{std::move(object)}
  , m_tileId{TileId::None}
{
  // a value past 16 bits is no kind at all, not the kind it wraps to
  const int64_t tileId = m_object->getPropertyValueEnum<int64_t>(QStringLiteral("tile_id"), 0);
  if(tileId > 0 && tileId <= 0xFFFF)
    m_tileId = static_cast<TileId>(tileId);

  // QWidget::update has several overloads, so qOverload<>() picks the one without arguments.
  connect(&BoardSettings::instance(), &SettingsBase::changed, this, qOverload<>(&QWidget::update));
  // Needs m_tileId to be set already, because the kind decides which signals are followed. The
  // widget is the context, so the connections end with it.
  followTilePicture(*m_object, m_tileId, this, [this]() { update(); });
}

TileImageWidget::~TileImageWidget() = default;

QSize TileImageWidget::minimumSizeHint() const
{
  return isBlock() ? QSize(128, 64) : QSize(64, 64);
}

// A block given a width of 200 asks for a height of 100; other kinds ask for 200.
int TileImageWidget::heightForWidth(int width) const
{
  return isBlock() ? width / 2 : width;
}

bool TileImageWidget::hasHeightForWidth() const
{
  return true;
}

void TileImageWidget::paintEvent(QPaintEvent* /*event*/)
{
  // k is the width in squares and s the side of the largest square that fits. A block in a 300 x
  // 100 widget gets s = min(100, 150) = 100 and a 200 x 100 picture, placed at the top left.
  const int k = isBlock() ? 2 : 1;
  const int s = std::min(height(), width() / k);
  const QRect picture(0, 0, k * s, s);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(picture, m_colorScheme->background);

  // a kind the client does not know shows only the background
  if(!isKnownTileId(m_tileId) || s <= 2)
    return;

  // Leaves one pixel of background on each side. With s = 3 a square tile is still 1 x 1; smaller
  // values have returned above.
  const QRectF tile = picture.adjusted(1, 1, -1, -1);
  painter.setClipRect(tile, Qt::ReplaceClip);
  painter.setBrush(Qt::NoBrush);
  TilePainter tilePainter(painter, static_cast<int>(tile.height()), *m_colorScheme);
  const TilePicture kind = tileKind(m_tileId).picture;
  const TileRotate rotate = kind == TilePicture::Block || kind == TilePicture::DirectionControl || kind == TilePicture::Decoupler ? TileRotate::Deg90 : TileRotate::Deg0;
  const Object& object = *m_object;
  // Both helpers read the object at paint time, so a repaint is enough to show a new value.
  const auto text = [&object](const char* name) { return object.getPropertyValueString(QLatin1String(name), QString()); };
  const auto color = [&object](const char* name, Color fallback) { return object.getPropertyValueEnum<Color>(QLatin1String(name), fallback); };

  // The widget has an object but no tile state byte, so the reservation arguments below are
  // constants.
  switch(kind)
  {
    case TilePicture::Turnout:
      tilePainter.drawTurnout(m_tileId, tile, rotate, TurnoutPosition::Unknown, object.getPropertyValueEnum<TurnoutPosition>(QStringLiteral("position"), TurnoutPosition::Unknown));
      break;
    case TilePicture::Signal:
      tilePainter.drawSignal(m_tileId, tile, rotate, false, object.getPropertyValueEnum<SignalAspect>(QStringLiteral("aspect"), SignalAspect::Unknown));
      break;
    case TilePicture::Sensor:
      tilePainter.drawSensor(m_tileId, tile, rotate, false, object.getPropertyValueEnum<SensorState>(QStringLiteral("state"), SensorState::Unknown));
      break;
    case TilePicture::Block:
    {
      // Filled afresh on each paint, with the same rotation that drawBlock gets.
      BlockTileState block;
      readBlockState(object, rotate, block);
      tilePainter.drawBlock(m_tileId, tile, rotate, false, false, block);
      break;
    }
    case TilePicture::DirectionControl:
      tilePainter.drawDirectionControl(m_tileId, tile, rotate, false, object.getPropertyValueEnum<DirectionControlState>(QStringLiteral("state"), DirectionControlState::Both));
      break;
    case TilePicture::PushButton:
      tilePainter.drawPushButton(tile, color("color", Color::Yellow), color("text_color", Color::Black), text("text"));
      break;
    case TilePicture::Decoupler:
      tilePainter.drawRailDecoupler(tile, rotate, false, object.getPropertyValueEnum<DecouplerState>(QStringLiteral("state"), DecouplerState::Deactivated));
      break;
    case TilePicture::NXButton:
      tilePainter.drawRailNX(tile, rotate, false, object.getPropertyValueBool(QStringLiteral("enabled"), false), object.getPropertyValueBool(QStringLiteral("pressed"), false));
      break;
    case TilePicture::Label:
      tilePainter.drawLabel(tile, rotate, text("text"), object.getPropertyValueEnum<TextAlign>(QStringLiteral("text_align"), TextAlign::Center),
                            color("text_color", Color::None), color("background_color", Color::None));
      break;
    case TilePicture::Switch:
      // The value selects which pair of colour properties is read, each with its own fallbacks,
      // while the text is common to both positions.
      if(object.getPropertyValueBool(QStringLiteral("value"), false))
        tilePainter.drawSwitch(tile, color("color_on", Color::Yellow), color("text_color_on", Color::Black), text("text"));
      else
        tilePainter.drawSwitch(tile, color("color_off", Color::Gray), color("text_color_off", Color::White), text("text"));
      break;
    // Track, Cross and Bridge kinds end up here. None cannot, as unknown kinds have returned
    // before the switch.
    default:
      tilePainter.draw(m_tileId, tile, rotate, false);
      break;
  }
}
