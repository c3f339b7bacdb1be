#pragma once

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "langfile.hpp"
#include "foundation/locale.hpp"
#include "itemevents.hpp"
#include "testsession.hpp"

// A logged-in session serving one object (handle 5, id "editors") that a
// test describes, a translation table with the texts the tests look for, and
// a window that can take the focus away from the widget under test.
class EditorFixture
{
public:
  static constexpr uint32_t objectHandle = 5;
  static inline const QString classId = QStringLiteral("editors_test");

  TestSession session;
  ObjectPtr object;
  std::unique_ptr<QWidget> window;
  //! Focus target outside the widget under test.
  QLineEdit* away = nullptr;

  //! Error 4000006 reads "Refused: %1".
  static LangFile::Records defaultTexts()
  {
    return {
      {"message:E0006", "Refused: %1"},
      {"editors_test:count", "Count"},
      {"editors_test:count/help", "How many there are"},
      {"editors_test:stop", "Stop"},
      {"editors_test:voltage", "Voltage"},
      {"editors_test:voltage/help", "Track voltage"},
      {"editors_test:name", "Name"},
      {"editors_test:active", "Active"},
      {"editors_test:notes", "Notes"},
      {"editors_test:float_v", "Measured"},
      {"editors_test:hidden_count", "Hidden"},
      {"test:stop_now", "Stop now"},
      {"test:power_on", "Power on"},
      {"test:help_text", "Helpful words"},
      {"test:other_help", "Other words"},
    };
  }

  //! Installs the translation table (empty records: none) and starts the
  //! session with the object of items.
  bool start(const QList<ItemDescription>& items, const LangFile::Records& texts = defaultTexts())
  {
    if(!texts.empty())
    {
      const QString path = m_dir.filePath(QStringLiteral("test.lang"));
      if(!LangFile::write(path, LangFile::bytes(texts)))
        return false;
      Locale::instance = std::make_unique<Locale>(path.toStdString());
    }

    session.world.add({1, QStringLiteral("root"), {ItemDescription::objectProperty(QStringLiteral("world"), QString())}});
    session.world.rootHandle = 1;
    ObjectDescription description(objectHandle, classId, {ItemDescription::property(QStringLiteral("id"), ValueType::String, QStringLiteral("editors"))});
    for(const auto& item : items)
      description.add(item);
    session.world.add(description);
    if(!session.start())
      return false;
    object = session.getObject(QStringLiteral("editors"));
    return object != nullptr;
  }

  ~EditorFixture()
  {
    window.reset();
    object.reset();
    Locale::instance.reset();
  }

  //! Every frame the client sent before this call has reached the server.
  bool sync()
  {
    std::optional<Error> error;
    session.getObject(QStringLiteral("no-such-object"), &error);
    return error.has_value();
  }

  QList<TestServer::Frame> writes() const { return session.server.frames(Message::Command::SetProperty); }

  //! Shows widget in an active window beside a second focus target.
  bool show(QWidget* widget)
  {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(widget);
    away = new QLineEdit(window.get());
    layout->addWidget(away);
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window.get());
  }

  bool focus(QWidget* widget)
  {
    widget->setFocus(Qt::OtherFocusReason);
    return waitUntil([widget] { return widget->hasFocus(); }, 5000);
  }

  bool focusAway() { return focus(away); }

  void pushAttribute(const QString& item, AttributeName name, ValueType type, const QVariant& value)
  {
    ItemEvents::pushAttribute(session.server, objectHandle, item, name, type, value);
  }

  //! Pushes a new value and waits until the mirror has applied the echo.
  bool pushValue(const QString& name, const QVariant& value)
  {
    auto* property = object->getProperty(name);
    if(!property)
      return false;
    QSignalSpy echoed(property, &BaseProperty::valueChanged);
    return session.server.pushChange(objectHandle, name, value) && echoed.wait(5000);
  }

  QString outputPath(const QString& fileName) const
  {
    const QString dir = qEnvironmentVariable("MORV_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    return QDir(dir).filePath(fileName);
  }

private:
  QTemporaryDir m_dir;
};
