/*
 * Builds what the player shows and asks about a film: its information rows, the deletion
 * questions, menu texts and the job that regenerates its subtitles. The functions keep no state
 * and derive their results from the film and the arguments passed in. The questions carry button
 * ids that the deletion code compares as strings, and the list of tracks named in a question comes
 * from tracksDeletedWith.
 */
#include "FilmInfo.h"

#include "common/TextFormat.h"
#include "model/MediaItem.h"
#include "model/SubtitleTrack.h"
#include "pipeline/PipelineJob.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace pelko::FilmInfo {
namespace {

// Looks texts up in the "Player" context. Calls that need a disambiguation note go to translate()
// directly.
QString tr(const char *text)
{
    return QCoreApplication::translate("Player", text);
}

} // namespace

QString metaLine(const MediaItem &item)
{
    QStringList parts{MediaSources::displayName(item.source()).toUpper()};
    // An uploader made of spaces alone counts as absent, so no empty part ends up between two
    // dots.
    if (item.uploader() && !item.uploader()->trimmed().isEmpty())
        parts << item.uploader()->toUpper();
    if (item.duration() > 0)
        parts << formatPlaybackTime(item.duration());
    return parts.join(QStringLiteral(" · "));
}

// Reports what was left out, not what was taken in. A local film with 5 text streams and 3
// platform tracks yields a note about 2; with no stream left over that part is dropped, and with
// both parts dropped the text is empty.
QString embeddedSubtitleNote(const MediaItem &item, const EmbeddedCount &embedded)
{
    QStringList parts;
    // A download's site tracks are not the file's: only a local film's are counted against it.
    if (!item.sourceURL()) {
        const qsizetype taken = std::count_if(item.subtitleTracks().begin(), item.subtitleTracks().end(),
                                              [](const SubtitleTrack &t) { return t.effectiveOrigin() == SubtitleOrigin::Platform; });
        // The difference is signed and may fall below zero when the film has more platform tracks
        // than the file has text streams; the test leaves that out too.
        if (const qsizetype left = embedded.textStreams - taken; left > 0)
            parts << tr("%1 条文字字幕未加入").arg(left);
    }
    if (embedded.pictureStreams > 0)
        parts << tr("%1 条图形字幕无法显示").arg(embedded.pictureStreams);
    return parts.join(QCoreApplication::translate("Player", "；", "Clause separator"));
}

// Rows are appended in display order, and those that do not apply are skipped. The date, subtitle
// and folder rows are always there.
QList<Fact> facts(const MediaItem &item, const std::optional<EmbeddedCount> &embedded)
{
    QList<Fact> rows;
    if (const std::optional<QUrl> video = item.videoURL()) {
        const QFileInfo file(video->toLocalFile());
        // A missing file gives no size row, instead of one that says zero.
        if (file.isFile()) {
            const QString size = formatByteCount(file.size());
            rows << Fact{tr("大小"), item.isOnline() ? tr("%1（只有声音）").arg(size) : size};
        }
    }
    // Converted to local time before the date is taken, because near midnight the day can differ
    // from the stored one.
    rows << Fact{QCoreApplication::translate("Player", "加入", "Date the film was added"),
                 QLocale().toString(item.createdAt().toLocalTime().date(), QStringLiteral("yyyy年M月d日"))};
    QStringList tracks;
    for (const SubtitleTrack &track : item.orderedTracks())
        tracks << track.displayName();
    rows << Fact{tr("字幕"), tracks.isEmpty() ? tr("无") : tracks.join(QCoreApplication::translate("Player", "、", "List separator"))};
    // No value leaves the row out, just as an empty note does.
    if (embedded) {
        if (const QString note = embeddedSubtitleNote(item, *embedded); !note.isEmpty())
            rows << Fact{tr("内嵌"), note};
    }
    if (item.sourceURL()) {
        // Only web pages become links: any other scheme is shown as plain text.
        const QUrl url(*item.sourceURL(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // The host is shown in its encoded ASCII form, so an international name appears as
        // "xn--…". The link itself keeps the full address.
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
            rows << Fact{tr("来源"), QString::fromLatin1(url.host(QUrl::FullyEncoded).toLatin1()) + QStringLiteral(" ↗"), url};
        else if (url.isValid())
            rows << Fact{tr("来源"), *item.sourceURL()};
    }
    if (item.isOnline())
        rows << Fact{tr("视频"), tr("在线播放")};
    if (item.linkedVideoPath()) {
        // A broken link gets the warning flag and no reveal path, since there is no file to show.
        if (item.isLinkBroken())
            rows << Fact{tr("原文件"), tr("已被移动或删除"), {}, {}, true};
        else
            rows << Fact{tr("原文件"), abbreviateHomePath(*item.linkedVideoPath()), {}, *item.linkedVideoPath()};
    }
    // The text names the folder, but a click reveals what revealTarget picks, which is the video
    // while it can play.
    rows << Fact{item.isLinked() ? tr("资料") : tr("位置"), abbreviateHomePath(item.folderPath()), {}, revealTarget(item)};
    return rows;
}

// Falls back to the folder also when the film counts as playable but has no video URL.
QString revealTarget(const MediaItem &item)
{
    if (item.hasPlayableVideo()) {
        if (const std::optional<QUrl> video = item.videoURL())
            return video->toLocalFile();
    }
    return item.folderPath();
}

QList<SubtitleTrack> tracksDeletedWith(const MediaItem &item, const SubtitleTrack &track)
{
    QList<SubtitleTrack> doomed;
    for (const SubtitleTrack &candidate : item.orderedTracks()) {
        // Given an original, a track of another origin and a platform track, deleting the original
        // takes the first two and leaves the third. Deleting either of the others takes that one
        // alone, matched by id.
        const bool goes = track.isOriginal ? (candidate.isOriginal || candidate.origin != SubtitleOrigin::Platform)
                                           : candidate.id() == track.id();
        if (goes)
            doomed << candidate;
    }
    return doomed;
}

// The original is named by its language, with a note that the translations go too; the note does
// not depend on whether there are any.
QString deleteTrackLabel(const SubtitleTrack &track)
{
    if (track.isOriginal)
        return tr("%1（连同翻译）").arg(SubtitleLanguage::forCode(track.languageCode).name);
    return track.displayName();
}

// Uses the same selection rule as tracksDeletedWith, so the names follow the film's track order. A
// single track is named in the title; with several the title gives their number and the message
// lists them.
Alert deleteTracksQuestion(const MediaItem &item, const SubtitleTrack &track)
{
    const QList<SubtitleTrack> doomed = tracksDeletedWith(item, track);
    QStringList names;
    for (const SubtitleTrack &gone : doomed)
        names << gone.displayName();
    const QString list = names.join(QCoreApplication::translate("Player", "、", "List separator"));
    Alert alert;
    alert.title = doomed.size() > 1 ? tr("删除 %1 条字幕？").arg(doomed.size()) : tr("删除字幕“%1”？").arg(list);
    alert.message = doomed.size() > 1 ? tr("将删除：%1。删除后无法恢复。").arg(list) : tr("删除后无法恢复。");
    alert.buttons = {AlertButton{QStringLiteral("delete"), tr("删除"), AlertButton::Role::Destructive},
                     AlertButton{QStringLiteral("cancel"), tr("取消"), AlertButton::Role::Cancel}};
    return alert;
}

Alert deleteFilmQuestion(const MediaItem &item)
{
    Alert alert;
    alert.title = tr("将「%1」移到回收站？").arg(item.title());
    // For a linked film the text promises that the original video stays, since it lies outside the
    // film's folder.
    alert.message = item.isLinked()
        ? tr("影片文件夹（封面和字幕）会移到回收站，链接的原视频文件不受影响。永久删除则无法恢复。")
        : tr("影片文件夹（视频、封面和字幕）会移到回收站，需要时可从回收站放回资料库。永久删除则无法恢复。");
    // As the wall asks it: Return moves the film to the 回收站, the way back stays open.
    alert.buttons = {AlertButton{QStringLiteral("trash"), tr("移到回收站"), AlertButton::Role::Default},
                     AlertButton{QStringLiteral("permanent"), tr("永久删除"), AlertButton::Role::Destructive},
                     AlertButton{QStringLiteral("cancel"), tr("取消"), AlertButton::Role::Cancel}};
    return alert;
}

// A film without a linked path gets no item. A broken link has nothing to copy from, so it offers
// relocation instead.
OriginalAction originalAction(const MediaItem &item)
{
    if (!item.linkedVideoPath())
        return OriginalAction::None;
    return item.isLinkBroken() ? OriginalAction::Relocate : OriginalAction::Copy;
}

QString copyIntoLibraryText(bool importing)
{
    return importing ? tr("正在拷贝到资料库…") : tr("拷贝到资料库");
}

QString relocateText()
{
    return tr("重新定位原文件…");
}

// The two empty options leave those choices to the pipeline; only the language is fixed here.
steps::Transcribe regenerationStep(const QString &spokenLanguage) { return {spokenLanguage, std::nullopt, std::nullopt}; }

std::shared_ptr<PipelineJob> regenerationJob(const MediaItem &item, const QString &spokenLanguage)
{
    // The film's id ties the job to it, which is how FilmDeletion::endJobs finds the job when the
    // film is deleted.
    auto job = std::make_shared<PipelineJob>(item.title(), QList<PipelineStep>{regenerationStep(spokenLanguage)}, item.id());
    job->setThumbnailURL(item.thumbnailURL());
    // Stays empty unless the stored text parses strictly and has a scheme, so a bare path is not
    // taken for a remote picture.
    std::optional<QUrl> remote;
    if (item.remoteThumbnailURL()) {
        const QUrl parsed(*item.remoteThumbnailURL(), QUrl::StrictMode);
        if (parsed.isValid() && !parsed.scheme().isEmpty())
            remote = parsed;
    }
    job->setRemoteThumbnailURL(remote);
    return job;
}

QString regenerateTitle()
{
    return tr("重新生成原声字幕");
}

QString regenerateAutoText()
{
    return tr("自动识别语言");
}

QString regenerateSectionTitle()
{
    return tr("视频里说的是");
}

} // namespace pelko::FilmInfo
