/*
 * Loads a translation table into one buffer and indexes it with views into that buffer, so a
 * lookup copies only the value it returns. A lookup that misses walks up the parent chain and ends
 * with the id itself. parse builds on translate to fill keys embedded in a longer text.
 */
#include "foundation/locale.hpp"

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include <QDebug>
#include <QRegularExpression>

std::unique_ptr<const Locale> Locale::instance;

namespace
{
uint32_t readUInt32LE(const char* p)
{
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(u[0]) | (static_cast<uint32_t>(u[1]) << 8) |
         (static_cast<uint32_t>(u[2]) << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

constexpr uint64_t padded(uint64_t length)
{
  // Rounds up to a multiple of four: 5 becomes 8, 8 stays 8. In 64 bits a length near the 32-bit
  // limit cannot wrap to a small number.
  return (length + 3) & ~uint64_t{3};
}

[[noreturn]] void failLoading(const std::filesystem::path& filename)
{
  throw std::runtime_error("Failed loading language file: " + filename.native());
}
}

Locale::Locale(std::filesystem::path filename_, std::unique_ptr<const Locale> parent_)
  : parent{std::move(parent_)}
  , filename{std::move(filename_)}
{
  {
    // A directory opens as a stream too, with a bogus size.
    std::error_code error;
    if(!std::filesystem::is_regular_file(filename, error))
      failLoading(filename);
    // Opened at the end, so tellg gives the size; seekg goes back before reading.
    std::ifstream file(filename, std::ios::binary | std::ios::ate);
    if(!file.is_open())
      failLoading(filename);
    const std::streamoff size = file.tellg();
    if(size < 0)
      failLoading(filename);
    try
    {
      data.resize(static_cast<size_t>(size));
    }
    catch(const std::exception&)
    {
      failLoading(filename);
    }
    file.seekg(0);
    if(!file.read(data.data(), size))
      failLoading(filename);
  }

  // A record that runs past the end means a truncated or damaged file: the
  // whole file is refused rather than half of it used. The padding after the
  // last value may be missing, it is never read.
  const uint64_t end = data.size();
  uint64_t offset = 0;
  // A record is key length, padded key, value length, padded value. With a 5-byte key and a 3-byte
  // value at offset 0, the key starts at 4, the value length at 12, the value at 16 and the next
  // record at 20.
  while(offset < end)
  {
    if(end - offset < 4)
      failLoading(filename);
    const uint64_t keyLength = readUInt32LE(data.data() + offset);
    const uint64_t keyOffset = offset + 4;
    // Lengths are compared with the bytes left, and the check before it ensures that this
    // subtraction cannot go below zero.
    if(keyLength > end - keyOffset)
      failLoading(filename);
    const uint64_t valueLengthOffset = keyOffset + padded(keyLength);
    if(valueLengthOffset > end || end - valueLengthOffset < 4)
      failLoading(filename);
    const uint64_t valueLength = readUInt32LE(data.data() + valueLengthOffset);
    const uint64_t valueOffset = valueLengthOffset + 4;
    if(valueLength > end - valueOffset)
      failLoading(filename);

    // emplace keeps the first record of a key
    strings.emplace(std::string_view(data.data() + keyOffset, keyLength),
                      std::string_view(data.data() + valueOffset, valueLength));
    offset = valueOffset + padded(valueLength);
  }
}

Locale::~Locale() = default;

QString Locale::translate(const QString& id) const
{
  const QByteArray key = id.toLatin1();
  if(auto it = strings.find(std::string_view(key.constData(), static_cast<size_t>(key.size()))); it != strings.end())
    return QString::fromUtf8(it->second.data(), static_cast<qsizetype>(it->second.size()));

  // Noted before the parent is asked, so the record also holds ids that a parent can translate.
  if(missing)
    missing->insert(id.toStdString());
  if(parent)
    return parent->translate(id);

  // Reached only in the last table of the chain, so a miss is warned about once, however many
  // tables were searched.
  qWarning() << "Locale: Missing translation for" << id;
  return id;
}

bool Locale::exists(const QString& id) const
{
  const QByteArray key = id.toLatin1();
  if(strings.find(std::string_view(key.constData(), static_cast<size_t>(key.size()))) != strings.end())
    return true;
  return parent && parent->exists(id);
}

QString Locale::parse(const QString& text) const
{
  static const QRegularExpression pattern(QStringLiteral("\\$([a-z0-9:\\._]+?)\\$"));

  QString result = text;
  QRegularExpressionMatch match = pattern.match(result, 0);
  while(match.hasMatch())
  {
    const QString translation = translate(match.captured(1));
    const qsizetype start = match.capturedStart();
    result.replace(start, match.capturedLength(), translation);
    // The search resumes behind the inserted text, so a key inside a translation is not expanded
    // and the loop cannot feed itself.
    match = pattern.match(result, start + translation.size());
  }
  return result;
}

void Locale::enableMissingLogging()
{
  if(!missing)
    missing = std::make_unique<std::set<std::string>>();
}
