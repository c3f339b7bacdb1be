/*
 * Turns an object's interface items into an editor. buildForm first lets createWidgetIfCustom take
 * over; otherwise it walks the items, picks an editor by type, name and flags, and collects pages:
 * one form per category, plus widgets that are pages of their own. Only at the end, when the
 * number of pages is known, are they put into tabs, or a single one placed directly on the editor.
 * Sub-objects become nested editors of the same class.
 */
#include "editors/objecteditwidget.hpp"

#include <QFormLayout>
#include <QList>
#include <QMap>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editors/createwidget.hpp"
#include "editors/decoderfunctionswidget.hpp"
#include "editors/decoderwidget.hpp"
#include "editors/interfaceitemnamelabel.hpp"
#include "editors/methodpushbutton.hpp"
#include "editors/objectpropertycombobox.hpp"
#include "editors/propertycheckbox.hpp"
#include "editors/propertycombobox.hpp"
#include "editors/propertydirectioncontrol.hpp"
#include "editors/propertyobjectedit.hpp"
#include "editors/propertytextedit.hpp"
#include "editors/propertyvaluelabel.hpp"
#include "editors/unitpropertycombobox.hpp"
#include "editors/unitpropertyedit.hpp"
#include "foundation/boundedtext.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"

namespace
{

// Serves as the map key of the category and as the translation key that addRow passes to
// Locale::tr for the title.
const QString defaultCategory = QStringLiteral("category:general");

bool editable(const BaseProperty& property)
{
  return contains(property.flags(), PropertyFlags::ReadWrite);
}

// A page of the editor: a category form, or a widget of its own.
struct Page
{
  QWidget* widget;
  //! Category pages only; installed on the page (or the editor) at the end.
  QFormLayout* form = nullptr;
};

// The layout makes content a child of editor. A widget holds one layout only, so a build uses
// either this, once, or setLayout.
void setContent(QWidget& editor, QWidget* content)
{
  auto* layout = new QVBoxLayout(&editor);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
}

}

ObjectEditWidget::ObjectEditWidget(const std::shared_ptr<Object>& object, QWidget* parent)
  : AbstractEditWidget(object, parent)
{
  buildForm();
}

ObjectEditWidget::ObjectEditWidget(const QString& id, QWidget* parent)
  : AbstractEditWidget(id, parent)
{
}

ObjectEditWidget::ObjectEditWidget(ObjectProperty& property, QWidget* parent)
  : AbstractEditWidget(property, parent)
{
}

void ObjectEditWidget::buildForm()
{
  setObjectWindowTitle();
  Theme::setWindowIcon(*this, m_object->classId());

  // Made without a parent; setContent gives it one.
  if(QWidget* custom = createWidgetIfCustom(m_object, nullptr))
  {
    setContent(*this, custom);
    return;
  }

  QList<Page> pages;
  // Holds indices into pages, not pointers, which a later append could invalidate. If a general
  // row, a notes page and a row of another category come in that order, the map holds 0 and 2.
  QMap<QString, int> categoryPages;

  auto addPage = [&pages](QWidget* widget) { pages.append(Page{widget}); };

  auto addRow = [this, &pages, &categoryPages](InterfaceItem& item, QWidget* editor)
  {
    const QString category = item.getAttributeString(AttributeName::Category, defaultCategory);
    auto it = categoryPages.find(category);
    if(it == categoryPages.end())
    {
      auto* page = new QWidget(this);
      page->setWindowTitle(Locale::tr(category));
      pages.append(Page{page, new QFormLayout()});
      it = categoryPages.insert(category, static_cast<int>(pages.size() - 1));
    }
    pages[*it].form->addRow(new InterfaceItemNameLabel(item, this), editor);
  };

  for(InterfaceItem* item : m_object->interfaceItems().items())
  {
    if(!item->getAttributeBool(AttributeName::ObjectEditor, true))
      continue;

    // The first cast that fits decides, so a derived type has to be tested before its base.
    if(auto* objectProperty = dynamic_cast<ObjectProperty*>(item))
    {
      // Tested ahead of the SubObject flag, so a decoder gets its two pages whatever its flags;
      // both work on the same property.
      if(objectProperty->name() == QLatin1String("decoder"))
      {
        addPage(new DecoderWidget(*objectProperty, this));
        addPage(new DecoderFunctionsWidget(*objectProperty, this));
      }
      else if(contains(objectProperty->flags(), PropertyFlags::SubObject))
        addPage(new ObjectEditWidget(*objectProperty, this));
      else if(objectProperty->name() == QLatin1String("interface"))
        addRow(*item, new ObjectPropertyComboBox(*objectProperty, this)); // whatever the flags
      else
        addRow(*item, new PropertyObjectEdit(*objectProperty, this)); // whatever the flags
    }
    else if(auto* unitProperty = dynamic_cast<UnitProperty*>(item))
    {
      // the unit editors whatever the flags
      if(unitProperty->hasAttribute(AttributeName::Values))
        addRow(*item, new UnitPropertyComboBox(*unitProperty, this));
      else
        addRow(*item, new UnitPropertyEdit(*unitProperty, this));
    }
    else if(auto* property = dynamic_cast<Property*>(item))
    {
      // Comes first, so a notes or code text that cannot be edited becomes a label in a form and
      // not a page.
      if(!editable(*property))
        addRow(*item, new PropertyValueLabel(*property, this));
      else if(property->type() == ValueType::Boolean)
        addRow(*item, new PropertyCheckBox(*property, this));
      else if(property->type() == ValueType::Enum && property->enumName() == QLatin1String("direction"))
        addRow(*item, new PropertyDirectionControl(*property, this));
      else if(property->type() == ValueType::String && (property->name() == QLatin1String("notes") || property->name() == QLatin1String("code")))
      {
        auto* edit = new PropertyTextEdit(*property, this);
        // The window title becomes the tab text below; the placeholder still names the field when
        // there are no tabs.
        edit->setWindowTitle(property->displayName());
        edit->setPlaceholderText(property->displayName());
        addPage(edit);
      }
      else
      {
        switch(property->type())
        {
          case ValueType::Enum:
          case ValueType::Integer:
          case ValueType::Float:
          case ValueType::String:
            addRow(*item, createWidget(*property, this));
            break;
          default:
            // The row still shows the item's name, with no editor beside it.
            addRow(*item, nullptr);
            break;
        }
      }
    }
    else if(auto* method = dynamic_cast<Method*>(item))
      addRow(*item, new MethodPushButton(*method, this));
    else
      addRow(*item, nullptr);
  }

  // With no pages at all neither branch runs, and the editor keeps just its title and icon.
  if(pages.size() > 1)
  {
    auto* tabs = new QTabWidget(this);
    for(const Page& page : std::as_const(pages))
    {
      if(page.form)
        page.widget->setLayout(page.form);
      // the title is read once: a nested editor renaming itself later keeps its tab text
      tabs->addTab(page.widget, BoundedText::line(page.widget->windowTitle()));
    }
    setContent(*this, tabs);
  }
  else if(pages.size() == 1)
  {
    const Page& page = pages.front();
    if(page.form)
    {
      // a lone category: its rows stand on the editor itself, without a tab bar
      setLayout(page.form);
      // Removes just the empty page: labels and editors were made with this editor as parent, and
      // the form was never installed on the page, so they live on.
      delete page.widget;
    }
    else
      setContent(*this, page.widget); // a lone sub-object or text page still shows
  }
}
