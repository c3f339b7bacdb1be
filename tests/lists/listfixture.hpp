#pragma once

#include <QDir>
#include <QList>
#include <QTest>
#include <memory>

#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "requestserver.hpp"
#include "shell/startup.hpp"
#include "tableserving.hpp"
#include "testsession.hpp"

// The built en-us texts while it lives, for pictures.
struct EnglishTexts
{
  EnglishTexts() { Startup::buildTranslationChain(std::filesystem::path(MORV_LANG_DIR), QStringLiteral("en-us"), true, false); }
  ~EnglishTexts() { Locale::instance.reset(); }
};

// A session serving one list object (handle 10, id "list_a") with its table,
// candidate objects the tests add, and method calls recorded and answered
// by the request server.
class ListFixture
{
public:
  static constexpr uint32_t listHandle = 10;
  static constexpr uint32_t tableHandle = 300;

  TestSession session;
  RequestServer requests{session.server, session.world};
  TableServing tables{session.server};
  ObjectPtr list;

  //! Rows {"obj_<n>", "Name <n>", "<n>", ...} of the given width.
  static TableServing::Table table(int rows, int columns = 2, const QString& classId = QStringLiteral("list_table"))
  {
    TableServing::Table t;
    t.handle = tableHandle;
    t.classId = classId;
    t.headers.clear();
    for(int c = 0; c < columns; ++c)
      t.headers.append(QStringLiteral("column_%1").arg(c));
    for(int r = 0; r < rows; ++r)
    {
      QStringList cells{QStringLiteral("obj_%1").arg(r), QStringLiteral("Name %1").arg(r)};
      for(int c = 2; c < columns; ++c)
        cells.append(QString::number(r * 100 + c));
      t.rows.append(cells.mid(0, columns));
    }
    return t;
  }

  //! Serves the list (with the extra items) and its table, then logs in.
  bool start(const QString& classId, const QList<ItemDescription>& items, const TableServing::Table& served)
  {
    session.world.add({1, QStringLiteral("root"), {ItemDescription::objectProperty(QStringLiteral("world"), QString())}});
    session.world.rootHandle = 1;
    ObjectDescription description(listHandle, classId, {ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("list_a"))});
    for(const auto& item : items)
      description.add(item);
    session.world.add(description);
    tables.add(listHandle, served);
    if(!session.start())
      return false;
    list = session.getObject(QStringLiteral("list_a"));
    return list != nullptr;
  }

  //! Every frame the client sent before has reached the server, and every
  //! event the server pushed before has been dispatched.
  bool sync()
  {
    std::optional<Error> error;
    session.getObject(QStringLiteral("no-such-object"), &error);
    return error.has_value();
  }

  TableServing::Table& served() { return *tables.table(listHandle); }

  //! Regions asked for, each {columnMin, columnMax, rowMin, rowMax}.
  QList<QList<uint32_t>> regions() const
  {
    QList<QList<uint32_t>> result;
    for(const auto& frame : session.server.frames(Message::Command::TableModelSetRegion))
    {
      auto m = frame.message();
      m->read<uint32_t>();
      QList<uint32_t> region;
      for(int i = 0; i < 4; ++i)
        region.append(m->read<uint32_t>());
      result.append(region);
    }
    return result;
  }

  //! The string arguments of the calls of a method, one list per call.
  QList<QStringList> callArguments(const QString& name) const
  {
    QList<QStringList> result;
    for(const auto& call : requests.calls(name))
    {
      QStringList args;
      for(const auto& [type, value] : call.arguments)
        args.append(value.toString());
      result.append(args);
    }
    return result;
  }

  static QString outputPath(const QString& fileName)
  {
    const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    return QDir(dir).filePath(fileName);
  }
};
