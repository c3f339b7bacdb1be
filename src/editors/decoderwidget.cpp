/*
 * Shows one of two views, depending on whether the property holds an object id: with one, the
 * object is fetched and the reply builds the form; without one, the create button is placed. The
 * button only sends the call, and the new view comes when the property reports its change. Each
 * change takes the old view down before anything new is requested, so at most one decoder is held.
 */
#include "editors/decoderwidget.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "editors/createwidget.hpp"
#include "editors/editorsupport.hpp"
#include "editors/interfaceitemnamelabel.hpp"
#include "editors/objectpropertycombobox.hpp"
#include "mirror/object.hpp"
#include "protocol/connection.hpp"

DecoderWidget::DecoderWidget(ObjectProperty& property, QWidget* parent)
  : QWidget(parent)
  , m_property{property}
  , m_createMethod{property.object().getMethod(QStringLiteral("create_decoder"))}
{
  setWindowTitle(m_property.displayName());
  connect(&m_property, &BaseProperty::valueChanged, this, [this]() { decoderChanged(); });
  // The signal reports changes only, so this direct call builds the first view.
  decoderChanged();
}

DecoderWidget::~DecoderWidget()
{
  // The reply handler captures this widget, so the request is dropped before the teardown starts.
  cancelRequest();
  // the form's editors are bound to the decoder's items
  Editor::deleteChildren(*this);
  m_decoder.reset();
}

void DecoderWidget::decoderChanged()
{
  // the editors go before the decoder whose properties they are bound to
  Editor::deleteChildren(*this);
  // The button, if there was one, has just been deleted with the other children.
  m_addButton = nullptr;
  m_decoder.reset();
  cancelRequest();

  if(!m_property.objectId().isEmpty())
  {
    m_request = PendingRequest(m_property.object().connection(), m_property.getObject(
      [this](const ObjectPtr& decoder, std::optional<const Error> /*error*/) { fetched(decoder); }));
    return;
  }

  m_addButton = new QPushButton(QStringLiteral("Add decoder"), this);
  // Without the method the button is still shown, but disabled.
  m_addButton->setEnabled(m_createMethod != nullptr);
  connect(m_addButton, &QPushButton::clicked, this,
    [this]()
    {
      if(m_createMethod)
        m_createMethod->call();
    });
  auto* row = new QHBoxLayout();
  row->addStretch();
  row->addWidget(m_addButton);
  row->addStretch();
  auto* column = new QVBoxLayout();
  column->addStretch();
  column->addLayout(row);
  column->addStretch();
  setLayout(column);
}

void DecoderWidget::cancelRequest()
{
  m_request.cancel();
}

void DecoderWidget::fetched(const std::shared_ptr<Object>& decoder)
{
  // a failed fetch leaves the page empty; the next change tries again
  if(!decoder)
    return;
  // Holding the decoder keeps the items alive that the editors below refer to.
  m_decoder = decoder;

  auto* form = new QFormLayout();
  if(auto* interface = m_decoder->getObjectProperty(QStringLiteral("interface")))
    form->addRow(new InterfaceItemNameLabel(*interface, this), new ObjectPropertyComboBox(*interface, this));
  // A property the decoder lacks, or one that is not a Property, comes out of the cast as null and
  // its row is left out.
  for(const auto* name : {"protocol", "address", "speed_steps"})
    if(auto* property = dynamic_cast<Property*>(m_decoder->getProperty(QLatin1String(name))))
      form->addRow(new InterfaceItemNameLabel(*property, this), createWidget(*property, this));
  // QWidget does not replace a layout it already has, so this relies on decoderChanged() having
  // deleted the old one.
  setLayout(form);
}
