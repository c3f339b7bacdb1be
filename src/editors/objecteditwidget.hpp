#pragma once

#include "editors/abstracteditwidget.hpp"

// The generic editor of a mirrored object: a form row per shown item, one
// page per category, pages of their own for decoders, sub-objects and long
// texts, and tabs when there is more than one page. Objects with a view of
// their own show that view instead.
class ObjectEditWidget : public AbstractEditWidget
{
  Q_OBJECT

public:
  //! Builds at once.
  ObjectEditWidget(const std::shared_ptr<Object>& object, QWidget* parent = nullptr);
  //! Builds when the object fetched by id arrives.
  ObjectEditWidget(const QString& id, QWidget* parent = nullptr);
  //! Builds when the object the property refers to arrives.
  ObjectEditWidget(ObjectProperty& property, QWidget* parent = nullptr);

protected:
  void buildForm() override;
};
