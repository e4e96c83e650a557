#pragma once

#include "model/SubtitleLanguage.h"
#include "model/SubtitleSource.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pelko {

// One subtitle file of a film and what is known about it; stored in "item.json" under
// "subtitles". A plain value: nothing here touches the disk.
struct SubtitleTrack {
    QString languageCode;
    std::optional<QString> variant;
    bool isOriginal = false;
    QString fileName;
    qint64 lineCount = 0;
    std::optional<SubtitleOrigin> origin;
    std::optional<SubtitleSource> source;
    std::optional<bool> needsUpdate;
    std::optional<qint64> speakerCount;
    // A translation the service left some lines of untranslated: how many kept their source text.
    std::optional<qint64> untranslatedLines;
    std::optional<QDateTime> updatedAt;

    bool operator==(const SubtitleTrack &) const = default;

    // The language code, or code "#" variant.
    QString id() const { return makeID(languageCode, variant); }
    SubtitleLanguage language() const;
    // The language's name, then " · " and the source model (or the variant) for a variant.
    QString displayName() const;
    // What tells a variant apart in its name: the model that made it, else the variant; none
    // without a variant. displayName is the language's name and this, joined by " · ".
    std::optional<QString> variantDetail() const;
    QString shortDisplayName() const;
    SubtitleOrigin effectiveOrigin() const;
    // Looked up in the "Subtitles" table: "原声 · 语音识别", "AI 翻译", "原声 · 视频自带", "视频自带".
    QString originLabel() const;

    static QString originalID() { return QStringLiteral("original"); }
    static QString makeID(const QString &languageCode, const std::optional<QString> &variant);
    // "video.<code>.srt" or "video.<code>.<variant>.srt"; inputs used exactly as given.
    static QString makeFileName(const QString &languageCode, const std::optional<QString> &variant);
    // provider "-" model, lower-cased, every character outside [a-z0-9.-] replaced by "-".
    static QString makeVariant(const QString &provider, const QString &model);

    // Writing rules of "item.json"; throws RecordJsonError for a bad track when reading.
    QJsonObject toJson() const;
    static SubtitleTrack fromJson(const QJsonObject &object);
};

size_t qHash(const SubtitleTrack &track, size_t seed = 0);

} // namespace pelko
