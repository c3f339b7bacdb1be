/*
 * Builds the text in two steps: a label is picked for a single train, then the arrow goes on the
 * side its direction points to. Text still empty at the end gives way to the block's name, so a
 * block with two trains shows its name.
 */
#include "board/blocktiletext.hpp"

#include "foundation/boundedtext.hpp"

QString blockTileText(TileRotate rotate, const QString& blockName, const std::vector<BlockTrainLabel>& trains)
{
  QString text;
  if(trains.size() == 1)
  {
    const BlockTrainLabel& train = trains.front();
    bool labelled = false;
    if(train.hasTrain)
    {
      text = BoundedText::line(train.trainName);
      labelled = true;
    }
    else if(!train.identification.isEmpty())
    {
      text = BoundedText::line(train.identification);
      labelled = true;
    }

    if(labelled)
    {
      // A vertical block is written top to bottom, so its arrows swap sides.
      const bool horizontal = rotate != TileRotate::Deg0;
      // A label "IC 5" towards A becomes "< IC 5" in a horizontal block and "IC 5 >" at Deg0.
      switch(train.direction)
      {
        case BlockTrainDirection::TowardsA:
          text = horizontal ? QStringLiteral("< ") + text : text + QStringLiteral(" >");
          break;
        case BlockTrainDirection::TowardsB:
          text = horizontal ? text + QStringLiteral(" >") : QStringLiteral("< ") + text;
          break;
        case BlockTrainDirection::Unknown:
          break;
      }
    }
  }
  return text.isEmpty() ? BoundedText::line(blockName) : text;
}
