/*
 * Keeps a list of highlight colours per block and reports each real change: adding a colour twice
 * or removing an absent one emits nothing.
 */
#include "board/blockhighlight.hpp"

BlockHighlight::BlockHighlight(QObject* parent)
  : QObject(parent)
  , m_colorPool{Color::Fuchsia, Color::Green, Color::Blue, Color::Lime, Color::Purple, Color::Red, Color::Aqua}
{
}

void BlockHighlight::add(const QString& blockId, Color color)
{
  QList<Color>& colors = m_blockColors[blockId];
  if(colors.contains(color))
    return;
  colors.append(color);
  // a copy: a receiver may change the register again
  const QList<Color> after = colors;
  Q_EMIT colorsChanged(blockId, after);
}

void BlockHighlight::remove(const QString& blockId, Color color)
{
  auto it = m_blockColors.find(blockId);
  if(it == m_blockColors.end() || !it->contains(color))
    return;
  it->removeOne(color);
  // Copied before the erase below, which ends the iterator; removing the last colour reports an
  // empty list.
  const QList<Color> after = *it;
  if(after.isEmpty())
    m_blockColors.erase(it);
  Q_EMIT colorsChanged(blockId, after);
}
