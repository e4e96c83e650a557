// The translation step: the film's original track is translated into the job's language and
// saved as a translated track, once a translation service is usable.
#include "pipeline/PipelineSteps.h"

#include "async/Sleep.h"
#include "common/Logging.h"
#include "library/LibraryService.h"
#include "model/SRTCodec.h"
#include "model/SubtitleLanguage.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineError.h"
#include "pipeline/PipelineJob.h"
#include "settings/AppSettings.h"
#include "translation/LLMProviderPreset.h"
#include "translation/StoredTranslationCache.h"
#include "translation/SubtitleTranslator.h"

#include <QCoreApplication>

namespace pelko {
namespace {

QString tr(const char *text) { return QCoreApplication::translate("Downloads", text); }

QString baseOf(const QString &code) { return SubtitleLanguage::forCode(code).baseCode(); }

// The provider a translation can run on now: the requested one, else the active one.
std::optional<std::pair<LLMProviderID, LLMEndpoint>> usableProvider(const AppSettings &settings, LLMProviderID requested)
{
    // A provider must be both enabled and ready. If the requested one fails either test, the
    // active provider has to pass the same two, so the result can name a different provider than
    // the step did.
    if (settings.providers()->enabledProviders().count(requested)) {
        const LLMEndpoint endpoint = settings.providers()->endpointForProvider(requested);
        if (endpoint.isReady())
            return std::pair{requested, endpoint};
    }
    if (const auto active = settings.providers()->activeTranslationProvider(); active && settings.providers()->enabledProviders().count(*active)) {
        const LLMEndpoint endpoint = settings.providers()->endpointForProvider(*active);
        if (endpoint.isReady())
            return std::pair{*active, endpoint};
    }
    return std::nullopt;
}

} // namespace

Task<> PipelineSteps::translate(Item item, steps::Translate step, Job job, CancelToken token)
{
    QPointer<PipelineCoordinator> coordinator = m_coordinator;

    const std::optional<QString> variant =
        step.options.variant ? safeNamePiece(*step.options.variant) : std::optional<QString>();
    // The cleaned code is for the saved track alone. The language comparison and the prompt's
    // target language below work from step.language as given.
    const QString language = safeNamePiece(step.language).value_or(QStringLiteral("und"));
    const StageID stage = StageID::translation(step.targetTrackID());

    const std::optional<SubtitleTrack> source = item->originalTrack();
    if (!source)
        throw PipelineError(tr("没有原文字幕"));
    // A track already in the target language is skipped, before any wait for a service. Chinese
    // targets are exempt, because one base code covers different scripts: zh-Hans to zh-Hant is
    // still translated.
    if (baseOf(source->languageCode) == baseOf(step.language) &&
        !step.language.startsWith(QLatin1String("zh"), Qt::CaseInsensitive)) {
        job->skipStage(stage);
        co_return;
    }

    // Held until the user makes a service usable; checked once a second.
    const QDateTime started = QDateTime::currentDateTimeUtc();
    bool waited = false;
    std::optional<std::pair<LLMProviderID, LLMEndpoint>> usable;
    // Settings are read anew on each pass, so a service enabled during the wait is picked up
    // within about a second. The endpoint found here is the one used for the whole run.
    while (!(usable = usableProvider(m_settings, step.provider))) {
        // `waited` is still false on the first pass only, so the event is sent once however long
        // the wait lasts.
        if (!waited && coordinator) {
            coordinator->services().capture(QStringLiteral("setup_needed"),
                                            {{QStringLiteral("purpose"), QStringLiteral("translation")},
                                             {QStringLiteral("missing"), QStringList{QStringLiteral("translation_service")}}});
        }
        waited = true;
        if (job->state() != PipelineJob::State::WaitingForSetup)
            job->setState(PipelineJob::State::WaitingForSetup);
        job->setBlockers({SetupRequirement::translation()});
        job->setStatusText(tr("等待翻译接口"));
        job->setDetailText(tr("在设置里启用并配置 %1 后自动继续").arg(LLMProviderPreset::byID(step.provider).name));
        // The loop has no cancellation check of its own; the token given to the sleep is what lets
        // a waiting job be stopped.
        co_await sleepFor(std::chrono::milliseconds(1000), token);
    }
    // Sent only if setup_needed could have been sent before, so the two events pair up. A job that
    // found a service at once reports neither.
    if (waited && coordinator) {
        coordinator->services().capture(
            QStringLiteral("setup_resolved"),
            {{QStringLiteral("purpose"), QStringLiteral("translation")},
             {QStringLiteral("missing"), QStringList{QStringLiteral("translation_service")}},
             {QStringLiteral("installed"), true},
             {QStringLiteral("cancelled"), false},
             {QStringLiteral("seconds"), qint64(started.secsTo(QDateTime::currentDateTimeUtc()))}});
    }
    job->setBlockers({});
    // The state has to be Running before translation starts, because the progress and notice
    // callbacks below ignore a job in any other state.
    if (job->state() != PipelineJob::State::Running)
        job->setState(PipelineJob::State::Running);

    job->beginStage(stage);
    const QList<SubtitleCue> cues = SRTCodec::parseFile(item->subtitleFileURL(*source).toLocalFile());

    // These names refer into `usable`, which must stay unchanged until the step ends.
    const auto &[provider, endpoint] = *usable;
    SubtitleTranslator translator;
    translator.configuration.endpoint = endpoint;
    const PipelineStep *current = job->currentStep();
    const auto *currentTranslate = current ? stepAs<steps::Translate>(*current) : nullptr;
    // A model name belongs to one provider. It is applied only when the provider in use is the one
    // the job's current step names; after a fallback to the active provider, the endpoint keeps
    // its own model.
    if (step.options.model && !step.options.model->isEmpty() && currentTranslate && currentTranslate->provider == provider)
        translator.configuration.endpoint.model = *step.options.model;
    translator.configuration.targetLanguage = SubtitleLanguage::forCode(step.language).englishName;
    translator.configuration.batchSize = 30;
    translator.configuration.concurrency = m_settings.providers()->maxConcurrencyForProvider(provider);
    translator.configuration.prompt = m_settings.translationPrompt();
    // The step's choice wins, even an explicit false; the setting counts only when the step leaves
    // it open. The value settled here is also recorded with the saved track.
    translator.configuration.usesFullContext = step.options.fullContext.value_or(m_settings.translationUsesFullContext());
    translator.cache = StoredTranslationCache::shared();
    translator.reusesCachedLines = !step.options.fresh;
    translator.maxAttempts = 3;
    translator.limiter = m_requestLimiter;

    const int stepIndex = job->currentStepIndex();
    std::weak_ptr<PipelineJob> weak = job;
    // Shared with the progress callback so that the catch block can still read the last count
    // after the translator has thrown. Starts at 0 of all cues.
    auto reached = std::make_shared<std::pair<int, int>>(0, int(cues.size()));
    auto progress = [weak, stepIndex, reached](int done, int total) {
        *reached = {done, total};
        auto job = weak.lock();
        // A late report must not touch a job that has stopped running or moved to another step.
        // The count above is updated first, so it stays right even when the display is not.
        if (!job || job->state() != PipelineJob::State::Running || job->currentStepIndex() != stepIndex)
            return;
        // The divisor is at least 1, so a total of 0 gives no division by zero. With 45 of 120
        // lines the fraction is 0.375, shown as 37% because the conversion to int cuts off the
        // rest.
        const double fraction = double(done) / double(total < 2 ? 1 : total);
        job->setProgress(fraction);
        job->setStatusText(tr("翻译 %1%").arg(int(fraction * 100)));
        job->setDetailText(tr("%1 / %2 行").arg(done).arg(total));
    };
    translator.notice = [weak, stepIndex](const SubtitleTranslator::Notice &notice) {
        auto job = weak.lock();
        if (!job || job->state() != PipelineJob::State::Running || job->currentStepIndex() != stepIndex)
            return;
        job->setNotice(notice.text, notice.slow);
    };
    SubtitleTranslator::Outcome translated;
    try {
        translated = co_await translator.translate(cues, item->title(), item->uploader(), progress, token);
        // Cleared on success and on failure alike, so a notice about a slow or repeated request
        // does not outlast the run.
        job->setNotice({});
    } catch (...) {
        job->setNotice({});
        // Rethrown as it came, cancellation included; a failure says how far the run got.
        if (reached->first > 0)
            job->setFailureReached(tr("已译 %1/%2 行").arg(reached->first).arg(reached->second));
        throw;
    }
    // Lines left untranslated do not fail the step. Their IDs are logged, and their number is
    // stored with the track as untranslatedLines.
    if (!translated.untranslatedIDs.isEmpty()) {
        QStringList ids;
        for (qint64 id : std::as_const(translated.untranslatedIDs))
            ids << QString::number(id);
        qCWarning(lcPipeline).noquote() << "translation left" << ids.size() << "lines untranslated:" << ids.join(QLatin1Char(' '));
    }

    SubtitleSource made;
    // Provider and model are those the run really used, which after a fallback differ from the
    // step's.
    made.provider = rawValue(provider);
    made.model = translator.configuration.endpoint.model;
    made.fullContext = translator.configuration.usesFullContext;
    SubtitleTrackContent content;
    content.cues = std::move(translated.cues);
    content.untranslatedLines = translated.untranslatedIDs.size();
    content.languageCode = language;
    content.variant = variant;
    content.isOriginal = false;
    content.origin = SubtitleOrigin::Translated;
    content.source = made;
    // Reached only when the translator returned; a failed or cancelled run throws earlier and
    // saves no track.
    co_await m_library.saveSubtitleTrack(content, item);
}

} // namespace pelko
