#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct archive;

// Writes a zip file through libarchive, one regular file entry at a time.
// Every step is checked: after the first failure the writer is inert, and
// errorString() says what went wrong.
class ZipWriter
{
public:
  explicit ZipWriter(const QString& path);
  //! Finishes the archive unless close() did.
  ~ZipWriter();

  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  //! False when the file could not be created or a step failed.
  bool isOpen() const { return static_cast<bool>(m_archive); }
  //! Adds an entry of mode 0644 dated now; false when it was not written whole.
  bool addFile(const QString& name, const QByteArray& data);
  //! Writes the archive's directory and closes the file; false when that
  //! failed or the writer was inert, and the file is then not a whole archive.
  bool close();
  //! The first failure, empty while none occurred.
  const QString& errorString() const { return m_errorString; }

private:
  struct ArchiveDeleter
  {
    void operator()(archive* handle) const;
  };

  void fail();

  std::unique_ptr<archive, ArchiveDeleter> m_archive;
  QString m_errorString;
};
