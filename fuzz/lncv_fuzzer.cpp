// Reads the input as a folder of LNCV module database files: the module list
// of the programmer, then the LNCV table of each module it lists, each row
// chosen once.
//
// Input: a sequence of chunks, each a u16 length followed by that many bytes;
// each of the first four chunks is one file of the folder.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzharness.hpp"
#include "tools/lncvprogrammer.hpp"

// fontconfig keeps what it allocates while it parses its configuration, on
// the first font the widgets ask for, until exit
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

namespace
{
QTemporaryDir& folder()
{
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/lncv_fuzzer.XXXXXX"));
  if(!dir.isValid())
    std::abort();
  return dir;
}

QApplication& application()
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication& app = Fuzz::application<QApplication>("lncv_fuzzer");
  qputenv("MORVIKELUND_LNCVXML_PATH", folder().path().toUtf8());
  return app;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  (void)application();
  QDir dir(folder().path());
  for(const QString& name : dir.entryList(QDir::Files))
    dir.remove(name);

  Fuzz::Chunks chunks(data, size);
  const uint8_t* bytes = nullptr;
  size_t chunk = 0;
  for(int i = 0; i < 4 && chunks.next(bytes, chunk); ++i)
  {
    QFile file(dir.filePath(QStringLiteral("m%1.xml").arg(i)));
    if(!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(chunk)) != static_cast<qint64>(chunk))
      std::abort();
  }
  LNCVProgrammer::setUILanguage((size & 1) ? QStringLiteral("de-de") : QStringLiteral("en-us"));

  {
    LNCVProgrammer programmer(nullptr);
    auto* modules = programmer.findChild<QComboBox*>(QStringLiteral("module"));
    auto* lncvs = programmer.findChild<QTableWidget*>(QStringLiteral("lncvs"));
    FUZZ_CHECK(modules && lncvs);
    // the blank entry, one a readable module file, the other module
    FUZZ_CHECK(modules->count() >= 2 && modules->count() <= 4 + 2);
    for(int index = 1; index < modules->count() - 1; ++index)
    {
      modules->setCurrentIndex(index);
      programmer.loadLNCVs();
      for(int row = 0; row < lncvs->rowCount() && row < 64; ++row)
      {
        lncvs->setCurrentCell(row, 0);
        const int lncv = programmer.getSelectedLNCV();
        FUZZ_CHECK(lncv >= 0 && lncv <= 65535);
        const int value = programmer.getSelectedLNCVValue();
        FUZZ_CHECK(value >= -1 && value <= 65535);
      }
    }
  }
  LNCVProgrammer::setUILanguage({});
  return 0;
}
