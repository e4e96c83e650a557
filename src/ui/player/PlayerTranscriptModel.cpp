/*
 * Keeps the transcript sidebar of a player window in step with its film, player, jobs and
 * settings. The window's signals drive it: job and film changes recompute the subtitle work state,
 * a new player renews the summary, and settings changes announce the sidebar's switch and tab
 * again. The summary is built as ranked parts, which are either joined whole or fitted to the
 * header's width. Sidebar choices are stored in the shared settings, so a setter notifies the
 * transcript models of all open windows.
 */
#include "PlayerTranscriptModel.h"

#include "PlayerWindowModel.h"
#include "TranscriptListModel.h"
#include "pipeline/JobQueries.h"
#include "pipeline/PipelineCoordinator.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "speech/SpeechModelStore.h"

#include <QCoreApplication>
#include <QFontMetricsF>

namespace pelko {
namespace {

const QString showsTranscriptKey = QStringLiteral("playerShowsTranscript");
const QString sidebarTabKey = QStringLiteral("playerSidebarTab");

// Looks the text up in the "Player" context instead of one named after the class.
QString playerText(const char *text)
{
    return QCoreApplication::translate("Player", text);
}

} // namespace

PlayerTranscriptModel::PlayerTranscriptModel(PlayerWindowModel &window)
    : QObject(&window), m_window(window), m_lines(new TranscriptListModel(this))
{
    connect(&window, &PlayerWindowModel::jobsChanged, this, &PlayerTranscriptModel::refreshSubtitleWork);
    connect(&window, &PlayerWindowModel::filmChanged, this, &PlayerTranscriptModel::refreshSubtitleWork);
    connect(&window, &PlayerWindowModel::settingsChanged, this, &PlayerTranscriptModel::showsTranscriptChanged);
    connect(&window, &PlayerWindowModel::settingsChanged, this, &PlayerTranscriptModel::sidebarTabChanged);
    // The window replaces its player when the video changes, so the summary's sources are
    // connected anew each time; connections to a destroyed player vanish with it.
    connect(&window, &PlayerWindowModel::playerChanged, this, [this] {
        if (PlayerModel *player = m_window.subtitles()) {
            connect(player, &PlayerModel::transcriptSelectionChanged, this, &PlayerTranscriptModel::transcriptSummaryChanged);
            connect(player, &PlayerModel::speakersChanged, this, &PlayerTranscriptModel::transcriptSummaryChanged);
        }
        emit transcriptSummaryChanged();
    });
}

// Ranks: a track's model gives way first, then the languages' names; the speaker count never.
QList<SummaryFitting::Part> PlayerTranscriptModel::summaryParts() const
{
    const PlayerModel *player = m_window.subtitles();
    const MediaItem::Ptr &item = m_window.item();
    if (!player || !item)
        return {};
    QList<SummaryFitting::Part> parts;
    // Primary comes before secondary, and a track's language before its variant detail. A primary
    // track in "English" with detail "X" and two speakers gives English (2), X (1), 2 位说话人 (0). An
    // id whose track the film no longer has is passed over.
    for (const std::optional<QString> &id : {player->transcriptSelection().primary, player->transcriptSelection().secondary}) {
        if (id) {
            if (const std::optional<SubtitleTrack> track = item->track(*id)) {
                parts << SummaryFitting::Part{track->language().name, 2};
                if (const std::optional<QString> detail = track->variantDetail())
                    parts << SummaryFitting::Part{*detail, 1};
            }
        }
    }
    if (player->speakers())
        parts << SummaryFitting::Part{playerText("%1 位说话人").arg(player->speakers()->speakerCount()), 0};
    return parts;
}

QString PlayerTranscriptModel::transcriptSummary() const
{
    QStringList texts;
    for (const SummaryFitting::Part &part : summaryParts())
        texts << part.text;
    return texts.join(QStringLiteral(" · "));
}

QString PlayerTranscriptModel::shownTranscriptSummary() const
{
    // The width starts at 0, until setSummaryWidth is called; fitting to that would leave no room,
    // so the whole text is returned.
    if (m_summaryWidth <= 0)
        return transcriptSummary();
    return SummaryFitting::fit(summaryParts(), QFontMetricsF(summaryFont()), m_summaryWidth);
}

void PlayerTranscriptModel::setSummaryWidth(double width)
{
    if (m_summaryWidth == width)
        return;
    m_summaryWidth = width;
    emit transcriptSummaryChanged();
}

QFont PlayerTranscriptModel::summaryFont()
{
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    return font;
}

QString PlayerTranscriptModel::emptyTranscriptTitle()
{
    return playerText("还没有字幕");
}

QString PlayerTranscriptModel::emptyTranscriptHint()
{
    return playerText("在播放器的「字幕」菜单里识别原声或添加翻译");
}

// Derives the state afresh from the pipeline's jobs for this film and the model store's downloads.
// Without a pipeline or a film it falls back to the default state, which clears what an earlier
// film left behind.
void PlayerTranscriptModel::refreshSubtitleWork()
{
    PipelineCoordinator *pipeline = m_window.pipelineCoordinator();
    const MediaItem::Ptr &item = m_window.item();
    SubtitleWorkState::ModelDownloads downloads;
    if (m_models) {
        downloads.downloads = m_models->downloads();
        downloads.failures = m_models->downloadFailures();
    }
    const SubtitleWorkState::State state = pipeline && item
        ? SubtitleWorkState::of(subtitleWork(pipeline->jobs(), item->id()), downloads)
        : SubtitleWorkState::State{};
    // Job progress arrives often; comparing first spares the bound properties a notification when
    // nothing they show has changed.
    if (state == m_subtitleWork)
        return;
    m_subtitleWork = state;
    emit subtitleWorkChanged();
}

void PlayerTranscriptModel::acceptGeneratingOffer()
{
    PipelineCoordinator *pipeline = m_window.pipelineCoordinator();
    if (pipeline && m_subtitleWork.offer != SubtitleWorkState::Offer::None)
        pipeline->installSetupRequirements();
}

QObject *PlayerTranscriptModel::models() const
{
    return m_models;
}

void PlayerTranscriptModel::setModels(QObject *models)
{
    auto *store = qobject_cast<SpeechModelStore *>(models);
    if (m_models == store)
        return;
    // The old store must be let go before the pointer moves on, or its downloads would still
    // trigger refreshes here.
    if (m_models)
        disconnect(m_models, nullptr, this, nullptr);
    m_models = store;
    if (m_models) {
        for (auto signal : {&SpeechModelStore::downloadsChanged, &SpeechModelStore::lastErrorChanged})
            connect(m_models, signal, this, &PlayerTranscriptModel::refreshSubtitleWork);
    }
    refreshSubtitleWork();
    // The models property shares this signal, so it goes out even when the refresh found the same
    // work state.
    emit subtitleWorkChanged();
}

void PlayerTranscriptModel::cancelGenerating()
{
    PipelineCoordinator *pipeline = m_window.pipelineCoordinator();
    if (!pipeline || m_subtitleWork.job.isNull())
        return;
    // The state keeps just the job's id, so the job is looked up in the current list. One that has
    // left the list in the meantime is simply not cancelled.
    for (const auto &job : pipeline->jobs()) {
        if (job->id() == m_subtitleWork.job) {
            pipeline->cancel(job);
            return;
        }
    }
}

bool PlayerTranscriptModel::showsTranscript() const
{
    AppSettings *app = m_window.appSettings();
    // The sidebar shows by default, both without settings and while nothing is stored.
    return !app || app->defaults().boolean(showsTranscriptKey).value_or(true);
}

void PlayerTranscriptModel::setShowsTranscript(bool shows)
{
    AppSettings *app = m_window.appSettings();
    if (!app || showsTranscript() == shows)
        return;
    app->defaults().setValue(showsTranscriptKey, shows);
    // The loop includes this window, so no separate emit is needed.
    for (PlayerWindowModel *window : PlayerWindowModel::openWindows())
        emit window->transcript()->showsTranscriptChanged();
}

QString PlayerTranscriptModel::sidebarButtonText() const
{
    return showsTranscript() ? playerText("隐藏字幕文稿") : playerText("显示字幕文稿");
}

QString PlayerTranscriptModel::sidebarTab() const
{
    AppSettings *app = m_window.appSettings();
    const std::optional<QString> stored = app ? app->defaults().string(sidebarTabKey) : std::nullopt;
    // A stored name that is not among the known tabs counts as none, and the first tab,
    // "transcript", is used.
    return stored && sidebarTabs().contains(*stored) ? *stored : sidebarTabs().first();
}

void PlayerTranscriptModel::setSidebarTab(const QString &tab)
{
    AppSettings *app = m_window.appSettings();
    if (!app || !sidebarTabs().contains(tab) || sidebarTab() == tab)
        return;
    app->defaults().setValue(sidebarTabKey, tab);
    for (PlayerWindowModel *window : PlayerWindowModel::openWindows())
        emit window->transcript()->sidebarTabChanged();
}

QStringList PlayerTranscriptModel::sidebarTabs()
{
    return {QStringLiteral("transcript"), QStringLiteral("highlights"), QStringLiteral("style")};
}

QStringList PlayerTranscriptModel::sidebarTabTitles()
{
    // Same order as sidebarTabs: index 1 is "highlights" there and 精彩片段 here. A change to one list
    // has to be made in the other.
    return {QCoreApplication::translate("Player", "文稿", "Sidebar tab"),
            QCoreApplication::translate("Player", "精彩片段", "Sidebar tab"),
            QCoreApplication::translate("Player", "字幕样式", "Sidebar tab")};
}

} // namespace pelko
