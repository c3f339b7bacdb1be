#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>

#include "objectdescription.hpp"
#include "testserver.hpp"

class TestWorld;

// The requests of a served world beyond what TestServer::serve answers:
// method calls (by handle and name, or by path), element ranges of list
// objects, object creation and the diagnostic report. Method calls are
// decoded from the wire and answered by handlers the test registers; a call
// without a handler gets no reply. Replies of a command can be held back.
class RequestServer
{
public:
  //! One method call as the server decoded it.
  struct Call
  {
    TestServer::Frame frame;
    bool byPath = false;
    uint32_t handle = 0;
    //! Method name (CallMethod) or the whole path (CallMethodByPath).
    QString name;
    ValueType resultType = ValueType::Invalid;
    //! (tag, value): Boolean bool, Enum/Integer qint64, Float double,
    //! String QString, Object the u32 handle as qint64.
    QList<QPair<ValueType, QVariant>> arguments;
    //! The payload ended exactly after the last argument.
    bool complete = false;

    bool isRequest() const { return frame.type == Message::Type::Request; }
    QString stringArgument(int index) const { return arguments.value(index).second.toString(); }
  };

  //! What a handler answers to a request; ignored for event calls.
  struct Result
  {
    enum class Kind
    {
      None,
      Success,
      Error,
      Boolean,
      Object,
      Raw,
      RawError,
    };
    Kind kind = Kind::None;
    uint32_t code = 0;
    QStringList args;
    bool value = false;
    uint32_t handle = 0;
    QByteArray raw;

    //! No reply at all.
    static Result none() { return {}; }
    //! A plain reply without payload.
    static Result success() { return make(Kind::Success); }
    static Result error(uint32_t code, const QStringList& args = {})
    {
      Result r = make(Kind::Error);
      r.code = code;
      r.args = args;
      return r;
    }
    static Result boolean(bool value)
    {
      Result r = make(Kind::Boolean);
      r.value = value;
      return r;
    }
    //! The object's block, as TestWorld::writeObject writes it.
    static Result object(uint32_t handle)
    {
      Result r = make(Kind::Object);
      r.handle = handle;
      return r;
    }
    //! A plain reply with exactly these payload bytes.
    static Result rawPayload(const QByteArray& bytes)
    {
      Result r = make(Kind::Raw);
      r.raw = bytes;
      return r;
    }
    //! A reply with the error flag and exactly these payload bytes.
    static Result rawError(const QByteArray& bytes)
    {
      Result r = make(Kind::RawError);
      r.raw = bytes;
      return r;
    }

  private:
    static Result make(Kind kind)
    {
      Result r;
      r.kind = kind;
      return r;
    }
  };

  using Handler = std::function<Result(const Call&)>;

  //! Installs its handlers on the server; the server serves world already.
  RequestServer(TestServer& server, TestWorld& world);
  //! Removes them: a frame that arrives while the session ends finds none.
  ~RequestServer();
  RequestServer(const RequestServer&) = delete;
  RequestServer& operator=(const RequestServer&) = delete;

  static Call decode(const TestServer::Frame& frame);

  void setMethod(uint32_t handle, const QString& name, Handler handler);
  //! The handler of a method; empty when none is set.
  Handler method(uint32_t handle, const QString& name) const { return m_methods.value({handle, name}); }
  void setPath(const QString& path, Handler handler);

  //! Every method call received, in order.
  const QList<Call>& calls() const { return m_calls; }
  //! The calls of one method by name (or path).
  QList<Call> calls(const QString& name) const;

  //! Elements of list objects for GetObjects, by the list's handle.
  QMap<uint32_t, QList<uint32_t>> lists;
  //! Parts of the diagnostic report; with reportError set it is refused.
  QByteArray serverInfo;
  QByteArray serverLog;
  QByteArray worldFile;
  bool reportError = false;
  //! First handle CreateObject (and create()) hands out.
  uint32_t nextHandle = 1000;
  //! Items of the objects CreateObject makes, by class id (besides "id").
  QHash<QString, QList<ItemDescription>> classItems;

  //! Adds an object of the class with a fresh handle and an "id" property
  //! (class id and handle) to the world; returns its handle.
  uint32_t create(const QString& classId, QList<ItemDescription> items = {});

  //! Withholds this server's replies to a command until releaseHeld().
  void hold(Message::Command command, bool on = true);
  int heldCount(Message::Command command) const;
  void releaseHeld(Message::Command command);

private:
  void respond(Message::Command command, std::function<void()> send);
  void onCall(const TestServer::Frame& frame);
  void reply(const Call& call, const Result& result);

  TestServer& m_server;
  TestWorld& m_world;
  QHash<QPair<uint32_t, QString>, Handler> m_methods;
  QHash<QString, Handler> m_paths;
  QList<Call> m_calls;
  QHash<uint8_t, QList<std::function<void()>>> m_held;
  QSet<uint8_t> m_holding;
};
