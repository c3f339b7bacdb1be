/*
 * Turns byte arrays into zip entries, with the libarchive handle doubling as the state: a null
 * handle means failed or closed. A failed step saves its error text and drops the handle, so later
 * addFile() calls return false. Call close() last to learn whether the archive was finished, since
 * the destructor discards that result.
 */
#include "tools/zipwriter.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <ctime>

void ZipWriter::ArchiveDeleter::operator()(archive* handle) const
{
  archive_write_close(handle);
  archive_write_free(handle);
}

ZipWriter::ZipWriter(const QString& path)
  : m_archive{archive_write_new()}
{
  if(!m_archive)
  {
    m_errorString = QStringLiteral("out of memory");
    return;
  }
  // Codes below ARCHIVE_WARN are failures, so a mere warning is accepted. The format has to be set
  // before the file is opened.
  if(archive_write_set_format_zip(m_archive.get()) < ARCHIVE_WARN ||
      archive_write_open_filename(m_archive.get(), path.toUtf8().constData()) < ARCHIVE_WARN)
    fail();
}

ZipWriter::~ZipWriter() = default;

bool ZipWriter::addFile(const QString& name, const QByteArray& data)
{
  if(!m_archive)
    return false;

  std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry{archive_entry_new(), &archive_entry_free};
  if(!entry)
  {
    m_errorString = QStringLiteral("out of memory");
    m_archive.reset();
    return false;
  }
  const time_t now = std::time(nullptr);
  archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
  archive_entry_set_size(entry.get(), data.size());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0644);
  archive_entry_set_birthtime(entry.get(), now, 0);
  archive_entry_set_ctime(entry.get(), now, 0);
  // without it zip listings date the entry to 1980
  archive_entry_set_mtime(entry.get(), now, 0);

  if(archive_write_header(m_archive.get(), entry.get()) < ARCHIVE_WARN)
  {
    fail();
    return false;
  }
  // A short write counts as a failure too, because the size announced in the header must match the
  // data.
  if(!data.isEmpty() && archive_write_data(m_archive.get(), data.constData(), static_cast<size_t>(data.size())) != data.size())
  {
    fail();
    return false;
  }
  if(archive_write_finish_entry(m_archive.get()) < ARCHIVE_WARN)
  {
    fail();
    return false;
  }
  return true;
}

bool ZipWriter::close()
{
  if(!m_archive)
  {
    if(m_errorString.isEmpty())
      m_errorString = QStringLiteral("the archive is closed");
    return false;
  }
  // Releasing first keeps the deleter from closing the handle a second time; the error text is
  // read before the free because the handle owns it.
  archive* handle = m_archive.release();
  const bool closed = archive_write_close(handle) >= ARCHIVE_WARN;
  if(!closed)
    m_errorString = QString::fromLocal8Bit(archive_error_string(handle));
  archive_write_free(handle);
  if(!closed && m_errorString.isEmpty())
    m_errorString = QStringLiteral("the archive could not be finished");
  return closed;
}

void ZipWriter::fail()
{
  // The text can be null and belongs to the handle, so it is copied before reset().
  const char* text = archive_error_string(m_archive.get());
  m_errorString = text && *text ? QString::fromLocal8Bit(text) : QStringLiteral("the archive could not be written");
  m_archive.reset();
}
