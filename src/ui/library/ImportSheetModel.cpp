/*
 * Drives the import sheet from the navigation's list of pending files. A change of that list
 * reaches pendingChanged(), the one place that sets m_urls and with it whether the sheet shows.
 * confirm() and cancel() therefore close the sheet by emptying the navigation's list, not by
 * touching m_urls. What confirm() starts is a coroutine that can outlast the sheet, so it works on
 * copies of the files and choices and checks through QPointer whether the model, library and
 * pipeline still exist.
 */
#include "ImportSheetModel.h"

#include "ImportSubtitleJob.h"
#include "DownloadWorkflow.h"
#include "VideoImporter.h"
#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"
#include "process/ToolManager.h"
#include "shell/AppNavigation.h"
#include "settings/AppSettings.h"
#include "platform/UsageEvents.h"
#include "speech/SpeechModelStore.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace pelko {

namespace {

QString planName(DownloadSubtitlePlan plan)
{
    switch (plan) {
    case DownloadSubtitlePlan::None: return QStringLiteral("none");
    case DownloadSubtitlePlan::Original: return QStringLiteral("original");
    case DownloadSubtitlePlan::Translated: return QStringLiteral("translated");
    }
    return {};
}

} // namespace

ImportSheetModel::ImportSheetModel(AppNavigation &navigation, AppSettings &settings, LibraryService &library,
                                   PipelineCoordinator &pipeline, ToolManager *tools, SpeechModelStore *models,
                                   UsageEvents &usage, VideoImporter &importer, QObject *parent)
    : QObject(parent), m_navigation(navigation), m_settings(settings), m_library(library), m_pipeline(pipeline),
      m_tools(tools), m_models(models), m_usage(usage), m_importer(importer),
      m_rail(new WorkflowRail(DownloadWorkflow::Source::ImportVideos, this))
{
    m_rail->setServices(&settings, tools, models, &navigation);
    // A box's link to the settings closes the sheet first.
    connect(m_rail, &WorkflowRail::leaving, this, &ImportSheetModel::cancel);
    connect(&navigation, &AppNavigation::pendingImportChanged, this, &ImportSheetModel::pendingChanged);
    // Picks up files that were already pending before the connection was made.
    pendingChanged();
}

void ImportSheetModel::pendingChanged()
{
    const QList<QUrl> urls = m_navigation.pendingImport();
    if (urls == m_urls)
        return;
    const bool wasVisible = visible();
    m_urls = urls;
    m_texts = importSheetTexts(m_urls, fileSize);
    // Only the step from hidden to shown reloads the mode; when the files change under an open
    // sheet, the user's choice stays.
    if (!wasVisible && visible()) {
        // Each showing starts from the remembered choice.
        const bool link = linkMode();
        m_mode = m_settings.importMode();
        if (link != linkMode())
            emit linkModeChanged();
    }
    emit textsChanged();
    if (wasVisible != visible())
        emit visibleChanged();
}

// The choice lives only in the sheet until confirm() stores it; after cancel() the next showing
// loads the stored mode again.
void ImportSheetModel::setLinkMode(bool link)
{
    const auto mode = link ? VideoImportMode::Link : VideoImportMode::Copy;
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit linkModeChanged();
}

DownloadSubtitlePlan ImportSheetModel::subtitlePlan() const
{
    // A subtitle step runs exactly when the rail shows its switch on: the rail's own rules, so
    // that a blocked step (no speech model or engine, no usable service) is left out and nothing
    // the rail shows on is dropped.
    if (m_tools && m_models) {
        // The context needs both the tools and the models, so if either is absent the settings
        // decide below. Translation is asked first because its plan wins when both steps are on.
        const DownloadWorkflow::Context context{m_settings, *m_tools, *m_models};
        if (DownloadWorkflow::isStepEnabled(DownloadWorkflow::Step::Translation, context))
            return DownloadSubtitlePlan::Translated;
        if (DownloadWorkflow::isStepEnabled(DownloadWorkflow::Step::Recognition, context))
            return DownloadSubtitlePlan::Original;
        return DownloadSubtitlePlan::None;
    }
    // Without the tools and models nothing is known to block recognition.
    const std::optional<LLMProviderID> provider = m_settings.providers()->activeTranslationProvider();
    // No active provider counts as blocked, as does one that is not ready. A wanted translated
    // plan then becomes the original one, since recognition is passed as not blocked.
    const bool translationBlocked = !provider || !m_settings.providers()->isProviderReady(*provider);
    return importSubtitlePlan(m_settings.downloadSubtitlePlan(), false, translationBlocked);
}

void ImportSheetModel::confirm()
{
    if (m_urls.isEmpty())
        return;
    m_settings.setImportMode(m_mode);
    const DownloadSubtitlePlan plan = subtitlePlan();
    m_usage.capture(QStringLiteral("videos_imported"),
                    {{"count", qint64(m_urls.size())},
                     {"mode", linkMode() ? QStringLiteral("link") : QStringLiteral("copy")},
                     {"subtitle_plan", planName(plan)}});
    // These are read once, so a settings change during a long import does not give later films
    // different jobs.
    const QString target = m_settings.targetLanguageCode();
    const QString spoken = m_settings.whisperLanguage();
    const LLMProviderID provider = m_settings.providers()->activeTranslationProvider().value_or(m_settings.providers()->translationProvider());
    const QList<QUrl> urls = m_urls;
    const VideoImportMode mode = m_mode;
    QPointer<PipelineCoordinator> pipeline(&m_pipeline);
    QPointer<ImportSheetModel> self(this);
    // The subtitles inside a file decide whether its film needs recognition: each film's job
    // waits for them to be read, and the run ends when every job is made.
    auto jobsMade = std::make_shared<std::vector<Task<>>>();
    auto onFilm = [pipeline, plan, target, spoken, provider, jobsMade,
                   library = QPointer<LibraryService>(&m_library)](const MediaItem::Ptr &item) {
        // This lambda captures nothing and takes all it needs as parameters, because parameters
        // are copied into the coroutine's frame, while captures would be gone with the temporary
        // lambda once it suspends.
        jobsMade->push_back([](QPointer<LibraryService> library, QPointer<PipelineCoordinator> pipeline, MediaItem::Ptr item,
                               DownloadSubtitlePlan plan, QString target, QString spoken, LLMProviderID provider) -> Task<> {
            if (library)
                co_await library->waitForEmbeddedSubtitles(item);
            // Checked after the wait, as the pipeline may have been destroyed meanwhile.
            if (!pipeline)
                co_return;
            if (auto job = importSubtitleJob(*item, plan, target, spoken, provider))
                pipeline->add(job);
        }(library, pipeline, item, plan, target, spoken, provider));
    };
    // The importer is passed by reference and so must outlive the run; the model may go earlier,
    // which only drops the final signal. jobsMade is shared with onFilm, which fills it while the
    // files are imported.
    [](VideoImporter &importer, QList<QUrl> urls, VideoImportMode mode, VideoImporter::FilmAction onFilm,
       std::shared_ptr<std::vector<Task<>>> jobsMade, QPointer<ImportSheetModel> self) -> Task<> {
        const QList<MediaItem::Ptr> films = co_await importer.importVideoFiles(urls, mode, onFilm);
        for (Task<> &made : *jobsMade)
            co_await std::move(made);
        // Reports the films the importer returned, not the number of files asked for.
        if (self)
            emit self->importFinished(int(films.size()));
    }(m_importer, urls, mode, onFilm, jobsMade, self);
    m_navigation.setPendingImport({});
}

void ImportSheetModel::cancel()
{
    m_navigation.setPendingImport({});
}

} // namespace pelko
