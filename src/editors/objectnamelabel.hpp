#pragma once

#include <QLabel>
#include <QMetaObject>

#include "mirror/objectptr.hpp"
#include "protocol/pendingrequest.hpp"

class ObjectProperty;

// Read-only label of the name of the object a reference points at; fetches
// the object again whenever the reference changes and follows its name.
class ObjectNameLabel : public QLabel
{
public:
  ObjectNameLabel(ObjectProperty& property, QWidget* parent = nullptr);
  ~ObjectNameLabel() override;

private:
  void objectChanged();
  void cancelRequest();

  ObjectProperty& m_property;
  ObjectPtr m_object;
  QMetaObject::Connection m_nameConnection;
  PendingRequest m_request;
};
