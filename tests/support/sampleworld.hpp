#pragma once

#include "testworld.hpp"

// A small world for tests: a root object (handle 1) whose "world" property
// names the world object (handle 2, id "world") with one item of every
// kind, and three trains (handles 10 to 12) the world's "trains" refer to.
namespace SampleWorld
{
constexpr uint32_t rootHandle = 1;
constexpr uint32_t worldHandle = 2;
constexpr uint32_t clockHandle = 3;
constexpr uint32_t firstTrainHandle = 10;

ObjectDescription root(const QString& worldId = QStringLiteral("world"));
ObjectDescription world();
ObjectDescription train(uint32_t handle, const QString& id);
//! Fills the world with the objects above and a few tile kinds.
void fill(TestWorld& world, const QString& worldId = QStringLiteral("world"));
}
