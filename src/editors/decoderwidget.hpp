#pragma once

#include <QWidget>
#include <memory>

#include "protocol/pendingrequest.hpp"

class Method;
class Object;
class ObjectProperty;
class QPushButton;

// Page of the decoder an object's "decoder" property refers to: a form of
// its interface, protocol, address and speed steps, or a centred button that
// asks the server to create one. Rebuilt whenever the property changes.
class DecoderWidget : public QWidget
{
public:
  DecoderWidget(ObjectProperty& property, QWidget* parent = nullptr);
  ~DecoderWidget() override;

  //! The decoder shown; empty while there is none or it is being fetched.
  const std::shared_ptr<Object>& decoder() const { return m_decoder; }
  //! The "Add decoder" button while it is shown, else null.
  QPushButton* addButton() const { return m_addButton; }

private:
  void decoderChanged();
  void cancelRequest();
  void fetched(const std::shared_ptr<Object>& decoder);

  ObjectProperty& m_property;
  Method* m_createMethod;
  QPushButton* m_addButton = nullptr;
  std::shared_ptr<Object> m_decoder;
  PendingRequest m_request;
};
