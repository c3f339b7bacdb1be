#pragma once

#include <QTest>
#include <functional>

//! Waits until the condition holds or the bound has passed; true once it
//! holds. Between checks it runs the event loop and deferred deletes, and
//! sleeps a little rather than spin.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
  return QTest::qWaitFor(done, timeoutMs);
}
