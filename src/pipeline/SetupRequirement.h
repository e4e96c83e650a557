#pragma once

#include "process/ExternalTool.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pelko {

// A component that a job waits for before a step may run.
struct SetupRequirement {
    enum class Kind { Tool, SubtitleFFmpeg, WhisperModel, TranslationService };

    Kind kind = Kind::Tool;
    ExternalTool tool = ExternalTool::YtDlp; // for `tool`
    QString modelID;                         // for `whisperModel`

    static SetupRequirement forTool(ExternalTool tool) { return {Kind::Tool, tool, {}}; }
    static SetupRequirement subtitleCapableFFmpeg() { return {Kind::SubtitleFFmpeg, ExternalTool::FFmpeg, {}}; }
    static SetupRequirement whisperModel(QString id) { return {Kind::WhisperModel, ExternalTool::YtDlp, std::move(id)}; }
    static SetupRequirement translation() { return {Kind::TranslationService, ExternalTool::YtDlp, {}}; }

    // "tool-ytDlp", "tool-ffmpeg-libass", "model-<id>", "translation-service": stable across runs.
    QString id() const;
    // The usage-event name: "ytDlp", "ffmpeg", "quickJS", "whisper_model", "ffmpeg_libass", …
    QString usageName() const;

    bool operator==(const SetupRequirement &other) const { return id() == other.id(); }
};

enum class SetupPurpose { Download, Transcription, Export };

QString setupPurposeName(SetupPurpose purpose); // "download", "transcription", "export"

// The missing components that held jobs wait for; the interface presents it.
struct SetupRequest {
    QUuid id;
    SetupPurpose purpose = SetupPurpose::Download;
    QList<SetupRequirement> requirements;

    bool operator==(const SetupRequest &) const = default;
};

} // namespace pelko
