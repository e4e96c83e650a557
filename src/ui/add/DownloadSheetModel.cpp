/*
 * Drives the QML download sheet as a loop around one computed map. Setting a service rewires the
 * change signals and calls refresh, which rebuilds the map and announces it only when it differs.
 * Choices are written to AppSettings, directly or through the step rail, and come back as change
 * signals, so the model keeps no copy of them. Confirming submits the waiting links and then takes
 * the same way out as cancelling: the links in the navigation are emptied, and the next refresh
 * hides the sheet. Until settings, navigation, tools, models and pipeline are all set, the sheet
 * stays hidden.
 */
#include "DownloadSheetModel.h"

#include "DownloadSheetState.h"
#include "DownloadSubmission.h"
#include "WindowRouter.h"
#include "pipeline/PipelineCoordinator.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "shell/AppNavigation.h"
#include "speech/SpeechModelStore.h"

#include <QCoreApplication>

namespace pelko {

namespace {

using namespace DownloadWorkflow;

// Not `tr`: inside the model's members that name is QObject::tr, which looks in the class's context.
QString downloadsText(const char *text) { return QCoreApplication::translate("Downloads", text); }

} // namespace

// The rail is a QObject child, so it is deleted together with the model and the raw m_rail pointer
// stays valid for the model's whole life.
DownloadSheetModel::DownloadSheetModel(QObject *parent)
    : QObject(parent), m_rail(new WorkflowRail(Source::Download, this))
{
    // When the rail leads the user away from the sheet, the waiting links are dropped exactly as
    // if Cancel had been pressed.
    connect(m_rail, &WorkflowRail::leaving, this, &DownloadSheetModel::cancel);
}

// The services are held as QPointer<QObject>, so these getters cast back to the real type. They
// return null both before the service is set and after it has been destroyed.
AppSettings *DownloadSheetModel::settingsObject() const { return qobject_cast<AppSettings *>(m_settings); }
AppNavigation *DownloadSheetModel::navigationObject() const { return qobject_cast<AppNavigation *>(m_navigation); }
ToolManager *DownloadSheetModel::toolsObject() const { return qobject_cast<ToolManager *>(m_tools); }
SpeechModelStore *DownloadSheetModel::modelsObject() const { return qobject_cast<SpeechModelStore *>(m_models); }
PipelineCoordinator *DownloadSheetModel::pipelineObject() const { return qobject_cast<PipelineCoordinator *>(m_pipeline); }

// All five setters share this body. Assigning the same object again does nothing; a new one first
// rewires the signals and refreshes the view, so whoever handles servicesChanged already reads a
// view that matches the new service. QML may set the services in any order, since every step in
// between copes with the ones still null.
#define PELKO_SERVICE_SETTER(name, Type, member)                                                                       \
    void DownloadSheetModel::name(Type *object)                                                                        \
    {                                                                                                                  \
        if (member == object)                                                                                          \
            return;                                                                                                    \
        member = object;                                                                                               \
        connectServices();                                                                                             \
        emit servicesChanged();                                                                                        \
    }
PELKO_SERVICE_SETTER(setSettingsObject, AppSettings, m_settings)
PELKO_SERVICE_SETTER(setNavigationObject, AppNavigation, m_navigation)
PELKO_SERVICE_SETTER(setToolsObject, ToolManager, m_tools)
PELKO_SERVICE_SETTER(setModelsObject, SpeechModelStore, m_models)
PELKO_SERVICE_SETTER(setPipelineObject, PipelineCoordinator, m_pipeline)
#undef PELKO_SERVICE_SETTER

std::optional<Context> DownloadSheetModel::context() const
{
    // The context holds references to the live services, not copies, which is why it is built anew
    // for each call and not stored. One missing service gives nullopt, and callers then do nothing
    // or show nothing.
    auto *settings = qobject_cast<AppSettings *>(m_settings);
    auto *tools = qobject_cast<ToolManager *>(m_tools);
    auto *models = qobject_cast<SpeechModelStore *>(m_models);
    if (!settings || !tools || !models)
        return std::nullopt;
    return Context{*settings, *tools, *models};
}

// Rebuilds every connection from scratch whenever one service changes. The pipeline has no signal
// here, as the view only asks whether it is set.
void DownloadSheetModel::connectServices()
{
    // Without this, setting five services in turn would connect the first one five times, and a
    // service that was replaced would go on triggering refreshes.
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    // Finds the class that declares the signal from the member pointer's type and casts the sender
    // to it. A null sender fails the cast and is skipped, so services that are not set yet need no
    // check at the calls below.
    const auto watch = [this](QObject *sender, auto signal) {
        if (auto *typed = qobject_cast<typename QtPrivate::FunctionPointer<decltype(signal)>::Object *>(sender))
            m_connections << connect(typed, signal, this, &DownloadSheetModel::refresh);
    };
    watch(m_navigation, &AppNavigation::pendingDownloadChanged);
    // The list needs one common element type, so only signals of the same class and signature can
    // share a loop. A setting that computeView or the rail's rows read must be listed here, or the
    // sheet would show its old value until something else changes.
    for (auto signal : {&AppSettings::downloadPlaybackChanged, &AppSettings::downloadQualityChanged,
                        &AppSettings::downloadSubtitlePlanChanged, &AppSettings::downloadPlatformSubtitlesChanged,
                        &AppSettings::whisperModelIDChanged, &AppSettings::whisperLanguageChanged,
                        &AppSettings::smartLineBreaksChanged, &AppSettings::targetLanguageCodeChanged,
                        &AppSettings::translationUsesFullContextChanged})
        watch(m_settings, signal);
    // The provider settings are a separate object reached through AppSettings, so they are looked
    // up again whenever the settings service is replaced.
    if (auto *settings = qobject_cast<AppSettings *>(m_settings)) {
        for (auto signal : {&TranslationProviderSettings::translationProviderChanged, &TranslationProviderSettings::enabledProvidersChanged,
                            &TranslationProviderSettings::providerOptionsChanged, &TranslationProviderSettings::providerKeysChanged,
                            &TranslationProviderSettings::providerHeadersChanged})
            watch(settings->providers(), signal);
    }
    if (auto *tools = qobject_cast<ToolManager *>(m_tools))
        m_connections << connect(tools, &ToolManager::statusChanged, this, &DownloadSheetModel::refresh);
    for (auto signal : {&SpeechModelStore::installedModelIDsChanged, &SpeechModelStore::downloadsChanged,
                        &SpeechModelStore::partialBytesChanged})
        watch(m_models, signal);
    // The rail gets the same services before the refresh, because refresh already calls into it.
    m_rail->setServices(qobject_cast<AppSettings *>(m_settings), qobject_cast<ToolManager *>(m_tools),
                        qobject_cast<SpeechModelStore *>(m_models), qobject_cast<AppNavigation *>(m_navigation));
    refresh();
}

void DownloadSheetModel::refresh()
{
    // The hidden view has no "onlineMode" key, so a closed sheet reads as false here. The rail is
    // told before the comparison and so gets the mode even when the view turns out unchanged.
    QVariantMap view = computeView();
    m_rail->setPlaysOnline(view.value(QStringLiteral("onlineMode")).toBool());
    // Several signals can arrive for one user action; comparing the whole map keeps QML from
    // rebuilding its tiles and rows when nothing visible has changed.
    if (view == m_view)
        return;
    m_view = std::move(view);
    emit viewChanged();
}

// Builds the complete view from the current links and settings without changing anything. The
// hidden form holds just "visible", so readers of the other keys must accept that they are absent.
QVariantMap DownloadSheetModel::computeView() const
{
    auto *navigation = qobject_cast<AppNavigation *>(m_navigation);
    const auto context = this->context();
    if (!navigation || !context || !m_pipeline || navigation->pendingDownload().isEmpty())
        return {{QStringLiteral("visible"), false}};
    const QStringList links = navigation->pendingDownload();
    const AppSettings &settings = context->settings;
    // With three links of which two can play online, capable is 2: the online tile is enabled, and
    // in online mode the note speaks of the one remaining link. With capable 0 the mode falls back
    // to saving, while the stored playback setting keeps its value for the next links.
    const int capable = DownloadSheetState::onlineCapableCount(links);
    const bool online = DownloadSheetState::isOnlineMode(settings.downloadPlayback(), capable);

    // The position in this list is the index that chooseQuality gets back, so both must use
    // qualityTiles in its own order.
    QVariantList qualities;
    for (const auto &tile : DownloadSheetState::qualityTiles()) {
        qualities << QVariantMap{{QStringLiteral("title"), tile.title},
                                 {QStringLiteral("caption"), tile.caption},
                                 {QStringLiteral("selected"), tile.quality == settings.downloadQuality()}};
    }
    return {
        {QStringLiteral("visible"), true},
        {QStringLiteral("title"), DownloadSheetState::title(int(links.size()))},
        {QStringLiteral("summary"), DownloadSheetState::summary(links)},
        {QStringLiteral("confirmTitle"), downloadsText("下载")},
        {QStringLiteral("cancelTitle"), QCoreApplication::translate("Library", "取消")},
        {QStringLiteral("saveTitle"), downloadsText("保存视频")},
        {QStringLiteral("saveCaption"), downloadsText("离线也能看")},
        {QStringLiteral("onlineTitle"), downloadsText("在线播放")},
        {QStringLiteral("onlineCaption"), DownloadSheetState::onlineCaption(capable)},
        {QStringLiteral("onlineEnabled"), capable >= 1},
        {QStringLiteral("onlineMode"), online},
        {QStringLiteral("onlineNote"), online ? DownloadSheetState::onlineNote(int(links.size()), capable) : QString()},
        {QStringLiteral("qualities"), qualities},
        {QStringLiteral("rows"), WorkflowRail::rowsFor(*context, Source::Download, online)},
    };
}

// Writes just the setting; the tiles follow through the signals watched in connectServices.
// Without a full context the call is ignored.
void DownloadSheetModel::choosePlayback(bool online)
{
    if (auto context = this->context())
        context->settings.setDownloadPlayback(online ? DownloadPlayback::Online : DownloadPlayback::Save);
}

void DownloadSheetModel::chooseQuality(int index)
{
    // An index outside the list, such as -1 or 4 for the four tiles, is ignored. Index 2 stores
    // the quality of the third tile.
    const auto tiles = DownloadSheetState::qualityTiles();
    if (auto context = this->context(); context && index >= 0 && index < tiles.size())
        context->settings.setDownloadQuality(tiles[index].quality);
}

// These calls pass straight on to the rail, the same object that QML reaches through the rail
// property, so both ways have the same effect.
void DownloadSheetModel::setStepOn(const QString &step, bool on) { m_rail->setStepOn(step, on); }
void DownloadSheetModel::installTools() { m_rail->installTools(); }
void DownloadSheetModel::downloadModel() { m_rail->downloadModel(); }
void DownloadSheetModel::pauseModelDownload() { m_rail->pauseModelDownload(); }
void DownloadSheetModel::chooseSpokenLanguage(int index) { m_rail->chooseSpokenLanguage(index); }
void DownloadSheetModel::chooseSpeechModel(const QString &id) { m_rail->chooseSpeechModel(id); }
void DownloadSheetModel::chooseTargetLanguage(int index) { m_rail->chooseTargetLanguage(index); }
void DownloadSheetModel::setSmartLineBreaks(bool on) { m_rail->setSmartLineBreaks(on); }
void DownloadSheetModel::setSmartTranslation(bool on) { m_rail->setSmartTranslation(on); }
void DownloadSheetModel::showSettings(const QString &pane) { m_rail->showSettings(pane); }
void DownloadSheetModel::chooseSpeechModelAt(int index) { m_rail->chooseSpeechModelAt(index); }
void DownloadSheetModel::chooseTranslationModel(int index) { m_rail->chooseTranslationModel(index); }
void DownloadSheetModel::openExplainer(const QString &sceneId) { m_rail->openExplainer(sceneId); }

WindowRouter *DownloadSheetModel::router() const { return m_router; }

void DownloadSheetModel::setRouter(WindowRouter *router)
{
    // The router only serves the rail and no part of the view depends on it, so no refresh is
    // needed.
    if (m_router == router)
        return;
    m_router = router;
    m_rail->setRouter(router);
    emit routerChanged();
}

// Submits the waiting links and closes the sheet. It checks the same conditions that make the
// sheet visible, so a second call after the links are gone does nothing.
void DownloadSheetModel::confirm()
{
    auto *navigation = qobject_cast<AppNavigation *>(m_navigation);
    auto *pipeline = qobject_cast<PipelineCoordinator *>(m_pipeline);
    const auto context = this->context();
    if (!navigation || !pipeline || !context || navigation->pendingDownload().isEmpty())
        return;
    // The links are joined with line breaks because submitDownloads takes text and parses it
    // again, which also drops repeated links. This has to come before cancel, which empties the
    // list being read here.
    DownloadSubmission::submitDownloads(navigation->pendingDownload().join(QLatin1Char('\n')),
                                        navigation->pendingDownloadReferer(), *context, *pipeline,
                                        {navigation->pendingDownloadPageURL(), navigation->pendingDownloadPageTitle()});
    // Show the new jobs: a library narrowed to one source widens to the whole library.
    const auto &sidebar = navigation->sidebar();
    if (sidebar && sidebar->scope() && !sidebar->scope()->isAll())
        navigation->setSidebar(SidebarItem::library());
    // Last, since it clears the pending links; that change triggers the refresh that hides the
    // sheet.
    cancel();
}

// Touches only the navigation. The sheet disappears because pendingDownloadChanged leads to a
// refresh that finds no links. Without a navigation there is nothing to empty.
void DownloadSheetModel::cancel()
{
    if (auto *navigation = qobject_cast<AppNavigation *>(m_navigation))
        navigation->setPendingDownload({});
}

} // namespace pelko
