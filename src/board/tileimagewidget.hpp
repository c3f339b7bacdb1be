#pragma once

#include <QWidget>
#include <memory>

#include "board/tileid.hpp"

struct BoardColorScheme;
class Object;

// The live picture of one tile object: a square (2:1 for a block) at the
// top-left corner, painted from the object's properties and repainted when
// something the picture shows or a board setting changes. The colour scheme
// is the one set when the picture was made.
class TileImageWidget : public QWidget
{
public:
  TileImageWidget(std::shared_ptr<Object> object, QWidget* parent = nullptr);
  ~TileImageWidget() override;

  TileId tileId() const { return m_tileId; }

  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;
  bool hasHeightForWidth() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool isBlock() const { return m_tileId == TileId::RailBlock; }

  const BoardColorScheme* m_colorScheme;
  std::shared_ptr<Object> m_object;
  TileId m_tileId;
};
