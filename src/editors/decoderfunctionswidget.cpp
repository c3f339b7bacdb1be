/*
 * Shows the functions of the decoder a property refers to, as a table below a toolbar. Each change
 * of the property runs decoderChanged, which takes down actions, delegates and model and then
 * requests the new decoder's function list. The reply arrives in fetched, which builds all of them
 * again from that list. From then on the selected row decides which actions are enabled and which
 * function object goes along with a method call. Edits pass from the delegates to the model, which
 * sends them.
 */
#include "editors/decoderfunctionswidget.hpp"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <array>
#include <span>

#include "editors/decoderfunctionsmodel.hpp"
#include "editors/methodaction.hpp"
#include "foundation/enum.hpp"
#include "foundation/locale.hpp"
#include "foundation/theme.hpp"
#include "mirror/object.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"

namespace
{

// The order here is the order in the drop-down, and a value missing here is not offered.
constexpr std::array<DecoderFunctionFunction, 5> decoderFunctionFunctionValues{
  DecoderFunctionFunction::Generic,
  DecoderFunctionFunction::Light,
  DecoderFunctionFunction::Sound,
  DecoderFunctionFunction::Mute,
  DecoderFunctionFunction::Smoke,
};

constexpr std::array<DecoderFunctionType, 5> decoderFunctionTypeValues{
  DecoderFunctionType::OnOff,
  DecoderFunctionType::Momentary,
  DecoderFunctionType::Hold,
  DecoderFunctionType::AlwaysOff,
  DecoderFunctionType::AlwaysOn,
};

// Drop-down editor of an enum column offering the given values by their
// translated names; the model receives the value as a 64-bit integer.
template<class T>
class ComboBoxDelegate : public QStyledItemDelegate
{
public:
  ComboBoxDelegate(std::span<const T> values, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_values{values}
  {
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const override
  {
    auto* comboBox = new QComboBox(parent);
    const QString enumName = QString::fromLatin1(EnumValues<T>::name.data(), static_cast<qsizetype>(EnumValues<T>::name.size()));
    for(const T value : m_values)
    {
      const auto it = EnumValues<T>::value.find(value);
      // The name is used only to form the translation key, enum name and value name joined by a
      // colon; a value missing from the map leaves the second part empty.
      const QString valueName = it != EnumValues<T>::value.end() ? QString::fromLatin1(it->second) : QString();
      // The value travels as a 64-bit integer, one of the types the model's setData accepts for
      // sending.
      comboBox->addItem(Locale::tr(QStringLiteral("%1:%2").arg(enumName, valueName)), QVariant(static_cast<qint64>(value)));
    }
    return comboBox;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    auto* comboBox = static_cast<QComboBox*>(editor);
    // Searches the entries' stored values, not their translated texts, so the language has no
    // effect on the match.
    if(const int i = comboBox->findData(index.data(Qt::EditRole), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive); i >= 0)
      comboBox->setCurrentIndex(i);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    auto* comboBox = static_cast<QComboBox*>(editor);
    model->setData(index, comboBox->currentData(Qt::UserRole), Qt::EditRole);
  }

private:
  // Only a view: the array must outlive the delegate, which the constants at the top of the file
  // do.
  std::span<const T> m_values;
};

}

DecoderFunctionsWidget::DecoderFunctionsWidget(ObjectProperty& property, QWidget* parent)
  : QWidget(parent)
  , m_property{property}
  , m_toolBar{new QToolBar(this)}
  , m_table{new QTableView(this)}
{
  setWindowTitle(Locale::tr(QStringLiteral("decoder:functions")));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_toolBar);
  layout->addWidget(m_table);
  connect(&m_property, &BaseProperty::valueChanged, this, [this]() { decoderChanged(); });
  // The signal reports only later changes, so the current decoder is loaded by hand.
  decoderChanged();
}

DecoderFunctionsWidget::~DecoderFunctionsWidget()
{
  // The reply handler captures this, so it must not stay registered beyond the widget.
  cancelRequest();
}

const std::shared_ptr<Object>& DecoderFunctionsWidget::getSelectedFunction() const
{
  // Gives the reference something to point to when nothing is selected. A reference to a found
  // function points into the model's rows instead, so use it before they change or copy the
  // pointer.
  static const std::shared_ptr<Object> none;
  const QItemSelectionModel* selection = m_model ? m_table->selectionModel() : nullptr;
  if(!selection || !selection->hasSelection())
    return none;
  const int row = selection->selection().first().top();
  // The model's getObject throws for a row it does not have.
  if(row < 0 || row >= m_model->rowCount())
    return none;
  return m_model->getObject(row);
}

// Takes down what fetched built, then asks for the new list. It also runs from the constructor,
// when there is no model, action or delegate yet; the deletions then meet null pointers, which is
// harmless.
void DecoderFunctionsWidget::decoderChanged()
{
  // the actions and the delegates were made for the previous list
  for(QAction* action : m_toolBar->actions())
  {
    m_toolBar->removeAction(action);
    delete action;
  }
  // updateActions tests these pointers, so they must not keep pointing at deleted actions.
  m_deleteAction = nullptr;
  m_moveUpAction = nullptr;
  m_moveDownAction = nullptr;
  // Taken before setModel, which gives the view another selection model and makes this one
  // unreachable through it.
  QItemSelectionModel* selection = m_table->selectionModel();
  m_table->setModel(nullptr);
  delete selection;
  // The same two columns that fetched equips; the view does not own its delegates, so they are
  // deleted here and not left to pile up under the table.
  for(int column : {1, 3})
  {
    QAbstractItemDelegate* delegate = m_table->itemDelegateForColumn(column);
    m_table->setItemDelegateForColumn(column, nullptr);
    delete delegate;
  }
  // Comes after the actions are gone, because the model keeps alive the list whose methods they
  // refer to, and after the view has let go of it.
  delete m_model;
  m_model = nullptr;

  // Runs before the test for an empty id, so that a late reply for the previous decoder cannot
  // fill the table even when no decoder follows.
  cancelRequest();
  if(m_property.objectId().isEmpty())
    return;
  // The list is addressed through the decoder's id: "abc" asks for "abc.functions".
  m_request = PendingRequest(m_property.object().connection(), m_property.object().connection()->getObject(m_property.objectId() + QStringLiteral(".functions"),
    [this](const ObjectPtr& list, std::optional<const Error> /*error*/) { fetched(list); }));
}

void DecoderFunctionsWidget::cancelRequest()
{
  m_request.cancel();
}

void DecoderFunctionsWidget::fetched(const std::shared_ptr<Object>& list)
{
  // a failed fetch leaves an empty toolbar and table, without a message
  if(!list)
    return;

  const auto icon = [](const char* name) { return QIcon(Theme::getIconFile(QLatin1String(name))); };
  const auto selectionAction = [this, &icon](Method& method, const char* iconName)
  {
    // The action runs the callback, which passes the selected function along; "create" below is
    // added without one, since it needs no selection.
    auto* action = new MethodAction(icon(iconName), method, [this, &method]() { callWithSelection(method); }, this);
    m_toolBar->addAction(action);
    return action;
  };
  if(Method* create = list->getMethod(QStringLiteral("create")))
    m_toolBar->addAction(new MethodAction(icon("add"), *create, this));
  if(Method* remove = list->getMethod(QStringLiteral("delete")))
    m_deleteAction = selectionAction(*remove, "delete");
  // Only when "create" or "delete" gave an action, so the toolbar never begins with a separator.
  if(!m_toolBar->actions().isEmpty())
    m_toolBar->addSeparator();
  if(Method* up = list->getMethod(QStringLiteral("move_up")))
    m_moveUpAction = selectionAction(*up, "up");
  if(Method* down = list->getMethod(QStringLiteral("move_down")))
    m_moveDownAction = selectionAction(*down, "down");

  // the model holds the list, and with it the methods of the actions
  m_model = new DecoderFunctionsModel(list, this);
  // a view never deletes the selection model it replaces
  QItemSelectionModel* selection = m_table->selectionModel();
  m_table->setModel(m_model);
  delete selection;

  // Widths follow the font: at 8 pixels a character, column 0 gets 32 and columns 1 and 3 get 120
  // each, while the name column takes the rest. The model has to be set by now, as the header has
  // no sections without it.
  const int w = m_table->fontMetrics().averageCharWidth();
  m_table->setColumnWidth(0, 4 * w);
  m_table->setColumnWidth(1, 15 * w);
  m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  m_table->setColumnWidth(3, 15 * w);

  m_table->setItemDelegateForColumn(1, new ComboBoxDelegate<DecoderFunctionFunction>(decoderFunctionFunctionValues, m_table));
  m_table->setItemDelegateForColumn(3, new ComboBoxDelegate<DecoderFunctionType>(decoderFunctionTypeValues, m_table));

  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  // Connected after setModel, which replaced the selection model; a connection to the earlier one
  // would have gone with it.
  connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
    [this](const QItemSelection& selected, const QItemSelection& /*deselected*/) { updateActions(selected); });
}

void DecoderFunctionsWidget::callWithSelection(Method& method)
{
  // Without a selected function nothing is sent, even if the action was triggered.
  if(const std::shared_ptr<Object>& function = getSelectedFunction())
    callMethod(method, nullptr, function);
}

// With single selection, selected holds the newly chosen row or nothing. Of three rows, last is 2:
// row 0 disables moving up, row 2 moving down, row 1 neither. A lone row is first and last at once
// and disables both.
void DecoderFunctionsWidget::updateActions(const QItemSelection& selected)
{
  const bool empty = selected.isEmpty();
  const int row = empty ? -1 : selected.first().top();
  const int last = m_model ? m_model->rowCount() - 1 : -1;
  // Each action exists only if the list offered its method.
  if(m_deleteAction)
    m_deleteAction->setForceDisabled(empty);
  if(m_moveUpAction)
    m_moveUpAction->setForceDisabled(empty || row == 0);
  if(m_moveDownAction)
    m_moveDownAction->setForceDisabled(empty || row == last);
}
