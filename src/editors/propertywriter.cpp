/*
 * Sends an editor's value to its property as a request whose outcome comes back through a
 * callback. The public methods differ only in the typed setter they call; they share one template
 * that holds a single pending request per writer.
 */
#include "editors/propertywriter.hpp"

#include "editors/editorsupport.hpp"
#include "mirror/abstractproperty.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"
#include "protocol/error.hpp"

namespace Editor
{

PropertyWriter::PropertyWriter(QWidget& widget, AbstractProperty& property, std::function<void()> refused)
  : m_widget{widget}
  , m_property{property}
  , m_refused{std::move(refused)}
{
}

template<class Send>
void PropertyWriter::write(Send send)
{
  // Runs before send, so the older request is withdrawn before the newer one goes out and not only
  // when the assignment below replaces it.
  m_request.cancel();
  m_request = PendingRequest(m_property.object().connection(), send(
    [this](std::optional<Error> error)
    {
      if(!error)
        return;
      showErrorToolTip(m_widget, error->toString());
      if(m_refused)
        m_refused();
    }));
}

void PropertyWriter::writeBool(bool value)
{
  // Capturing by reference is enough, because write calls this lambda before it returns.
  write([&](auto callback) { return m_property.setValueBool(value, std::move(callback)); });
}

void PropertyWriter::writeInt(int value)
{
  write([&](auto callback) { return m_property.setValueInt(value, std::move(callback)); });
}

void PropertyWriter::writeInt64(int64_t value)
{
  write([&](auto callback) { return m_property.setValueInt64(value, std::move(callback)); });
}

void PropertyWriter::writeDouble(double value)
{
  write([&](auto callback) { return m_property.setValueDouble(value, std::move(callback)); });
}

void PropertyWriter::writeString(const QString& value)
{
  write([&](auto callback) { return m_property.setValueString(value, std::move(callback)); });
}

}
