/*
 * Creates the library's manifest and converts it to and from JSON. The subtitle style is optional
 * throughout: decode leaves it unset when the key is absent, setStyle unsets it for the default,
 * and encode then omits the key. write encodes the current value and replaces the file as a whole.
 */
#include "library/LibraryManifest.h"

#include "library/LibraryFiles.h"
#include "common/RecordJson.h"

#include <QJsonObject>

namespace pelko {

LibraryManifest LibraryManifest::fresh()
{
    LibraryManifest manifest;
    manifest.id = QUuid::createUuid();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Cuts the time to whole seconds: 12:00:05.678 becomes 12:00:05.000.
    manifest.createdAt = now.addMSecs(-now.time().msec());
    return manifest;
}

LibraryManifest LibraryManifest::decode(const QByteArray &bytes)
{
    const RecordReader reader(RecordJson::decodeObject(bytes), fileName());
    LibraryManifest manifest;
    // Taken as read and not compared with currentFormat here.
    manifest.format = reader.integer(QStringLiteral("format"));
    manifest.id = reader.uuid(QStringLiteral("id"));
    manifest.createdAt = reader.date(QStringLiteral("createdAt"));
    if (reader.has(QStringLiteral("subtitleStyle")))
        manifest.subtitleStyle = SubtitleStyle::fromJson(reader.object().value(QStringLiteral("subtitleStyle")));
    return manifest;
}

QByteArray LibraryManifest::encode() const
{
    QJsonObject object{{QStringLiteral("format"), format},
                       {QStringLiteral("id"), RecordJson::formatUuid(id)},
                       {QStringLiteral("createdAt"), RecordJson::formatDate(createdAt)}};
    if (subtitleStyle)
        object.insert(QStringLiteral("subtitleStyle"), subtitleStyle->toJson());
    return RecordJson::encode(object);
}

void LibraryManifest::setStyle(const SubtitleStyle &style)
{
    // A library left unset follows the default style, even if that default later changes.
    if (style == SubtitleStyle{})
        subtitleStyle.reset();
    else
        subtitleStyle = style;
}

void LibraryManifest::write(const QString &folder) const
{
    // Encoding finishes before the file is touched, so a failure there leaves the old manifest
    // intact.
    LibraryFiles::writeAtomically(folder + QLatin1Char('/') + fileName(), encode());
}

} // namespace pelko
