#pragma once

#include <QTableView>
#include <memory>

class Connection;
class ServerLogTableModel;

// The server's log as a table that follows its newest entry while the user
// has not scrolled away from the end; keeps its column widths across runs.
class ServerLogWidget : public QTableView
{
public:
  static constexpr const char* settingColumSizes = "server_log/column_sizes";

  ServerLogWidget(std::shared_ptr<Connection> connection, QWidget* parent = nullptr);
  //! Stores the column widths, then ends the log forwarding with the model.
  ~ServerLogWidget() override;

  void updateStickToBottom();
  bool stickToBottom() const { return m_stickToBottom; }
  ServerLogTableModel& model() const { return *m_model; }

private:
  std::unique_ptr<ServerLogTableModel> m_model;
  bool m_stickToBottom = true;
};
