#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "protocol/loglevel.hpp"

class Message;

// A server error decoded from the body of an error response: a code
// (severity times one million plus a number) and its text arguments.
class Error
{
public:
  //! Kind of message box the widgets show for a code.
  enum class Box
  {
    None,
    Information,
    Warning,
    Critical,
  };

  //! Reads the error body at the message's read position: u32 code, u32
  //! argument count, that many UTF-8 byte strings. A body cut short keeps the
  //! arguments read before the end.
  explicit Error(const Message& message);
  Error(uint32_t code, std::vector<QString> args = {});

  //! Code of the client's own error for a reply it could not read.
  static constexpr uint32_t malformedReplyCode = 4999001;
  //! The error a request ends with when its reply cannot be read.
  static Error malformedReply() { return Error(malformedReplyCode); }
  //! The error body of an error reply; a body cut short is a reply that
  //! cannot be read.
  static Error fromReply(const Message& reply);

  uint32_t code = 0;
  std::vector<QString> args;

  uint32_t severity() const { return code / 1000000; }
  uint32_t number() const { return code % 1000000; }

  //! Severity letter and the number padded to at least four digits, e.g. "E0001".
  QString codeText() const { return codeText(code); }
  static QString codeText(uint32_t code);

  //! Translation of "message:" + code text with the arguments filled in,
  //! all in one pass: a marker inside an argument stays as it is.
  QString toString() const;

  Box box() const { return box(code); }
  static Box box(uint32_t code);
};
