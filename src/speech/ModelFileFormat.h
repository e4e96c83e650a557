#pragma once

#include <QByteArray>
#include <QString>

namespace pelko::ModelFileFormat {

// Whether the bytes begin with the magic of a ggml model ("lmgg", the little-endian 'ggml')
// or of a GGUF file ("GGUF"). An HTML error page or a truncated file does not.
bool hasModelMagic(const QByteArray &head);
// Reads the first bytes of the file; false when it cannot be read.
bool isModelFile(const QString &path);

} // namespace pelko::ModelFileFormat
