/*
 * Copies what a block tile shows out of its mirrored object into a BlockTileState. Properties give
 * the state, sensors and power, while the name and trains pass through blockTileText to become the
 * text. A missing or non-enum state leaves the caller's value unchanged.
 */
#include "board/blocktilestate.hpp"

#include "board/blocktiletext.hpp"
#include "mirror/blockrailtile.hpp"
#include "mirror/object.hpp"
#include "mirror/trainblockstatus.hpp"

void readBlockState(const Object& object, TileRotate rotate, BlockTileState& block)
{
  if(const AbstractProperty* state = object.getProperty(QStringLiteral("state")); state && state->type() == ValueType::Enum)
    block.state = static_cast<BlockState>(state->toInt64());
  if(const AbstractVectorProperty* sensors = object.getVectorProperty(QStringLiteral("sensor_states")))
  {
    const int n = sensors->size();
    block.sensorStates.reserve(n);
    // Sensor states are appended, so the caller passes a block whose list is still empty.
    for(int i = 0; i < n; ++i)
      block.sensorStates.push_back(static_cast<SensorState>(sensors->getInt64(i)));
  }
  block.powered = object.getPropertyValueBool(QStringLiteral("powered"), true);
  block.shortCircuit = object.getPropertyValueBool(QStringLiteral("short_circuit"), false);

  std::vector<BlockTrainLabel> trains;
  if(const auto* tile = dynamic_cast<const BlockRailTile*>(&object))
  {
    trains.reserve(tile->trains().size());
    for(const auto& item : tile->trains())
    {
      BlockTrainLabel label;
      if(const auto* status = dynamic_cast<const TrainBlockStatus*>(item.get()))
      {
        label.hasTrain = status->train() != nullptr;
        if(label.hasTrain)
          label.trainName = status->train()->getPropertyValueString(QStringLiteral("name"), {});
        label.identification = status->identification();
        label.direction = status->direction();
      }
      // An item that is not a TrainBlockStatus still adds an empty label, so blockTileText counts
      // it and falls back to the block's name.
      trains.push_back(std::move(label));
    }
  }
  block.text = blockTileText(rotate, object.getPropertyValueString(QStringLiteral("name"), {}), trains);
}
