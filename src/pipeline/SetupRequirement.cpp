/*
 * Maps requirements and purposes to fixed texts; id() also decides equality, since operator==
 * compares ids, while usageName() and setupPurposeName() supply the values of the gate's usage
 * events.
 */
#include "pipeline/SetupRequirement.h"

namespace pelko {

QString SetupRequirement::id() const
{
    switch (kind) {
    case Kind::Tool: return QStringLiteral("tool-") + rawValue(tool);
    case Kind::SubtitleFFmpeg: return QStringLiteral("tool-ffmpeg-libass");
    case Kind::WhisperModel: return QStringLiteral("model-") + modelID;
    case Kind::TranslationService: return QStringLiteral("translation-service");
    }
    return {};
}

QString SetupRequirement::usageName() const
{
    switch (kind) {
    case Kind::Tool: return rawValue(tool);
    case Kind::SubtitleFFmpeg: return QStringLiteral("ffmpeg_libass");
    // Unlike id(), this leaves out the model, so different speech models are reported under one
    // name.
    case Kind::WhisperModel: return QStringLiteral("whisper_model");
    case Kind::TranslationService: return QStringLiteral("translation_service");
    }
    return {};
}

QString setupPurposeName(SetupPurpose purpose)
{
    switch (purpose) {
    case SetupPurpose::Download: return QStringLiteral("download");
    case SetupPurpose::Transcription: return QStringLiteral("transcription");
    case SetupPurpose::Export: return QStringLiteral("export");
    }
    return {};
}

} // namespace pelko
