/*
 * Rebuilds a film record from what still reads in its damaged bytes and from the names of the
 * files in its folder. rebuild() settles an id and a title first, has salvaged() keep the members
 * that pass a trial decoding, and then fills the gaps from one folder listing, so the record's own
 * values come before the folder's. The notice functions work apart from this and only turn film
 * titles into messages. Nothing here writes to disk.
 */
#include "library/RecordRepair.h"

#include "common/DamagedJson.h"
#include "common/Logging.h"
#include "common/RecordJson.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace pelko::RecordRepair {

namespace {

// The title a film folder was named after: "<title> [<id part>]".
QString titleOfFolder(const QString &folder)
{
    // Only a bracket group at the very end goes, with the spaces before it: "Talk [a] [1F2C]"
    // gives "Talk [a]".
    static const QRegularExpression idPart(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    QString name = QFileInfo(folder).fileName();
    name.remove(idPart);
    // A folder named just "[1F2C]" would leave no title, so its whole name is used.
    return name.trimmed().isEmpty() ? QFileInfo(folder).fileName() : name.trimmed();
}

bool isSubtitleOrSidecar(const QString &suffix)
{
    // "video.srt" and "video.part" also have one dot and would otherwise pass as the video. The
    // suffix is compared in lower case, so "video.SRT" is excluded too.
    static const QStringList sidecars{QStringLiteral("srt"), QStringLiteral("json"), QStringLiteral("ass"),
                                      QStringLiteral("vtt"), QStringLiteral("part"), QStringLiteral("tmp")};
    return sidecars.contains(suffix.toLower());
}

// The kept video: "video.<ext>", one dot, not a subtitle or a side file.
std::optional<QString> videoIn(const QStringList &names)
{
    for (const QString &name : names) {
        // The first match wins. Both callers list names in sorted order, so with "video.mkv" and
        // "video.mp4" present the choice is "video.mkv" every time.
        if (name.startsWith(QLatin1String("video.")) && name.count(QLatin1Char('.')) == 1
            && !isSubtitleOrSidecar(QFileInfo(name).suffix()))
            return name;
    }
    return std::nullopt;
}

QList<SubtitleTrack> tracksIn(const QStringList &names)
{
    // "video.en.srt" gives the language "en" and no variant, "video.zh.a.b.srt" the language "zh"
    // and the variant "a.b". A plain "video.srt" has no language part and is no track.
    static const QRegularExpression trackName(QStringLiteral("^video\\.([^.]+)(?:\\.(.+))?\\.srt$"));
    QList<SubtitleTrack> tracks;
    for (const QString &name : names) {
        const QRegularExpressionMatch match = trackName.match(name);
        // "video.speakers.srt" has the shape of a track and would otherwise be listed under a
        // language called "speakers".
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

// The id of a film whose record lost it: the same for the same folder.
QString idOfFolder(const QString &folder)
{
    // This value goes into each derived id, so changing it would give films with unsaved repairs a
    // new id at the next scan. The absolute path goes in too: a moved or renamed folder also
    // yields another id.
    static const QUuid space = QUuid::fromString(QStringLiteral("{6f1c2a4e-3b5d-4c8a-9e7f-0d2b1a3c5e7f}"));
    return QUuid::createUuidV5(space, QFileInfo(folder).absoluteFilePath()).toString(QUuid::WithoutBraces).toUpper();
}

// Decoding itself is the test, and its result is thrown away. Only RecordJsonError means "does not
// read"; another exception passes through to the caller.
bool readsAsRecord(const QJsonObject &object)
{
    try {
        MediaItemRecord::fromJson(object);
        return true;
    } catch (const RecordJsonError &) {
        return false;
    }
}

// The members of `readable` that read as their fields beside `identity`, and of a list the
// elements that do.
QJsonObject salvaged(const QJsonObject &readable, const QJsonObject &identity)
{
    QJsonObject whole = readable;
    // insert() replaces an existing member, so a broken id or title from the file gives way to the
    // settled one before the first trial.
    for (auto member = identity.begin(); member != identity.end(); ++member)
        whole.insert(member.key(), member.value());
    if (readsAsRecord(whole))
        return whole;
    // From here each member is tried separately. This relies on `identity` decoding by itself, so
    // that a failed trial can be blamed on what was added.
    QJsonObject kept = identity;
    for (auto member = readable.begin(); member != readable.end(); ++member) {
        if (identity.contains(member.key()))
            continue;
        QJsonValue value = member.value();
        if (value.isArray()) {
            QJsonArray elements;
            for (const QJsonValue &element : value.toArray()) {
                // Each element is tried as a list of one: of three clips whose second has text as
                // its start, the first and third stay.
                QJsonObject alone = identity;
                alone.insert(member.key(), QJsonArray{element});
                if (readsAsRecord(alone))
                    elements.append(element);
            }
            value = elements;
        }
        // The trial works on a copy, so a member that fails leaves `kept` as it was after the last
        // success.
        QJsonObject tried = kept;
        tried.insert(member.key(), value);
        if (readsAsRecord(tried))
            kept = tried;
        else
            qCWarning(lcLibrary).noquote() << "a damaged film record loses its member" << member.key();
    }
    return kept;
}

} // namespace

bool holdsVideo(const QString &folder)
{
    return videoIn(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)).has_value();
}

std::optional<MediaItemRecord> rebuild(const QByteArray &bytes, const QString &folder)
{
    const QJsonObject readable = DamagedJson::readableMembers(bytes);
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    // Presence is enough here: an id of the wrong kind still shows that there was a record, and is
    // replaced below.
    const bool recordReads = readable.contains(QStringLiteral("id")) || readable.contains(QStringLiteral("title"));
    if (!recordReads && !videoIn(names) && !names.contains(QStringLiteral("cover.jpg")) && tracksIn(names).isEmpty())
        return std::nullopt;

    QJsonObject identity;
    // A missing, non-text or malformed id parses to the null UUID and leads to the derived one. An
    // id that parses is kept in its own spelling.
    const QUuid id = QUuid::fromString(readable.value(QStringLiteral("id")).toString());
    identity.insert(QStringLiteral("id"), id.isNull() ? idOfFolder(folder) : readable.value(QStringLiteral("id")));
    identity.insert(QStringLiteral("title"), readable.value(QStringLiteral("title")).isString()
                                                 ? readable.value(QStringLiteral("title"))
                                                 : QJsonValue(titleOfFolder(folder)));
    MediaItemRecord record = MediaItemRecord::fromJson(salvaged(readable, identity));
    // A linked or online film already has its source, so a file in the folder is not set beside
    // it.
    if (!record.video && !record.linkedVideo && !record.onlineVideo)
        record.video = videoIn(names);
    if (!record.cover && names.contains(QStringLiteral("cover.jpg")))
        record.cover = QStringLiteral("cover.jpg");
    const QList<SubtitleTrack> found = tracksIn(names);
    if (record.subtitles.isEmpty()) {
        record.subtitles = found;
    } else {
        // A track whose entry did not read still has its file.
        for (SubtitleTrack track : found) {
            const bool listed = std::any_of(record.subtitles.cbegin(), record.subtitles.cend(),
                                            [&](const SubtitleTrack &kept) { return kept.fileName == track.fileName; });
            if (!listed) {
                // tracksIn() marks a lone track as the original. When the record already lists
                // other tracks, that mark says nothing and could make a second original.
                track.isOriginal = false;
                record.subtitles << track;
            }
        }
    }
    if (!readable.contains(QStringLiteral("createdAt"))) {
        // Not every file system reports a birth time; the modification time then stands in.
        const QDateTime made = QFileInfo(folder).birthTime().isValid() ? QFileInfo(folder).birthTime()
                                                                       : QFileInfo(folder).lastModified();
        record.createdAt = QDateTime::fromSecsSinceEpoch(made.toSecsSinceEpoch(), Qt::UTC);
    }
    return record;
}

namespace {

// "《A》、《B》、《C》等"
QString namedFilms(const QStringList &titles)
{
    QStringList quoted;
    for (const QString &title : titles.mid(0, 3))
        quoted << QStringLiteral("《%1》").arg(title);
    // Three titles are all named without the suffix; of four, the first three are named and the
    // suffix stands for the rest.
    return quoted.join(QStringLiteral("、")) + (titles.size() > 3 ? QCoreApplication::translate("Library", "等") : QString());
}

} // namespace

// Sorts the titles into damaged and lost records, each with its own sentence; a title in
// `withoutCopy` that is not in `titles` is ignored. removeOne() takes a single entry, which keeps
// the counts right for films of the same name: A, A, B with A lost leaves A and B damaged.
Notice notice(const QStringList &titles, const QStringList &withoutCopy)
{
    QStringList damaged = titles;
    QStringList lost;
    for (const QString &title : withoutCopy) {
        if (damaged.removeOne(title))
            lost << title;
    }
    QString message;
    // The titles are filled in last, so that a "%1" inside a title is not taken for a place
    // marker.
    if (!damaged.isEmpty())
        message = QCoreApplication::translate("Library", "%1 部影片（%2）的记录文件 item.json 已损坏或丢失，已根据记录中还能读出的内容和影片文件夹中的视频、封面和字幕重建；"
                                                         "读不出的信息可能已丢失。损坏的文件另存为“item.json.damaged-…”，"
                                                         "在各自的影片文件夹中。")
                      .arg(damaged.size())
                      .arg(namedFilms(damaged));
    // A record that was deleted left nothing to keep or read: the folder's files are all there was.
    if (!lost.isEmpty())
        message += QCoreApplication::translate("Library", "%1 部影片（%2）的记录文件 item.json 已丢失，已根据影片文件夹中的视频、封面和字幕重建；"
                                                          "记录里的其他信息（如播放位置和片段）无法找回。")
                       .arg(lost.size())
                       .arg(namedFilms(lost));
    // When both kinds occur, the heading for damaged records covers them.
    const QString heading = damaged.isEmpty() ? QCoreApplication::translate("Library", "已重建丢失的影片记录")
                                              : QCoreApplication::translate("Library", "已修复损坏的影片记录");
    return {heading, message};
}

Notice unsavedNotice(const QStringList &titles)
{
    const QString named = namedFilms(titles);
    return {QCoreApplication::translate("Library", "影片记录的修复无法保存"),
            QCoreApplication::translate("Library", "%1 部影片（%2）的记录文件 item.json 已损坏或丢失。影片已根据还能读出的内容修复并显示，"
                                                   "但资料库所在的位置不能写入，修复没有保存，本次退出后不会保留。"
                                                   "让资料库可以写入后再打开，就会重新修复并保存。")
                .arg(titles.size())
                .arg(named)};
}

} // namespace pelko::RecordRepair
