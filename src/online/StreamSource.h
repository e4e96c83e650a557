#pragma once

#include "common/AppError.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

namespace pelko {

// The failures of online playback.
class StreamError : public AppError {
public:
    enum class Kind { Http, Unreadable, NoPlayableFormat, NoIndex };

    static StreamError http(int status);
    static StreamError unreadable();
    static StreamError noPlayableFormat();
    static StreamError noIndex();

    Kind kind() const { return m_kind; }
    int httpStatus() const { return m_status; }

private:
    StreamError(Kind kind, int status, QString message, QString reason);
    Kind m_kind;
    int m_status = 0;
};

// The tracks, picture size, request headers and link lifetime of one online video, as
// yt-dlp resolved them for playback.
struct StreamSource {
    struct Track {
        QUrl url;
        QString codec; // as yt-dlp reports it ("avc1.64001F", "mp4a.40.2")
        std::optional<qint64> bitrate; // bits per second

        bool operator==(const Track &) const = default;

        // Needs a string "url" that parses and a string codec member ("vcodec" or "acodec").
        static std::optional<Track> fromFormat(const QJsonObject &format, const QString &codecKey);
    };

    Track video;
    std::optional<Track> audio; // absent when the video file carries its sound
    std::optional<int> width;
    std::optional<int> height;
    QMap<QString, QString> headers;
    QDateTime expires;

    // H.264 over plain HTTPS at most `maxHeight` high, with M4A audio, else one file with sound.
    static QString formatSelector(int maxHeight);

    // Throws StreamError (Unreadable, NoPlayableFormat) or YtDlpDecodeError for text that is
    // not JSON.
    static StreamSource fromInfoJSON(const QByteArray &json, const QDateTime &now);

    // The earliest "expire"/"deadline" query time of the URLs, else now + one hour.
    static QDateTime expiry(const QList<QUrl> &urls, const QDateTime &now);

    QJsonObject toJson() const;
};

// The moment named by the first "expire" or "deadline" query item of `url`; a value that is
// not a finite number gives none.
std::optional<QDateTime> urlExpiry(const QUrl &url);

} // namespace pelko
