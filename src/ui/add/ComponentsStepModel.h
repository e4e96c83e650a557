#pragma once

#include "ComponentsStep.h"
#include "async/TaskHandle.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUuid>
#include <QVariantMap>

namespace pelko {

class AppNavigation;
class AppSettings;
class ToolManager;
class UsageEvents;
class UsageRecorder;

// The components step for the views: re-derives the page whenever a tool's status changes.
// One model lives as long as the step's view, so going back and returning starts it afresh.
class ComponentsStepModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("process/ToolManager.h")
    Q_MOC_INCLUDE("settings/AppSettings.h")
    Q_MOC_INCLUDE("shell/AppNavigation.h")
    Q_MOC_INCLUDE("shell/UsageRecorder.h")
    Q_PROPERTY(pelko::ToolManager *tools READ toolsObject WRITE setToolsObject NOTIFY servicesChanged)
    Q_PROPERTY(pelko::AppSettings *settings READ settingsObject WRITE setSettingsObject NOTIFY servicesChanged)
    Q_PROPERTY(pelko::AppNavigation *navigation READ navigationObject WRITE setNavigationObject NOTIFY servicesChanged)
    // The program's recorder; finishing records its event through it.
    Q_PROPERTY(pelko::UsageRecorder *usage READ usageRecorder WRITE setUsageRecorder NOTIFY servicesChanged)
    // {header, rows: [{tool, systemImage, title, caption, failure, status, progress, statusText}],
    //  subtitle, happy, busy, primaryTitle, primaryDownloads, primaryEnabled, footer, footerText,
    //  backTitle, feedbackTitle, retryTitle}
    Q_PROPERTY(QVariantMap view READ view NOTIFY viewChanged)
public:
    explicit ComponentsStepModel(QObject *parent = nullptr) : QObject(parent) {}

    ToolManager *toolsObject() const;
    AppSettings *settingsObject() const;
    AppNavigation *navigationObject() const;
    void setToolsObject(ToolManager *tools);
    void setSettingsObject(AppSettings *settings);
    void setNavigationObject(AppNavigation *navigation);
    UsageRecorder *usageRecorder() const;
    void setUsageRecorder(UsageRecorder *recorder);
    // Nothing is recorded until one is given (directly or through the recorder).
    void setUsageEvents(UsageEvents *usage) { m_usage = usage; }

    QVariantMap view() const { return m_view; }
    bool hasStarted() const { return m_hasStarted; }

    // The primary button: downloads what is missing, or finishes. Return presses it too.
    Q_INVOKABLE void activatePrimary();
    Q_INVOKABLE void installMissing();
    // raw: the row's tool value.
    Q_INVOKABLE void retry(int raw);
    // The feedback link of a failed row: hands on what the report is about.
    Q_INVOKABLE void reportFailure(int raw);
    Q_INVOKABLE bool finish();
    // While the step is on screen the tools are checked once; leaving drops the check.
    Q_INVOKABLE void setShown(bool shown);

signals:
    void servicesChanged();
    void viewChanged();
    // For the feedback popover: a new report's id, its source ("component_failed") and lines.
    void feedbackRequested(const QUuid &id, const QString &source, const QStringList &lines);

private:
    void refresh();

    QPointer<ToolManager> m_tools;
    QPointer<AppSettings> m_settings;
    QPointer<AppNavigation> m_navigation;
    UsageEvents *m_usage = nullptr;
    QPointer<UsageRecorder> m_recorder;
    QMetaObject::Connection m_statusConnection;
    TaskHandle<> m_check;
    bool m_hasStarted = false;
    QVariantMap m_view;
};

} // namespace pelko
