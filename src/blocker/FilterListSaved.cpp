/*
 * Turns the map of saved list entries into compact JSON and back, and loads it from a folder.
 * Dates pass through two inverse helpers that count seconds from a fixed day, so encoding and
 * decoding must use the same pair. Decoding is all or nothing: one malformed entry rejects the
 * whole document, and reading then yields an empty map. Optional fields keep the difference
 * between absent and empty across a round trip.
 */
#include "blocker/FilterListSaved.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace pelko::SavedListsFile {
namespace {

const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

} // namespace

// Works in whole milliseconds and divides last, so the fraction keeps the milliseconds:
// 978307201500 ms since 1970 becomes 1.5.
double secondsSinceReferenceDate(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - referenceDate().toMSecsSinceEpoch()) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(referenceDate().toMSecsSinceEpoch() + qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

QByteArray encode(const SavedLists &saved)
{
    QJsonObject root;
    for (auto entry = saved.begin(); entry != saved.end(); ++entry) {
        QJsonObject object;
        object.insert(QStringLiteral("downloaded"), secondsSinceReferenceDate(entry->downloaded));
        // An engaged but empty list is written as [], which decodes to an empty list and not to an
        // absent one.
        if (entry->sources)
            object.insert(QStringLiteral("sources"), QJsonArray::fromStringList(*entry->sources));
        if (entry->validators) {
            QJsonObject validators;
            for (auto v = entry->validators->begin(); v != entry->validators->end(); ++v) {
                QJsonObject validator;
                if (v->etag)
                    validator.insert(QStringLiteral("etag"), *v->etag);
                if (v->lastModified)
                    validator.insert(QStringLiteral("lastModified"), *v->lastModified);
                // A URL whose reply had neither header still gets an empty object, so its key
                // survives the round trip.
                validators.insert(v.key(), validator);
            }
            object.insert(QStringLiteral("validators"), validators);
        }
        root.insert(entry.key(), object);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<SavedLists> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    SavedLists saved;
    const QJsonObject root = document.object();
    for (auto entry = root.begin(); entry != root.end(); ++entry) {
        if (!entry->isObject())
            return std::nullopt;
        const QJsonObject object = entry->toObject();
        const QJsonValue downloaded = object.value(QLatin1String("downloaded"));
        if (!downloaded.isDouble() || !std::isfinite(downloaded.toDouble()))
            return std::nullopt;
        FilterListSaved list;
        list.downloaded = dateFromReferenceSeconds(downloaded.toDouble());
        // Only a missing member leaves the field unset; a JSON null is not undefined, so it fails
        // the array test and rejects the document.
        if (const QJsonValue sources = object.value(QLatin1String("sources")); !sources.isUndefined()) {
            if (!sources.isArray())
                return std::nullopt;
            QStringList strings;
            for (const QJsonValue &source : sources.toArray()) {
                if (!source.isString())
                    return std::nullopt;
                strings << source.toString();
            }
            list.sources = strings;
        }
        if (const QJsonValue validators = object.value(QLatin1String("validators")); !validators.isUndefined()) {
            if (!validators.isObject())
                return std::nullopt;
            QMap<QString, FilterListValidator> map;
            const QJsonObject members = validators.toObject();
            for (auto v = members.begin(); v != members.end(); ++v) {
                if (!v->isObject())
                    return std::nullopt;
                const QJsonObject fields = v->toObject();
                FilterListValidator validator;
                // Each pair ties a member name to the field it fills, so both follow one rule: a
                // string is stored, a missing member leaves the field unset, anything else rejects
                // the document.
                for (const auto &[key, field] : {std::pair{QLatin1String("etag"), &validator.etag},
                                                 std::pair{QLatin1String("lastModified"), &validator.lastModified}}) {
                    const QJsonValue value = fields.value(key);
                    if (value.isString())
                        *field = value.toString();
                    else if (!value.isUndefined())
                        return std::nullopt;
                }
                map.insert(v.key(), validator);
            }
            list.validators = map;
        }
        saved.insert(entry.key(), list);
    }
    return saved;
}

SavedLists read(const QString &folder)
{
    QFile file(QDir(folder).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file.readAll()).value_or(SavedLists{});
}

} // namespace pelko::SavedListsFile
