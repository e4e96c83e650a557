/*
 * Boils pipeline jobs down to what the render queue shows: one label for the whole queue, one
 * status line for a row, and the small texts around them. RenderJobSnapshot::of copies a job's
 * values into a plain struct, and takes in an install of the kind installStatus finds. The derive
 * functions and the counting helpers then work on these snapshots alone, without touching a job or
 * the pipeline. Nothing is stored between calls, so a caller takes fresh snapshots to see a
 * change. In both derive functions the order of the checks is the order of precedence.
 */
#include "RenderQueueStatus.h"

#include "PlateContent.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/SetupRequirement.h"
#include "process/ToolStatus.h"

#include <QCoreApplication>

#include <cmath>

namespace pelko {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("Studio", text);
}
using Phase = RenderJobSnapshot::Phase;
} // namespace

std::optional<RenderInstall> installStatus(bool waitingForSetup, const QList<SetupRequirement> &blockers,
                                           const std::function<ToolStatus(ExternalTool)> &statusOf)
{
    // An empty std::function would throw when called, so it is ruled out together with jobs that
    // are not waiting.
    if (!waitingForSetup || !statusOf)
        return std::nullopt;
    for (const SetupRequirement &blocker : blockers) {
        // Other kinds of blocker have no tool whose status could be asked for. They are passed
        // over for the fraction, yet still appear in the names, which are built from the whole
        // list.
        if (blocker.kind != SetupRequirement::Kind::Tool && blocker.kind != SetupRequirement::Kind::SubtitleFFmpeg)
            continue;
        const ToolStatus status = statusOf(blocker.kind == SetupRequirement::Kind::Tool ? blocker.tool : ExternalTool::FFmpeg);
        if (const ToolStatus::Working *working = status.workingState())
            return RenderInstall{working->progress, Plates::blockerNames(blockers)};
    }
    return std::nullopt;
}

RenderJobSnapshot RenderJobSnapshot::of(const PipelineJob &job, const PipelineCoordinator &pipeline,
                                        std::optional<RenderInstall> install)
{
    RenderJobSnapshot snapshot;
    // Every state not listed counts as Active, among them Queued, Running and WaitingForSetup.
    switch (job.state()) {
    case PipelineJob::State::Completed: snapshot.phase = Phase::Completed; break;
    case PipelineJob::State::Cancelled: snapshot.phase = Phase::Cancelled; break;
    case PipelineJob::State::Failed: snapshot.phase = Phase::Failed; break;
    default: snapshot.phase = Phase::Active; break;
    }
    snapshot.mediaID = job.mediaID();
    snapshot.place = renderQueueProgress(pipeline.jobs(), job);
    snapshot.isRendering = job.hasRenderProgress();
    snapshot.progress = job.progressValue();
    snapshot.statusText = job.statusText();
    snapshot.detailText = job.detailText();
    snapshot.failureTitle = job.failureTitle();
    // An install handed in for a job in another state is dropped, so a job that is no longer
    // waiting cannot show a download.
    snapshot.install = job.state() == PipelineJob::State::WaitingForSetup ? std::move(install) : std::nullopt;
    snapshot.finishedAt = job.finishedAt();
    snapshot.hasOutput = job.outputURL().has_value();
    return snapshot;
}

QString percentText(double fraction)
{
    // NaN would pass through clamp unchanged, and converting it to an integer is undefined.
    // Infinity becomes 0 here as well, not 100.
    if (!std::isfinite(fraction))
        fraction = 0;
    // Truncating keeps "100%" for a fraction of 1 or more: 0.999 gives 99.9 and shows "99%".
    return QString::number(qint64(std::trunc(std::clamp(fraction, 0.0, 1.0) * 100))) + u'%';
}

RenderQueueLabel RenderQueueLabel::derive(const QList<RenderJobSnapshot> &queue, const std::optional<QUuid> &mediaID)
{
    RenderQueueLabel label;
    if (queue.isEmpty())
        return label;
    // Both lists point into the caller's queue, which stays unchanged during the call, and both
    // keep its order.
    QList<const RenderJobSnapshot *> active;
    QList<const RenderJobSnapshot *> film;
    for (const RenderJobSnapshot &job : queue) {
        if (job.phase != Phase::Active)
            continue;
        active << &job;
        // Two empty optionals compare equal, so without a mediaID the jobs that have none make up
        // the film's list.
        if (job.mediaID == mediaID)
            film << &job;
    }
    const RenderJobSnapshot *running = nullptr;
    for (const RenderJobSnapshot *job : active) {
        if (job->isRendering) {
            running = job;
            break;
        }
    }
    // Shared by the film's own render and another film's. The extra counts all other active jobs,
    // rendering or not: three active jobs give "+2".
    const auto rendering = [&](const RenderJobSnapshot &job) {
        label.kind = RenderQueue::LabelKind::Rendering;
        label.fraction = job.progress;
        label.text = tr("渲染") + u' ' + percentText(job.progress);
        if (active.size() >= 2)
            label.extra = u'+' + QString::number(active.size() - 1);
        return label;
    };
    for (const RenderJobSnapshot *job : film) {
        if (job->isRendering)
            return rendering(*job);
    }
    // The film's own jobs are not rendering at this point. Its place is shown only while some
    // other job renders, and is taken from the film's first active job alone.
    if (!film.isEmpty() && running && film.first()->place) {
        label.kind = RenderQueue::LabelKind::Waiting;
        label.text = tr("排队中 · 第 %1 个").arg(*film.first()->place);
        return label;
    }
    // Another film's render is shown only when this film has nothing active; otherwise the label
    // stays with this film's jobs.
    if (film.isEmpty() && running)
        return rendering(*running);
    // The same preference holds for installs: the film's own jobs if it has active ones, else
    // every active job. The first with an install wins, and without a fraction it gets no
    // percentage.
    for (const RenderJobSnapshot *job : film.isEmpty() ? active : film) {
        if (job->install) {
            label.kind = RenderQueue::LabelKind::Installing;
            label.fraction = job->install->fraction;
            label.text = tr("安装 %1").arg(job->install->names);
            if (job->install->fraction)
                label.text += u' ' + percentText(*job->install->fraction);
            return label;
        }
    }
    // With nothing active the queue holds only ended jobs, and a single failure among them
    // outweighs any number of completed ones.
    if (active.isEmpty()) {
        const bool failed = std::any_of(queue.begin(), queue.end(),
                                        [](const RenderJobSnapshot &job) { return job.phase == Phase::Failed; });
        label.kind = failed ? RenderQueue::LabelKind::Failed : RenderQueue::LabelKind::Done;
        label.text = failed ? tr("导出失败") : queue.size() < 2 ? tr("导出完成") : tr("已导出 %1 个").arg(queue.size());
        return label;
    }
    // Some job is active but no case above took it, for example a film's job with neither a place
    // nor an install while another film renders.
    label.kind = RenderQueue::LabelKind::Preparing;
    label.text = tr("准备渲染");
    return label;
}

QString relativeTimeText(const QDateTime &then, const QDateTime &now)
{
    // A time later than now counts as zero seconds ago and reads "刚刚".
    const qint64 seconds = std::max<qint64>(0, then.secsTo(now));
    if (seconds < 60)
        return tr("刚刚");
    if (seconds < 3600)
        return tr("%1 分钟前").arg(seconds / 60);
    // From an hour on, calendar days decide rather than spans of 24 hours: 23:00 seen at 01:00 is
    // 7200 seconds ago, but daysTo gives 1, so it reads "昨天".
    const qint64 days = then.date().daysTo(now.date());
    if (days == 0)
        return tr("%1 小时前").arg(seconds / 3600);
    if (days == 1)
        return tr("昨天");
    return tr("%1 天前").arg(days);
}

RenderQueueLine RenderQueueLine::derive(const RenderJobSnapshot &job, const QDateTime &now)
{
    RenderQueueLine line;
    // The bar needs its own clamp because percentText limits only the text. Both turn a non-finite
    // fraction into 0, so bar and text agree.
    const auto progress = [&](double fraction, const QString &text) {
        line.kind = RenderQueue::LineKind::Progress;
        line.fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
        line.text = percentText(fraction) + (text.isEmpty() ? QString() : QStringLiteral(" · ") + text);
        return line;
    };
    switch (job.phase) {
    case Phase::Completed:
        line.kind = RenderQueue::LineKind::Completed;
        line.text = tr("导出完成");
        if (job.finishedAt)
            line.text += QStringLiteral(" · ") + relativeTimeText(*job.finishedAt, now);
        return line;
    case Phase::Cancelled:
        line.kind = RenderQueue::LineKind::Cancelled;
        line.text = tr("已停止");
        return line;
    case Phase::Failed:
        line.kind = RenderQueue::LineKind::Failed;
        // The detail text is preferred, and the title stands in when there is none.
        line.text = tr("导出失败") + QStringLiteral(" · ") + (job.detailText.isEmpty() ? job.failureTitle : job.detailText);
        return line;
    case Phase::Active:
        break;
    }
    // A place outranks both an install and rendering, so a job that has one shows as waiting
    // whatever else is set.
    if (job.place) {
        line.kind = RenderQueue::LineKind::Waiting;
        line.text = tr("排队中 · 第 %1 个").arg(*job.place);
        return line;
    }
    if (job.install) {
        if (job.install->fraction)
            return progress(*job.install->fraction, tr("正在下载 %1").arg(job.install->names));
        // The kind is left at its default, Spinner, as there is no fraction to draw a bar from.
        // The status text at the end relies on the same default.
        line.text = tr("正在安装 %1…").arg(job.install->names);
        return line;
    }
    if (job.isRendering)
        return progress(job.progress, job.detailText);
    line.text = job.statusText;
    return line;
}

QString activeCountText(const QList<RenderJobSnapshot> &queue)
{
    const auto count = std::count_if(queue.begin(), queue.end(),
                                     [](const RenderJobSnapshot &job) { return job.phase == Phase::Active; });
    return count == 0 ? QString() : tr("%1 个进行中").arg(count);
}

bool offersClearFinished(const QList<RenderJobSnapshot> &queue)
{
    // Cancelled and failed jobs count as finished too, not just completed ones.
    return std::any_of(queue.begin(), queue.end(), [](const RenderJobSnapshot &job) { return job.phase != Phase::Active; });
}

} // namespace pelko
