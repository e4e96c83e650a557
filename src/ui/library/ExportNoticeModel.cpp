/*
 * Mirrors the pipeline's current export notice as card texts and decides when that card goes away.
 * A change in the pipeline enters through noticeArrived, which rebuilds the card but restarts the
 * timing only for a notice with a new id. Dismissal runs the other way: it clears the notice in
 * the pipeline, and the card empties when the change signal comes back. After a change of notice
 * or hold, schedule re-arms one single-shot timer for the next check.
 */
#include "ExportNoticeModel.h"

#include "pipeline/PipelineCoordinator.h"
#include "platform/FileReveal.h"

#include <QCoreApplication>

#include <time.h>

namespace pelko {

ExportNoticeModel::ExportNoticeModel(PipelineCoordinator &pipeline, Clock clock, QObject *parent)
    : QObject(parent), m_pipeline(pipeline), m_clock(std::move(clock)),
      m_reveal([](const QString &path) { return revealInFileManager(path); })
{
    if (!m_clock) {
        // CLOCK_BOOTTIME keeps counting while the computer sleeps.
        m_clock = [] {
            // Seconds and nanoseconds are joined into whole milliseconds: 12 s and 345,678,901 ns
            // give 12345.
            timespec now{};
            clock_gettime(CLOCK_BOOTTIME, &now);
            return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
        };
    }
    m_wakeUp.setSingleShot(true);
    connect(&m_wakeUp, &QTimer::timeout, this, &ExportNoticeModel::checkTimer);
    connect(&pipeline, &PipelineCoordinator::exportNoticeChanged, this, &ExportNoticeModel::noticeArrived);
    // Picks up a notice that was posted before the signal was connected.
    noticeArrived();
}

QString ExportNoticeModel::closeTitle() const
{
    return QCoreApplication::translate("App", "关闭");
}

QString ExportNoticeModel::revealTitle() const
{
    return QCoreApplication::translate("App", "在文件管理器中显示");
}

int ExportNoticeModel::animationDuration() const
{
    return qEnvironmentVariableIsSet("PELKO_REDUCE_MOTION") ? 0 : 200;
}

QStringList ExportNoticeModel::feedbackLines() const
{
    return m_notice ? exportNoticeFeedbackLines(*m_notice) : QStringList();
}

void ExportNoticeModel::noticeArrived()
{
    const std::optional<ExportNotice> notice = m_pipeline.exportNotice();
    if (notice == m_notice)
        return;
    // The same id with other contents refreshes the texts but keeps the running deadline and
    // raises no second failureArrived.
    const bool sameCard = notice && m_notice && notice->id == m_notice->id;
    m_notice = notice;
    m_card = notice ? exportNoticeCard(*notice) : ExportNoticeCard{};
    if (!notice)
        m_timer.stop();
    else if (!sameCard)
        m_timer.start(notice->id, notice->failure.has_value(), m_clock());
    schedule();
    emit noticeChanged();
    if (notice && !sameCard && notice->failure)
        emit failureArrived();
}

void ExportNoticeModel::dismiss(const QUuid &id)
{
    // Compares with the pipeline's present notice, so a late request for an old id cannot clear a
    // newer one.
    const std::optional<ExportNotice> shown = m_pipeline.exportNotice();
    if (shown && shown->id == id)
        m_pipeline.postExportNotice(std::nullopt);
}

void ExportNoticeModel::setFeedbackOpen(bool open)
{
    if (m_feedbackOpen == open)
        return;
    m_feedbackOpen = open;
    updateHold();
    emit feedbackOpenChanged();
}

void ExportNoticeModel::setKeysInside(bool inside)
{
    if (m_keysInside == inside)
        return;
    m_keysInside = inside;
    updateHold();
    emit keysInsideChanged();
}

void ExportNoticeModel::updateHold()
{
    m_timer.setHeld(m_feedbackOpen || m_keysInside, m_clock());
    schedule();
}

void ExportNoticeModel::openFeedback()
{
    if (m_notice)
        emit feedbackRequested(feedbackLines());
}

void ExportNoticeModel::close()
{
    if (m_notice)
        dismiss(m_notice->id);
}

void ExportNoticeModel::revealOutput()
{
    if (!m_notice)
        return;
    // Both values are copied first, because dismissing can reset m_notice through noticeArrived.
    const QUuid id = m_notice->id;
    const std::optional<QString> path =
        m_notice->outputURL ? std::optional(m_notice->outputURL->toLocalFile()) : std::nullopt;
    dismiss(id);
    if (path && !m_reveal(*path))
        emit revealFailed(revealFailureTitle(), revealFailureMessage(*path));
}

void ExportNoticeModel::checkTimer()
{
    // A wake-up before the deadline dismisses nothing and is re-armed below for the time that
    // remains.
    if (const std::optional<QUuid> id = m_timer.due(m_clock()))
        dismiss(*id);
    schedule();
}

void ExportNoticeModel::schedule()
{
    const std::optional<qint64> next = m_timer.nextCheck();
    if (!next) {
        m_wakeUp.stop();
        return;
    }
    // A deadline already past is clamped to 0, so the check runs as soon as the event loop is
    // free.
    m_wakeUp.start(int(std::max<qint64>(0, *next - m_clock())));
}

} // namespace pelko
