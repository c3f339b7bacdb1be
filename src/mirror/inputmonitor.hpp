#pragma once

#include <cstdint>
#include <unordered_map>

#include "mirror/object.hpp"
#include "protocol/pendingrequest.hpp"

// Mirror of an input monitor: the state of every input address, filled by a
// snapshot requested at construction and kept current by two events.
class InputMonitor : public Object
{
  Q_OBJECT

public:
  struct InputState
  {
    bool used = false;
    //! As the server sends it; the monitor view shows 1 as off and 2 as on.
    uint8_t value = 0;
  };

  static const QString classId;

  //! Sends the snapshot request at once.
  InputMonitor(const std::shared_ptr<Connection>& connection, unsigned int handle, const QString& classId);
  //! Cancels a pending snapshot, so its reply is dropped.
  ~InputMonitor() override;

  void created() override;

  //! The cached state; used false and value 0 for an address never named.
  const InputState& getInputState(uint32_t address) const;
  //! Asks the server to simulate a change of the input; nothing without the method.
  void simulateInputChange(uint32_t address);

  //! Id of the pending snapshot request, -1 when none.
  int requestId() const { return m_request.id(); }

Q_SIGNALS:
  void inputStateChanged(uint32_t address);

private:
  void snapshotReply(const Message& message);

  PendingRequest m_request;
  std::unordered_map<uint32_t, InputState> m_inputStates;
  Method* m_simulateInputChange = nullptr;
  Event* m_inputUsedChanged = nullptr;
  Event* m_inputValueChanged = nullptr;
};
