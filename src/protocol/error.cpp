/*
 * Decodes the body of an error reply and derives from its code the text to show and the kind of
 * message box.
 */
#include "protocol/error.hpp"

#include "foundation/locale.hpp"
#include "foundation/placemarkers.hpp"
#include "protocol/message.hpp"

Error::Error(const Message& message)
{
  code = message.read<uint32_t>();
  const auto count = message.read<uint32_t>();
  // every argument takes at least its length field
  if(!message.checkCount(count, sizeof(uint32_t)))
    return;
  // The count has passed checkCount() by now, so a wrong one cannot reserve more than the message
  // could hold.
  args.reserve(count);
  for(uint32_t i = 0; i < count; ++i)
  {
    QByteArray arg = message.read<QByteArray>();
    if(message.failed())
      break;
    args.push_back(QString::fromUtf8(arg));
  }
}

Error Error::fromReply(const Message& reply)
{
  Error error(reply);
  if(reply.failed())
    return malformedReply();
  return error;
}

Error::Error(uint32_t code_, std::vector<QString> args_)
  : code{code_}
  , args{std::move(args_)}
{
}

QString Error::codeText(uint32_t code)
{
  // The width of 4 is a minimum: 4000001 gives "E0001", while 4999001 keeps its six digits as
  // "E999001".
  return QChar::fromLatin1(logLevelLetter(code / 1000000)) + QStringLiteral("%1").arg(code % 1000000, 4, 10, QChar(u'0'));
}

QString Error::toString() const
{
  return fillPlaceMarkers(Locale::tr(QStringLiteral("message:") + codeText()), args);
}

Error::Box Error::box(uint32_t code)
{
  // Number 0 shows no box whatever the severity: 3000000 gives None, 3000001 gives Warning.
  if(code % 1000000 == 0)
    return Box::None;
  switch(code / 1000000)
  {
    case 0:
    case 1:
    case 2:
      return Box::Information;
    case 3:
      return Box::Warning;
    case 4:
    case 5:
    case 6:
      return Box::Critical;
    default:
      return Box::None;
  }
}
