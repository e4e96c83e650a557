#include "pipeline/SetupRequirement.h"

namespace pelko {

QString SetupRequirement::id() const
{
    switch (kind) {
    case Kind::tool: return QStringLiteral("tool-") + rawValue(tool);
    case Kind::subtitleFFmpeg: return QStringLiteral("tool-ffmpeg-libass");
    case Kind::whisperModel: return QStringLiteral("model-") + modelID;
    case Kind::translationService: return QStringLiteral("translation-service");
    }
    return {};
}

QString SetupRequirement::usageName() const
{
    switch (kind) {
    case Kind::tool: return rawValue(tool);
    case Kind::subtitleFFmpeg: return QStringLiteral("ffmpeg_libass");
    case Kind::whisperModel: return QStringLiteral("whisper_model");
    case Kind::translationService: return QStringLiteral("translation_service");
    }
    return {};
}

QString setupPurposeName(SetupPurpose purpose)
{
    switch (purpose) {
    case SetupPurpose::download: return QStringLiteral("download");
    case SetupPurpose::transcription: return QStringLiteral("transcription");
    case SetupPurpose::export_: return QStringLiteral("export");
    }
    return {};
}

} // namespace pelko
