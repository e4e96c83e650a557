/*
 * Writes JSON values as text with a fixed layout, reads them back, and gives typed access to the
 * members of a record. Encoding goes through one recursive writer whose sorted keys and fixed
 * number forms make equal values give equal bytes. Dates and UUIDs have one written form each,
 * while their parsers accept a few more and answer anything else with no value. RecordReader
 * builds on those parsers: a required read throws RecordJsonError naming the member, and an
 * optional read gives nothing when the member is absent or null.
 */
#include "common/RecordJson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace pelko {
namespace RecordJson {
namespace {


// Tells integers from doubles, which QJsonValue reports as the same type. Without this,
// 9007199254740993 would pass through a double and be written as 9007199254740992.
bool isIntegerValue(const QJsonValue &value)
{
    // Qt keeps integers that were parsed or built as integers; they are written exactly.
    return value.toVariant().typeId() == QMetaType::LongLong;
}

// Appends one value to the buffer and calls itself for nested ones. The depth is that of the
// value's own brackets: members are indented one level deeper and the closing bracket returns to
// it.
void write(QByteArray &out, const QJsonValue &value, int depth, bool pretty)
{
    const auto indent = [&](int level) {
        if (pretty) {
            out += '\n';
            out += QByteArray(level * 2, ' ');
        }
    };
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        if (isIntegerValue(value))
            out += QByteArray::number(value.toInteger());
        else
            out += formatNumber(value.toDouble());
        break;
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ',';
            indent(depth + 1);
            write(out, array.at(i), depth + 1, pretty);
        }
        // An empty array gets no line break, so it stays "[]" in the pretty form too; empty
        // objects do the same.
        if (!array.isEmpty())
            indent(depth);
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        // The order of keys in the file depends only on the keys, so saving an unchanged record
        // gives the same text.
        std::sort(keys.begin(), keys.end());
        out += '{';
        bool first = true;
        for (const QString &key : keys) {
            if (!first)
                out += ',';
            first = false;
            indent(depth + 1);
            writeString(out, key);
            out += pretty ? " : " : ":";
            write(out, object.value(key), depth + 1, pretty);
        }
        if (!keys.isEmpty())
            indent(depth);
        out += '}';
        break;
    }
    }
}

} // namespace

void writeString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (char ch : utf8) {
        // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
        // negative, fall below 0x20 and be escaped. As unsigned they are copied as they are.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

QByteArray formatNumber(double value)
{
    // JSON has no form for infinity or NaN, so the whole encoding fails here rather than writing
    // text that could not be read back.
    if (!std::isfinite(value))
        throw RecordJsonError(QStringLiteral("记录中含有无效的数字，无法保存"), QStringLiteral("encode"),
                              QStringLiteral("non-finite number"));
    // Negative zero compares equal to zero and is written without its sign.
    if (value == 0)
        return "0";
    // Whole numbers below 2^53 are written as plain integers, so 3.0 becomes "3" and large ones
    // get no exponent. Others use the fewest digits that read back as the same double.
    if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0)
        return QByteArray::number(static_cast<qint64>(value));
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray encode(const QJsonValue &value)
{
    QByteArray out;
    write(out, value, 0, true);
    return out;
}

QByteArray encodeCompact(const QJsonValue &value)
{
    QByteArray out;
    write(out, value, 0, false);
    return out;
}

QJsonValue decode(const QByteArray &text)
{
    QJsonParseError error{};
    // Wrap so that top-level scalars parse too.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    // The size check belongs to the wrapping: empty text would parse as an empty array and "1,2"
    // as two elements, and both are refused.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw RecordJsonError(QStringLiteral("文件内容不是有效的 JSON"), QStringLiteral("decode"),
                              error.errorString());
    return document.array().at(0);
}

QJsonObject decodeObject(const QByteArray &text)
{
    const QJsonValue value = decode(text);
    if (!value.isObject())
        throw RecordJsonError(QStringLiteral("文件内容不是有效的 JSON 对象"), QStringLiteral("decode"));
    return value.toObject();
}

QString formatDate(const QDateTime &date)
{
    // The time is converted to UTC before formatting, so 10:00:00 at +08:00 is written as
    // 02:00:00Z. Fractions of a second are dropped.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

// Accepts Z or a numeric offset, with or without its colon, but no fractions of a second. The
// result is in UTC whatever offset was written.
std::optional<QDateTime> parseDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|([+-])(\d{2}):?(\d{2}))$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern checks only digits; this refuses month 13, hour 24 or second 60.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (match.captured(7) != QLatin1String("Z")) {
        const int hours = match.captured(9).toInt();
        const int minutes = match.captured(10).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // Seconds east of UTC: "-05:30" gives 5 * 3600 + 30 * 60 = 19800, negated to -19800.
        offset = (hours * 3600 + minutes * 60) * (match.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    QDateTime result(day, time, QTimeZone(offset));
    // QTimeZone takes a narrower range of offsets than the check above allows; one beyond it, such
    // as +23:00, makes the date invalid and ends here.
    if (!result.isValid())
        return std::nullopt;
    return result.toUTC();
}

QString formatUuid(const QUuid &uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QUuid> parseUuid(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // The form is checked first because QUuid::fromString answers malformed text with a null UUID
    // instead of a failure.
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

} // namespace RecordJson

RecordReader::RecordReader(QJsonObject object, QString context)
    : m_object(std::move(object)), m_context(std::move(context))
{
}

// A JSON null counts as absent: required reads then report it as missing, and optional ones give
// nothing.
bool RecordReader::has(const QString &key) const
{
    return m_object.contains(key) && !m_object.value(key).isNull();
}

// Must always throw: the readers carry on after calling it as if the check had passed, and some
// dereference an empty optional next. With context "clip" and key "start" the detail reads
// "clip.start: missing".
void RecordReader::fail(const QString &key, const char *problem) const
{
    throw RecordJsonError(QStringLiteral("记录格式不正确"), QStringLiteral("decode"),
                          QStringLiteral("%1%2: %3").arg(m_context.isEmpty() ? QString() : m_context + QLatin1Char('.'),
                                                         key, QLatin1String(problem)));
}

QJsonValue RecordReader::present(const QString &key) const
{
    if (!has(key))
        fail(key, "missing");
    return m_object.value(key);
}

QString RecordReader::string(const QString &key) const
{
    const QJsonValue value = present(key);
    if (!value.isString())
        fail(key, "not a string");
    return value.toString();
}

// Like the other optional reads, this forgives only absence. A member that is present with the
// wrong type still throws, through the required read it calls.
std::optional<QString> RecordReader::optionalString(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return string(key);
}

double RecordReader::number(const QString &key) const
{
    const QJsonValue value = present(key);
    if (!value.isDouble())
        fail(key, "not a number");
    return value.toDouble();
}

std::optional<double> RecordReader::optionalNumber(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return number(key);
}

// Accepts any number without a fraction, so a stored 3.0 reads as 3 while 3.5 fails. Magnitudes
// above 2^53 are refused, since a double no longer holds every integer there.
qint64 RecordReader::integer(const QString &key) const
{
    const double value = number(key);
    if (std::trunc(value) != value || std::fabs(value) > 9007199254740992.0)
        fail(key, "not an integer");
    // Read again from the object, because a value stored as an integer is returned exactly and not
    // by way of the double.
    return m_object.value(key).toInteger(qint64(value));
}

std::optional<qint64> RecordReader::optionalInteger(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return integer(key);
}

bool RecordReader::boolean(const QString &key) const
{
    const QJsonValue value = present(key);
    if (!value.isBool())
        fail(key, "not a boolean");
    return value.toBool();
}

std::optional<bool> RecordReader::optionalBoolean(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return boolean(key);
}

QDateTime RecordReader::date(const QString &key) const
{
    const auto parsed = RecordJson::parseDate(string(key));
    if (!parsed)
        fail(key, "not an ISO 8601 date");
    return *parsed;
}

std::optional<QDateTime> RecordReader::optionalDate(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return date(key);
}

QUuid RecordReader::uuid(const QString &key) const
{
    const auto parsed = RecordJson::parseUuid(string(key));
    if (!parsed)
        fail(key, "not a UUID");
    return *parsed;
}

std::optional<QUuid> RecordReader::optionalUuid(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return uuid(key);
}

QJsonArray RecordReader::array(const QString &key) const
{
    const QJsonValue value = present(key);
    if (!value.isArray())
        fail(key, "not an array");
    return value.toArray();
}

std::optional<QJsonArray> RecordReader::optionalArray(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return array(key);
}

// The object comes back without this reader's context; a reader made on it needs its own for
// failures to name where they happened.
QJsonObject RecordReader::subobject(const QString &key) const
{
    const QJsonValue value = present(key);
    if (!value.isObject())
        fail(key, "not an object");
    return value.toObject();
}

std::optional<QJsonObject> RecordReader::optionalSubobject(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return subobject(key);
}

QByteArray RecordReader::data(const QString &key) const
{
    // By default Qt skips characters that are not Base64; the abort option makes damaged text fail
    // instead of decoding to other bytes.
    auto decoded = QByteArray::fromBase64Encoding(string(key).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        fail(key, "not Base64");
    return *decoded;
}

std::optional<QByteArray> RecordReader::optionalData(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return data(key);
}

} // namespace pelko
