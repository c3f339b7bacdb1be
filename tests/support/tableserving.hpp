#pragma once

#include <QList>
#include <algorithm>
#include <QMap>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "testserver.hpp"

// Server tables of list objects for the test double: answers GetTableModel
// for the objects it knows with a table block, and each TableModelSetRegion
// with the texts of the region asked for, as a server does. Tests change
// rows and cells and push the events that announce them.
class TableServing
{
public:
  struct Table
  {
    uint32_t handle = 0;
    QString classId = QStringLiteral("table_model");
    QStringList headers{QStringLiteral("id"), QStringLiteral("name")};
    //! Cell texts, row by row.
    QList<QStringList> rows;
    //! The last region the client asked for, empty until then.
    uint32_t columnMin = 1, columnMax = 0, rowMin = 1, rowMax = 0;
    //! Rows whose cells are never sent, as if not loaded yet.
    QList<int> withheldRows;
  };

  //! Removes its handlers: a frame that arrives while the session ends finds none.
  ~TableServing()
  {
    m_server.clearHandler(Message::Command::GetTableModel);
    m_server.clearHandler(Message::Command::TableModelSetRegion);
  }
  TableServing(const TableServing&) = delete;
  TableServing& operator=(const TableServing&) = delete;

  explicit TableServing(TestServer& server)
    : m_server{server}
  {
    server.setHandler(Message::Command::GetTableModel,
      [this](const TestServer::Frame& frame)
      {
        auto message = frame.message();
        const auto objectHandle = message ? message->read<uint32_t>() : 0;
        auto it = m_tables.find(objectHandle);
        if(!message || message->failed() || it == m_tables.end())
        {
          m_server.replyError(frame, 4000010, {QStringLiteral("no table")});
          return;
        }
        const Table& table = it.value();
        m_server.reply(frame,
          [&table](Message& reply)
          {
            reply.beginBlock();
            reply.write<uint32_t>(table.handle);
            reply.write(table.classId.toLatin1());
            reply.write<int32_t>(static_cast<int32_t>(table.headers.size()));
            for(const auto& header : table.headers)
              reply.write(header.toLatin1());
            reply.write<int32_t>(static_cast<int32_t>(table.rows.size()));
            reply.endBlock();
          });
      });
    server.setHandler(Message::Command::TableModelSetRegion,
      [this](const TestServer::Frame& frame)
      {
        auto message = frame.message();
        if(!message)
          return;
        const auto handle = message->read<uint32_t>();
        Table* table = byTableHandle(handle);
        if(!table || message->failed())
          return;
        table->columnMin = message->read<uint32_t>();
        table->columnMax = message->read<uint32_t>();
        table->rowMin = message->read<uint32_t>();
        table->rowMax = message->read<uint32_t>();
        if(!message->failed())
          pushRegion(*table);
      });
  }

  //! Serves a table for the list object of the handle.
  Table& add(uint32_t objectHandle, const Table& table)
  {
    return m_tables[objectHandle] = table;
  }

  Table* table(uint32_t objectHandle)
  {
    auto it = m_tables.find(objectHandle);
    return it != m_tables.end() ? &it.value() : nullptr;
  }

  //! The new row count, then the cells of the region the client keeps.
  void pushRows(Table& table)
  {
    m_server.pushEvent(Message::Command::TableModelRowCountChanged,
      [&table](Message& m)
      {
        m.write<uint32_t>(table.handle);
        m.write<int32_t>(static_cast<int32_t>(table.rows.size()));
      });
    pushRegion(table);
  }

  //! The cells of the client's region that the table has, withheld rows
  //! left out: one UpdateRegion event per run of sent rows.
  void pushRegion(const Table& table)
  {
    if(table.columnMin > table.columnMax || table.rowMin > table.rowMax || table.rows.isEmpty())
      return;
    const int last = std::min<int64_t>(table.rowMax, table.rows.size() - 1);
    int first = static_cast<int>(table.rowMin);
    while(first <= last)
    {
      if(table.withheldRows.contains(first))
      {
        ++first;
        continue;
      }
      int end = first;
      while(end + 1 <= last && !table.withheldRows.contains(end + 1))
        ++end;
      m_server.pushEvent(Message::Command::TableModelUpdateRegion,
        [&table, first, end](Message& m)
        {
          m.write<uint32_t>(table.handle);
          m.write<uint32_t>(table.columnMin);
          m.write<uint32_t>(table.columnMax);
          m.write<uint32_t>(static_cast<uint32_t>(first));
          m.write<uint32_t>(static_cast<uint32_t>(end));
          for(int row = first; row <= end; ++row)
            for(uint32_t column = table.columnMin; column <= table.columnMax; ++column)
              m.write(table.rows[row].value(static_cast<int>(column)).toUtf8());
        });
      first = end + 1;
    }
  }

private:
  Table* byTableHandle(uint32_t handle)
  {
    for(auto& table : m_tables)
      if(table.handle == handle)
        return &table;
    return nullptr;
  }

  TestServer& m_server;
  QMap<uint32_t, Table> m_tables;
};
