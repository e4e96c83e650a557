#pragma once

#include "ExportNoticeState.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pelko {

class PipelineCoordinator;

// The export notice card of the library window: its texts and actions, and the timer that
// closes it. The clock is monotonic milliseconds; tests hand in their own. Main thread.
class ExportNoticeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the library window model")
    Q_PROPERTY(bool visible READ visible NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeID READ noticeID NOTIFY noticeChanged)
    Q_PROPERTY(bool isFailure READ isFailure NOTIFY noticeChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY noticeChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY noticeChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY noticeChanged)
    Q_PROPERTY(QString feedbackTitle READ feedbackTitle NOTIFY noticeChanged)
    Q_PROPERTY(bool showsReveal READ showsReveal NOTIFY noticeChanged)
    Q_PROPERTY(QString closeTitle READ closeTitle CONSTANT)
    Q_PROPERTY(QString revealTitle READ revealTitle CONSTANT)
    // 200 ms, or 0 when the system asks for reduced motion (PELKO_REDUCE_MOTION).
    Q_PROPERTY(int animationDuration READ animationDuration CONSTANT)
    Q_PROPERTY(bool feedbackOpen READ feedbackOpen WRITE setFeedbackOpen NOTIFY feedbackOpenChanged)
    // One of the card's buttons has the keyboard focus: the card stays, so that it does not go
    // from under a user who reached it with Tab.
    Q_PROPERTY(bool keysInside READ keysInside WRITE setKeysInside NOTIFY keysInsideChanged)

public:
    using Clock = std::function<qint64()>;
    using Revealer = std::function<bool(const QString &path)>;

    ExportNoticeModel(PipelineCoordinator &pipeline, Clock clock = {}, QObject *parent = nullptr);

    void setRevealer(Revealer revealer) { m_reveal = std::move(revealer); }
    // For tests of the window that must not race the notice's own time.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    bool visible() const { return m_notice.has_value(); }
    QString noticeID() const { return m_notice ? m_notice->id.toString(QUuid::WithoutBraces) : QString(); }
    bool isFailure() const { return m_card.isFailure; }
    QString headline() const { return m_card.headline; }
    QString fileName() const { return m_card.fileName; }
    QString failureText() const { return m_card.failureText; }
    QString feedbackTitle() const { return m_card.feedbackTitle; }
    bool showsReveal() const { return m_card.showsReveal; }
    QString closeTitle() const;
    QString revealTitle() const;
    bool feedbackOpen() const { return m_feedbackOpen; }
    bool keysInside() const { return m_keysInside; }
    void setKeysInside(bool inside);
    int animationDuration() const;
    QStringList feedbackLines() const;

    // Opens and closes the card's feedback form; while it is open the card stays.
    void setFeedbackOpen(bool open);
    // The feedback link: asks for the feedback form about this notice. The form reports back
    // through feedbackOpen while it is shown.
    Q_INVOKABLE void openFeedback();
    Q_INVOKABLE void close();
    Q_INVOKABLE void revealOutput();
    // Dismisses the notice if its time has come; the timer calls it, tests may too.
    Q_INVOKABLE void checkTimer();

signals:
    void noticeChanged();
    void feedbackOpenChanged();
    void keysInsideChanged();
    void feedbackRequested(const QStringList &lines);
    // Neither a file manager nor a folder handler showed the output: what the window tells.
    void revealFailed(const QString &title, const QString &message);
    // A new failure notice: its window comes forward, so that an export started from a player
    // window does not fail unseen behind it.
    void failureArrived();

private:
    void noticeArrived();
    void dismiss(const QUuid &id);
    void schedule();
    void updateHold();

    PipelineCoordinator &m_pipeline;
    Clock m_clock;
    Revealer m_reveal;
    std::optional<ExportNotice> m_notice;
    ExportNoticeCard m_card;
    ExportNoticeTimer m_timer;
    QTimer m_wakeUp;
    bool m_feedbackOpen = false;
    bool m_keysInside = false;
};

} // namespace pelko
