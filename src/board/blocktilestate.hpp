#pragma once

#include "board/tilepainter.hpp"
#include "board/tilerotate.hpp"

class Object;

//! What a block tile object shows, read from its mirror: state, sensor states,
//! power and the text of blockTileText from its name and trains.
void readBlockState(const Object& object, TileRotate rotate, BlockTileState& block);
