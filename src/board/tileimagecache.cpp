/*
 * Paints tiles through a cache of ready-made images. A request is first reduced to the state its
 * kind can show, then turned into a key; a hit is copied to the painter, while a miss is rendered
 * into a transparent image, stored and then copied. Placements that a plain copy could not
 * reproduce go straight to paintTile. The key's equality, its hash and the state reduction must
 * agree on which fields matter, or tiles would share wrong pictures.
 */
#include "board/tileimagecache.hpp"

#include <cmath>

#include <QHashFunctions>
#include <QPaintDevice>
#include <QPainter>

namespace
{
bool isWhole(qreal value)
{
  return value == std::floor(value);
}

// An absent value mixes in a fixed constant, so that it usually hashes apart from a present
// Color::None, which equality also tells apart.
size_t hashOptional(const std::optional<Color>& value, size_t seed)
{
  return value ? qHash(static_cast<uint8_t>(*value), seed) : seed ^ 0x9e3779b9u;
}

size_t hashOptional(const std::optional<QString>& value, size_t seed)
{
  return value ? qHash(*value, seed) : seed ^ 0x9e3779b9u;
}

// The part of a state that the kind's picture depends on, so that tiles which
// look alike share one picture whatever else their state holds.
TilePaintState relevantState(TileId id, const TilePaintState& state)
{
  // Fields not copied below keep their defaults and therefore compare equal between tiles of the
  // same kind.
  TilePaintState relevant;
  const TileKind& kind = tileKind(id);
  // Kinds without a state byte get 0, so a leftover byte on a label or switch cannot split its
  // cache entries.
  const uint8_t byte = kind.hasState ? state.stateByte : 0;
  switch(kind.picture)
  {
    case TilePicture::Track:
      relevant.stateByte = byte != 0 ? 1 : 0;
      break;
    case TilePicture::Cross:
      // Values above 2 fold to 0: a byte of 3 gives the same key, and the same cached picture, as
      // 0.
      relevant.stateByte = byte <= 2 ? byte : 0;
      break;
    case TilePicture::Bridge:
      // Keeps the two lowest bits, so 0x06 and 0x02 share one picture.
      relevant.stateByte = byte & 0x03;
      break;
    case TilePicture::Turnout:
      // The whole byte stays, because for turnouts it is a reserved position and not a mere flag.
      relevant.stateByte = byte;
      relevant.position = state.position;
      break;
    case TilePicture::Signal:
      relevant.stateByte = byte != 0 ? 1 : 0;
      relevant.aspect = state.aspect;
      break;
    case TilePicture::Sensor:
      relevant.stateByte = byte != 0 ? 1 : 0;
      relevant.sensorState = state.sensorState;
      break;
    case TilePicture::Block:
      relevant.stateByte = byte & 0x03;
      relevant.block = state.block;
      break;
    case TilePicture::DirectionControl:
      relevant.stateByte = byte != 0 ? 1 : 0;
      relevant.directionControlState = state.directionControlState;
      break;
    case TilePicture::Decoupler:
      relevant.stateByte = byte != 0 ? 1 : 0;
      relevant.decouplerState = state.decouplerState;
      break;
    case TilePicture::NXButton:
      relevant.stateByte = byte != 0 ? 1 : 0;
      relevant.nxEnabled = state.nxEnabled;
      relevant.nxPressed = state.nxPressed;
      break;
    case TilePicture::PushButton:
      relevant.color = state.color;
      relevant.textColor = state.textColor;
      relevant.text = state.text;
      break;
    case TilePicture::Label:
      relevant.text = state.text;
      relevant.textAlign = state.textAlign;
      relevant.textColor = state.textColor;
      relevant.backgroundColor = state.backgroundColor;
      break;
    case TilePicture::Switch:
      relevant.switchValue = state.switchValue;
      relevant.color = state.color;
      relevant.textColor = state.textColor;
      relevant.text = state.text;
      break;
    case TilePicture::None:
      break;
  }
  return relevant;
}

// Has to compare each field that relevantState can copy; one left out would let tiles that look
// different share an image.
bool sameState(const TilePaintState& a, const TilePaintState& b)
{
  return a.stateByte == b.stateByte && a.position == b.position && a.aspect == b.aspect && a.sensorState == b.sensorState &&
         a.directionControlState == b.directionControlState && a.decouplerState == b.decouplerState && a.nxEnabled == b.nxEnabled &&
         a.nxPressed == b.nxPressed && a.block.state == b.block.state && a.block.sensorStates == b.block.sensorStates &&
         a.block.text == b.block.text && a.block.powered == b.block.powered && a.block.shortCircuit == b.block.shortCircuit &&
         a.switchValue == b.switchValue && a.color == b.color && a.textColor == b.textColor && a.backgroundColor == b.backgroundColor &&
         a.text == b.text && a.textAlign == b.textAlign;
}
}

bool TileImageCache::Key::operator==(const Key& other) const
{
  return id == other.id && rotate == other.rotate && width == other.width && height == other.height && gridSize == other.gridSize &&
         devicePixelRatio == other.devicePixelRatio && scheme == other.scheme && showBlockSensorStates == other.showBlockSensorStates &&
         turnoutDrawState == other.turnoutDrawState && antialiasing == other.antialiasing && font == other.font && sameState(state, other.state);
}

// Equal keys must hash equally, but unequal ones may collide. The device pixel ratio, the font and
// the contents of the sensor states are left out here, and operator== separates them.
size_t qHash(const TileImageCache::Key& key, size_t seed)
{
  QtPrivate::QHashCombine combine;
  seed = combine(seed, static_cast<uint16_t>(key.id));
  seed = combine(seed, static_cast<uint8_t>(key.rotate));
  seed = combine(seed, key.width);
  seed = combine(seed, key.height);
  seed = combine(seed, key.gridSize);
  // The scheme counts by address, not by its colours, so a scheme altered in place would still
  // find its old pictures until clear() is called.
  seed = combine(seed, reinterpret_cast<quintptr>(key.scheme));
  seed = combine(seed, (key.showBlockSensorStates ? 1 : 0) | (key.turnoutDrawState ? 2 : 0) | (key.antialiasing ? 4 : 0));
  const TilePaintState& s = key.state;
  seed = combine(seed, s.stateByte);
  seed = combine(seed, static_cast<uint8_t>(s.position));
  seed = combine(seed, static_cast<uint8_t>(s.aspect));
  seed = combine(seed, static_cast<uint8_t>(s.sensorState));
  seed = combine(seed, static_cast<uint8_t>(s.directionControlState));
  seed = combine(seed, static_cast<uint8_t>(s.decouplerState));
  seed = combine(seed, static_cast<uint8_t>(s.block.state));
  seed = combine(seed, s.block.text);
  seed = combine(seed, s.block.sensorStates.size());
  seed = combine(seed, (s.nxEnabled ? 1 : 0) | (s.nxPressed ? 2 : 0) | (s.switchValue ? 4 : 0) | (s.block.powered ? 8 : 0) | (s.block.shortCircuit ? 16 : 0));
  // -1 marks a missing alignment and cannot clash with a TextAlign value, which runs from 17 to
  // 68.
  seed = combine(seed, s.textAlign ? static_cast<int>(*s.textAlign) : -1);
  seed = hashOptional(s.text, seed);
  seed = hashOptional(s.color, seed);
  seed = hashOptional(s.textColor, seed);
  seed = hashOptional(s.backgroundColor, seed);
  return seed;
}

// The limit becomes the total cost of the QCache, which works as a byte limit because paint
// inserts each image with its size in bytes.
TileImageCache::TileImageCache(qsizetype maxBytes)
  : m_images(maxBytes)
{
}

void TileImageCache::paint(QPainter& painter, TileId id, const QRectF& rect, TileRotate rotate, const TilePaintState& state, int gridSize,
                           const BoardColorScheme& scheme, const TilePainter::Settings& settings)
{
  if(!isKnownTileId(id))
    return;

  // A copy matches direct painting only when it lands on whole device pixels and blends as usual.
  const QTransform& transform = painter.worldTransform();
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  // For example, a tile at x = 10.5, a scaled or rotated painter, or a pixel ratio of 1.5 takes
  // the direct path. The size limits also bound the image allocated below.
  const bool cacheable = transform.type() <= QTransform::TxTranslate && isWhole(transform.dx()) && isWhole(transform.dy()) && isWhole(rect.x()) &&
                         isWhole(rect.y()) && isWhole(rect.width()) && isWhole(rect.height()) && isWhole(dpr) && rect.width() > 0 && rect.height() > 0 &&
                         rect.width() <= 4096 && rect.height() <= 4096 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
  if(!cacheable)
  {
    TilePainter tilePainter(painter, gridSize, scheme, settings);
    paintTile(tilePainter, id, rect, rotate, state);
    return;
  }

  // The empty check covers the first call, when the painter's font may already equal the default
  // m_font although no key string exists yet.
  if(painter.font() != m_font || m_fontKey.isEmpty())
  {
    m_font = painter.font();
    m_fontKey = m_font.key();
  }
  // The casts to int lose nothing, since both sizes were checked to be whole and at most 4096.
  Key key{id, rotate, static_cast<int>(rect.width()), static_cast<int>(rect.height()), gridSize, dpr, &scheme,
          settings.showBlockSensorStates, settings.turnoutDrawState, painter.testRenderHint(QPainter::Antialiasing), m_fontKey, relevantState(id, state)};
  const QImage* image = m_images.object(key);
  if(!image)
  {
    // Sized in device pixels: a 64 x 32 tile at ratio 2 gets a 128 x 64 image, which costs 32768
    // bytes at four bytes a pixel.
    auto made = std::make_unique<QImage>(QSize(key.width, key.height) * dpr, QImage::Format_ARGB32_Premultiplied);
    made->setDevicePixelRatio(dpr);
    // Text must come out at the size the target device would give it.
    if(const QPaintDevice* device = painter.device())
    {
      // Converts dots per inch to dots per metre, an inch being 0.0254 m: 96 dpi becomes 3780.
      made->setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
      made->setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    }
    // A new QImage has uninitialised pixels, and parts the tile leaves unpainted must let the
    // canvas show through.
    made->fill(Qt::transparent);
    {
      // This scope ends the painter before the image is handed to the cache, which may delete it
      // at once.
      QPainter imagePainter(made.get());
      imagePainter.setRenderHints(painter.renderHints());
      imagePainter.setFont(painter.font());
      imagePainter.setBrush(Qt::NoBrush);
      TilePainter tilePainter(imagePainter, gridSize, scheme, settings);
      // Painted at the origin and from the reduced state, so the image holds nothing that depends
      // on the tile's position or on state outside the key.
      paintTile(tilePainter, id, QRectF(0, 0, key.width, key.height), rotate, key.state);
    }
    // Cost and raw pointer are taken before release() empties the unique_ptr. After a successful
    // insert the cache owns the image, and the pointer serves only until the copy below.
    const auto cost = made->sizeInBytes();
    image = made.get();
    if(!m_images.insert(key, made.release(), cost))
    {
      // Larger than the whole cache: QCache has already deleted it.
      TilePainter tilePainter(painter, gridSize, scheme, settings);
      paintTile(tilePainter, id, rect, rotate, state);
      return;
    }
  }
  // The image's pixel ratio makes this copy cover the tile's logical size, one image pixel per
  // device pixel.
  painter.drawImage(rect.topLeft(), *image);
}
