#pragma once

#include "connectwindow.hpp"
#include "shell/mainwindow.hpp"
#include "testserver.hpp"
#include "testsession.hpp"
#include "testworld.hpp"

// A main window connected to the test double through its connect dialog. A
// test describes the world before it connects; the session is ended, and
// checked to have ended, when the fixture goes.
struct TestServerWindow
{
  TestWorld world;
  TestServer server;
  MainWindow window;

  TestServerWindow() { server.serve(world); }

  ~TestServerWindow() { TestSession::endSession(window.connection(), server); }

  //! Listens, unless it already does, and connects the window.
  bool connect()
  {
    if(server.port() == 0 && !server.listen())
      return false;
    return connectWindow(window, server);
  }

  //! A round trip: the server has handled every frame sent before, and the
  //! window every reply sent before, with the boxes it shows from the event loop.
  bool sync() { return TestSession::roundTrip(*window.connection()) && TestSession::turnEventLoop(); }
};
