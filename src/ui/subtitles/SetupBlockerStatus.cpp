/*
 * Picks the status line for blocked work by testing cases in order, the first match winning: a
 * missing whisper engine, a running model download, a failed one, a missing translation service, a
 * running installation, and last a plain warning. Live values arrive through the context, so
 * nothing is remembered between calls. The text and action helpers supply the translation-service
 * and final warnings.
 */
#include "SetupBlockerStatus.h"

#include "speech/SpeechModel.h"
#include "speech/WhisperError.h"

#include <QCoreApplication>

namespace pelko {

namespace {
QString tr(const char *text) { return QCoreApplication::translate("Player", text); }
} // namespace

QString setupBlockerText(const std::optional<SetupRequirement> &requirement)
{
    // An absent requirement matches neither test and gets the components text.
    if (requirement && requirement->kind == SetupRequirement::Kind::WhisperModel)
        return tr("需要先下载语音模型，下好后自动继续");
    if (requirement && requirement->kind == SetupRequirement::Kind::TranslationService)
        return tr("还没有翻译接口，填好后自动继续");
    return tr("需要先安装组件，装好后自动继续");
}

SourceTrackAction setupBlockerAction(const SetupRequirement &requirement)
{
    if (requirement.kind == SetupRequirement::Kind::TranslationService)
        return {tr("去设置"), {}, TrackAction::openTranslationSettings};
    return {tr("下载"), {}, TrackAction::installSetupRequirements};
}

SourceTrackStatus setupBlockerStatus(const std::optional<SetupRequirement> &requirement,
                                     const SetupBlockerContext &context)
{
    using Kind = SetupRequirement::Kind;
    // A whisper model in a build without the whisper engine: no download would help.
    if (requirement && requirement->kind == Kind::WhisperModel && !context.whisperEngineAvailable &&
        SpeechModel::modelOrDefault(requirement->modelID).engine == SpeechModel::Engine::Whisper)
        return SourceTrackStatus::of(SourceTrackStatus::Kind::warning, WhisperError::engineMissingText(), std::nullopt);
    // Running downloads are looked up before failures, so a retry shows its progress even if the
    // earlier failure is still recorded.
    if (requirement && requirement->kind == Kind::WhisperModel) {
        const auto download = context.downloads.constFind(requirement->modelID);
        if (download != context.downloads.constEnd()) {
            // Without a positive expected size the division is skipped and the bar stands at 0.
            // The casts avoid integer division: 50 of 200 bytes gives 0.25, not 0.
            const double fraction = download->expected > 0
                ? clampedFraction(double(download->received) / double(download->expected))
                : 0.0;
            return SourceTrackStatus::progress(tr("下载语音模型 · %1%").arg(percentOf(fraction)), fraction);
        }
        // A download that failed says why; trying again is the same as the first time.
        const auto failed = context.downloadFailures.constFind(requirement->modelID);
        if (failed != context.downloadFailures.constEnd())
            return SourceTrackStatus::of(SourceTrackStatus::Kind::failure, *failed,
                                         SourceTrackAction{tr("重试"), {}, TrackAction::installSetupRequirements});
    }
    // Tested ahead of the installation flag, so a running installation does not hide the button
    // that opens the translation settings.
    if (requirement && requirement->kind == Kind::TranslationService)
        return SourceTrackStatus::of(SourceTrackStatus::Kind::warning, setupBlockerText(requirement),
                                     setupBlockerAction(*requirement));
    // A whisper model with neither a download nor a failure on record also reaches this test.
    if (context.isInstallingSetup)
        return SourceTrackStatus::progress(tr("正在安装组件…"), std::nullopt);
    // Stays empty without a requirement, as there is then nothing to choose a button from.
    std::optional<SourceTrackAction> action;
    if (requirement)
        action = setupBlockerAction(*requirement);
    return SourceTrackStatus::of(SourceTrackStatus::Kind::warning, setupBlockerText(requirement), action);
}

} // namespace pelko
