#pragma once

#include <QDir>
#include <QDirIterator>
#include <QStringList>

//! Every file below dir, as paths relative to it, sorted.
inline QStringList filesBelow(const QDir& dir)
{
  QStringList files;
  QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
  while(it.hasNext())
    files.append(dir.relativeFilePath(it.next()));
  files.sort();
  return files;
}
