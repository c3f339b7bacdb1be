#pragma once

#include <QWidget>
#include <memory>

#include "protocol/pendingrequest.hpp"

class DecoderFunctionsModel;
class MethodAction;
class Method;
class Object;
class ObjectProperty;
class QItemSelection;
class QTableView;
class QToolBar;

// Page of the functions of the decoder an object's "decoder" property refers
// to: a table edited in place and a toolbar to add, delete and reorder the
// functions. Rebuilt whenever the property changes.
class DecoderFunctionsWidget : public QWidget
{
public:
  DecoderFunctionsWidget(ObjectProperty& property, QWidget* parent = nullptr);
  ~DecoderFunctionsWidget() override;

  //! The function of the selected row; empty without a selection.
  const std::shared_ptr<Object>& getSelectedFunction() const;

  QToolBar* toolBar() const { return m_toolBar; }
  QTableView* table() const { return m_table; }

private:
  void decoderChanged();
  void cancelRequest();
  void fetched(const std::shared_ptr<Object>& list);
  //! Calls a list method on the selected function, without reply.
  void callWithSelection(Method& method);
  void updateActions(const QItemSelection& selected);

  ObjectProperty& m_property;
  QToolBar* m_toolBar;
  MethodAction* m_deleteAction = nullptr;
  MethodAction* m_moveUpAction = nullptr;
  MethodAction* m_moveDownAction = nullptr;
  QTableView* m_table;
  DecoderFunctionsModel* m_model = nullptr;
  PendingRequest m_request;
};
