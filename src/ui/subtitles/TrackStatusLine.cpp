/*
 * Composes the status line under a subtitle row: a text, its kind and sometimes an action.
 * trackStatus looks first at the row's work and hands it to workStatus, which picks a text by
 * phase; without work it reports on the finished track, warnings before the plain source summary.
 * The functions keep no state, and the clock and blockers are passed in, so equal input gives
 * equal output. Texts are translated when they are built.
 */
#include "TrackStatusLine.h"

#include "common/SecretMasking.h"
#include "speech/SpeechModel.h"
#include "translation/LLMProviderID.h"
#include "translation/LLMProviderPreset.h"

#include <QCoreApplication>
#include <QStringList>

namespace pelko {

namespace {

// These two helpers fix the translation context: the same words under "Player" and "Subtitles" are
// separate entries.
QString player(const char *text) { return QCoreApplication::translate("Player", text); }
QString subtitles(const char *text) { return QCoreApplication::translate("Subtitles", text); }

const QString separator = QStringLiteral(" · ");

SourceTrackAction retry() { return {player("重试"), {}, TrackAction::retryWork}; }

QString runningText(const TrackStatusInput &row, const SubtitleWork &work)
{
    // A track that already exists means this work replaces it, hence the "again" wording.
    const bool redo = row.track.has_value();
    const QString base = row.isOriginal ? (redo ? player("重新识别中") : player("识别中"))
                                        : (redo ? player("重新翻译中") : player("翻译中"));
    // Progress wins over the work's own status, and the base text is used when both are missing. A
    // first recognition at 0.425 reads "识别中 · 42%", followed by any notice.
    QString text = work.progress ? progressText(*work.progress, base) : (work.status.isEmpty() ? base : work.status);
    if (!work.notice.isEmpty())
        text += separator + work.notice;
    return text;
}

// The failure's own words: the hint's title unless it is a bare "失败" or "无法继续", which
// name no cause, else the first line of the error.
QString failureReason(const SubtitleWork &work)
{
    // The titles are compared in their translated form, so the test holds only while work.status
    // uses the same "Downloads" entries.
    const QString title = work.status.trimmed();
    if (!title.isEmpty() && title != QCoreApplication::translate("Downloads", "失败")
        && title != QCoreApplication::translate("Downloads", "无法继续"))
        return title;
    // Lines of nothing but spaces survive SkipEmptyParts, so each is trimmed and tested as well.
    for (const QString &line : work.detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return {};
}

QString failedText(const TrackStatusInput &row, const SubtitleWork &work)
{
    const bool redo = row.track.has_value();
    QString text;
    if (row.isOriginal)
        text = redo ? player("重新识别失败 · 仍用旧版本") : player("识别失败");
    else
        text = redo ? player("重新翻译失败 · 仍用旧版本") : player("翻译失败");
    if (!work.reached.isEmpty())
        text += separator + work.reached;
    // An empty reason adds nothing, leaving the heading and how far the work got.
    QString reason = failureReason(work);
    // "识别失败：模型文件已损坏" says the first words itself.
    const QString bare = row.isOriginal ? player("识别失败") : player("翻译失败");
    // Drops the words the heading already says: "识别失败：模型文件已损坏" loses its first four characters,
    // then the colon, leaving "模型文件已损坏". A reason that is only "识别失败" becomes empty.
    if (reason.startsWith(bare)) {
        reason = reason.mid(bare.size());
        if (reason.startsWith(QStringLiteral("：")) || reason.startsWith(QLatin1Char(':')))
            reason.remove(0, 1);
        reason = reason.trimmed();
    }
    // The reason may be a raw line of error detail, so it goes through maskSecrets before it is
    // displayed.
    if (!reason.isEmpty())
        text += separator + maskSecrets(reason);
    return text;
}

QString waitingText(const TrackStatusInput &row, const SubtitleWork &work)
{
    // The job must be present: two works that both lack one would compare equal and look like
    // steps of the same job.
    if (!row.isOriginal && work.job) {
        for (const SubtitleWork &other : row.works) {
            // A recognition step of this very job runs first; one of another job does not hold it.
            if (other.job == work.job && !other.languageCode)
                return row.track ? player("等原文识别完再重新翻译") : player("等原文识别完再翻译");
        }
    }
    // Reached by the original row, by work without a job, and by a translation whose job has no
    // recognition step in the list.
    return player("排队中");
}

SourceTrackStatus workStatus(const TrackStatusInput &row, const SubtitleWork &work,
                             const SetupBlockerContext &blockers)
{
    using Phase = SubtitleWork::Phase;
    using Kind = SourceTrackStatus::Kind;
    switch (work.phase) {
    case Phase::Running: {
        // A service that has gone quiet: stopping is offered in words, beside the reason.
        if (work.noticeIsWarning && !work.notice.isEmpty())
            return SourceTrackStatus::of(Kind::warning, runningText(row, work),
                                         SourceTrackAction{player("取消"), {}, TrackAction::stopWork});
        // Stays empty when the work reports no progress, so the status carries text without a
        // known fraction.
        std::optional<double> fraction;
        if (work.progress)
            fraction = clampedFraction(*work.progress);
        return SourceTrackStatus::progress(runningText(row, work), fraction);
    }
    case Phase::Blocked:
        // A blocked work takes its whole line from the blocker, including whether there is an
        // action.
        return setupBlockerStatus(work.blocker, blockers);
    case Phase::Failed:
        return SourceTrackStatus::of(Kind::failure, failedText(row, work), retry());
    case Phase::Waiting:
        return SourceTrackStatus::of(Kind::note, waitingText(row, work));
    case Phase::NotStarted:
        return SourceTrackStatus::of(Kind::note, player("上一步出错，没有开始"));
    case Phase::Cancelled:
        return SourceTrackStatus::of(Kind::note, player("已停止"), retry());
    }
    // Every case above returns, so only a phase without a case gets here.
    return SourceTrackStatus::source({});
}

} // namespace

QString progressText(double fraction, const QString &baseText)
{
    return baseText + separator + QString::number(percentOf(fraction)) + QLatin1Char('%');
}

QString trackSourceSummary(const SubtitleTrack &track)
{
    // A track with no recorded origin is taken as recognized if it is the original and as
    // translated otherwise.
    const SubtitleOrigin origin = track.origin.value_or(track.isOriginal ? SubtitleOrigin::Recognized
                                                                         : SubtitleOrigin::Translated);
    QStringList parts;
    switch (origin) {
    case SubtitleOrigin::Platform:
        return subtitles("视频自带");
    case SubtitleOrigin::Recognized:
        parts << subtitles("语音识别");
        // The model's name is added only if the recorded id is still known to SpeechModel;
        // otherwise the summary goes on without it.
        if (track.source && track.source->whisperModel) {
            if (const auto model = SpeechModel::model(*track.source->whisperModel))
                parts << model->name;
        }
        if (track.speakerCount)
            parts << subtitles("%1 位说话人").arg(*track.speakerCount);
        break;
    case SubtitleOrigin::Translated: {
        // A missing source, a missing provider and a name that parseRaw does not recognize all end
        // as nullopt and read "AI 翻译".
        const std::optional<LLMProviderID> provider = track.source && track.source->provider
            ? parseRaw<LLMProviderID>(*track.source->provider)
            : std::nullopt;
        if (!provider)
            return subtitles("AI 翻译");
        // A provider was parsed, so track.source is known to be set for the rest of this case.
        parts << LLMProviderPreset::byID(*provider).name;
        if (track.source->model && !track.source->model->isEmpty())
            parts << *track.source->model;
        if (track.source->fullContext.value_or(false))
            parts << subtitles("智能翻译");
        break;
    }
    }
    return parts.join(separator);
}

SourceTrackStatus trackStatus(const TrackStatusInput &row, const SetupBlockerContext &blockers,
                              const QDateTime &now)
{
    // Work comes before the finished track, so a failed redo is reported even though the old
    // version is still in use.
    if (row.work)
        return workStatus(row, *row.work, blockers);
    if (!row.track)
        return SourceTrackStatus::source({});
    const SubtitleTrack &track = *row.track;
    // Only one warning fits: a track that is outdated and also has untranslated lines shows this
    // one. Both offer the same retranslateOutdated action under different labels.
    if (track.needsUpdate.value_or(false))
        return SourceTrackStatus::of(SourceTrackStatus::Kind::warning, player("原文已更新，时间轴可能对不上"),
                                     SourceTrackAction{player("重新翻译"), QStringLiteral("arrow.clockwise"),
                                                       TrackAction::retranslateOutdated});
    // Lines the service left out: a retry sends only those, the others come from the cache.
    if (const qint64 left = track.untranslatedLines.value_or(0); left > 0)
        return SourceTrackStatus::of(SourceTrackStatus::Kind::warning, player("有 %1 句没有译出").arg(left),
                                     SourceTrackAction{player("重试"), {}, TrackAction::retranslateOutdated});
    // Only a track without warnings gets this far. With the limit of 600 seconds, an update 599
    // seconds ago is marked as fresh and one 600 seconds ago is not.
    QString text = trackSourceSummary(track);
    // A date in the future counts as fresh: the clock may have been set back since.
    if (track.updatedAt && track.updatedAt->secsTo(now) < freshTrackSeconds)
        text += player(" · 刚刚更新");
    return SourceTrackStatus::source(text);
}

} // namespace pelko
