#pragma once

#include "platform/PortalFileChooser.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

namespace pelko {

// One request of the portal's file chooser: waits for the Response signal of the request
// object (or objects: a portal older than the handle token names its own) and answers once,
// then deletes itself. Used by PortalFileChooser only.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    PortalRequest(QDBusConnection bus, PortalFileChooser::Done done);

    bool listen(const QString &path);
    void finish(PortalFileChooser::Outcome outcome, const QList<QUrl> &files = {});

public slots:
    void response(uint code, const QVariantMap &results);

private:
    QDBusConnection m_bus;
    PortalFileChooser::Done m_done;
    QStringList m_paths;
};

} // namespace pelko
