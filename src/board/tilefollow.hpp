#pragma once

#include <functional>

#include "board/tileid.hpp"

class Object;
class QObject;

//! Calls changed whenever something the picture of a tile object shows
//! changes: a property its kind shows, a block's trains, an NX button's pressed
//! flag. The connections end with the context.
void followTilePicture(Object& object, TileId id, QObject* context, const std::function<void()>& changed);
