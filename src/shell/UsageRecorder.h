#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace pelko {

class UsageEvents;

// The program's usage-event recorder as an object the windows receive: the views record their
// events through it without knowing whether anything is sent. Main thread only.
class UsageRecorder : public QObject {
    Q_OBJECT

public:
    explicit UsageRecorder(UsageEvents &events, QObject *parent = nullptr);

    UsageEvents &events() const { return m_events; }
    Q_INVOKABLE void capture(const QString &event, const QVariantMap &properties = {});

private:
    UsageEvents &m_events;
};

} // namespace pelko
