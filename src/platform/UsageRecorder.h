#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace pelko {

class UsageEvents;

// The program's usage-event recorder as an object the windows receive with the other shared
// services ("usage"): the environment makes one over its recorder, and a view model takes
// `events()` from it, so that what the windows record reaches the same recorder as the
// pipeline's events. Main thread only.
class UsageRecorder : public QObject {
    Q_OBJECT

public:
    explicit UsageRecorder(UsageEvents &events, QObject *parent = nullptr);

    UsageEvents &events() const { return m_events; }

    Q_INVOKABLE void capture(const QString &event, const QVariantMap &properties = {});

    // The recorder of a window given no "usage" object: events go nowhere.
    static UsageEvents &eventsOf(const QObject *recorder);

private:
    UsageEvents &m_events;
};

} // namespace pelko
