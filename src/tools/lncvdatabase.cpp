// The LNCV module database: one XML file per module type in the folder of
// getLNCVXMLPath(), read into the programmer's module box and LNCV table.

#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/locale.hpp"
#include "foundation/standardpaths.hpp"
#include "tools/lncvprogrammer.hpp"

namespace
{
// Bounds of a raw LNCV value, 16 bits without sign. They leave -1 free as the mark for a missing
// or unusable number throughout this code.
constexpr int valueMin = 0;
constexpr int valueMax = 65535;
const QString english = QStringLiteral("en-us");

std::optional<QString>& languageOverride()
{
  static std::optional<QString> language;
  return language;
}

// The first match in document order wins. A missing attribute reads as a null string, which equals
// an empty one, so an empty language finds the element without the attribute.
QDomElement getElementByLanguage(const QList<QDomElement>& list, const QString& language)
{
  for(const QDomElement& element : list)
    if(element.attribute(QStringLiteral("language")) == language)
      return element;
  return {};
}

//! The child of the UI language, else of "en-us", else the one without a language.
QDomElement getElementByLanguage(const QDomElement& parent, const QString& tagName)
{
  // Collected once and then searched per language, so the order of languages decides and not the
  // order of elements in the file.
  QList<QDomElement> list;
  for(QDomElement e = parent.firstChildElement(tagName); !e.isNull(); e = e.nextSiblingElement(tagName))
    list.append(e);
  for(const QString& language : {LNCVProgrammer::uiLanguage(), english, QString()})
    if(QDomElement element = getElementByLanguage(list, language); !element.isNull())
      return element;
  return {};
}

// Out-of-range numbers are replaced by the default, not clamped: a max of 70000 gives the default
// 65535, and an id of 70000 gives -1. A missing attribute is empty text, which does not convert,
// and ends the same way.
int getAttributeInt(const QDomElement& element, const QString& name, int defaultValue, int min, int max)
{
  bool ok = false;
  const int value = element.attribute(name).toInt(&ok, 10);
  return ok && value >= min && value <= max ? value : defaultValue;
}

double getAttributeFloat(const QDomElement& element, const QString& name, double defaultValue)
{
  bool ok = false;
  // C notation whatever the user's locale
  const double value = element.attribute(name).toDouble(&ok);
  return ok ? value : defaultValue;
}

bool hasFraction(double value)
{
  // NaN stands for a missing attribute and differs from everything, itself included; without the
  // finite check it would count as a fraction.
  return std::isfinite(value) && value != std::trunc(value);
}

//! Decimals that show every step of the number: 0.5 and 0.25 need 1, 0.01 needs 2.
int decimalsOf(double value)
{
  // The logarithm of 0 is minus infinity, which has no int value.
  if(!std::isfinite(value) || value == 0.0)
    return 0;
  // This is the place of the first non-zero digit. For 0.25 the logarithm is about -0.6, its floor
  // -1, so one decimal; for 20 the floor is 1, and the negative count becomes 0.
  return std::max(0, static_cast<int>(-std::floor(std::log10(std::abs(value)))));
}

// False for a file that cannot be opened as well as for one that is not well-formed XML; callers
// skip both.
bool readDocument(const QString& path, QDomDocument& document)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && document.setContent(&file);
}

QString suffixOf(const QString& unit)
{
  return unit.isEmpty() ? QString() : QLatin1Char(' ') + unit;
}

//! The editor of a value element; null for a read-only LNCV.
QWidget* createEditor(const QDomElement& value)
{
  // An LNCV without a description of its value can still be edited, over the whole raw range.
  if(value.isNull())
  {
    auto* editor = new QSpinBox();
    editor->setRange(valueMin, valueMax);
    return editor;
  }
  if(value.attribute(QStringLiteral("readonly")) == QLatin1String("true"))
    return nullptr;

  // -1 means no default. It lies outside the raw range, so it cannot match an option, and the spin
  // boxes then keep their initial value.
  const int defaultValue = getAttributeInt(value, QStringLiteral("default"), -1, valueMin, valueMax);
  if(!value.firstChildElement(QStringLiteral("option")).isNull())
  {
    // The raw value travels as item data while the text is only for display;
    // getSelectedLNCVValue() reads the data back.
    auto* editor = new QComboBox();
    for(QDomElement option = value.firstChildElement(QStringLiteral("option")); !option.isNull(); option = option.nextSiblingElement(QStringLiteral("option")))
    {
      const int v = getAttributeInt(option, QStringLiteral("value"), -1, valueMin, valueMax);
      if(v == -1)
        continue;
      const QDomElement name = getElementByLanguage(option, QStringLiteral("name"));
      editor->addItem(name.isNull() ? QString::number(v) : name.text(), v);
      // The item just added is the last one, whatever number of options was skipped before it.
      if(v == defaultValue)
        editor->setCurrentIndex(editor->count() - 1);
    }
    return editor;
  }

  const int min = getAttributeInt(value, QStringLiteral("min"), valueMin, valueMin, valueMax);
  const int max = getAttributeInt(value, QStringLiteral("max"), valueMax, valueMin, valueMax);
  double gain = getAttributeFloat(value, QStringLiteral("gain"), std::numeric_limits<double>::quiet_NaN());
  double offset = getAttributeFloat(value, QStringLiteral("offset"), std::numeric_limits<double>::quiet_NaN());
  const QString unit = value.attribute(QStringLiteral("unit"));

  // Whole-number gain and offset keep the plain integer editor, which shows the raw value. A
  // fraction in either one selects the decimal editor, and the missing partner gets its neutral
  // value: gain 0.5 alone uses offset 0, offset 0.5 alone uses gain 1.
  bool decimal = false;
  if(hasFraction(gain))
  {
    decimal = true;
    if(!std::isfinite(offset))
      offset = 0.0;
  }
  else if(hasFraction(offset))
  {
    if(!std::isfinite(gain))
      gain = 1.0;
    // a gain of 0 would make every raw value show alike
    decimal = gain != 0.0;
  }

  if(!decimal)
  {
    auto* editor = new QSpinBox();
    // A minimum above the maximum describes no range, so the full one is used. The range must be
    // set before the value, which would otherwise be clamped to the spin box's initial 0 to 99.
    if(max < min)
      editor->setRange(valueMin, valueMax);
    else
      editor->setRange(min, max);
    editor->setSuffix(suffixOf(unit));
    if(defaultValue != -1)
      editor->setValue(defaultValue);
    return editor;
  }

  auto* editor = new QDoubleSpinBox();
  // rawValue() and shownValue() in the programmer read these two properties by name to convert
  // between raw and shown values.
  editor->setProperty("lncv_gain", gain);
  editor->setProperty("lncv_offset", offset);
  // One step is one raw unit; a gain may be negative, a step may not.
  editor->setSingleStep(std::abs(gain));
  // before range and value, which are rounded to the decimals; the offset
  // counts too, so that every raw value shows apart and reads back unchanged
  editor->setDecimals(std::max(decimalsOf(gain), decimalsOf(offset - std::trunc(offset))));
  const int rawMin = max < min ? valueMin : min;
  const int rawMax = max < min ? valueMax : max;
  // A negative gain turns the ends round: gain -0.5 and offset 10 over raw 0 to 20 give 10 and 0,
  // so they are sorted for setRange().
  const double a = rawMin * gain + offset;
  const double b = rawMax * gain + offset;
  editor->setRange(std::min(a, b), std::max(a, b));
  editor->setSuffix(suffixOf(unit));
  if(defaultValue != -1)
    editor->setValue(defaultValue * gain + offset);
  return editor;
}
}

// The language comes from the name of the loaded locale file without its extension. It is worked
// out once and kept, also when no locale was loaded.
QString LNCVProgrammer::uiLanguage()
{
  if(!languageOverride())
  {
    QString language;
    if(Locale::instance)
      language = QString::fromStdString(Locale::instance->filename.stem().string());
    languageOverride() = language;
  }
  return *languageOverride();
}

// An empty language forgets the stored one, and the next call of uiLanguage() works it out again.
// Lists already loaded keep their texts.
void LNCVProgrammer::setUILanguage(const QString& language)
{
  if(language.isEmpty())
    languageOverride().reset();
  else
    languageOverride() = language;
}

void LNCVProgrammer::loadModules()
{
  m_module->clear();
  // The blank first entry means that no module is chosen; the last one stands for a module without
  // a file. updateStartEnabled() and moduleChanged() rely on these positions.
  m_module->addItem(QString());

  const std::u8string folderName = getLNCVXMLPath().u8string();
  const QDir folder(QString::fromUtf8(reinterpret_cast<const char*>(folderName.data()), static_cast<qsizetype>(folderName.size())));
  // an empty path names no folder, not the working one
  QFileInfoList files;
  if(!folderName.empty())
    files = folder.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::NoSort);
  // by name, letter case counting, without locale rules
  std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
  for(const QFileInfo& file : files)
  {
    QDomDocument document;
    if(!readDocument(file.absoluteFilePath(), document))
      continue;
    const QDomElement module = document.documentElement();
    if(module.tagName() != QLatin1String("lncvmodule") || !module.hasAttribute(QStringLiteral("id")))
      continue;
    const int id = getAttributeInt(module, QStringLiteral("id"), -1, valueMin, valueMax);
    const QDomElement name = getElementByLanguage(module, QStringLiteral("name"));
    if(id == -1 || name.isNull())
      continue;
    QString text = name.text();
    if(const QDomElement vendor = getElementByLanguage(module, QStringLiteral("vendor")); !vendor.isNull())
      text = vendor.text() + QLatin1Char(' ') + text;
    // Each entry carries its file path for loadLNCVs() and, one role further, the module id that
    // is sent at the start.
    m_module->addItem(text, file.absoluteFilePath());
    m_module->setItemData(m_module->count() - 1, id, Qt::UserRole + 1);
  }

  m_module->addItem(Locale::tr(QStringLiteral("lncv_programmer:other_module")));
  // Called by hand, as the constructor connects the box's signal only after the list is filled.
  moduleChanged();
}

void LNCVProgrammer::loadLNCVs()
{
  m_lncvs->setRowCount(0);
  // Cleared together with the rows, or an answer could be written to a row of the previous module.
  m_lncvToRow.clear();

  const QString path = m_module->currentData(Qt::UserRole).toString();
  QDomDocument document;
  if(path.isEmpty() || !readDocument(path, document))
    return;

  const QDomElement module = document.documentElement();
  for(QDomElement lncv = module.firstChildElement(QStringLiteral("lncv")); !lncv.isNull(); lncv = lncv.nextSiblingElement(QStringLiteral("lncv")))
  {
    const int number = getAttributeInt(lncv, QStringLiteral("lncv"), -1, valueMin, valueMax);
    if(number == -1)
      continue;
    const int row = m_lncvs->rowCount();
    m_lncvs->setRowCount(row + 1);
    m_lncvs->setItem(row, 0, new QTableWidgetItem(lncv.attribute(QStringLiteral("lncv"))));
    const QDomElement description = getElementByLanguage(lncv, QStringLiteral("name"));
    m_lncvs->setItem(row, 2, new QTableWidgetItem(description.isNull() ? QString() : description.text()));
    if(QWidget* editor = createEditor(lncv.firstChildElement(QStringLiteral("value"))))
    {
      // Locked until a read answer fills it; getSelectedLNCVValue() ignores a disabled editor, so
      // a default cannot be written by mistake for a value read.
      editor->setEnabled(false);
      // The event filter finds the row of a focused editor through this property.
      editor->setProperty("lncv_row", row);
      editor->installEventFilter(this);
      m_lncvs->setCellWidget(row, 1, editor);
    }
    // If a file lists a number twice, both rows appear and answers go to the later one.
    m_lncvToRow[number] = row;
  }
}
