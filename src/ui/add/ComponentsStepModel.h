#pragma once

#include "ComponentsStep.h"
#include "async/TaskHandle.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

namespace pelko {

class AppNavigation;
class AppSettings;
class ToolManager;
class UsageEvents;

// The components step for the views: re-derives the page whenever a tool's status changes.
// One model lives as long as the step's view, so going back and returning starts it afresh.
class ComponentsStepModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *tools READ toolsObject WRITE setToolsObject NOTIFY servicesChanged)
    Q_PROPERTY(QObject *settings READ settingsObject WRITE setSettingsObject NOTIFY servicesChanged)
    Q_PROPERTY(QObject *navigation READ navigationObject WRITE setNavigationObject NOTIFY servicesChanged)
    // {rows: [{tool, systemImage, title, caption, failure, status, progress, statusText}],
    //  subtitle, happy, busy, primaryTitle, primaryDownloads, primaryEnabled, footer, footerText}
    Q_PROPERTY(QVariantMap view READ view NOTIFY viewChanged)
public:
    explicit ComponentsStepModel(QObject *parent = nullptr) : QObject(parent) {}

    QObject *toolsObject() const;
    QObject *settingsObject() const;
    QObject *navigationObject() const;
    void setToolsObject(QObject *object);
    void setSettingsObject(QObject *object);
    void setNavigationObject(QObject *object);
    // Nothing is recorded until one is given.
    void setUsageEvents(UsageEvents *usage) { m_usage = usage; }

    QVariantMap view() const { return m_view; }
    bool hasStarted() const { return m_hasStarted; }

    // The primary button: downloads what is missing, or finishes. Return presses it too.
    Q_INVOKABLE void activatePrimary();
    Q_INVOKABLE void installMissing();
    // raw: the row's tool value.
    Q_INVOKABLE void retry(int raw);
    Q_INVOKABLE bool finish();
    // While the step is on screen the tools are checked once; leaving drops the check.
    Q_INVOKABLE void setShown(bool shown);

signals:
    void servicesChanged();
    void viewChanged();

private:
    void refresh();

    QPointer<ToolManager> m_tools;
    QPointer<AppSettings> m_settings;
    QPointer<AppNavigation> m_navigation;
    UsageEvents *m_usage = nullptr;
    QMetaObject::Connection m_statusConnection;
    TaskHandle<> m_check;
    bool m_hasStarted = false;
    QVariantMap m_view;
};

} // namespace pelko
