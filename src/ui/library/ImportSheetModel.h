#pragma once

#include "ImportSheetState.h"
#include "WorkflowRail.h"
#include "library/LibraryTypes.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class AppNavigation;
class AppSettings;
class LibraryService;
class PipelineCoordinator;
class SpeechModelStore;
class ToolManager;
class UsageEvents;
class VideoImporter;

// The import sheet: shown while the navigation holds files to import; its texts, the chosen
// mode (from the setting each time it opens) and the confirm and cancel actions. Main thread.
class ImportSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the library window model")
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(bool linkMode READ linkMode WRITE setLinkMode NOTIFY linkModeChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY textsChanged)
    Q_PROPERTY(QString copyTitle READ copyTitle NOTIFY textsChanged)
    Q_PROPERTY(QString copyCaption READ copyCaption NOTIFY textsChanged)
    Q_PROPERTY(QString linkTitle READ linkTitle NOTIFY textsChanged)
    Q_PROPERTY(QString linkCaption READ linkCaption NOTIFY textsChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY textsChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY textsChanged)
    Q_PROPERTY(QString cancelTitle READ cancelTitle NOTIFY textsChanged)
    // The step rail: the import, then the subtitle steps with their settings and blockers.
    Q_PROPERTY(pelko::WorkflowRail *rail READ rail CONSTANT)

public:
    ImportSheetModel(AppNavigation &navigation, AppSettings &settings, LibraryService &library,
                     PipelineCoordinator &pipeline, ToolManager *tools, SpeechModelStore *models, UsageEvents &usage,
                     VideoImporter &importer, QObject *parent = nullptr);

    bool visible() const { return !m_urls.isEmpty(); }
    const QList<QUrl> &urls() const { return m_urls; }
    bool linkMode() const { return m_mode == VideoImportMode::Link; }
    void setLinkMode(bool link);
    QString title() const { return m_texts.title; }
    QString summary() const { return m_texts.summary; }
    QString copyTitle() const { return m_texts.copyTitle; }
    QString copyCaption() const { return m_texts.copyCaption; }
    QString linkTitle() const { return m_texts.linkTitle; }
    QString linkCaption() const { return m_texts.linkCaption; }
    QString hint() const { return m_texts.hint; }
    QString confirmTitle() const { return m_texts.confirmTitle; }
    QString cancelTitle() const { return m_texts.cancelTitle; }
    WorkflowRail *rail() const { return m_rail; }

    // The subtitle work the import will start, from the settings and what is set up now.
    DownloadSubtitlePlan subtitlePlan() const;

    // Remembers the mode, records the usage event, starts the import run and closes.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void visibleChanged();
    void linkModeChanged();
    void textsChanged();
    // An import run ended (tests wait for it).
    void importFinished(int imported);

private:
    void pendingChanged();

    AppNavigation &m_navigation;
    AppSettings &m_settings;
    LibraryService &m_library;
    PipelineCoordinator &m_pipeline;
    ToolManager *m_tools;
    SpeechModelStore *m_models;
    UsageEvents &m_usage;
    VideoImporter &m_importer;
    QList<QUrl> m_urls;
    ImportSheetTexts m_texts;
    VideoImportMode m_mode = VideoImportMode::Copy;
    WorkflowRail *m_rail = nullptr;
};

} // namespace pelko
