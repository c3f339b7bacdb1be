#pragma once

#include "connectwindow.hpp"
#include "shell/mainwindow.hpp"
#include "testserver.hpp"
#include "testsession.hpp"
#include "testworld.hpp"

// A main window connected to the test double through its connect dialog. A
// test describes the world before it connects; the session is ended, and
// checked to have ended, when the fixture goes.
struct WindowSession
{
  TestWorld world;
  TestServer server;
  MainWindow window;

  WindowSession() { server.serve(world); }

  ~WindowSession() { TestSession::endSession(window.connection(), server); }

  //! Listens, unless it already does, and connects the window.
  bool connect()
  {
    if(server.port() == 0 && !server.listen())
      return false;
    return connectWindow(window, server);
  }
};
