#pragma once

#include <QAction>

class AbstractProperty;

// Checkable action of a Boolean property: checked by the server's value,
// shown and enabled by the property's attributes; the user's toggles are
// written as requests, a refusal said in an error box, and the server's
// values are not sent back.
class PropertyAction : public QAction
{
public:
  PropertyAction(const QIcon& icon, AbstractProperty& property, QObject* parent = nullptr);
  PropertyAction(AbstractProperty& property, QObject* parent = nullptr);
  ~PropertyAction() override;

private:
  void updateText();

  AbstractProperty& m_property;
};
