#pragma once

#include "shell/SidebarItem.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The frame of one settings pane in the library window's detail area: its title and the
// margin that keeps the form in a centred column. Main thread.
class SettingsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "general", "speech", "aiProviders" or "translation"; another text shows the general pane.
    Q_PROPERTY(QString pane READ paneRaw WRITE setPane NOTIFY paneChanged)
    Q_PROPERTY(QString title READ title NOTIFY paneChanged)

public:
    using QObject::QObject;

    SettingsPane pane() const { return m_pane; }
    QString paneRaw() const;
    void setPane(const QString &raw);
    QString title() const;
    Q_INVOKABLE double contentMargin(double width) const;

signals:
    void paneChanged();

private:
    SettingsPane m_pane = SettingsPane::General;
};

} // namespace pelko
