#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pelko {

class AppSettings;
class ExportActions;
class ExportSheetModel;
class FilePanels;
class LibraryService;
class PipelineCoordinator;
class PlayerModel;
class RenderQueueModel;
class ToolManager;

// What a player window's toolbar offers for exporting its film: the render queue button's
// model, the export button and the export sheet it opens. The window hands in the services it
// got; without the pipeline, the export actions or the file panels the button stays disabled.
// Main thread only.
class PlayerExportModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("ExportActions.h")
    Q_MOC_INCLUDE("ExportSheetModel.h")
    Q_MOC_INCLUDE("FilePanels.h")
    Q_MOC_INCLUDE("RenderQueueModel.h")
    Q_MOC_INCLUDE("library/LibraryService.h")
    Q_MOC_INCLUDE("pipeline/PipelineCoordinator.h")
    Q_MOC_INCLUDE("player/PlayerModel.h")
    Q_MOC_INCLUDE("process/ToolManager.h")
    Q_MOC_INCLUDE("settings/AppSettings.h")
    Q_PROPERTY(QString mediaID READ mediaID WRITE setMediaID NOTIFY servicesChanged)
    Q_PROPERTY(pelko::LibraryService *library READ library WRITE setLibrary NOTIFY servicesChanged)
    Q_PROPERTY(pelko::AppSettings *settings READ settings WRITE setSettings NOTIFY servicesChanged)
    Q_PROPERTY(pelko::PipelineCoordinator *pipeline READ pipeline WRITE setPipeline NOTIFY servicesChanged)
    Q_PROPERTY(pelko::ToolManager *tools READ tools WRITE setTools NOTIFY servicesChanged)
    Q_PROPERTY(pelko::ExportActions *actions READ actions WRITE setActions NOTIFY servicesChanged)
    Q_PROPERTY(pelko::FilePanels *panels READ panels WRITE setPanels NOTIFY servicesChanged)
    Q_PROPERTY(pelko::PlayerModel *player READ player WRITE setPlayer NOTIFY servicesChanged)
    // Null without the pipeline.
    Q_PROPERTY(pelko::RenderQueueModel *queue READ queue NOTIFY queueChanged)
    Q_PROPERTY(bool canExport READ canExport NOTIFY servicesChanged)
    Q_PROPERTY(QString exportTitle READ exportTitle CONSTANT)
    // The open sheet, null while none shows.
    Q_PROPERTY(pelko::ExportSheetModel *sheet READ sheet NOTIFY sheetChanged)

public:
    explicit PlayerExportModel(QObject *parent = nullptr);
    ~PlayerExportModel() override;

    QString mediaID() const { return m_mediaID; }
    void setMediaID(const QString &id);
    LibraryService *library() const;
    void setLibrary(LibraryService *library);
    AppSettings *settings() const;
    void setSettings(AppSettings *settings);
    PipelineCoordinator *pipeline() const;
    void setPipeline(PipelineCoordinator *pipeline);
    ToolManager *tools() const;
    void setTools(ToolManager *tools);
    ExportActions *actions() const;
    void setActions(ExportActions *actions);
    FilePanels *panels() const;
    void setPanels(FilePanels *panels);
    PlayerModel *player() const;
    void setPlayer(PlayerModel *player);

    RenderQueueModel *queue() const { return m_queue; }
    bool canExport() const;
    QString exportTitle() const;
    ExportSheetModel *sheet() const { return m_sheet; }

    // Opens the sheet on the choice last made in a sheet of this run, else on the film's clips
    // when it has any, else on the whole film, as video; the sheet reads the transcript and
    // settings as they are now.
    Q_INVOKABLE void openSheet();
    Q_INVOKABLE void closeSheet();

signals:
    void servicesChanged();
    void queueChanged();
    void sheetChanged();

private:
    void rebuildQueue();

    QString m_mediaID;
    QPointer<LibraryService> m_library;
    QPointer<AppSettings> m_settings;
    QPointer<PipelineCoordinator> m_pipeline;
    QPointer<ToolManager> m_tools;
    QPointer<ExportActions> m_actions;
    QPointer<FilePanels> m_panels;
    QPointer<PlayerModel> m_player;
    RenderQueueModel *m_queue = nullptr;
    // What the queue was made for.
    QPointer<PipelineCoordinator> m_queuePipeline;
    std::optional<QUuid> m_queueMediaID;
    ExportSheetModel *m_sheet = nullptr;
};

} // namespace pelko
