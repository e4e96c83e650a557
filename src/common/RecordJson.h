#pragma once

#include "common/AppError.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

namespace pelko {

// The JSON settings of the library's stored records ("item.json", "library.json",
// "video.speakers.json", the paired phones): pretty-printed, keys sorted, slashes unescaped,
// upper-case UUIDs, whole-second UTC dates ending in "Z". A number that is not finite cannot
// be written. Reading accepts any layout, either UUID case and a "Z" or numeric offset.
class RecordJsonError : public AppError {
public:
    using AppError::AppError;
};

namespace RecordJson {

// Pretty-printed with two-space indents and " : " between key and value, ending in no newline.
// Throws RecordJsonError for a non-finite number anywhere in the value.
QByteArray encode(const QJsonValue &value);
// The same rules, on one line (for piping and for keys).
QByteArray encodeCompact(const QJsonValue &value);

// Appends `text` as a JSON string with slashes unescaped: the one string escaping of every
// JSON writer of ours.
void writeString(QByteArray &out, const QString &text);

// Parses JSON text; throws RecordJsonError for text that is not JSON.
QJsonValue decode(const QByteArray &text);
QJsonObject decodeObject(const QByteArray &text);

QString formatDate(const QDateTime &date);
// Strict: "YYYY-MM-DDTHH:MM:SS" then "Z" or "±HH:MM"; no fractions.
std::optional<QDateTime> parseDate(const QString &text);

QString formatUuid(const QUuid &uuid);
std::optional<QUuid> parseUuid(const QString &text);

// A number as the encoder writes it: integral values without a fraction, others shortest
// round-trip; never locale-dependent. Throws for a non-finite value.
QByteArray formatNumber(double value);

} // namespace RecordJson

// Reads the typed members of one record object; every accessor throws RecordJsonError naming
// the key when a required member is missing or a member has the wrong type.
class RecordReader {
public:
    explicit RecordReader(QJsonObject object, QString context = {});

    const QJsonObject &object() const { return m_object; }
    bool has(const QString &key) const;

    QString string(const QString &key) const;
    std::optional<QString> optionalString(const QString &key) const;
    double number(const QString &key) const;
    std::optional<double> optionalNumber(const QString &key) const;
    qint64 integer(const QString &key) const;
    std::optional<qint64> optionalInteger(const QString &key) const;
    bool boolean(const QString &key) const;
    std::optional<bool> optionalBoolean(const QString &key) const;
    QDateTime date(const QString &key) const;
    std::optional<QDateTime> optionalDate(const QString &key) const;
    QUuid uuid(const QString &key) const;
    std::optional<QUuid> optionalUuid(const QString &key) const;
    QJsonArray array(const QString &key) const;
    std::optional<QJsonArray> optionalArray(const QString &key) const;
    QJsonObject subobject(const QString &key) const;
    std::optional<QJsonObject> optionalSubobject(const QString &key) const;
    QByteArray data(const QString &key) const;
    std::optional<QByteArray> optionalData(const QString &key) const;

    [[noreturn]] void fail(const QString &key, const char *problem) const;

private:
    QJsonValue present(const QString &key) const;
    QJsonObject m_object;
    QString m_context;
};

} // namespace pelko
