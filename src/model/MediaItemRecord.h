#pragma once

#include "model/Clip.h"
#include "model/ClipSuggestion.h"
#include "model/MediaSource.h"
#include "model/SubtitleTrack.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pelko {

// The stored form of one film: "item.json" in its folder, and the "record" of the sharing
// protocol's library listing. A plain value, safe to hand to another thread.
struct MediaItemRecord {
    QUuid id;
    QString title;
    std::optional<QString> sourceURL;
    std::optional<QString> uploader;
    double duration = 0;
    std::optional<QString> video;
    std::optional<QString> linkedVideo;
    std::optional<QByteArray> linkedVideoBookmark;
    std::optional<QString> onlineVideo;
    std::optional<OnlineIssue> onlineIssue;
    std::optional<QString> cover;
    std::optional<QString> remoteCover;
    QList<SubtitleTrack> subtitles;
    QList<Clip> clips;
    std::optional<QList<ClipSuggestion>> suggestions;
    double playbackPosition = 0;
    std::optional<QDateTime> lastPlayedAt;
    QDateTime createdAt;

    bool operator==(const MediaItemRecord &) const = default;

    static QString fileName() { return QStringLiteral("item.json"); }

    // Absent fields are left out; "subtitles" and "clips" always written. Throws
    // RecordJsonError when a number anywhere in the record is not finite.
    QJsonObject toJson() const;
    // Throws RecordJsonError for a missing or malformed id or title and any malformed field but
    // "onlineIssue" and "suggestions", which read as absent instead. A missing "createdAt"
    // reads as now (whole seconds).
    static MediaItemRecord fromJson(const QJsonObject &object);

    // The encoded file content and its reading, with the record JSON settings.
    QByteArray encode() const;
    static MediaItemRecord decode(const QByteArray &bytes);
};

size_t qHash(const MediaItemRecord &record, size_t seed = 0);

} // namespace pelko
