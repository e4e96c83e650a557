/*
 * Holds a pipeline step until the components it needs are present. ensure() asks
 * missingRequirements() what the step lacks; for an export it installs that itself through
 * installMissing(), while other steps join the shared m_request and suspend on a Waiter.
 * installRequested() installs the shared request, and only a full success wakes the waiters, after
 * which ensure() checks the step again. Cancelling a job withdraws its own waiter. The gate may be
 * destroyed while a coroutine is suspended, so a QPointer is tested before members are used again.
 */
#include "pipeline/SetupGate.h"

#include "common/Logging.h"
#include "common/RawValue.h"
#include "async/Latch.h"
#include "pipeline/PipelineError.h"
#include "pipeline/PipelineJob.h"
#include "pipeline/PipelineServices.h"
#include "speech/WhisperError.h"

#include <QCoreApplication>
#include <QPointer>

namespace pelko {
// One job held at the gate, woken exactly once with a yes or no. Main thread only.
struct SetupGate::Waiter {
    Latch woken;
    bool value = false;

    void resumeWith(bool result)
    {
        // The first answer wins; a second call must not change a value that the waiting coroutine
        // may not have read yet.
        if (woken.isOpen())
            return;
        // Stored before the latch opens, so that a coroutine resumed by it finds the answer in
        // place.
        value = result;
        woken.open();
    }
};

SetupGate::SetupGate(PipelineServices &services, QObject *parent) : QObject(parent), m_services(services) {}

SetupGate::~SetupGate() = default;

void SetupGate::setPresented(bool presented)
{
    // An unchanged value is dropped, so the signal stands for a real change.
    if (m_isPresented == presented)
        return;
    m_isPresented = presented;
    Q_EMIT presentedChanged();
}

void SetupGate::setInstalling(bool installing)
{
    if (m_isInstalling == installing)
        return;
    m_isInstalling = installing;
    Q_EMIT installingChanged();
}

// Unlike the two setters above, this does not compare: the signal is emitted on each call, even
// when an empty request is cleared again.
void SetupGate::setRequest(std::optional<SetupRequest> request)
{
    m_request = std::move(request);
    Q_EMIT requestChanged();
}

void SetupGate::installRequested()
{
    // m_isInstalling keeps a second call from starting the same install while the first still
    // runs; installForWaiters() clears it on success and on failure.
    if (!m_request || m_isInstalling)
        return;
    setInstalling(true);
    // The coroutine takes its own copy, so requirements that waitForSetup() merges into m_request
    // meanwhile are not part of this run.
    installForWaiters(*m_request);
}

bool SetupGate::isSatisfied(const SetupRequirement &requirement) const
{
    switch (requirement.kind) {
    case SetupRequirement::Kind::Tool:
        return m_services.toolStatus(requirement.tool).isInstalled();
    case SetupRequirement::Kind::WhisperModel:
        // An id without a known model name is unsatisfied whatever is on disk.
        return m_services.speechModelName(requirement.modelID).has_value() &&
               m_services.isSpeechModelInstalled(requirement.modelID);
    case SetupRequirement::Kind::SubtitleFFmpeg: {
        const ToolStatus status = m_services.toolStatus(ExternalTool::FFmpeg);
        // An installed FFmpeg that cannot burn in subtitles satisfies Kind::Tool but not this
        // kind. The first test guards the dereference in the second.
        return status.installedTool() && status.installedTool()->supportsSubtitleBurnIn;
    }
    case SetupRequirement::Kind::TranslationService:
        return m_services.isTranslationServiceReady();
    }
    return false;
}

// The step's own model comes first, then the setting, then a fixed id. An id without a known name
// is passed over, so a step naming an unknown model falls back to a known setting.
QString SetupGate::chosenSpeechModel(const steps::Transcribe &step) const
{
    if (step.model && m_services.speechModelName(*step.model))
        return *step.model;
    const QString setting = m_services.whisperModelID();
    if (m_services.speechModelName(setting))
        return setting;
    return QStringLiteral("large-v3-turbo-q5_0");
}

bool SetupGate::canRecognize(const steps::Transcribe &step) const
{
    return m_services.canRunSpeechModel(chosenSpeechModel(step));
}

// Gives nullopt when nothing is missing, but also when the gate goes away during the wait below,
// so a caller must test its own QPointer before trusting that result.
Task<std::optional<SetupGate::Missing>> SetupGate::missingRequirements(const PipelineStep &step)
{
    if (stepAs<steps::Translate>(step))
        co_return std::nullopt;
    // If no branch below matches the step, purpose stays unset; that is harmless to callers
    // because the empty list ends in nullopt.
    Missing missing;
    if (stepAs<steps::Download>(step) || stepAs<steps::DownloadVideo>(step)) {
        missing.purpose = SetupPurpose::Download;
        missing.requirements = {SetupRequirement::forTool(ExternalTool::YtDlp), SetupRequirement::forTool(ExternalTool::FFmpeg)};
    } else if (const auto *transcribe = stepAs<steps::Transcribe>(step)) {
        // A model whose engine this build lacks would wait for ever for a download that
        // cannot help: the job ends here with the reason.
        if (!canRecognize(*transcribe))
            throw WhisperError::whisperUnavailable();
        missing.purpose = SetupPurpose::Transcription;
        missing.requirements = {SetupRequirement::forTool(ExternalTool::FFmpeg),
                                SetupRequirement::whisperModel(chosenSpeechModel(*transcribe))};
    } else if (const auto *render = stepAs<steps::Render>(step)) {
        missing.purpose = SetupPurpose::Export;
        // Only burning subtitles needs libass; any working FFmpeg renders the rest.
        missing.requirements = {render->request.subtitles == SubtitleDelivery::BurnIn
                                    ? SetupRequirement::subtitleCapableFFmpeg()
                                    : SetupRequirement::forTool(ExternalTool::FFmpeg)};
    }
    QPointer<SetupGate> self(this);
    for (ExternalTool tool : allCases<ExternalTool>()) {
        // isSatisfied() reads the tool status, and one still being checked does not yet tell
        // whether the tool is there. The loop covers every tool, not just those this step needs.
        if (m_services.toolStatus(tool).kind() == ToolStatus::Kind::Checking) {
            co_await m_services.refreshToolStatus(tool);
            if (!self)
                co_return std::nullopt;
        }
    }
    // For a transcription with FFmpeg installed and its model absent, two requirements shrink to
    // the one for the model.
    missing.requirements.removeIf([this](const SetupRequirement &r) { return isSatisfied(r); });
    if (missing.requirements.isEmpty())
        co_return std::nullopt;
    co_return missing;
}

QString SetupGate::componentName(const SetupRequirement &requirement) const
{
    switch (requirement.kind) {
    case SetupRequirement::Kind::Tool:
        return toolDisplayName(requirement.tool);
    case SetupRequirement::Kind::SubtitleFFmpeg:
        return QStringLiteral("FFmpeg");
    case SetupRequirement::Kind::WhisperModel:
        // Falls back to the raw id, so that a model without a known name can still be named in a
        // message.
        return QCoreApplication::translate("Downloads", "语音模型 %1").arg(m_services.speechModelName(requirement.modelID).value_or(requirement.modelID));
    case SetupRequirement::Kind::TranslationService:
        return QCoreApplication::translate("Downloads", "翻译接口");
    }
    return {};
}

QString SetupGate::componentNames(const QList<SetupRequirement> &requirements) const
{
    QStringList names;
    for (const SetupRequirement &requirement : requirements)
        names << componentName(requirement);
    return names.join(QStringLiteral("、"));
}

Task<> SetupGate::ensure(const PipelineStep &step, std::shared_ptr<PipelineJob> job, CancelToken token)
{
    QPointer<SetupGate> self(this);
    const auto missing = co_await missingRequirements(step);
    // Must come before the test of missing: a destroyed gate also yields nullopt, which would
    // otherwise read as permission to run the step.
    if (!self)
        throw CancelledError();
    if (!missing)
        co_return;
    job->setState(PipelineJob::State::WaitingForSetup);
    job->setBlockers(missing->requirements);
    const QString names = componentNames(missing->requirements);
    job->setDetailText(names);
    QStringList usageNames;
    for (const SetupRequirement &requirement : missing->requirements)
        usageNames << requirement.usageName();
    QVariantMap properties{{QStringLiteral("purpose"), setupPurposeName(missing->purpose)},
                           {QStringLiteral("missing"), usageNames}};
    m_services.capture(QStringLiteral("setup_needed"), properties);
    const QDateTime waitStarted = QDateTime::currentDateTimeUtc();

    bool ok = false;
    if (missing->purpose == SetupPurpose::Export) {
        job->setStatusText(QCoreApplication::translate("Downloads", "正在安装 %1").arg(names));
        // The install is not given the token, so a cancelled export leaves at throwIfCancelled()
        // below, once this returns.
        ok = co_await installMissing(missing->requirements);
    } else {
        job->setStatusText(QCoreApplication::translate("Downloads", "等待安装组件"));
        ok = co_await waitForSetup(missing->purpose, missing->requirements, token);
    }
    if (!self)
        throw CancelledError();
    // Repeats the properties of setup_needed, so both events carry the same purpose and missing
    // components.
    QVariantMap resolved = properties;
    // An install that succeeds just as the job is cancelled counts as cancelled, not as installed.
    resolved.insert(QStringLiteral("installed"), ok && !token.isCancelled());
    resolved.insert(QStringLiteral("cancelled"), token.isCancelled());
    resolved.insert(QStringLiteral("seconds"), qint64(waitStarted.secsTo(QDateTime::currentDateTimeUtc())));
    m_services.capture(QStringLiteral("setup_resolved"), resolved);
    // Placed after the event, so cancelled waits are reported too, and before the state change, so
    // a cancelled job is not set back to Running.
    token.throwIfCancelled();

    job->setBlockers({});
    job->setState(PipelineJob::State::Running);
    if (ok) {
        // A yes does not prove that this step's components are there: installForWaiters() skips
        // the translation service and works from an earlier copy of the request. Hence the second
        // look.
        const auto still = co_await missingRequirements(step);
        if (!self)
            throw CancelledError();
        if (!still)
            co_return;
        // Name only what is still missing: the rest was installed meanwhile.
        throw PipelineError(QCoreApplication::translate("Downloads", "缺少必需组件：%1").arg(componentNames(still->requirements)));
    }
    if (missing->purpose == SetupPurpose::Export)
        throw PipelineError(QCoreApplication::translate("Downloads", "%1 下载失败，请检查网络后重试").arg(names));
    throw PipelineError(QCoreApplication::translate("Downloads", "缺少必需组件：%1").arg(names));
}

Task<bool> SetupGate::waitForSetup(SetupPurpose purpose, QList<SetupRequirement> requirements, CancelToken token)
{
    // Waiting jobs share one request. The first job sets its id and purpose, and later ones only
    // add requirements: a download's yt-dlp and FFmpeg joined by a transcription's FFmpeg and
    // model become three entries, still under the Download purpose.
    if (!m_request) {
        setRequest(SetupRequest{QUuid::createUuid(), purpose, requirements});
    } else {
        SetupRequest request = *m_request;
        for (const SetupRequirement &requirement : requirements) {
            if (!request.requirements.contains(requirement))
                request.requirements << requirement;
        }
        setRequest(request);
    }
    auto waiter = std::make_shared<Waiter>();
    const QUuid key = QUuid::createUuid();
    if (token.isCancelled()) {
        waiter->resumeWith(false);
    } else {
        m_waiters.emplace(key, waiter);
    }
    QPointer<SetupGate> self(this);
    // Captures the key and a QPointer, not the gate itself, since the cancellation may arrive
    // after the gate is gone.
    CancelRegistration registration = token.onCancel([self, key] {
        withdrawWaiterLater(self, key);
    });
    co_await waiter->woken;
    // Once woken, the waiter has its answer and a later cancellation has nothing left to withdraw.
    registration.reset();
    co_return waiter->value;
}

void SetupGate::withdrawWaiterLater(QPointer<SetupGate> self, QUuid key)
{
    // Queued to the application object's thread, so m_waiters is not changed from within the
    // cancelling call or from another thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [self, key] {
        if (!self)
            return;
        auto found = self->m_waiters.find(key);
        // resumeWaiters() may have emptied the map between the cancellation and this queued call;
        // the waiter then already has its answer.
        if (found == self->m_waiters.end())
            return;
        // This copy keeps the waiter alive once its map entry is erased.
        auto waiter = found->second;
        self->m_waiters.erase(found);
        waiter->resumeWith(false);
        // A request nobody waits for any more is withdrawn.
        if (self->m_waiters.empty() && !self->m_isInstalling)
            self->setRequest(std::nullopt);
    }, Qt::QueuedConnection);
}

// Turns a thrown error into false, so that callers have one kind of failure to handle.
Task<bool> SetupGate::installRequirement(const SetupRequirement &requirement)
{
    try {
        // Awaited inside the try, so that an exception raised after a suspension reaches the catch
        // as well.
        co_return co_await installRequirementOnce(requirement);
    } catch (const std::exception &error) {
        qCWarning(lcPipeline).noquote() << "a setup install threw:" << errorDetail(error);
        co_return false; // an install that throws is an install that failed
    }
}

// Takes the requirement by value, so the coroutine owns it across its suspensions.
Task<bool> SetupGate::installRequirementOnce(SetupRequirement requirement)
{
    switch (requirement.kind) {
    case SetupRequirement::Kind::Tool:
        co_return co_await m_services.waitForTool(requirement.tool, false);
    case SetupRequirement::Kind::SubtitleFFmpeg:
        co_return co_await m_services.waitForTool(ExternalTool::FFmpeg, true);
    case SetupRequirement::Kind::WhisperModel:
        if (!m_services.speechModelName(requirement.modelID))
            co_return false;
        co_return co_await m_services.ensureSpeechModelInstalled(requirement.modelID);
    case SetupRequirement::Kind::TranslationService:
        // There is nothing to install for a service, so the answer is just whether it is ready
        // now.
        co_return m_services.isTranslationServiceReady();
    }
    co_return false;
}

// Works through the list in order and stops at the first failure; components installed before that
// stay installed.
Task<bool> SetupGate::installMissing(QList<SetupRequirement> requirements)
{
    QPointer<SetupGate> self(this);
    for (const SetupRequirement &requirement : requirements) {
        if (!self)
            co_return false;
        // Looked at again right before its turn, because it may have become available during an
        // earlier wait.
        if (isSatisfied(requirement))
            continue;
        if (requirement.kind == SetupRequirement::Kind::TranslationService)
            co_return false;
        if (!co_await installRequirement(requirement))
            co_return false;
    }
    co_return true;
}

Task<> SetupGate::installForWaiters(SetupRequest request)
{
    QPointer<SetupGate> self(this);
    bool passed = true;
    for (const SetupRequirement &requirement : request.requirements) {
        if (!self)
            co_return;
        // The translation service is skipped here, where installMissing() fails on it, so it does
        // not hold up the components that can be installed.
        if (requirement.kind == SetupRequirement::Kind::TranslationService || isSatisfied(requirement))
            continue;
        if (!co_await installRequirement(requirement)) {
            passed = false;
            break;
        }
    }
    if (!self)
        co_return;
    setInstalling(false);
    // After a failure the request and its waiters stay as they are, so installRequested() can try
    // again.
    if (!passed)
        co_return;
    resumeWaiters(true);
    // While the interface presents the request it stays set, even though its waiters have been
    // woken.
    if (!m_isPresented)
        setRequest(std::nullopt);
}

void SetupGate::resumeWaiters(bool value)
{
    // The map is emptied before anyone is woken: a resumed job may add a new waiter, which must
    // neither disturb this loop nor receive an answer meant for the earlier ones.
    auto waiters = std::exchange(m_waiters, {});
    for (auto &[key, waiter] : waiters)
        waiter->resumeWith(value);
}

} // namespace pelko
