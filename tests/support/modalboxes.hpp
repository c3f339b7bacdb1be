#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <source_location>

//! Which shown windows a look for one takes.
enum class Modality
{
  //! opened with exec() (application modal) or open() (window modal)
  Modal,
  //! those and the ones shown without blocking anything
  Any,
};

//! The window of type T that shows now, of that modality; the active modal
//! one first. With unansweredOnly, one a catcher below has answered already
//! is passed over.
template<class T = QDialog>
T* shownWindow(Modality modality, bool unansweredOnly = false)
{
  // a new box may reuse the address of one answered before, so the mark
  // is on the object
  const auto fits = [modality, unansweredOnly](QWidget* widget) -> T*
  {
    auto* found = dynamic_cast<T*>(widget);
    if(!found || !widget->isVisible() || (modality == Modality::Modal && !widget->isModal()))
      return nullptr;
    return unansweredOnly && widget->property("morvAnswered").toBool() ? nullptr : found;
  };
  if(T* active = fits(QApplication::activeModalWidget()))
    return active;
  for(QWidget* widget : QApplication::topLevelWidgets())
    if(T* found = fits(widget))
      return found;
  return nullptr;
}

//! The modal window of type T that shows now, whether it was opened with
//! exec() or open().
template<class T = QDialog>
T* shownModal()
{
  return shownWindow<T>(Modality::Modal);
}

//! Rejects every dialog that shows now: a guard's way out of a test that
//! would otherwise block.
inline void rejectShownDialogs()
{
  for(QWidget* widget : QApplication::topLevelWidgets())
    if(auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
      dialog->reject();
}

// Closes each modal dialog of type T that comes up while it lives (or each
// shown one, of any modality, when asked), polled every 10 ms, so a test that
// opens one through exec() or open() goes on.
// Expecting a dialog (the default), no dialog within the bound fails the test
// at the closer's line, and from then on any modal dialog is rejected: a late
// or unexpected dialog fails fast instead of blocking until the suite's
// timeout; a closer that closed nothing fails too.
template<class T = QDialog>
class ModalCloser
{
public:
  using Close = std::function<void(T&)>;

  enum class Expect
  {
    AtLeastOne,
    Any,
  };

  explicit ModalCloser(Close close = [](T& dialog) { dialog.reject(); }, int boundMs = 10000,
    std::source_location where = std::source_location::current())
    : ModalCloser{std::move(close), Expect::AtLeastOne, Modality::Modal, boundMs, where}
  {
  }

  ModalCloser(Close close, Expect expect, Modality modality = Modality::Modal, int boundMs = 10000,
    std::source_location where = std::source_location::current())
    : m_close{std::move(close)}
    , m_expect{expect}
    , m_modality{modality}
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
    if(m_expect == Expect::AtLeastOne && m_closed == 0 && !m_failed)
      fail("no dialog came up to be closed");
  }

  ModalCloser(const ModalCloser&) = delete;
  ModalCloser& operator=(const ModalCloser&) = delete;

  //! Number of dialogs closed so far.
  int closed() const { return m_closed; }
  //! Number of times it has looked for one.
  int looks() const { return m_looks; }

private:
  void poll()
  {
    ++m_looks;
    if(T* dialog = shownWindow<T>(m_modality, true))
    {
      dialog->setProperty("morvAnswered", true);
      ++m_closed;
      m_close(*dialog);
      return;
    }
    if(m_expect == Expect::AtLeastOne && m_closed == 0 && !m_failed && m_clock.hasExpired(m_boundMs))
      fail("no dialog came up within the bound");
    if(m_failed)
      if(auto* other = shownModal<QDialog>())
        other->reject();
  }

  void fail(const char* message)
  {
    m_failed = true;
    QTest::qFail(message, m_where.file_name(), static_cast<int>(m_where.line()));
  }

  Close m_close;
  Expect m_expect;
  Modality m_modality;
  int m_boundMs;
  std::source_location m_where;
  QElapsedTimer m_clock;
  QTimer m_timer;
  int m_closed = 0;
  int m_looks = 0;
  bool m_failed = false;
};

// Answers the message boxes that open while it lives, modal or shown without
// blocking: records what each one showed, then presses the given button (or
// rejects the box). Expects none in particular: a test checks the boxes it
// recorded.
class MessageBoxCatcher
{
public:
  struct Box
  {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::TextFormat textFormat = Qt::AutoText;
  };

  explicit MessageBoxCatcher(QMessageBox::StandardButton answer = QMessageBox::Ok)
    : m_closer{[this, answer](QMessageBox& box) { answerBox(box, answer); }, ModalCloser<QMessageBox>::Expect::Any, Modality::Any}
  {
  }

  QList<Box> boxes;

private:
  void answerBox(QMessageBox& box, QMessageBox::StandardButton answer)
  {
    Box seen{box.windowTitle(), box.text(), box.icon(), box.standardButtons(), QMessageBox::NoButton, box.textFormat()};
    if(box.defaultButton())
      seen.defaultButton = box.standardButton(box.defaultButton());
    boxes.append(seen);
    if(QAbstractButton* button = box.button(answer))
      button->click();
    else
      box.reject();
  }

  ModalCloser<QMessageBox> m_closer;
};
