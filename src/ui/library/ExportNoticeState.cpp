/*
 * Turns an export notice into card texts and feedback lines, and keeps the deadline at which a
 * card should leave. The timer reads no clock and wakes nobody: callers pass in the current time,
 * ask nextCheck when to come back, and let due name the notice to dismiss.
 */
#include "ExportNoticeState.h"

#include "feedback/FeedbackContext.h"

#include <QCoreApplication>

namespace pelko {

ExportNoticeCard exportNoticeCard(const ExportNotice &notice)
{
    ExportNoticeCard card;
    card.isFailure = notice.failure.has_value();
    card.headline = QCoreApplication::translate("App", card.isFailure ? "导出失败" : "导出完成");
    card.fileName = notice.outputURL ? notice.outputURL->fileName() : notice.title;
    card.failureText = notice.failure.value_or(QString());
    card.feedbackTitle = QCoreApplication::translate("Feedback", card.isFailure ? "反馈" : "效果不对？");
    card.showsReveal = notice.outputURL.has_value();
    return card;
}

QStringList exportNoticeFeedbackLines(const ExportNotice &notice)
{
    QStringList lines;
    lines.append(QCoreApplication::translate("Feedback", notice.failure ? "导出失败" : "导出完成"));
    if (notice.settings)
        lines.append(*notice.settings);
    if (notice.failure) {
        const QString first = firstLineTrimmed(*notice.failure);
        if (!first.isEmpty())
            lines.append(first);
    }
    if (notice.toolOutput && !notice.toolOutput->isEmpty())
        lines.append(*notice.toolOutput);
    return lines;
}

void ExportNoticeTimer::start(const QUuid &id, bool isFailure, qint64 now)
{
    // A hold already in force carries over to the new notice, since m_held is not reset here.
    m_id = id;
    m_deadline = now + (isFailure ? failureDelay : successDelay);
}

void ExportNoticeTimer::setHeld(bool held, qint64 now)
{
    // With a deadline of 10000, a release at 7000 leaves it alone, while a release at 12000 moves
    // it to 13000.
    if (m_held == held)
        return;
    m_held = held;
    // The time ran out while the card was held: it goes at the next one-second check.
    if (!held && m_id && now >= m_deadline)
        m_deadline = now + feedbackRecheck;
}

std::optional<qint64> ExportNoticeTimer::nextCheck() const
{
    if (!m_id || m_held)
        return std::nullopt;
    return m_deadline;
}

std::optional<QUuid> ExportNoticeTimer::due(qint64 now)
{
    if (!m_id || m_held || now < m_deadline)
        return std::nullopt;
    // Forgetting the id makes a started notice come due at most once.
    const QUuid id = *m_id;
    m_id.reset();
    return id;
}

} // namespace pelko
