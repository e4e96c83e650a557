/*
 * Backs a popover that lists a film's subtitle tracks together with the work on them. Signals from
 * the player, film, pipeline, speech models and settings lead to a queued refresh(), which
 * rebuilds the rows and the button's title from scratch. Row actions name their row by token, look
 * it up in the rows of the last refresh and pass the request to the player, pipeline or library.
 * The popover does not edit its rows after such a request; it waits for the change signals to
 * bring the next refresh.
 */
#include "SubtitlePopover.h"

#include "AlertPresenter.h"
#include "FailureText.h"
#include "SubtitleJobRecipe.h"
#include "SubtitleMenuTitle.h"
#include "TrackRemoval.h"
#include "TrackRowContent.h"
#include "library/LibraryService.h"
#include "pipeline/JobQueries.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/FileReveal.h"
#include "player/FilmInfo.h"
#include "player/PlayerModel.h"
#include "settings/AppSettings.h"
#include "shell/AppNavigation.h"
#include "speech/SpeechModel.h"
#include "speech/SpeechModelStore.h"
#include "translation/LLMProviderPreset.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace pelko {

namespace {

// Qt looks a translation up by context, text and comment together, so a changed comment needs its
// translation entries changed as well.
QString playerText(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("Player", text, comment);
}

const QString originalToken = SubtitleTrack::originalID();

// The switch has no default case, so a compiler can warn when a new kind lacks a name; the empty
// return after it only covers values outside the enum.
QString statusKindName(SourceTrackStatus::Kind kind)
{
    switch (kind) {
    case SourceTrackStatus::Kind::source: return QStringLiteral("source");
    case SourceTrackStatus::Kind::progress: return QStringLiteral("progress");
    case SourceTrackStatus::Kind::note: return QStringLiteral("note");
    case SourceTrackStatus::Kind::warning: return QStringLiteral("warning");
    case SourceTrackStatus::Kind::failure: return QStringLiteral("failure");
    }
    return {};
}

QString panelKindName(RowPanel panel)
{
    switch (panel) {
    case RowPanel::none: return {};
    case RowPanel::failure: return QStringLiteral("failure");
    case RowPanel::translateAgain: return QStringLiteral("translateAgain");
    case RowPanel::recognizeAgain: return QStringLiteral("recognizeAgain");
    }
    return {};
}

// A model name of nothing but spaces counts as none. Provider "A" with model " m1 " gives "A ·
// m1", and without a model just "A".
QString providerTitle(const AppSettings &settings, LLMProviderID provider)
{
    const QString name = LLMProviderPreset::byID(provider).name;
    const QString model = settings.providers()->modelForProvider(provider).trimmed();
    return model.isEmpty() ? name : name + QStringLiteral(" · ") + model;
}

// Asks before the original goes, since its recognised and translated tracks go with it; the
// player's lines that name a removed track are cleared before the files go.
Task<> removeTrack(QPointer<AlertPresenter> alerts, QPointer<LibraryService> library, QPointer<PlayerModel> playerModel,
                   MediaItem::Ptr item, SubtitleTrack track)
{
    if (track.isOriginal) {
        if (!alerts)
            co_return;
        // The coroutine suspends here while the question is open. The film and the track are held
        // by value and outlast the wait; the services are guarded pointers that turn null if their
        // objects are destroyed meanwhile.
        const QString choice = co_await alerts->ask(FilmInfo::deleteTracksQuestion(*item, track));
        // Any answer but "delete" keeps the tracks.
        if (choice != QLatin1String("delete"))
            co_return;
    }
    // Tested after the question rather than before it, because the library may have gone while the
    // user was deciding.
    if (!library)
        co_return;
    // Collected before the removal, while the film still lists the tracks that go along with this
    // one.
    const QList<SubtitleTrack> removed = FilmInfo::tracksDeletedWith(*item, track);
    if (playerModel)
        playerModel->select(selectionWithout(playerModel->selection(), removed));
    library->removeSubtitleTracks(track, item);
}

} // namespace

SubtitlePopover::SubtitlePopover(QObject *parent)
    : QObject(parent)
{
    // " · 刚刚更新" ends ten minutes after a save, without any other change to notice.
    m_freshness.setInterval(30'000);
    // The timer is only set up here; refresh() starts it once the film has a track. At a 30-second
    // interval the suffix outstays its time by about half a minute at most.
    connect(&m_freshness, &QTimer::timeout, this, &SubtitlePopover::refresh);
}

SubtitlePopover::~SubtitlePopover() = default;

void SubtitlePopover::setPlayer(PlayerModel *player)
{
    if (m_player == player)
        return;
    m_player = player;
    watch();
}

QObject *SubtitlePopover::pipeline() const { return m_pipeline; }
void SubtitlePopover::setPipeline(QObject *pipeline)
{
    // The cast gives null for an object of another type, so passing one unsets the service just as
    // null does. The setters below work the same way.
    auto *typed = qobject_cast<PipelineCoordinator *>(pipeline);
    if (m_pipeline == typed)
        return;
    m_pipeline = typed;
    watch();
}

QObject *SubtitlePopover::settings() const { return m_settings; }
void SubtitlePopover::setSettings(QObject *settings)
{
    auto *typed = qobject_cast<AppSettings *>(settings);
    if (m_settings == typed)
        return;
    m_settings = typed;
    watch();
}

QObject *SubtitlePopover::models() const { return m_models; }
void SubtitlePopover::setModels(QObject *models)
{
    auto *typed = qobject_cast<SpeechModelStore *>(models);
    if (m_models == typed)
        return;
    m_models = typed;
    watch();
}

QObject *SubtitlePopover::library() const { return m_library; }
void SubtitlePopover::setLibrary(QObject *library)
{
    auto *typed = qobject_cast<LibraryService *>(library);
    if (m_library == typed)
        return;
    m_library = typed;
    // The library is used only when a track is deleted and no signal of it is followed, so there
    // is nothing to reconnect. The same goes for navigation and alerts.
    emit servicesChanged();
}

QObject *SubtitlePopover::navigation() const { return m_navigation; }
void SubtitlePopover::setNavigation(QObject *navigation)
{
    auto *typed = qobject_cast<AppNavigation *>(navigation);
    if (m_navigation == typed)
        return;
    m_navigation = typed;
    emit servicesChanged();
}

QObject *SubtitlePopover::alerts() const { return m_alerts; }
void SubtitlePopover::setAlerts(QObject *alerts)
{
    auto *typed = qobject_cast<AlertPresenter *>(alerts);
    if (m_alerts == typed)
        return;
    m_alerts = typed;
    emit servicesChanged();
}

void SubtitlePopover::setPlace(Place place)
{
    if (m_place == place)
        return;
    m_place = place;
    // The place feeds both the content of the rows and the choice of a new original, so the rows
    // are rebuilt at once.
    refresh();
}

MediaItem::Ptr SubtitlePopover::item() const { return m_player ? m_player->itemPtr() : nullptr; }
AppSettings *SubtitlePopover::appSettings() const { return m_settings; }

// Rebuilds the connections from nothing whenever a watched service is replaced. The old ones go
// first; otherwise a former service would still cause refreshes, and a service that stayed would
// be connected twice. The jobs are bound and the rows rebuilt before servicesChanged goes out, so
// its listeners find content that matches the new services.
void SubtitlePopover::watch()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // Keeps each connection's handle, because the next watch() can drop only what is recorded in
    // the list.
    const auto on = [this](auto *sender, auto signal) {
        if (sender)
            m_connections << connect(sender, signal, this, &SubtitlePopover::scheduleRefresh);
    };
    if (m_player) {
        on(m_player.data(), &PlayerModel::selectionChanged);
        on(m_player.data(), &PlayerModel::speakersChanged);
        on(m_player.data(), &PlayerModel::transcriptChanged); // the tracks' files read anew
        if (MediaItem *film = m_player->itemPtr().get()) {
            on(film, &MediaItem::subtitleTracksChanged);
            on(film, &MediaItem::titleChanged);
            on(film, &MediaItem::videoFileNameChanged);
            on(film, &MediaItem::isVideoMissingChanged);
            on(film, &MediaItem::linkedVideoPathChanged);
            on(film, &MediaItem::isLinkBrokenChanged);
        }
    }
    if (m_pipeline) {
        on(m_pipeline.data(), &PipelineCoordinator::jobsChanged);
        on(m_pipeline.data(), &PipelineCoordinator::isInstallingSetupChanged);
        // A second receiver for the same signal: the first redraws the rows, this one binds the
        // signals of jobs that have just joined the list.
        m_connections << connect(m_pipeline, &PipelineCoordinator::jobsChanged, this, &SubtitlePopover::watchJobs);
    }
    if (m_models) {
        on(m_models.data(), &SpeechModelStore::downloadsChanged);
        on(m_models.data(), &SpeechModelStore::lastErrorChanged);
        on(m_models.data(), &SpeechModelStore::installedModelIDsChanged);
    }
    if (m_settings) {
        // The braced list needs one common pointer type, so a signal with other parameters or from
        // another class needs a call of its own.
        for (auto signal : {&AppSettings::secondarySubtitleLanguageChanged, &AppSettings::translationUsesFullContextChanged,
                            &AppSettings::subtitleSizeChanged, &AppSettings::showsSpeakerNamesChanged})
            on(m_settings.data(), signal);
        for (auto signal : {&TranslationProviderSettings::translationProviderChanged,
                            &TranslationProviderSettings::enabledProvidersChanged,
                            &TranslationProviderSettings::providerOptionsChanged})
            on(m_settings->providers(), signal);
    }
    watchJobs();
    refresh();
    emit servicesChanged();
}

// Follows the jobs of the current film only. Their connections have a list of their own, so a
// changed job list can be rebound without touching the connections to the services.
void SubtitlePopover::watchJobs()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_jobConnections))
        disconnect(connection);
    m_jobConnections.clear();
    // Tested after the old connections are dropped, so that losing the pipeline also ends the
    // watching of its jobs.
    if (!m_pipeline)
        return;
    const MediaItem::Ptr film = item();
    for (const JobPointer &job : m_pipeline->jobs()) {
        if (!film || job->mediaID() != film->id())
            continue;
        for (auto signal : {&PipelineJob::stateChanged, &PipelineJob::progressChanged, &PipelineJob::statusTextChanged,
                            &PipelineJob::detailTextChanged, &PipelineJob::blockersChanged, &PipelineJob::stagesChanged,
                            &PipelineJob::currentStepIndexChanged})
            m_jobConnections << connect(job.get(), signal, this, &SubtitlePopover::scheduleRefresh);
    }
}

// Merges a burst of signals into one rebuild. If a job changes its progress, status text and
// detail in one go, the first signal queues a refresh and the other two return at the flag. Since
// the call is queued, refresh() runs after the code that sent the signals has finished, not in the
// middle of its changes.
void SubtitlePopover::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

// Without a film or pipeline the list is empty, and the rows then come from the film's tracks
// alone.
QList<SubtitleWork> SubtitlePopover::works() const
{
    const MediaItem::Ptr film = item();
    if (!film || !m_pipeline)
        return {};
    return subtitleWork(m_pipeline->jobs(), film->id());
}

// Rebuilds everything the popover shows. All results are first reset to the state for no film, so
// without a film the content is empty and the title plain. With a film, the typed rows are built
// first, then their maps, and after those the title and badge.
void SubtitlePopover::refresh()
{
    // Cleared before the work starts, so a change signalled during the rebuild can queue another
    // one.
    m_refreshQueued = false;
    m_rows.clear();
    m_missing.clear();
    m_originalRow.clear();
    m_translationRows.clear();
    m_showsOriginalGroup = m_showsRecognizeEntry = m_needsAttention = false;
    m_menuTitle = playerText("字幕");
    const MediaItem::Ptr film = item();
    if (film) {
        const QList<SubtitleWork> all = works();
        SetupBlockerContext blockers;
        if (m_models) {
            blockers.downloads = m_models->downloads();
            blockers.downloadFailures = m_models->downloadFailures();
            blockers.whisperEngineAvailable = m_models->whisperEngineAvailable();
        }
        blockers.isInstallingSetup = m_pipeline && m_pipeline->isInstallingSetup();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Every row's status is computed from the same works, blockers and time, so the rows of
        // one refresh agree with each other.
        const auto addRow = [&](Row row) {
            row.status = trackStatus({row.track, row.isOriginal, row.work, all}, blockers, now);
            m_rows << row;
        };
        const std::optional<SubtitleTrack> original = film->originalTrack();
        std::optional<SubtitleWork> originalWork;
        // A work without a language code belongs to the original track; the first one in the list
        // is used.
        for (const SubtitleWork &work : all) {
            if (!work.languageCode) {
                originalWork = work;
                break;
            }
        }
        // A work is enough for a row, so a recognition under way is visible before its track
        // exists. The entry that offers recognition appears only when there is neither track nor
        // work and the film has a playable video.
        if (original || originalWork) {
            m_showsOriginalGroup = true;
            addRow({originalToken, original, std::nullopt, originalWork, true, {}});
        } else if (film->hasPlayableVideo()) {
            m_showsOriginalGroup = m_showsRecognizeEntry = true;
        }
        for (const TranslationEntry &entry : translationEntries(*film, all))
            addRow({entry.token, entry.track, entry.code, entry.work, false, {}});
        m_missing = missingLanguages(*film, all);
        // m_rows stays behind as the typed record that row() searches; the maps carry the same
        // rows as plain values for display.
        for (const Row &row : std::as_const(m_rows)) {
            if (row.isOriginal)
                m_originalRow = rowMap(row, all);
            else
                m_translationRows << rowMap(row, all);
        }
        // Turns on an original that has arrived while the flag was set, but only if no primary
        // line is selected. The flag is cleared first, so this happens once, and it is dropped
        // unused when another track is already shown. A film can only come from the player, so
        // m_player is not null here.
        if (m_showsNewOriginal && original) {
            m_showsNewOriginal = false;
            if (!m_player->selection().primary) {
                const PopoverPlace place = m_place == Place::Studio ? PopoverPlace::studio : PopoverPlace::player;
                const QString secondary = m_settings ? m_settings->secondarySubtitleLanguage() : QString();
                m_player->select(chooseTrack(place, *original, *film, secondary).selection);
                return; // the selection's change refreshes again
            }
        }
        // The title goes by the lines that have cues, so a selected track whose file gave none is
        // not named.
        m_menuTitle = subtitleMenuTitle(all, shownSelection(m_player->selection(), *film, m_player->cues()), *film);
        m_needsAttention = subtitleMenuNeedsAttention(all);
        // start() on a running timer begins its interval again, so without the isActive() test
        // refreshes less than 30 seconds apart would keep it from ever firing.
        if (!film->subtitleTracks().isEmpty() && !m_freshness.isActive())
            m_freshness.start();
    }
    emit contentChanged();
    // An open panel has texts of its own, which are brought up to date after the rows they belong
    // to.
    if (!m_panel.isEmpty())
        updatePanelTexts();
}

// Flattens one row into named values. It uses the film and the player without testing them, so it
// may be called only while both exist, as refresh() does inside its film branch.
QVariantMap SubtitlePopover::rowMap(const Row &row, const QList<SubtitleWork> &all) const
{
    const MediaItem::Ptr film = item();
    TrackRowInput input;
    input.track = row.track;
    input.code = row.code;
    input.token = row.token;
    input.work = row.work;
    input.isOriginal = row.isOriginal;
    input.works = all;
    input.place = m_place == Place::Studio ? PopoverPlace::studio : PopoverPlace::player;
    input.selection = m_player->selection();
    input.transcriptSelection = m_player->transcriptSelection();
    input.hasPlayableVideo = film->hasPlayableVideo();
    input.hasActiveJob = m_pipeline && activeJob(m_pipeline->jobs(), film->id()) != nullptr;
    const TrackRowContent content = trackRowContent(input, *film);

    // A progress status carries the stop action, yet hasAction is false for it, so the flag marks
    // only the inline actions of the other kinds. A missing fraction is sent as 0, and hasFraction
    // tells that apart from a real 0: a bar at its start has true and 0, an indeterminate one
    // false and 0.
    QVariantMap map{{"token", row.token},
                    {"badge", content.badge},
                    {"title", content.title},
                    {"isOn", content.isOn},
                    {"canRedo", content.canRedo},
                    {"hasTrack", row.track.has_value()},
                    {"isOriginal", row.isOriginal},
                    {"panel", panelKindName(content.panel)},
                    {"statusKind", statusKindName(row.status.kind)},
                    {"statusIndex", int(row.status.kind)},
                    {"statusText", row.status.text},
                    {"hasFraction", row.status.fraction.has_value()},
                    {"fraction", row.status.fraction.value_or(0)},
                    {"hasAction", row.status.kind != SourceTrackStatus::Kind::progress && row.status.action.has_value()},
                    {"actionTitle", row.status.action ? row.status.action->title : QString()},
                    {"actionSymbol", row.status.action ? row.status.action->systemImage : QString()}};
    const QString secondary = m_settings ? m_settings->secondarySubtitleLanguage() : QString();
    const std::optional<BilingualOption> bilingual =
        bilingualOption(input.place, row.track, row.token, input.selection, *film, secondary);
    map.insert("hasBilingual", bilingual.has_value());
    map.insert("bilingualOn", bilingual && bilingual->isOn);
    map.insert("bilingualOriginalName", bilingual ? bilingual->originalName : QString());
    // These two keys exist only for failed work; other rows lack them altogether. Both texts pass
    // through maskSecrets() before they enter the map.
    if (row.work && row.work->phase == SubtitleWork::Phase::Failed) {
        map.insert("failureTitle", maskSecrets(row.work->status));
        map.insert("failureDetail", maskSecrets(row.work->detail));
    }
    return map;
}

// Returns a copy, so a caller can go on using the row even if a refresh replaces m_rows in the
// meantime. A token that the last refresh did not produce gives nothing, and the callers then do
// nothing with it.
std::optional<SubtitlePopover::Row> SubtitlePopover::row(const QString &token) const
{
    for (const Row &candidate : m_rows) {
        if (candidate.token == token)
            return candidate;
    }
    return std::nullopt;
}

QVariantMap SubtitlePopover::labels() const
{
    return {{"title", playerText("字幕")},
            {"off", playerText("关闭", "Turn subtitles off")},
            {"originalGroup", playerText("原文", "Subtitle group: the original-language track")},
            {"originalCaption", playerText("视频里说的话")},
            {"translatedGroup", playerText("译文", "Subtitle group: translated tracks")},
            {"translatedCaption", playerText("跟着原文的时间轴")},
            {"recognizeOriginal", playerText("识别原文")},
            {"addTranslation", playerText("添加译文")},
            {"newTranslation", playerText("新的译文")},
            {"size", playerText("字号")},
            {"speakers", playerText("标出说话人")},
            {"tooltip", playerText("字幕")},
            {"recognizeTitle", playerText("识别字幕")},
            {"recognizeLocally", playerText("在本机识别，不会上传。")},
            {"startRecognition", playerText("开始识别")}};
}

// A missing player counts as off.
bool SubtitlePopover::offIsOn() const { return !m_player || !m_player->selection().primary; }

// Offers the languages the film still lacks. Each has a submenu of providers only when at least
// two are enabled, since with one there is nothing to choose. With A and B enabled and B active,
// every submenu lists B, then A.
QVariantList SubtitlePopover::addTranslationItems() const
{
    QVariantList items;
    QList<LLMProviderID> providers;
    if (m_settings && m_settings->providers()->enabledProvidersInOrder().size() >= 2)
        providers = providersActiveFirst(m_settings->providers()->enabledProvidersInOrder(), m_settings->providers()->activeTranslationProvider());
    for (const SubtitleLanguage &language : m_missing) {
        QVariantList submenu;
        // The settings can be dereferenced here because the provider list is filled only when they
        // exist.
        for (const LLMProviderID provider : std::as_const(providers))
            submenu << QVariantMap{{"provider", rawValue(provider)}, {"title", providerTitle(*m_settings, provider)}};
        items << QVariantMap{{"code", language.code}, {"name", language.name}, {"providers", submenu}};
    }
    return items;
}

bool SubtitlePopover::smartTranslation() const { return m_settings && m_settings->translationUsesFullContext(); }
void SubtitlePopover::setSmartTranslation(bool on)
{
    if (m_settings)
        m_settings->setTranslationUsesFullContext(on);
}

int SubtitlePopover::subtitleSize() const { return m_settings ? int(m_settings->subtitleSize()) : int(SubtitleSize::Medium); }
void SubtitlePopover::setSubtitleSize(int size)
{
    // The number arrives as a plain int, so it is held against the ends of the enum before the
    // cast; a value outside them is ignored.
    if (m_settings && size >= int(SubtitleSize::Small) && size <= int(SubtitleSize::Large))
        m_settings->setSubtitleSize(SubtitleSize(size));
}

// The row needs speaker data as well as the player's place, so it stays hidden until the player
// has speakers.
bool SubtitlePopover::showsSpeakerRow() const { return isPlayer() && m_player && m_player->speakers().has_value(); }
QString SubtitlePopover::speakerCountText() const
{
    if (!m_player || !m_player->speakers())
        return {};
    return playerText("%1 位", "Number of speakers").arg(m_player->speakers()->speakerCount());
}

bool SubtitlePopover::showsSpeakerNames() const { return m_settings && m_settings->showsSpeakerNames(); }
void SubtitlePopover::setShowsSpeakerNames(bool on)
{
    if (m_settings)
        m_settings->setShowsSpeakerNames(on);
}

void SubtitlePopover::reset() { collapse(); }

// Opens, switches or closes the panel as toggledPanel() decides from the open key and the pressed
// one. The key is stored first, then the panel follows, and the signal comes last, so listeners
// never see a new key with the old panel.
void SubtitlePopover::toggleExpanded(const QString &key)
{
    const std::optional<QString> next = toggledPanel(m_expanded, key);
    if (next == m_expanded)
        return;
    m_expanded = next;
    openPanel();
    emit expandedChanged();
}

// Does nothing when no panel is open, so row actions can call it without asking first and no
// needless signal goes out.
void SubtitlePopover::collapse()
{
    if (!m_expanded)
        return;
    m_expanded.reset();
    openPanel();
    emit expandedChanged();
}

void SubtitlePopover::turnOff()
{
    // Without this, the next refresh that finds an original would see no primary line and switch
    // subtitles on again, against the user's choice.
    m_showsNewOriginal = false;
    if (m_player)
        m_player->select(SubtitleSelection::none());
}

// Selects the row's track and opens or closes its failure panel. One press can do both, because a
// row may have a track and a failed status at once; a row with neither ignores the press.
void SubtitlePopover::activateRow(const QString &token)
{
    const std::optional<Row> found = row(token);
    const MediaItem::Ptr film = item();
    if (!found || !film || !m_player)
        return;
    if (found->track) {
        // An explicit choice of track ends the wait for a new original.
        m_showsNewOriginal = false;
        const PopoverPlace place = m_place == Place::Studio ? PopoverPlace::studio : PopoverPlace::player;
        const QString secondary = m_settings ? m_settings->secondarySubtitleLanguage() : QString();
        const TrackChoice choice = chooseTrack(place, *found->track, *film, secondary);
        m_player->select(choice.selection);
        // Only some choices carry a language to remember; for the others the stored primary
        // language stays as it is.
        if (choice.primarySetting && m_settings)
            m_settings->setPrimarySubtitleLanguage(*choice.primarySetting);
    }
    if (found->status.kind == SourceTrackStatus::Kind::failure)
        toggleExpanded(token);
}

void SubtitlePopover::toggleBilingual()
{
    const MediaItem::Ptr film = item();
    if (!film || !m_player || !m_settings)
        return;
    // Setting and selection are both worked out from the state before the press, so storing the
    // first cannot alter the second.
    const BilingualToggle toggle = toggledBilingual(m_player->selection(), *film, m_settings->secondarySubtitleLanguage());
    m_settings->setSecondarySubtitleLanguage(toggle.secondarySetting);
    m_player->select(toggle.selection);
}

// Carries out the action of the row's current status, not one passed in by the caller. If the
// status has changed since the line was drawn, the press does what the last refresh recorded, or
// nothing if the row or its action has gone.
void SubtitlePopover::performRowAction(const QString &token)
{
    const std::optional<Row> found = row(token);
    if (!found || !found->status.action)
        return;
    switch (found->status.action->action) {
    case TrackAction::none:
        return;
    case TrackAction::stopWork:
        stopRow(token);
        return;
    case TrackAction::retryWork:
        retryRow(token);
        return;
    case TrackAction::retranslateOutdated:
        // The defaults go along with the track and the film's whole track list, from which the
        // steps of the new translation are made.
        if (found->track && item())
            submit(retranslateOutdatedSteps(*found->track, item()->subtitleTracks(), translationDefaults()));
        return;
    case TrackAction::openTranslationSettings:
        // The popover asks to be closed before the settings pane is chosen and the main window
        // requested. That window is requested even without a navigation object; only the choice of
        // pane is then left out.
        emit closeRequested();
        if (m_navigation)
            m_navigation->showSettings(SettingsPane::AiProviders);
        emit windowRequested(QStringLiteral("main"));
        return;
    case TrackAction::installSetupRequirements:
        if (m_pipeline)
            m_pipeline->installSetupRequirements();
        return;
    }
}

// Cancels the whole job, not just this row's share of it: a job that recognises and then
// translates ends for both. Any open panel stays open.
void SubtitlePopover::stopRow(const QString &token)
{
    const std::optional<Row> found = row(token);
    if (found && found->work && found->work->job && m_pipeline)
        m_pipeline->cancel(found->work->job);
}

void SubtitlePopover::retryRow(const QString &token)
{
    // The row is looked up before the panel closes, so whatever collapse() sets off cannot change
    // which job is retried.
    const std::optional<Row> found = row(token);
    collapse();
    if (found && found->work && found->work->job && m_pipeline)
        m_pipeline->retry(found->work->job);
}

// Differs from stopRow() only in closing the panel first; the job itself is cancelled through the
// same call.
void SubtitlePopover::dismissRow(const QString &token)
{
    const std::optional<Row> found = row(token);
    collapse();
    if (found && found->work && found->work->job && m_pipeline)
        m_pipeline->cancel(found->work->job);
}

void SubtitlePopover::revealRow(const QString &token)
{
    const std::optional<Row> found = row(token);
    const MediaItem::Ptr film = item();
    if (!found || !found->track || !film)
        return;
    if (const std::optional<QString> path = revealableTrackFile(*film, *found->track))
        revealInFileManager(*path);
}

void SubtitlePopover::deleteRow(const QString &token)
{
    const std::optional<Row> found = row(token);
    const MediaItem::Ptr film = item();
    if (!found || !found->track || !film)
        return;
    // Does not wait for the question or the removal. The coroutine receives the services and the
    // film as arguments instead of reaching them through this object, so it does not depend on the
    // popover staying alive.
    removeTrack(m_alerts, m_library, m_player, film, *found->track);
}

// Works only while the row's work is in the failed phase, as do the two feedback methods below; if
// a retry has begun by then, the clipboard keeps what it had.
void SubtitlePopover::copyFailure(const QString &token) const
{
    const std::optional<Row> found = row(token);
    if (!found || !found->work || found->work->phase != SubtitleWork::Phase::Failed)
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(failureClipboardText(found->work->status, found->work->detail));
}

QStringList SubtitlePopover::feedbackLines(const QString &token) const
{
    const std::optional<Row> found = row(token);
    if (!found || !found->work || found->work->phase != SubtitleWork::Phase::Failed)
        return {};
    return failureFeedbackLines(found->isOriginal, found->work->status, found->work->detail);
}

void SubtitlePopover::requestFeedback(const QString &token)
{
    const std::optional<Row> found = row(token);
    if (!found || !found->work || found->work->phase != SubtitleWork::Phase::Failed)
        return;
    // The kind of row decides the topic: the original stands for recognition, every other row for
    // translation.
    emit feedbackRequested(found->isOriginal ? QStringLiteral("transcribe_failed") : QStringLiteral("translate_failed"),
                           feedbackLines(token));
}

// Starts a translation into a new language. A provider named in the call is also stored as the
// translation provider, so the choice lasts beyond this job. For a film without an original track,
// translationSteps() puts a recognition in front.
void SubtitlePopover::addTranslation(const QString &code, const QString &provider)
{
    const MediaItem::Ptr film = item();
    if (!film || !m_settings || code.isEmpty())
        return;
    // An empty name, or one that parseRaw() does not recognise, leaves this empty. The fallback
    // below then takes the active provider, or the stored one if none is active, so a value is
    // present when the steps are built.
    std::optional<LLMProviderID> chosen = provider.isEmpty() ? std::nullopt : parseRaw<LLMProviderID>(provider);
    if (chosen)
        m_settings->providers()->storeTranslationProvider(*chosen);
    else
        chosen = m_settings->providers()->activeTranslationProvider().value_or(m_settings->providers()->translationProvider());
    submit(translationSteps(*film, code, *chosen));
}

// Both new and repeated translations reach the pipeline through here; without a film or pipeline
// the steps are dropped silently.
void SubtitlePopover::submit(const QList<PipelineStep> &steps)
{
    const MediaItem::Ptr film = item();
    if (film && m_pipeline)
        submitSubtitleJob(*m_pipeline, *film, steps);
}

// Without settings the defaults are those of an empty TranslationDefaults, so callers need no test
// of their own.
TranslationDefaults SubtitlePopover::translationDefaults() const
{
    return m_settings ? TranslationDefaults::of(*m_settings) : TranslationDefaults{};
}

void SubtitlePopover::showLineBreaksInfo()
{
    // The request to close goes out before the one for the window, as in the method below.
    emit closeRequested();
    emit windowRequested(QStringLiteral("smart-line-breaks"));
}

void SubtitlePopover::showSmartTranslationInfo()
{
    emit closeRequested();
    emit windowRequested(QStringLiteral("smart-translation"));
}

} // namespace pelko
