#pragma once

#include <QUrl>
#include <functional>
#include <memory>

#include "editors/abstracteditwidget.hpp"

class Method;
class Object;
class Property;
class QAction;

// View of a Lua script object: its id, name and disabled flag, a toolbar to
// start and stop it (F5, Shift+F5), to clear its persistent variables and to
// open the Lua manual on the connected server, and the code editor.
class LuaScriptEditWidget : public AbstractEditWidget
{
  Q_OBJECT

public:
  LuaScriptEditWidget(const std::shared_ptr<Object>& object, QWidget* parent = nullptr);
  //! Fetches the script by id through the main window's connection first.
  LuaScriptEditWidget(const QString& id, QWidget* parent = nullptr);
  ~LuaScriptEditWidget() override;

  //! Opens a URL in the desktop's browser; tests replace it to catch the URL.
  static std::function<void(const QUrl&)> openUrl;

protected:
  void buildForm() override;

private:
  void openManual();

  Property* m_state = nullptr;
  Method* m_start = nullptr;
  Method* m_stop = nullptr;
  QAction* m_startAction = nullptr;
  QAction* m_stopAction = nullptr;
};
