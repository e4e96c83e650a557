#include "library/RecordRepair.h"

#include "common/DamagedJson.h"
#include "common/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace pelko::RecordRepair {

namespace {

// The title a film folder was named after: "<title> [<id part>]".
QString titleOfFolder(const QString &folder)
{
    static const QRegularExpression idPart(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    QString name = QFileInfo(folder).fileName();
    name.remove(idPart);
    return name.trimmed().isEmpty() ? QFileInfo(folder).fileName() : name.trimmed();
}

bool isSubtitleOrSidecar(const QString &suffix)
{
    static const QStringList sidecars{QStringLiteral("srt"), QStringLiteral("json"), QStringLiteral("ass"),
                                      QStringLiteral("vtt"), QStringLiteral("part"), QStringLiteral("tmp")};
    return sidecars.contains(suffix.toLower());
}

// The kept video: "video.<ext>", one dot, not a subtitle or a side file.
std::optional<QString> videoIn(const QStringList &names)
{
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("video.")) && name.count(QLatin1Char('.')) == 1
            && !isSubtitleOrSidecar(QFileInfo(name).suffix()))
            return name;
    }
    return std::nullopt;
}

QList<SubtitleTrack> tracksIn(const QStringList &names)
{
    static const QRegularExpression trackName(QStringLiteral("^video\\.([^.]+)(?:\\.(.+))?\\.srt$"));
    QList<SubtitleTrack> tracks;
    for (const QString &name : names) {
        const QRegularExpressionMatch match = trackName.match(name);
        if (!match.hasMatch() || match.captured(1) == QLatin1String("speakers"))
            continue;
        SubtitleTrack track;
        track.languageCode = match.captured(1);
        if (match.hasCaptured(2) && !match.captured(2).isEmpty())
            track.variant = match.captured(2);
        track.fileName = name;
        tracks << track;
    }
    // Which track was recognised from the film is lost with the record; alone, it is that one.
    if (tracks.size() == 1)
        tracks.first().isOriginal = true;
    return tracks;
}

} // namespace

std::optional<MediaItemRecord> rebuild(const QByteArray &bytes, const QString &folder)
{
    const QJsonObject readable = DamagedJson::readableMembers(bytes);
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    const bool recordReads = readable.contains(QStringLiteral("id")) || readable.contains(QStringLiteral("title"));
    if (!recordReads && !videoIn(names) && !names.contains(QStringLiteral("cover.jpg")) && tracksIn(names).isEmpty())
        return std::nullopt;

    QJsonObject object = readable;
    const QUuid id = QUuid::fromString(readable.value(QStringLiteral("id")).toString());
    if (id.isNull())
        object.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (!readable.value(QStringLiteral("title")).isString())
        object.insert(QStringLiteral("title"), titleOfFolder(folder));

    MediaItemRecord record;
    try {
        record = MediaItemRecord::fromJson(object);
    } catch (const std::exception &error) {
        // A member that reads as JSON but not as its field: only the identity is kept.
        qCWarning(lcLibrary).noquote() << "a damaged film record keeps only its identity:" << errorDetail(error);
        record = MediaItemRecord::fromJson(QJsonObject{{QStringLiteral("id"), object.value(QStringLiteral("id"))},
                                                       {QStringLiteral("title"), object.value(QStringLiteral("title"))}});
    }
    if (!record.video && !record.linkedVideo && !record.onlineVideo)
        record.video = videoIn(names);
    if (!record.cover && names.contains(QStringLiteral("cover.jpg")))
        record.cover = QStringLiteral("cover.jpg");
    if (record.subtitles.isEmpty())
        record.subtitles = tracksIn(names);
    if (!readable.contains(QStringLiteral("createdAt"))) {
        const QDateTime made = QFileInfo(folder).birthTime().isValid() ? QFileInfo(folder).birthTime()
                                                                       : QFileInfo(folder).lastModified();
        record.createdAt = QDateTime::fromSecsSinceEpoch(made.toSecsSinceEpoch(), Qt::UTC);
    }
    return record;
}

Notice notice(const QStringList &titles)
{
    const QString heading = QCoreApplication::translate("Library", "已修复损坏的影片记录");
    QStringList quoted;
    for (const QString &title : titles.mid(0, 3))
        quoted << QStringLiteral("《%1》").arg(title);
    const QString named = quoted.join(QStringLiteral("、")) + (titles.size() > 3 ? QCoreApplication::translate("Library", "等") : QString());
    return {heading,
            QCoreApplication::translate("Library", "%1 部影片（%2）的记录文件 item.json 已损坏，已根据影片文件夹中的视频、封面和字幕重建；"
                                                   "标题、播放进度等读不出的信息可能已丢失。损坏的文件另存为“item.json.damaged-…”，"
                                                   "在各自的影片文件夹中。")
                .arg(titles.size())
                .arg(named)};
}

} // namespace pelko::RecordRepair
