#pragma once

#include "pipeline/SetupRequirement.h"
#include "process/ToolStatus.h"
#include "online/DownloadChoices.h"
#include "speech/SpeechModelStore.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace pelko {

class PipelineJob;

// The one plate laid over a card whose job cannot go on by itself (failed, stopped, needs a
// sign-in, browser data or a component), or over a finished film whose linked original is
// gone. Pure values: what the plate says and which actions it offers.
struct PlateContent {
    enum class Kind {
        None, SignIn, SignInWithBrowser, DiskAccess, Failure, Stopped, // the fix plates
        ModelDownloading, ModelMissing, EngineMissing, TranslationService, ToolsInstalling, ToolsMissing, ToolsFailed, // setup
        MissingOriginal, MissingVideo,
        InterruptedDownload, // a download the program's end cut off: the film has no video yet
        VideoFetch, VideoRemoved, // the online notices of an online film
    };
    enum class Action { SignInHere, Retry, Remove, GrantAccess, PauseModelDownload, InstallSetup,
                        OpenProviderSettings, RelocateOriginal, StopVideoDownload, UseDetectedTool, ResumeDownload };

    struct Button {
        Action action;
        QString title;
        bool isPrimary = false; // amber; quiet otherwise. Quiet buttons come first.
        bool operator==(const Button &) const = default;
    };

    Kind kind = Kind::None;
    QString title;
    QString detail;                 // empty: no detail line
    bool showsProgress = false;
    std::optional<double> progress; // with showsProgress: absent is an indeterminate bar
    bool offersFeedback = false;    // only together with a detail line
    bool hasBrowserMenu = false;    // the cookie-browser menu before the buttons
    QString browserMenuTitle;       // the chosen browser's name on the menu's pill
    CookieBrowser cookieBrowser = CookieBrowser::None; // the chosen one, checked in the menu
    QList<Button> buttons;

    bool isShown() const { return kind != Kind::None; }
    bool operator==(const PlateContent &) const = default;
};

// What the plates read of the services besides the job.
struct PlateInputs {
    CookieBrowser cookieBrowser = CookieBrowser::None;
    bool cookieBrowserNeedsDiskAccess = false;
    QHash<QString, SpeechModelStore::DownloadState> modelDownloads;
    QHash<QString, qint64> modelPartialBytes;
    bool isInstallingSetup = false;
    bool whisperEngineAvailable = true;
    ToolStatus ytDlp;
    ToolStatus ffmpeg;
    // A chosen yt-dlp or FFmpeg that is gone, with the copy found without it.
    std::optional<MissingCustomPath> ytDlpCustom;
    std::optional<MissingCustomPath> ffmpegCustom;
};

namespace Plates {

PlateContent forJob(const PipelineJob &job, const PlateInputs &inputs);
PlateContent forBlocker(const PipelineJob &job, const PlateInputs &inputs);
PlateContent missingOriginal(const std::optional<QString> &linkedVideoPath);
// A copied film whose video file is not in its folder: nothing to relocate, only the fact.
PlateContent missingVideo(const std::optional<QString> &videoFileName);
// A film whose download was cut off when the program last ended (no job works on it now):
// "下载已中断", to go on with the download or remove the film.
PlateContent interruptedDownload();

// The site a failed download must sign in to: the download URL's host without "www." (empty
// when it has none); absent unless the failure asks for a login during a download step.
std::optional<QString> signInSite(const PipelineJob &job);
// The job's detail text, else the failure's first non-empty line, else the failure itself.
QString failureDetail(const QString &failure, const QString &detailText);
// A blocker's name in lists of what a job waits for; several are joined with "、".
QString blockerName(const SetupRequirement &requirement);
QString blockerNames(const QList<SetupRequirement> &requirements);
// The first tool the job waits for whose chosen path is gone and whose install failed for it,
// with what discovery finds instead.
std::optional<std::pair<ExternalTool, MissingCustomPath>> missingCustomTool(const PipelineJob &job, const PlateInputs &inputs);
// The tool whose chosen path is gone and which a failed job could not start, with what
// discovery finds instead.
std::optional<std::pair<ExternalTool, MissingCustomPath>> goneToolOfFailure(const PipelineJob &job, const PlateInputs &inputs);
// The progress of the installing plate: yt-dlp's while it works, else FFmpeg's, else absent.
std::optional<double> toolsProgress(const PlateInputs &inputs);

} // namespace Plates
} // namespace pelko
