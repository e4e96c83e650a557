#pragma once

#include "speech/SpeechModel.h"

#include <QByteArray>
#include <QString>

namespace pelko::ModelFileFormat {

// Whether the bytes begin with the magic of a ggml model ("lmgg", the little-endian 'ggml')
// or of a GGUF file ("GGUF"). An HTML error page or a truncated file does not.
bool hasModelMagic(const QByteArray &head);
// Reads the first bytes of the file; false when it cannot be read.
bool isModelFile(const QString &path);
// Whether the file can be handed to the engine: a whisper model must have a whole, sound
// whisper header (WhisperModelHeader); another engine's model the magic of its format.
bool isUsableModelFile(const QString &path, SpeechModel::Engine engine);

} // namespace pelko::ModelFileFormat
