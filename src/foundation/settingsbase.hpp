#pragma once

#include <type_traits>

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

// One group of the per-user settings; announces every real change of a stored value.
class SettingsBase : public QObject
{
  Q_OBJECT

public:
  // Stored value of key, or defaultValue when the key is not stored.
  template<class T>
  T get(const QString& key, const T& defaultValue) const
  {
    const QVariant stored = userSettings.value(key, toVariant(defaultValue));
    if constexpr(std::is_enum_v<T>)
      return static_cast<T>(stored.toUInt()); // unknown values are the readers' business
    else if(stored.metaType() == QMetaType::fromType<T>())
      return stored.value<T>();
    else
    {
      QVariant converted = stored;
      return converted.convert(QMetaType::fromType<T>()) ? converted.value<T>() : T{};
    }
  }

  // Stores value when it differs from the stored one, then emits changed().
  template<class T>
  void set(const QString& key, const T& value)
  {
    const QVariant variant = toVariant(value);
    if(isStored(key, variant))
      return;
    userSettings.setValue(key, variant);
    Q_EMIT changed();
  }

Q_SIGNALS:
  void changed();

protected:
  explicit SettingsBase(const QString& group);

private:
  template<class T>
  static QVariant toVariant(const T& value)
  {
    if constexpr(std::is_enum_v<T>)
      return QVariant(static_cast<unsigned int>(value));
    else
      return QVariant::fromValue(value);
  }

  bool isStored(const QString& key, const QVariant& value) const;

  QSettings systemSettings;
  QSettings userSettings;
};
