#pragma once

#include <cstdint>
#include <unordered_map>

#include "mirror/object.hpp"
#include "protocol/pendingrequest.hpp"

// Mirror of an output keyboard: the state of every output address, filled by
// a snapshot requested at construction and kept current by two events.
class OutputKeyboard : public Object
{
  Q_OBJECT

public:
  struct OutputState
  {
    bool used = false;
    //! Meaningful only when type is 1 or 2.
    uint8_t value = 0;
    //! 0 no value known, 1 a single output's value, 2 a pair output's value.
    uint8_t type = 0;
  };

  //! Every class id starting with it is an output keyboard.
  static const QString classIdPrefix;

  //! Sends the snapshot request at once.
  OutputKeyboard(std::shared_ptr<Connection> connection, unsigned int handle, const QString& classId);
  //! Cancels a pending snapshot, so its reply is dropped.
  ~OutputKeyboard() override;

  void created() override;

  //! The cached state; all zero for an address never named.
  const OutputState& getOutputState(uint32_t address) const;
  //! The "output_type" read once in created(): 1 single, 2 pair outputs; 0 without it.
  inline uint8_t outputType() const { return m_outputType; }

  //! Id of the pending snapshot request, -1 when none.
  int requestId() const { return m_request.id(); }

Q_SIGNALS:
  void outputStateChanged(uint32_t address);

private:
  void snapshotReply(const Message& message);
  bool hasValues() const { return m_outputType == 1 || m_outputType == 2; }

  PendingRequest m_request;
  std::unordered_map<uint32_t, OutputState> m_outputStates;
  uint8_t m_outputType = 0;
  Event* m_outputUsedChanged = nullptr;
  Event* m_outputValueChanged = nullptr;
};
