#pragma once

#include <QWizard>
#include <initializer_list>

class AbstractProperty;
class PropertyPage;
class TextPage;

// The base of the client's wizards: translated button texts and pages of
// text or of property editors appended in turn.
class Wizard : public QWizard
{
  Q_OBJECT

public:
  explicit Wizard(QWidget* parent = nullptr);

  TextPage* addTextPage(const QString& title, const QString& text);
  //! One row per property; null entries get none.
  PropertyPage* addPropertyPage(const QString& title, const QString& text, std::initializer_list<AbstractProperty*> properties);
};
