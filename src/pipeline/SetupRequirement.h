#pragma once

#include "process/ExternalTool.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pelko {

// A component that a job waits for before a step may run.
struct SetupRequirement {
    enum class Kind { tool, subtitleFFmpeg, whisperModel, translationService };

    Kind kind = Kind::tool;
    ExternalTool tool = ExternalTool::YtDlp; // for `tool`
    QString modelID;                         // for `whisperModel`

    static SetupRequirement forTool(ExternalTool tool) { return {Kind::tool, tool, {}}; }
    static SetupRequirement subtitleCapableFFmpeg() { return {Kind::subtitleFFmpeg, ExternalTool::FFmpeg, {}}; }
    static SetupRequirement whisperModel(QString id) { return {Kind::whisperModel, ExternalTool::YtDlp, std::move(id)}; }
    static SetupRequirement translation() { return {Kind::translationService, ExternalTool::YtDlp, {}}; }

    // "tool-ytDlp", "tool-ffmpeg-libass", "model-<id>", "translation-service": stable across runs.
    QString id() const;
    // The usage-event name: "ytDlp", "ffmpeg", "quickJS", "whisper_model", "ffmpeg_libass", …
    QString usageName() const;

    bool operator==(const SetupRequirement &other) const { return id() == other.id(); }
};

enum class SetupPurpose { download, transcription, export_ };

QString setupPurposeName(SetupPurpose purpose); // "download", "transcription", "export"

// The missing components that held jobs wait for; the interface presents it.
struct SetupRequest {
    QUuid id;
    SetupPurpose purpose = SetupPurpose::download;
    QList<SetupRequirement> requirements;

    bool operator==(const SetupRequest &) const = default;
};

} // namespace pelko
