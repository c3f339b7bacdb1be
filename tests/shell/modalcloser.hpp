#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <source_location>

// Closes each modal dialog of type T that comes up while it lives, polled
// every 10 ms, so a test that opens one through exec() goes on. No dialog
// within the bound fails the test at the closer's line, and from then on any
// modal dialog is rejected: a late or unexpected dialog fails fast instead of
// blocking until the suite's timeout. A closer that closed nothing fails too.
template<class T>
class ModalCloser
{
public:
  using Close = std::function<void(T&)>;

  explicit ModalCloser(Close close = [](T& dialog) { dialog.reject(); }, int boundMs = 10000,
    std::source_location where = std::source_location::current())
    : m_close{std::move(close)}
    , m_boundMs{boundMs}
    , m_where{where}
  {
    m_clock.start();
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this]() { poll(); });
    m_timer.start();
  }

  ~ModalCloser()
  {
    if(m_closed == 0 && !m_failed)
      fail("no dialog came up to be closed");
  }

  ModalCloser(const ModalCloser&) = delete;
  ModalCloser& operator=(const ModalCloser&) = delete;

  //! Number of dialogs closed so far.
  int closed() const { return m_closed; }

private:
  void poll()
  {
    QWidget* modal = QApplication::activeModalWidget();
    // a new dialog may reuse the address of one closed before
    if(auto* dialog = dynamic_cast<T*>(modal); dialog && !dialog->property("morvClosed").toBool())
    {
      dialog->setProperty("morvClosed", true);
      ++m_closed;
      m_close(*dialog);
      return;
    }
    if(m_closed == 0 && !m_failed && m_clock.hasExpired(m_boundMs))
      fail("no dialog came up within the bound");
    if(m_failed)
      if(auto* other = qobject_cast<QDialog*>(modal))
        other->reject();
  }

  void fail(const char* message)
  {
    m_failed = true;
    QTest::qFail(message, m_where.file_name(), static_cast<int>(m_where.line()));
  }

  Close m_close;
  int m_boundMs;
  std::source_location m_where;
  QElapsedTimer m_clock;
  QTimer m_timer;
  int m_closed = 0;
  bool m_failed = false;
};
