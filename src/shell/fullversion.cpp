/*
 * Joins the version held by QCoreApplication to a label fixed at compile time.
 */
#include "shell/fullversion.hpp"

#include <QCoreApplication>

#ifndef MORV_BUILD_LABEL
#define MORV_BUILD_LABEL "dev"
#endif

QString fullVersionText()
{
  return QCoreApplication::applicationVersion() + QLatin1Char('-') + QLatin1String(MORV_BUILD_LABEL);
}
