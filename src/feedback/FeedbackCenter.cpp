#include "feedback/FeedbackCenter.h"

#include <QCoreApplication>

namespace pelko {

FeedbackCenter::FeedbackCenter(QObject *parent) : QObject(parent) {}

FeedbackCenter &FeedbackCenter::shared()
{
    static FeedbackCenter *center = [] {
        auto *made = new FeedbackCenter(QCoreApplication::instance());
        return made;
    }();
    return *center;
}

void FeedbackCenter::post(const FeedbackContext &context)
{
    if (!m_pending) {
        m_pending = context;
        emit pendingChanged();
        return;
    }
    if (m_pending->id == context.id)
        return;
    for (const FeedbackContext &queued : std::as_const(m_waiting)) {
        if (queued.id == context.id)
            return;
    }
    m_waiting.append(context);
}

void FeedbackCenter::postReport(const QString &source, const QStringList &lines)
{
    post(FeedbackContext::make(FeedbackContext::sourceFromRaw(source).value_or(FeedbackContext::Source::General), lines));
}

void FeedbackCenter::postAlert(const QString &message, const QString &informative)
{
    post(FeedbackContext::fromAlert(message, informative));
}

void FeedbackCenter::dismiss()
{
    if (!m_pending)
        return;
    if (m_waiting.isEmpty())
        m_pending.reset();
    else
        m_pending = m_waiting.takeFirst();
    emit pendingChanged();
}

FeedbackForm *FeedbackCenter::makeForm(const FeedbackContext &context)
{
    // Without a parent, the engine that asked owns it.
    return new FeedbackForm(context, m_services);
}

FeedbackForm *FeedbackCenter::makeReportForm(const QString &source, const QStringList &lines)
{
    return makeForm(FeedbackContext::make(FeedbackContext::sourceFromRaw(source).value_or(FeedbackContext::Source::General), lines));
}

} // namespace pelko
