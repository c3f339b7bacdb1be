/*
 * Reads the page descriptions from a JSON file into m_pages and creates the real pages only when a
 * "next" leads to them. Going forward, the wizard first carries out the actions of the page being
 * left, then fills the new page, so texts and editors can use fresh variables and objects; going
 * back runs the reverse. m_history tells which page's choice is meant. Created objects are passed
 * on as futures stored under a reference name, which property pages look up and wait for.
 */
#include "wizard/jsonwizard.hpp"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QRegularExpression>

#include "editors/alertwidget.hpp"
#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "protocol/createinterface.hpp"
#include "shell/help.hpp"
#include "wizard/jobkeeper.hpp"

namespace
{
// Doing and undoing both get the name through referenceOf(), so an object stored without a
// "reference" is also found again without one.
const QString defaultReference = QStringLiteral("interface");

// Without a Locale instance the text passes through unchanged.
QString parse(const QString& text)
{
  return Locale::instance ? Locale::instance->parse(text) : text;
}

QString referenceOf(const QJsonObject& createInterface)
{
  return createInterface[QLatin1String("reference")].toString(defaultReference);
}

//! The page that the option's "next" names, the error page without one.
int optionNext(JSONWizard& wizard, const QJsonObject& json, int index)
{
  const QJsonArray options = json[QLatin1String("options")].toArray();
  // The index is -1 while nothing is chosen.
  if(index < 0 || index >= options.size())
    return JSONWizard::errorPageId;
  return wizard.getPageId(options[index].toObject()[QLatin1String("next")].toString());
}

QJsonObject optionActions(const QJsonObject& json, int index)
{
  const QJsonArray options = json[QLatin1String("options")].toArray();
  if(index < 0 || index >= options.size())
    return {};
  return options[index].toObject()[QLatin1String("actions")].toObject();
}

//! The page's "next": -1 (last page) when absent or empty.
int pageNext(JSONWizard& wizard, const QJsonObject& json)
{
  const QString next = json[QLatin1String("next")].toString();
  return next.isEmpty() ? -1 : wizard.getPageId(next);
}
}

// A file that can't be opened or parsed leaves the document without an object, so m_pages stays
// empty and the wizard starts on the error page.
JSONWizard::JSONWizard(const QString& jsonFile, std::shared_ptr<Object> world, QWidget* parent)
  : Wizard(parent)
  , m_world{std::move(world)}
{
  QJsonDocument document;
  QFile file(jsonFile);
  if(file.open(QIODevice::ReadOnly | QIODevice::Text))
    document = QJsonDocument::fromJson(file.readAll());

  auto* error = new TextPage(this);
  error->setTitle(QStringLiteral("Error"));
  error->setText(QStringLiteral("Sorry, the wizard is broken, please report this on <a href=\"%1\">the issue tracker</a> or the "
                                "<a href=\"%2\">forum</a>.")
                   .arg(Help::websiteUrl().toString(), Help::forumUrl().toString()));
  error->setFinalPage(true);
  // Registered first, under id 0: addPage() hands out ids above the highest one in use, so
  // described pages start at 1 and 0 in PageInfo can mean "not created yet".
  setPage(errorPageId, error);

  if(document.isObject())
  {
    const QJsonObject wizard = document.object()[QLatin1String("wizard")].toObject();
    setWindowTitle(parse(wizard[QLatin1String("title")].toString()));
    const QJsonObject pages = wizard[QLatin1String("pages")].toObject();
    // Pages keep a reference to the JSON stored here. Map nodes don't move, so the entries must
    // only stay in the map for as long as the pages use them.
    for(auto it = pages.begin(); it != pages.end(); ++it)
      m_pages.emplace(it.key(), PageInfo{0, it.value().toObject()});
  }
  if(m_pages.empty())
    setStartId(errorPageId);
  else if(auto start = m_pages.find(QStringLiteral("start")); start != m_pages.end())
    setStartId(createPage(start->second));
}

JSONWizard::~JSONWizard()
{
  // Qt deletes the pages after this body: none may reach back into the wizard
  releaseJob();
}

void JSONWizard::releaseJob()
{
  // A job that still talks to the server outlives the wizard: a cancelled one
  // deletes the interface its create brings, a running one finishes writing.
  JobKeeper::keep(std::move(m_job));
  m_job.reset();
}

// The pages' nextId() ends up here, so a page can be created as soon as a choice points to it,
// before Next is pressed.
int JSONWizard::getPageId(const QString& name)
{
  auto it = m_pages.find(name);
  if(it == m_pages.end())
    return errorPageId;
  if(it->second.id != 0)
    return it->second.id;
  return createPage(it->second);
}

int JSONWizard::createPage(PageInfo& info)
{
  const QString type = info.json[QLatin1String("type")].toString();
  QWizardPage* page = nullptr;
  if(type == QLatin1String("text"))
    page = new TextPageJSON(info.json, *this);
  else if(type == QLatin1String("list"))
    page = new ListPageJSON(info.json, *this);
  else if(type == QLatin1String("property"))
    page = new PropertyPageJSON(info.json, *this);
  else if(type == QLatin1String("radio"))
    page = new RadioPageJSON(info.json, *this);
  // For an unknown type the stored id stays 0, so the next request tries again and also ends on
  // the error page.
  if(!page)
    return errorPageId;
  info.id = addPage(page);
  return info.id;
}

// An unknown reference gives a default-constructed future, which counts as cancelled; a property
// page then shows its text without editors and without a failure.
QFuture<ObjectPtr> JSONWizard::getObject(const QString& reference) const
{
  auto it = m_objects.find(reference);
  return it != m_objects.end() ? it->second : QFuture<ObjectPtr>();
}

// Covers only the latest job: once an undo has released it, there is no error to report.
std::optional<Error> JSONWizard::createError() const
{
  return m_job ? m_job->error() : std::nullopt;
}

// The text is translated before the search, so variables inside a translation are replaced too.
// With "a" set to "xy" and "b" unset, "%a%-%b%" becomes "xy-%b%": the first match ends with the
// search going on at 2, the second is left alone and the search goes on at 6.
QString JSONWizard::translateAndReplaceVariables(const QString& text) const
{
  static const QRegularExpression variable(QStringLiteral("%([a-z_]+)%"));
  QString result = parse(text);
  qsizetype from = 0;
  for(QRegularExpressionMatch match = variable.match(result, from); match.hasMatch(); match = variable.match(result, from))
  {
    auto it = m_variables.find(match.captured(1));
    if(it == m_variables.end())
    {
      from = match.capturedEnd();
      continue;
    }
    // A value may itself hold translation keys.
    const QString value = parse(it->second.toString());
    result.replace(match.capturedStart(), match.capturedLength(), value);
    // Continuing behind the inserted value keeps a variable whose value contains its own name from
    // being replaced forever.
    from = match.capturedStart() + value.size();
  }
  return result;
}

// The interface is created before the variables are set, so its properties see variables from
// earlier choices, not those of this same choice. When both parts are absent nothing happens.
void JSONWizard::doActions(const QJsonObject& actions)
{
  const QJsonObject createInterface = actions[QLatin1String("create_interface")].toObject();
  if(const QString classId = createInterface[QLatin1String("class_id")].toString(); !createInterface.isEmpty() && !classId.isEmpty())
  {
    const QString reference = referenceOf(createInterface);
    auto job = std::make_shared<CreateInterface>(m_world, classId, toProperties(createInterface[QLatin1String("properties")].toObject()));
    // a released job that has not finished cancels itself
    if(m_job && !m_job->future().isFinished())
      m_job->cancel();
    releaseJob();
    m_job = std::move(job);
    m_objects.emplace(reference, m_job->future()); // an earlier entry stays
  }

  const QJsonObject setVariables = actions[QLatin1String("set_variables")].toObject();
  // The first value wins: emplace() leaves a variable that is already set alone, and the owner
  // page is noted only when this call set it.
  for(auto it = setVariables.begin(); it != setVariables.end(); ++it)
    if(m_variables.emplace(it.key(), it.value().toVariant()).second)
      m_variableSetOn[it.key()] = m_actionsPage;
}

// Must get the same actions that doActions() got, with m_actionsPage naming the same page.
void JSONWizard::undoActions(const QJsonObject& actions)
{
  const QJsonObject createInterface = actions[QLatin1String("create_interface")].toObject();
  if(!createInterface.isEmpty())
  {
    // Cancels even when the interface has already arrived, unlike doActions(), because here the
    // choice itself is taken back.
    if(m_job)
      m_job->cancel();
    releaseJob();
    // Needed for a second try: emplace() in doActions() would otherwise keep the old future under
    // this reference.
    m_objects.erase(referenceOf(createInterface));
  }

  // only what this choice set: a variable an earlier page set stays
  const QJsonObject setVariables = actions[QLatin1String("set_variables")].toObject();
  // If page 1 set a variable and page 2 named it as well, the owner stays 1; undoing page 2
  // compares 1 with 2 and keeps the variable.
  for(auto it = setVariables.begin(); it != setVariables.end(); ++it)
    if(auto owner = m_variableSetOn.find(it.key()); owner != m_variableSetOn.end() && owner->second == m_actionsPage)
    {
      m_variables.erase(it.key());
      m_variableSetOn.erase(owner);
    }
}

std::vector<std::pair<QString, QVariant>> JSONWizard::toProperties(const QJsonObject& properties) const
{
  // Anchored at both ends: "%port%" is replaced by the variable with its own type, while "x%port%"
  // stays plain text.
  static const QRegularExpression variable(QStringLiteral("^%([a-z_]+)%$"));
  std::vector<std::pair<QString, QVariant>> result;
  for(auto it = properties.begin(); it != properties.end(); ++it)
  {
    const QJsonValue value = it.value();
    QVariant converted;
    if(value.isString())
    {
      const QRegularExpressionMatch match = variable.match(value.toString());
      auto set = match.hasMatch() ? m_variables.find(match.captured(1)) : m_variables.end();
      // The name of an unset variable goes through literally, percent signs included.
      converted = set != m_variables.end() ? set->second : value.toVariant();
    }
    else if(value.isBool() || value.isDouble())
      converted = value.toVariant();
    else
      continue;

    if(it.key() == QLatin1String("flow_control") || it.key() == QLatin1String("flowcontrol"))
    {
      result.emplace_back(QStringLiteral("flow_control"), converted);
      result.emplace_back(QStringLiteral("flowcontrol"), converted);
    }
    else
      result.emplace_back(it.key(), converted);
  }
  return result;
}

// QWizardPage's default would lead from the error page to the page with the next higher id; -1
// makes it the end.
int JSONWizard::nextId() const
{
  if(currentId() == errorPageId)
    return -1;
  return QWizard::nextId();
}

QJsonObject JSONWizard::actionsOf(int pageId) const
{
  // A cross-cast to the second base class: the error page is no PageJSON, gives null and so has no
  // actions.
  const auto* json = dynamic_cast<const PageJSON*>(page(pageId));
  return json ? json->getActions() : QJsonObject();
}

// QWizard calls this on the way forward. The last entry in m_history is still the page being left,
// and its actions must run before the base call, which lets the new page read variables and
// objects. The first page finds an empty history and triggers nothing.
void JSONWizard::initializePage(int id)
{
  if(!m_history.isEmpty())
    if(const QJsonObject actions = actionsOf(m_history.last()); !actions.isEmpty())
    {
      m_actionsPage = m_history.last();
      doActions(actions);
      m_actionsPage = -1;
    }
  m_history.append(id);
  QWizard::initializePage(id);
}

// With history 1, 2 and Back pressed on 2, entry 2 is removed first, so the last entry is page 1,
// whose choice is undone. This relies on page 1 still having the selection it was left with, since
// actionsOf() reads the current one.
void JSONWizard::cleanupPage(int id)
{
  if(!m_history.isEmpty())
    m_history.removeLast();
  if(!m_history.isEmpty())
    if(const QJsonObject actions = actionsOf(m_history.last()); !actions.isEmpty())
    {
      m_actionsPage = m_history.last();
      undoActions(actions);
      m_actionsPage = -1;
    }
  QWizard::cleanupPage(id);
}

// Variables are replaced in the text only; the title is just translated.
void setTitleAndText(JSONWizard& wizard, TextPage* page, const QJsonObject& json)
{
  page->setTitle(parse(json[QLatin1String("title")].toString()));
  page->setText(wizard.translateAndReplaceVariables(json[QLatin1String("text")].toString()));
}

TextPageJSON::TextPageJSON(const QJsonObject& json, JSONWizard& wizard)
  : TextPage(&wizard)
  , PageJSON(json)
  , m_wizard{wizard}
{
}

void TextPageJSON::initializePage()
{
  setTitleAndText(m_wizard, this, m_json);
}

// Without a "next" this is the last page and offers Finish.
int TextPageJSON::nextId() const
{
  return pageNext(m_wizard, m_json);
}

ListPageJSON::ListPageJSON(const QJsonObject& json, JSONWizard& wizard)
  : ListPage(&wizard)
  , PageJSON(json)
  , m_wizard{wizard}
{
  // Makes the wizard ask isComplete() and nextId() again, as both depend on the current row.
  connect(m_list, &QListWidget::currentItemChanged, this, &QWizardPage::completeChanged);
}

void ListPageJSON::initializePage()
{
  setTitleAndText(m_wizard, this, m_json);
  QList<QString> items;
  // Each option gives one entry, even without a name, so the list index is also the index into
  // "options".
  for(const QJsonValue& option : m_json[QLatin1String("options")].toArray())
    items.append(m_wizard.translateAndReplaceVariables(option.toObject()[QLatin1String("name")].toString()));
  setItems(items);
}

// Drops the selection as well, so the page is incomplete until a new choice is made.
void ListPageJSON::cleanupPage()
{
  m_list->clear();
}

bool ListPageJSON::isComplete() const
{
  return selectedItemIndex() >= 0;
}

int ListPageJSON::nextId() const
{
  // 0, not -1: the page keeps a disabled Next and offers no Finish
  if(!isComplete())
    return JSONWizard::errorPageId;
  return optionNext(m_wizard, m_json, selectedItemIndex());
}

QJsonObject ListPageJSON::getActions() const
{
  return optionActions(m_json, selectedItemIndex());
}

RadioPageJSON::RadioPageJSON(const QJsonObject& json, JSONWizard& wizard)
  : RadioPage(&wizard)
  , PageJSON(json)
  , m_wizard{wizard}
{
  // Reports clicks only, not the button that initializePage() checks beforehand.
  connect(m_group, &QButtonGroup::buttonClicked, this, &QWizardPage::completeChanged);
}

void RadioPageJSON::initializePage()
{
  setTitleAndText(m_wizard, this, m_json);
  for(const QJsonValue& value : m_json[QLatin1String("options")].toArray())
  {
    const QJsonObject option = value.toObject();
    addItem(m_wizard.translateAndReplaceVariables(option[QLatin1String("name")].toString()), option[QLatin1String("checked")].toBool(false),
      option[QLatin1String("disabled")].toBool(false));
  }
  setBottomText(m_wizard.translateAndReplaceVariables(m_json[QLatin1String("bottom_text")].toString()));
}

void RadioPageJSON::cleanupPage()
{
  // addItem() appends, so a second visit would otherwise double the buttons: with three options
  // the new ones would get ids 3 to 5, beyond the "options" array.
  clear();
}

bool RadioPageJSON::isComplete() const
{
  return currentIndex() >= 0;
}

int RadioPageJSON::nextId() const
{
  if(!isComplete())
    return JSONWizard::errorPageId;
  return optionNext(m_wizard, m_json, currentIndex());
}

QJsonObject RadioPageJSON::getActions() const
{
  return optionActions(m_json, currentIndex());
}

PropertyPageJSON::PropertyPageJSON(const QJsonObject& json, JSONWizard& wizard)
  : PropertyPage(&wizard)
  , PageJSON(json)
  , m_wizard{wizard}
{
}

// Fills in the text at once and the editors when the object is there, which may be immediately or
// after the server's reply.
void PropertyPageJSON::initializePage()
{
  setTitleAndText(m_wizard, this, m_json);
  // an earlier initialisation that still waits is of no use any more
  delete m_watcher;
  m_watcher = nullptr;
  const QFuture<ObjectPtr> future = m_wizard.getObject(m_json[QLatin1String("object")].toString());
  if(future.isFinished())
  {
    objectReady(future);
    return;
  }
  m_watcher = new QFutureWatcher<ObjectPtr>(this);
  // Connected before setFuture(), so a future that finishes in between is not missed.
  connect(m_watcher, &QFutureWatcherBase::finished, this, [this]() { objectReady(m_watcher->future()); });
  m_watcher->setFuture(future);
}

void PropertyPageJSON::objectReady(const QFuture<ObjectPtr>& future)
{
  // The choice was taken back or no object was ever requested: neither editors nor a failure
  // belong here.
  if(future.isCanceled())
    return;
  if(future.resultCount() == 0 || !future.result())
  {
    // a failure shown as a page without editors would pass for success
    if(!m_json[QLatin1String("object")].toString().isEmpty() && future.isFinished() && !m_failure)
    {
      // With a server error its text is shown, otherwise the message that creation was not
      // offered.
      const std::optional<Error> error = m_wizard.createError();
      const QString text = error ? Locale::tr(QStringLiteral("wizard.add_interface:create_failed")).arg(error->toString())
                                 : Locale::tr(QStringLiteral("wizard.add_interface:create_not_offered"));
      m_failure = AlertWidget::error(text, this);
      m_failure->setObjectName(QStringLiteral("failure"));
      layout()->addWidget(m_failure);
      // isComplete() is false from now on, and the wizard learns that only through this signal.
      Q_EMIT completeChanged();
    }
    return;
  }
  // Held for as long as the editors exist, since they are bound to its properties.
  m_object = future.result();
  for(const QJsonValue& name : m_json[QLatin1String("properties")].toArray())
    if(AbstractProperty* property = m_object->getProperty(name.toString()))
      addProperty(*property);
}

// The order matters: the watcher goes first so that no late result adds editors, then removeRow()
// deletes the editors, and only then is the object they are bound to released.
void PropertyPageJSON::cleanupPage()
{
  delete m_watcher;
  m_watcher = nullptr;
  while(m_form->rowCount() > 0)
    m_form->removeRow(0);
  m_object.reset();
  if(m_failure)
  {
    delete m_failure;
    m_failure = nullptr;
    Q_EMIT completeChanged();
  }
}

bool PropertyPageJSON::isComplete() const
{
  // The failure is checked on top of the base class's own condition.
  return !m_failure && PropertyPage::isComplete();
}

int PropertyPageJSON::nextId() const
{
  return pageNext(m_wizard, m_json);
}
