// Loads the input bytes as a ".lang" translation table, then looks up and
// substitutes with the table it made. A corrupt file must be refused with
// the load exception, never read past.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "foundation/locale.hpp"

namespace
{
const std::string& scratchFile()
{
  static const std::string path = [] {
    static char dir[] = "/tmp/lang_fuzzer.XXXXXX";
    if(!mkdtemp(dir))
      std::abort();
    std::atexit([] {
      unlink((std::string(dir) + "/input.lang").c_str());
      rmdir(dir);
    });
    return std::string(dir) + "/input.lang";
  }();
  return path;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string& path = scratchFile();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  try
  {
    Locale locale(path);
    locale.enableMissingLogging();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)locale.parse(text);
    (void)locale.exists(text.left(16));
  }
  catch(const std::runtime_error&)
  {
  }
  return 0;
}
