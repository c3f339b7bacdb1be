#pragma once

#include <vector>

#include <QString>

#include "board/blocktraindirection.hpp"
#include "board/tilerotate.hpp"

// One train standing in a block, as its block status gives it.
struct BlockTrainLabel
{
  // The status refers to a train object; its name is then the label, even when empty.
  bool hasTrain = false;
  QString trainName;
  QString identification;
  BlockTrainDirection direction = BlockTrainDirection::Unknown;
};

// Text written in a block: the label of its only train with the direction
// arrow, else the block's name.
QString blockTileText(TileRotate rotate, const QString& blockName, const std::vector<BlockTrainLabel>& trains);
