#pragma once

#include <QCache>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include "board/tilerenderer.hpp"

class QPainter;

// Keeps the pictures TilePainter made of tiles, keyed by everything that shapes
// them, so a canvas repaint copies a tile instead of stroking it again.
// Only whole-pixel placements are cached; anything else is painted directly.
class TileImageCache
{
public:
  // Upper bound of the pictures kept, in bytes.
  explicit TileImageCache(qsizetype maxBytes = 64 * 1024 * 1024);

  // The same picture as paintTile through a TilePainter(painter, gridSize, scheme, settings).
  void paint(QPainter& painter, TileId id, const QRectF& rect, TileRotate rotate, const TilePaintState& state, int gridSize,
             const BoardColorScheme& scheme, const TilePainter::Settings& settings);

  void clear() { m_images.clear(); }
  qsizetype count() const { return m_images.count(); }

  struct Key
  {
    TileId id;
    TileRotate rotate;
    int width;
    int height;
    int gridSize;
    qreal devicePixelRatio;
    const BoardColorScheme* scheme;
    bool showBlockSensorStates;
    bool turnoutDrawState;
    bool antialiasing;
    QString font;
    TilePaintState state;

    bool operator==(const Key& other) const;
  };

private:
  QCache<Key, QImage> m_images;
  // QFont::key() builds a string; the font rarely changes between tiles.
  QFont m_font;
  QString m_fontKey;
};

size_t qHash(const TileImageCache::Key& key, size_t seed = 0);
