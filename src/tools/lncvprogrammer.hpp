#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <unordered_map>

#include "mirror/objectptr.hpp"
#include "protocol/pendingrequest.hpp"

class Connection;
class Error;
class Event;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QStatusBar;
class QTableWidget;

// Reads and writes the LNCVs of a LocoNet module through the server's LNCV
// programmer object of one interface: a start page to choose interface,
// module type and address, and a page with the module's LNCVs as the module
// database describes them.
class LNCVProgrammer : public QWidget
{
  Q_OBJECT

public:
  enum class State
  {
    Idle = 0,
    Starting = 1,
    Reading = 2,
    Writing = 3,
  };

  //! How long a failure stays in the status bar before the start page comes back.
  static constexpr int defaultFailureTimeoutMs = 3000;

  explicit LNCVProgrammer(std::shared_ptr<Connection> connection, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  //! Pending requests are cancelled; no stop is sent.
  ~LNCVProgrammer() override;

  //! The language whose texts the module database prefers: the name of the
  //! active translation file, taken at the first use.
  static QString uiLanguage();
  //! Replaces that language; an empty text takes it from the translations again.
  static void setUILanguage(const QString& language);

  void loadInterfaces();
  //! The module box from the database folder; ends with moduleChanged().
  void loadModules();
  //! The LNCV table from the chosen module's file.
  void loadLNCVs();

  void updateStartEnabled();
  void moduleChanged();
  void useBroadcastAddressChanged();
  void updateReadWriteEnabled();
  void setState(State state);
  State state() const { return m_state; }

  //! The selected row's LNCV number, -1 when none.
  int getSelectedLNCV() const;
  //! The selected row's raw value, -1 when it has none yet.
  int getSelectedLNCVValue() const;

  //! Back to the start page; drops the programmer object.
  void reset();

  const ObjectPtr& programmer() const { return m_programmer; }

  int failureTimeout() const { return m_resetTimer.interval(); }
  //! Takes effect from the next failure.
  void setFailureTimeout(int ms) { m_resetTimer.setInterval(ms); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void start();
  void read();
  void write();
  void stop();
  void readResponse(const QList<QVariant>& arguments);
  void programmerReceived(const ObjectPtr& object, const std::optional<const Error>& error);
  //! Shows why the session could not start and returns to the start page
  //! after the failure time-out.
  void startFailed(const std::optional<const Error>& error);
  void setInterfaceModel(const std::shared_ptr<class TableModel>& table);
  //! The session dropped its requests unanswered: nothing can start any more.
  void sessionEnded();

  std::shared_ptr<Connection> m_connection;
  PendingRequest m_interfacesRequest;
  PendingRequest m_tableRequest;
  PendingRequest m_programmerRequest;
  PendingRequest m_startRequest;
  ObjectPtr m_programmer;
  QStackedWidget* m_pages;
  QStatusBar* m_statusBar;
  QComboBox* m_interface;
  QComboBox* m_module;
  QSpinBox* m_otherModule;
  QSpinBox* m_address;
  QCheckBox* m_broadcastAddress;
  QTableWidget* m_lncvs;
  QPushButton* m_start;
  QPushButton* m_read;
  QPushButton* m_write;
  QPushButton* m_stop;
  int m_lastAddress = 1;
  State m_state = State::Idle;
  std::unordered_map<int, int> m_lncvToRow;

  //! The answer event of the last programmer object, connected once.
  QPointer<Event> m_answerEvent;
  QMetaObject::Connection m_answers;
  QTimer m_resetTimer;
  QString m_interfaceBeforeReset;
};
