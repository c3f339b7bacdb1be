#pragma once

#include "foundation/serverenums.hpp"
#include "mirror/objectptr.hpp"
#include "throttle/throttlebutton.hpp"

class AbstractProperty;

// A throttle button bound to one decoder function: shows "F<n>" or the
// function's image, lights up while the function is on and switches it by
// writing its "value"; a "hold" function is on from press to release.
class ThrottleFunctionButton : public ThrottleButton
{
  Q_OBJECT

public:
  //! A function without "value" leaves the button disabled; one without
  //! "type" toggles; one without a known "function" shows its text.
  ThrottleFunctionButton(ObjectPtr function, QWidget* parent);

  const ObjectPtr& functionObject() const { return m_functionObject; }
  //! The function's number, -1 when it has none.
  int number() const;
  DecoderFunctionFunction function() const;

  void click();
  void press();
  void release();

public Q_SLOTS:
  void functionOrValueChanged();

private:
  bool isHold() const;
  void writeValue(bool value);

  ObjectPtr m_functionObject;
  AbstractProperty* m_numberProperty;
  AbstractProperty* m_nameProperty;
  AbstractProperty* m_typeProperty;
  AbstractProperty* m_functionProperty;
  AbstractProperty* m_valueProperty;
};
