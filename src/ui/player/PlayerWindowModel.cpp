/*
 * Runs a player window: finds the film for a media id, builds what plays it and turns the parts'
 * states into the texts, flags and times the view shows. Services arrive through setters; open
 * then leads to setUp, which makes the player, a stream for an online film, and the studio on top.
 * A film without a playable video gets a silent model instead. Signals from film, player, chrome
 * and settings return as this object's own. videoChanged and tearDown take the parts down, the
 * studio before the player it refers to. The mode lives in shared settings, so changing it moves
 * all open windows.
 */
#include "PlayerWindowModel.h"
#include "platform/AudioOutput.h"

#include "AlertPresenter.h"
#include "HighlightScrubberModel.h"
#include "MpvEngine.h"
#include "NoVideoEngine.h"
#include "PlayerChrome.h"
#include "PlayerFilmModel.h"
#include "PlayerHighlightsModel.h"
#include "PlayerTranscriptModel.h"
#include "TranscriptListModel.h"
#include "library/LibraryActions.h"
#include "library/PlayerExportModel.h"
#include "pipeline/PipelineCoordinator.h"
#include "shell/AppNavigation.h"
#include "studio/StudioViewModel.h"
#include "PlaybackSpeeds.h"
#include "common/Darkroom.h"
#include "common/TextFormat.h"
#include "library/LibraryService.h"
#include "online/OnlineStream.h"
#include "online/YtDlpClient.h"
#include "pipeline/FailureReasons.h"
#include "pipeline/JobQueries.h"
#include "pipeline/PipelineJob.h"
#include "platform/AppDirectories.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/UsageRecorder.h"
#include "subtitles/InitialSubtitleChoice.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace pelko {
namespace {

const QString modeKey = QStringLiteral("playerMode");
const QString watchMode = QStringLiteral("watch");
const QString studioMode = QStringLiteral("studio");

// Not `tr`: inside the model that name is QObject::tr, whose context is the class name.
QString playerText(const char *text)
{
    return QCoreApplication::translate("Player", text);
}

// The list of open windows, created on first use. It does not own its entries: the constructor
// adds a window and the destructor takes it out.
std::vector<PlayerWindowModel *> &windows()
{
    static std::vector<PlayerWindowModel *> open;
    return open;
}

// Prefers an executable file in the app's own tools folder and falls back to the search path.
// Returns nullopt when neither has the tool.
std::optional<QString> locateTool(ExternalTool tool)
{
    const QString name = toolExecutableName(tool);
    const QFileInfo managed(QDir(AppDirectories::toolsFolder()).filePath(name));
    if (managed.isFile() && managed.isExecutable())
        return managed.absoluteFilePath();
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? std::nullopt : std::optional<QString>(found);
}

} // namespace

PlayerWindowModel::PlayerWindowModel(QObject *parent)
    : QObject(parent),
      m_chrome(new PlayerChrome([this] { return isPlaying(); }, this)),
      m_film(new PlayerFilmModel(*this)),
      m_transcript(new PlayerTranscriptModel(*this)),
      m_highlights(new PlayerHighlightsModel(*this)),
      m_exports(new PlayerExportModel(this))
{
    connect(m_chrome, &PlayerChrome::chromeChanged, this, [this] {
        // m_timeBehind is set while the controls are hidden and the play head moves. When they
        // appear, the flag is cleared and the clock catches up with one signal; while they stay
        // hidden the flag is left as it is.
        if (m_chrome->chromeVisible() && std::exchange(m_timeBehind, false))
            emit timeChanged();
        relayoutCue(); // the subtitles move with the chrome in theater mode
    });
    connect(m_chrome, &PlayerChrome::theaterChanged, this, &PlayerWindowModel::relayoutCue);
    // The hint under the highlights waits for a transcript.
    connect(m_transcript->lines(), &TranscriptListModel::countChanged, this, &PlayerWindowModel::highlightsChanged);
    // While the pointer drags, the readout and playhead follow it; the player seeks once at the end.
    HighlightScrubberModel *scrubber = m_highlights->scrubber();
    // While m_scrubTime is set, shownTime returns it in place of the player's own time.
    connect(scrubber, &HighlightScrubberModel::scrubbed, this, [this](double seconds) {
        m_scrubTime = seconds;
        emit timeChanged();
        m_chrome->showChrome();
    });
    connect(scrubber, &HighlightScrubberModel::editingChanged, m_chrome, &PlayerChrome::setScrubbing);
    connect(scrubber, &HighlightScrubberModel::seekRequested, this, [this](double seconds) {
        // The seek is asked for before the scrub time is dropped, so that the readout does not
        // turn back to the player before it has its new target.
        if (m_player)
            m_player->seek(seconds);
        m_scrubTime.reset();
        emit timeChanged();
        m_chrome->showChrome();
    });
    // The cover depends on both the film and the player: it shows while there is no player and
    // hides when one exists that can play.
    connect(this, &PlayerWindowModel::filmChanged, this, &PlayerWindowModel::coverChanged);
    connect(this, &PlayerWindowModel::playerChanged, this, &PlayerWindowModel::coverChanged);
    // isStudioActive is computed from the mode, the studio's existence and theater mode, so a
    // change in one of the three has to announce it. The studio is made and dropped along with the
    // player, hence playerChanged.
    for (auto signal : {&PlayerWindowModel::modeChanged, &PlayerWindowModel::playerChanged})
        connect(this, signal, this, &PlayerWindowModel::studioActiveChanged);
    connect(m_chrome, &PlayerChrome::theaterChanged, this, &PlayerWindowModel::studioActiveChanged);
    connect(this, &PlayerWindowModel::playerChanged, this, [this] { m_exports->setPlayer(m_player.get()); });
    windows().push_back(this);
}

PlayerWindowModel::~PlayerWindowModel()
{
    // Leaving the list first means a mode or sidebar change passed to all windows cannot reach
    // this one during its destruction.
    std::erase(windows(), this);
    tearDown();
}

const std::vector<PlayerWindowModel *> &PlayerWindowModel::openWindows()
{
    return windows();
}

void PlayerWindowModel::setMediaID(const QString &id)
{
    if (m_mediaID == id)
        return;
    m_mediaID = id;
    m_exports->setMediaID(id);
    // The id and the library may be set in either order. Both setters search, and the film turns
    // up once both are there.
    findFilm();
}

QObject *PlayerWindowModel::library() const
{
    return m_library.data();
}

void PlayerWindowModel::setLibrary(QObject *library)
{
    // An object of another type becomes null here and has the same effect as clearing the library.
    auto *service = qobject_cast<LibraryService *>(library);
    if (m_library == service)
        return;
    // Drops the old library's connections, or its changes would go on triggering searches for this
    // window.
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = service;
    m_exports->setLibrary(service);
    if (service) {
        connect(service, &LibraryService::itemsChanged, this, &PlayerWindowModel::libraryChanged);
        connect(service, &LibraryService::subtitleStyleChanged, this, &PlayerWindowModel::relayoutCue);
    }
    findFilm();
}

LibraryService *PlayerWindowModel::libraryService() const
{
    return m_library;
}

PipelineCoordinator *PlayerWindowModel::pipelineCoordinator() const
{
    return m_pipeline;
}

AlertPresenter *PlayerWindowModel::alertPresenter() const
{
    return m_alerts;
}

LibraryActions *PlayerWindowModel::libraryActions() const
{
    return m_actions;
}

QObject *PlayerWindowModel::settings() const
{
    return m_settings.data();
}

AppSettings *PlayerWindowModel::appSettings() const
{
    // The settings are kept as a plain QObject; null or another type gives null here, and callers
    // then use their defaults.
    return qobject_cast<AppSettings *>(m_settings.data());
}

void PlayerWindowModel::setSettings(QObject *settings)
{
    if (m_settings == settings)
        return;
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    m_exports->setSettings(appSettings());
    if (AppSettings *app = appSettings()) {
        connect(app, &AppSettings::playbackSpeedChanged, this, &PlayerWindowModel::applySpeedSetting);
        connect(app, &AppSettings::subtitleSizeChanged, this, &PlayerWindowModel::relayoutCue);
        connect(app, &AppSettings::showsSpeakerNamesChanged, this, &PlayerWindowModel::relayoutCue);
    }
    // The transcript model listens to this to announce its sidebar switch and tab again.
    emit settingsChanged();
    // The mode is read from the settings, so new settings may mean another mode.
    emit modeChanged();
    relayoutCue();
}

// Matches m_item to the current id and library. A malformed id parses to a null QUuid and gives no
// film, which also lets go of the one shown before.
void PlayerWindowModel::findFilm()
{
    MediaItem::Ptr found;
    const QUuid id = QUuid::fromString(m_mediaID);
    if (m_library && !id.isNull())
        found = m_library->item(id);
    // Returning for the same film keeps its signals from being connected a second time.
    if (found == m_item)
        return;
    if (m_item)
        disconnect(m_item.get(), nullptr, this, nullptr);
    m_item = found;
    if (m_item) {
        connect(m_item.get(), &MediaItem::titleChanged, this, &PlayerWindowModel::filmChanged);
        connect(m_item.get(), &MediaItem::clipSuggestionsChanged, this, &PlayerWindowModel::highlightsChanged);
        connect(m_item.get(), &MediaItem::isLinkBrokenChanged, this, &PlayerWindowModel::filmChanged);
        connect(m_item.get(), &MediaItem::isImportingChanged, this, &PlayerWindowModel::filmChanged);
        connect(m_item.get(), &MediaItem::linkedVideoPathChanged, this, &PlayerWindowModel::filmChanged);
        connect(m_item.get(), &MediaItem::isVideoMissingChanged, this, &PlayerWindowModel::filmChanged);
        connect(m_item.get(), &MediaItem::thumbnailFileNameChanged, this, &PlayerWindowModel::coverChanged);
        connect(m_item.get(), &MediaItem::remoteThumbnailURLChanged, this, &PlayerWindowModel::coverChanged);
        // One change to the film may fire several of these. videoChanged compares addresses, so
        // the first call rebuilds the player and the rest find nothing to do.
        for (auto signal : {&MediaItem::linkedVideoPathChanged, &MediaItem::videoFileNameChanged, &MediaItem::isLinkBrokenChanged,
                            &MediaItem::isVideoMissingChanged})
            connect(m_item.get(), signal, this, &PlayerWindowModel::videoChanged);
        connect(m_item.get(), &MediaItem::subtitleTracksChanged, this, [this] {
            // Tracks are reloaded before filmChanged goes out, so that its listeners meet a model
            // that already knows them.
            if (PlayerModel *shown = subtitles())
                shown->reloadSubtitles();
            emit filmChanged();
        });
    }
    emit filmChanged();
    emit highlightsChanged();
    // Jobs are picked by the film's id, so another film needs another set of job connections.
    watchJobs();
}

void PlayerWindowModel::libraryChanged()
{
    // With no film yet, a library change may have brought the one that is wanted.
    if (!m_item || !m_library)
        return findFilm();
    if (!m_library->item(m_item->id())) {
        // Removed from the library: close without writing into the folder that went away.
        m_removed = true;
        tearDown();
        emit closeRequested();
    }
}

QString PlayerWindowModel::title() const
{
    return m_item ? m_item->title() : QString();
}

void PlayerWindowModel::open()
{
    // The coroutine takes the window as a parameter, which is copied into its frame. A lambda
    // capture would live in the temporary closure and be gone when the coroutine resumes after the
    // wait.
    [](QPointer<PlayerWindowModel> self) -> Task<> {
        if (self->m_library) {
            try {
                // A moved or deleted linked file is known before playability is decided.
                co_await self->m_library->refreshLinks();
            } catch (const std::exception &) {
                // The films keep the state they had; the player decides on that.
            }
        }
        // The window may have been closed while the links were being refreshed.
        if (!self)
            co_return;
        self->setUp();
        self->capture(QStringLiteral("film_opened"),
                      {{QStringLiteral("mode"), self->mode()},
                       {QStringLiteral("is_audio"), self->m_item && self->m_item->isAudioOnly()}});
    }(this);
}

void PlayerWindowModel::windowShown()
{
    // Acts on the first showing alone, so that a window shown again is not forced back into
    // theater after the user left it.
    if (std::exchange(m_shown, true))
        return;
    if (AppSettings *app = appSettings(); app && app->cinemaAutoFullScreen())
        m_chrome->enterTheater();
}

// Rebuilds the player when the film's video address differs from the one being played. If a linked
// film moves from a.mp4 to b.mp4, the old player goes and a new one opens b.mp4; if the file is
// gone, the address becomes empty and setUp makes the silent model. An unchanged address leaves
// playback alone.
void PlayerWindowModel::videoChanged()
{
    const std::optional<QUrl> video = m_item && m_item->hasPlayableVideo() ? m_item->videoURL() : std::nullopt;
    // Before the first setUp there is nothing to replace, and a removed film must not get a player
    // again.
    if (!m_setUpAsked || m_removed || video == m_playerVideo)
        return;
    // Has to be read before the player is destroyed; the new player then carries on if the old one
    // was playing.
    const bool wasPlaying = isPlaying();
    if (m_stream)
        m_stream->stop();
    if (m_player)
        m_player->stop();
    // The transcript lines let go of the player before it is destroyed, so they keep no pointer to
    // it.
    m_transcript->lines()->setPlayer(nullptr);
    m_stream.reset();
    // The studio holds a reference to the player, so it goes first.
    m_studio.reset();
    m_player.reset();
    m_stillSubtitles.reset();
    m_playerVideo.reset();
    // Sent while there is no player, so that listeners such as the export model drop the old
    // pointer before setUp makes the next one.
    emit playerChanged();
    setUp();
    if (wasPlaying && m_player)
        m_player->play();
    relayoutCue(); // without a player, no line stays on the stage
    emit filmChanged();
}

// Builds the parts for the current film and may be called again: with a player in place it returns
// at once. The end state is either a real player with its studio, or the silent model with
// m_player still null.
void PlayerWindowModel::setUp()
{
    // Set even when no film is found, because videoChanged ignores changes until setUp has been
    // asked for.
    m_setUpAsked = true;
    if (m_player || !m_item)
        return;
    // The settings' first and second line; a window without settings uses their defaults.
    const SubtitleSelection selection = appSettings()
        ? primarySubtitleChoice(*m_item, *appSettings())
        : primarySubtitleChoice(*m_item, QStringLiteral("zh-Hans"), SubtitleTrack::originalID());
    const std::optional<QUrl> video = m_item->hasPlayableVideo() ? m_item->videoURL() : std::nullopt;
    if (!video) {
        // Without a video the film keeps its tracks and transcript: they read through a model
        // that plays nothing, holds no display awake and saves no position.
        if (!m_stillSubtitles) {
            m_stillSubtitles = std::make_unique<PlayerModel>(m_item, std::make_unique<NoVideoEngine>(), PlaybackSource{},
                                                             selection, 1.0f, nullptr, nullptr);
            m_transcript->lines()->setPlayer(m_stillSubtitles.get());
            // The transcript model needs this to connect to the silent model. As m_player stays
            // null, the playback controls that test it do nothing.
            emit playerChanged();
        }
        return;
    }
    m_stillSubtitles.reset();
    // Remembered as the address that videoChanged compares against.
    m_playerVideo = video;
    m_playbackFailure.clear();
    auto engine = std::make_unique<MpvEngine>(MpvEngine::Options{m_useVideo, AudioOutput::forProgram()});
    // The callbacks below hold this guarded pointer and check it, since they may be called when
    // the window is gone.
    QPointer<PlayerWindowModel> self(this);
    const float speed = appSettings() ? appSettings()->playbackSpeed() : 1.0f;
    m_player = std::make_unique<PlayerModel>(m_item, std::move(engine), PlaybackSource{*video, {}}, selection, speed, [self] {
        if (self && !self->m_removed && self->m_library && self->m_item)
            self->m_library->save(self->m_item);
    });
    connect(m_player.get(), &PlayerModel::isPlayingChanged, this, [this] {
        emit playingChanged();
        if (isPlaying())
            m_chrome->showChrome();
    });
    // The clock of the controls follows the play head only while the controls show: hidden,
    // it would redraw the window for every tick besides the film's own frames.
    connect(m_player.get(), &PlayerModel::currentTimeChanged, this, [this] {
        if (m_chrome->chromeVisible() || m_scrubTime)
            emit timeChanged();
        else
            m_timeBehind = true;
        // Sent on every tick, also while the clock above is held back, for listeners that must
        // follow the film itself.
        emit playHeadMoved();
    });
    connect(m_player.get(), &PlayerModel::durationChanged, this, &PlayerWindowModel::timeChanged);
    connect(m_player.get(), &PlayerModel::durationChanged, this, &PlayerWindowModel::highlightsChanged);
    connect(m_player.get(), &PlayerModel::rateChanged, this, &PlayerWindowModel::speedChanged);
    connect(m_player.get(), &PlayerModel::speedChanged, this, &PlayerWindowModel::speedChanged);
    connect(m_player.get(), &PlayerModel::currentCueChanged, this, &PlayerWindowModel::relayoutCue);
    connect(m_player.get(), &PlayerModel::speakersChanged, this, &PlayerWindowModel::relayoutCue);
    m_transcript->lines()->setPlayer(m_player.get());
    connect(m_player->engine(), &PlaybackEngine::itemFailed, this, &PlayerWindowModel::playbackFailedWith);

    if (m_item->isOnline()) {
        // 720 applies to the compatible quality alone; other qualities, and a window without
        // settings, allow 1080.
        const int maxHeight = appSettings() && appSettings()->downloadQuality() == DownloadQuality::Compatible720 ? 720 : 1080;
        QPointer<AppSettings> settings = appSettings();
        m_stream = std::make_unique<OnlineStream>(
            m_item, maxHeight,
            OnlineStream::ytDlpResolver([settings] {
                // The cookie browser and proxy are read when this function is called, not when the
                // stream is made, so a later change in the settings is taken up. If the settings
                // are gone, it uses no cookies and no proxy text.
                return YtDlpClient::fromTools(locateTool, settings ? settings->cookieBrowser() : CookieBrowser::None,
                                              settings ? settings->proxyForConnections() : QString());
            }),
            [self](OnlineIssue issue) {
                if (!self || !self->m_item)
                    return;
                self->m_item->setOnlineIssue(issue);
                if (self->m_library)
                    self->m_library->save(self->m_item);
            },
            [](const std::exception &error) { return FailureReasons::errorCode(error); },
            [self](const QString &event, const QVariantMap &properties) {
                if (self)
                    self->capture(event, properties);
            },
            OnlineStream::Retry{});
        connect(m_stream.get(), &OnlineStream::statusChanged, this, &PlayerWindowModel::refreshOnline);
        connect(m_stream.get(), &OnlineStream::isBufferingChanged, this, &PlayerWindowModel::refreshOnline);
        // The loading overlay is given the current time, so it has to be computed again as the
        // time moves during a reconnect.
        connect(m_player.get(), &PlayerModel::currentTimeChanged, this, [this] {
            if (m_stream && m_stream->status() == OnlineStream::Status::Reconnecting)
                refreshOnline();
        });
        // Attached after the status signals are connected, so that a change caused by attaching is
        // not missed.
        m_stream->attach(m_player.get());
    }
    // Comes before playerChanged, which makes studioActiveChanged go out: whoever then reads
    // isStudioActive must find the studio in place.
    makeStudio();
    // Also needed for a local film, where it clears the overlays an earlier stream may have left.
    refreshOnline();
    emit playerChanged();
    emit playingChanged();
    emit timeChanged();
    emit speedChanged();
    relayoutCue();
    m_chrome->showChrome();
}

void PlayerWindowModel::playbackFailedWith(const QString &reason)
{
    // An online film's stream shows its own notice and tries again.
    if (m_stream || !m_item)
        return;
    m_playbackFailure = reason.isEmpty() ? playerText("未知错误") : reason;
    // The notice texts and the cover depend on the stored failure, and filmChanged makes them be
    // read again.
    emit filmChanged();
    emit playingChanged();
    // The file may be gone since the library last looked: the library finds out, and the
    // notice then says that the video is missing.
    if (m_library) {
        // Linked files are checked through refreshLinks, the library's own files through reload.
        // If the film then has no playable video, its signals lead to videoChanged, which replaces
        // the failed player.
        if (m_item->isLinked()) {
            [](QPointer<LibraryService> library) -> Task<> {
                try {
                    co_await library->refreshLinks();
                } catch (const std::exception &) {
                    // The film keeps its state; the notice says that it cannot play.
                }
            }(m_library);
        } else {
            m_library->reload();
        }
    }
}

// Stops and drops the playing parts in the same order as videoChanged. For a removed film it runs
// twice, from libraryChanged and again from the destructor; the second run finds null pointers and
// emits no playerChanged.
void PlayerWindowModel::tearDown()
{
    m_chrome->stop();
    if (m_stream)
        m_stream->stop();
    if (m_player)
        m_player->stop();
    m_transcript->lines()->setPlayer(nullptr);
    m_stream.reset();
    m_playerVideo.reset();
    if (m_stillSubtitles) {
        m_stillSubtitles.reset();
        emit playerChanged();
    }
    if (m_player) {
        // Inside the player's branch because makeStudio runs only after a player was made: without
        // a player there is no studio.
        m_studio.reset();
        m_player.reset();
        emit playerChanged();
    }
}

void PlayerWindowModel::togglePlayback()
{
    if (m_player)
        m_player->togglePlayPause();
    m_chrome->showChrome();
}

// Starts from no job connections and connects the jobs of this film, so repeated calls never
// double a signal. Called when the film, the pipeline or its job list changes.
void PlayerWindowModel::watchJobs()
{
    for (const QMetaObject::Connection &connection : std::exchange(m_jobConnections, {}))
        disconnect(connection);
    if (m_pipeline && m_item) {
        for (const JobPointer &job : m_pipeline->jobs()) {
            if (job->mediaID() != m_item->id())
                continue;
            for (auto signal : {&PipelineJob::stateChanged, &PipelineJob::progressChanged, &PipelineJob::stagesChanged,
                                &PipelineJob::blockersChanged, &PipelineJob::isSuspendedChanged})
                m_jobConnections << connect(job.get(), signal, this, &PlayerWindowModel::jobsChanged);
        }
    }
    // Sent without a pipeline or film too, so that the transcript model clears a state that no
    // longer applies.
    emit jobsChanged();
}

QObject *PlayerWindowModel::usage() const
{
    return m_usage;
}

void PlayerWindowModel::setUsage(QObject *usage)
{
    auto *recorder = qobject_cast<UsageRecorder *>(usage);
    if (m_usage == recorder)
        return;
    m_usage = recorder;
    emit usageChanged();
}

// Without a usage recorder the event is dropped.
void PlayerWindowModel::capture(const QString &event, const QVariantMap &properties) const
{
    if (m_usage)
        m_usage->capture(event, properties);
}

QString PlayerWindowModel::mode() const
{
    AppSettings *app = appSettings();
    const std::optional<QString> stored = app ? app->defaults().string(modeKey) : std::nullopt;
    return stored == studioMode ? studioMode : watchMode; // anything else reads as no mode
}

void PlayerWindowModel::setMode(const QString &mode)
{
    AppSettings *app = appSettings();
    // Unknown mode names are refused, and without settings there is nowhere to keep the mode, so
    // it stays "watch".
    if (!app || (mode != watchMode && mode != studioMode) || this->mode() == mode)
        return;
    app->defaults().setValue(modeKey, mode);
    // The mode is one setting for all player windows, so each open one follows, this one included.
    for (PlayerWindowModel *window : windows())
        window->followMode();
    // Recorded here and not in followMode, so one switch counts once however many windows are
    // open.
    if (mode == studioMode)
        capture(QStringLiteral("studio_opened"), {{QStringLiteral("clips"), m_item ? int(m_item->clips().size()) : 0}});
}

void PlayerWindowModel::followMode()
{
    // Theater mode hides the studio, so a window in theater must leave it for the switch to have a
    // visible effect.
    if (mode() == studioMode && m_chrome->isTheater())
        m_chrome->exitTheater();
    emit modeChanged();
    emit focusRequested();
}

bool PlayerWindowModel::isStudioActive() const
{
    return m_studio && mode() == studioMode && !m_chrome->isTheater();
}

// Needs a player, which it dereferences; setUp calls it after making one. The other services may
// be null and are handed on as they are.
void PlayerWindowModel::makeStudio()
{
    StudioViewModel::Services services;
    services.library = m_library;
    services.settings = appSettings();
    services.usage = m_usage ? &m_usage->events() : nullptr;
    services.llm.limiter = m_pipeline ? m_pipeline->requestLimiter() : nullptr;
    services.pipeline = m_pipeline;
    QPointer<PlayerWindowModel> self(this);
    // Looks up the navigation when called, so one that is set after the studio was made still
    // works.
    services.openProviderSettings = [self] {
        if (self && self->m_navigation)
            self->m_navigation->showSettings(SettingsPane::AiProviders);
    };
    m_studio = std::make_unique<StudioViewModel>(m_item, *m_player, std::move(services));
}

QObject *PlayerWindowModel::navigation() const
{
    return m_navigation;
}

void PlayerWindowModel::setNavigation(QObject *navigation)
{
    auto *app = qobject_cast<AppNavigation *>(navigation);
    if (m_navigation == app)
        return;
    m_navigation = app;
    emit servicesChanged();
}

QStringList PlayerWindowModel::modeTitles()
{
    return {QCoreApplication::translate("Studio", "影院", "Player mode"),
            QCoreApplication::translate("Studio", "工作室", "Studio mode")};
}

// Takes a fresh snapshot for each key press, so that the decision rests on the present state. An
// in point, an out point or selected lines each count as marks.
PlayerKeys::Context PlayerWindowModel::keyContext() const
{
    PlayerKeys::Context context;
    context.hasPlayer = m_player != nullptr;
    context.isTheater = m_chrome->isTheater();
    context.isAudioOnly = m_item && m_item->isAudioOnly();
    context.isStudioActive = isStudioActive();
    if (m_studio) {
        const StudioModel &studio = m_studio->model();
        context.studioHasMarks = studio.inPoint() || studio.outPoint() || studio.selectedLines();
    }
    return context;
}

// Translates a Qt key into a press, lets PlayerKeys decide on it and carries the decision out. The
// result says whether the key was used, so the caller can pass on one that was not.
bool PlayerWindowModel::handleKey(int key, const QString &text, int modifiers, bool autoRepeat)
{
    PlayerKeys::Press press;
    press.text = text;
    press.shift = modifiers & Qt::ShiftModifier;
    press.autoRepeat = autoRepeat;
    switch (key) {
    case Qt::Key_Space:
        press.key = PlayerKeys::Key::Space;
        break;
    case Qt::Key_Left:
        press.key = PlayerKeys::Key::Left;
        break;
    case Qt::Key_Right:
        press.key = PlayerKeys::Key::Right;
        break;
    case Qt::Key_Escape:
        press.key = PlayerKeys::Key::Escape;
        break;
    default:
        // Ctrl or Alt with a letter is Other, so Ctrl+F is not taken for a plain "f". Shift does
        // not change the kind of key; it travels in press.shift.
        press.key = text.isEmpty() || (modifiers & (Qt::ControlModifier | Qt::AltModifier)) ? PlayerKeys::Key::Other
                                                                                          : PlayerKeys::Key::Character;
    }
    const PlayerKeys::Decision decision = PlayerKeys::decide(press, keyContext());
    using Action = PlayerKeys::Action;
    // The player and studio cases use their pointers directly, so they depend on the decision
    // having respected hasPlayer and isStudioActive in the context.
    switch (decision.action) {
    case Action::TogglePlayback:
        togglePlayback();
        break;
    case Action::Skip:
        m_player->skip(decision.seconds);
        break;
    case Action::StepFrames:
        m_player->step(decision.frames);
        break;
    case Action::ToggleTheater:
        m_chrome->toggleTheater();
        break;
    case Action::SpeedStep:
        // Changes only the setting. Its signal comes back through applySpeedSetting, which is
        // where the player gets the new speed.
        if (AppSettings *app = appSettings())
            app->setPlaybackSpeed(PlaybackSpeeds::step(decision.delta, app->playbackSpeed()));
        break;
    case Action::ExitTheater:
        m_chrome->exitTheater();
        break;
    case Action::CloseWindow:
        emit closeRequested();
        break;
    case Action::Pause:
        m_player->pause();
        break;
    case Action::ShuttleBack:
    case Action::ShuttleForward:
        m_player->shuttle(decision.action == Action::ShuttleForward);
        break;
    case Action::MarkIn:
        m_studio->markIn();
        break;
    case Action::MarkOut:
        m_studio->markOut();
        break;
    case Action::ClearSelection:
        m_studio->clearSelection();
        break;
    case Action::None:
        break;
    }
    // togglePlayback has already shown the controls.
    if (decision.showChrome && decision.action != Action::TogglePlayback)
        m_chrome->showChrome();
    return decision.consumed;
}

// Reached from the settings' signal, whichever control or window made the change. speedChanged
// goes out without a player too, as the label then reads the setting.
void PlayerWindowModel::applySpeedSetting()
{
    AppSettings *app = appSettings();
    if (m_player && app)
        m_player->applySpeed(app->playbackSpeed());
    emit speedChanged();
    m_chrome->showChrome();
}

// The fraction is clamped: with 7200 seconds, 0.25 seeks to 1800 and 1.3 to 7200. While the
// duration is still 0, no seek is made.
void PlayerWindowModel::seekFraction(double fraction)
{
    if (m_player && m_player->duration() > 0)
        m_player->seek(std::clamp(fraction, 0.0, 1.0) * m_player->duration());
    m_chrome->showChrome();
}

void PlayerWindowModel::chooseSpeed(int index)
{
    // An index outside the list, such as -1 for no choice, is ignored.
    if (AppSettings *app = appSettings(); app && index >= 0 && index < PlaybackSpeeds::all().size())
        app->setPlaybackSpeed(PlaybackSpeeds::all()[index]);
}

void PlayerWindowModel::setStageSize(double width, double height)
{
    // Reporting the same size again causes no new layout.
    if (m_stageWidth == width && m_stageHeight == height)
        return;
    m_stageWidth = width;
    m_stageHeight = height;
    relayoutCue();
}

// Computes the subtitle block and speaker prefix from scratch, so it can be called after a change
// to any of its inputs: cue, speakers, style, size, stage, theater or controls. Missing services
// fall back to the default style and medium size.
void PlayerWindowModel::relayoutCue()
{
    const SubtitleStyle style = m_library ? m_library->subtitleStyle() : SubtitleStyle{};
    const double scale = SubtitleLayout::sizeScale(appSettings() ? appSettings()->subtitleSize() : SubtitleSize::Medium);
    std::optional<ComposedCue> cue = m_player ? m_player->currentCue() : std::nullopt;
    // arrange works on a list, so the single cue goes in as a list of one and comes back as its
    // first entry.
    if (cue)
        cue = style.arrange({*cue}).first();
    SubtitleLayout::Stage stage{m_stageWidth, m_stageHeight, m_chrome->isTheater(), m_chrome->chromeVisible(), std::nullopt};
    const double inset = SubtitleLayout::subtitleBottomInset(stage, scale, style);
    // Runs without a cue as well, which replaces the block of the line shown before.
    m_block = SubtitleLayout::overlay(cue, m_stageWidth, m_stageHeight, SubtitleLayout::effectiveScale(scale, style), inset, style);
    // Cleared first, so a line without a known speaker does not keep the name of the previous one.
    m_speakerPrefix.clear();
    const bool namesShown = !appSettings() || appSettings()->showsSpeakerNames();
    if (namesShown && m_player && m_player->speakers() && cue && cue->speaker) {
        const SpeakerMap &speakers = *m_player->speakers();
        // A name the user gave wins over the default name for that speaker number.
        m_speakerPrefix = QCoreApplication::translate("Player", "%1：").arg(speakers.customName(*cue->speaker).value_or(SpeakerMap::defaultName(*cue->speaker)));
        m_speakerColor = Darkroom::speakerColor(int(*cue->speaker));
    }
    emit cueChanged();
}

QString PlayerWindowModel::cueFirstRich() const
{
    // Escaping comes before the line breaks are put in; the other way round, the <br> tags would
    // be escaped too. The text a<b, newline, c becomes a&lt;b<br>c.
    const auto escaped = [](const QString &text) { return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); };
    QString rich = escaped(cueFirst());
    // Both values go into one arg call, so a "%1" inside a speaker's name is not taken for a
    // placeholder.
    if (!m_speakerPrefix.isEmpty())
        rich = QStringLiteral("<font color=\"%1\">%2</font>").arg(m_speakerColor.name(), escaped(m_speakerPrefix)) + rich;
    return rich;
}

bool PlayerWindowModel::showsBigPlay() const
{
    if (!m_player || m_player->isPlaying() || playbackFailed())
        return false;
    // A stream that is connecting or reconnecting cannot start at once, so the button waits. Local
    // films have no stream and show it whenever they are paused.
    return !m_stream || (m_stream->status() != OnlineStream::Status::Connecting && m_stream->status() != OnlineStream::Status::Reconnecting);
}

QString PlayerWindowModel::bigPlayLabel() const
{
    return m_item && m_item->isResumable() ? playerText("继续播放") : playerText("播放");
}

QString PlayerWindowModel::playPauseLabel() const
{
    return isPlaying() ? playerText("暂停") : playerText("播放");
}

// The order of the tests matters: an importing film has no file yet and is not reported as
// missing, and a missing file is named before a failed playback.
QString PlayerWindowModel::missingVideoTitle() const
{
    if (!m_item || m_item->isImporting())
        return {};
    if (!m_item->hasPlayableVideo())
        return m_item->isLinked() ? playerText("原视频文件已被移动或删除") : playerText("视频文件不存在");
    return playbackFailed() ? playerText("无法播放") : QString();
}

QString PlayerWindowModel::missingVideoPath() const
{
    if (!m_item || m_item->hasPlayableVideo() || m_item->isImporting() || !m_item->linkedVideoPath())
        return {};
    return abbreviateHomePath(*m_item->linkedVideoPath());
}

QString PlayerWindowModel::missingVideoNote() const
{
    // The path is only given for a film with a linked file that cannot be played, so this text is
    // never shown for a failure of a file that exists.
    if (!missingVideoPath().isEmpty())
        return playerText("字幕和观看进度都还在，找到原文件后即可继续播放。");
    if (m_item && m_item->hasPlayableVideo() && playbackFailed())
        return playerText("原因：%1").arg(m_playbackFailure);
    return {};
}

bool PlayerWindowModel::showsCover() const
{
    // A failed player leaves no picture, so the cover returns although m_player still exists.
    return m_item && !m_item->isOnline() && (!m_player || playbackFailed());
}

bool PlayerWindowModel::coverDimmed() const
{
    return m_item && (!m_item->hasPlayableVideo() || playbackFailed());
}

QUrl PlayerWindowModel::coverURL() const
{
    return m_item ? m_item->thumbnailURL().value_or(QUrl()) : QUrl();
}

QUrl PlayerWindowModel::coverRemoteURL() const
{
    return m_item && m_item->remoteThumbnailURL() ? QUrl(*m_item->remoteThumbnailURL()) : QUrl();
}

bool PlayerWindowModel::coverIsAudio() const
{
    return m_item && m_item->isAudioOnly();
}

double PlayerWindowModel::shownTime() const
{
    // A drag in progress wins over the player; without either, the time is 0.
    return m_scrubTime ? *m_scrubTime : m_player ? m_player->currentTime() : 0;
}

QString PlayerWindowModel::timeReadout() const
{
    const double now = shownTime();
    // Without a player the length stored with the film is shown, so the readout still has its
    // second half.
    const double length = m_player ? m_player->duration() : (m_item ? m_item->duration() : 0);
    return formatPlaybackTime(now) + QStringLiteral(" / ") + formatPlaybackTime(length);
}

double PlayerWindowModel::progress() const
{
    // Written as a negated comparison so that a NaN duration is refused along with 0. At 1800 of
    // 7200 seconds the result is 0.25.
    if (!m_player || !(m_player->duration() > 0))
        return 0;
    return std::clamp(m_player->currentTime() / m_player->duration(), 0.0, 1.0);
}

QString PlayerWindowModel::speedLabel() const
{
    if (!m_player)
        return PlaybackSpeeds::label(appSettings() ? appSettings()->playbackSpeed() : 1.0f);
    // During a shuttle the label shows the momentary rate; otherwise it shows the chosen speed,
    // whether or not the film is playing.
    return PlaybackSpeeds::label(m_player->isShuttling() ? m_player->rate() : m_player->speed());
}

bool PlayerWindowModel::speedIsNeutral() const
{
    const float shown = !m_player ? 1.0f : m_player->isShuttling() ? m_player->rate() : m_player->speed();
    return shown == 1.0f;
}

QStringList PlayerWindowModel::speedLabels() const
{
    QStringList labels;
    for (float speed : PlaybackSpeeds::all())
        labels << PlaybackSpeeds::label(speed);
    return labels;
}

int PlayerWindowModel::speedIndex() const
{
    // indexOf gives -1 when the stored speed is not one of the offered ones, so no entry is
    // selected.
    return int(PlaybackSpeeds::all().indexOf(appSettings() ? appSettings()->playbackSpeed() : 1.0f));
}

// Recomputes both online overlays from the stream's present state. Without a stream they are
// emptied, which also covers a change from an online film to a local one.
void PlayerWindowModel::refreshOnline()
{
    if (!m_stream) {
        m_loading = {};
        m_notice = {};
    } else {
        m_loading = OnlineOverlays::loading(m_stream->status(), m_stream->isBuffering(), m_stream->siteName(),
                                            m_player ? m_player->currentTime() : 0);
        m_notice = OnlineOverlays::notice(OnlineOverlays::Place::Player, m_stream->status(), m_item && m_item->onlineIssue(),
                                          m_stream->siteName(),
                                          appSettings() ? appSettings()->cookieBrowser() : CookieBrowser::None, false);
    }
    emit onlineChanged();
    emit playingChanged(); // the large play button waits while the stream connects
}

bool PlayerWindowModel::streamLive() const
{
    // A film without a stream counts as live, so local films are not held back by this test.
    return !m_stream || m_stream->status() == OnlineStream::Status::Live;
}

bool PlayerWindowModel::onlineVeil() const
{
    return m_stream && OnlineStream::isFailure(m_stream->status());
}

void PlayerWindowModel::retryStream()
{
    if (m_stream)
        m_stream->retry();
}

QObject *PlayerWindowModel::pipeline() const
{
    return m_pipeline;
}

void PlayerWindowModel::setPipeline(QObject *pipeline)
{
    auto *coordinator = qobject_cast<PipelineCoordinator *>(pipeline);
    if (m_pipeline == coordinator)
        return;
    // This drops the coordinator's own connections; those to its jobs are separate objects'
    // signals and are dropped by watchJobs below.
    if (m_pipeline)
        disconnect(m_pipeline, nullptr, this, nullptr);
    m_pipeline = coordinator;
    m_exports->setPipeline(coordinator);
    if (coordinator)
        connect(coordinator, &PipelineCoordinator::jobsChanged, this, &PlayerWindowModel::watchJobs);
    watchJobs();
    emit servicesChanged();
}

QObject *PlayerWindowModel::alerts() const
{
    return m_alerts;
}

void PlayerWindowModel::setAlerts(QObject *alerts)
{
    auto *presenter = qobject_cast<AlertPresenter *>(alerts);
    if (m_alerts == presenter)
        return;
    m_alerts = presenter;
    emit servicesChanged();
}

QObject *PlayerWindowModel::actions() const
{
    return m_actions;
}

void PlayerWindowModel::setActions(QObject *actions)
{
    auto *libraryActions = qobject_cast<LibraryActions *>(actions);
    if (m_actions == libraryActions)
        return;
    m_actions = libraryActions;
    emit servicesChanged();
}

} // namespace pelko
