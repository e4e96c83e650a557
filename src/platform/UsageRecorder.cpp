/*
 * Passes events on to a recorder it only refers to, which must outlive it.
 */
#include "platform/UsageRecorder.h"

#include "platform/UsageEvents.h"

namespace pelko {

UsageRecorder::UsageRecorder(UsageEvents &events, QObject *parent) : QObject(parent), m_events(events) {}

void UsageRecorder::capture(const QString &event, const QVariantMap &properties)
{
    m_events.capture(event, properties);
}

// qobject_cast gives null both for a null pointer and for an object of another type.
UsageEvents &UsageRecorder::eventsOf(const QObject *recorder)
{
    const auto *typed = qobject_cast<const UsageRecorder *>(recorder);
    return typed ? typed->events() : UsageEvents::none();
}

} // namespace pelko
