#pragma once

#include "DownloadWorkflow.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pelko {

class AppNavigation;
class AppSettings;
class SpeechModelStore;
class ToolManager;
class WindowRouter;

// The step rail of the dialogs that add videos, shared by the download and the import sheet:
// the rows of one source (their states, captions, notices and the recognition and translation
// boxes) and what the rows' switches, menus and buttons do. Every choice is a setting, written
// at once. The sheet that owns the rail draws its own first step inside the rail's first row.
// Main thread only.
class WorkflowRail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sheet that shows it")
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    explicit WorkflowRail(DownloadWorkflow::Source source, QObject *parent = nullptr);

    // Any of them may be null: the rail is then empty and its actions do nothing.
    void setServices(AppSettings *settings, ToolManager *tools, SpeechModelStore *models, AppNavigation *navigation);
    // The download step's caption says when only the sound is kept.
    void setPlaysOnline(bool playsOnline);

    std::optional<DownloadWorkflow::Context> context() const;
    const QVariantList &rows() const { return m_rows; }
    // The rows of a source as the rail shows them.
    static QVariantList rowsFor(const DownloadWorkflow::Context &context, DownloadWorkflow::Source source,
                                bool playsOnline);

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
    // "看效果": the explainer window "smart-line-breaks" or "smart-translation", through the
    // router when one is set.
    Q_INVOKABLE void openExplainer(const QString &sceneId);
    void setRouter(WindowRouter *router);
    Q_INVOKABLE void setSmartLineBreaks(bool on);
    Q_INVOKABLE void setSmartTranslation(bool on);
    // Asks the owning sheet to close (leaving), then opens the settings page ("speech" or
    // "aiProviders").
    Q_INVOKABLE void showSettings(const QString &pane);

signals:
    void rowsChanged();
    void leaving();

private:
    void refresh();

    DownloadWorkflow::Source m_source;
    bool m_playsOnline = false;
    QPointer<AppSettings> m_settings;
    QPointer<ToolManager> m_tools;
    QPointer<SpeechModelStore> m_models;
    QPointer<AppNavigation> m_navigation;
    QPointer<WindowRouter> m_router;
    QList<QMetaObject::Connection> m_connections;
    QVariantList m_rows;
};

} // namespace pelko
