#include "mirror/inputmonitor.hpp"

#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"
#include "protocol/message.hpp"

const QString InputMonitor::classId = QStringLiteral("input_monitor");

InputMonitor::InputMonitor(const std::shared_ptr<Connection>& connection, unsigned int handle, const QString& classId_)
  : Object(connection, handle, classId_)
{
  // the reply can only arrive after the object block is decoded, so
  // created() has run when it is applied
  auto message = Message::newRequest(Message::Command::InputMonitorGetInputInfo);
  message->write<uint32_t>(handle);
  const int requestId = message->requestId();
  connection->send(message, [this](const std::shared_ptr<Message>& reply) { snapshotReply(*reply); });
  m_request = PendingRequest(*connection, requestId);
}

InputMonitor::~InputMonitor() = default;

void InputMonitor::created()
{
  m_simulateInputChange = getMethod(QStringLiteral("simulate_input_change"));
  m_inputUsedChanged = getEvent(QStringLiteral("input_used_changed"));
  m_inputValueChanged = getEvent(QStringLiteral("input_value_changed"));

  // an event without an address and a value has nothing to apply
  if(m_inputUsedChanged)
    connect(m_inputUsedChanged, &Event::fired, this,
      [this](const QList<QVariant>& arguments)
      {
        if(arguments.size() < 2)
          return;
        const uint32_t address = arguments[0].toUInt();
        m_inputStates[address].used = arguments[1].toBool();
        Q_EMIT inputStateChanged(address);
      });
  if(m_inputValueChanged)
    connect(m_inputValueChanged, &Event::fired, this,
      [this](const QList<QVariant>& arguments)
      {
        if(arguments.size() < 2)
          return;
        const uint32_t address = arguments[0].toUInt();
        m_inputStates[address].value = static_cast<uint8_t>(arguments[1].toLongLong());
        Q_EMIT inputStateChanged(address);
      });
}

const InputMonitor::InputState& InputMonitor::getInputState(uint32_t address) const
{
  static const InputState empty;
  const auto it = m_inputStates.find(address);
  return it != m_inputStates.end() ? it->second : empty;
}

void InputMonitor::snapshotReply(const Message& message)
{
  // an error body is no snapshot
  if(message.isError())
    return;

  // a count beyond the payload ends with it; whole entries read so far stay
  const auto count = message.read<uint32_t>();
  for(uint32_t i = 0; i < count && !message.failed(); ++i)
  {
    const auto address = message.read<uint32_t>();
    const bool used = message.read<uint8_t>() != 0;
    const auto value = message.read<uint8_t>();
    if(message.failed())
      break;
    m_inputStates[address] = {used, value};
    Q_EMIT inputStateChanged(address);
  }
}

void InputMonitor::simulateInputChange(uint32_t address)
{
  if(!m_simulateInputChange)
    return;
  // an unsigned argument travels zero-extended
  ::callMethod(*m_simulateInputChange, nullptr, address);
}
