#include "RenderQueueStatus.h"

#include "pipeline/PipelineCoordinator.h"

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

RenderJobSnapshot RenderJobSnapshot::of(const PipelineJob &job, const PipelineCoordinator &pipeline,
                                        std::optional<RenderInstall> install)
{
    RenderJobSnapshot snapshot;
    switch (job.state()) {
    case PipelineJob::State::completed: snapshot.phase = Phase::completed; break;
    case PipelineJob::State::cancelled: snapshot.phase = Phase::cancelled; break;
    case PipelineJob::State::failed: snapshot.phase = Phase::failed; break;
    default: snapshot.phase = Phase::active; break;
    }
    snapshot.mediaID = job.mediaID();
    snapshot.place = pipeline.renderQueueProgress(job);
    snapshot.isRendering = job.hasRenderProgress();
    snapshot.progress = job.progressValue();
    snapshot.statusText = job.statusText();
    snapshot.detailText = job.detailText();
    snapshot.failureTitle = job.failureTitle();
    snapshot.install = job.state() == PipelineJob::State::waitingForSetup ? std::move(install) : std::nullopt;
    snapshot.finishedAt = job.finishedAt();
    snapshot.hasOutput = job.outputURL().has_value();
    return snapshot;
}

QString percentText(double fraction)
{
    if (!std::isfinite(fraction))
        fraction = 0;
    return QString::number(qint64(std::trunc(std::clamp(fraction, 0.0, 1.0) * 100))) + u'%';
}

RenderQueueLabel RenderQueueLabel::derive(const QList<RenderJobSnapshot> &queue, const std::optional<QUuid> &mediaID)
{
    RenderQueueLabel label;
    if (queue.isEmpty())
        return label;
    QList<const RenderJobSnapshot *> active;
    QList<const RenderJobSnapshot *> film;
    for (const RenderJobSnapshot &job : queue) {
        if (job.phase != Phase::active)
            continue;
        active << &job;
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
    const auto rendering = [&](const RenderJobSnapshot &job) {
        label.kind = RenderQueue::LabelKind::rendering;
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
    if (!film.isEmpty() && running && film.first()->place) {
        label.kind = RenderQueue::LabelKind::waiting;
        label.text = tr("排队中 · 第 %1 个").arg(*film.first()->place);
        return label;
    }
    if (film.isEmpty() && running)
        return rendering(*running);
    for (const RenderJobSnapshot *job : film.isEmpty() ? active : film) {
        if (job->install) {
            label.kind = RenderQueue::LabelKind::installing;
            label.fraction = job->install->fraction;
            label.text = tr("安装 %1").arg(job->install->names);
            if (job->install->fraction)
                label.text += u' ' + percentText(*job->install->fraction);
            return label;
        }
    }
    if (active.isEmpty()) {
        const bool failed = std::any_of(queue.begin(), queue.end(),
                                        [](const RenderJobSnapshot &job) { return job.phase == Phase::failed; });
        label.kind = failed ? RenderQueue::LabelKind::failed : RenderQueue::LabelKind::done;
        label.text = failed ? tr("导出失败") : queue.size() < 2 ? tr("导出完成") : tr("已导出 %1 个").arg(queue.size());
        return label;
    }
    label.kind = RenderQueue::LabelKind::preparing;
    label.text = tr("准备渲染");
    return label;
}

QString relativeTimeText(const QDateTime &then, const QDateTime &now)
{
    const qint64 seconds = std::max<qint64>(0, then.secsTo(now));
    if (seconds < 60)
        return tr("刚刚");
    if (seconds < 3600)
        return tr("%1 分钟前").arg(seconds / 60);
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
    const auto progress = [&](double fraction, const QString &text) {
        line.kind = RenderQueue::LineKind::progress;
        line.fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
        line.text = percentText(fraction) + (text.isEmpty() ? QString() : QStringLiteral(" · ") + text);
        return line;
    };
    switch (job.phase) {
    case Phase::completed:
        line.kind = RenderQueue::LineKind::completed;
        line.text = tr("导出完成");
        if (job.finishedAt)
            line.text += QStringLiteral(" · ") + relativeTimeText(*job.finishedAt, now);
        return line;
    case Phase::cancelled:
        line.kind = RenderQueue::LineKind::cancelled;
        line.text = tr("已停止");
        return line;
    case Phase::failed:
        line.kind = RenderQueue::LineKind::failed;
        line.text = tr("导出失败") + QStringLiteral(" · ") + (job.detailText.isEmpty() ? job.failureTitle : job.detailText);
        return line;
    case Phase::active:
        break;
    }
    if (job.place) {
        line.kind = RenderQueue::LineKind::waiting;
        line.text = tr("排队中 · 第 %1 个").arg(*job.place);
        return line;
    }
    if (job.install) {
        if (job.install->fraction)
            return progress(*job.install->fraction, tr("正在下载 %1").arg(job.install->names));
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
                                     [](const RenderJobSnapshot &job) { return job.phase == Phase::active; });
    return count == 0 ? QString() : tr("%1 个进行中").arg(count);
}

bool offersClearFinished(const QList<RenderJobSnapshot> &queue)
{
    return std::any_of(queue.begin(), queue.end(), [](const RenderJobSnapshot &job) { return job.phase != Phase::active; });
}

} // namespace pelko
