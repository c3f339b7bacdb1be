#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include <QString>

// One translation table loaded from a ".lang" file; misses go to the parent table.
class Locale
{
public:
  // The active table (last of the chain); empty until start-up installs one.
  static std::unique_ptr<const Locale> instance;

  // Loads and indexes the file; throws std::runtime_error when it cannot be
  // opened or its records run past its end.
  explicit Locale(std::filesystem::path filename, std::unique_ptr<const Locale> parent = {});
  ~Locale();

  // The index points into data, so a table never moves.
  Locale(const Locale&) = delete;
  Locale(Locale&&) = delete;
  Locale& operator=(const Locale&) = delete;
  Locale& operator=(Locale&&) = delete;

  // Translation of id through this table and its parents, or id itself.
  QString translate(const QString& id) const;
  // Whether this table or a parent holds id; records and logs nothing.
  bool exists(const QString& id) const;
  // text with every $key$ replaced by its translation.
  QString parse(const QString& text) const;
  // Starts recording the ids this table lacks; keeps an existing record.
  void enableMissingLogging();

  static inline QString tr(const QString& id)
  {
    return instance ? instance->translate(id) : id;
  }
  // Keys written in the code are ASCII.
  static inline QString tr(const char* id)
  {
    return tr(QString::fromLatin1(id));
  }

  const std::unique_ptr<const Locale> parent;

private:
  std::string data;
  std::unordered_map<std::string_view, std::string_view> strings;

public:
  // Ids asked for and not held by this table, UTF-8; null while logging is off.
  std::unique_ptr<std::set<std::string>> missing;
  const std::filesystem::path filename;
};
