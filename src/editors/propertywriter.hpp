#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "protocol/pendingrequest.hpp"

class AbstractProperty;
class QWidget;

namespace Editor
{

// Writes an editor's property as requests: a newer write cancels the one
// still pending, and a refusal shows its reason at the widget and hands over
// to the editor to show the server's value again. The pending write goes
// with the writer, so its reply never reaches a destroyed editor.
class PropertyWriter
{
public:
  //! refused runs after the reason is shown; it gets no value: the
  //! property still holds the server's.
  PropertyWriter(QWidget& widget, AbstractProperty& property, std::function<void()> refused = {});

  PropertyWriter(const PropertyWriter&) = delete;
  PropertyWriter& operator=(const PropertyWriter&) = delete;

  void writeBool(bool value);
  void writeInt(int value);
  void writeInt64(int64_t value);
  void writeDouble(double value);
  void writeString(const QString& value);

  void cancel() { m_request.cancel(); }

private:
  template<class Send>
  void write(Send send);

  QWidget& m_widget;
  AbstractProperty& m_property;
  std::function<void()> m_refused;
  PendingRequest m_request;
};

}
