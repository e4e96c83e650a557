#pragma once

#include <QCryptographicHash>
#include <QString>

namespace pelko {

// The SHA-256 digest of the text's UTF-8 bytes as 64 lower-case hexadecimal digits: the
// signature of model lists and the key of translated lines.
inline QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace pelko
