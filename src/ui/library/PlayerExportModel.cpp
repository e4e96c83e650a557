/*
 * Gathers the services and film id a player window hands in, and from them derives an export queue
 * model, an enabled flag and an export sheet. Each setter returns early on an unchanged value and
 * otherwise announces servicesChanged; those for the film, library and pipeline also call
 * rebuildQueue, since the queue is built from these three. The services are held by QPointer and
 * not owned, while the queue and the sheet are children of this object and are released with
 * deleteLater after the change signal has gone out.
 */
#include "PlayerExportModel.h"

#include "ExportActions.h"
#include "ExportSheetModel.h"
#include "FilePanels.h"
#include "RenderQueueModel.h"
#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"
#include "player/PlayerModel.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>

namespace pelko {

PlayerExportModel::PlayerExportModel(QObject *parent) : QObject(parent) {}

PlayerExportModel::~PlayerExportModel() = default;

LibraryService *PlayerExportModel::library() const { return m_library; }
AppSettings *PlayerExportModel::settings() const { return m_settings; }
PipelineCoordinator *PlayerExportModel::pipeline() const { return m_pipeline; }
ToolManager *PlayerExportModel::tools() const { return m_tools; }
ExportActions *PlayerExportModel::actions() const { return m_actions; }
FilePanels *PlayerExportModel::panels() const { return m_panels; }
PlayerModel *PlayerExportModel::player() const { return m_player; }

void PlayerExportModel::setMediaID(const QString &id)
{
    if (id == m_mediaID)
        return;
    m_mediaID = id;
    emit servicesChanged();
    rebuildQueue();
}

void PlayerExportModel::setLibrary(LibraryService *library)
{
    if (library == m_library)
        return;
    // Drops every connection from the old library to this object, so its later changes no longer
    // rebuild a queue that now follows another library.
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = library;
    // A film that joins or leaves the library changes what the queue button prefers.
    if (library)
        connect(library, &LibraryService::itemsChanged, this, [this] {
            rebuildQueue();
            emit servicesChanged();
        });
    emit servicesChanged();
    rebuildQueue();
}

void PlayerExportModel::setSettings(AppSettings *settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    emit servicesChanged();
}

void PlayerExportModel::setPipeline(PipelineCoordinator *pipeline)
{
    if (pipeline == m_pipeline)
        return;
    m_pipeline = pipeline;
    emit servicesChanged();
    rebuildQueue();
}

void PlayerExportModel::setTools(ToolManager *tools)
{
    if (tools == m_tools)
        return;
    m_tools = tools;
    // The existing queue takes the new tools in place; rebuildQueue hands them to any queue made
    // later, so the order in which tools and pipeline arrive does not matter.
    if (m_queue)
        m_queue->setTools(tools);
    emit servicesChanged();
}

void PlayerExportModel::setActions(ExportActions *actions)
{
    if (actions == m_actions)
        return;
    m_actions = actions;
    emit servicesChanged();
}

void PlayerExportModel::setPanels(FilePanels *panels)
{
    if (panels == m_panels)
        return;
    m_panels = panels;
    emit servicesChanged();
}

void PlayerExportModel::setPlayer(PlayerModel *player)
{
    if (player == m_player)
        return;
    m_player = player;
    emit servicesChanged();
}

// The film lookup comes last because it needs the library already checked for null. Tools and
// player are not required: a film can be exported without either. An id that does not parse
// becomes a null QUuid and gives false.
bool PlayerExportModel::canExport() const
{
    const QUuid id = QUuid::fromString(m_mediaID);
    return m_library && m_settings && m_pipeline && m_actions && m_panels && !id.isNull() && m_library->item(id);
}

QString PlayerExportModel::exportTitle() const
{
    return QCoreApplication::translate("Studio", "导出");
}

void PlayerExportModel::rebuildQueue()
{
    const QUuid id = QUuid::fromString(m_mediaID);
    // Stays empty when the id is null or the library does not hold the film; the queue is then
    // made with no preferred film.
    std::optional<QUuid> mediaID;
    if (m_library && !id.isNull() && m_library->item(id))
        mediaID = id;
    // Keeps the current queue when neither the pipeline nor the resolved film changed, so an
    // itemsChanged about other films does not replace the object the views are bound to.
    if (m_queue && m_queuePipeline == m_pipeline && m_queueMediaID == mediaID)
        return;
    m_queuePipeline = m_pipeline;
    m_queueMediaID = mediaID;
    RenderQueueModel *old = m_queue;
    m_queue = nullptr;
    if (m_pipeline) {
        m_queue = new RenderQueueModel(*m_pipeline, mediaID, this);
        m_queue->setTools(m_tools);
    }
    // Announced while the old queue is still alive, so bindings move to the new pointer before the
    // old object is deleted from the event loop.
    emit queueChanged();
    if (old)
        old->deleteLater();
}

void PlayerExportModel::openSheet()
{
    // One sheet at a time: a second call while one is open does nothing. Passing canExport also
    // guarantees that film.item, m_actions, m_settings and m_panels can be dereferenced below.
    if (!canExport() || m_sheet)
        return;
    ExportFilm film;
    film.item = m_library->item(QUuid::fromString(m_mediaID));
    if (m_player) {
        film.selection = m_player->transcriptSelection();
        film.playerDuration = m_player->duration();
    }
    // The sheet falls back from clips or subtitle files the film does not have.
    const auto [content, kind] = m_actions->lastChoice().value_or(ExportActions::Choice{
        film.item->clips().isEmpty() ? ExportChoice::Content::Film : ExportChoice::Content::Clips, ExportChoice::Kind::Video});
    m_sheet = new ExportSheetModel(*m_actions, *m_settings, m_panels, std::move(film), content, kind, this);
    connect(m_sheet, &ExportSheetModel::closeRequested, this, &PlayerExportModel::closeSheet);
    // With m_actions as context the connection ends with that object, and a choice made in this
    // sheet becomes the starting choice of the next one.
    connect(m_sheet, &ExportSheetModel::choiceMade, m_actions,
            [actions = m_actions](ExportChoice::Content made, ExportChoice::Kind as) { actions->rememberChoice({made, as}); });
    emit sheetChanged();
}

void PlayerExportModel::closeSheet()
{
    if (!m_sheet)
        return;
    // The member is cleared before the signal, so handlers see no sheet and a repeated close
    // returns early.
    ExportSheetModel *sheet = std::exchange(m_sheet, nullptr);
    emit sheetChanged();
    // The sheet may be closing from inside its own export task.
    sheet->deleteLater();
}

} // namespace pelko
