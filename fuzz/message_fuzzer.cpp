// Drives the Message decoding operations by the input bytes: the input is a
// frame; its own payload chooses the next read.
#include <cstddef>
#include <cstdint>

#include "protocol/message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  auto message = Message::fromFrame(reinterpret_cast<const char*>(data), size);
  if(!message)
    return 0;

  int depth = 0;
  for(int step = 0; step < 4096 && !message->failed() && message->bytesRemaining() > 0; ++step)
  {
    switch(message->read<uint8_t>() % 10)
    {
      case 0: (void)message->read<bool>(); break;
      case 1: (void)message->read<uint16_t>(); break;
      case 2: (void)message->read<int32_t>(); break;
      case 3: (void)message->read<uint32_t>(); break;
      case 4: (void)message->read<int64_t>(); break;
      case 5: (void)message->read<double>(); break;
      case 6: (void)message->read<QByteArray>(); break;
      case 7:
        message->readBlock();
        if(!message->failed())
          depth++;
        break;
      case 8:
        if(depth > 0)
        {
          message->readBlockEnd();
          depth--;
        }
        break;
      case 9:
        (void)message->checkCount(message->read<uint32_t>(), 4);
        break;
    }
  }
  while(depth-- > 0)
    message->readBlockEnd();
  return 0;
}
