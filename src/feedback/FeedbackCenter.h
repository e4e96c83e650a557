#pragma once

#include "feedback/FeedbackContext.h"
#include "feedback/FeedbackForm.h"

#include <QList>
#include <QObject>

#include <optional>

namespace pelko {

// The one holder of the report that the library window is to show as a sheet, and the maker
// of feedback forms for every surface. Writers: alerts, settings actions, failure surfaces
// without a view of their own; reader and clearer: the sheet. A report posted while another
// is shown waits until that one closes, so a form being typed in is never replaced.
// Main thread.
class FeedbackCenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingChanged)
    Q_PROPERTY(pelko::FeedbackContext pending READ pendingOrGeneral NOTIFY pendingChanged)

public:
    explicit FeedbackCenter(QObject *parent = nullptr);

    // The program's center, made on first use.
    static FeedbackCenter &shared();

    void setServices(FeedbackServices services) { m_services = std::move(services); }
    const FeedbackServices &services() const { return m_services; }

    const std::optional<FeedbackContext> &pending() const { return m_pending; }
    bool hasPending() const { return m_pending.has_value(); }
    FeedbackContext pendingOrGeneral() const { return m_pending.value_or(FeedbackContext::generalContext()); }
    // Reports still waiting behind the shown one, oldest first.
    const QList<FeedbackContext> &waiting() const { return m_waiting; }

    // Shows the report, or queues it behind the shown one; the shown report again (same id)
    // changes nothing.
    void post(const FeedbackContext &context);
    // The general report ("写反馈…" of the settings page, the sidebar card).
    Q_INVOKABLE void postGeneral() { post(FeedbackContext::generalContext()); }
    // A report from a surface that has its source's raw value and lines at hand.
    Q_INVOKABLE void postReport(const QString &source, const QStringList &lines);
    // A modal alert's "反馈…".
    Q_INVOKABLE void postAlert(const QString &message, const QString &informative);
    // The sheet closed: the next waiting report, or none.
    Q_INVOKABLE void dismiss();

    // A new form for a context; the caller (the view) owns it.
    Q_INVOKABLE pelko::FeedbackForm *makeForm(const pelko::FeedbackContext &context);
    // A form for the report a surface names by its source's raw value and lines.
    // A form for the report waiting its turn (or the general one).
    Q_INVOKABLE pelko::FeedbackForm *makePendingForm() { return makeForm(pendingOrGeneral()); }
    Q_INVOKABLE pelko::FeedbackForm *makeReportForm(const QString &source, const QStringList &lines);

signals:
    void pendingChanged();

private:
    std::optional<FeedbackContext> m_pending;
    QList<FeedbackContext> m_waiting;
    FeedbackServices m_services;
};

} // namespace pelko
