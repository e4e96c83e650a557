#pragma once

#include "common/RawValue.h"
#include "settings/UserDefaults.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// How a setting of type T is kept: read from the user defaults (no value when missing, of the
// wrong type or not a known raw value, so the default applies), written back, listed as JSON
// and read strictly from JSON, where a value of the wrong kind throws AppError naming the key.
template <class T>
struct SettingCodec;

namespace settingjson {
// The strict readers of an assigned JSON value; each throws AppError ("invalid_setting").
[[noreturn]] void wrongKind(const QString &key, const char *kind);
QString text(const QString &key, const QJsonValue &value);
bool flag(const QString &key, const QJsonValue &value);
double number(const QString &key, const QJsonValue &value);
qint64 integer(const QString &key, const QJsonValue &value);
QStringList texts(const QString &key, const QJsonValue &value);
[[noreturn]] void unknownValue(const QString &key, const QJsonValue &value);

template <HasRawValues E>
E choice(const QString &key, const QJsonValue &value)
{
    const std::optional<E> parsed = parseRaw<E>(text(key, value));
    if (!parsed)
        unknownValue(key, value);
    return *parsed;
}
} // namespace settingjson

template <>
struct SettingCodec<QString> {
    static std::optional<QString> read(const UserDefaults &d, const QString &key) { return d.string(key); }
    static void write(UserDefaults &d, const QString &key, const QString &v) { d.setValue(key, v); }
    static QJsonValue toJson(const QString &v) { return v; }
    static QString parse(const QString &key, const QJsonValue &j) { return settingjson::text(key, j); }
};

template <>
struct SettingCodec<bool> {
    static std::optional<bool> read(const UserDefaults &d, const QString &key) { return d.boolean(key); }
    static void write(UserDefaults &d, const QString &key, bool v) { d.setValue(key, v); }
    static QJsonValue toJson(bool v) { return v; }
    static bool parse(const QString &key, const QJsonValue &j) { return settingjson::flag(key, j); }
};

// A flag read by the lenient conversion (texts such as "YES" count), for flags whose default is off.
struct LenientFlagCodec : SettingCodec<bool> {
    static std::optional<bool> read(const UserDefaults &d, const QString &key) { return d.boolReading(key); }
};

template <>
struct SettingCodec<QStringList> {
    static std::optional<QStringList> read(const UserDefaults &d, const QString &key) { return d.stringList(key); }
    static void write(UserDefaults &d, const QString &key, const QStringList &v) { d.setValue(key, QJsonArray::fromStringList(v)); }
    static QJsonValue toJson(const QStringList &v) { return QJsonArray::fromStringList(v); }
    static QStringList parse(const QString &key, const QJsonValue &j) { return settingjson::texts(key, j); }
};

template <>
struct SettingCodec<qint64> {
    static std::optional<qint64> read(const UserDefaults &d, const QString &key) { return d.integer(key); }
    static void write(UserDefaults &d, const QString &key, qint64 v) { d.setValue(key, double(v)); }
    static QJsonValue toJson(qint64 v) { return double(v); }
    static qint64 parse(const QString &key, const QJsonValue &j) { return settingjson::integer(key, j); }
};

// A closed choice, kept as its raw value.
template <HasRawValues E>
struct SettingCodec<E> {
    static std::optional<E> read(const UserDefaults &d, const QString &key)
    {
        const std::optional<QString> text = d.string(key);
        return text ? parseRaw<E>(*text) : std::nullopt;
    }
    static void write(UserDefaults &d, const QString &key, E v) { d.setValue(key, rawValue(v)); }
    static QJsonValue toJson(E v) { return rawValue(v); }
    static E parse(const QString &key, const QJsonValue &j) { return settingjson::choice<E>(key, j); }
};

// A playback speed: any speed is written as the shortest text that reads back as the same
// float, but only a listed speed survives a load.
struct PlaybackSpeedCodec {
    static std::optional<float> read(const UserDefaults &d, const QString &key);
    static void write(UserDefaults &d, const QString &key, float v);
    static QJsonValue toJson(float v);
    static float parse(const QString &key, const QJsonValue &j) { return float(settingjson::number(key, j)); }
};

} // namespace pelko
