/*
 * Builds the HLS text for a stream whose tracks are remote MP4 files. write() runs one
 * fetchMediaPlaylist per track; each requests the start of its file, has SegmentIndex::parse read
 * it and passes the result to mediaPlaylist. When both are done, masterPlaylist ties them together
 * by relative names. Those names must equal the keys that write() puts into the set.
 */
#include "online/StreamPlaylists.h"

#include "async/TaskGroup.h"
#include "platform/BoundedReplyBody.h"
#include "process/UncachedNetwork.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QStringList>

#include <cmath>
#include <memory>

namespace pelko::StreamPlaylists {

// The text goes inside a quoted attribute and onto a line of its own: a quote would end the
// attribute early, and a line break would start a new playlist line.
QString playlistURL(const QUrl &url)
{
    const QString text = QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
    if (!url.isValid() || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        throw StreamError::unreadable();
    return text;
}

QString mediaPlaylist(const QUrl &trackURL, const SegmentIndex &index)
{
    const QString url = playlistURL(trackURL);
    double longest = 0;
    for (const SegmentIndex::Segment &segment : index.segments)
        longest = std::max(longest, segment.duration);
    // The target duration is a whole number that no segment may exceed: 4.2 and 5.005 seconds give
    // 6.
    const qint64 target = index.segments.isEmpty() ? 1 : qint64(std::ceil(longest));

    QStringList lines{QStringLiteral("#EXTM3U"), QStringLiteral("#EXT-X-VERSION:7"),
                      QStringLiteral("#EXT-X-PLAYLIST-TYPE:VOD"), QStringLiteral("#EXT-X-INDEPENDENT-SEGMENTS"),
                      QStringLiteral("#EXT-X-TARGETDURATION:%1").arg(target),
                      QStringLiteral("#EXT-X-MAP:URI=\"%1\",BYTERANGE=\"%2@0\"").arg(url).arg(index.initLength)};
    // The segments share one URL and differ in their byte range: 500 bytes from offset 1000 are
    // written as "500@1000".
    for (const SegmentIndex::Segment &segment : index.segments) {
        // "%.3f" with a point whatever the locale: QString::number never localises.
        lines << QStringLiteral("#EXTINF:%1,").arg(QString::number(segment.duration, 'f', 3))
              << QStringLiteral("#EXT-X-BYTERANGE:%1@%2").arg(segment.length).arg(segment.offset) << url;
    }
    lines << QStringLiteral("#EXT-X-ENDLIST");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString masterPlaylist(const StreamSource &source)
{
    QStringList lines{QStringLiteral("#EXTM3U"), QStringLiteral("#EXT-X-VERSION:7"),
                      QStringLiteral("#EXT-X-INDEPENDENT-SEGMENTS")};
    // The bandwidth covers both tracks: an unknown video rate with 128000 for the audio gives
    // 4000000 + 128000 = 4128000. An unknown audio rate adds nothing.
    qint64 bandwidth = source.video.bitrate.value_or(defaultVideoBandwidth);
    QStringList codecs{source.video.codec};
    if (source.audio) {
        lines << QStringLiteral(
            "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"sound\",NAME=\"sound\",DEFAULT=YES,AUTOSELECT=YES,URI=\"audio.m3u8\"");
        bandwidth += source.audio->bitrate.value_or(0);
        codecs << source.audio->codec;
    }
    QString stream = QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=%1").arg(bandwidth);
    // Must equal the GROUP-ID above, which is how the player links the video to its sound.
    if (source.audio)
        stream += QStringLiteral(",AUDIO=\"sound\"");
    const QString codecList = codecs.join(QLatin1Char(','));
    // Codec names come from the source's data and end up inside quotes, so they obey the same rule
    // as URLs.
    if (codecList.contains(QLatin1Char('"')) || codecList.contains(QLatin1Char('\n')) || codecList.contains(QLatin1Char('\r')))
        throw StreamError::unreadable();
    stream += QStringLiteral(",CODECS=\"%1\"").arg(codecList);
    if (source.width && source.height)
        stream += QStringLiteral(",RESOLUTION=%1x%2").arg(*source.width).arg(*source.height);
    lines << stream << QStringLiteral("video.m3u8");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The arguments are taken by value because the coroutine still uses them after its first
// suspension, when references into the caller could be gone.
Task<QString> fetchMediaPlaylist(StreamSource::Track track, QMap<QString, QString> headers, CancelToken token)
{
    token.throwIfCancelled();
    QNetworkRequest request(track.url);
    request.setTransferTimeout(20000);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    // Set last, so that it replaces a range among the source's headers.
    request.setRawHeader("Range", QByteArrayLiteral("bytes=0-") + QByteArray::number(indexRequestBytes - 1));
    // Neither read from a cache nor stored in one.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply *reply = uncachedNetworkAccess().get(request);
    // Releases the reply on every way out, exceptions included. deleteLater leaves the deletion to
    // the event loop, since this code may be resumed from one of the reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    // A server that ignores the range sends the whole file: its start is all the index needs.
    const std::shared_ptr<BoundedReplyBody> body =
        BoundedReplyBody::follow(reply, indexRequestBytes, BoundedReplyBody::PastTheSize::KeepTheStart);
    {
        // Queued, so that the abort runs from the reply's event loop and not inside the call that
        // cancels. The registration lives only as long as the wait.
        CancelRegistration registration = token.onCancel([reply] {
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        });
        if (!reply->isFinished())
            co_await reply;
    }
    // Comes before the checks below, because an aborted reply also reports an error and a
    // cancellation would look like a network failure.
    token.throwIfCancelled();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked before the reply's error, which Qt also sets for statuses such as 403: this way the
    // caller gets the status code.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        throw StreamError::http(status.toInt());
    // A body cut at the limit may leave an error on the reply although the wanted bytes have
    // arrived.
    if (reply->error() != QNetworkReply::NoError && !body->isCut())
        throw AppError(QCoreApplication::translate("Player", "网络连接失败：%1").arg(reply->errorString()),
                       QStringLiteral("network"), reply->errorString());
    co_return mediaPlaylist(track.url, SegmentIndex::parse(body->take(reply)));
}

Task<PlaylistSet> write(StreamSource source, CancelToken token)
{
    // Shared between this coroutine and the tasks, and read only after the group has finished.
    auto video = std::make_shared<QString>();
    auto audio = std::make_shared<QString>();
    TaskGroup group(2, token);
    group.add([source, video](CancelToken child) -> Task<> {
        *video = co_await fetchMediaPlaylist(source.video, source.headers, child);
    });
    if (source.audio) {
        group.add([source, audio](CancelToken child) -> Task<> {
            *audio = co_await fetchMediaPlaylist(*source.audio, source.headers, child);
        });
    }
    // A failure leaves the function here, so a caller gets a complete set or none.
    co_await group.run();

    PlaylistSet set;
    set.insert(QStringLiteral("video.m3u8"), *video);
    if (source.audio)
        set.insert(QStringLiteral("audio.m3u8"), *audio);
    set.insert(QStringLiteral("master.m3u8"), masterPlaylist(source));
    co_return set;
}

} // namespace pelko::StreamPlaylists
