// Skipping, step properties for usage events, the browser hand-over and the export summary.
#include "pipeline/PipelineCoordinator.h"

#include "model/MediaItem.h"
#include "pipeline/PipelineError.h"
#include "platform/UsageValues.h"

#include <QSet>

#include <cmath>

namespace pelko {
namespace {

QString qualityName(DownloadQuality quality)
{
    switch (quality) {
    case DownloadQuality::Compatible1080: return QStringLiteral("compatible1080");
    case DownloadQuality::Compatible720: return QStringLiteral("compatible720");
    case DownloadQuality::Best: return QStringLiteral("best");
    case DownloadQuality::AudioOnly: return QStringLiteral("audioOnly");
    }
    // A value outside the enumerators gives an empty text, as in the two functions below.
    return {};
}

QString exportQualityName(ExportQuality quality)
{
    switch (quality) {
    case ExportQuality::Original: return QStringLiteral("original");
    case ExportQuality::P1080: return QStringLiteral("p1080");
    case ExportQuality::P720: return QStringLiteral("p720");
    }
    return {};
}

QString deliveryName(SubtitleDelivery delivery)
{
    switch (delivery) {
    case SubtitleDelivery::BurnIn: return QStringLiteral("burnIn");
    case SubtitleDelivery::Sidecar: return QStringLiteral("sidecar");
    case SubtitleDelivery::None: return QStringLiteral("none");
    }
    return {};
}

QString cookieBrowserName(CookieBrowser browser)
{
    const QString raw = rawValue(browser);
    // An empty raw value is reported as "none", so the property is not sent blank.
    return raw.isEmpty() ? QStringLiteral("none") : raw;
}

} // namespace

// A site track makes recognition unnecessary only when it covers what the job needs: the site
// supplied the original track, or every translation of the job is covered by a site track.
// (Otherwise a translation would fail later for want of an original track.)
bool PipelineCoordinator::shouldSkip(const PipelineStep &step, const PipelineJob &job) const
{
    const bool hasDownload = std::any_of(job.steps().begin(), job.steps().end(),
                                         [](const PipelineStep &s) { return stepAs<steps::Download>(s); });
    // Only a job with a Download step and a media item can have a step skipped; a DownloadVideo
    // step does not count as one. In every doubtful case the answer is false, so the step runs.
    if (!hasDownload || !job.mediaID())
        return false;
    const std::shared_ptr<MediaItem> item = m_services.item(*job.mediaID());
    if (!item)
        return false;
    // Languages the site itself supplied. They are matched by exact code below, so a "zh-Hans"
    // track does not cover a translation into "zh".
    QSet<QString> platformLanguages;
    for (const SubtitleTrack &track : item->subtitleTracks()) {
        if (track.effectiveOrigin() == SubtitleOrigin::Platform)
            platformLanguages.insert(track.languageCode);
    }
    // A site track in the target language takes the place of this translation.
    if (const auto *translate = stepAs<steps::Translate>(step))
        return platformLanguages.contains(translate->language);
    if (stepAs<steps::Transcribe>(step)) {
        const auto original = item->originalTrack();
        // With an original track from the site there is nothing left to recognize, whatever
        // translations follow, since they can start from that track.
        if (original && original->origin == SubtitleOrigin::Platform)
            return true;
        bool anyTranslation = false;
        for (const PipelineStep &other : job.steps()) {
            if (const auto *translate = stepAs<steps::Translate>(other)) {
                anyTranslation = true;
                // One uncovered translation is enough to need recognition. With site tracks in en
                // and ja, a job translating into en and ja skips it, while one translating into en
                // and fr returns false at fr.
                if (!platformLanguages.contains(translate->language))
                    return false;
            }
        }
        // Without a translation in the job this is false: the recognized text is then wanted for
        // itself, and site tracks in other languages do not replace it.
        return anyTranslation;
    }
    return false;
}

// Collects the usage-event properties of one step. Where a step leaves an option unset, the
// current setting is reported in its place through value_or, so the key is present either way.
QVariantMap PipelineCoordinator::stepAnalyticsProperties(const PipelineStep &step, const PipelineJob &job) const
{
    QVariantMap properties;
    properties.insert(QStringLiteral("step"), stepName(step));
    if (const auto *download = stepAs<steps::Download>(step)) {
        // The site's name is reported, not the url itself.
        properties.insert(QStringLiteral("site"), UsageValues::siteName(download->request.url));
        properties.insert(QStringLiteral("quality"), qualityName(download->request.quality));
        properties.insert(QStringLiteral("plays_online"), download->request.playsOnline);
        properties.insert(QStringLiteral("platform_subtitles"), download->request.platformSubtitles);
        properties.insert(QStringLiteral("cookie_browser"), cookieBrowserName(m_services.cookieBrowser()));
    } else if (const auto *transcribe = stepAs<steps::Transcribe>(step)) {
        properties.insert(QStringLiteral("spoken_language"), transcribe->spokenLanguage);
        properties.insert(QStringLiteral("model"), transcribe->model.value_or(m_services.whisperModelID()));
        properties.insert(QStringLiteral("smart_line_breaks"), transcribe->smartLineBreaks.value_or(m_services.smartLineBreaks()));
    } else if (const auto *translate = stepAs<steps::Translate>(step)) {
        properties.insert(QStringLiteral("target_language"), translate->language);
        properties.insert(QStringLiteral("provider"), rawValue(translate->provider));
        properties.insert(QStringLiteral("model"),
                          translate->options.model.value_or(m_services.modelForProvider(translate->provider)));
        properties.insert(QStringLiteral("full_context"),
                          translate->options.fullContext.value_or(m_services.translationUsesFullContext()));
        // Either sign is enough: a variant set on the step or the fresh option.
        properties.insert(QStringLiteral("is_redo"), translate->options.variant.has_value() || translate->options.fresh);
    } else if (const auto *render = stepAs<steps::Render>(step)) {
        properties.insert(QStringLiteral("quality"), exportQualityName(render->request.quality));
        // Encoders other than X264 are reported as videoToolbox, here and in
        // exportSettingsSummary().
        properties.insert(QStringLiteral("encoder"), render->request.encoder == VideoEncoder::X264
                                                         ? QStringLiteral("x264") : QStringLiteral("videoToolbox"));
        properties.insert(QStringLiteral("subtitles"), deliveryName(render->request.subtitles));
        properties.insert(QStringLiteral("is_clip"), render->request.range.has_value());
    } else if (const auto *video = stepAs<steps::DownloadVideo>(step)) {
        properties.insert(QStringLiteral("site"), UsageValues::siteName(video->request.url));
        properties.insert(QStringLiteral("quality"), qualityName(video->request.quality));
    }
    // In a job of Download, Transcribe and Translate this is false for the first step and true for
    // the other two. Only the job's first step is considered, and isEmpty() must be tested before
    // first() is called.
    const bool followsDownload = !job.steps().isEmpty() && stepAs<steps::Download>(job.steps().first()) &&
                                 !stepAs<steps::Download>(step);
    properties.insert(QStringLiteral("follows_download"), followsDownload);
    // These two keys are left out, not sent empty, when the job has no media item or the item is
    // not found.
    if (job.mediaID()) {
        if (const std::shared_ptr<MediaItem> item = m_services.item(*job.mediaID())) {
            properties.insert(QStringLiteral("media_minutes"), UsageValues::mediaMinutes(item->duration()));
            properties.insert(QStringLiteral("is_audio"), item->isAudioOnly());
        }
    }
    return properties;
}

// Gives the link of a failed download for the browser to open, or nullopt as soon as one condition
// fails.
std::optional<QUrl> PipelineCoordinator::linkToOpenInBrowser(const PipelineJob &job, const std::exception &error) const
{
    // Two signs that the downloader does not support the site: the error code, or the "[generic]"
    // tag with which yt-dlp marks messages from its fallback extractor.
    const bool rejected = FailureReasons::errorCode(error) == QLatin1String("unsupported_url") ||
                          FailureReasons::errorText(error).contains(QLatin1String("[generic]"));
    if (!rejected)
        return std::nullopt;
    const PipelineStep *step = job.currentStep();
    const auto *download = step ? stepAs<steps::Download>(*step) : nullptr;
    // The job may have no current step, hence the null check. A download that carries a referer is
    // not handed over.
    if (!download || download->request.referer)
        return std::nullopt;
    // Strict parsing makes a malformed address invalid, where Qt's default mode would try to
    // repair it.
    const QUrl url(download->request.url, QUrl::StrictMode);
    // Only web links pass; a file: or ftp: address gives nullopt, so it is not handed to the
    // browser.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    return url;
}

// Describes the first render step of the job; later ones are not looked at.
std::optional<QString> PipelineCoordinator::exportSettingsSummary(const PipelineJob &job) const
{
    for (const PipelineStep &step : job.steps()) {
        const auto *render = stepAs<steps::Render>(step);
        if (!render)
            continue;
        const ExportRequest &request = render->request;
        // These three parts are always present and the optional ones follow in fixed order. An
        // original-quality X264 export with burned-in subtitles, a watermark and a range gives
        // "original · x264 · burnIn · watermark · clip".
        QStringList parts{exportQualityName(request.quality),
                          request.encoder == VideoEncoder::X264 ? QStringLiteral("x264") : QStringLiteral("videoToolbox"),
                          deliveryName(request.subtitles)};
        if (request.frame)
            parts << rawValue(request.frame->ratio);
        if (request.followsSpeaker)
            parts << QStringLiteral("follows_speaker");
        if (request.watermark)
            parts << QStringLiteral("watermark");
        if (request.range)
            parts << QStringLiteral("clip");
        return parts.join(QStringLiteral(" · "));
    }
    // Reached when the job has no render step, so callers can tell that from a summary.
    return std::nullopt;
}

} // namespace pelko
