#pragma once

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtGlobal>

#include "tools/lncvprogrammer.hpp"

// A module database folder of its own for one test: files written into it,
// MORVIKELUND_LNCVXML_PATH pointing at it while the fixture lives.
struct LNCVFolder
{
  QTemporaryDir dir;

  LNCVFolder() { qputenv("MORVIKELUND_LNCVXML_PATH", dir.path().toUtf8()); }
  ~LNCVFolder() { qunsetenv("MORVIKELUND_LNCVXML_PATH"); }

  QString write(const QString& name, const QByteArray& content) const
  {
    const QString path = dir.filePath(name);
    QFile file(path);
    if(!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
      qFatal("cannot write %s", qPrintable(path));
    return path;
  }
};

//! A module file with the given LNCV elements.
inline QByteArray moduleFile(const QByteArray& lncvs, int id = 100)
{
  return "<?xml version=\"1.0\"?><lncvmodule id=\"" + QByteArray::number(id) + "\"><name>Module</name>" + lncvs + "</lncvmodule>";
}

//! The programmer's widgets, found by name.
template<class T>
T* child(const LNCVProgrammer& programmer, const char* name)
{
  return programmer.findChild<T*>(QString::fromLatin1(name));
}

//! What the value cell of a row holds, as one line of text: the editor's
//! kind, range, step, decimals, suffix and value, or the cell's text.
inline QString describeValue(const QTableWidget& table, int row)
{
  QWidget* editor = table.cellWidget(row, 1);
  if(!editor)
  {
    const QTableWidgetItem* item = table.item(row, 1);
    return item ? QStringLiteral("text ") + item->text() : QStringLiteral("none");
  }
  if(auto* d = qobject_cast<QDoubleSpinBox*>(editor))
    return QStringLiteral("decimal %1..%2 step %3 decimals %4 value %5%6 gain %7 offset %8")
      .arg(d->minimum()).arg(d->maximum()).arg(d->singleStep()).arg(d->decimals()).arg(d->value()).arg(d->suffix())
      .arg(d->property("lncv_gain").toDouble()).arg(d->property("lncv_offset").toDouble());
  if(auto* s = qobject_cast<QSpinBox*>(editor))
    return QStringLiteral("integer %1..%2 value %3%4").arg(s->minimum()).arg(s->maximum()).arg(s->value()).arg(s->suffix());
  if(auto* c = qobject_cast<QComboBox*>(editor))
  {
    QStringList items;
    for(int i = 0; i < c->count(); ++i)
      items.append(c->itemText(i) + QLatin1Char('=') + c->itemData(i).toString());
    return QStringLiteral("options %1 current %2").arg(items.join(QLatin1Char(','))).arg(c->currentIndex());
  }
  return QStringLiteral("other");
}
