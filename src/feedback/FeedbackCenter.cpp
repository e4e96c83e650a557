#include "feedback/FeedbackCenter.h"

#include <QCoreApplication>

namespace pelko {

namespace {

// A surface names its source by the raw value ("translate_failed") or by the case's name
// ("translateFailed"); anything else is a general report.
FeedbackContext::Source sourceNamed(const QString &name)
{
    if (const auto source = FeedbackContext::sourceFromRaw(name))
        return *source;
    QString raw;
    for (const QChar c : name) {
        if (c.isUpper())
            raw += QLatin1Char('_') + c.toLower();
        else
            raw += c;
    }
    return FeedbackContext::sourceFromRaw(raw).value_or(FeedbackContext::Source::General);
}

} // namespace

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
    // "写反馈…" and the sidebar's card: the one general report of the run.
    if (lines.isEmpty() && sourceNamed(source) == FeedbackContext::Source::General) {
        postGeneral();
        return;
    }
    post(FeedbackContext::make(sourceNamed(source), lines));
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
    return makeForm(FeedbackContext::make(sourceNamed(source), lines));
}

} // namespace pelko
