/*
 * Hands usage events straight on to the UsageEvents it refers to, which must outlive it.
 */
#include "shell/UsageRecorder.h"

#include "platform/UsageEvents.h"

namespace pelko {

UsageRecorder::UsageRecorder(UsageEvents &events, QObject *parent) : QObject(parent), m_events(events) {}

void UsageRecorder::capture(const QString &event, const QVariantMap &properties)
{
    m_events.capture(event, properties);
}

} // namespace pelko
