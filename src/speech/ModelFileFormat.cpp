/*
 * Tells by a file's first bytes whether it is a speech model, and sends whisper models to the
 * fuller header check instead.
 */
#include "speech/ModelFileFormat.h"

#include "speech/WhisperModelHeader.h"

#include <QFile>

namespace pelko::ModelFileFormat {

bool hasModelMagic(const QByteArray &head)
{
    return head.startsWith("lmgg") || head.startsWith("ggml") || head.startsWith("GGUF");
}

bool isModelFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file under four bytes gives a shorter array, which matches no magic.
    return hasModelMagic(file.read(4));
}

bool isUsableModelFile(const QString &path, SpeechModel::Engine engine)
{
    if (engine == SpeechModel::Engine::Whisper)
        return WhisperModelHeader::read(path).has_value();
    return isModelFile(path);
}

} // namespace pelko::ModelFileFormat
