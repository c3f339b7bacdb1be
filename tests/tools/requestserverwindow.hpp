#pragma once

#include <QAction>
#include <QTest>
#include <optional>

#include "requestserver.hpp"
#include "testserverwindow.hpp"
#include "tools/diagnosticreportdialog.hpp"

// The main window on the test double, which serves a small world ("Yard")
// and, through its request server, the diagnostic report.
struct RequestServerWindow : TestServerWindow
{
  using Item = ItemDescription;

  std::optional<RequestServer> requests;

  RequestServerWindow()
  {
    world.rootHandle = 1;
    world.add(ObjectDescription(1, QStringLiteral("root"), {Item::objectProperty(QStringLiteral("world"), QStringLiteral("world"), PropertyFlags::AccessRead)}));
    world.add(ObjectDescription(2, QStringLiteral("world"),
      {
        Item::property(QStringLiteral("id"), ValueType::String, QStringLiteral("world"), PropertyFlags::AccessRead),
        Item::property(QStringLiteral("name"), ValueType::String, QStringLiteral("Yard")),
      }));
    requests.emplace(server, world);
    window.resize(640, 480);
    window.move(0, 0);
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
