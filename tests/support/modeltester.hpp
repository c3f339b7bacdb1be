#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>

//! Attaches Qt's model checker to a model, and to the sources below a proxy,
//! for as long as each lives: whatever it finds wrong, now or on any later
//! change, fails the running test function. Attaching twice keeps one
//! checker. Only for models small enough to walk: it reads every item on
//! every reset.
inline void attachModelTester(QAbstractItemModel* model)
{
  for(; model; model = qobject_cast<QAbstractProxyModel*>(model) ? static_cast<QAbstractProxyModel*>(model)->sourceModel() : nullptr)
    if(!model->findChild<QAbstractItemModelTester*>(QString(), Qt::FindDirectChildrenOnly))
      new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}
