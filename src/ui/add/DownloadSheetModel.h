#pragma once

#include "DownloadWorkflow.h"
#include "WorkflowRail.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace pelko {

class AppNavigation;
class AppSettings;
class SpeechModelStore;
class ToolManager;
class WindowRouter;
class PipelineCoordinator;

// The download dialog for the links waiting in the navigation: shown while there are some,
// with its texts, choice tiles and step rail computed here. Every choice is a setting, written
// at once; confirming submits the links, and either button empties the waiting links.
// Main thread only.
class DownloadSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("settings/AppSettings.h")
    Q_MOC_INCLUDE("shell/AppNavigation.h")
    Q_MOC_INCLUDE("process/ToolManager.h")
    Q_MOC_INCLUDE("speech/SpeechModelStore.h")
    Q_MOC_INCLUDE("pipeline/PipelineCoordinator.h")
    Q_PROPERTY(pelko::AppSettings *settings READ settingsObject WRITE setSettingsObject NOTIFY servicesChanged)
    Q_PROPERTY(pelko::AppNavigation *navigation READ navigationObject WRITE setNavigationObject NOTIFY servicesChanged)
    Q_PROPERTY(pelko::ToolManager *tools READ toolsObject WRITE setToolsObject NOTIFY servicesChanged)
    Q_PROPERTY(pelko::SpeechModelStore *models READ modelsObject WRITE setModelsObject NOTIFY servicesChanged)
    Q_PROPERTY(pelko::PipelineCoordinator *pipeline READ pipelineObject WRITE setPipelineObject NOTIFY servicesChanged)
    Q_MOC_INCLUDE("WindowRouter.h")
    // Opens the explainer windows of the rail's options.
    Q_PROPERTY(pelko::WindowRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    // Everything the sheet shows: texts, tiles and rows (see view()).
    Q_PROPERTY(QVariantMap view READ view NOTIFY viewChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY viewChanged)
    // The step rail: its rows (the same as the view's "rows") and what they do.
    Q_PROPERTY(pelko::WorkflowRail *rail READ rail CONSTANT)
public:
    explicit DownloadSheetModel(QObject *parent = nullptr);

    AppSettings *settingsObject() const;
    AppNavigation *navigationObject() const;
    ToolManager *toolsObject() const;
    SpeechModelStore *modelsObject() const;
    PipelineCoordinator *pipelineObject() const;
    void setSettingsObject(AppSettings *settings);
    void setNavigationObject(AppNavigation *navigation);
    void setToolsObject(ToolManager *tools);
    void setModelsObject(SpeechModelStore *models);
    void setPipelineObject(PipelineCoordinator *pipeline);

    WindowRouter *router() const;
    void setRouter(WindowRouter *router);

    const QVariantMap &view() const { return m_view; }
    bool isVisible() const { return m_view.value(QStringLiteral("visible")).toBool(); }
    WorkflowRail *rail() const { return m_rail; }

    Q_INVOKABLE void choosePlayback(bool online);
    Q_INVOKABLE void chooseQuality(int index);
    // The switch of a row: applies the written value.
    Q_INVOKABLE void setStepOn(const QString &step, bool on);
    Q_INVOKABLE void installTools();
    Q_INVOKABLE void downloadModel();
    Q_INVOKABLE void pauseModelDownload();
    Q_INVOKABLE void chooseSpokenLanguage(int index);
    Q_INVOKABLE void chooseSpeechModel(const QString &id);
    // The n-th model of the grouped menu, Whisper's first.
    Q_INVOKABLE void chooseSpeechModelAt(int index);
    Q_INVOKABLE void chooseTargetLanguage(int index);
    // The n-th model over the usable providers' sections.
    Q_INVOKABLE void chooseTranslationModel(int index);
    // "看效果": the explainer window "smart-line-breaks" or "smart-translation".
    Q_INVOKABLE void openExplainer(const QString &sceneId);
    Q_INVOKABLE void setSmartLineBreaks(bool on);
    Q_INVOKABLE void setSmartTranslation(bool on);
    // Closes the dialog, then opens the settings page ("speech" or "aiProviders").
    Q_INVOKABLE void showSettings(const QString &pane);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void servicesChanged();
    void viewChanged();
    void routerChanged();

private:
    std::optional<DownloadWorkflow::Context> context() const;
    void connectServices();
    void refresh();
    QVariantMap computeView() const;

    QPointer<QObject> m_settings;
    QPointer<QObject> m_navigation;
    QPointer<QObject> m_tools;
    QPointer<QObject> m_models;
    QPointer<QObject> m_pipeline;
    QPointer<WindowRouter> m_router;
    QList<QMetaObject::Connection> m_connections;
    WorkflowRail *m_rail = nullptr;
    QVariantMap m_view;
};

} // namespace pelko
