#pragma once

#include <QTimer>

#include "protocol/connection.hpp"
#include "shell/connectdialog.hpp"
#include "shell/mainwindow.hpp"
#include "testserver.hpp"

//! Runs the window's connect dialog on the server, with short pauses; true
//! once the window holds a connected session. A dialog that never gets there
//! is closed, so the test cannot hang.
inline bool connectWindow(MainWindow& window, const TestServer& server)
{
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&window]()
    {
      if(auto* dialog = window.findChild<ConnectDialog*>())
        dialog->reject();
    });
  guard.start(20000);
  // the dialog's pauses are for a user to read its status: a test runs
  // through them with short ones, unless it set its own
  QTimer::singleShot(0, &window, [&window]()
    {
      auto* dialog = window.findChild<ConnectDialog*>();
      if(!dialog)
        return;
      if(dialog->connectDelay() == ConnectDialog::defaultConnectDelay)
        dialog->setConnectDelay(1);
      if(dialog->acceptDelay() == ConnectDialog::defaultAcceptDelay)
        dialog->setAcceptDelay(1);
    });
  window.connectToServer(QStringLiteral("127.0.0.1:%1").arg(server.port()));
  return window.connection() && window.connection()->state() == Connection::State::Connected;
}
