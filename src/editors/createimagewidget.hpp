#pragma once

#include <memory>

class Object;
class QWidget;

//! The picture of a board tile object (class id prefix "board_tile."); null
//! for any other object.
QWidget* createImageWidget(const std::shared_ptr<Object>& object, QWidget* parent = nullptr);
