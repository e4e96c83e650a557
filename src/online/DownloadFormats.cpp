/*
 * Turns a download quality into yt-dlp arguments: "-f" picks the streams, "-S" ranks them and
 * "--merge-output-format" sets the container. The short formatArguments() supplies the codec list
 * and calls the long one, which builds the arguments from its parameters alone. Only the best
 * quality with merging uses the codecs this machine decodes.
 */
#include "online/DownloadFormats.h"

#include "model/MediaSource.h"
#include "platform/VaapiDecodeProbe.h"

#include <QCoreApplication>

namespace pelko::DownloadFormats {

QString title(DownloadQuality quality)
{
    switch (quality) {
    case DownloadQuality::Compatible1080: return QStringLiteral("1080p");
    case DownloadQuality::Compatible720: return QStringLiteral("720p");
    case DownloadQuality::Best: return QCoreApplication::translate("Downloads", "最高画质");
    case DownloadQuality::AudioOnly: return QCoreApplication::translate("Downloads", "仅音频");
    }
    return {};
}

const QStringList &hardwareDecodableCodecs()
{
    // The initialiser runs on the first call only, so VA-API is probed once and the reference
    // stays valid for later callers.
    static const QStringList codecs = [] {
        QStringList list{QStringLiteral("avc1"), QStringLiteral("hvc1"), QStringLiteral("hev1"), QStringLiteral("dvh1")};
        const platform::VaapiDecodeSupport support = platform::probeVaapiDecode();
        if (support.vp9)
            list << QStringLiteral("vp09");
        if (support.av1)
            list << QStringLiteral("av01");
        return list;
    }();
    return codecs;
}

QString bestSelector(const QStringList &codecs)
{
    // The codecs "avc1" and "vp09" give [vcodec~='^(avc1|vp09)'], a match on the start of the
    // codec name.
    const QString filter = QStringLiteral("[vcodec~='^(") + codecs.join(QLatin1Char('|')) + QStringLiteral(")']");
    // yt-dlp tries the alternatives from left to right: separate streams with a preferred codec, a
    // combined file with one, then the same two without the filter. A video in other codecs is
    // therefore still downloaded.
    return QStringLiteral("bv*") + filter + QStringLiteral("+ba/b") + filter + QStringLiteral("/bv*+ba/b");
}

QStringList formatArguments(bool canMerge, DownloadQuality quality)
{
    // The other choices ignore the list, so they pass an empty one and do not trigger the probe.
    if (canMerge && quality == DownloadQuality::Best)
        return formatArguments(canMerge, quality, hardwareDecodableCodecs());
    return formatArguments(canMerge, quality, {});
}

QStringList formatArguments(bool canMerge, DownloadQuality quality, const QStringList &codecs)
{
    if (quality == DownloadQuality::AudioOnly) {
        if (!canMerge)
            return {QStringLiteral("-f"), QStringLiteral("ba[ext=m4a]/ba")};
        return {QStringLiteral("-f"), QStringLiteral("ba[ext=m4a]/ba"), QStringLiteral("-x"),
                QStringLiteral("--audio-format"), QStringLiteral("m4a")};
    }
    // Without merging, video and audio must come in one file, so the quality no longer matters;
    // mp4 is preferred.
    if (!canMerge)
        return {QStringLiteral("-f"), QStringLiteral("b[ext=mp4]/b")};
    const QString merge = QStringLiteral("--merge-output-format");
    switch (quality) {
    case DownloadQuality::Compatible1080:
        // "-S" ranks and does not exclude, so a video without H.264 or 1080p still downloads. The
        // codec stands before the resolution here, while the best quality ranks resolution first.
        return {QStringLiteral("-f"), QStringLiteral("bv*+ba/b"), QStringLiteral("-S"),
                QStringLiteral("vcodec:h264,res:1080,acodec:m4a"), merge, QStringLiteral("mp4")};
    case DownloadQuality::Compatible720:
        return {QStringLiteral("-f"), QStringLiteral("bv*+ba/b"), QStringLiteral("-S"),
                QStringLiteral("vcodec:h264,res:720,acodec:m4a"), merge, QStringLiteral("mp4")};
    case DownloadQuality::Best:
    case DownloadQuality::AudioOnly:
        break;
    }
    return {QStringLiteral("-f"), bestSelector(codecs), QStringLiteral("-S"),
            QStringLiteral("res,fps,vcodec:h264,acodec:m4a"), merge, QStringLiteral("mp4")};
}

bool supportsOnlinePlayback(const std::optional<QString> &link)
{
    const MediaSource source = MediaSources::detect(link);
    return source == MediaSource::YouTube || source == MediaSource::Bilibili;
}

} // namespace pelko::DownloadFormats
