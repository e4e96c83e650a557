/*
 * Turns a film, a pipeline job or both into one map of what a library card draws, and carries out
 * the commands its buttons, menu and keys ask for. Change signals from the item, the job and the
 * services lead to refresh, which rebuilds the map and announces it when something differs. Menu
 * entries carry a command and plate buttons an index, which run and runPlateButton take back.
 * These act on the services or emit a signal for what is handled outside the card, such as opening
 * or renaming. Item and job may each be null, so the paths here test for them.
 */
#include "FilmCard.h"

#include "CoverLook.h"
#include "DevelopingPhase.h"
#include "ExposureMarks.h"
#include "JobFeedback.h"
#include "OnlineNoticePlates.h"
#include "PlateContent.h"
#include "common/Darkroom.h"
#include "common/Logging.h"
#include "common/TextFormat.h"
#include "library/LibraryService.h"
#include "model/SubtitleLanguage.h"
#include "pipeline/FailureReasons.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/FileReveal.h"
#include "process/ToolManager.h"
#include "shell/AppNavigation.h"
#include "settings/AppSettings.h"
#include "online/CookieBrowserAccess.h"
#include "speech/SpeechModelStore.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace pelko {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("Library", text); }

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

double finiteFraction(std::optional<double> value)
{
    // A missing value counts as 0. NaN and infinity also become 0, since std::clamp would return
    // NaN unchanged; 1.7 becomes 1.
    const double v = value.value_or(0);
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// Entries of lists the view repeats carry their card, so that a repeated item can call it.
QVariantMap menuEntry(const FilmCard *card, FilmCard::Command command, const char *title, bool enabled = true,
                      bool destructive = false)
{
    // The const_cast is needed because computeFace is const while the view calls non-const methods
    // through this pointer. The pointer is the same in every face of a card, so it does not make
    // refresh see a change.
    return {{"card", QVariant::fromValue(const_cast<FilmCard *>(card))}, {"command", int(command)}, {"title", tr(title)},
            {"enabled", enabled}, {"destructive", destructive}, {"separator", false}};
}

QVariantMap separator() { return {{"separator", true}, {"enabled", false}}; }

// The linked original is gone, or the film's own video file is not in its folder (as a rescan
// finds, for example after the player could not open it).
bool isVideoGone(const MediaItem &item)
{
    // For a linked film just the link counts. For the others a file name must be on record before
    // the file can be missing, so a film that has not got a video yet is not reported as having
    // lost one.
    return item.isLinked() ? item.isLinkBroken() : item.videoFileName() && item.isVideoMissing();
}

// A film the download step made that never got its video: the program ended (a crash, a
// kill) while it downloaded. A finished or failed download never leaves one.
bool isInterruptedDownload(const MediaItem &item)
{
    // Each condition rules out another explanation for the absent file: no address to download
    // from again, a file already recorded, a linked original, online playback, or an import still
    // under way. A download that is still running can match as well, so callers look at the job
    // first.
    return item.sourceURL() && !item.videoFileName() && !item.isLinked() && !item.isOnline() && !item.isImporting();
}

QVariantMap plateMap(const FilmCard *card, const PlateContent &plate)
{
    const QVariant self = QVariant::fromValue(const_cast<FilmCard *>(card));
    QVariantList buttons;
    // The index is the button's position in plate.buttons, and runPlateButton uses it to find the
    // action again. Buttons must therefore stay in the plate's order here.
    for (qsizetype i = 0; i < plate.buttons.size(); ++i)
        buttons << QVariantMap{{"card", self}, {"index", int(i)}, {"title", plate.buttons[i].title},
                               {"primary", plate.buttons[i].isPrimary}};
    QVariantList browsers;
    // The installed browsers are looked up just for a plate with a browser menu, as this function
    // runs on every rebuild of the face. The None choice is left out, so the menu offers real
    // browsers alone.
    if (plate.hasBrowserMenu) {
        for (CookieBrowser browser : CookieBrowserAccess::installed()) {
            if (browser != CookieBrowser::None)
                browsers << QVariantMap{{"card", self}, {"browser", int(browser)}, {"name", cookieBrowserDisplayName(browser)},
                                        {"checked", browser == plate.cookieBrowser}};
        }
    }
    // A plate that shows progress without a known value is marked indeterminate, and its progress
    // then reads 0. Feedback needs a detail text as well as the plate's offer.
    return {
        {"kind", int(plate.kind)},
        {"title", plate.title},
        {"detail", plate.detail},
        {"showsProgress", plate.showsProgress},
        {"indeterminate", plate.showsProgress && !plate.progress},
        {"progress", plate.progress.value_or(0)},
        {"offersFeedback", plate.offersFeedback && !plate.detail.isEmpty()},
        {"feedbackTitle", QCoreApplication::translate("Feedback", "反馈")},
        {"buttons", buttons},
        {"hasBrowserMenu", plate.hasBrowserMenu},
        {"browserTitle", plate.browserMenuTitle},
        {"browsers", browsers},
        {"menuHeading", tr("用哪个浏览器的登录信息")},
        {"menuNote", tr("下载前先在浏览器里登录网站")},
        {"menuHelp", tr("换一个浏览器")},
    };
}

} // namespace

FilmCard::FilmCard(WallServices services, MediaItem::Ptr item, std::shared_ptr<PipelineJob> job, QObject *parent)
    : QObject(parent), m_services(services), m_item(std::move(item)), m_job(std::move(job))
{
    watchItem();
    watchJob();
    watchServices();
    // Set directly instead of through refresh: nothing outside can be connected to faceChanged
    // yet, and later refreshes need a face to compare with.
    m_face = computeFace();
}

FilmCard::~FilmCard() = default;

QString FilmCard::key() const
{
    // The film's id comes before the job's, so the key of a card with a film stays the same when
    // setJob swaps or clears the job. With neither, the key is empty.
    return m_item ? m_item->id().toString(QUuid::WithoutBraces) : m_job ? m_job->id().toString(QUuid::WithoutBraces) : QString();
}

void FilmCard::setJob(std::shared_ptr<PipelineJob> job)
{
    if (m_job == job)
        return;
    // The new job has to be stored before watchJob, which reads m_job to connect, and refresh
    // comes last so that the face is built from the new job.
    m_job = std::move(job);
    watchJob();
    refresh();
}

void FilmCard::watchItem()
{
    if (!m_item)
        return;
    MediaItem *item = m_item.get();
    // A property that computeFace or currentPlate reads needs its signal in this list, or the card
    // shows the old value until something else refreshes it. The list compiles because its signals
    // share one type; a signal with other parameters needs a connect of its own. The item is set
    // once, so these connections are not kept for later removal.
    for (auto signal : {&MediaItem::titleChanged, &MediaItem::sourceURLChanged, &MediaItem::durationChanged,
                        &MediaItem::folderURLChanged, &MediaItem::videoFileNameChanged, &MediaItem::isVideoMissingChanged,
                        &MediaItem::linkedVideoPathChanged, &MediaItem::isLinkBrokenChanged, &MediaItem::isImportingChanged,
                        &MediaItem::onlineVideoIDChanged, &MediaItem::onlineIssueChanged, &MediaItem::thumbnailFileNameChanged,
                        &MediaItem::remoteThumbnailURLChanged, &MediaItem::subtitleTracksChanged,
                        &MediaItem::playbackPositionChanged})
        connect(item, signal, this, &FilmCard::refresh);
}

void FilmCard::watchJob()
{
    // The previous job may live on in other hands, and without this its signals would go on
    // refreshing a card that no longer shows it. A null job leaves the list empty.
    for (const QMetaObject::Connection &connection : std::as_const(m_jobConnections))
        disconnect(connection);
    m_jobConnections.clear();
    if (!m_job)
        return;
    PipelineJob *job = m_job.get();
    for (auto signal : {&PipelineJob::titleChanged, &PipelineJob::mediaIDChanged, &PipelineJob::thumbnailURLChanged,
                        &PipelineJob::remoteThumbnailURLChanged, &PipelineJob::stagesChanged,
                        &PipelineJob::currentStepIndexChanged, &PipelineJob::stateChanged, &PipelineJob::progressChanged,
                        &PipelineJob::statusTextChanged, &PipelineJob::detailTextChanged, &PipelineJob::blockersChanged,
                        &PipelineJob::isSuspendedChanged, &PipelineJob::downloadChanged})
        m_jobConnections << connect(job, signal, this, &FilmCard::refresh);
}

void FilmCard::watchServices()
{
    // These five feed the plate: currentPlate copies the setup state, the tools, the model
    // downloads and the cookie browser into PlateInputs, so a change in one of them can alter its
    // text or buttons.
    connect(&m_services.pipeline, &PipelineCoordinator::isInstallingSetupChanged, this, &FilmCard::refresh);
    connect(&m_services.tools, &ToolManager::statusChanged, this, &FilmCard::refresh);
    connect(&m_services.models, &SpeechModelStore::downloadsChanged, this, &FilmCard::refresh);
    connect(&m_services.models, &SpeechModelStore::partialBytesChanged, this, &FilmCard::refresh);
    connect(&m_services.settings, &AppSettings::cookieBrowserChanged, this, &FilmCard::refresh);
    // The export chip follows the film's render jobs, which the wall's own job does not cover:
    // the list for jobs that come and go, each job for its own state, progress and status.
    if (m_item) {
        // The render jobs are connected again before the refresh, so a job that has just been
        // added is already followed when its first face is shown.
        connect(&m_services.pipeline, &PipelineCoordinator::jobsChanged, this, [this] {
            watchExports();
            refresh();
        });
        watchExports();
    }
}

void FilmCard::watchExports()
{
    // The connections are rebuilt from scratch whenever the job list changes, which saves
    // comparing old and new lists and keeps a job from being connected twice. The loop below reads
    // m_item without a test, so this may be called only for a card with a film.
    for (const QMetaObject::Connection &connection : std::as_const(m_exportConnections))
        disconnect(connection);
    m_exportConnections.clear();
    for (const auto &job : m_services.pipeline.jobs()) {
        // Render jobs are followed whether or not they are active, so the state change that ends
        // or restarts one also reaches the card. activeExport then picks the active one.
        if (job->mediaID() != m_item->id() || !job->hasRenderStep())
            continue;
        for (auto signal : {&PipelineJob::stateChanged, &PipelineJob::progressChanged, &PipelineJob::statusTextChanged})
            m_exportConnections << connect(job.get(), signal, this, &FilmCard::refresh);
    }
}

void FilmCard::refresh()
{
    // Many signals can arrive without a visible effect, such as progress that changes nothing in
    // the map. Comparing whole maps drops those. The new face is stored before the signal so that
    // a handler reading it gets the current one.
    QVariantMap face = computeFace();
    if (face == m_face)
        return;
    m_face = std::move(face);
    emit faceChanged();
}

void FilmCard::useDetectedTool(ExternalTool tool, std::shared_ptr<PipelineJob> failed)
{
    // A coroutine keeps its parameters while it is suspended but not the lambda object, which is
    // gone after this statement. Everything is therefore passed in and nothing captured, this
    // included. The services come as QPointers because they may be destroyed during the co_await,
    // which is why both are tested again after it.
    [](QPointer<ToolManager> tools, QPointer<PipelineCoordinator> pipeline, ExternalTool tool,
       std::shared_ptr<PipelineJob> failed) -> Task<> {
        // An error is logged and ends the attempt here, so no job is restarted after a failed
        // detection.
        try {
            if (tools)
                co_await tools->useDetectedCopy(tool);
        } catch (const std::exception &error) {
            qCWarning(lcLibrary).noquote() << "detecting" << toolDisplayName(tool) << "failed:" << errorDetail(error);
            co_return;
        }
        // Found: the jobs that waited for it go on. Nothing found: the plate offers the install.
        if (tools && pipeline && tools->status(tool).isInstalled()) {
            pipeline->installSetupRequirements();
            // A job that failed for the gone copy starts again with the one found.
            if (failed)
                pipeline->retry(failed);
        }
    }(QPointer<ToolManager>(&m_services.tools), QPointer<PipelineCoordinator>(&m_services.pipeline), tool, std::move(failed));
}

void FilmCard::reveal(const QString &path)
{
    if (!revealInFileManager(path))
        emit actionFailed(revealFailureTitle(), revealFailureMessage(path));
}

std::shared_ptr<PipelineJob> FilmCard::activeExport() const
{
    if (!m_item)
        return nullptr;
    // The first active render job in the pipeline's order wins. With two exports of one film, the
    // chip shows the earlier one in the list and StopExport stops that same one.
    for (const auto &job : m_services.pipeline.jobs()) {
        if (job->mediaID() == m_item->id() && job->hasRenderStep() && job->isActive())
            return job;
    }
    return nullptr;
}

QVariantMap FilmCard::computeFace() const
{
    const MediaItem *item = m_item.get();
    const PipelineJob *job = m_job.get();
    const DevelopingPhase phase = DevelopingPhase::forJob(job);
    const bool developing = !phase.isFinished();
    const bool active = job && job->isActive();
    const bool suspended = job && job->isSuspended();
    // A job needs a fix when something blocks it or when it is no longer active, as after a
    // failure. currentPlate repeats this test, and the two have to agree: the status text gives
    // way to the plate on this condition, so a mismatch could show both or neither.
    const bool needsFix = job && (!job->blockers().isEmpty() || !active);
    QVariantMap face;

    face["title"] = item ? item->title() : job ? job->title() : QString();
    face["hasItem"] = item != nullptr;
    face["hasJob"] = job != nullptr;
    QString localCover, remoteCover;
    // The film's covers win even when they are empty; the job's are used just for a card without a
    // film. Missing addresses end up as empty strings, so both keys are present in every face.
    if (item) {
        localCover = item->thumbnailURL().value_or(QUrl()).toString();
        remoteCover = QUrl(item->remoteThumbnailURL().value_or(QString())).toString();
    } else if (job) {
        localCover = job->thumbnailURL().value_or(QUrl()).toString();
        remoteCover = job->remoteThumbnailURL().value_or(QUrl()).toString();
    }
    face["coverLocal"] = localCover;
    face["coverRemote"] = remoteCover;
    face["seed"] = face["title"];
    face["isAudio"] = item && item->isAudioOnly();
    face["developing"] = developing;
    face["phase"] = int(phase.kind);

    const bool videoGone = item && isVideoGone(*item);
    const CoverLook look = CoverLook::of(phase, {videoGone, needsFix, suspended, item && item->isImporting()});
    face["blur"] = look.blurRadius;
    face["saturation"] = look.saturation;
    face["brightness"] = look.brightness;
    // While the job is still developing, a missing video does not give the card its broken look.
    face["brokenLook"] = videoGone && phase.isFinished();

    const bool showsStatus = job && developing && !needsFix;
    face["showsStatus"] = showsStatus;
    face["showsGlow"] = showsStatus && !suspended;
    face["glowLevel"] = phase.level();
    face["glowTint"] = phase.glowTint();
    // A suspended job drops the percentage line even when the phase has progress. The percent
    // values below are filled in regardless, so the view has to go by statusHasPercent.
    const bool twoLines = !suspended && phase.hasProgress();
    face["statusHasPercent"] = twoLines;
    face["statusTitle"] = phase.title().value_or(QString());
    face["statusPercent"] = phase.percent();
    face["statusPercentText"] = phase.percentText();
    face["statusLine"] = job ? job->statusText() : QString();
    face["statusLineColor"] = suspended ? Darkroom::amberSoft() : QColor(Qt::white);

    const bool showsGauge = job && (developing || needsFix);
    // A job that waits for a fix is drawn as paused too, so its lit sections turn grey instead of
    // amber. A failed section stays coral, because sectionColor and titleColor put failure before
    // the pause.
    const bool gaugePaused = needsFix || suspended;
    face["showsGauge"] = showsGauge;
    QVariantList marks;
    // showsGauge implies a job, which makes the dereference below valid. Without a gauge the list
    // stays empty.
    if (showsGauge) {
        const QList<ExposureMarks::Mark> sections = ExposureMarks::marks(*job);
        for (const ExposureMarks::Mark &mark : sections)
            marks << QVariantMap{{"title", mark.title},
                                 {"fill", mark.fill},
                                 {"color", ExposureMarks::sectionColor(mark, gaugePaused)},
                                 {"titleColor", ExposureMarks::titleColor(mark, gaugePaused)},
                                 {"needle", mark.showsNeedle()},
                                 {"bold", mark.state == JobStage::State::Active}};
    }
    face["marks"] = marks;

    const PlateContent plate = currentPlate();
    face["showsPlate"] = plate.isShown();
    face["plate"] = plateMap(this, plate);

    face["showsImporting"] = item && item->isImporting();
    face["importingText"] = tr("导入中…");
    face["showsWatchedBar"] = item && phase.isFinished() && item->progress() > 0 && item->isResumable();
    face["watchedFraction"] = item ? finiteFraction(item->progress()) : 0.0;
    // While developing, the idle and hover colours are equal, so pointing at the card does not
    // change its frame. Otherwise the frame goes from fully transparent to a quarter opaque.
    face["frameIdleColor"] = developing ? withAlpha(Darkroom::amber(), 0.55) : withAlpha(Darkroom::text(), 0);
    face["frameHoverColor"] = developing ? withAlpha(Darkroom::amber(), 0.55) : withAlpha(Darkroom::text(), 0.25);
    face["showsAmberShadow"] = developing && !needsFix && !suspended;
    face["hoverScale"] = item && phase.isFinished() ? 1.015 : 1.0;

    // Blocked jobs get no controls on the cover, since the plate takes over there. A suspended job
    // keeps its controls visible without hovering, and pausing is offered only while a download is
    // running.
    const bool controllable = active && job->blockers().isEmpty();
    face["jobControlsOnHover"] = controllable;
    face["jobControlsAlways"] = controllable && suspended;
    face["canResume"] = suspended;
    face["canPause"] = job && !suspended && job->isDownloadRunning();
    face["resumeText"] = tr("继续");
    face["pauseText"] = tr("暂停");
    face["cancelText"] = tr("取消");

    const auto exportJob = activeExport();
    face["showsExportChip"] = exportJob != nullptr;
    face["exportLabel"] = tr("导出");
    face["exportHasProgress"] = exportJob && exportJob->progress().has_value();
    // An export without a known progress counts as 0 here, with exportHasProgress telling the two
    // apart. The percentage is cut off, not rounded, so 0.996 reads 99% and 100% waits for the
    // full fraction. The bar is 34 wide when full and 17 at half.
    const double exportFraction = exportJob ? finiteFraction(exportJob->progress()) : 0.0;
    face["exportPercentText"] = QString::number(int(std::trunc(exportFraction * 100))) + QLatin1Char('%');
    face["exportBarWidth"] = 34 * exportFraction;
    face["exportTooltip"] = exportJob ? exportJob->statusText() : QString();

    face["showsFacts"] = !showsGauge && item;
    // The keys set in this block are absent from the face of a card without a film; showsFacts is
    // false for such a card.
    if (item) {
        face["showsLinkIcon"] = item->isLinked();
        face["linkColor"] = item->isLinkBroken() ? Darkroom::coral() : Darkroom::textTertiary();
        face["linkTooltip"] = item->isLinkBroken() ? tr("原文件已丢失")
                                                   : tr("链接的原文件：%1").arg(item->linkedVideoPath().value_or(QString()));
        face["showsGlobe"] = item->isOnline();
        face["globeColor"] = item->onlineIssue() ? Darkroom::coral() : Darkroom::textTertiary();
        const QString sourceName =
            item->source() == MediaSource::Bilibili ? tr("B 站") : MediaSources::displayName(item->source());
        face["globeTooltip"] = item->onlineIssue() ? tr("视频已在%1上下架").arg(sourceName) : tr("在线播放 · %1").arg(sourceName);
        QVariantList badges;
        for (const SubtitleTrack &track : item->orderedTracks())
            badges << QVariantMap{{"text", SubtitleLanguage::forCode(track.languageCode).badge}, {"original", track.isOriginal}};
        face["badges"] = badges;
        // A length of 0 gives an empty text instead of a zero time.
        face["durationText"] = item->duration() > 0 ? formatPlaybackTime(item->duration()) : QString();
    }

    QVariantList menu;
    // The menu is built in sections: job controls first, then the film's own entries, with
    // deletion last. Unlike the controls on the cover, these also appear for a blocked job, so it
    // can still be cancelled from the menu.
    if (active) {
        if (suspended)
            menu << menuEntry(this, Command::Resume, "继续");
        else if (job->isDownloadRunning())
            menu << menuEntry(this, Command::Pause, "暂停");
        menu << menuEntry(this, Command::Cancel, "取消");
        if (item)
            menu << separator();
    }
    if (job && job->state() == PipelineJob::State::Failed) {
        menu << menuEntry(this, Command::Remove, "移除");
        if (item)
            menu << separator();
    }
    // The job has to be ruled out first, because a film whose download is still running has no
    // video file either and would pass isInterruptedDownload.
    if (!job && item && isInterruptedDownload(*item))
        menu << menuEntry(this, Command::ResumeDownload, "继续下载") << menuEntry(this, Command::Remove, "移除") << separator();
    if (item) {
        menu << menuEntry(this, Command::Open, "打开", !item->isImporting());
        menu << menuEntry(this, Command::Rename, "重命名", !item->isImporting());
        if (item->isLinked()) {
            menu << menuEntry(this, Command::RevealOriginal, "在文件管理器中显示原文件", !item->isLinkBroken());
            menu << menuEntry(this, Command::RevealFolder, "在文件管理器中显示资料文件夹") << separator();
            // The two entries exclude each other: a broken link can be pointed at a new place,
            // while copying needs an original that is still there.
            if (item->isLinkBroken())
                menu << menuEntry(this, Command::RelocateOriginal, "重新定位原文件…");
            else
                menu << menuEntry(this, Command::CopyIntoLibrary, "拷贝到资料库", !item->isImporting());
        } else {
            menu << menuEntry(this, Command::Reveal, "在文件管理器中显示");
        }
        // The entry stays visible but is disabled while the pipeline has a video download job for
        // this film, so the menu does not start a second one.
        if (item->isOnline())
            menu << separator()
                 << menuEntry(this, Command::DownloadVideo, "下载视频", !videoDownloadJob(m_services.pipeline.jobs(), item->id()));
        if (exportJob)
            menu << separator() << menuEntry(this, Command::StopExport, "停止导出");
        menu << separator() << menuEntry(this, Command::RequestDelete, "删除…", true, true);
    }
    face["menu"] = menu;
    face["renamePlaceholder"] = tr("影片名称");
    return face;
}

PlateContent FilmCard::currentPlate() const
{
    const MediaItem *item = m_item.get();
    const PipelineJob *job = m_job.get();
    const bool needsFix = job && (!job->blockers().isEmpty() || !job->isActive());
    if (job && needsFix) {
        // The plate is worked out from a snapshot of the settings, models and tools. A new input
        // also needs its change signal in watchServices, or the plate would not follow it.
        PlateInputs inputs;
        inputs.cookieBrowser = m_services.settings.cookieBrowser();
        inputs.cookieBrowserNeedsDiskAccess = CookieBrowserAccess::needsFullDiskAccess(inputs.cookieBrowser);
        inputs.modelDownloads = m_services.models.downloads();
        inputs.modelPartialBytes = m_services.models.partialBytes();
        inputs.isInstallingSetup = m_services.pipeline.isInstallingSetup();
        inputs.whisperEngineAvailable = m_services.models.whisperEngineAvailable();
        inputs.ytDlp = m_services.tools.status(ExternalTool::YtDlp);
        inputs.ffmpeg = m_services.tools.status(ExternalTool::FFmpeg);
        inputs.ytDlpCustom = m_services.tools.missingCustomPath(ExternalTool::YtDlp);
        inputs.ffmpegCustom = m_services.tools.missingCustomPath(ExternalTool::FFmpeg);
        return Plates::forJob(*job, inputs);
    }
    // A job that is still developing and has nothing to fix shows its status instead, so there is
    // no plate. This also keeps a film whose download is running from reaching the interrupted
    // case below.
    if (!item || !DevelopingPhase::forJob(job).isFinished())
        return {};
    // Online films are settled here, whatever onlineNotice returns; the file tests below are not
    // reached for them. The shared pointer is held in a local so that the job outlives the call
    // that gets its raw pointer.
    if (item->isOnline()) {
        const auto video = videoDownloadJob(m_services.pipeline.jobs(), item->id());
        return Plates::onlineNotice({video.get(), item->onlineIssue().has_value(), item->source()});
    }
    if (isInterruptedDownload(*item))
        return Plates::interruptedDownload();
    // This has to come before isVideoGone, which is true for broken links too and would give a
    // linked film the plate for a missing own file.
    if (item->isLinkBroken())
        return Plates::missingOriginal(item->linkedVideoPath());
    if (isVideoGone(*item))
        return Plates::missingVideo(item->videoFileName());
    return {};
}

bool FilmCard::click(bool isRenaming)
{
    if (isRenaming || !m_item || m_item->isImporting())
        return false;
    // An active job blocks opening just while there is nothing to play. A film that already has
    // its video opens during later work such as translation, and a job that has ended does not
    // stand in the way. The return value tells whether openRequested was sent.
    if (m_job && m_job->isActive() && !m_item->hasPlayableVideo())
        return false;
    emit openRequested(m_item->id());
    return true;
}

FilmCard::KeyAction FilmCard::keyAction(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt reports Enter on the number pad with KeypadModifier set. Without removing it, that key
    // would fail the test for no modifiers and be ignored.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return held == Qt::NoModifier ? KeyAction::OpensFilm : KeyAction::Ignored;
    case Qt::Key_Menu:
        return held == Qt::NoModifier ? KeyAction::OpensMenu : KeyAction::Ignored;
    // F10 opens the menu together with Shift and no other modifier, the usual keyboard equivalent
    // of the Menu key.
    case Qt::Key_F10:
        return held == Qt::ShiftModifier ? KeyAction::OpensMenu : KeyAction::Ignored;
    case Qt::Key_Delete:
        return held == Qt::NoModifier ? KeyAction::AsksToDelete : KeyAction::Ignored;
    default:
        return KeyAction::Ignored;
    }
}

FilmCard::KeyAction FilmCard::pressKey(int key, int modifiers, bool isRenaming)
{
    // During a rename the keys belong to the text being edited: Return must not open the film, nor
    // Delete ask to remove it.
    if (isRenaming)
        return KeyAction::Ignored;
    const KeyAction action = keyAction(key, Qt::KeyboardModifiers(modifiers));
    switch (action) {
    // OpensFilm is returned even when click declines, for example during an import, so the result
    // says what the key means and not whether a film opened.
    case KeyAction::OpensFilm:
        click(false);
        break;
    case KeyAction::AsksToDelete:
        if (!m_item)
            return KeyAction::Ignored;
        run(Command::RequestDelete);
        break;
    // Nothing is done here for the menu; the caller learns from the returned action that it has to
    // open it.
    case KeyAction::OpensMenu:
    case KeyAction::Ignored:
        break;
    }
    return action;
}

void FilmCard::rename(const QString &draft)
{
    if (m_item)
        m_services.library.rename(m_item, draft);
}

QVariantMap FilmCard::feedbackReport() const
{
    // A card without a job still gives a report, with the source "general" and no lines.
    const JobFeedback feedback = m_job ? JobFeedback::of(*m_job) : JobFeedback{QStringLiteral("general"), {}};
    return {{"source", feedback.source}, {"lines", feedback.lines}};
}

void FilmCard::runPlateButton(int index)
{
    // An index outside the plate on display is dropped first. The second range check is needed
    // because the plate worked out afresh may have fewer buttons than the one on display.
    const QVariantList buttons = m_face.value("plate").toMap().value("buttons").toList();
    if (index < 0 || index >= buttons.size())
        return;
    // The plate is recomputed here so that a button runs what the plate says now.
    const PlateContent plate = currentPlate();
    if (index >= plate.buttons.size())
        return;
    // An action that a plate button can carry has to be listed here. QHash::value returns a
    // default Command for an unknown key, the one with value 0, so a forgotten entry would run
    // that one without any error.
    static const QHash<PlateContent::Action, Command> commands = {
        {PlateContent::Action::SignInHere, Command::SignIn},
        {PlateContent::Action::Retry, Command::Retry},
        {PlateContent::Action::Remove, Command::Remove},
        {PlateContent::Action::GrantAccess, Command::GrantAccess},
        {PlateContent::Action::PauseModelDownload, Command::PauseModelDownload},
        {PlateContent::Action::InstallSetup, Command::InstallSetup},
        {PlateContent::Action::OpenProviderSettings, Command::OpenProviderSettings},
        {PlateContent::Action::RelocateOriginal, Command::RelocateOriginal},
        {PlateContent::Action::StopVideoDownload, Command::StopVideoDownload},
        {PlateContent::Action::UseDetectedTool, Command::UseDetectedTool},
        {PlateContent::Action::ResumeDownload, Command::ResumeDownload},
    };
    run(commands.value(plate.buttons[index].action));
}

void FilmCard::chooseCookieBrowser(int browser)
{
    // The number is the one plateMap put into the browser entry. The choice is stored before the
    // retry so that the new attempt starts with it; without a job just the setting changes.
    m_services.settings.setCookieBrowser(static_cast<CookieBrowser>(browser));
    if (m_job)
        m_services.pipeline.retry(m_job);
}

void FilmCard::run(Command command)
{
    PipelineCoordinator &pipeline = m_services.pipeline;
    // Commands may remove the job from the pipeline, which may end the card: hold both.
    const std::shared_ptr<PipelineJob> job = m_job;
    const MediaItem::Ptr item = m_item;
    switch (command) {
    case Command::Open:
        if (item)
            emit openRequested(item->id());
        break;
    case Command::Rename:
        emit renameRequested();
        break;
    case Command::Pause:
        if (job)
            pipeline.pause(*job);
        break;
    case Command::Resume:
        if (job)
            pipeline.resume(*job);
        break;
    case Command::Cancel:
        pipeline.cancel(job);
        break;
    case Command::Remove:
        // An interrupted download's film has nothing of the user's in it yet: it goes.
        if (!job && item && isInterruptedDownload(*item))
            m_services.library.discardItem(item);
        else
            pipeline.cancel(job);
        break;
    case Command::ResumeDownload:
        // Tested again because the film may have changed since the menu or plate offering this was
        // built.
        if (item && isInterruptedDownload(*item))
            pipeline.resumeInterruptedDownload(*item);
        break;
    case Command::Retry:
    case Command::GrantAccess: // the user makes the browser's profile readable, then it tries again
        pipeline.retry(job);
        break;
    case Command::SignIn:
        // Signing in makes sense only while the current step is a download, since the address
        // comes from that step's request. The sidebar is switched first so that the browser
        // section is chosen when signInRequested arrives, and it is left alone if it is already
        // there.
        if (job && job->currentStep() && stepAs<steps::Download>(*job->currentStep())) {
            if (!m_services.navigation.sidebar() || !m_services.navigation.sidebar()->isBrowser())
                m_services.navigation.setSidebar(SidebarItem::browser());
            emit signInRequested(job->id(), stepAs<steps::Download>(*job->currentStep())->request.url);
        }
        break;
    case Command::PauseModelDownload:
        // Pausing is done by cancelling the download of the model the first blocker names. Further
        // blockers are left as they are.
        if (job && !job->blockers().isEmpty())
            m_services.models.cancelDownload(SpeechModel::modelOrDefault(job->blockers().first().modelID).id);
        break;
    case Command::InstallSetup:
        pipeline.installSetupRequirements();
        break;
    case Command::OpenProviderSettings:
        m_services.navigation.showSettings(SettingsPane::AiProviders);
        break;
    case Command::RelocateOriginal:
        if (item)
            emit relocateRequested(item->id());
        break;
    case Command::RevealOriginal:
        if (item && item->videoURL())
            reveal(item->videoURL()->toLocalFile());
        break;
    case Command::RevealFolder:
        if (item)
            reveal(item->folderPath());
        break;
    case Command::Reveal:
        // Without a playable video there is no file to point at, so the film's folder is shown
        // instead.
        if (item)
            reveal(item->hasPlayableVideo() && item->videoURL() ? item->videoURL()->toLocalFile() : item->folderPath());
        break;
    case Command::CopyIntoLibrary:
        // As in useDetectedTool, the lambda captures nothing and the coroutine holds its
        // parameters. The shared pointer keeps the film alive for the error text, while the card
        // is held weakly: if it is gone by the time the copy fails, the error is not reported.
        if (item)
            [](QPointer<FilmCard> self, LibraryService &library, MediaItem::Ptr film) -> Task<> {
                try {
                    co_await library.copyIntoLibrary(film);
                } catch (const std::exception &error) {
                    if (self)
                        emit self->actionFailed(tr("无法拷贝「%1」").arg(film->title()), FailureReasons::errorText(error));
                }
            }(QPointer<FilmCard>(this), m_services.library, item);
        break;
    case Command::DownloadVideo:
        if (item)
            pipeline.enqueueDownload(*item);
        break;
    case Command::StopExport:
        // Looked up afresh, as the export may have ended since the menu was built; then nothing
        // happens.
        if (const auto exportJob = activeExport())
            exportJob->task.cancel();
        break;
    case Command::RequestDelete:
        if (item)
            emit deleteRequested(item->id());
        break;
    case Command::StopVideoDownload:
        // The pipeline ends the job as cancelled and keeps it, so the card shows it stopped.
        if (item) {
            if (const auto video = videoDownloadJob(pipeline.jobs(), item->id()))
                video->task.cancel();
        }
        break;
    case Command::UseDetectedTool:
        if (job) {
            // Only the tool fields are filled in, and the rest of PlateInputs keeps its defaults.
            // Both lookups below therefore have to manage with the tools alone.
            PlateInputs inputs;
            inputs.ytDlp = m_services.tools.status(ExternalTool::YtDlp);
            inputs.ffmpeg = m_services.tools.status(ExternalTool::FFmpeg);
            inputs.ytDlpCustom = m_services.tools.missingCustomPath(ExternalTool::YtDlp);
            inputs.ffmpegCustom = m_services.tools.missingCustomPath(ExternalTool::FFmpeg);
            // A missing custom tool is handled first and without the job, as useDetectedTool lets
            // waiting jobs go on by itself. A job that failed over a vanished tool is passed along
            // so that it is also retried.
            if (const auto missing = Plates::missingCustomTool(*job, inputs))
                useDetectedTool(missing->first);
            else if (const auto gone = Plates::goneToolOfFailure(*job, inputs))
                useDetectedTool(gone->first, job);
        }
        break;
    case Command::Feedback:
        if (job) {
            const JobFeedback feedback = JobFeedback::of(*job);
            emit feedbackRequested(feedback.source, feedback.lines);
        }
        break;
    }
}

} // namespace pelko
