/*
 * Turns yt-dlp's info JSON into the tracks, size, headers and expiry of a playable stream.
 * fromInfoJSON settles which format objects to look at, takes the first with video and the first
 * with only audio, and builds each through Track::fromFormat. The expiry comes from the track
 * URLs, so it is computed after both are known. toJson writes the result out, and the StreamError
 * factories supply the errors for this and the playlist code.
 */
#include "online/StreamSource.h"

#include "online/YtDlpDecodeError.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace pelko {

// Only the Http kind carries a status; the other factories pass 0.
StreamError::StreamError(Kind kind, int status, QString message, QString reason)
    : AppError(std::move(message), std::move(reason)), m_kind(kind), m_status(status)
{
}

StreamError StreamError::http(int status)
{
    return StreamError(Kind::Http, status, QStringLiteral("HTTP ") + QString::number(status), QStringLiteral("stream_http"));
}

StreamError StreamError::unreadable()
{
    return StreamError(Kind::Unreadable, 0, QCoreApplication::translate("Player", "无法读取播放地址"), QStringLiteral("stream_unreadable"));
}

StreamError StreamError::noPlayableFormat()
{
    return StreamError(Kind::NoPlayableFormat, 0, QCoreApplication::translate("Player", "没有能在线播放的格式"),
                       QStringLiteral("stream_no_format"));
}

StreamError StreamError::noIndex()
{
    return StreamError(Kind::NoIndex, 0, QCoreApplication::translate("Player", "这个视频不能分段播放"), QStringLiteral("stream_no_index"));
}

namespace {

// JSON numbers arrive as doubles: 1080.0 gives 1080, while 1080.5 or a string gives nothing. The
// range is checked before the cast, which is undefined for values that an int cannot hold.
std::optional<int> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || std::fabs(number) > 2147483647.0)
        return std::nullopt;
    return static_cast<int>(number);
}

// All or nothing: one value that is not a string rejects the whole object, and the caller turns to
// its next choice. An empty object is accepted and gives an empty map.
std::optional<QMap<QString, QString>> stringHeaders(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, QString> headers;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        headers.insert(it.key(), it.value().toString());
    }
    return headers;
}

// "none" is yt-dlp's word for a track that is absent. A format whose "vcodec" is missing or null
// is neither video here nor audio in isAudioOnly, so it is passed over by both searches.
bool hasVideoCodec(const QJsonObject &format)
{
    const QJsonValue codec = format.value(QLatin1String("vcodec"));
    return codec.isString() && codec.toString() != QLatin1String("none");
}

bool isAudioOnly(const QJsonObject &format)
{
    const QJsonValue codec = format.value(QLatin1String("vcodec"));
    return codec.isString() && codec.toString() == QLatin1String("none");
}

} // namespace

// `codecKey` names the field with the codec and also decides which bitrate field serves as the
// fallback. A missing URL or codec gives no track, a missing bitrate only leaves that field empty.
std::optional<StreamSource::Track> StreamSource::Track::fromFormat(const QJsonObject &format, const QString &codecKey)
{
    const QJsonValue url = format.value(QLatin1String("url"));
    const QJsonValue codec = format.value(codecKey);
    if (!url.isString() || !codec.isString())
        return std::nullopt;
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isEmpty())
        return std::nullopt;
    Track track{parsed, codec.toString(), std::nullopt};
    QJsonValue rate = format.value(QLatin1String("tbr"));
    // "tbr" is the total rate; without it the rate of the wanted kind is used.
    if (!rate.isDouble())
        rate = format.value(codecKey == QLatin1String("vcodec") ? QLatin1String("vbr") : QLatin1String("abr"));
    // yt-dlp gives kilobits per second: 129.5 becomes 129500 bits per second.
    if (rate.isDouble() && std::isfinite(rate.toDouble() * 1000))
        track.bitrate = static_cast<qint64>(std::trunc(rate.toDouble() * 1000));
    return track;
}

// Two choices, separated by "/": the best H.264 video plus the best m4a audio, or else a single
// file that holds both. The "?" in "<=?" also lets formats through whose height is unknown. For
// 1080 the filter reads "[vcodec^=avc1][height<=?1080][protocol=https]".
QString StreamSource::formatSelector(int maxHeight)
{
    const QString filter = QStringLiteral("[vcodec^=avc1][height<=?%1][protocol=https]").arg(maxHeight);
    return QStringLiteral("bv*") + filter + QStringLiteral("+ba[ext=m4a][protocol=https]/b") + filter
        + QStringLiteral("[acodec!=none]");
}

// `now` matters only when no track URL states an expiry.
StreamSource StreamSource::fromInfoJSON(const QByteArray &json, const QDateTime &now)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw YtDlpDecodeError(error.errorString());
    if (!document.isObject())
        throw StreamError::unreadable();
    const QJsonObject top = document.object();

    QList<QJsonObject> formats;
    const QJsonValue requested = top.value(QLatin1String("requested_formats"));
    // "requested_formats" lists the parts of a choice made of separate files. When it is missing,
    // or holds anything but objects, the top object is taken as the only format and replaces what
    // was gathered so far. An empty array does not fall back: it means that there is nothing to
    // play.
    bool requestedUsable = requested.isArray();
    if (requestedUsable) {
        for (const QJsonValue &value : requested.toArray()) {
            if (!value.isObject()) {
                requestedUsable = false;
                break;
            }
            formats.append(value.toObject());
        }
    }
    if (requestedUsable) {
        if (formats.isEmpty())
            throw StreamError::noPlayableFormat();
    } else {
        formats = {top};
    }

    // The first match is final: if its URL or codec is unusable, no later format is tried.
    const auto videoFormat = std::find_if(formats.cbegin(), formats.cend(), hasVideoCodec);
    if (videoFormat == formats.cend())
        throw StreamError::noPlayableFormat();
    const std::optional<Track> video = Track::fromFormat(*videoFormat, QStringLiteral("vcodec"));
    if (!video)
        throw StreamError::noPlayableFormat();

    StreamSource source;
    source.video = *video;
    // A single file with picture and sound has no audio-only entry, so `audio` stays empty and the
    // sound comes with the video.
    const auto audioFormat = std::find_if(formats.cbegin(), formats.cend(), isAudioOnly);
    if (audioFormat != formats.cend())
        source.audio = Track::fromFormat(*audioFormat, QStringLiteral("acodec"));
    source.width = wholeNumber(videoFormat->value(QLatin1String("width")));
    source.height = wholeNumber(videoFormat->value(QLatin1String("height")));
    // The video format's headers win over the top-level ones. The one set serves both tracks; the
    // audio format's own headers are not read.
    if (auto headers = stringHeaders(videoFormat->value(QLatin1String("http_headers"))))
        source.headers = *headers;
    else if (auto topHeaders = stringHeaders(top.value(QLatin1String("http_headers"))))
        source.headers = *topHeaders;

    QList<QUrl> urls{source.video.url};
    if (source.audio)
        urls.append(source.audio->url);
    source.expires = expiry(urls, now);
    return source;
}

// The first "expire" or "deadline" parameter decides: if its value is malformed, the result is
// empty and later parameters are not consulted.
std::optional<QDateTime> urlExpiry(const QUrl &url)
{
    const QUrlQuery query(url);
    for (const auto &[name, value] : query.queryItems(QUrl::FullyEncoded)) {
        if (name != QLatin1String("expire") && name != QLatin1String("deadline"))
            continue;
        bool ok = false;
        const double seconds = value.toDouble(&ok);
        // The bound keeps the milliseconds within 64 bits: 1e14 seconds are 1e17 milliseconds, and
        // a qint64 holds about 9.2e18.
        if (!ok || !std::isfinite(seconds) || value.trimmed() != value || std::fabs(seconds) > 1e14)
            return std::nullopt;
        // Seconds since 1970 in UTC: "expire=1700000000" becomes 1700000000000 milliseconds.
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000)), QTimeZone::utc());
    }
    return std::nullopt;
}

// The stream is usable only while all its URLs are, so the earliest time counts. URLs without one
// are ignored; if none has one, an hour from `now` is assumed.
QDateTime StreamSource::expiry(const QList<QUrl> &urls, const QDateTime &now)
{
    std::optional<QDateTime> earliest;
    for (const QUrl &url : urls) {
        if (const std::optional<QDateTime> expires = urlExpiry(url); expires && (!earliest || *expires < *earliest))
            earliest = expires;
    }
    return earliest ? *earliest : now.addSecs(3600);
}

QJsonObject StreamSource::toJson() const
{
    // Absent optional values are left out of the object and not written as null.
    const auto track = [](const Track &t) {
        QJsonObject object{{QStringLiteral("url"), t.url.toString(QUrl::FullyEncoded)}, {QStringLiteral("codec"), t.codec}};
        if (t.bitrate)
            object.insert(QStringLiteral("bitrate"), *t.bitrate);
        return object;
    };
    // ISODate has no fraction, so the expiry is written in whole seconds.
    QJsonObject object{{QStringLiteral("video"), track(video)},
                       {QStringLiteral("expires"), expires.toUTC().toString(Qt::ISODate)}};
    if (audio)
        object.insert(QStringLiteral("audio"), track(*audio));
    if (width)
        object.insert(QStringLiteral("width"), *width);
    if (height)
        object.insert(QStringLiteral("height"), *height);
    QJsonObject headerObject;
    for (auto it = headers.begin(); it != headers.end(); ++it)
        headerObject.insert(it.key(), it.value());
    // Written even when empty, unlike the optional fields above.
    object.insert(QStringLiteral("headers"), headerObject);
    return object;
}

} // namespace pelko
