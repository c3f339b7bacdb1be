#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <archive.h>
#include <archive_entry.h>

// What a zip file holds, read back with libarchive, and its listing by bsdtar.
struct ArchiveEntry
{
  QString name;
  int mode = 0;
  qint64 mtime = 0;
  QByteArray data;
};

//! The entries in order; empty with ok false when the file is no whole archive.
inline QList<ArchiveEntry> readArchive(const QString& path, bool* ok = nullptr)
{
  QList<ArchiveEntry> entries;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  bool good = archive_read_open_filename(a, path.toUtf8().constData(), 10240) == ARCHIVE_OK;
  archive_entry* entry = nullptr;
  int r = ARCHIVE_OK;
  while(good && (r = archive_read_next_header(a, &entry)) == ARCHIVE_OK)
  {
    ArchiveEntry e;
    e.name = QString::fromUtf8(archive_entry_pathname(entry));
    e.mode = static_cast<int>(archive_entry_mode(entry));
    e.mtime = archive_entry_mtime_is_set(entry) ? archive_entry_mtime(entry) : 0;
    char buffer[8192];
    la_ssize_t n = 0;
    while((n = archive_read_data(a, buffer, sizeof(buffer))) > 0)
      e.data.append(buffer, static_cast<qsizetype>(n));
    good = n == 0;
    entries.append(e);
  }
  good = good && r == ARCHIVE_EOF;
  archive_read_free(a);
  if(ok)
    *ok = good;
  return good ? entries : QList<ArchiveEntry>{};
}

//! The lines of "bsdtar -tvf path", split into fields; empty when bsdtar
//! failed (error tells why).
inline QList<QStringList> bsdtarListing(const QString& path, QString* error)
{
  QProcess process;
  process.start(QStringLiteral("bsdtar"), {QStringLiteral("-tvf"), path});
  if(!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
  {
    *error = QStringLiteral("bsdtar -tvf failed (scripts/install-deps.sh installs it): ") + process.errorString() +
      QString::fromLocal8Bit(process.readAllStandardError());
    return {};
  }
  QList<QStringList> lines;
  for(const QString& line : QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    lines.append(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
  return lines;
}
