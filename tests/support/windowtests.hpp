#pragma once

#include <QHostAddress>
#include <QList>

#include "shell/connectdialog.hpp"
#include "shell/startup.hpp"

//! Once per program of window tests: the application's identity, which names
//! its settings, and a connect dialog that sends no discovery datagrams.
inline void prepareWindowTests()
{
  Startup::setApplicationIdentity();
  ConnectDialog::setBroadcastAddressProvider([]() { return QList<QHostAddress>{}; });
}
