#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "board/color.hpp"
#include "board/colorpool.hpp"

// The application's register of highlighted blocks: block id -> colours in the
// order they were added, shared by every board canvas and zone block list.
class BlockHighlight : public QObject
{
  Q_OBJECT

public:
  explicit BlockHighlight(QObject* parent = nullptr);

  //! Appends the colour unless the block already has it.
  void add(const QString& blockId, Color color);
  //! Removes the first occurrence; the block's entry goes with its last colour.
  void remove(const QString& blockId, Color color);

  ColorPool& colorPool() { return m_colorPool; }
  const QMap<QString, QList<Color>>& blockColors() const { return m_blockColors; }

Q_SIGNALS:
  //! After every change of one block's list, with the list after the change.
  void colorsChanged(const QString& blockId, const QList<Color>& colors);

private:
  QMap<QString, QList<Color>> m_blockColors;
  ColorPool m_colorPool;
};
