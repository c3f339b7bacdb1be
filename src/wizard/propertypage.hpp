#pragma once

#include "wizard/textpage.hpp"

class AbstractProperty;
class QFormLayout;

// A text page with a form of editors bound to server properties: an edit
// is sent to the server at once, as everywhere in the client.
class PropertyPage : public TextPage
{
public:
  explicit PropertyPage(QWidget* parent = nullptr);

  void addProperty(AbstractProperty& property);

protected:
  QFormLayout* m_form;
};
