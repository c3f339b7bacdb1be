#include "mirror/outputkeyboard.hpp"

#include "protocol/connection.hpp"
#include "protocol/message.hpp"

const QString OutputKeyboard::classIdPrefix = QStringLiteral("output_keyboard.");

OutputKeyboard::OutputKeyboard(std::shared_ptr<Connection> connection, unsigned int handle, const QString& classId)
  : Object(std::move(connection), handle, classId)
{
  // the reply can only arrive after the object block is decoded, so the
  // output type read in created() decides the entry layout
  auto message = Message::newRequest(Message::Command::OutputKeyboardGetOutputInfo);
  message->write<uint32_t>(handle);
  const int requestId = message->requestId();
  this->connection()->send(message, [this](const std::shared_ptr<Message>& reply) { snapshotReply(*reply); });
  m_request = PendingRequest(*this->connection(), requestId);
}

OutputKeyboard::~OutputKeyboard() = default;

void OutputKeyboard::created()
{
  m_outputUsedChanged = getEvent(QStringLiteral("output_used_changed"));
  m_outputValueChanged = getEvent(QStringLiteral("output_value_changed"));
  // without the property the keyboard knows no values, only used flags
  if(const auto* property = getProperty(QStringLiteral("output_type")))
    m_outputType = static_cast<uint8_t>(property->toInt64());

  // an event without an address and a value has nothing to apply
  if(m_outputUsedChanged)
    connect(m_outputUsedChanged, &Event::fired, this,
      [this](const QList<QVariant>& arguments)
      {
        if(arguments.size() < 2)
          return;
        const uint32_t address = arguments[0].toUInt();
        m_outputStates[address].used = arguments[1].toBool();
        Q_EMIT outputStateChanged(address);
      });
  if(m_outputValueChanged)
    connect(m_outputValueChanged, &Event::fired, this,
      [this](const QList<QVariant>& arguments)
      {
        if(arguments.size() < 2)
          return;
        const uint32_t address = arguments[0].toUInt();
        if(hasValues())
        {
          auto& state = m_outputStates[address];
          state.value = static_cast<uint8_t>(arguments[1].toLongLong());
          state.type = m_outputType;
        }
        Q_EMIT outputStateChanged(address);
      });
}

const OutputKeyboard::OutputState& OutputKeyboard::getOutputState(uint32_t address) const
{
  static const OutputState empty;
  const auto it = m_outputStates.find(address);
  return it != m_outputStates.end() ? it->second : empty;
}

void OutputKeyboard::snapshotReply(const Message& message)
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
    const uint8_t value = hasValues() ? message.read<uint8_t>() : 0;
    if(message.failed())
      break;
    auto& state = m_outputStates[address];
    state.used = used;
    if(hasValues())
    {
      state.value = value;
      state.type = m_outputType;
    }
    Q_EMIT outputStateChanged(address);
  }
}
