#pragma once

#include "model/MediaItemRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace pelko {

// The service type and TXT keys of the sharing service's announcement.
namespace SyncService {
inline constexpr const char *type = "_pelko-sync._tcp";
inline constexpr const char *versionKey = "v";
inline constexpr const char *macKey = "mac";
inline constexpr const char *libraryKey = "lib";
inline constexpr const char *nameKey = "n";
} // namespace SyncService

// Whether a video is fetched to keep or to play; carried in the "X-Pelko-Use" header.
enum class SyncVideoUse { Download, Stream };

namespace SyncVideoUses {
inline constexpr const char *header = "X-Pelko-Use";
QString text(SyncVideoUse use);
// "download" or "stream" exactly; anything else is none.
std::optional<SyncVideoUse> fromText(const QString &text);
} // namespace SyncVideoUses

struct SyncFile {
    QString name;
    qint64 size = 0;
    QString etag;
    bool operator==(const SyncFile &) const = default;
};

struct SyncVideo {
    enum class Kind { Video, Audio, Online };
    qint64 size = 0;
    Kind kind = Kind::Video;
    QString etag;
    bool operator==(const SyncVideo &) const = default;
};

struct ItemSummary {
    MediaItemRecord record;
    QString etag;
    QList<SyncFile> files;
    std::optional<SyncVideo> video;
    QUuid id() const { return record.id; }
    bool operator==(const ItemSummary &) const = default;
};

struct LibraryIndex {
    QUuid id;
    QString name;
    QString revision;
    QList<ItemSummary> items;
    bool operator==(const LibraryIndex &) const = default;
};

struct PlaybackUpdate {
    double position = 0;
    QDateTime playedAt;
    bool operator==(const PlaybackUpdate &) const = default;
};

// The JSON forms: keys are the field names, UUIDs upper case, sizes integers, dates whole
// seconds in UTC, an absent video left out. Readers throw RecordJsonError for a missing key, a
// wrong kind of value, an identifier that is no UUID, a date of another form or an unknown kind;
// unknown keys are ignored and a null video reads as absent.
namespace SyncJson {
QJsonObject toJson(const SyncFile &file);
QJsonObject toJson(const SyncVideo &video);
QJsonObject toJson(const ItemSummary &item);
QJsonObject toJson(const LibraryIndex &index);
QJsonObject toJson(const PlaybackUpdate &update);
SyncFile syncFile(const QJsonObject &object);
SyncVideo syncVideo(const QJsonObject &object);
ItemSummary itemSummary(const QJsonObject &object);
LibraryIndex libraryIndex(const QJsonObject &object);
PlaybackUpdate playbackUpdate(const QJsonObject &object);
QString kindText(SyncVideo::Kind kind);
} // namespace SyncJson

// The request paths of the sharing protocol.
namespace SyncPath {
inline constexpr const char *library = "/v1/library";
// "/v1/items/" + the identifier in upper case + suffix ("/cover").
QString itemPath(const QUuid &id, const QString &suffix);
QString cover(const QUuid &id);
QString video(const QUuid &id);
QString playback(const QUuid &id);
// The file name as one path segment: everything but letters, digits and -._~!$&'()*+,;=:@
// percent-encoded from its UTF-8 bytes, so "/" is %2F and " " is %20.
QString file(const QUuid &id, const QString &fileName);

// The percent-decoded components of a request target: the query dropped, empty pieces
// dropped, a piece that does not decode kept as sent. Validates nothing.
QStringList components(const QString &target);
// The components a service may act on: none when any decoded component is ".", "..", or holds
// "/" or NUL (a file name inside a film's folder must stay inside it).
std::optional<QStringList> safeComponents(const QString &target);
} // namespace SyncPath

namespace SyncPairPath {
inline constexpr const char *pair = "/v1/pair";
QString pairing(const QUuid &pairingID);
} // namespace SyncPairPath

} // namespace pelko
