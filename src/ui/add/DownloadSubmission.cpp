/*
 * Splits the text into distinct links and queues one pipeline job for each that is not being
 * fetched already. For every link the settings and the enabled workflow steps decide the request,
 * the steps that follow the download and the usage event. The step list is built in running order:
 * download, transcribe, translate.
 */
#include "DownloadSubmission.h"

#include "LinkExtraction.h"
#include "library/RemoteImageCache.h"
#include "online/DownloadFormats.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/UsageValues.h"
#include "settings/AppSettings.h"

#include <QSet>

namespace pelko::DownloadSubmission {

namespace {

using DownloadWorkflow::Step;

// Translation wins over recognition, since a translated plan includes the original text: both on
// gives "translated", recognition alone "original".
QString planName(bool recognition, bool translation)
{
    if (translation)
        return QStringLiteral("translated");
    return recognition ? QStringLiteral("original") : QStringLiteral("none");
}

// A job of the coordinator that is still fetching this very link.
bool isBeingDownloaded(const PipelineCoordinator &pipeline, const QString &link)
{
    for (const auto &job : pipeline.jobs()) {
        if (!job->isActive() || job->steps().isEmpty())
            continue;
        // Jobs made here always start with their download, so looking at the first step is enough.
        // The addresses must match exactly; the same film under another address counts as new.
        const auto *download = stepAs<steps::Download>(job->steps().first());
        if (download && download->request.url == link)
            return true;
    }
    return false;
}

} // namespace

QStringList linksToSubmit(const QString &text)
{
    QStringList links;
    QSet<QString> seen;
    // The set answers whether a link was seen, while the list keeps the order of first appearance.
    for (const QString &link : LinkExtraction::parseLinks(text)) {
        if (!seen.contains(link)) {
            seen.insert(link);
            links << link;
        }
    }
    return links;
}

bool submitDownloads(const QString &text, const std::optional<QString> &referer,
                     const DownloadWorkflow::Context &context, PipelineCoordinator &pipeline, const FoundOnPage &page)
{
    const QStringList links = linksToSubmit(text);
    if (links.isEmpty())
        return false;
    const AppSettings &settings = context.settings;
    for (const QString &link : links) {
        // A second press on the same link (a repeated paste, a confirm pressed twice) joins the
        // job already fetching it rather than downloading the film again.
        if (isBeingDownloaded(pipeline, link))
            continue;
        // Decided per link: in a mixed list the links that cannot play online still download the
        // film in the chosen quality.
        const bool playsOnline = settings.downloadPlayback() == DownloadPlayback::Online
                                 && DownloadFormats::supportsOnlinePlayback(link);
        const bool platformSubtitles = DownloadWorkflow::isStepEnabled(Step::PlatformSubtitles, context);
        const bool recognition = DownloadWorkflow::isStepEnabled(Step::Recognition, context);
        const bool translation = DownloadWorkflow::isStepEnabled(Step::Translation, context);

        // Sent only for links that get a job, but batch_size counts all distinct ones: three links
        // with one already being fetched give two events, each with 3.
        pipeline.services().capture(QStringLiteral("download_started"), {
            {QStringLiteral("site"), UsageValues::siteName(link)},
            {QStringLiteral("quality"), playsOnline ? QStringLiteral("online") : rawValue(settings.downloadQuality())},
            {QStringLiteral("subtitle_plan"), planName(recognition, translation)},
            {QStringLiteral("platform_subtitles"), platformSubtitles},
            {QStringLiteral("batch_size"), int(links.size())},
            {QStringLiteral("via"), referer ? QStringLiteral("browser") : QStringLiteral("link")},
        });

        DownloadRequest request;
        request.url = link;
        request.quality = playsOnline ? DownloadQuality::AudioOnly : settings.downloadQuality();
        request.platformSubtitles = platformSubtitles;
        request.subtitleLanguage = settings.targetLanguageCode();
        request.playsOnline = playsOnline;
        request.referer = referer;
        // The page's address and title describe a single film, so with several links they are left
        // out.
        if (links.size() == 1) {
            request.pageURL = page.address;
            request.pageTitle = page.title;
        }
        QList<PipelineStep> jobSteps{steps::Download{request}};
        // Translation is only on when recognition is unblocked and the plan includes it, so a
        // translate step always has a transcribe step before it.
        if (recognition || translation)
            jobSteps << steps::Transcribe{settings.whisperLanguage(), std::nullopt, std::nullopt};
        if (translation) {
            // The translation check above already requires an active provider; this guards the
            // dereference.
            if (const auto provider = settings.providers()->activeTranslationProvider())
                jobSteps << steps::Translate{settings.targetLanguageCode(), *provider, TranslateOptions{}};
        }

        auto job = std::make_shared<PipelineJob>(link, jobSteps);
        job->setRemoteThumbnailURL(videoThumbnailURL(link));
        pipeline.add(job);
    }
    // True even when every link was skipped as already being fetched.
    return true;
}

} // namespace pelko::DownloadSubmission
