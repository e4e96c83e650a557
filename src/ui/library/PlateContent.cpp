/*
 * Turns the state of a job, its blockers and the tool and model services into the single plate a
 * card shows. forJob() is the main entry: it sorts failed jobs by cause, handles stopped ones and
 * passes the rest to forBlocker(), which picks the model, translation or tools plate from the
 * first blocker. The helpers that name sites, tools and failure lines feed those texts. The
 * functions only read their arguments, so equal inputs give equal plates, apart from the
 * translation in use.
 */
#include "PlateContent.h"

#include "common/SecretMasking.h"
#include "common/TextFormat.h"
#include "online/SiteClassification.h"
#include "pipeline/FailureReasons.h"
#include "pipeline/PipelineJob.h"
#include "pipeline/PipelineStep.h"
#include "speech/SpeechModel.h"
#include "speech/WhisperError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace pelko::Plates {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("Library", text); }

using Button = PlateContent::Button;
using Action = PlateContent::Action;
using Kind = PlateContent::Kind;

Button quiet(Action action, const char *title) { return {action, tr(title), false}; }
Button amber(Action action, const char *title) { return {action, tr(title), true}; }

// Fills only the parts all plates share. Progress, feedback and the browser menu keep their
// defaults, and callers set them afterwards where needed.
PlateContent plate(Kind kind, QString title, QString detail, QList<Button> buttons)
{
    PlateContent content;
    content.kind = kind;
    content.title = std::move(title);
    content.detail = std::move(detail);
    content.buttons = std::move(buttons);
    return content;
}

// NaN and infinity become absent, which shows as an indeterminate bar; finite values are held in
// range, so 1.3 gives 1.0.
std::optional<double> fraction(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return std::clamp(*value, 0.0, 1.0);
}

PlateContent modelPlate(const QString &modelID, const PlateInputs &inputs)
{
    // The lookups below use model.id rather than modelID, so the name, size and download progress
    // all belong to the model returned here.
    const SpeechModel &model = SpeechModel::modelOrDefault(modelID);
    // No download makes a whisper model work in a build without the whisper engine.
    if (model.engine == SpeechModel::Engine::Whisper && !inputs.whisperEngineAvailable)
        return plate(Kind::EngineMissing, WhisperError::engineMissingTitle(), WhisperError::engineMissingHint(), {});
    if (const auto download = inputs.modelDownloads.find(model.id); download != inputs.modelDownloads.end()) {
        PlateContent content = plate(Kind::ModelDownloading, tr("正在下载语音模型"),
                                     formatByteCount(download->received) + QStringLiteral(" / ") +
                                         formatByteCount(download->expected),
                                     {quiet(Action::PauseModelDownload, "暂停")});
        content.showsProgress = true;
        // An expected size of 0 would divide by zero, so the bar stays at 0 until the size is
        // known. With 150 of 600 bytes it shows 0.25.
        content.progress = download->expected > 0 ? fraction(double(download->received) / double(download->expected)) : 0.0;
        return content;
    }
    const auto partial = inputs.modelPartialBytes.find(model.id);
    const bool hasPartial = partial != inputs.modelPartialBytes.end();
    // Empty without a partial file, so %3 vanishes from the detail below. That detail fills its
    // places with one multi-argument arg() call, so a percent sign in a model's name is not taken
    // for a place marker.
    const QString partialText =
        hasPartial ? QCoreApplication::translate("Library", "已下载 %1，").arg(formatByteCount(*partial)) : QString();
    return plate(Kind::ModelMissing, tr("语音识别需要语音模型"),
                 QCoreApplication::translate("Library", "%1 · %2 · %3只需一次")
                     .arg(model.name, formatByteCount(model.sizeBytes), partialText),
                 {hasPartial ? amber(Action::InstallSetup, "继续") : amber(Action::InstallSetup, "下载")});
}

// A SubtitleFFmpeg blocker counts as FFmpeg by its kind alone; its tool field is not consulted.
bool blocksOn(const PipelineJob &job, ExternalTool tool)
{
    return std::any_of(job.blockers().cbegin(), job.blockers().cend(), [tool](const SetupRequirement &blocker) {
        return (blocker.kind == SetupRequirement::Kind::Tool && blocker.tool == tool) ||
               (blocker.kind == SetupRequirement::Kind::SubtitleFFmpeg && tool == ExternalTool::FFmpeg);
    });
}

PlateContent toolsPlate(const PipelineJob &job, const PlateInputs &inputs)
{
    // Joins the names of all the job's blockers, not only the tools, so anything else the job
    // waits for appears in the titles too.
    const QString names = blockerNames(job.blockers());
    if (inputs.isInstallingSetup) {
        QString detail;
        // yt-dlp is asked before FFmpeg, the same order as in toolsProgress(), so the message and
        // the bar describe the same tool.
        if (const auto *working = inputs.ytDlp.workingState())
            detail = working->message;
        else if (const auto *working = inputs.ffmpeg.workingState())
            detail = working->message;
        PlateContent content =
            plate(Kind::ToolsInstalling, QCoreApplication::translate("Library", "正在安装 %1").arg(names), detail, {});
        content.showsProgress = true;
        content.progress = toolsProgress(inputs);
        return content;
    }
    // An install that failed (offline, a release that cannot be read) says so and offers it again.
    // One that failed because the copy chosen in the settings is gone cannot succeed by trying
    // again: the copy found without that path is offered in place of the retry; with none,
    // automatic detection beside a retry (for a drive plugged in again).
    const auto gone = missingCustomTool(job, inputs);
    for (const ToolStatus *status : {&inputs.ytDlp, &inputs.ffmpeg}) {
        const ExternalTool tool = status == &inputs.ytDlp ? ExternalTool::YtDlp : ExternalTool::FFmpeg;
        // A failed tool counts only when this job waits for it. When both failed and both block,
        // yt-dlp's failure is the one shown.
        if (status->kind() != ToolStatus::Kind::Failed || !blocksOn(job, tool))
            continue;
        QList<Button> buttons{amber(Action::InstallSetup, "重试")};
        // The tool must match, since gone may name the other one: if yt-dlp failed for an ordinary
        // reason while FFmpeg's chosen path is missing, yt-dlp's plate keeps the plain retry.
        if (gone && gone->first == tool && gone->second.detected)
            buttons = {Button{Action::UseDetectedTool,
                              QCoreApplication::translate("Library", "使用系统中的 %1").arg(toolDisplayName(tool)), true}};
        else if (gone && gone->first == tool)
            buttons = {quiet(Action::InstallSetup, "重试"), amber(Action::UseDetectedTool, "恢复自动检测")};
        return plate(Kind::ToolsFailed, QCoreApplication::translate("Library", "%1 安装失败").arg(names),
                     failureDetail(status->failureMessage(), {}), buttons);
    }
    // Reached when no install is running and no tool this job waits for has failed.
    return plate(Kind::ToolsMissing, QCoreApplication::translate("Library", "下载需要 %1").arg(names),
                 tr("约 100 MB · 装在 Pelko 自己的文件夹"), {amber(Action::InstallSetup, "安装")});
}

} // namespace

// Absent and empty differ here: forJob() tests only for presence, so a login failure whose URL has
// no usable host still gets a sign-in plate, with an empty site name.
std::optional<QString> signInSite(const PipelineJob &job)
{
    if (job.state() != PipelineJob::State::Failed || !FailureReasons::isLoginRequiredError(job.failureDetail()))
        return std::nullopt;
    const PipelineStep *step = job.currentStep();
    const auto *download = step ? stepAs<steps::Download>(*step) : nullptr;
    if (!download)
        return std::nullopt;
    const QUrl url(download->request.url);
    QString host = url.isValid() ? url.host() : QString();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

QString failureDetail(const QString &failure, const QString &detailText)
{
    if (!detailText.isEmpty())
        return detailText;
    // Leading blank lines are skipped: "\n\nERROR: x\nmore" gives "ERROR: x". A line holding only
    // spaces counts as text.
    for (const QString &line : failure.split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            return line;
    }
    return failure;
}

QString blockerName(const SetupRequirement &requirement)
{
    switch (requirement.kind) {
    case SetupRequirement::Kind::Tool:
        return toolDisplayName(requirement.tool);
    case SetupRequirement::Kind::SubtitleFFmpeg:
        return QStringLiteral("FFmpeg");
    case SetupRequirement::Kind::WhisperModel: {
        const auto model = SpeechModel::model(requirement.modelID);
        // An id that matches no known model is shown as it is, so the blocker still has a name.
        return QCoreApplication::translate("Downloads", "语音模型 %1").arg(model ? model->name : requirement.modelID);
    }
    case SetupRequirement::Kind::TranslationService:
        return QCoreApplication::translate("Downloads", "翻译接口");
    }
    return {};
}

QString blockerNames(const QList<SetupRequirement> &requirements)
{
    QStringList names;
    for (const SetupRequirement &requirement : requirements)
        names << blockerName(requirement);
    return names.join(tr("、"));
}

std::optional<std::pair<ExternalTool, MissingCustomPath>> missingCustomTool(const PipelineJob &job, const PlateInputs &inputs)
{
    // The tuples hold pointers to the inputs: *missing is the optional being tested and **missing
    // the path inside it. yt-dlp comes first and wins when both tools qualify.
    for (const auto &[tool, missing, status] : {std::tuple{ExternalTool::YtDlp, &inputs.ytDlpCustom, &inputs.ytDlp},
                                                std::tuple{ExternalTool::FFmpeg, &inputs.ffmpegCustom, &inputs.ffmpeg}}) {
        if (*missing && status->kind() == ToolStatus::Kind::Failed && blocksOn(job, tool))
            return std::pair{tool, **missing};
    }
    return std::nullopt;
}

// Works from the failure text, where missingCustomTool() works from blockers and the tool's
// status. The text is matched in its translated form, so this finds only messages written in the
// language now in use.
std::optional<std::pair<ExternalTool, MissingCustomPath>> goneToolOfFailure(const PipelineJob &job, const PlateInputs &inputs)
{
    if (job.state() != PipelineJob::State::Failed)
        return std::nullopt;
    const QString detail = job.failureDetail();
    for (const auto &[tool, missing] : {std::pair{ExternalTool::YtDlp, &inputs.ytDlpCustom},
                                        std::pair{ExternalTool::FFmpeg, &inputs.ffmpegCustom}}) {
        if (!*missing)
            continue;
        // The message may name the tool's usual executable or the file the user chose, so both are
        // tried: a chosen "/opt/yt-dlp-nightly" is looked for as "yt-dlp-nightly". The colon after
        // the name keeps "yt-dlp" from matching that longer name.
        for (const QString &command : {toolExecutableName(tool), QFileInfo((*missing)->path).fileName()}) {
            if (detail.contains(QCoreApplication::translate("App", "无法启动 %1：").arg(command)))
                return std::pair{tool, **missing};
        }
    }
    return std::nullopt;
}

std::optional<double> toolsProgress(const PlateInputs &inputs)
{
    // While yt-dlp works its progress is the answer even when absent; FFmpeg's is not used to fill
    // the gap.
    if (const auto *working = inputs.ytDlp.workingState())
        return fraction(working->progress);
    if (const auto *working = inputs.ffmpeg.workingState())
        return fraction(working->progress);
    return std::nullopt;
}

PlateContent forBlocker(const PipelineJob &job, const PlateInputs &inputs)
{
    // A job that waits for nothing gets the default plate, which is not shown. Otherwise the first
    // blocker alone decides the kind of plate.
    if (job.blockers().isEmpty())
        return {};
    const SetupRequirement &first = job.blockers().first();
    switch (first.kind) {
    case SetupRequirement::Kind::WhisperModel:
        return modelPlate(first.modelID, inputs);
    case SetupRequirement::Kind::TranslationService:
        return plate(Kind::TranslationService, tr("翻译还没有接口"), tr("填好后这张会自动继续"),
                     {amber(Action::OpenProviderSettings, "去设置填写")});
    case SetupRequirement::Kind::Tool:
    case SetupRequirement::Kind::SubtitleFFmpeg:
        return toolsPlate(job, inputs);
    }
    return {};
}

PlateContent forJob(const PipelineJob &job, const PlateInputs &inputs)
{
    const QString browser = cookieBrowserDisplayName(inputs.cookieBrowser);
    // Causes are tested from the most specific to the general, and each match returns. The plain
    // failure plate comes last because its retry would not help with the causes above it.
    if (job.state() == PipelineJob::State::Failed) {
        if (const auto site = signInSite(job)) {
            // With no cookie browser chosen, the sign-in happens inside the app. With one chosen,
            // the user must sign in there and then retry.
            if (inputs.cookieBrowser == CookieBrowser::None) {
                // The display name and the login list are looked up by base domain, not by the
                // full host that signInSite() returns.
                const QString siteKey = SiteClassification::baseDomain(*site);
                const QString name = SiteClassification::siteDisplayName(siteKey);
                // Only a site whose sign-in the browser's cookies tell brings the job back by
                // itself; elsewhere the browser's banner retries it.
                const char *detail = SiteClassification::loginSites().contains(siteKey) ? "登录 %1 后会自动重新下载"
                                                                                       : "登录 %1 后点「现在重试」重新下载";
                return plate(Kind::SignIn, tr("需要登录"), QCoreApplication::translate("Library", detail).arg(name),
                             {amber(Action::SignInHere, "在 Pelko 里登录")});
            }
            PlateContent content =
                plate(Kind::SignInWithBrowser, tr("仍需登录"),
                      QCoreApplication::translate("Library", "在 %1 中登录 %2 后重试").arg(browser, *site),
                      {amber(Action::Retry, "重试")});
            content.offersFeedback = true;
            content.hasBrowserMenu = true;
            content.browserMenuTitle = browser;
            content.cookieBrowser = inputs.cookieBrowser;
            return content;
        }
        // Both conditions are needed: a cookie error from a browser that needs no disk access
        // falls through to the ordinary failure plate.
        if (FailureReasons::isCookieAccessError(job.failureDetail()) && inputs.cookieBrowserNeedsDiskAccess) {
            return plate(Kind::DiskAccess, tr("需要磁盘访问权限"),
                         QCoreApplication::translate("Library", "让 Pelko 读取 %1 的登录信息").arg(browser),
                         {amber(Action::GrantAccess, "去授权")});
        }
        // A recognition this build cannot run ended at once: 重试 would end the same way.
        if (job.failureDetail() == WhisperError::engineMissingText())
            return plate(Kind::EngineMissing, WhisperError::engineMissingTitle(), WhisperError::engineMissingHint(),
                         {quiet(Action::Remove, "移除")});
        QList<Button> buttons{quiet(Action::Remove, "移除"), amber(Action::Retry, "重试")};
        // A chosen copy that is gone cannot start on a retry: as on the setup plate, the copy
        // found without it is offered, else automatic detection beside the retry.
        if (const auto gone = goneToolOfFailure(job, inputs)) {
            if (gone->second.detected)
                buttons = {quiet(Action::Remove, "移除"),
                           Button{Action::UseDetectedTool,
                                  QCoreApplication::translate("Library", "使用系统中的 %1").arg(toolDisplayName(gone->first)), true}};
            else
                buttons = {quiet(Action::Retry, "重试"), amber(Action::UseDetectedTool, "恢复自动检测")};
        }
        PlateContent content = plate(Kind::Failure, job.failureTitle(), failureDetail(job.failureDetail(), job.detailText()),
                                     buttons);
        // A failed translation reads as the player's row does: how far it got and why, whole.
        const PipelineStep *step = job.currentStep();
        if (step && stepAs<steps::Translate>(*step)) {
            content.title = QCoreApplication::translate("Player", "翻译失败");
            QString reason = job.failureTitle().trimmed();
            // An empty title or the generic "失败" explains nothing, so the failure's own first line
            // replaces it. The empty second argument keeps the job's detail text from being
            // returned instead.
            if (reason.isEmpty() || reason == QCoreApplication::translate("Downloads", "失败"))
                reason = failureDetail(job.failureDetail(), {});
            QStringList parts;
            // The reason is masked before it is shown. Empty parts are dropped, so a failure
            // before any progress shows the reason alone, without a stray " · "; with both parts
            // present, "A" and "B" give "A · B".
            for (const QString &part : {job.failureReached(), maskSecrets(reason)}) {
                if (!part.trimmed().isEmpty())
                    parts << part.trimmed();
            }
            content.detail = parts.join(QStringLiteral(" · "));
        }
        // Must follow the translation branch, which can replace the detail: feedback is offered
        // only when the final text is not empty.
        content.offersFeedback = !content.detail.isEmpty();
        return content;
    }
    // "继续" is the ordinary Retry action under another title.
    if (job.state() == PipelineJob::State::Cancelled)
        return plate(Kind::Stopped, tr("已停止"), {}, {quiet(Action::Remove, "移除"), amber(Action::Retry, "继续")});
    // Jobs neither failed nor stopped get a plate only if something blocks them.
    return forBlocker(job, inputs);
}

PlateContent missingOriginal(const std::optional<QString> &linkedVideoPath)
{
    QString detail;
    if (linkedVideoPath) {
        // Takes the part after the last slash, so "/films/a.mov" shows as "a.mov". Without a path
        // the detail stays empty and the plate has no detail line.
        const QString name = linkedVideoPath->section(QLatin1Char('/'), -1);
        detail = QCoreApplication::translate("Library", "%1 · 已被移动或删除").arg(name);
    }
    return plate(Kind::MissingOriginal, tr("原文件已丢失"), detail, {amber(Action::RelocateOriginal, "重新定位")});
}

PlateContent missingVideo(const std::optional<QString> &videoFileName)
{
    QString detail;
    if (videoFileName)
        detail = QCoreApplication::translate("Library", "%1 · 不在影片的文件夹里").arg(*videoFileName);
    return plate(Kind::MissingVideo, tr("视频文件不存在"), detail, {});
}

PlateContent interruptedDownload()
{
    return plate(Kind::InterruptedDownload, tr("下载已中断"), tr("上次退出时还没有下载完"),
                 {quiet(Action::Remove, "移除"), amber(Action::ResumeDownload, "继续下载")});
}

} // namespace pelko::Plates
