#pragma once

#include "SourceTrackStatus.h"
#include "pipeline/SetupRequirement.h"
#include "speech/SpeechModelStore.h"

#include <QHash>

#include <optional>

namespace pelko {

// The observed values a blocked work's line depends on besides the work itself.
struct SetupBlockerContext {
    QHash<QString, SpeechModelStore::DownloadState> downloads; // SpeechModelStore::downloads
    QHash<QString, QString> downloadFailures;                  // SpeechModelStore::downloadFailures
    bool isInstallingSetup = false;                            // PipelineCoordinator::isInstallingSetup
    bool whisperEngineAvailable = true;                        // SpeechModelStore::whisperEngineAvailable
};

// The line of a work blocked on `requirement` (none: the job records no blocker): the download
// of a speech model, an installation in progress, or a warning with its fix.
SourceTrackStatus setupBlockerStatus(const std::optional<SetupRequirement> &requirement,
                                     const SetupBlockerContext &context);

// "需要先下载语音模型，下好后自动继续", "还没有翻译接口，填好后自动继续", else the components text.
QString setupBlockerText(const std::optional<SetupRequirement> &requirement);
// "去设置" for the translation service, "下载" for everything else; never a symbol.
SourceTrackAction setupBlockerAction(const SetupRequirement &requirement);

} // namespace pelko
