#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// One online video as yt-dlp's info JSON describes it.
struct VideoMetadata {
    QString id;  // a fresh upper-case UUID when the JSON has none
    std::optional<QString> extractorKey;
    QString title; // "未命名视频" (table "Downloads") when absent
    std::optional<QString> uploader; // "uploader", else "channel"
    std::optional<double> duration;
    std::optional<QString> thumbnail;
    std::optional<QString> webpageURL;
    std::optional<QString> language;
    QStringList subtitleKeys; // keys of "subtitles", sorted; empty when it has another shape

    bool operator==(const VideoMetadata &) const = default;

    // Throws YtDlpDecodeError for text that is not a JSON object or a listed key of the wrong
    // type; absent and null keys take their defaults.
    static VideoMetadata decode(const QByteArray &json);

    QJsonObject toJson() const;
};

} // namespace pelko
