/*
 * Reads assigned JSON values strictly and converts playback speeds between a float and a stored
 * number. Each reader tests the JSON type first and leaves through `wrongKind`, which throws, so
 * the conversion after the test cannot quietly yield a default. The whole-number and list readers
 * build on the single-value ones and so refuse with the same error.
 */
#include "settings/SettingCodecs.h"

#include "common/AppError.h"

#include <QCoreApplication>

#include <charconv>
#include <cmath>

namespace pelko {

namespace settingjson {

void wrongKind(const QString &key, const char *kind)
{
    throw AppError(QCoreApplication::translate("Settings", "设置“%1”需要%2。").arg(key, QString::fromUtf8(kind)), "invalid_setting");
}

void unknownValue(const QString &key, const QJsonValue &value)
{
    // Both placeholders are filled in one call, so a "%2" inside the user's value stays as typed.
    throw AppError(QCoreApplication::translate("Settings", "“%1”不是设置“%2”可用的值。").arg(value.toString(), key), "invalid_setting");
}

QString text(const QString &key, const QJsonValue &value)
{
    if (!value.isString())
        wrongKind(key, "文字");
    return value.toString();
}

bool flag(const QString &key, const QJsonValue &value)
{
    if (!value.isBool())
        wrongKind(key, "true 或 false");
    return value.toBool();
}

double number(const QString &key, const QJsonValue &value)
{
    if (!value.isDouble())
        wrongKind(key, "数字");
    return value.toDouble();
}

qint64 integer(const QString &key, const QJsonValue &value)
{
    const double n = number(key, value);
    // The bound lies just below 2^53 (about 9.007e15), so an accepted number is exact as a double
    // and fits qint64; 2.5 fails the first test.
    if (std::trunc(n) != n || std::fabs(n) > 9.0e15)
        wrongKind(key, "整数");
    return qint64(n);
}

QStringList texts(const QString &key, const QJsonValue &value)
{
    if (!value.isArray())
        wrongKind(key, "文字数组");
    QStringList list;
    // One element that is not text refuses the whole array; an empty array gives an empty list.
    for (const QJsonValue &element : value.toArray())
        list.append(text(key, element));
    return list;
}

} // namespace settingjson

namespace {

const QList<float> listedSpeeds = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f};

// The shortest text that reads back as the same float, so 1.1 is written as 1.1.
double floatForJson(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Widening 1.1f directly would give 1.10000002…; going through the text "1.1" gives the double
    // 1.1.
    return QByteArray(buffer, int(result.ptr - buffer)).toDouble();
}

} // namespace

std::optional<float> PlaybackSpeedCodec::read(const UserDefaults &d, const QString &key)
{
    const std::optional<double> speed = d.number(key);
    // The second test refuses what only rounds to a listed speed: 1.2500000001 becomes 1.25f but
    // does not widen back to itself. Listed speeds are multiples of 0.25, exact in both types.
    if (speed && listedSpeeds.contains(float(*speed)) && double(float(*speed)) == *speed)
        return float(*speed);
    return std::nullopt;
}

void PlaybackSpeedCodec::write(UserDefaults &d, const QString &key, float v) { d.setValue(key, floatForJson(v)); }

// Listing uses at most six significant digits, while `write` keeps as many as the float needs.
QJsonValue PlaybackSpeedCodec::toJson(float v) { return QString::number(v).toDouble(); }

} // namespace pelko
