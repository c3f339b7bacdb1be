#pragma once

#include <QWidget>
#include <functional>

#include "mirror/objectptr.hpp"
#include "protocol/pendingrequest.hpp"

class ObjectProperty;
class QLineEdit;
class QToolButton;

// Read-only field of the id a reference holds, with a button that picks
// another object (editable references with a candidate list only) and a
// button that opens the referenced object in a window.
class PropertyObjectEdit : public QWidget
{
public:
  //! Opens an object in a window.
  using OpenObject = std::function<void(const ObjectPtr& object)>;
  //! Runs the object picker for the reference, modal on parent; the picker
  //! sets the reference itself when the user accepts.
  using SelectObject = std::function<void(ObjectProperty& property, QWidget* parent)>;

  //! Replaces how objects are opened; an empty function restores the main
  //! window's object windows.
  static void setOpenObject(OpenObject open);
  //! Replaces the object picker; an empty function restores the default.
  static void setSelectObject(SelectObject select);

  PropertyObjectEdit(ObjectProperty& property, QWidget* parent = nullptr);
  ~PropertyObjectEdit() override;

  QLineEdit* idField() const { return m_idField; }
  //! Null when the reference cannot be picked here.
  QToolButton* selectButton() const { return m_selectButton; }
  QToolButton* openButton() const { return m_openButton; }

private:
  void openObject();
  void cancelRequest();

  ObjectProperty& m_property;
  QLineEdit* m_idField;
  QToolButton* m_selectButton = nullptr;
  QToolButton* m_openButton;
  PendingRequest m_request;
};
