#pragma once

#include "pipeline/PipelineCoordinator.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// What the card of one export notice shows.
struct ExportNoticeCard {
    bool isFailure = false;
    QString headline;      // "导出完成" / "导出失败"
    QString fileName;      // the output's file name, else the job's title
    QString failureText;   // empty for a success
    QString feedbackTitle; // "效果不对？" / "反馈"
    bool showsReveal = false;
    friend bool operator==(const ExportNoticeCard &, const ExportNoticeCard &) = default;
};

ExportNoticeCard exportNoticeCard(const ExportNotice &notice);

// The lines of the feedback report about a notice.
QStringList exportNoticeFeedbackLines(const ExportNotice &notice);

// When a shown notice leaves by itself, on a monotonic clock in milliseconds: 10 s after it
// appears, 20 s after a failure, and never while it is held (its feedback form is open, or one
// of its buttons has the keyboard focus); once let go after the time is up, the card stays
// about one second more.
class ExportNoticeTimer {
public:
    static constexpr qint64 successDelay = 10'000;
    static constexpr qint64 failureDelay = 20'000;
    static constexpr qint64 feedbackRecheck = 1'000;

    // A new notice appeared at `now`; the timer starts from the beginning.
    void start(const QUuid &id, bool isFailure, qint64 now);
    void stop() { m_id.reset(); }
    void setHeld(bool held, qint64 now);

    std::optional<QUuid> noticeID() const { return m_id; }
    // The next moment worth checking; none while no notice is timed.
    std::optional<qint64> nextCheck() const;
    // The notice to dismiss at `now`, if its time has come.
    std::optional<QUuid> due(qint64 now);

private:
    std::optional<QUuid> m_id;
    qint64 m_deadline = 0;
    bool m_held = false;
};

} // namespace pelko
