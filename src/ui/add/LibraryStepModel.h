#pragma once

#include "LibraryStep.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

namespace pelko {

class AppSettings;
class LibraryActions;

// The library step for the views. Its actions go through the library window's actions with no
// unfinished jobs counted (none can run before a library is open), so they never ask about a
// switch; a failure shows the actions' own alert. Main thread only.
class LibraryStepModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("settings/AppSettings.h")
    Q_MOC_INCLUDE("LibraryActions.h")
    Q_PROPERTY(pelko::AppSettings *settings READ settings WRITE setSettings NOTIFY servicesChanged)
    Q_PROPERTY(pelko::LibraryActions *actions READ actions WRITE setActions NOTIFY servicesChanged)
    // {header, newTitle, openTitle, recentCaption, revealTitle, forgetTitle,
    //  rows: [{path, name, detail, systemImage, exists}]}
    Q_PROPERTY(QVariantMap view READ view NOTIFY viewChanged)
public:
    explicit LibraryStepModel(QObject *parent = nullptr);

    AppSettings *settings() const;
    void setSettings(AppSettings *settings);
    LibraryActions *actions() const;
    void setActions(LibraryActions *actions);
    QVariantMap view() const { return m_view; }

    // Tests look at other folders than the real file system's.
    void setExists(LibraryStep::Exists exists);

    Q_INVOKABLE void newLibrary();
    Q_INVOKABLE void openLibrary();
    // A row's folder; a folder that is gone is not opened.
    Q_INVOKABLE void openRecent(const QString &path);
    Q_INVOKABLE void reveal(const QString &path);
    Q_INVOKABLE void forget(const QString &path);
    // The folders may have come or gone since: look again.
    Q_INVOKABLE void refresh();

signals:
    void servicesChanged();
    void viewChanged();

private:
    QPointer<AppSettings> m_settings;
    QPointer<LibraryActions> m_actions;
    QList<QMetaObject::Connection> m_connections;
    LibraryStep::Exists m_exists;
    QVariantMap m_view;
};

} // namespace pelko
