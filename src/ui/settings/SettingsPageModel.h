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
    // The detail area's width in, the form's side margin out.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY marginChanged)
    Q_PROPERTY(double margin READ margin NOTIFY marginChanged)

public:
    using QObject::QObject;

    SettingsPane pane() const { return m_pane; }
    QString paneRaw() const;
    void setPane(const QString &raw);
    QString title() const;
    double width() const { return m_width; }
    void setWidth(double width);
    double margin() const;

signals:
    void paneChanged();
    void marginChanged();

private:
    SettingsPane m_pane = SettingsPane::General;
    double m_width = 0;
};

} // namespace pelko
