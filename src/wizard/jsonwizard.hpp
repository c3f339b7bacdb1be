#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QVariant>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "mirror/objectptr.hpp"
#include "protocol/error.hpp"
#include "wizard/listpage.hpp"
#include "wizard/propertypage.hpp"
#include "wizard/radiopage.hpp"
#include "wizard/textpage.hpp"
#include "wizard/wizard.hpp"

class AlertWidget;
class CreateInterface;
template<class T>
class QFutureWatcher;

// A wizard run from a JSON description: named pages of four kinds, created
// when first needed; the option chosen on a list or radio page picks the
// next page and may create an interface in the world and set variables for
// later texts and property values. Back undoes the choice of the page shown
// again, Cancel undoes everything.
class JSONWizard : public Wizard
{
  Q_OBJECT

public:
  struct PageInfo
  {
    int id = 0;
    QJsonObject json;
  };

  static constexpr int errorPageId = 0;

  JSONWizard(const QString& jsonFile, std::shared_ptr<Object> world, QWidget* parent = nullptr);
  //! A job that still talks to the server is kept until it is done.
  ~JSONWizard() override;

  //! 0 when no page has that name; creates the page the first time.
  int getPageId(const QString& name);
  QFuture<ObjectPtr> getObject(const QString& reference) const;
  //! Why the last interface creation failed, when the server said why.
  std::optional<Error> createError() const;
  //! Translation keys between dollar signs, then each "%name%" of a set
  //! variable; an inserted value is not searched again.
  QString translateAndReplaceVariables(const QString& text) const;

  void doActions(const QJsonObject& actions);
  void undoActions(const QJsonObject& actions);
  //! (path, value) per key in key order; "%name%" alone stands for a set
  //! variable. A flow-control value is listed under both of its spellings:
  //! the set-properties job skips the one the interface lacks.
  std::vector<std::pair<QString, QVariant>> toProperties(const QJsonObject& properties) const;

  const std::map<QString, QVariant>& variables() const { return m_variables; }
  const QList<int>& history() const { return m_history; }

  int nextId() const override;

protected:
  void initializePage(int id) override;
  void cleanupPage(int id) override;

private:
  int createPage(PageInfo& info);
  //! The actions of the choice made on that page, empty for other pages.
  QJsonObject actionsOf(int pageId) const;
  void releaseJob();

  std::shared_ptr<Object> m_world;
  std::map<QString, QFuture<ObjectPtr>> m_objects;
  std::map<QString, QVariant> m_variables;
  //! The page whose choice set each variable: undoing that choice removes
  //! only what it set.
  std::map<QString, int> m_variableSetOn;
  //! The page whose actions are being done or undone; -1 for other calls.
  int m_actionsPage = -1;
  std::map<QString, PageInfo> m_pages;
  QList<int> m_history;
  std::shared_ptr<CreateInterface> m_job;
};

// The second base of every page of a JSON wizard: its page object.
class PageJSON
{
public:
  explicit PageJSON(const QJsonObject& json)
    : m_json{json}
  {
  }

  //! The actions of the current choice.
  virtual QJsonObject getActions() const { return {}; }

protected:
  ~PageJSON() = default;

  const QJsonObject& m_json;
};

void setTitleAndText(JSONWizard& wizard, TextPage* page, const QJsonObject& json);

class TextPageJSON : public TextPage, public PageJSON
{
public:
  TextPageJSON(const QJsonObject& json, JSONWizard& wizard);

  void initializePage() override;
  int nextId() const override;

private:
  JSONWizard& m_wizard;
};

class ListPageJSON : public ListPage, public PageJSON
{
public:
  ListPageJSON(const QJsonObject& json, JSONWizard& wizard);

  void initializePage() override;
  void cleanupPage() override;
  bool isComplete() const override;
  int nextId() const override;
  QJsonObject getActions() const override;

private:
  JSONWizard& m_wizard;
};

class RadioPageJSON : public RadioPage, public PageJSON
{
public:
  RadioPageJSON(const QJsonObject& json, JSONWizard& wizard);

  void initializePage() override;
  void cleanupPage() override;
  bool isComplete() const override;
  int nextId() const override;
  QJsonObject getActions() const override;

private:
  JSONWizard& m_wizard;
};

class PropertyPageJSON : public PropertyPage, public PageJSON
{
public:
  PropertyPageJSON(const QJsonObject& json, JSONWizard& wizard);

  void initializePage() override;
  void cleanupPage() override;
  //! Not after a failed creation: only Back and Cancel lead on.
  bool isComplete() const override;
  int nextId() const override;

  //! The failure shown in place of the editors, null when none is.
  AlertWidget* failure() const { return m_failure; }

private:
  //! Adds the editors once the object is there; a cancelled creation gives
  //! none, a failed one says why.
  void objectReady(const QFuture<ObjectPtr>& future);

  JSONWizard& m_wizard;
  std::shared_ptr<Object> m_object;
  QFutureWatcher<ObjectPtr>* m_watcher = nullptr;
  AlertWidget* m_failure = nullptr;
};
