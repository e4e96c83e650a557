#include "speech/ModelFileFormat.h"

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
    return hasModelMagic(file.read(4));
}

} // namespace pelko::ModelFileFormat
