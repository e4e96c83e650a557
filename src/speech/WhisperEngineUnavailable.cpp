// The whisper engine of a build without libwhisper.
#include "speech/WhisperError.h"
#include "speech/WhisperTranscriber.h"

namespace pelko::WhisperEngine {

bool isAvailable()
{
    return false;
}

TranscriptionResult run(const std::vector<float> &, const Input &, EngineRun &)
{
    throw WhisperError::whisperUnavailable();
}

} // namespace pelko::WhisperEngine
