/*
 * Mirrors the pipeline's render jobs as a button label, a list of rows and the actions each row
 * offers. Changes to the job list, to a single job or to tool status all go through
 * scheduleRefresh, which merges them into one refresh. That refresh recomputes everything from the
 * pipeline, updates the row model and emits changed. User actions go the other way, straight to
 * the pipeline, and show up here once its signals come back.
 */
#include "RenderQueueModel.h"

#include "Motion.h"
#include "KeyedRows.h"

#include "pipeline/JobQueries.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/FileReveal.h"
#include "process/ToolManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaEnum>
#include <QTimer>

namespace pelko {

namespace {

// The views name the kinds in lower camel case ("progress", "hidden").
QString viewKey(const char *enumerator)
{
    // valueToKey returns null for a value the enum does not have; that becomes an empty string
    // here, so the check must come before the first character is touched.
    QString key = QString::fromLatin1(enumerator);
    if (!key.isEmpty())
        key[0] = key[0].toLower();
    return key;
}

QVariantMap action(const QString &name, const char *title, const QString &icon)
{
    return {{QStringLiteral("action"), name},
            {QStringLiteral("title"), QCoreApplication::translate("Studio", title)},
            {QStringLiteral("icon"), icon}};
}

} // namespace

RenderQueueModel::RenderQueueModel(PipelineCoordinator &pipeline, std::optional<QUuid> mediaID, QObject *parent)
    : QObject(parent), m_pipeline(pipeline), m_mediaID(mediaID),
      m_reveal([](const QString &path) { return revealInFileManager(path); }), m_rowModel(new KeyedRows("job", this))
{
    connect(&m_pipeline, &PipelineCoordinator::jobsChanged, this, [this] {
        // A changed list may hold new jobs, so the per-job connections are renewed before the
        // refresh is scheduled.
        watchJobs();
        scheduleRefresh();
    });
    watchJobs();
    // Called directly and not scheduled, so label and rows are filled in when the constructor
    // returns.
    refresh();
}

void RenderQueueModel::setTools(ToolManager *tools)
{
    if (m_tools == tools)
        return;
    // The handle is kept so that only this one connection is cut. On the first call it is still
    // empty and the disconnect does nothing.
    disconnect(m_toolsConnection);
    m_tools = tools;
    if (tools)
        m_toolsConnection = connect(tools, &ToolManager::statusChanged, this, &RenderQueueModel::scheduleRefresh);
    scheduleRefresh();
}

void RenderQueueModel::watchJobs()
{
    // Old connections go first; otherwise a job that stays in the queue would gain another set
    // with each change of the list.
    for (const auto &connection : std::as_const(m_jobConnections))
        disconnect(connection);
    m_jobConnections.clear();
    for (const auto &job : renderQueue(m_pipeline.jobs())) {
        const PipelineJob *raw = job.get();
        // The signals sit in one braced list, so they must all have the same member pointer type;
        // one with different parameters would not compile here and needs its own connect.
        for (auto signal : {&PipelineJob::stateChanged, &PipelineJob::progressChanged, &PipelineJob::detailTextChanged,
                            &PipelineJob::statusTextChanged, &PipelineJob::isWaitingForRenderChanged,
                            &PipelineJob::finishedAtChanged, &PipelineJob::outputURLChanged, &PipelineJob::stagesChanged,
                            &PipelineJob::blockersChanged})
            m_jobConnections << connect(raw, signal, this, &RenderQueueModel::scheduleRefresh);
    }
}

// Progress arrives many times a second; one refresh per turn of the event loop is enough.
void RenderQueueModel::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh runs, so a change signalled during it schedules another pass
        // and is not lost.
        m_refreshPending = false;
        refresh();
    });
}

// Builds a snapshot and a row per job in the order renderQueue gives, then derives the label, the
// active count and the clear offer from all snapshots together. Every member is assigned and the
// row model updated before changed is emitted, so handlers never read a mix of old and new state.
void RenderQueueModel::refresh()
{
    QList<RenderJobSnapshot> snapshots;
    QVariantList rows;
    for (const auto &job : renderQueue(m_pipeline.jobs())) {
        // Stays empty without tools, and the snapshot is then made with no install to show.
        std::optional<RenderInstall> install;
        if (m_tools)
            install = installStatus(job->state() == PipelineJob::State::WaitingForSetup, job->blockers(),
                                    [tools = m_tools.data()](ExternalTool tool) { return tools->status(tool); });
        const RenderJobSnapshot snapshot = RenderJobSnapshot::of(*job, m_pipeline, install);
        snapshots << snapshot;
        const RenderQueueLine line = RenderQueueLine::derive(snapshot);
        QString fileName;
        // The name comes from the first render step's output path, so "/tmp/a.mp4" shows as
        // "a.mp4". A job with no such step gets an empty name.
        for (const PipelineStep &step : job->steps()) {
            if (const auto *render = std::get_if<steps::Render>(&step)) {
                fileName = QFileInfo(render->request.output.toLocalFile()).fileName();
                break;
            }
        }
        QVariantList actions;
        switch (snapshot.phase) {
        case RenderJobSnapshot::Phase::Active:
            actions << action(QStringLiteral("stop"), "停止", QStringLiteral("xmark"));
            break;
        case RenderJobSnapshot::Phase::Completed:
            // A completed job whose output is not there has nothing to reveal, so it falls through
            // and offers removal like a cancelled one.
            if (snapshot.hasOutput) {
                actions << action(QStringLiteral("reveal"), "在文件管理器中显示", QStringLiteral("folder"));
                break;
            }
            [[fallthrough]];
        case RenderJobSnapshot::Phase::Cancelled:
            actions << action(QStringLiteral("remove"), "移除", QStringLiteral("xmark"));
            break;
        case RenderJobSnapshot::Phase::Failed:
            actions << action(QStringLiteral("retry"), "重试", QStringLiteral("arrow.clockwise"))
                    << action(QStringLiteral("remove"), "移除", QStringLiteral("xmark"));
            break;
        }
        rows << QVariantMap{{QStringLiteral("id"), job->id().toString(QUuid::WithoutBraces)},
                            {QStringLiteral("title"), job->title()},
                            {QStringLiteral("fileName"), fileName},
                            {QStringLiteral("lineKind"), viewKey(QMetaEnum::fromType<RenderQueue::LineKind>().valueToKey(int(line.kind)))},
                            {QStringLiteral("lineText"), line.text},
                            {QStringLiteral("fraction"), line.fraction},
                            {QStringLiteral("dimmed"), snapshot.place.has_value()},
                            {QStringLiteral("thumbnail"), job->thumbnailURL().value_or(QUrl())},
                            {QStringLiteral("actions"), actions}};
    }
    m_label = RenderQueueLabel::derive(snapshots, m_mediaID);
    m_activeCount = activeCountText(snapshots);
    // The namespace is needed: inside the class the plain name finds the getter of the same name,
    // which takes no arguments.
    m_offersClear = pelko::offersClearFinished(snapshots);
    m_rows = rows;
    m_rowModel->update(rows);
    Q_EMIT changed();
}

QAbstractListModel *RenderQueueModel::rowModel() const
{
    return m_rowModel;
}

int RenderQueueModel::rowAnimationDuration() const
{
    return Motion::forcedByEnvironmentVariable() ? 0 : 150;
}

QString RenderQueueModel::labelKindName() const
{
    return viewKey(QMetaEnum::fromType<RenderQueue::LabelKind>().valueToKey(int(m_label.kind)));
}

void RenderQueueModel::act(const QString &jobID, const QString &actionName)
{
    // The row may belong to a job that has left the pipeline since it was drawn; the call then
    // does nothing.
    const auto job = findJob(m_pipeline.jobs(), QUuid::fromString(jobID));
    if (!job)
        return;
    // Stop and remove are the same call to the pipeline; only the button differs, by the phase the
    // job was in at the last refresh.
    if (actionName == QLatin1String("stop") || actionName == QLatin1String("remove"))
        m_pipeline.cancel(job);
    else if (actionName == QLatin1String("retry"))
        m_pipeline.retry(job);
    else if (actionName == QLatin1String("reveal") && job->outputURL()) {
        const QString path = job->outputURL()->toLocalFile();
        // The revealer reports failure by returning false, and the signal then carries a
        // ready-made title and message for the window to show.
        if (!m_reveal(path))
            emit revealFailed(revealFailureTitle(), revealFailureMessage(path));
    }
}

void RenderQueueModel::clearFinished()
{
    m_pipeline.clearFinishedRenderJobs();
}

// Fixed texts by key; an unknown key gives an empty string.
QString RenderQueueModel::title(const QString &key) const
{
    if (key == QLatin1String("header"))
        return QCoreApplication::translate("Studio", "导出队列");
    if (key == QLatin1String("empty"))
        return QCoreApplication::translate("Studio", "没有导出");
    if (key == QLatin1String("clear"))
        return QCoreApplication::translate("Studio", "清除已完成");
    return {};
}

} // namespace pelko
