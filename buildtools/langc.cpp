// Turns a readable translation source into a binary ".lang" table.
//
// Source format, UTF-8, one entry a line:
//   key=value        the key runs to the first '='; the value is the rest of
//                    the line, kept exactly (no trimming)
//   # comment        at the start of a line; blank lines are ignored
// In values, \n stands for a line break and \\ for a backslash; any other
// backslash is kept as it is. Keys are printable ASCII without spaces.
// A key given twice is an error, so an edit cannot silently lose to an
// earlier line.
//
// Output: for each entry, in source order, the key length (u32 LE), the key,
// zero padding to a multiple of 4, the value length (u32 LE), the value and
// its padding.
//
// Several sources are read in the given order into one table; a key given
// twice across them is an error too.
//
// usage: morv-langc OUTPUT SOURCE...

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

namespace
{
bool validUtf8(const std::string& s)
{
  size_t i = 0;
  while(i < s.size())
  {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra;
    uint32_t cp;
    if(c < 0x80)
    {
      ++i;
      continue;
    }
    else if((c & 0xE0) == 0xC0)
    {
      extra = 1;
      cp = c & 0x1F;
    }
    else if((c & 0xF0) == 0xE0)
    {
      extra = 2;
      cp = c & 0x0F;
    }
    else if((c & 0xF8) == 0xF0)
    {
      extra = 3;
      cp = c & 0x07;
    }
    else
      return false;
    if(i + extra >= s.size())
      return false;
    for(size_t k = 1; k <= extra; ++k)
    {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if((cc & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if(cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

bool validKey(const std::string& key)
{
  for(char c : key)
    if(c <= ' ' || c > '~')
      return false;
  return !key.empty();
}

std::string unescape(const std::string& value)
{
  std::string out;
  out.reserve(value.size());
  for(size_t i = 0; i < value.size(); ++i)
  {
    if(value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == 'n' || value[i + 1] == '\\'))
    {
      out += value[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    }
    else
      out += value[i];
  }
  return out;
}

void appendField(std::string& out, const std::string& bytes)
{
  const auto length = static_cast<uint32_t>(bytes.size());
  for(int i = 0; i < 4; ++i)
    out += static_cast<char>((length >> (8 * i)) & 0xFF);
  out += bytes;
  out.append((4 - bytes.size() % 4) % 4, '\0');
}
}

int main(int argc, char* argv[])
{
  if(argc < 3)
  {
    std::cerr << "usage: morv-langc OUTPUT SOURCE...\n";
    return 2;
  }

  std::string out;
  std::set<std::string> keys;
  bool ok = true;
  for(int arg = 2; arg < argc; ++arg)
  {
    const std::string sourcePath = argv[arg];
    std::ifstream source(sourcePath, std::ios::binary);
    if(!source)
    {
      std::cerr << sourcePath << ": cannot open\n";
      return 1;
    }
    std::string line;
    int lineNumber = 0;
    while(std::getline(source, line))
    {
      ++lineNumber;
      if(!line.empty() && line.back() == '\r')
        line.pop_back();
      if(lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
      if(line.empty() || line[0] == '#')
        continue;

      const auto error = [&](const std::string& what) {
        std::cerr << sourcePath << ':' << lineNumber << ": " << what << '\n';
        ok = false;
      };
      const auto eq = line.find('=');
      if(eq == std::string::npos)
      {
        error("expected key=value");
        continue;
      }
      const std::string key = line.substr(0, eq);
      const std::string value = unescape(line.substr(eq + 1));
      if(!validKey(key))
        error("key must be printable ASCII without spaces: '" + key + "'");
      else if(!validUtf8(value))
        error("value is not valid UTF-8");
      else if(!keys.insert(key).second)
        error("duplicate key '" + key + "'");
      else
      {
        appendField(out, key);
        appendField(out, value);
      }
    }
  }
  if(!ok)
    return 1;

  const std::string outputPath = argv[1];
  const std::string temporary = outputPath + ".tmp";
  {
    std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
    if(!output.write(out.data(), static_cast<std::streamsize>(out.size())) || !output.flush())
    {
      std::cerr << outputPath << ": cannot write\n";
      return 1;
    }
  }
  if(std::rename(temporary.c_str(), outputPath.c_str()) != 0)
  {
    std::cerr << outputPath << ": cannot write\n";
    return 1;
  }
  return 0;
}
