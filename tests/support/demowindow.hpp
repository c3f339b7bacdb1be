#pragma once

#include <QTest>

#include "connectwindow.hpp"
#include "democlient.hpp"
#include "demoserver.hpp"
#include "shell/mainwindow.hpp"
#include "testsession.hpp"

// The main window connected to the demo server through its connect dialog;
// the session is ended, and checked to have ended, when the fixture goes.
struct DemoWindow
{
  static constexpr int timeout = 10000;

  DemoServer demo{demoTestOptions()};
  MainWindow window;

  //! Starts the server and connects; true once the window holds the world.
  bool start() { return demo.start(nullptr) && connect(); }

  //! Connects the window again to the running server.
  bool connect()
  {
    return connectWindow(window, demo.server()) && QTest::qWaitFor([this]() { return window.world() != nullptr; }, timeout);
  }

  ~DemoWindow() { TestSession::endSession(window.connection(), demo.server(), timeout); }
};
