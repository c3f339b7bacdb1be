#pragma once

#include <QVariant>
#include <QWidget>

#include "mirror/attributename.hpp"

class AbstractVectorProperty;
class Method;
class QHBoxLayout;
class QLabel;
class QSpinBox;

// Row of spin boxes, one per element of a vector of integer addresses up
// to maxSpinBoxes, followed by buttons of the owner's methods that add and
// remove an address. Each change of a box writes its element without reply.
class PropertyAddresses : public QWidget
{
  Q_OBJECT

public:
  //! add and remove may be null: no button then.
  PropertyAddresses(AbstractVectorProperty& property, Method* add, Method* remove, QWidget* parent = nullptr);
  ~PropertyAddresses() override;

  //! Brings the number of spin boxes to the vector's size (at most
  //! maxSpinBoxes); boxes that stay
  //! are left as they are.
  void updateSize();

  int spinBoxCount() const { return m_count; }
  //! Most spin boxes shown; a label counts the elements beyond them.
  static constexpr int maxSpinBoxes = 64;
  //! "+n" after the boxes for the elements without one; null when every
  //! element has a box.
  QLabel* moreLabel() const { return m_more; }
  //! The spin box of element index; null outside 0..spinBoxCount()-1.
  QSpinBox* spinBox(int index) const;

private:
  void attributeChanged(AttributeName name, const QVariant& value);

  AbstractVectorProperty& m_property;
  QHBoxLayout* m_layout;
  QLabel* m_more = nullptr;
  int m_count = 0;
  int m_internalUpdate = 0;
};
