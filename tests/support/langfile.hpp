/*
 * Serializes key and value pairs into one byte array and writes such an array to disk; bytes calls
 * appendField twice per record, key first.
 */
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>

// Builds ".lang" files for tests: little-endian lengths, each field padded to 4 bytes.
namespace LangFile
{
using Records = std::vector<std::pair<QByteArray, QByteArray>>;

inline void appendField(QByteArray& out, const QByteArray& bytes)
{
  const auto length = static_cast<uint32_t>(bytes.size());
  // Shifting out one byte at a time gives the same order on any host.
  for(int i = 0; i < 4; ++i)
    out.append(static_cast<char>((length >> (8 * i)) & 0xFF));
  out.append(bytes);
  // The length excludes the padding: "ab" is stored with length 2 and takes 4 + 2 + 2 = 8 bytes.
  // Testing the whole buffer works because each field starts on a multiple of 4.
  while(out.size() % 4 != 0)
    out.append('\0');
}

inline QByteArray bytes(const Records& records)
{
  QByteArray out;
  for(const auto& [key, value] : records)
  {
    appendField(out, key);
    appendField(out, value);
  }
  return out;
}

inline bool write(const QString& path, const QByteArray& contents)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}
}
