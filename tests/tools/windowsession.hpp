#pragma once

#include <QAction>
#include <QTest>
#include <QTimer>
#include <optional>

#include "../shell/connectwindow.hpp"
#include "protocol/connection.hpp"
#include "requestserver.hpp"
#include "shell/connectdialog.hpp"
#include "shell/mainwindow.hpp"
#include "testserver.hpp"
#include "testsession.hpp"
#include "testworld.hpp"
#include "tools/diagnosticreportdialog.hpp"

// A main window, connected on demand to a test double that serves a small
// world and the diagnostic report.
struct WindowSession
{
  using Item = ItemDescription;

  TestWorld world;
  TestServer server;
  std::optional<RequestServer> requests;
  MainWindow window;

  WindowSession()
  {
    world.rootHandle = 1;
    world.add(ObjectDescription(1, QStringLiteral("root"), {Item::objectProperty(QStringLiteral("world"), QStringLiteral("world"), PropertyFlags::AccessRead)}));
    world.add(ObjectDescription(2, QStringLiteral("world"),
      {
        Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world"), PropertyFlags::AccessRead),
        Item::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Yard")),
      }));
    server.serve(world);
    requests.emplace(server, world);
    window.resize(640, 480);
    window.move(0, 0);
  }

  ~WindowSession()
  {
    TestSession::endSession(window.connection(), server);
  }

  //! Runs the window's connect dialog; a dialog that never connects is closed.
  bool connect()
  {
    return server.listen() && connectWindow(window, server);
  }

  //! Shows the window and opens the report dialog from the Help menu; the
  //! dialog waits that long before the picture (negative: as it would).
  DiagnosticReportDialog* openDialog(int pictureDelayMs = 10)
  {
    window.show();
    if(!QTest::qWaitForWindowExposed(&window))
      return nullptr;
    auto* action = window.findChild<QAction*>(QStringLiteral("diagnostic_report"));
    if(!action || !action->isEnabled())
      return nullptr;
    action->trigger();
    auto* dialog = window.findChild<DiagnosticReportDialog*>();
    if(dialog && pictureDelayMs >= 0)
      dialog->setPictureDelay(pictureDelayMs);
    return dialog;
  }
};
