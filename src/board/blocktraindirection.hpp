#pragma once

#include <cstdint>

// Direction of a train inside a block.
enum class BlockTrainDirection : uint8_t
{
  Unknown = 0,
  TowardsA = 1,
  TowardsB = 2,
};
